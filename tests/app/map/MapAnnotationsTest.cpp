/*
 * Checks the annotations that stand for waypoints and for the travelling avatar on a trip map. A
 * waypoint hands out its pin through annotation() and remembers it without owning it, while the
 * pin reads its identifier, picture, title and position from the waypoint and writes a moved
 * position back to it. The avatar has its own annotation and view, which are tested inside a real
 * map view because the map does the placing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/map/OstraAvatarAnnotation.h"
#include "app/map/OstraMapAnnotationBase.h"
#include "app/model/OstraUserInfo.h"
#include "platform/geo/MapView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "tests/app/map/TripMapFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using tripmap::Kind;

namespace {

constexpr geo::Coordinate kWestLake{30.2425, 120.1486};

class MapAnnotations : public ::testing::Test {
protected:
    rltest::TempHome home;
};

}  // namespace

// The end point wins over the start point, the start over the place category, and the category
// over photo or text. Only the picture follows the category: a text waypoint with place type 10
// shows pin_hotel.png but keeps the identifier "text".
TEST_F(MapAnnotations, PinIdentifierAndImageFollowKindThenCategory) {
    struct Case {
        const char* what;
        Kind kind;
        std::function<void(OstraWaypoint&, OstraMapAnnotationBase&)> setUp;
        std::string identifier;
        // Empty means no picture at all. Place type 8 has none, and the pin does not fall back to
        // map_photo.png.
        std::optional<std::string> image;
    };
    const Case cases[] = {
        {"end and photo", Kind::Photo, [](auto& w, auto&) { w.isEndPoint = true; }, "endPoint", "map_endpoint.png"},
        {"shown as the end", Kind::Text, [](auto&, auto& a) { a.showAsEndpoint = true; }, "endPoint",
         "map_endpoint.png"},
        {"start with a place", Kind::Photo,
         [](auto& w, auto&) {
             w.isStartPoint = true;
             w.setPoi(tripmap::poiOfType(5));
         },
         "startpoint", "map_flag.png"},
        {"place 1000", Kind::Photo, [](auto& w, auto&) { w.setPoi(tripmap::poiOfType(1000)); }, "photo",
         "pin_unknow.png"},
        {"place 10", Kind::Text, [](auto& w, auto&) { w.setPoi(tripmap::poiOfType(10)); }, "text", "pin_hotel.png"},
        {"place 8", Kind::Photo, [](auto& w, auto&) { w.setPoi(tripmap::poiOfType(8)); }, "photo", std::nullopt},
        {"photo", Kind::Photo, [](auto&, auto&) {}, "photo", "map_photo.png"},
        {"text", Kind::Text, [](auto&, auto&) {}, "text", "map_text.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = tripmap::waypoint(c.kind, kWestLake, 0);
        auto pin = w->annotation();
        ASSERT_NE(pin, nullptr);
        // The waypoint is changed after its pin was made, so the identifier and picture must
        // follow the current state, not the state at creation.
        c.setUp(*w, *pin);
        EXPECT_EQ(pin->identifier(), c.identifier);
        EXPECT_EQ(pin->imageName(), c.image);
        EXPECT_EQ(pin->image() != nullptr, c.image.has_value()) << "the bundle has every named pin";
        EXPECT_EQ(pin->fixedOffset(), (gfx::Point{0, -15}));
    }
    // A place point that is neither photo nor text keeps the generic identifier.
    auto bare = std::make_shared<OstraWaypoint>();
    bare->setType(static_cast<OstraWaypointType>(4));
    ASSERT_NE(bare->annotation(), nullptr);
    EXPECT_EQ(bare->annotation()->identifier(), "waypoint");
    EXPECT_EQ(bare->annotation()->imageName(), "map_text.png");
}

TEST_F(MapAnnotations, EveryCategoryWithAPictureHasOneInTheBundle) {
    int pictured = 0;
    // The upper bound is inclusive because type 1000 has a picture of its own.
    for (int type = 0; type <= 1000; ++type) {
        auto name = OstraMapAnnotationBase::imageNameForPOIType(type);
        if (!name) continue;
        ++pictured;
        EXPECT_NE(ui::imageNamedUncached(*name), nullptr) << *name;
    }
    // Counts types, not distinct pictures. It also keeps the loop from passing when no type has a
    // name, and has to change whenever a category gains or loses its picture.
    EXPECT_EQ(pictured, 14);
}

TEST_F(MapAnnotations, AWaypointAnswersItsPinWhileSomeoneKeepsIt) {
    auto w = tripmap::waypoint(Kind::Photo, kWestLake, 0);
    auto pin = w->annotation();
    EXPECT_EQ(w->annotation(), pin);
    EXPECT_EQ(pin->waypoint(), w);
    // A weak reference watches the pin without keeping it alive, so once the test lets go, expiry
    // shows that nobody else owned it.
    std::weak_ptr<OstraMapAnnotationBase> gone = pin;
    pin.reset();
    EXPECT_TRUE(gone.expired()) << "the waypoint does not keep its pin";
    auto again = w->annotation();
    ASSERT_NE(again, nullptr);
    // A pin made directly for the same waypoint does not displace the remembered one.
    auto other = OstraMapAnnotationBase::initWithTravelItem(w);
    other.reset();
    // This would fail if making the second pin replaced the remembered one, or if destroying it
    // cleared the memory.
    EXPECT_EQ(w->annotation(), again);

    // A track point has no pin, so callers of annotation() must expect null.
    EXPECT_EQ(tripmap::waypoint(Kind::Track, kWestLake, 0)->annotation(), nullptr);
}

TEST_F(MapAnnotations, APinStandsOnTheWaypointAndMovesIt) {
    auto w = tripmap::waypoint(Kind::Text, kWestLake, 0);
    w->needAnimation = true;
    w->userInfo->userName = "lin";
    auto pin = w->annotation();
    EXPECT_EQ(pin->coordinate(), w->properCoordinate());
    EXPECT_EQ(pin->title(), "lin");
    // The note is dereferenced, so this relies on the fixture giving a text waypoint one.
    EXPECT_EQ(pin->subtitle(), *w->note);
    EXPECT_DOUBLE_EQ(pin->animationDelay, 0.3);
    EXPECT_FALSE(pin->showAsEndpoint);

    const geo::Coordinate moved{30.25, 120.16};
    // Moving the pin writes through to the waypoint and invalidates its realCoordinate, which
    // would otherwise still describe the old place.
    pin->setCoordinate(moved);
    EXPECT_EQ(w->coordinate(), moved);
    EXPECT_EQ(w->realCoordinate(), kOstraInvalidCoordinate) << "derived again when next needed";
    EXPECT_EQ(pin->coordinate(), moved);
}

TEST_F(MapAnnotations, TheAvatarStandsOnItsPointRestingOrMoving) {
    auto avatar = std::make_shared<OstraAvatarAnnotation>();
    EXPECT_EQ(avatar->identifier(), "DSFJSDIJ");
    avatar->setCoordinate(kWestLake);
    EXPECT_EQ(avatar->coordinate(), kWestLake);

    auto map = geo::MapView::create({0, 0, 320, 320});
    // Centring the region on the avatar's coordinate puts the annotation in sight, so the map has
    // reason to ask for its view.
    ASSERT_TRUE(map->setRegion({kWestLake, {0.01, 0.01}}, false));
    // Hands the map a view the test made itself, so the view the map places is the one inspected
    // below.
    struct Views : geo::MapViewDelegate {
        std::shared_ptr<OstraAvatarAnnotationView> view;
        std::shared_ptr<geo::AnnotationView> mapViewViewForAnnotation(geo::MapView&,
                                                                      const geo::AnnotationPtr&) override {
            return view;
        }
    };
    auto views = std::make_shared<Views>();
    views->view = OstraAvatarAnnotationView::initWithAnnotation(avatar, avatar->identifier());
    map->delegate = views;
    map->addAnnotation(avatar);
    map->layoutIfNeeded();

    auto& view = *views->view;
    EXPECT_EQ(view.bounds().size, (gfx::Size{44, 44}));
    EXPECT_EQ(view.layer()->zPosition, 1.0);
    // The disc is inset by 1 in the 44-point view, leaving 42, and a radius of 21 makes it a full
    // circle. The face is inset by 2, which leaves a ring 1 point wide.
    EXPECT_EQ(view.bg()->frame(), (gfx::Rect{1, 1, 42, 42}));
    EXPECT_EQ(view.bg()->cornerRadius(), 21);
    EXPECT_EQ(view.avatar()->frame(), (gfx::Rect{2, 2, 40, 40}));
    ASSERT_TRUE(view.avatar()->image()) << "no avatar URL: the placeholder face, not an empty frame";
    EXPECT_EQ(view.avatar()->image(), ui::imageNamed("avatar_placeholder.png"));

    const gfx::Point point = map->convertCoordinateToPoint(kWestLake, map);
    EXPECT_FALSE(view.isMoving());
    // On the route, resting as moving: never beside the line it travels.
    for (const bool moving : {false, true, false}) {
        view.setIsMoving(moving);
        // The map has to lay out again before the centre is read, or the check could see the
        // position from before the change.
        map->layoutIfNeeded();
        EXPECT_EQ(view.isMoving(), moving);
        EXPECT_NEAR(view.center().y, point.y, 1e-6) << (moving ? "moving" : "resting");
        EXPECT_NEAR(view.center().x, point.x, 1e-6) << (moving ? "moving" : "resting");
    }
}
