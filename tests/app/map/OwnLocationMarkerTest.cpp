/*
 * Drives an OstraGMapUserLocation marker on a map view and checks when a device fix becomes a
 * position that the map reports. Fixes enter either by a direct call of the marker's listener
 * callback or through the shared location source. The marker converts them to the offset datum
 * asynchronously, so the tests wait until calculatingLocation is empty before they look at the
 * outcome. A recorder set as the map's delegate collects the updates and failures, and holds the
 * view whose image shows the marker's state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/map/MarsCoordinate.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/map/RoamlightLocationManager.h"
#include "platform/core/Device.h"
#include "platform/geo/LocationSource.h"
#include "platform/geo/MapView.h"
#include "platform/ui/NamedImages.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using geo::Coordinate;

namespace {

// In the offset table: the conversion moves these by a few hundred metres.
constexpr Coordinate kTiananmen{39.9075, 116.3912};
constexpr Coordinate kLamaTemple{39.9470, 116.4170};
constexpr Coordinate kTempleOfHeaven{39.8822, 116.4066};

struct MarkerRecorder : geo::MapViewDelegate {
    std::vector<Coordinate> updates;
    int failures = 0;
    std::shared_ptr<geo::AnnotationView> view;
    std::shared_ptr<geo::AnnotationView> mapViewViewForAnnotation(geo::MapView&, const geo::AnnotationPtr& a) override {
        // Made once and then reused, so a test can read the image of the same view the map was
        // given. One view is enough because the fixture adds a single annotation.
        if (!view) view = geo::AnnotationView::create(a, "userlocation");
        return view;
    }
    void mapViewDidUpdateUserLocation(geo::MapView&, const std::shared_ptr<geo::UserLocation>& u) override {
        updates.push_back(u->coordinate());
    }
    void mapViewDidFailToLocateUserWithError(geo::MapView&, const core::Error&) override { ++failures; }
};

class OwnLocationMarker : public ::testing::Test {
protected:
    OwnLocationMarker() {
        device->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
        map->delegate = recorder;
        marker->setMapreference(map);
        map->addAnnotation(marker);
    }

    geo::Location fix(Coordinate c) { return geo::Location(c, 20, core::Date::now()); }
    // Calls the callback by hand, so the fix bypasses the device and its distance filter, and the
    // marker need not have started locating.
    void deliver(Coordinate c) { marker->locationManager(*RoamlightLocationManager::sharedInstance(), fix(c)); }
    void settle() {
        // A timeout fails the test, but ASSERT leaves only this helper, so the calling test still
        // runs its remaining checks.
        ASSERT_TRUE(rltest::runUntil([&] { return !marker->calculatingLocation(); }));
    }

    // Declared first, so it is built before the shared location source is fetched and outlives the
    // members below.
    rltest::TempHome home;
    std::shared_ptr<geo::LocationSource> device = geo::LocationSource::shared();
    std::shared_ptr<geo::MapView> map = geo::MapView::create({0, 0, 320, 320});
    std::shared_ptr<MarkerRecorder> recorder = std::make_shared<MarkerRecorder>();
    std::shared_ptr<OstraGMapUserLocation> marker = std::make_shared<OstraGMapUserLocation>();
};

}  // namespace

TEST_F(OwnLocationMarker, IsNotLocatedBeforeItsFirstFix) {
    EXPECT_FALSE(marker->gotLocation());
    // 0, 0 is also a valid point on the globe, so gotLocation, not the coordinate, tells whether a
    // fix has been applied.
    EXPECT_EQ(marker->coordinate(), (Coordinate{0, 0}));
    EXPECT_FALSE(marker->location());
    EXPECT_FALSE(marker->isUpdating());
}

TEST_F(OwnLocationMarker, FixesArrivingWhileOneIsConvertedCollapseToTheNewest) {
    deliver(kTiananmen);
    deliver(kLamaTemple);
    deliver(kTempleOfHeaven);
    ASSERT_TRUE(marker->calculatingLocation());
    EXPECT_EQ(marker->calculatingLocation()->coordinate, kTiananmen);
    ASSERT_TRUE(marker->pendingLocation());
    EXPECT_EQ(marker->pendingLocation()->coordinate, kTempleOfHeaven);
    // Three fixes give two updates. Tiananmen was already being converted, and Lama Temple was
    // replaced in the single pending slot by Temple of Heaven before its turn came.
    ASSERT_TRUE(rltest::runUntil([&] { return recorder->updates.size() == 2; }));
    settle();
    EXPECT_EQ(recorder->updates,
              (std::vector{MarsCoordinateFromWGS84(kTiananmen), MarsCoordinateFromWGS84(kTempleOfHeaven)}));
    EXPECT_TRUE(marker->gotLocation());
    EXPECT_EQ(marker->coordinate(), MarsCoordinateFromWGS84(kTempleOfHeaven));
    ASSERT_TRUE(marker->location());
    EXPECT_EQ(marker->location()->horizontalAccuracy, 20) << "everything but the coordinate is the fix's";
}

TEST_F(OwnLocationMarker, TheOffsetDatumFollowsTheSystemAndTheMapType) {
    // If the conversion left this point where it is, the converted and raw expectations below
    // would be equal and the cases would prove nothing.
    ASSERT_NE(MarsCoordinateFromWGS84(kTiananmen), kTiananmen);
    struct Case {
        const char* system;
        geo::MapType type;
        bool converted;
    };
    // Satellite on 5.1 is the one combination that keeps the raw coordinate. The same version with
    // the street map, and satellite on 6.0 or 7.1, get the offset one.
    for (const Case& c : {Case{"7.1", geo::MapType::Satellite, true}, Case{"6.0", geo::MapType::Satellite, true},
                          Case{"5.1", geo::MapType::Satellite, false}, Case{"5.1", geo::MapType::Standard, true}}) {
        SCOPED_TRACE(std::string(c.system) + (c.type == geo::MapType::Satellite ? " satellite" : " street"));
        core::Device::setSystemVersion(c.system);
        map->setMapType(c.type);
        // The marker and recorder live through all cases, so earlier updates must go or the size
        // check below would count them too.
        recorder->updates.clear();
        deliver(kTiananmen);
        settle();
        ASSERT_EQ(recorder->updates.size(), 1u);
        EXPECT_EQ(recorder->updates[0], c.converted ? MarsCoordinateFromWGS84(kTiananmen) : kTiananmen);
    }
}

TEST_F(OwnLocationMarker, TheMapTypeIsTheOneShownWhenTheFixWasQueued) {
    // On 5.1 the map type decides the datum. If the type were read when the result is applied, the
    // satellite map would yield the raw coordinate and the last check would fail.
    core::Device::setSystemVersion("5.1");
    deliver(kTiananmen);
    // Switched before the conversion's result is applied: the fix was taken for the street map.
    map->setMapType(geo::MapType::Satellite);
    settle();
    ASSERT_EQ(recorder->updates.size(), 1u);
    EXPECT_EQ(recorder->updates[0], MarsCoordinateFromWGS84(kTiananmen));
}

TEST_F(OwnLocationMarker, AFixConvertedWhileTheMapHasNoDelegateIsNotApplied) {
    map->delegate.reset();
    deliver(kTiananmen);
    // The conversion still runs to its end without a delegate, so this wait returns; just the
    // result is dropped.
    settle();
    EXPECT_FALSE(marker->gotLocation());
    map->delegate = recorder;
    deliver(kLamaTemple);
    settle();
    // One update, not two: the Tiananmen fix is not kept for replay when the delegate returns.
    EXPECT_EQ(recorder->updates, (std::vector{MarsCoordinateFromWGS84(kLamaTemple)}));
}

TEST_F(OwnLocationMarker, AFailureGreysTheMarkerTellsTheMapAndALaterFixRecovers) {
    auto source = RoamlightLocationManager::sharedInstance();
    map->layoutIfNeeded();  // the marker's view exists before the first fix
    ASSERT_NE(recorder->view, nullptr);
    // Registers the marker with the shared source, which the pushes below need in order to reach
    // it.
    marker->startLocate();
    device->pushLocation(kTiananmen);
    settle();
    ASSERT_EQ(recorder->updates.size(), 1u);
    EXPECT_TRUE(marker->isUpdating());
    EXPECT_EQ(recorder->view->image(), ui::imageNamed(OstraGMapUserLocation::kUpdatingImage));

    device->pushError(geo::kLocationErrorNetwork);
    // Checked without settling, because a failure involves no conversion and reaches the delegate
    // and the view during the push.
    EXPECT_EQ(recorder->failures, 1);
    EXPECT_FALSE(marker->isUpdating());
    EXPECT_EQ(recorder->view->image(), ui::imageNamed(OstraGMapUserLocation::kFailedImage));
    EXPECT_EQ(marker->coordinate(), MarsCoordinateFromWGS84(kTiananmen)) << "the last position stays";
    const auto& listeners = source->listeners();
    EXPECT_NE(std::find(listeners.begin(), listeners.end(), marker), listeners.end()) << "still registered";

    // No second startLocate is needed, since the failure left the marker registered. This point is
    // over 4 km from the last one, so the distance filter lets it pass.
    device->pushLocation(kLamaTemple);
    settle();
    EXPECT_TRUE(marker->isUpdating());
    EXPECT_EQ(recorder->view->image(), ui::imageNamed(OstraGMapUserLocation::kUpdatingImage));
    EXPECT_EQ(marker->coordinate(), MarsCoordinateFromWGS84(kLamaTemple));

    marker->stopLocate();
    EXPECT_EQ(std::find(source->listeners().begin(), source->listeners().end(), marker), source->listeners().end());
}
