// The trip's preview maps: the track switch of the newer screen (what it
// draws for a running recorder, naming the trip first, the geotag hint,
// walk and car), the first own position centring the map once, the
// uploaded trip's screens centred on their latest waypoint, every screen
// opening on the trip's region with nothing drawn for a point without a
// position, and the screens drawn to PNG.
#include <filesystem>

#include "app/map/OstraGMap.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/model/OstraCurrentTripPageModel.h"
#include "app/trip/OstraLocationService.h"
#include "app/trip/RLLocalPreviewMapController.h"
#include "app/trip/RLLocalPreviewNewMapControllerViewController.h"
#include "app/trip/RLTripEditCreateViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/geo/LocationSource.h"
#include "platform/geo/MapView.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"
#include "tests/app/trip/TripPageSupport.h"

using namespace trippage;

namespace {

using NewMap = RLLocalPreviewNewMapControllerViewController;
using Mode = NewMap::TrackMode;

// Waypoints lie on a diagonal, each 0.01 degree north and east of the one before, so a count of 4
// ends at 30.28, 120.18. The tests take points.back() as the latest waypoint, which holds only
// while each point is dated after the previous one. Callers give id 0 to the current trip and
// kTripId to an uploaded one.
std::shared_ptr<OstraTrip> tripWithPoints(uint64_t id, int count) {
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = id;
    for (int i = 0; i < count; ++i) {
        auto w = std::make_shared<OstraWaypoint>();
        w->setType(OstraWaypointType::Text);
        w->note = "Stop " + std::to_string(i);
        w->date = core::Date(day(0, i));
        w->setCoordinate({30.25 + i * 0.01, 120.15 + i * 0.01});
        trip->points.push_back(w);
    }
    return trip;
}

class PreviewMaps : public TripPageTest {
protected:
    PreviewMaps() {
        // Replaces the sync hook of the shared services with a counter, so a test can tell
        // whether, and how often, confirming a trip asked for a sync.
        OstraModelServices::shared().syncTimeToCheck = [this] { ++syncChecks; };
        recorder = OstraLocationService::sharedInstance();
    }
    ~PreviewMaps() override {
        // The recorder is one shared instance, and some tests end while it still tracks. Left
        // running, it would make the next test's screen open with its track panel instead of its
        // start button.
        if (recorder->isTracking()) recorder->stopTrack();
    }

    // Pushes without animation, then lets time pass, runs the pending work and lays the window
    // out. The frames and map regions the tests read are settled only after these steps, so every
    // screen goes through here.
    template <class T>
    std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        nav->pushViewController(screen, false);
        rltest::advance(1);
        rltest::drain();
        window->layoutIfNeeded();
        return screen;
    }
    // The trip has to be set before the push, as the push loads the screen. Without one the screen
    // falls back to the current trip, so the model must have it by then.
    std::shared_ptr<NewMap> openNew(std::shared_ptr<OstraTrip> trip = nullptr) {
        auto screen = NewMap::initWithDefaultView();
        if (trip) screen->setTrip(trip);
        return push(screen);
    }
    // A current trip already confirmed for upload, the hint turned off.
    std::shared_ptr<OstraTrip> namedCurrentTrip() {
        // Both settings are needed for a tap on the start button to reach the recorder at once: a
        // trip with shouldUpload false brings up the naming sheet first, and a due reminder brings
        // up the geotag hint.
        auto trip = tripWithPoints(0, 3);
        trip->shouldUpload = true;
        OstraModel::sharedInstance()->setCurrentTripInfo(trip);
        OstraModel::sharedInstance()->skipGeoTagReminderForever();
        return trip;
    }
    static bool draws(const ui::Button& button, const char* image) {
        return button.imageForState(ui::ControlStateNormal) == ui::imageNamed(image);
    }
    static double markerCentre(const NewMap& screen) { return screen.selectWhiteBg->frame().midX(); }

    std::shared_ptr<OstraLocationService> recorder;
    int syncChecks = 0;
};

TEST_F(PreviewMaps, OpeningWhileTrackingDrawsAndKeepsTheRecordersMode) {
    struct Case {
        int filter;
        Mode drawn;
        Mode afterSwitch;
        int filterAfterSwitch;
    };
    for (const Case c : {Case{300, Mode::Car, Mode::Walk, 50}, Case{50, Mode::Walk, Mode::Car, 300}}) {
        SCOPED_TRACE(c.filter);
        // The filter is set and the track started before the screen exists, as the screen has to
        // take its mode from the recorder: 300 comes out as car, 50 as walk.
        recorder->setFilter(c.filter);
        recorder->startTrack();
        auto screen = openNew(namedCurrentTrip());
        EXPECT_EQ(screen->trackView->frame().x(), 0);
        EXPECT_FALSE(screen->trackView->isHidden());
        // While tracking, the start button is parked two view widths to the right, for example at
        // x 640 in a view 320 wide, and the panel stands at x 0.
        EXPECT_EQ(screen->startBtn->frame().x(), 2 * screen->view()->frame().width());
        const bool walk = c.drawn == Mode::Walk;
        EXPECT_TRUE(draws(*screen->walkBtn, walk ? "map_track_switch_walk.png" : "map_track_switch_walk_normal.png"));
        EXPECT_TRUE(draws(*screen->carBtn, walk ? "map_track_switch_car_normal.png" : "map_track_switch_car.png"));
        EXPECT_DOUBLE_EQ(markerCentre(*screen), (walk ? screen->walkBtn : screen->carBtn)->frame().midX());
        // The shared mode follows what is drawn, so the switch goes the other way.
        EXPECT_EQ(NewMap::trackMode(), c.drawn);
        // The finger goes to the mode not drawn.
        ASSERT_TRUE(ui::sim::tap(walk ? screen->carBtn : screen->walkBtn));
        rltest::advance(1);
        EXPECT_EQ(NewMap::trackMode(), c.afterSwitch);
        EXPECT_EQ(recorder->filter(), c.filterAfterSwitch);
        recorder->stopTrack();
        popTop();
    }
}

TEST_F(PreviewMaps, SwitchingSetsTheRecorderRestartsItAndSaysSo) {
    namedCurrentTrip();
    auto screen = openNew();
    // The mode belongs to the class, not to one screen, so it could carry over from an earlier
    // one. The steps below begin with walk and count on car being the state before them.
    ASSERT_EQ(NewMap::trackMode(), Mode::Car) << "a freshly loaded screen starts in car mode";
    ASSERT_TRUE(ui::sim::tap(screen->startBtn));
    rltest::advance(1);
    ASSERT_TRUE(recorder->isTracking());
    // Starting in car mode gives the recorder a distance filter of 300 and an accuracy of 100;
    // walking uses the finer 50 and 10.
    EXPECT_EQ(recorder->filter(), 300);
    EXPECT_EQ(recorder->accurancy(), 100);
    EXPECT_TRUE(screen->startBtn->isHidden());

    struct Step {
        Mode mode;
        int filter, accuracy;
        const char* toast;
        const char* label;
        const char* walkImage;
    };
    const Step steps[] = {{Mode::Walk, 50, 10, "CHANGE_BY_WALK", "步行", "map_track_switch_walk.png"},
                          {Mode::Car, 300, 100, "CHANGE_BY_CAR", "乘车", "map_track_switch_walk_normal.png"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.toast);
        ASSERT_TRUE(ui::sim::tap(s.mode == Mode::Walk ? screen->walkBtn : screen->carBtn));
        // Read before time moves on, which ties the mode change to the tap and not to the end of
        // the animation.
        EXPECT_EQ(NewMap::trackMode(), s.mode) << "set when the animation starts";
        rltest::advance(1);
        EXPECT_EQ(recorder->filter(), s.filter);
        EXPECT_EQ(recorder->accurancy(), s.accuracy);
        // recorder->filter() shows just the recorder's setting. The location manager's
        // distanceFilter shows that the running source was given the new value as well.
        EXPECT_EQ(recorder->locationManager()->distanceFilter, s.filter) << "the recorder restarted with it";
        ASSERT_FALSE(ui::Toast::history().empty());
        EXPECT_EQ(ui::Toast::history().back()->text(), core::localized(s.toast));
        auto events = outside::Analytics::events("轨迹");
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().label, s.label);
        EXPECT_TRUE(draws(*screen->walkBtn, s.walkImage));
    }

    // Stop: the panel slides out and hides, the start button comes back.
    ASSERT_TRUE(ui::sim::tap(screen->stopBtn));
    rltest::advance(1);
    EXPECT_FALSE(recorder->isTracking());
    EXPECT_TRUE(screen->trackView->isHidden());
    EXPECT_EQ(screen->startBtn->frame().x(), NewMap::kStartX);
    EXPECT_FALSE(screen->startBtn->isHidden());
}

TEST_F(PreviewMaps, AnUnnamedCurrentTripIsNamedFirst) {
    // shouldUpload is left unset here, and that is what makes the start button open the create
    // sheet. The hint is turned off so that a confirmed sheet leads straight to the track.
    auto trip = tripWithPoints(0, 2);
    OstraModel::sharedInstance()->setCurrentTripInfo(trip);
    OstraModel::sharedInstance()->skipGeoTagReminderForever();
    auto screen = openNew();
    // The sheet answers once it is gone: cancel leaves the recorder off.
    auto openSheet = [&] {
        // EXPECT and not ASSERT, because an ASSERT cannot return from a lambda that yields a
        // value; the caller asserts on the returned sheet instead.
        EXPECT_TRUE(ui::sim::tap(screen->startBtn));
        rltest::advance(1);
        // The sheet is presented inside a navigation controller of its own, so it is looked up as
        // the top of the presented stack. If either cast fails, the result is a null sheet and not
        // a crash.
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
        auto sheet = stack ? std::dynamic_pointer_cast<RLTripEditCreateViewController>(stack->topViewController())
                           : nullptr;
        return sheet;
    };
    auto sheet = openSheet();
    ASSERT_TRUE(sheet) << "the create sheet, by name";
    EXPECT_EQ(sheet->trip, trip);
    // parentVC is held weakly and typed as the delegate. The cast brings the screen to the same
    // pointer type, with the address adjusted if the delegate part lies elsewhere in the object.
    EXPECT_EQ(sheet->parentVC.lock().get(), static_cast<RLTripEditCreateViewControllerDelegate*>(screen.get()));
    EXPECT_FALSE(recorder->isTracking());
    ASSERT_TRUE(ui::sim::tap(sheet->closeButton));
    rltest::advance(1);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(recorder->isTracking());
    // Still false after the cancel, which is why the next tap on start opens the sheet a second
    // time.
    EXPECT_FALSE(trip->shouldUpload);

    // Confirmed: the trip is marked, the sync service asked, the track starts.
    sheet = openSheet();
    ASSERT_TRUE(sheet);
    sheet->tripNameField->setText("Lakes");
    ASSERT_TRUE(ui::sim::tap(sheet->confirmButton));
    rltest::advance(1);
    EXPECT_TRUE(trip->shouldUpload);
    EXPECT_EQ(syncChecks, 1);
    EXPECT_TRUE(recorder->isTracking());
    EXPECT_EQ(recorder->filter(), 300);

    // Cancel while tracking stops the recorder.
    screen->mgrPopupCancel();
    // mgrPopupCancel is called directly, with no sheet open, to reach the case where the recorder
    // is already running.
    EXPECT_FALSE(recorder->isTracking());
}

TEST_F(PreviewMaps, TheGeotagHintComesFirstUntilTurnedOff) {
    auto trip = tripWithPoints(0, 2);
    trip->shouldUpload = true;
    OstraModel::sharedInstance()->setCurrentTripInfo(trip);
    // Checked up front: with the hint already turned off, the tap would start the recorder at once
    // and the failures below would mislead.
    ASSERT_TRUE(OstraModel::sharedInstance()->showGeoTagReminder());
    auto screen = openNew();
    EXPECT_TRUE(screen->geoView->isHidden());
    ASSERT_TRUE(ui::sim::tap(screen->startBtn));
    rltest::advance(1);
    EXPECT_FALSE(screen->geoView->isHidden());
    EXPECT_DOUBLE_EQ(screen->geoView->alpha(), 1);
    EXPECT_FALSE(recorder->isTracking()) << "tracking waits for the hint";

    // Closed without the toggle: the hint stays due.
    ASSERT_TRUE(ui::sim::tap(screen->geoCloseButton));
    rltest::advance(1);
    EXPECT_TRUE(screen->geoView->isHidden());
    EXPECT_TRUE(recorder->isTracking());
    EXPECT_TRUE(OstraModel::sharedInstance()->showGeoTagReminder());
    ASSERT_TRUE(ui::sim::tap(screen->stopBtn));
    rltest::advance(1);

    // With the toggle: stored, and the next start goes straight to the track.
    ASSERT_TRUE(ui::sim::tap(screen->startBtn));
    rltest::advance(1);
    ASSERT_TRUE(ui::sim::tap(screen->geoSkipButton));
    EXPECT_TRUE(screen->geoSkipButton->isSelected());
    ASSERT_TRUE(ui::sim::tap(screen->geoCloseButton));
    rltest::advance(1);
    EXPECT_FALSE(OstraModel::sharedInstance()->showGeoTagReminder());
    ASSERT_TRUE(ui::sim::tap(screen->stopBtn));
    rltest::advance(1);
    // This third start shows that the toggle was stored: after the one tap geoView stays hidden
    // and the recorder runs.
    ASSERT_TRUE(ui::sim::tap(screen->startBtn));
    rltest::advance(1);
    EXPECT_TRUE(screen->geoView->isHidden());
    EXPECT_TRUE(recorder->isTracking());
}

// The first own position centres `map` 500 m around it; after the user
// moved the map, the next position leaves it there.
void expectCentredOnceOnFirstPosition(const std::shared_ptr<OstraGMap>& map) {
    auto device = geo::LocationSource::shared();
    ASSERT_TRUE(map->userLocation()) << "the own position marker runs";
    device->pushLocation(geo::Location({30.2590, 120.1520}, 30, core::Date::now()));
    ASSERT_TRUE(rltest::runUntil([&] { return map->userLocation()->gotLocation(); }));
    rltest::drain();
    // The region is compared with the marker's coordinate and not with the pushed one, so the
    // check holds even if the map shows the position shifted.
    const auto marker = map->userLocation()->coordinate();
    auto region = map->realMapView()->region();
    EXPECT_NEAR(region.center.latitude, marker.latitude, 1e-6);
    EXPECT_NEAR(region.center.longitude, marker.longitude, 1e-6);
    // A degree of latitude is about 111 km, so 500 m to either side is a span of about 0.009; the
    // limit of 0.02 leaves room for the map to fit its own shape.
    EXPECT_LT(region.span.latitudeDelta, 0.02) << "about 500 m";

    const geo::CoordinateRegion moved{{31.0, 121.0}, {0.1, 0.1}};
    ASSERT_TRUE(map->realMapView()->setRegion(moved, false).ok());
    // Read back instead of assumed to be 31.0, since a map may adjust the region it is given.
    const auto shown = map->realMapView()->region().center;
    device->pushLocation(geo::Location({30.2690, 120.1620}, 30, core::Date::now()));
    // The second position lies 0.01 degree further north, so a larger latitude on the marker
    // proves that it arrived. Without this wait the last check could pass simply because nothing
    // had happened yet.
    ASSERT_TRUE(rltest::runUntil([&] { return map->userLocation()->coordinate().latitude > marker.latitude; }));
    rltest::drain();
    EXPECT_NEAR(map->realMapView()->region().center.latitude, shown.latitude, 1e-9);
}

TEST_F(PreviewMaps, TheFirstOwnPositionCentresTheNewerMapOnce) {
    namedCurrentTrip();
    geo::LocationSource::shared()->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
    expectCentredOnceOnFirstPosition(openNew()->map);
}

TEST_F(PreviewMaps, TheFirstOwnPositionCentresTheOlderMapOnce) {
    namedCurrentTrip();
    geo::LocationSource::shared()->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
    expectCentredOnceOnFirstPosition(push(RLLocalPreviewMapController::initWithDefaultView())->map);
}

TEST_F(PreviewMaps, NewPointsRedrawTheMapAndUploadedTripsCentreOnTheirLatestWaypoint) {
    auto current = namedCurrentTrip();
    auto screen = openNew();
    EXPECT_EQ(screen->map->waypoints().size(), 3u);
    auto extra = std::make_shared<OstraWaypoint>();
    extra->setType(OstraWaypointType::Text);
    extra->date = core::Date(day(0, 5));
    extra->setCoordinate({30.4, 120.4});
    // The model holds this same trip object, so the added point is already in the current trip;
    // the notification is what makes the screen read it again.
    current->points.push_back(extra);
    core::NotificationCenter::defaultCenter()->post(V_NEW_ITEM_ADDED);
    rltest::drain();
    EXPECT_EQ(screen->map->waypoints().size(), 4u);
    popTop();

    auto uploaded = tripWithPoints(kTripId, 4);
    const auto latest = uploaded->points.back()->coordinate();
    auto remoteNew = RLRemotePreviewNewMapController::initWithDefaultView();
    remoteNew->setTrip(uploaded);
    push(remoteNew);
    auto remoteOld = RLRemotePreviewMapController::initWithDefaultView();
    remoteOld->setTrip(uploaded);
    push(remoteOld);
    for (const auto& map : {remoteNew->map, remoteOld->map}) {
        EXPECT_NEAR(map->realMapView()->region().center.latitude, latest.latitude, 1e-6);
        EXPECT_EQ(map->waypoints().size(), 4u);
    }
    // Without a waypoint to centre on, the map is not centred.
    auto empty = RLRemotePreviewMapController::initWithDefaultView();
    empty->setTrip(std::make_shared<OstraTrip>());
    push(empty);
    EXPECT_TRUE(empty->map->waypoints().empty());
    // A view of 500 m spans about 0.009 degrees, so a span over 1 means the map still has the
    // region it started with.
    EXPECT_GT(empty->map->realMapView()->region().span.latitudeDelta, 1) << "the map's first region";
}

TEST_F(PreviewMaps, TheStartButtonsTitleIsCentredBesideItsRouteMark) {
    auto screen = openNew(namedCurrentTrip());
    auto& start = *screen->startBtn;
    ASSERT_FALSE(start.isHidden());
    EXPECT_EQ(start.titleForState(ui::ControlStateNormal), core::localized("PREVIEW_TRACK_START"));
    // The picture is drawn at the button's size (its mark is not stretched)
    // and fills the 35 points the English title leaves on its left.
    auto picture = start.backgroundImageForState(ui::ControlStateNormal);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture, ui::imageNamed("map_track_start_bg.png"));
    EXPECT_DOUBLE_EQ(picture->width(), start.frame().width());
    EXPECT_DOUBLE_EQ(picture->height(), start.frame().height());
    start.layoutIfNeeded();
    const auto title = start.titleLabel()->frame();
    EXPECT_GE(title.x(), 35) << "clear of the mark";
    // The 35 points of the mark are taken off the width and the title is centred in what remains:
    // a button 135 wide would have 100 left, so the centre would fall at 35 + 50 = 85.
    EXPECT_NEAR(title.midX(), 35 + (start.bounds().width() - 35) / 2, 1) << "centred in the rest";
}

TEST_F(PreviewMaps, TheMapsOpenOnTheTripsRegionAndDrawNothingWithoutAPosition) {
    // Points over some 20 km, one text without a position and one whose
    // coordinate is the platform's "no position"; no own position comes.
    auto trip = tripWithPoints(0, 5);
    // Moves the last point out from 30.29, 120.19, far enough that a view of 500 m around a single
    // waypoint could not hold the whole trip.
    trip->points.back()->setCoordinate({30.40, 120.35});
    for (geo::Coordinate nowhere : {kOstraInvalidCoordinate, geo::kCoordinateInvalid}) {
        auto lost = std::make_shared<OstraWaypoint>();
        lost->setType(OstraWaypointType::Text);
        // Dated between the other points though appended last, so in date order the points without
        // a position fall in the middle of the trip and not at its end.
        lost->date = core::Date(day(0, 2.5));
        lost->setCoordinate(nowhere);
        trip->points.push_back(lost);
    }
    trip->shouldUpload = true;
    OstraModel::sharedInstance()->setCurrentTripInfo(trip);
    OstraModel::sharedInstance()->skipGeoTagReminderForever();
    // Track points alone: an uploaded trip without a waypoint to centre on.
    auto tracked = std::make_shared<OstraTrip>();
    tracked->travelId = kTripId;
    for (int i = 0; i < 4; ++i) {
        auto point = std::make_shared<OstraWaypoint>();
        point->setType(OstraWaypointType::Trackpoint);
        point->date = core::Date(day(0, i));
        point->setCoordinate({34.0 + i * 0.05, 108.9 + i * 0.05});
        tracked->points.push_back(point);
    }

    struct Case {
        const char* name;
        std::shared_ptr<OstraTrip> trip;  // none: the current trip
        // Points with a position: 5 of the current trip's 7, and all 4 of the tracked one.
        size_t located;
    };
    const Case cases[] = {
        {"RLLocalPreviewNewMapControllerViewController", nullptr, 5},
        {"RLLocalPreviewMapController", nullptr, 5},
        {"RLRemotePreviewNewMapController", tracked, 4},
        {"RLRemotePreviewMapController", tracked, 4},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto screen = ui::ClassRegistry::shared().make<OstraViewControllerBase>(k.name);
        ASSERT_TRUE(screen);
        if (k.trip) {
            ASSERT_TRUE(ui::ClassRegistry::shared().setValueForKey(screen, "trip", ui::Value(k.trip)).ok());
        }
        push(screen);
        std::shared_ptr<OstraGMap> map;
        // make returns the common base class, while map is a field of the two screen families. A
        // remote screen has to match one of the two casts, or map stays null and the assert below
        // stops the test.
        if (auto newer = std::dynamic_pointer_cast<NewMap>(screen)) map = newer->map;
        if (auto older = std::dynamic_pointer_cast<RLLocalPreviewMapController>(screen)) map = older->map;
        ASSERT_TRUE(map);
        ASSERT_EQ(map->waypoints().size(), k.located);
        const auto region = map->realMapView()->region();
        EXPECT_LT(region.span.latitudeDelta, 1) << "the trip's region, not the world";
        for (const auto& w : map->waypoints()) {
            const auto c = w->coordinate();
            // The map shows half the span to each side of its centre. With the centre at 34.075
            // the outer track points are 0.075 away, so the latitude span must be at least 0.15.
            EXPECT_LE(std::fabs(c.latitude - region.center.latitude), region.span.latitudeDelta / 2);
            EXPECT_LE(std::fabs(c.longitude - region.center.longitude), region.span.longitudeDelta / 2);
        }
        // What shows is at a position: nothing near 0,0 (the own marker, not
        // located yet, is hidden).
        for (const auto& a : map->realMapView()->annotations()) {
            auto view = map->realMapView()->viewForAnnotation(a);
            if (!view || view->isHidden()) continue;
            EXPECT_TRUE(geo::CoordinateIsValid(a->coordinate()));
            // 0,0 lies inside the range of real coordinates, so a range check alone would not
            // catch it. The absolute values are added: 34.0 and 108.9 give 142.9, the origin gives
            // 0.
            EXPECT_GT(std::fabs(a->coordinate().latitude) + std::fabs(a->coordinate().longitude), 1);
        }
        popTop();
    }
}

TEST_F(PreviewMaps, TheScreensDrawTheirControlsAndAreMadeByName) {
    namedCurrentTrip();
    recorder->setFilter(50);
    recorder->startTrack();
    auto& registry = ui::ClassRegistry::shared();
    for (const char* name : {"RLLocalPreviewNewMapControllerViewController", "RLRemotePreviewNewMapController",
                             "RLLocalPreviewMapController", "RLRemotePreviewMapController"}) {
        SCOPED_TRACE(name);
        auto screen = registry.make<OstraViewControllerBase>(name);
        ASSERT_TRUE(screen);
        // All four screens get a trip of 5 points, the local ones too. The current trip has 3, so
        // the count of 5 checked below shows that the trip set here wins.
        ASSERT_TRUE(registry.setValueForKey(screen, "trip", ui::Value(tripWithPoints(kTripId, 5))).ok());
        push(screen);
        // RL_PREVIEW_PNG_DIR keeps the drawings for a look.
        const char* keep = std::getenv("RL_PREVIEW_PNG_DIR");
        const auto png = (keep ? std::filesystem::path(keep) : home.root()) / (std::string(name) + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        if (auto newer = std::dynamic_pointer_cast<NewMap>(screen)) {
            const auto bounds = newer->view()->bounds();
            EXPECT_EQ(newer->map->frame(), bounds);
            // Tracking: the panel across the foot of the screen, its parts inside it.
            EXPECT_EQ(newer->trackView->frame().x(), 0);
            EXPECT_LE(newer->trackView->frame().maxY(), bounds.maxY());
            // These frames are relative to the panel, so they are held against the panel's width
            // and height and not against the screen's bounds.
            for (const auto& part : {newer->stopBtn, newer->walkBtn, newer->carBtn}) {
                EXPECT_GE(part->frame().x(), 0);
                EXPECT_LE(part->frame().maxX(), newer->trackView->frame().width());
                EXPECT_LE(part->frame().maxY(), newer->trackView->frame().height());
            }
            EXPECT_FALSE(newer->stopBtn->frame().intersects(newer->walkBtn->frame()));
            EXPECT_EQ(newer->stopBtn->titleForState(ui::ControlStateNormal), core::localized("PREVIEW_TRACK_STOP"));
            EXPECT_EQ(newer->map->waypoints().size(), 5u);
        } else {
            auto older = std::dynamic_pointer_cast<RLLocalPreviewMapController>(screen);
            ASSERT_TRUE(older);
            auto locate = older->map->locateBtn()->frame();
            EXPECT_DOUBLE_EQ(locate.maxX(), 305);
            EXPECT_DOUBLE_EQ(locate.midY(), 29);
        }
        popTop();
    }
}

}  // namespace

namespace {

TEST_F(PreviewMaps, AnUploadedTripIsReadByItsIdAndCentredOnItsLatestWaypoint) {
    // The screens below are given only the trip's id, so the three waypoints they show have to
    // come from this answer.
    serve(tripJson({{{11, day(0, 1), "Station"}, {12, day(0, 3), "Shrine gates"}, {13, day(0, 5), "Temple"}}}));
    for (const char* name : {"RLRemotePreviewNewMapController", "RLRemotePreviewMapController"}) {
        SCOPED_TRACE(name);
        auto screen = ui::ClassRegistry::shared().make<OstraViewControllerBase>(name);
        ASSERT_TRUE(ui::ClassRegistry::shared().setValueForKey(screen, "tripId", ui::Value(kTripId)).ok());
        push(screen);
        std::shared_ptr<OstraGMap> map;
        // Held as a function, since the map is picked up before the answer is in: called later, it
        // gives the trip the screen has by then, even if loading replaced the object.
        std::function<std::shared_ptr<OstraTrip>()> trip;
        // The comma makes one statement of the two assignments, so the if covers both.
        if (auto newer = std::dynamic_pointer_cast<NewMap>(screen)) map = newer->map, trip = [newer] { return newer->trip(); };
        if (auto older = std::dynamic_pointer_cast<RLLocalPreviewMapController>(screen))
            map = older->map, trip = [older] { return older->trip(); };
        ASSERT_TRUE(map);
        ASSERT_TRUE(rltest::runUntil([&] { return map->waypoints().size() == 3; }));
        ASSERT_EQ(trip()->travelId, kTripId);
        ASSERT_EQ(trip()->points.size(), 3u);
        const auto latest = trip()->points.back()->coordinate();
        const auto region = map->realMapView()->region();
        EXPECT_NEAR(region.center.latitude, latest.latitude, 1e-6);
        EXPECT_LT(region.span.latitudeDelta, 0.02) << "500 m around it, not the world";
        popTop();
    }
}

}  // namespace
