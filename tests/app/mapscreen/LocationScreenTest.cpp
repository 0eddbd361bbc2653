/*
 * Opens the screen for one place in a real navigation stack and checks what it shows: title, pin,
 * map span, map type buttons and the source of its coordinate. Each test fills the screen's public
 * fields before pushing it, then reads the map, the pin and the buttons back. The pin object
 * serves as the witness of a switch between street and satellite map, since a real switch puts a
 * new one in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/map/MarsCoordinate.h"
#include "app/map/RoamlightLocationManager.h"
#include "app/mapscreen/OstraLocationViewController.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/geo/LocationSource.h"
#include "platform/geo/MapView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationItem.h"
#include "tests/app/mapscreen/MapScreenStage.h"

namespace {

// A place in Shanghai, in the datum maps show.
constexpr geo::Coordinate kYuGarden{31.2272, 121.4921};

class LocationScreenTest : public mapscreentest::MapScreenStage {
protected:
    // The coordinate and title are set before the push, so the screen already has them when its
    // view comes up. The push also runs the loop and lays out the window, which lets callers read
    // frames straight away.
    std::shared_ptr<OstraLocationViewController> open(geo::Coordinate at, std::string title = "Yu Garden") {
        auto screen = OstraLocationViewController::initWithDefaultView();
        screen->coordinate = at;
        screen->locationAsTitle = std::move(title);
        push(screen);
        return screen;
    }
    // Compares the image of the normal state with the named one, so a highlighted button is told
    // apart by its picture and not by a control state.
    static bool shows(const std::shared_ptr<ui::Button>& button, const char* image) {
        return button->imageForState(ui::ControlStateNormal) == ui::imageNamed(image);
    }
};

}  // namespace

TEST_F(LocationScreenTest, ItShowsOnePinAtTheCoordinateOnAKilometreOfMapUnderTheTitle) {
    auto screen = open(kYuGarden);
    EXPECT_EQ(screen->modalTransitionStyle, ui::ModalTransitionStyle::CrossDissolve);
    EXPECT_EQ(screen->navigationItem()->title(), "Yu Garden");
    auto map = screen->map;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->frame(), screen->view()->bounds());
    ASSERT_EQ(map->annotations().size(), 1u);
    EXPECT_EQ(map->annotations().front(), screen->pin());
    EXPECT_EQ(screen->pin()->coordinate(), kYuGarden);
    EXPECT_NEAR(map->centerCoordinate().latitude, kYuGarden.latitude, 1e-6);
    // At least 1000 m in both directions show (the view's aspect widens one).
    const auto span = map->region().span;
    // A degree of latitude is taken as 111000 m, so 1000 m is about 0.009 degrees. The bound of
    // 990 leaves one percent for that rounding.
    EXPECT_GE(span.latitudeDelta * 111000, 990);
    // A degree of longitude shrinks with the cosine of the latitude: at 31.2272 it is about 0.855
    // * 111000 = 94900 m. The smaller of the two extents has to be the kilometre, whichever way
    // the view is stretched.
    EXPECT_LE(
        std::min(span.latitudeDelta * 111000, span.longitudeDelta * 111000 * std::cos(kYuGarden.latitude * M_PI / 180)),
        1010);
    EXPECT_TRUE(shows(screen->streetButton, "map_street_highlight.png"));
    EXPECT_TRUE(shows(screen->satelliteButton, "map_satellite.png"));
    EXPECT_FALSE(screen->streetButton->frame().intersects(screen->satelliteButton->frame()));
    // The intersection equals the button's own frame only when the whole button lies inside the
    // view.
    EXPECT_EQ(screen->view()->bounds().intersection(screen->satelliteButton->frame()),
              screen->satelliteButton->frame());
    const auto path = pngPath("location-screen.png");
    ASSERT_TRUE(app->renderScreenToPng(path).ok());
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

TEST_F(LocationScreenTest, EachMapTypeButtonSwitchesOnlyOnce) {
    auto screen = open(kYuGarden);
    // Kept to compare by identity: a tap on the type already shown must leave this very pin in
    // place, not build an equal one.
    const auto firstPin = screen->pin();
    ASSERT_TRUE(ui::sim::tap(screen->streetButton));
    EXPECT_EQ(screen->pin(), firstPin) << "already the street map";

    ASSERT_TRUE(ui::sim::tap(screen->satelliteButton));
    EXPECT_EQ(screen->map->mapType(), geo::MapType::Satellite);
    EXPECT_TRUE(shows(screen->streetButton, "map_street.png"));
    EXPECT_TRUE(shows(screen->satelliteButton, "map_satellite_highlight.png"));
    const auto satellitePin = screen->pin();
    EXPECT_NE(satellitePin, firstPin);
    EXPECT_EQ(satellitePin->coordinate(), kYuGarden) << "from 6.0 on the satellite map takes the same coordinate";
    ASSERT_TRUE(ui::sim::tap(screen->satelliteButton));
    EXPECT_EQ(screen->pin(), satellitePin);
    // Two pins have been on this map by now, so a count of one shows that the switch took the old
    // one away.
    EXPECT_EQ(screen->map->annotations().size(), 1u);

    ASSERT_TRUE(ui::sim::tap(screen->streetButton));
    EXPECT_EQ(screen->map->mapType(), geo::MapType::Standard);
    EXPECT_TRUE(shows(screen->streetButton, "map_street_highlight.png"));
    EXPECT_EQ(screen->pin()->coordinate(), kYuGarden);
}

TEST_F(LocationScreenTest, BeforeSystem6TheSatellitePinMovesButTheMapStaysCentred) {
    core::Device::setSystemVersion("5.1");
    auto screen = open(kYuGarden);
    ASSERT_TRUE(ui::sim::tap(screen->satelliteButton));
    const auto global = WGS84CoordinateFromMarsBeforeIOS6(kYuGarden);
    // Guards the next check: if the conversion returned its input, an unmoved pin would pass as
    // well.
    ASSERT_NE(global, kYuGarden);
    EXPECT_EQ(screen->pin()->coordinate(), global);
    // The centre is compared with the unconverted coordinate, so converting it along with the pin
    // would fail here.
    EXPECT_NEAR(screen->map->centerCoordinate().latitude, kYuGarden.latitude, 1e-6);
    EXPECT_NEAR(screen->map->centerCoordinate().longitude, kYuGarden.longitude, 1e-6);
}

TEST_F(LocationScreenTest, WithoutACoordinateItWaitsUnderItsIndicator) {
    auto screen = open(geo::kCoordinateInvalid, "");
    EXPECT_FALSE(screen->isModelLoaded());
    EXPECT_TRUE(screen->map->annotations().empty());
    bool indicator = false;
    // The walk looks for the indicator anywhere below the view. Or-ing with the earlier result
    // keeps a find from being overwritten by a later view.
    screen->view()->visit([&](const std::shared_ptr<ui::View>& v) {
        indicator = indicator || std::dynamic_pointer_cast<RLActivityIndicatorView>(v) != nullptr;
        return !indicator;
    });
    EXPECT_TRUE(indicator);
}

TEST_F(LocationScreenTest, MadeByNameItShowsTheDevicesPositionOnceItIsKnown) {
    auto device = geo::LocationSource::shared();
    device->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
    auto& registry = ui::ClassRegistry::shared();
    auto bare = registry.make<OstraLocationViewController>("OstraLocationViewController");
    ASSERT_NE(bare, nullptr);
    // Holds only while no fix has been delivered, so this screen has to be made before the
    // location is pushed below.
    EXPECT_FALSE(geo::CoordinateIsValid(bare->coordinate)) << "no position yet";
    push(bare);
    EXPECT_TRUE(bare->map->annotations().empty());
    // Without a place text it says what it shows, never the app's name.
    EXPECT_EQ(bare->navigationItem()->title(), core::localized("LOCATION_TITLE"));
    EXPECT_FALSE(bare->navigationItem()->titleView());

    // The first fix arrives: the screen shows it, in the maps' datum.
    const geo::Coordinate fix{31.2300, 121.4700};
    device->pushLocation(fix);
    ASSERT_TRUE(rltest::runUntil([&] { return bare->pin() != nullptr; }));
    EXPECT_EQ(bare->coordinate, MarsCoordinateFromWGS84(fix));
    EXPECT_EQ(bare->pin()->coordinate(), bare->coordinate);
    // Lets pending work finish before the listener list is read, so that a removal still queued is
    // not counted as a listener.
    rltest::drain();
    EXPECT_TRUE(RoamlightLocationManager::sharedInstance()->listeners().empty()) << "it listened for one fix only";

    auto screen = registry.make<OstraLocationViewController>("OstraLocationViewController");
    // A screen made after the fix has the position at once, before any push. The two values set by
    // key below must then win over it.
    EXPECT_EQ(screen->coordinate, MarsCoordinateFromWGS84(fix));
    EXPECT_TRUE(registry.setValueForKey(screen, "coordinate", ui::Value(kYuGarden)).ok());
    EXPECT_TRUE(registry.setValueForKey(screen, "locationAsTitle", ui::Value(std::string("Yu Garden"))).ok());
    EXPECT_EQ(screen->coordinate, kYuGarden);
    push(screen);
    EXPECT_EQ(screen->pin()->coordinate(), kYuGarden);
    EXPECT_EQ(screen->navigationItem()->title(), "Yu Garden");
}
