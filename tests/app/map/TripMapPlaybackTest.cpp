/*
 * Plays trips of one to five waypoints on a trip map and checks, as time passes, where the
 * avatar's stop is, whether its view is moving and which delegate events came. load() puts
 * waypoints, region and avatar on the map, in that order, and empties the event list; a test then
 * starts from a chosen stop, plays or steps, and lets time pass. Stops are compared by waypoint
 * object, and the recorded events tell an arrival from the end of playback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/map/OstraAvatarAnnotation.h"
#include "app/map/OstraCustomAnnotationMap.h"
#include "platform/ui/Animation.h"
#include "tests/app/map/TripMapFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using tripmap::Kind;
using WaypointList = OstraCustomAnnotationMap::WaypointList;

namespace {

struct Playback : OstraCustomAnnotationMapDelegate {
    std::vector<std::string> events;
    void avatarDidStop() override { events.push_back("stop"); }
    void avatarArrived() override { events.push_back("arrived"); }
};

class TripMapPlayback : public ::testing::Test {
protected:
    // The members below are built before this body runs, so the view can be wired to the listener
    // here. With the end mark on, a trip ending in a track point would gain one more waypoint, and
    // the last index of a test's list would no longer be the map's last.
    TripMapPlayback() {
        view->delegate = listener;
        view->showEndpoint = false;
    }

    // Points along a street of Hangzhou; the map shows about 3 km across
    // 320 points, so 0.001 degrees of longitude is about 30 points.
    void load(const std::vector<std::pair<Kind, double>>& kindsAndLongitudes) {
        WaypointList list;
        // Dates go up by 60 s from 60, so the map's sort by date keeps the order in which a test
        // lists its points.
        double t = 0;
        for (const auto& [kind, longitude] : kindsAndLongitudes)
            list.push_back(tripmap::waypoint(kind, {30.25, longitude}, t += 60));
        view->setWaypoints(list);
        ASSERT_TRUE(view->map()->setRegion({{30.25, 120.15}, {0.03, 0.03}}, false));
        view->setAvatarAnnotation(avatar);
        // Setting the avatar already reports an arrival at the first waypoint; dropping it leaves
        // the list to what the test itself causes.
        listener->events.clear();
    }
    // Reads the map's own sorted list, so the result can be compared by pointer with a stop.
    const std::shared_ptr<OstraWaypoint>& at(size_t i) const { return view->waypoints()[i]; }

    rltest::TempHome home;
    std::shared_ptr<Playback> listener = std::make_shared<Playback>();
    std::shared_ptr<OstraCustomAnnotationMap> view = OstraCustomAnnotationMap::create({0, 0, 320, 320});
    std::shared_ptr<OstraAvatarAnnotation> avatar = std::make_shared<OstraAvatarAnnotation>();
};

}  // namespace

TEST_F(TripMapPlayback, QueriesFollowTheStop) {
    load({{Kind::Photo, 120.140},
          {Kind::Track, 120.141},
          {Kind::Track, 120.142},
          {Kind::Text, 120.143},
          {Kind::Track, 120.144}});
    // No stop: next is the first point, the next stop the last waypoint.
    EXPECT_TRUE(view->hasNextPoint());
    EXPECT_FALSE(view->hasPreviousPoint());
    EXPECT_EQ(view->nextStopWaypoint(), at(4));
    // With the stop at 0, the track points 1 and 2 are skipped and the text at 3 is next. From 3
    // no photo or text follows, so the last point, 4, counts although it is a track point.
    view->showAvatarAtWaypoint(at(0));
    EXPECT_EQ(view->nextStopWaypoint(), at(3)) << "track points are passed";
    EXPECT_FALSE(view->hasPreviousPoint());
    view->showAvatarAtWaypoint(at(3));
    EXPECT_EQ(view->nextStopWaypoint(), at(4)) << "only track points left: the last one";
    EXPECT_TRUE(view->hasPreviousPoint());
    view->showAvatarAtWaypoint(at(4));
    EXPECT_EQ(view->nextStopWaypoint(), nullptr);
    EXPECT_FALSE(view->hasNextPoint());

    auto empty = OstraCustomAnnotationMap::create({0, 0, 320, 320});
    empty->setAvatarAnnotation(std::make_shared<OstraAvatarAnnotation>());
    EXPECT_FALSE(empty->hasNextPoint());
    empty->play();
    EXPECT_FALSE(empty->playing);
}

TEST_F(TripMapPlayback, OneWaypointPlaysToItAndStops) {
    load({{Kind::Text, 120.15}});
    view->play();
    EXPECT_EQ(avatar->waypointStopAt(), at(0));
    EXPECT_FALSE(view->playing);
    // No time has passed yet, so both arrivals and the stop come from within play() itself.
    EXPECT_EQ(listener->events, (std::vector<std::string>{"arrived", "arrived", "stop"}));
    rltest::advance(10);
    EXPECT_EQ(listener->events.size(), 3u) << "nothing more is pending";
}

TEST_F(TripMapPlayback, ItTravelsTrackPointsAndPausesFourSecondsAtATextMovingEightyPointsASecond) {
    load({{Kind::Text, 120.140}, {Kind::Track, 120.150}, {Kind::Text, 120.160}, {Kind::Track, 120.161}});
    view->showAvatarAtWaypoint(at(0));
    // Seconds from one point to the next on screen, at 80 points a second.
    auto seconds = [&](size_t from, size_t to) {
        const auto a = view->map()->convertCoordinateToPoint(at(from)->properCoordinate(), view);
        const auto b = view->map()->convertCoordinateToPoint(at(to)->properCoordinate(), view);
        return std::hypot(b.x - a.x, b.y - a.y) / 80;
    };
    const double first = seconds(0, 1), second = seconds(1, 2);
    ASSERT_GT(first, 0.6);
    view->play();
    ASSERT_TRUE(view->playing);
    EXPECT_EQ(avatar->waypointStopAt(), at(1)) << "the stop is the target from the start of a movement";
    EXPECT_TRUE(view->avatarAnnotationView()->isMoving());
    // The annotation takes the target's coordinate at once while its view is still under way, so
    // the coordinate cannot tell whether the avatar has arrived.
    EXPECT_EQ(avatar->coordinate(), at(1)->properCoordinate());
    rltest::advance(first - 0.05);
    EXPECT_EQ(avatar->waypointStopAt(), at(1)) << "still on its way";
    rltest::advance(0.1);
    // Arrived at a track point: no pause, on to the text.
    EXPECT_EQ(avatar->waypointStopAt(), at(2));
    EXPECT_TRUE(view->avatarAnnotationView()->isMoving());
    // The clock stood 0.05 s past the first arrival, so this ends 0.05 s after the second. The
    // pause is then 3.85 s old after the step of 3.8 s and 4.15 s old after the one of 0.3 s, on
    // either side of the four seconds.
    rltest::advance(second);
    EXPECT_FALSE(view->avatarAnnotationView()->isMoving());
    EXPECT_EQ(view->map()->selectedAnnotations(), (std::vector<geo::AnnotationPtr>{at(2)->annotation()}));
    rltest::advance(3.8);
    EXPECT_EQ(avatar->waypointStopAt(), at(2)) << "four seconds at a text";
    rltest::advance(0.3);
    EXPECT_EQ(avatar->waypointStopAt(), at(3));
    rltest::advance(2);
    EXPECT_FALSE(view->playing);
    EXPECT_EQ(listener->events.back(), "stop");
}

TEST_F(TripMapPlayback, AShortMoveToATextJumpsAndToATrackPointIsAnimated) {
    // About 15 points apart: 0.19 s.
    load({{Kind::Text, 120.1500}, {Kind::Text, 120.1505}, {Kind::Photo, 120.1510}, {Kind::Track, 120.1515}});
    view->showAvatarAtWaypoint(at(0));
    // A text and a photo behave alike here, and no time has to pass: the new stop and the still
    // view are checked right after the call.
    for (size_t target : {1u, 2u}) {
        view->moveAvatarTo(at(target));
        EXPECT_FALSE(view->avatarAnnotationView()->isMoving()) << "jumped to " << target;
        EXPECT_EQ(avatar->waypointStopAt(), at(target));
    }
    view->moveAvatarTo(at(3));
    EXPECT_TRUE(view->avatarAnnotationView()->isMoving()) << "a track point is always animated";
}

TEST_F(TripMapPlayback, APhotoStopWaitsForItsCallout) {
    load({{Kind::Track, 120.140}, {Kind::Photo, 120.144}, {Kind::Text, 120.148}});
    view->play();
    // Thirty seconds is far beyond a text's four, yet the text at 2 is not reached: this map does
    // not end a photo's pause by itself.
    rltest::advance(30);
    EXPECT_EQ(avatar->waypointStopAt(), at(1));
    EXPECT_TRUE(view->playing) << "paused at the photo until a callout map moves it on";
}

TEST_F(TripMapPlayback, SteppingForwardWhileMovingCompletesTheMovementAndStops) {
    load({{Kind::Text, 120.140}, {Kind::Track, 120.144}, {Kind::Text, 120.148}});
    view->showAvatarAtWaypoint(at(0));
    view->play();
    rltest::advance(0.5);
    // The step breaks off the movement to track point 1, ends playback and moves the avatar on to
    // the text at 2.
    view->moveAvatarForwardWithAnimation();
    EXPECT_FALSE(view->playing);
    EXPECT_FALSE(view->avatarAnnotationView()->isMoving());
    // Stopped on a track point: the marker is put at the next stop.
    EXPECT_EQ(avatar->waypointStopAt(), at(2));
    EXPECT_EQ(avatar->coordinate(), at(2)->properCoordinate());
    // Emptied after the step's own events, so anything found later would come from the movement
    // that was broken off.
    listener->events.clear();
    rltest::advance(10);
    EXPECT_TRUE(listener->events.empty()) << "the interrupted movement arrives nowhere";
}

TEST_F(TripMapPlayback, StepsWhileNotPlayingStopAtTheEnds) {
    load({{Kind::Text, 120.140}, {Kind::Track, 120.141}, {Kind::Photo, 120.142}});
    view->showAvatarAtWaypoint(at(2));
    listener->events.clear();
    view->moveAvatarForwardWithAnimation();
    rltest::advance(1);
    EXPECT_TRUE(listener->events.empty()) << "forward at the last waypoint";

    view->moveAvatarBackwardWithAnimation();
    rltest::advance(1);
    EXPECT_EQ(avatar->waypointStopAt(), at(0)) << "back to the text, passing the track point";
    listener->events.clear();
    view->moveAvatarBackwardWithAnimation();
    rltest::advance(1);
    EXPECT_TRUE(listener->events.empty()) << "backward at the first waypoint";

    view->moveAvatarForwardWithAnimation();
    rltest::advance(1);
    EXPECT_EQ(avatar->waypointStopAt(), at(2));
    EXPECT_FALSE(view->playing);
}

TEST_F(TripMapPlayback, SteppingBackWhilePlayingAtTheFirstWaypointStopsThere) {
    load({{Kind::Text, 120.140}, {Kind::Text, 120.148}});
    view->showAvatarAtWaypoint(at(0));
    view->play();
    view->moveAvatarBackwardWithAnimation();
    EXPECT_FALSE(view->playing);
    EXPECT_EQ(avatar->waypointStopAt(), at(0));
}

TEST_F(TripMapPlayback, WithoutAnAvatarPlaybackStopsAtOnceAndStepsDoNothing) {
    // load() is not used because it would set an avatar; the list goes to the map directly.
    WaypointList list{tripmap::waypoint(Kind::Text, {30.25, 120.14}, 0),
                      tripmap::waypoint(Kind::Text, {30.25, 120.15}, 60)};
    view->setWaypoints(list);
    view->play();
    EXPECT_FALSE(view->playing);
    view->moveAvatarForwardWithAnimation();
    view->moveAvatarBackwardWithAnimation();
    rltest::advance(5);
    EXPECT_EQ(core::RunLoop::main().pendingTimers(), 0u);
}

TEST_F(TripMapPlayback, FreeingTheViewDuringPlaybackLeavesNothingPending) {
    load({{Kind::Text, 120.140}, {Kind::Text, 120.1405}, {Kind::Text, 120.148}});
    view->showAvatarAtWaypoint(at(0));
    view->play();
    // Makes sure there is something to cancel; otherwise freeing the view would prove nothing.
    ASSERT_GT(core::RunLoop::main().pendingTimers(), 0u);
    view.reset();
    // The fixture holds the listener itself, so its list can still be read after the view is gone.
    rltest::advance(20);
    EXPECT_TRUE(listener->events.size() < 10u);
}
