// The tablet trip page of a long trip: its first days' rows show before the
// rest is read, which comes in one step; its rows never wait for the track,
// which is read off the main loop and lands in one step, and the map
// expanded while the track is on its way draws it when it comes.
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/model/OstraModel.h"
#include "app/model/OstraWaypoint.h"
#include "app/pad/RLPadMapReplayViewController.h"
#include "app/pad/RLPadTripCells.h"
#include "platform/core/Queues.h"
#include "platform/ui/Button.h"
#include "tests/app/pad/PadTripTestSupport.h"
#include "tests/support/ReplyGate.h"

// Named: the test programs are built in unity batches.
namespace padlongtrip {

using padtest::Reply;
using padtriptest::dayJson;
using padtriptest::waypointJson;

constexpr uint64_t kTripId = 77;

// Two days of ten moments each, every other a photo.
Json twoLongDays() {
    Json days = Json::array();
    uint64_t id = 1;
    for (int d = 0; d < 2; ++d) {
        Json points = Json::array();
        for (int i = 0; i < 10; ++i, ++id)
            points.push_back(waypointJson(id, i % 2 ? 0 : 1200, 900, "Moment " + std::to_string(id)));
        days.push_back(dayJson(d + 1, d ? "2014-01-04" : "2014-01-03", std::move(points)));
    }
    Json answer = padtriptest::tripJson(kTripId, "summary");
    answer["days"] = std::move(days);
    return answer;
}

// `count` track rows along a line, the first a plain track point.
Json track(int count) {
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back(Json::array({5000 + i, 120.1 + i * 1e-4, 30.2 + i * 1e-4, 120.1, 30.2, "", "", 1388711100 + i * 10, 0}));
    return {{"trackpoints", std::move(rows)}};
}

// Holds the parse queue until released (or the holder goes).
class QueueHold {
public:
    explicit QueueHold(core::SerialQueue& queue) {
        queue.async([state = state_] {
            std::unique_lock lock(state->mutex);
            state->done.wait(lock, [&] { return state->released; });
        });
    }
    ~QueueHold() { release(); }
    void release() {
        {
            std::lock_guard lock(state_->mutex);
            state_->released = true;
        }
        state_->done.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool released = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class PadLongTripPage : public padtriptest::PadTripTest {
protected:
    std::shared_ptr<RLPadTripViewController> open() {
        startRoot();
        auto page = pad::makeScreen<RLPadTripViewController>();
        if (!page) {
            ADD_FAILURE() << "the trip page scene";
            return nullptr;
        }
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = kTripId;
        page->setTrip(trip);
        push(page);
        return page;
    }
    size_t mapPoints(const std::shared_ptr<RLPadTripViewController>& page) {
        auto map = page->replay();
        return map && map->waypoints ? map->waypoints->size() : 0;
    }
    std::string base = "/trips/" + std::to_string(kTripId) + "/";
};

// Twelve days of twenty moments (ids 1..240, every other a photo).
Json twelveDays() {
    Json days = Json::array();
    uint64_t id = 1;
    for (int d = 0; d < 12; ++d) {
        Json points = Json::array();
        for (int i = 0; i < 20; ++i, ++id)
            points.push_back(waypointJson(id, i % 2 ? 0 : 1200, 900, "Moment " + std::to_string(id)));
        days.push_back(dayJson(d + 1, "2014-01-" + std::to_string(10 + d), std::move(points)));
    }
    Json answer = padtriptest::tripJson(kTripId, "summary");
    answer["days"] = std::move(days);
    return answer;
}

// The first days show while the rest is read on later turns; then every day
// comes at once, the rows on screen where they were, and a waypoint of the
// last day the page was opened for is scrolled to.
TEST_F(PadLongTripPage, TheFirstDaysShowBeforeTheRestIsReadWhichComesInOneStep) {
    api.on("GET", base + "waypoints/", Reply::json(twelveDays()));
    api.on("GET", base + "trackpoints/", Reply::json(track(10)));
    startRoot();
    auto page = pad::makeScreen<RLPadTripViewController>();
    ASSERT_TRUE(page);
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = kTripId;
    auto target = std::make_shared<OstraWaypoint>();
    target->remoteId = 235;
    page->setTrip(trip, target, false, false);
    push(page);
    ASSERT_TRUE(rltest::runUntil([&] { return page->sectionCount() > 0; }));
    const int early = page->sectionCount();
    EXPECT_LT(early, 12) << "the rows show before every day is read";
    EXPECT_EQ(page->rowCountInSection(0), 21) << "the first day whole: its date and twenty moments";
    EXPECT_TRUE(page->directAccessInfo) << "the waypoint's day is not read yet";
    auto t = page->table();
    ASSERT_EQ(t->numberOfSections(), early) << "the table shows what is read";

    ASSERT_TRUE(rltest::runUntil([&] { return page->sectionCount() == 12; }));
    EXPECT_EQ(t->numberOfSections(), 12);
    EXPECT_EQ(page->trip->points.size(), 240u);
    EXPECT_FALSE(page->directAccessInfo) << "applied once every day is in";
    settle(1);
    const auto at = page->indexPathForData(target);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->section, 11);
    EXPECT_TRUE(t->cellForRowAtIndexPath(*at)) << "the waypoint's row is scrolled to";
}

// With the track held at the server the rows show and scroll; held on the
// parse queue, the main loop still scrolls them and the trip has no track
// yet; let go, the trip's track (with its start point in front) and the
// replay's map come together.
TEST_F(PadLongTripPage, TheRowsShowWhileTheTrackIsOnItsWayAndItIsReadOffTheMainLoop) {
    rltest::ReplyGate gate;
    api.on("GET", base + "waypoints/", Reply::json(twoLongDays()));
    api.on("GET", base + "trackpoints/", gate.holding(Reply::json(track(500))));
    auto page = open();
    ASSERT_TRUE(page);
    ASSERT_TRUE(rltest::runUntil([&] { return page->sectionCount() == 2; }));
    settle();
    auto t = page->table();
    t->scrollToRowAtIndexPath(ui::IndexPath::forRow(1, 0), ui::TableViewScrollPosition::Top, false);
    window->layoutIfNeeded();
    auto shown = std::dynamic_pointer_cast<RLPadTripWaypointCell>(t->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(shown) << "the first moment's row shows before the track";
    EXPECT_EQ(mapPoints(page), 0u);

    QueueHold hold(*OstraModel::sharedInstance()->operationQueue);
    gate.open();
    const bool queued = rltest::runUntil([&] { return OstraModel::sharedInstance()->operationQueue->pending() > 0; });
    if (!queued) hold.release();
    ASSERT_TRUE(queued) << "the track's rows wait on the parse queue";
    const double before = t->contentOffset().y;
    const auto frame = t->bounds();
    EXPECT_TRUE(ui::sim::pan(t, {frame.midX(), frame.maxY() - 60}, {frame.midX(), frame.maxY() - 360}));
    settle();
    EXPECT_GT(t->contentOffset().y, before) << "the main loop is free while the track is read";
    EXPECT_TRUE(page->trip->trackpoints.empty());
    EXPECT_EQ(mapPoints(page), 0u);

    hold.release();
    ASSERT_TRUE(rltest::runUntil([&] { return mapPoints(page) > 0; }));
    ASSERT_EQ(page->trip->trackpoints.size(), 501u) << "the start point and every row";
    EXPECT_TRUE(page->trip->trackpoints[0]->isStartPoint);
    EXPECT_EQ(page->trip->trackpoints[1]->remoteId, 5000u);
    EXPECT_EQ(page->trip->trackpoints[500]->remoteId, 5499u);
    EXPECT_GE(mapPoints(page), 500u);
    EXPECT_EQ(page->sectionCount(), 2) << "the track leaves the rows as they were";
}

// The map expanded while the track is on its way fills the page at once and
// draws the track when it comes.
TEST_F(PadLongTripPage, TheMapExpandedBeforeTheTrackDrawsItWhenItComes) {
    rltest::ReplyGate gate;
    api.on("GET", base + "waypoints/", Reply::json(twoLongDays()));
    api.on("GET", base + "trackpoints/", gate.holding(Reply::json(track(40))));
    auto page = open();
    ASSERT_TRUE(page);
    ASSERT_TRUE(rltest::runUntil([&] { return page->sectionCount() == 2; }));
    settle();
    ASSERT_TRUE(ui::sim::tap(page->header->expandButton));
    settle(0.5);
    EXPECT_TRUE(page->header->isExpanded()) << "one tap expands the map";
    EXPECT_TRUE(page->sideBar.lock()->isHidden());
    gate.open();
    ASSERT_TRUE(rltest::runUntil([&] { return mapPoints(page) > 0; }));
    settle();
    EXPECT_GE(mapPoints(page), 40u);
    EXPECT_TRUE(page->header->isExpanded()) << "the track leaves the map expanded";
}

}  // namespace padlongtrip
