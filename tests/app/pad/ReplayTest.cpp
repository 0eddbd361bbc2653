// The tablet trip page's replay met while the trip's track is still on its
// way: a tap on play is never forgotten, the traveller's marker waits for
// the track, shows the owner's picture and travels on the drawn line.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/map/OstraAvatarAnnotation.h"
#include "app/map/OstraCustomAnnotationMapWithCallout.h"
#include "app/pad/RLPadMapReplayViewController.h"
#include "platform/geo/MapView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "tests/app/pad/PadTripTestSupport.h"
#include "tests/support/ImageSamples.h"
#include "tests/support/ReplyGate.h"

// Named: the test programs are built in unity batches.
namespace padreplay {

using padtest::Reply;
using padtriptest::dayJson;
using padtriptest::waypointJson;

// One day of three texts, far apart, so the marker travels the screen.
Json threeTexts(uint64_t tripId, const std::string& avatar) {
    Json points = Json::array();
    for (uint64_t id = 1; id <= 3; ++id) {
        Json text = waypointJson(id, 0, 0, "Moment " + std::to_string(id), "");
        text["longitude"] = 8.5 + 0.2 * static_cast<double>(id);
        text["latitude"] = 47.4 - 0.15 * static_cast<double>(id);
        points.push_back(std::move(text));
    }
    Json answer = padtriptest::tripJson(tripId, "summary");
    answer["user"]["avatar_m"] = avatar;
    answer["days"] = Json::array({dayJson(1, "2014-01-03", std::move(points))});
    return answer;
}

// A track of `count` rows from Zürich south-east, outside any offset zone.
Json track(int count) {
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back(Json::array({6000 + i, 8.5 + i * 0.02, 47.4 - i * 0.015, 8.5, 47.4, "", "",
                                    1388711100 + i * 60, 0}));
    return {{"trackpoints", std::move(rows)}};
}

// The distance in points from `p` to the nearest segment of `line`.
double distanceToLine(gfx::Point p, const std::vector<gfx::Point>& line) {
    double best = INFINITY;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const gfx::Point a = line[i], b = line[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
    }
    return best;
}

class PadReplay : public padtriptest::PadTripTest {
protected:
    static std::string base(uint64_t tripId) { return "/trips/" + std::to_string(tripId) + "/"; }

    // The trip page opened, its rows in, the map expanded by a finger.
    std::shared_ptr<RLPadTripViewController> openExpanded(uint64_t tripId) {
        startRoot();
        auto page = pad::makeScreen<RLPadTripViewController>();
        if (!page) {
            ADD_FAILURE() << "the trip page scene";
            return nullptr;
        }
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = tripId;
        page->setTrip(trip);
        push(page);
        if (!rltest::runUntil([&] { return page->sectionCount() == 1; }, 10, "the rows")) return nullptr;
        settle();
        if (!ui::sim::tap(page->header->expandButton)) {
            ADD_FAILURE() << "the expand button takes no finger";
            return nullptr;
        }
        settle(1);
        return page;
    }
    static bool avatarOnMap(const std::shared_ptr<RLPadMapReplayViewController>& replay) {
        const auto all = replay->map->map()->annotations();
        const auto avatar = replay->map->avatarAnnotation();
        return avatar && std::find(all.begin(), all.end(), avatar) != all.end();
    }
};

// Play tapped while the track is on its way: the tap is taken at once (a
// spinner turns on the dimmed button) and the replay starts when the track
// comes; a second tap takes it back; a track that fails drops it.
TEST_F(PadReplay, APlayTappedBeforeTheTrackIsKeptUntilItComes) {
    struct Case {
        const char* name;
        int taps;
        Reply answer;
        bool plays;
    };
    const Case cases[] = {
        {"one tap", 1, Reply::json(track(30)), true},
        {"a second tap takes it back", 2, Reply::json(track(30)), false},
        {"the track fails", 1, Reply::withStatus(500), false},
    };
    uint64_t tripId = 80;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A trip of its own: a track read before would be ready at once.
        ++tripId;
        rltest::ReplyGate gate;
        api.on("GET", base(tripId) + "waypoints/", Reply::json(threeTexts(tripId, "")));
        api.on("GET", base(tripId) + "trackpoints/", gate.holding(c.answer));
        auto page = openExpanded(tripId);
        ASSERT_TRUE(page);
        auto replay = page->replay();
        ASSERT_TRUE(replay && replay->playButton);
        ASSERT_TRUE(ui::sim::isHittable(replay->playButton)) << "play shows on the expanded map";

        ASSERT_TRUE(ui::sim::tap(replay->playButton));
        settle();
        auto spinner = replay->playSpinner();
        ASSERT_TRUE(spinner) << "the tap shows that it was taken";
        EXPECT_TRUE(spinner->isAnimating() && !spinner->isHidden());
        EXPECT_EQ(spinner->superview(), replay->playButton) << "the spinner turns where the finger was";
        EXPECT_LT(replay->playButton->imageView()->alpha(), 1.0);
        EXPECT_FALSE(replay->playing);
        for (int i = 1; i < c.taps; ++i) {
            ASSERT_TRUE(ui::sim::tap(replay->playButton));
            settle();
        }
        EXPECT_EQ(replay->isPlayPending(), c.taps == 1);
        EXPECT_EQ(spinner->isAnimating(), c.taps == 1);

        gate.open();
        if (c.plays) {
            ASSERT_TRUE(rltest::runUntil([&] { return replay->playing; }, 10, "the replay starts"));
        } else {
            ASSERT_TRUE(rltest::runUntil([&] { return replay->routeState() == OstraFullScreenMap::RouteState::Ready; },
                                         10, "the track's answer"));
            settle();
            EXPECT_FALSE(replay->playing);
        }
        EXPECT_FALSE(replay->isPlayPending());
        EXPECT_FALSE(spinner->isAnimating());
        EXPECT_FALSE(spinner->superview()) << "no spinner once the track is in";
        EXPECT_DOUBLE_EQ(replay->playButton->imageView()->alpha(), 1.0);
        nav->popViewControllerAnimated(false);
        settle();
    }
}

// Expanded before the track: no marker stands at the map's middle; once the
// track is in it stands at the start with the owner's picture, and while it
// travels it stays on the drawn line.
TEST_F(PadReplay, TheMarkerWaitsForTheTrackShowsTheOwnerAndTravelsOnTheLine) {
    rltest::ReplyGate gate;
    api.on("GET", "/owner.jpg", Reply::text(rltest::sampleJpeg(40, 40), "image/jpeg"));
    api.on("GET", base(79) + "waypoints/", Reply::json(threeTexts(79, api.baseUrl() + "/owner.jpg")));
    api.on("GET", base(79) + "trackpoints/", gate.holding(Reply::json(track(30))));
    auto page = openExpanded(79);
    ASSERT_TRUE(page);
    auto replay = page->replay();
    ASSERT_TRUE(replay && replay->map);
    EXPECT_FALSE(avatarOnMap(replay)) << "no marker before there is a track to put it on";

    gate.open();
    ASSERT_TRUE(rltest::runUntil([&] { return avatarOnMap(replay); }, 10, "the marker"));
    auto view = replay->map->avatarAnnotationView();
    ASSERT_TRUE(view && view->avatar());
    ASSERT_TRUE(rltest::runUntil([&] { return view->avatar()->image() != nullptr; }, 10, "the owner's picture"));
    const auto start = replay->map->waypoints().front()->properCoordinate();
    const auto at = replay->map->avatarAnnotation()->coordinate();
    EXPECT_NEAR(at.latitude, start.latitude, 1e-9);
    EXPECT_NEAR(at.longitude, start.longitude, 1e-9);

    ASSERT_TRUE(ui::sim::tap(replay->playButton));
    ASSERT_TRUE(rltest::runUntil([&] { return replay->playing; }));
    auto mapView = replay->map->map();
    int travelling = 0;
    for (int step = 0; step < 80 && travelling < 4; ++step) {
        settle(0.25);
        if (view->isMoving()) ++travelling;
        std::vector<gfx::Point> line;
        for (const auto& w : replay->map->waypoints())
            line.push_back(mapView->convertCoordinateToPoint(w->properCoordinate(), mapView));
        const gfx::Point centre = mapView->convertPointFromView(view->center(), view->superview());
        EXPECT_LT(distanceToLine(centre, line), 3.0)
            << "the marker sits on the line, " << (view->isMoving() ? "travelling" : "resting") << " (step " << step
            << ")";
    }
    EXPECT_EQ(travelling, 4) << "the marker set off";
}

}  // namespace padreplay
