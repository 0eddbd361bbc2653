// The tablet trip editor's waypoint table for a trip of 2,000 waypoints over
// 30 days and 200 places: the trip sectioned by day and place, then the table
// (section headers, text and photo rows of measured heights) reloaded and
// laid out; beside a bare table of as many rows at a fixed height from the
// same iterations (`ratio` = work / baseline).
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLOrderedDictionary.h"
#include "app/pad/RLPadTripEditCells.h"
#include "bench/FixedRows.h"
#include "bench/PadBench.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "platform/ui/Window.h"
#include "tests/support/TempHome.h"

namespace {

constexpr int kTripEditBenchDays = 30;
constexpr int kTripEditBenchWaypoints = 2000;
constexpr int kTripEditBenchPlaces = 200;
// The table's frame, the cell nibs and the height callbacks all take this width. Change it in one
// place only and rows are measured at a width other than the one they are laid out in.
constexpr double kTripEditBenchWidth = 624;

std::shared_ptr<OstraTrip> tripEditBenchTrip() {
    auto trip = OstraTrip::createWithName("Long trip", 1);
    // 2,000 / 30 gives 66, and the added one makes 67 a day, so the last waypoint (1999) falls on
    // day 29 and the days number 30, the last with 57 waypoints. At 66 a day the remainder would
    // spill into a 31st day.
    const int perDay = kTripEditBenchWaypoints / kTripEditBenchDays + 1;
    for (int i = 0; i < kTripEditBenchWaypoints; ++i) {
        const int day = i / perDay;
        // Waypoints are ten minutes apart from 08:00 UTC. The 67th of a day comes 66 * 600 s = 11
        // hours later, at 19:00, so a day's waypoints stay within one UTC date.
        Json wp = {{"id", 1000 + i}, {"date_added", 1388563200 + day * 86400 + (i % perDay) * 600}};
        if (i % 3 != 2) wp["photo"] = "http://127.0.0.1:1/p" + std::to_string(i) + ".jpg";
        wp["text"] = i % 5 ? "Tea by the lake." : "A long walk along the old walls, then the market, then dinner with friends.";
        // Places change every few waypoints and come back on later days.
        const int place = (day * 7 + (i % perDay) / 10) % kTripEditBenchPlaces;
        // Ten waypoints in a row share a place number: day 0 uses 0 to 6, day 1 uses 7 to 13, and
        // day 28 passes 199 and starts again at 0. Every ninth waypoint gets no place, which
        // breaks into these runs.
        if (i % 9) wp["poi"] = {{"id", 5000 + place}, {"name", "Place " + std::to_string(place)}, {"type", 5}};
        trip->points.push_back(OstraWaypoint::waypointFromDict(wp));
    }
    return trip;
}

// The editor's table as the editor fills it (its screen is other work).
class TripEditBenchRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::shared_ptr<OstraTrip> trip;
    // Must be set before the table first asks for sections or rows, since the callbacks below read
    // through it directly.
    OstraTrip::SectionedWaypoints sections;
    std::shared_ptr<ui::TableView> table;

    const OstraWaypointSection& section(int s) const { return sections->objectAtIndex(static_cast<size_t>(s)); }
    std::shared_ptr<OstraWaypoint> waypoint(const ui::IndexPath& path) const {
        return section(path.section).waypoints[static_cast<size_t>(path.row)];
    }
    int numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int>(sections->count()); }
    int numberOfRowsInSection(ui::TableView&, int s) override { return static_cast<int>(section(s).waypoints.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& view, const ui::IndexPath& path) override {
        auto w = waypoint(path);
        // The same hasPhoto() test picks the measuring class in heightForRowAtIndexPath. The two
        // must stay in step, or a photo row would get a text row's height.
        const char* kind = w->hasPhoto() ? RLPadTripEditWaypointImageCell::kClassName : RLPadTripEditWaypointTextCell::kClassName;
        auto cell = std::dynamic_pointer_cast<RLPadTripEditWaypointCell>(view.dequeueReusableCellWithIdentifier(kind));
        // A failed dequeue or a cell of another class still gives the table a plain, empty cell,
        // so the layout goes on with the row's measured height.
        if (!cell) return std::make_shared<ui::TableViewCell>();
        cell->data = ui::Value(w);
        cell->updateUI();
        cell->updateUIPrivacy(trip->privacy);
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override {
        auto w = waypoint(path);
        // Heights are measured from each waypoint's own data, which the fixed-height table beside
        // it does not have to do.
        return w->hasPhoto() ? RLPadTripEditWaypointImageCell::heightWithData(w, kTripEditBenchWidth)
                             : RLPadTripEditWaypointTextCell::heightWithData(w, kTripEditBenchWidth);
    }
    std::optional<double> heightForHeaderInSection(ui::TableView&, int) override {
        return RLPadTripEditWaypointSectionHeader::kHeight;
    }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& view, int s) override {
        auto header = std::dynamic_pointer_cast<RLPadTripEditWaypointSectionHeader>(
            view.dequeueReusableCellWithIdentifier(RLPadTripEditWaypointSectionHeader::kClassName));
        if (!header) return nullptr;
        header->data = ui::Value(section(s));
        header->updateUI();
        return header;
    }
};

void BM_PadTripEditSections2000Waypoints(benchmark::State& state) {
    rltest::TempHome home;
    auto window = rlbench::padWindow();
    padtripedit::registerCellNibs(300, kTripEditBenchWidth);
    auto rows = std::make_shared<TripEditBenchRows>();
    rows->trip = tripEditBenchTrip();
    // Grouped once before the table exists, so the untimed first reload below already has sections
    // to read.
    rows->sections = OstraTrip::waypointsGroupedByDatePlaceAndOrderedByTime(rows->trip);
    auto table = std::make_shared<RLPadTripEditWaypointTableView>(ui::Rect(400, 0, kTripEditBenchWidth, 768));
    // These are the three identifiers the data source dequeues by; a new kind of row or header
    // there needs its nib registered here as well.
    for (const char* kind : {RLPadTripEditWaypointImageCell::kClassName, RLPadTripEditWaypointTextCell::kClassName,
                             RLPadTripEditWaypointSectionHeader::kClassName})
        RLTableViewCell::registerNibNamed(table, kind);
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    table->reloadData();
    table->layoutIfNeeded();
    // The trip sectioned again inside each timed round.
    rlbench::layOutAgainstFixedRows(state, *table, *window, 230, {}, [rows] {
        // Regrouping the unchanged trip swaps in a new sections object, so no reference taken from
        // section() may be kept across rounds.
        rows->sections = OstraTrip::waypointsGroupedByDatePlaceAndOrderedByTime(rows->trip);
    });
    state.counters["sections"] = table->numberOfSections();
}
BENCHMARK(BM_PadTripEditSections2000Waypoints)->Apply(rlbench::ratioRow);

}  // namespace
