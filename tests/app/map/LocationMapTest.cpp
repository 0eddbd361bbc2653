/*
 * Drives the location map view through its states: locating, following the device, no location
 * known, a given place, and the add-location state. A test calls startLocate or setCoordinate,
 * pushes fixes into the shared location source or lets time run on, then reads the pin, overlay,
 * button and coord() to see which state the view is in. The location source and the location
 * manager are shared instances, and the manager's listener list shows whether a view is still
 * asking for positions.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/map/OstraGMap.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/map/OstraLocationMap.h"
#include "app/map/RoamlightLocationManager.h"
#include "app/model/OstraWaypoint.h"
#include "app/widgets/OstraProgressHUD.h"
#include "platform/core/Bundle.h"
#include "platform/geo/LocationSource.h"
#include "platform/geo/MapView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Renderer.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

constexpr geo::Coordinate kBund{31.2400, 121.4900};
constexpr geo::Coordinate kDeviceFix{31.2300, 121.4700};

// Searches the direct subviews only and answers null when there is no overlay, which is how the
// tests tell that locating has ended.
std::shared_ptr<OstraProgressHUD> overlayOf(const std::shared_ptr<ui::View>& view) {
    for (const auto& v : view->subviews())
        if (auto hud = std::dynamic_pointer_cast<OstraProgressHUD>(v)) return hud;
    return nullptr;
}

class LocationMapTest : public ::testing::Test {
protected:
    LocationMapTest() {
        // Authorization is granted here, before a test can call startLocate.
        device->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
        view->onUpdate = [this] { ++updates; };
    }
    // The first fix of a process loads the coordinate offset grid on the
    // marker's queue: a few seconds under AddressSanitizer, over ten on a
    // busy machine. The wait ends with the update; its bound only catches a hang.
    void fix(geo::Coordinate at) {
        // The count is taken before the push, so an update delivered during pushLocation itself
        // also ends the wait.
        const int before = updates;
        device->pushLocation(geo::Location(at, 20, core::Date::now()));
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_TRUE(rltest::runUntil([&] { return updates > before; }, kFirstFixWait));
    }
    static constexpr double kFirstFixWait = 120;
    // Where the pictures go: RL_MAP_PNG_DIR to keep them for a look, else the temporary home.
    std::string pngPath(const std::string& name) const {
        const char* dir = std::getenv("RL_MAP_PNG_DIR");
        return dir ? std::string(dir) + "/" + name : (home.root() / name).string();
    }
    // Reads the inner map's own centre, which is independent of the pin. The tests hold it to 1e-6
    // degrees but allow coord() 1e-4, about 11 metres of latitude.
    geo::Coordinate mapCentre() const { return view->map()->map()->centerCoordinate(); }

    // Members are built in this order and destroyed in reverse, so the temporary home exists
    // before the view is created and outlasts the fixture's hold on it.
    rltest::TempHome home;
    std::shared_ptr<geo::LocationSource> device = geo::LocationSource::shared();
    std::shared_ptr<OstraLocationMap> view = OstraLocationMap::create({0, 0, 300, 200});
    int updates = 0;
};

}  // namespace

TEST_F(LocationMapTest, ItIsBuiltWithThePinsTipAtTheCentreAndTheMapUnderTouchProofLayers) {
    // Later subviews lie above earlier ones, so these indexes fix the stacking: the cover over the
    // map, the pin over the cover, and the add-location parts over the button.
    const auto& parts = view->subviews();
    ASSERT_EQ(parts.size(), 7u);
    EXPECT_EQ(parts[0], view->map());
    EXPECT_EQ(parts[1], view->mapCover());
    EXPECT_EQ(parts[2], view->pin());
    EXPECT_EQ(parts[3], view->backgroundButton());
    EXPECT_EQ(parts[4], view->addLocationCover());
    EXPECT_EQ(parts[5], view->addLocationBtn());
    EXPECT_EQ(parts[6], view->unknownLabel());
    EXPECT_TRUE(view->unknownLabel()->isHidden());
    EXPECT_EQ(view->map()->frame(), (gfx::Rect{0, 0, 300, 200}));
    EXPECT_TRUE(view->map()->locateBtn()->isHidden());
    EXPECT_FALSE(view->map()->map()->userInteractionEnabled);
    EXPECT_DOUBLE_EQ(view->mapCover()->alpha(), 0.05);
    // Comparing images this way relies on imageNamed answering the same image for the same name.
    EXPECT_EQ(view->pin()->image(), ui::imageNamed("map_pin.png"));
    const auto pin = view->pin()->frame();
    EXPECT_EQ(pin.size, (gfx::Size{32, 32}));
    // The tip is the middle of the bottom edge. For a 300 by 200 view the 32-point pin therefore
    // starts at (134, 68), not centred on the middle.
    EXPECT_EQ((gfx::Point{pin.x() + pin.width() / 2, pin.maxY()}), (gfx::Point{150, 100}))
        << "the tip marks the centre";
    EXPECT_EQ(view->backgroundButton()->frame(), view->bounds());
    EXPECT_TRUE(view->addLocationCover()->isHidden());
    EXPECT_TRUE(view->addLocationBtn()->isHidden());
    EXPECT_TRUE(view->shouldFollowUserlocation);
    EXPECT_TRUE(view->shouldShowPinAfterLocated);
    EXPECT_FALSE(view->isLocated);
}

TEST_F(LocationMapTest, BeforeAnyPositionCoordIsTheInvalidCoordinate) {
    EXPECT_EQ(view->coord(), kOstraInvalidCoordinate);
    view->startLocate();
    EXPECT_EQ(view->coord(), kOstraInvalidCoordinate) << "still locating";
}

TEST_F(LocationMapTest, LocatingShowsTheOverlayUntilTheFirstFixThenFollowsTheDevice) {
    view->startLocate();
    EXPECT_TRUE(view->pin()->isHidden());
    auto overlay = overlayOf(view);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->label->text(), core::localized("LOCATING"));
    fix(kDeviceFix);
    EXPECT_EQ(overlayOf(view), nullptr);
    EXPECT_FALSE(view->pin()->isHidden());
    EXPECT_TRUE(view->isLocated);
    ASSERT_TRUE(view->locationUpdateDate);
    // The expected position is the marker's, not kDeviceFix, because a fix goes through the
    // coordinate offset grid before it is shown.
    const auto marker = view->map()->userLocation()->coordinate();
    EXPECT_NEAR(mapCentre().latitude, marker.latitude, 1e-6);
    EXPECT_NEAR(mapCentre().longitude, marker.longitude, 1e-6);
    // The pin's tip is over the device's position.
    EXPECT_NEAR(view->coord().latitude, marker.latitude, 1e-4);
    EXPECT_NEAR(view->coord().longitude, marker.longitude, 1e-4);
}

TEST_F(LocationMapTest, WithoutAFixLocatingGivesWayToNoLocationKnownAndALateFixTakesItsPlace) {
    view->startLocate();
    // The two advances straddle the limit: the first stops 1 short of the timeout and the second
    // ends 1 past it.
    rltest::advance(OstraLocationMap::kLocateTimeout - 1);
    ASSERT_NE(overlayOf(view), nullptr) << "still locating";
    EXPECT_TRUE(view->unknownLabel()->isHidden());
    EXPECT_FALSE(view->isLocated);
    rltest::advance(2);
    EXPECT_EQ(overlayOf(view), nullptr) << "no more LOCATING";
    EXPECT_FALSE(view->unknownLabel()->isHidden());
    EXPECT_EQ(view->unknownLabel()->text(), core::localized("LOCATION_UNKNOWN"));
    EXPECT_FALSE(view->addLocationBtn()->isHidden());
    EXPECT_FALSE(view->addLocationCover()->isHidden());
    EXPECT_TRUE(view->unknownLabel()->frame().maxY() <= view->addLocationBtn()->frame().y()) << "above the button";
    // The intersection equals the label's own frame only if the label lies wholly inside the view.
    EXPECT_TRUE(view->bounds().intersection(view->unknownLabel()->frame()) == view->unknownLabel()->frame());
    // isLocated is therefore no proof of a position: after the timeout it is true while coord() is
    // still invalid, and a caller has to check both.
    EXPECT_TRUE(view->isLocated) << "a Done saves without a position, as the add-location state does";
    EXPECT_EQ(view->coord(), kOstraInvalidCoordinate);
    // The timeout changes what is shown but keeps the listener registered; without it the late fix
    // below would never reach the view.
    EXPECT_FALSE(RoamlightLocationManager::sharedInstance()->listeners().empty()) << "still asking the device";
    // Only the success of rendering is checked; the picture is for looking at and is not compared
    // with anything.
    ASSERT_TRUE(ui::renderToPng(view, pngPath("location-map-unknown.png")).ok());

    fix(kDeviceFix);
    EXPECT_TRUE(view->unknownLabel()->isHidden());
    EXPECT_TRUE(view->addLocationBtn()->isHidden());
    EXPECT_TRUE(view->addLocationCover()->isHidden());
    EXPECT_FALSE(view->pin()->isHidden());
    EXPECT_NEAR(view->coord().latitude, view->map()->userLocation()->coordinate().latitude, 1e-4);
}

TEST_F(LocationMapTest, LocatingStoppedOrGivenAPlaceNeverTimesOut) {
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given ? "a place given" : "locating stopped");
        // Each round gets its own map, so the state left by one way of ending the search can't
        // carry into the other. The fixture's view stays idle here.
        auto map = OstraLocationMap::create({0, 0, 300, 200});
        map->startLocate();
        if (given)
            map->setCoordinate(kBund);
        else
            map->stopLocate();
        // Twice the timeout leaves a pending one ample time to show the label and button.
        rltest::advance(OstraLocationMap::kLocateTimeout * 2);
        EXPECT_TRUE(map->unknownLabel()->isHidden());
        EXPECT_TRUE(map->addLocationBtn()->isHidden());
        // A given place counts as located; merely stopping does not.
        EXPECT_EQ(map->isLocated, given);
    }
}

TEST_F(LocationMapTest, AFixAfterAGivenCoordinateRunsOnUpdateButLeavesTheMapWhereItIs) {
    view->startLocate();
    view->setCoordinate(kBund);
    // Giving a valid place switches following off but, unlike an invalid one, does not end
    // listening: the fix below still runs onUpdate.
    EXPECT_FALSE(view->shouldFollowUserlocation);
    EXPECT_EQ(overlayOf(view), nullptr);
    EXPECT_FALSE(view->pin()->isHidden());
    EXPECT_NEAR(mapCentre().latitude, kBund.latitude, 1e-6);
    EXPECT_NEAR(view->coord().latitude, kBund.latitude, 1e-4);
    EXPECT_NEAR(view->coord().longitude, kBund.longitude, 1e-4);
    const auto shown = view->map()->map()->region();
    const auto date = view->locationUpdateDate;
    // Time passes before the fix, so a date rewritten by it would differ from the one saved above.
    rltest::advance(5);
    fix(kDeviceFix);
    // One update in all: neither startLocate nor setCoordinate runs onUpdate, only the pushed fix.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(view->map()->map()->region().center, shown.center) << "following is off";
    EXPECT_EQ(view->locationUpdateDate, date);
}

TEST_F(LocationMapTest, AnInvalidCoordinateShowsTheAddLocationStateAndStopsLocating) {
    view->startLocate();
    // Without a listener registered here, the empty list after setCoordinate would prove nothing.
    ASSERT_FALSE(RoamlightLocationManager::sharedInstance()->listeners().empty());
    view->setCoordinate(kOstraInvalidCoordinate);
    EXPECT_TRUE(RoamlightLocationManager::sharedInstance()->listeners().empty()) << "locating stopped";
    EXPECT_EQ(overlayOf(view), nullptr);
    EXPECT_TRUE(view->pin()->isHidden());
    EXPECT_TRUE(view->isLocated);
    EXPECT_FALSE(view->addLocationCover()->isHidden());
    EXPECT_EQ(view->addLocationCover()->frame(), view->bounds());
    EXPECT_FALSE(view->addLocationBtn()->isHidden());
    // The button is centred in the view: (300 - 180) / 2 = 60 and (200 - 36) / 2 = 82.
    EXPECT_EQ(view->addLocationBtn()->frame(), (gfx::Rect{60, 82, 180, 36}));
    EXPECT_EQ(view->coord(), kOstraInvalidCoordinate) << "no pin, no position";
    ASSERT_TRUE(ui::renderToPng(view, pngPath("location-map-add.png")).ok());

    // A valid coordinate leaves the state.
    view->setCoordinate(kBund);
    EXPECT_TRUE(view->addLocationCover()->isHidden());
    EXPECT_TRUE(view->addLocationBtn()->isHidden());
    EXPECT_FALSE(view->pin()->isHidden());
    ASSERT_TRUE(ui::renderToPng(view, pngPath("location-map-located.png")).ok());
}

TEST_F(LocationMapTest, ACustomPinStandsOnTheCentreAndKeepsBeingHidden) {
    // Locating hides the pin first, so the test can show that changing the image does not reveal
    // it.
    view->startLocate();
    ASSERT_TRUE(view->pin()->isHidden());
    auto flag = ui::imageNamed("map_flag.png");
    // A null image would mean something else to setCustomPinImage: it brings back the standard
    // pin, as the end of this test shows.
    ASSERT_NE(flag, nullptr);
    view->setCustomPinImage(flag);
    EXPECT_EQ(view->pin()->image(), flag);
    EXPECT_TRUE(view->pin()->isHidden());
    EXPECT_EQ(view->subviews().back(), view->pin()) << "on top of everything";
    const auto f = view->pin()->frame();
    EXPECT_EQ(f.size, (gfx::Size{flag->width(), flag->height()}));
    // The frame takes the image's size and is placed by its bottom edge, at half the view's height
    // of 200, so a taller image grows upwards.
    EXPECT_EQ(f.maxY(), 100 + 0) << "a pin its own height tall: the tip at the centre";
    view->setCustomPinImage(nullptr);
    EXPECT_EQ(view->pin()->image(), ui::imageNamed("map_pin.png"));
}
