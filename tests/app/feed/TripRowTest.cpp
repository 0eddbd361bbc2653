// The trip row of the older trip lists: its texts and fixed frames, and
// its download status icon and control against a recording offline store.
#include <filesystem>
#include <map>
#include <thread>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIView+Rotation.h"
#include "app/feed/OstraUserInfoTravelCell.h"
#include "app/model/OstraTrip.h"
#include "app/widgets/OstraImageLabel.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "tests/app/feed/FeedTestSupport.h"

namespace feedtest {
namespace {

// The offline store as the rows see it: a status per trip and every call, in order.
struct RecordingStore {
    // Keyed by the trip object and not by its id, so two trips with equal ids keep separate
    // states. The pointers own nothing; the test has to keep its trips alive.
    std::map<const OstraTrip*, RLTripDownloadStatus> status;
    // One text per call with its arguments, so a test can compare a whole sequence, order
    // included. Attaching and detaching go to a separate list and do not disturb it.
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, const OstraTrip*>> views;  // "add"/"remove" and the trip

    // The callbacks hold a pointer to this object, so it must stay where it is for as long as they
    // may be called. Tests call this before giving the row a trip; a test that skips it runs
    // without an offline store.
    void install() {
        auto& slot = RLOfflineTripSlot::shared();
        slot.installed = true;
        slot.downloadStatusOfTrip = [this](RLOfflineTripSlot::TripRef trip) {
            // Looks up without inserting, so asking about an unknown trip answers None and leaves
            // the map unchanged.
            auto it = status.find(trip.get());
            return it == status.end() ? RLTripDownloadStatus::None : it->second;
        };
        // Changes the state as well as recording the call, so a later status question gets the new
        // value, as with a working store.
        slot.setDownloadStatus = [this](RLTripDownloadStatus s, RLOfflineTripSlot::TripRef trip) {
            status[trip.get()] = s;
            calls.push_back("setDownloadStatus " + std::to_string(static_cast<int>(s)) + " " + trip->name().value_or(""));
        };
        // The view is ignored; what matters to the tests is which trip the row attached to, and
        // when.
        slot.addProgressView = [this](RLOfflineTripSlot::ViewRef, RLOfflineTripSlot::TripRef trip) {
            views.emplace_back("add", trip.get());
        };
        slot.removeProgressView = [this](RLOfflineTripSlot::ViewRef, RLOfflineTripSlot::TripRef trip) {
            views.emplace_back("remove", trip.get());
        };
        slot.checkUpdateOfTrip = [this](RLOfflineTripSlot::TripRef) { calls.push_back("checkUpdate"); };
        // Records the call without changing the status, so after a tap the state is still the one
        // the test chose.
        slot.startDownloadTrip = [this](RLOfflineTripSlot::TripRef) { calls.push_back("start"); };
        slot.stopDownloadTrip = [this](RLOfflineTripSlot::TripRef) { calls.push_back("stop"); };
        // The date is left out of the record, since it can differ on each run and would break
        // exact comparison.
        slot.setDownloadDate = [this](core::Date, RLOfflineTripSlot::TripRef) { calls.push_back("setDownloadDate"); };
        slot.setCurrentDownloadEntryType = [this](int type, RLOfflineTripSlot::TripRef) {
            calls.push_back("entryType " + std::to_string(type));
        };
        slot.setLastOfflineDownloadEntity = [this](RLOfflineTripSlot::TripRef) { calls.push_back("lastEntity"); };
        slot.addProgressCount = [this](int done, int total, RLOfflineTripSlot::TripRef) {
            calls.push_back("addProgress " + std::to_string(done) + "/" + std::to_string(total));
        };
        slot.removeProgressAndTotalCountOfTrip = [this](RLOfflineTripSlot::TripRef) { calls.push_back("removeProgress"); };
        slot.updateAcculativeProgressOnStatusBar = [this] { calls.push_back("statusBar"); };
    }
};

std::shared_ptr<OstraTrip> tripNamed(const std::string& name, int days = 3, int waypoints = 7, int keepers = 12,
                                     int kilometres = 340) {
    // The id is 40 plus the days, so trips of 3 and 4 days get the ids 43 and 44. The date is noon
    // UTC on 2 June 2014, which keeps the shown day the same in most time zones. The cover's
    // address cannot be reached, so no picture arrives during a test.
    return OstraTrip::travelInfoFromDict(Json{{"id", 40 + days},
                                              {"name", name},
                                              {"date_added", 1401710400},
                                              {"day_count", days},
                                              {"waypoints", waypoints},
                                              {"recommendations", keepers},
                                              {"mileage", kilometres},
                                              {"cover_image", unreachableImage("c.jpg")}});
}

class TripRow : public FeedTest {
protected:
    // Declared before the row and therefore destroyed after it, so calls the row makes while it
    // goes away still find the store.
    RecordingStore store;
    // Created before a test body can install the store, so the row has to look the store up when
    // it needs it and not when it is made.
    std::shared_ptr<OstraUserInfoTravelCell> row = OstraUserInfoTravelCell::create("tafdasf");

    // A hidden icon reads as an empty text, so one comparison covers both whether an icon shows
    // and which one.
    std::string icon() const { return row->statusImageView->isHidden() ? "" : row->statusImageView->accessibilityLabel; }
    bool spinning() const { return Rotation::isRotating(row->statusImageView); }
};

TEST_F(TripRow, TheTextsOfATrip) {
    struct Case {
        int days;
        const char* unit;
    };
    for (const auto& c : {Case{1, "DAY"}, Case{2, "DAYS"}, Case{12, "DAYS"}}) {
        SCOPED_TRACE(c.days);
        row->setTrip(tripNamed("Kyoto in autumn", c.days));
        // The row puts no space of its own between number and unit. One day takes the singular
        // key; 2 and 12 take the plural.
        EXPECT_EQ(row->duration->text(), std::to_string(c.days) + core::localized(c.unit));
    }
    // A trip that says it lasted no day has lasted one, as its page says.
    row->setTrip(tripNamed("Kyoto in autumn", 0));
    EXPECT_EQ(row->duration->text(), "1" + core::localized("DAY"));
    EXPECT_EQ(row->tripName->text(), "Kyoto in autumn");
    // The day comes from the date the helper sets, written as year, month and day with leading
    // zeros.
    EXPECT_EQ(row->day->text(), "2014.06.02");
    EXPECT_EQ(row->footprintLabel->text(), "7 moments") << "a count says what it counts";
    EXPECT_EQ(row->bookmarkLabel->numberLabel()->text(), "12 favourites") << "worded as every list words them";
    EXPECT_EQ(row->tripName->frame(), ui::Rect(118, 20, 160, 25));
    EXPECT_TRUE(row->tripIcon->isHidden());
    EXPECT_EQ(row->cover->frame(), ui::Rect(15, 15, 91, 91));

    // A trip without a start date shows none.
    row->setTrip(OstraTrip::travelInfoFromDict(Json{{"id", 9}, {"name", "Undated"}}));
    // The row showed a date a moment ago, so the empty text proves that the old one was cleared
    // and not left standing.
    EXPECT_EQ(row->day->text(), "");
}

// The counts with their words, in both languages: the distance follows the
// moments, the favourites (the longest words) follow the trip's length on the
// line above; all of it whole, left of the accessory, up to five figures.
TEST_F(TripRow, TheCountsFollowTheWaypointCountsWidthAndStayWhole) {
    struct Case {
        const char* language;
        int days, waypoints, keepers, kilometres;
    };
    // Each language gets ordinary counts, then one wide count of moments, then five figures
    // everywhere, which is the tightest fit for the line.
    const Case cases[] = {{"en", 3, 7, 12, 340},          {"en", 12, 12345, 12, 340},
                          {"en", 365, 99999, 99999, 99999}, {"zh-Hans", 3, 7, 12, 340},
                          {"zh-Hans", 12, 12345, 12, 340},  {"zh-Hans", 365, 99999, 99999, 99999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.waypoints) + " " + std::to_string(c.keepers));
        core::setPreferredLanguages({c.language});
        // The fixture's row was made before the language changed, so a new one is created under
        // the language being tested.
        auto fresh = OstraUserInfoTravelCell::create("tafdasf");
        fresh->setTrip(tripNamed("Counts", c.days, c.waypoints, c.keepers, c.kilometres));
        fresh->setFrame({0, 0, 320, OstraUserInfoTravelCell::kHeight});  // as the list sizes its rows
        fresh->layoutIfNeeded();
        const auto footprint = fresh->footprintLabel->frame();
        EXPECT_EQ(footprint.x(), 128.5);
        // The huge width sets no limit, so this is the text's natural width on one line. The label
        // must hug its text, because the distance is placed from its right edge.
        EXPECT_EQ(footprint.width(), fresh->footprintLabel->sizeThatFits({1e6, footprint.height()}).width);
        EXPECT_EQ(fresh->footprintLabel->text(), Ostra::localizedCount("N_WAYPOINTS_PLURAL", c.waypoints));
        EXPECT_EQ(fresh->bookmarkLabel->numberLabel()->text(), Ostra::localizedCount("N_BOOKMARKS_PLURAL", c.keepers));
        const auto mileage = fresh->mileageLabel->frame();
        // 17 apart, less only where the longest counts need it.
        EXPECT_LE(mileage.x(), footprint.x() + footprint.width() + 17);
        // The gap may shrink from 17 to no less than 8, so the two counts never touch.
        EXPECT_GE(mileage.x(), footprint.x() + footprint.width() + 8);
        // Below 10000 moments there is room enough, so the full 17 is required: the rounds with 7
        // moments must meet it, those with 12345 or 99999 may fall short.
        if (c.waypoints < 10000) EXPECT_EQ(mileage.x(), footprint.x() + footprint.width() + 17);
        EXPECT_EQ(mileage.y(), footprint.y());
        const auto length = fresh->duration->frame();
        const auto bookmark = fresh->bookmarkLabel->frame();
        // Measured from the natural width of the length's text, as its label's frame may be wider
        // than what it shows. This gap stays 17 even with the longest counts.
        EXPECT_EQ(bookmark.x(), length.x() + fresh->duration->sizeThatFits({1e6, length.height()}).width + 17);
        EXPECT_EQ(bookmark.y(), length.y());
        const auto accessoryView = fresh->accessoryView();
        ASSERT_TRUE(accessoryView);
        // The accessory and the labels may sit in different parents, so positions are turned into
        // the row's coordinates before they are compared.
        const double accessory = accessoryView->convertRectToView(accessoryView->bounds(), fresh).x();
        EXPECT_GT(accessory, 250);
        // Two of these labels lie inside a label with an icon, so their own frames are not
        // relative to the row.
        for (const auto& label : {fresh->footprintLabel, fresh->bookmarkLabel->numberLabel(),
                                  fresh->mileageLabel->numberLabel()}) {
            const ui::Rect inRow = label->convertRectToView(label->bounds(), fresh);
            EXPECT_LE(inRow.maxX(), accessory) << label->text() << " runs into the accessory";
            // Staying left of the accessory is not enough, since a label could do that by cutting
            // its text. Its width must also hold the full measured line.
            EXPECT_GE(inRow.width(), gfx::TextMeasurer::current().lineWidth(label->text(), *label->font()))
                << label->text() << " is cut";
        }
        // The two lines of counts keep apart.
        const ui::Rect kept = fresh->bookmarkLabel->numberLabel()->convertRectToView(
            fresh->bookmarkLabel->numberLabel()->bounds(), fresh);
        const ui::Rect moments = fresh->footprintLabel->frame();
        EXPECT_FALSE(kept.intersects(moments)) << "the favourites over the moments";
    }
    // The language setting outlasts the test, so English is restored for the next one.
    core::setPreferredLanguages({"en"});
}

// The row's background picture carries the footprint dot of the counts line, 83.5 to 92 pt from its top and left
// of the count. The lists give the row 106 pt; in a taller row (the picture's own 121) it keeps its size too.
TEST_F(TripRow, TheFootprintDotStaysBesideTheCountAndClearOfTheTripsLength) {
    constexpr double kDotTop = 83.5, kDotBottom = 92;
    row->setTrip(tripNamed("Counts", 5, 36));
    // The same row is laid out twice, so the second round also shows that the background follows a
    // change of height.
    for (double height : {OstraUserInfoTravelCell::kHeight, 121.0}) {
        SCOPED_TRACE(height);
        row->setFrame({0, 0, 320, height});
        row->layoutIfNeeded();
        auto background = std::dynamic_pointer_cast<ui::ImageView>(row->backgroundView());
        ASSERT_TRUE(background && background->image());
        // Repeats the calculation of where the content mode draws the picture. The result can be
        // larger than the view, so its bounds alone would not tell where the dot lands.
        const ui::Rect drawn =
            gfx::rectForContentMode(background->contentMode(),
                                    {background->image()->width(), background->image()->height()},
                                    background->bounds());
        const ui::Rect inRow = background->convertRectToView(drawn, row);
        // Carries the dot from the picture's measure to the row's. A picture 121 high drawn at
        // full size gives 1 and a dot top of 83.5; squeezed into 106 it would give about 0.88 and
        // 73, closer to the trip's length.
        const double scale = inRow.height() / background->image()->height();
        const double dotTop = inRow.y() + kDotTop * scale, dotBottom = inRow.y() + kDotBottom * scale;
        const ui::Rect length = row->duration->convertRectToView(row->duration->bounds(), row);
        const ui::Rect count = row->footprintLabel->convertRectToView(row->footprintLabel->bounds(), row);
        EXPECT_GE(dotTop, length.maxY()) << "the dot lies over \"" << row->duration->text() << "\"";
        EXPECT_GE(dotTop, count.minY());
        // Together with the check of the top, this keeps the whole dot within the height of the
        // count's label, so it reads as that line's mark.
        EXPECT_LE(dotBottom, count.maxY());
        EXPECT_TRUE(background->clipsToBounds()) << "the picture's lower part stays inside the row";
    }
}

TEST_F(TripRow, NoStatusIconWithoutAnOfflineStore) {
    // Set before the trip, because giving the row a trip is what draws it for the current mode.
    row->offlineMode = true;
    row->setTrip(tripNamed("Kyoto"));
    EXPECT_TRUE(row->statusImageView->isHidden());
    EXPECT_TRUE(row->statusButton->isHidden());
    EXPECT_FALSE(row->tripIcon->isHidden()) << "the offline list's flag still shows";
    // The flag pushes the name 18 to the right, and its width shrinks by 18, from 160 to 142, so
    // the right edge stays at 278.
    EXPECT_EQ(row->tripName->frame(), ui::Rect(136, 20, 142, 25));
}

TEST_F(TripRow, TheIconFollowsTheDownloadStatus) {
    store.install();
    struct Case {
        RLTripDownloadStatus status;
        bool offlineMode;
        const char* icon;  // "" : none
        bool spins, enabled;
    };
    // With no download, the icon appears in offline mode alone. Downloading and stopped share one
    // picture and differ in the spinning. Both finished states switch the button off, as nothing
    // is left to start or pause.
    const Case cases[] = {
        {RLTripDownloadStatus::None, false, "", false, false},
        {RLTripDownloadStatus::None, true, "status_online", false, true},
        {RLTripDownloadStatus::Downloading, false, "status_downloading", true, true},
        {RLTripDownloadStatus::Stopped, false, "status_downloading", false, true},
        {RLTripDownloadStatus::Finished, false, "status_finished", false, false},
        {RLTripDownloadStatus::Settled, true, "status_already_finished", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        auto trip = tripNamed("Trip");
        // The status is entered before the trip is set, since the row reads it while taking the
        // trip.
        store.status[trip.get()] = c.status;
        row->offlineMode = c.offlineMode;
        row->setTrip(trip);
        EXPECT_EQ(icon(), c.icon);
        EXPECT_EQ(spinning(), c.spins);
        // Tests for a non-empty name. Without an icon the button's enabled state is not compared,
        // so the value in the first case has no effect.
        if (*c.icon) {
            EXPECT_EQ(row->statusButton->isEnabled(), c.enabled);
        }
    }
}

TEST_F(TripRow, AFinishedDownloadIsSettledHalfASecondLater) {
    store.install();
    auto trip = tripNamed("Kyoto");
    store.status[trip.get()] = RLTripDownloadStatus::Finished;
    row->setTrip(trip);
    EXPECT_EQ(icon(), "status_finished");
    // Searches instead of comparing the whole list, so other calls made while showing the trip are
    // allowed.
    EXPECT_NE(std::find(store.calls.begin(), store.calls.end(), "checkUpdate"), store.calls.end());
    // Stops short of the half second, and the status must still be unsettled. Another 0.2 makes
    // 0.6, past the delay.
    rltest::advance(0.4);
    EXPECT_EQ(store.status[trip.get()], RLTripDownloadStatus::Finished);
    rltest::advance(0.2);
    EXPECT_EQ(store.status[trip.get()], RLTripDownloadStatus::Settled);
    // The step writes the status and also redraws the row, so the icon changes without the trip
    // being set again.
    EXPECT_EQ(icon(), "status_already_finished");
}

TEST_F(TripRow, AReusedRowSettlesOnlyTheTripItShowedThen) {
    store.install();
    auto first = tripNamed("First"), second = tripNamed("Second", 4);
    store.status[first.get()] = RLTripDownloadStatus::Finished;
    store.status[second.get()] = RLTripDownloadStatus::Downloading;
    row->setTrip(first);
    // Reused for another trip before the step runs.
    row->prepareForReuse();
    row->setTrip(second);
    // The delayed step has to remember the trip it was started for. If it used the row's current
    // trip, the second one would be marked as settled in the middle of its download.
    rltest::advance(0.6);
    EXPECT_EQ(store.status[first.get()], RLTripDownloadStatus::Settled) << "the finished trip is settled";
    EXPECT_EQ(store.status[second.get()], RLTripDownloadStatus::Downloading) << "the shown trip is left alone";
    EXPECT_EQ(icon(), "status_downloading");

    // A trip that left the finished state meanwhile is not touched.
    auto third = tripNamed("Third", 5);
    store.status[third.get()] = RLTripDownloadStatus::Finished;
    row->setTrip(third);
    // Changed behind the row's back, so the row can learn of it just by asking again when the
    // delayed step runs.
    store.status[third.get()] = RLTripDownloadStatus::None;
    rltest::advance(0.6);
    EXPECT_EQ(store.status[third.get()], RLTripDownloadStatus::None);
}

TEST_F(TripRow, AReusedRowDetachesFromTheFirstTrip) {
    store.install();
    auto first = tripNamed("First"), second = tripNamed("Second", 4);
    row->setTrip(first);
    row->prepareForReuse();
    row->setTrip(second);
    // Reuse already detaches the first trip, so setting the second must not detach it again; an
    // extra entry would fail the comparison.
    const std::vector<std::pair<std::string, const OstraTrip*>> expected = {
        {"add", first.get()}, {"remove", first.get()}, {"add", second.get()}};
    EXPECT_EQ(store.views, expected);
    // A new trip without reuse detaches too.
    row->setTrip(first);
    // Three entries from before, then one for leaving the second trip and one for joining the
    // first. The detach comes first and is therefore at index 3.
    EXPECT_EQ(store.views.size(), 5u);
    EXPECT_EQ(store.views[3], std::make_pair(std::string("remove"), static_cast<const OstraTrip*>(second.get())));
}

TEST_F(TripRow, TheControlPausesStartsAndResumes) {
    store.install();
    auto trip = tripNamed("Kyoto");
    // Without offline mode, a trip that has no download shows no control, and the start case could
    // not be tapped.
    row->offlineMode = true;
    // The tap is aimed at a place on screen, so the row needs its real size and a finished layout
    // first.
    row->setFrame({0, 0, 320, OstraUserInfoTravelCell::kHeight});  // as the list sizes its rows
    row->layoutIfNeeded();
    struct Case {
        RLTripDownloadStatus status;
        std::vector<std::string> calls;
        const char* event;
    };
    // A new start records its date and entry type; resuming a stopped one leaves both as they
    // were. In both cases the progress is registered before the download starts. Starting and
    // resuming report the same event, and a settled trip reports none.
    const Case cases[] = {
        {RLTripDownloadStatus::Downloading, {"stop", "lastEntity", "removeProgress", "statusBar"}, "离线下载暂停"},
        {RLTripDownloadStatus::None,
         {"setDownloadDate", "entryType 0", "lastEntity", "addProgress 0/0", "statusBar", "start"},
         "离线下载开始"},
        {RLTripDownloadStatus::Stopped, {"lastEntity", "addProgress 0/0", "statusBar", "start"}, "离线下载开始"},
        {RLTripDownloadStatus::Settled, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        store.status[trip.get()] = c.status;
        row->setTrip(trip);
        // Setting the trip may call the store as well, so the record is emptied here and holds
        // just what the tap causes.
        store.calls.clear();
        // Events add up over the rounds, so the check compares with the count before the tap.
        const size_t events = outside::Analytics::events().size();
        // A state with something to do shows the control; the finger must land on it.
        const bool reached = ui::sim::tap(row->statusButton);
        if (!c.calls.empty()) {
            EXPECT_TRUE(reached);
        }
        EXPECT_EQ(store.calls, c.calls);
        auto all = outside::Analytics::events();
        if (c.event) {
            ASSERT_EQ(all.size(), events + 1);
            EXPECT_EQ(all.back().name, c.event);
            EXPECT_EQ(all.back().label, "旅程");
        } else {
            EXPECT_EQ(all.size(), events);
        }
    }
    // A start attaches the row to the trip's downloader.
    EXPECT_EQ(store.views.back(), std::make_pair(std::string("add"), static_cast<const OstraTrip*>(trip.get())));
}

TEST_F(TripRow, AStatusReportFromAnotherThreadIsDrawnOnTheMainLoop) {
    store.install();
    auto trip = tripNamed("Kyoto");
    store.status[trip.get()] = RLTripDownloadStatus::Downloading;
    row->setTrip(trip);
    store.status[trip.get()] = RLTripDownloadStatus::Stopped;
    // Joined before the checks, so the report has been made in full while the main loop has not
    // yet run. The status was changed before the thread began, so the two threads do not touch the
    // map at the same time.
    std::thread downloader([this] { row->updateStatus(); });
    downloader.join();
    // The row still shows the old state, although the store already says stopped.
    EXPECT_TRUE(spinning()) << "nothing drawn off the main loop";
    // Runs the redraw that was queued for the main loop.
    rltest::drain();
    EXPECT_FALSE(spinning());
    EXPECT_EQ(icon(), "status_downloading");
}

TEST_F(TripRow, TheDeleteButtonTellsTheDelegate) {
    struct Delegate : OstraSwipeCellDelegate {
        int actions = 0;
        void tableViewCellAction(OstraSwipeCell&) override { ++actions; }
    };
    auto delegate = std::make_shared<Delegate>();
    // The row is placed in a table inside the window, so the swipe and the taps act on it as they
    // would in a list.
    auto table = ui::TableView::create({0, 0, 320, 400});
    window->addSubview(table);
    row->setFrame({0, 0, 320, OstraUserInfoTravelCell::kHeight});
    table->addSubview(row);
    row->setTrip(tripNamed("Kyoto"));
    // The row must be editable before the swipe, which is then expected to open the delete button.
    row->setEditable(true);
    ui::sim::swipe(row, ui::SwipeDirectionLeft);
    ASSERT_TRUE(row->inEditing());
    window->layoutIfNeeded();
    // Drawn at the picture's own size, not squeezed to nothing by insets.
    const auto picture = row->deleteButton->imageView()->frame();
    EXPECT_FALSE(row->deleteButton->imageView()->isHidden());
    EXPECT_EQ(picture.size, (ui::Size{20, 20}));
    // An intersection equal to the picture means that the picture lies wholly inside the button.
    EXPECT_EQ(row->deleteButton->bounds().intersection(picture), picture);

    // The button is reached and the tap is simply without effect. It also stays in place, since
    // the same button is tapped again once the delegate is set.
    ASSERT_TRUE(ui::sim::tap(row->deleteButton)) << "without a delegate: nothing";
    EXPECT_EQ(delegate->actions, 0);
    row->delegate = delegate;
    ASSERT_TRUE(ui::sim::tap(row->deleteButton));
    EXPECT_EQ(delegate->actions, 1);
}

TEST_F(TripRow, ARowDraws) {
    store.install();
    auto trip = tripNamed("Three days in Kyoto", 3, 24);
    // A stopped download shows its icon standing still, so the drawing does not depend on the
    // moment in a rotation.
    store.status[trip.get()] = RLTripDownloadStatus::Stopped;
    row->offlineMode = true;
    row->setTrip(trip);
    row->setFrame({0, 0, 320, OstraUserInfoTravelCell::kHeight});
    window->addSubview(row);
    window->layoutIfNeeded();
    const auto png = home.root() / "trip_row.png";
    ASSERT_TRUE(ui::renderToPng(row, png).ok());
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    EXPECT_EQ(row->statusImageView->frame(), ui::Rect(2, 47, 26, 26));
    // Button and icon share the centre (15, 60), but the button reaches 30 further on each side to
    // make a small icon easy to hit. It therefore starts 28 left of the row's edge.
    EXPECT_EQ(row->statusButton->frame(), ui::Rect(-28, 17, 86, 86));
    // The distance is the last item on its line, so its right edge shows whether the line fits the
    // row's width of 320.
    EXPECT_LE(row->mileageLabel->frame().maxX(), 320);
}

}  // namespace
}  // namespace feedtest
