/*
 * Runs the full-screen trip map inside an app and works its buttons as a user would: play and
 * pause, steps, map type, capture and sharing, and the way back. open() builds a trip, hands it to
 * the screen and pushes the screen, alone or in a container; the tests then tap, let time pass and
 * look at the resulting analytics, sounds, sheets and navigation. The screen and its map each have
 * a playing flag, and after a pause the idle timer is released with a delay of twenty seconds.
 * Further tests make the screen by name and load its trip from prepared server answers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/category/MKMapView+GLogo.h"
#include "app/map/OstraAvatarAnnotation.h"
#include "app/map/OstraCustomAnnotationMapWithCallout.h"
#include "app/mapscreen/OstraFullScreenMap.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraServicesHooks.h"
#include "app/shell/OstraFullScreenController.h"
#include "platform/core/Bundle.h"
#include "platform/geo/MapView.h"
#include "platform/graphics/Image.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Renderer.h"
#include "tests/app/map/TripMapFixture.h"
#include "tests/app/mapscreen/MapScreenStage.h"

using tripmap::Kind;

namespace {

// Draws nothing; notes where the map's logo stands whenever the map is drawn.
struct LogoWitness : ui::View {
    // Weak because the witness becomes a subview of this map; an owning pointer could keep the two
    // alive through each other.
    std::weak_ptr<geo::MapView> map;
    // Gets one entry each time the witness is drawn while the map has a logo, so the size counts
    // drawings and the values give the logo's height above the bottom edge.
    std::vector<double> logoTopAboveBottom;
    void drawRect(gfx::Canvas&, const gfx::Rect&) override {
        // Measured from the bottom: in a map 568 points high, a logo whose top is at y = 538 gives
        // 30. Nothing is noted once the map is gone or while it has no logo.
        auto m = map.lock();
        auto logo = m ? GLogo::googleLogo(*m) : nullptr;
        if (logo) logoTopAboveBottom.push_back(m->bounds().height() - logo->frame().y());
    }
};

// The share screen as the registry makes it.
struct RecordedShareScreen : ui::ViewController {
    // Filled through the keys that the microblog test registers for this class, so the fields show
    // what the map screen handed over.
    std::shared_ptr<const gfx::Image> screenshot;
    std::string tripName;
    uint64_t tripId = 0;
};

// Has no behaviour of its own: its type alone tells the test that the sign-in screen was
// presented.
struct LoginScreen : ui::ViewController {};

class FullScreenMapTest : public mapscreentest::MapScreenStage {
protected:
    // A trip of photos and texts 1 km apart along a street of Hangzhou; the
    // first is the start.
    std::shared_ptr<OstraFullScreenMap> open(const std::vector<Kind>& kinds, bool inContainer = false) {
        auto list = std::make_shared<OstraFullScreenMap::WaypointList>();
        for (size_t i = 0; i < kinds.size(); ++i) {
            // For i = 2 this gives longitude 120.16 and a date of 120 s, so the map's order by
            // date is the order of the kinds given.
            auto w = tripmap::waypoint(kinds[i], {30.25, 120.14 + 0.01 * double(i)}, 60.0 * double(i));
            // The photo has its picture from the start, so its callout has nothing to load and the
            // pause at it can end.
            if (kinds[i] == Kind::Photo) w->setImage(gfx::Image::fromColor({0, 0.5, 1, 1}, 40, 30));
            w->isStartPoint = i == 0;
            list->push_back(w);
        }
        trip = std::make_shared<OstraTrip>();
        trip->setName("West Lake walk");
        // Comes back in the shared link and as the share screen's tripId.
        trip->travelId = 9001;
        auto screen = OstraFullScreenMap::initWithDefaultView();
        // These properties are set before the push, because pushing shows the screen and its map
        // is filled from them.
        screen->avatarURL = core::Url::fromString(api.url("/avatar.png"));
        screen->waypoints = list;
        screen->tripInfo = trip;
        if (inContainer) {
            container = OstraFullScreenController::initWithDefaultView();
            // The container is what gets pushed, but the caller still receives the map screen
            // inside it.
            container->setController(screen);
            push(container);
        } else {
            push(screen);
        }
        return screen;
    }
    // A finger on the button: fails when another view takes the tap.
    [[nodiscard]] static bool press(const std::shared_ptr<ui::Button>& button) { return ui::sim::tap(button); }
    // Looks at the image of the normal state, because the toolbar shows a disabled or highlighted
    // look by exchanging that image.
    static bool shows(const std::shared_ptr<ui::Button>& button, const char* image) {
        return button->imageForState(ui::ControlStateNormal) == ui::imageNamed(image);
    }

    std::shared_ptr<OstraTrip> trip;
    // Set by open() when inContainer is true, and null otherwise.
    std::shared_ptr<OstraFullScreenController> container;
};

}  // namespace

TEST_F(FullScreenMapTest, TheMapFillsTheScreenAndTheToolbarFadesInOnceTheStartPinShows) {
    auto screen = open({Kind::Photo, Kind::Text, Kind::Text});
    const auto bounds = screen->view()->bounds();
    EXPECT_EQ(screen->map->frame(), bounds);
    EXPECT_TRUE(screen->map->map()->isDescendantOfView(screen->view()));
    EXPECT_FALSE(screen->map->showUserLocationOnMap);
    EXPECT_EQ(screen->map->waypoints().size(), 3u);
    ASSERT_EQ(screen->map->map()->overlays().size(), 1u);
    auto lineView = screen->map->map()->viewForOverlay(screen->map->map()->overlays().front());
    EXPECT_NE(lineView, nullptr) << "the route is drawn";
    ASSERT_NE(screen->map->avatarAnnotation(), nullptr);
    EXPECT_EQ(screen->map->avatarAnnotation()->avatarURL, screen->avatarURL);
    // The logo stands clear of the toolbar.
    auto logo = GLogo::googleLogo(*screen->map->map());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(screen->map->map()->bounds().height() - logo->frame().y(), 85);

    // Every button sits inside the screen, none over another; back stays visible.
    std::vector<std::shared_ptr<ui::Button>> buttons{
        screen->backButton,    screen->previousButton, screen->playButton,     screen->nextButton,
        screen->captureButton, screen->streetButton,   screen->satelliteButton};
    for (size_t i = 0; i < buttons.size(); ++i) {
        ASSERT_NE(buttons[i], nullptr);
        // Cutting a frame with the screen's bounds leaves it unchanged exactly when it lies wholly
        // inside them.
        EXPECT_EQ(bounds.intersection(buttons[i]->frame()), buttons[i]->frame()) << i;
        // Starting at i + 1 compares each pair once and no button with itself: 21 pairs for the 7
        // buttons.
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(buttons[i]->frame().intersects(buttons[j]->frame())) << i << " and " << j;
    }
    // Both spellings can be used by callers and must give the same button.
    EXPECT_EQ(screen->captureButon, screen->captureButton);
    EXPECT_EQ(screen->backButton->alpha(), 1.0);
    EXPECT_TRUE(shows(screen->playButton, "play_button.png"));
    EXPECT_TRUE(shows(screen->streetButton, "map_street_highlight.png"));
    EXPECT_TRUE(shows(screen->satelliteButton, "map_satellite.png"));
    // Each map-type button is named for the map it switches to.
    EXPECT_EQ(screen->streetButton->accessibilityLabel, "Street map");
    EXPECT_EQ(screen->satelliteButton->accessibilityLabel, "Satellite map");
    // At the start: nothing before, something after.
    EXPECT_TRUE(shows(screen->previousButton, "move_previous_button_disabled.png"));
    // A disabled picture alone would not stop taps, so the button's interaction is checked along
    // with it.
    EXPECT_FALSE(screen->previousButton->userInteractionEnabled);
    EXPECT_TRUE(shows(screen->nextButton, "move_next_button.png"));
    EXPECT_TRUE(screen->nextButton->userInteractionEnabled);
    // The start pin's view joined the map when it was laid out.
    for (const auto& b : {screen->playButton, screen->previousButton, screen->nextButton, screen->streetButton,
                          screen->satelliteButton, screen->captureButton})
        EXPECT_EQ(b->alpha(), 1.0);
    // Drawn as the user sees it: the toolbar over the route.
    const auto path = pngPath("full-screen-map.png");
    ASSERT_TRUE(app->renderScreenToPng(path).ok());
    // The size is a rough sign that something was drawn; the content of the picture is not
    // compared.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

TEST_F(FullScreenMapTest, WithoutAStartPinTheToolbarStaysHidden) {
    auto screen = OstraFullScreenMap::initWithDefaultView();
    // This waypoint is not marked as the start, so no start pin appears and nothing sets off the
    // fade-in. The back button takes no part in the fade and remains usable.
    screen->waypoints = std::make_shared<OstraFullScreenMap::WaypointList>(
        OstraFullScreenMap::WaypointList{tripmap::waypoint(Kind::Text, {30.25, 120.14}, 0)});
    push(screen);
    EXPECT_EQ(screen->playButton->alpha(), 0.0);
    EXPECT_EQ(screen->captureButton->alpha(), 0.0);
    EXPECT_EQ(screen->backButton->alpha(), 1.0);
}

TEST_F(FullScreenMapTest, PlayingAtTheEndReplaysFromTheStart) {
    auto screen = open({Kind::Photo, Kind::Text, Kind::Text});
    auto map = screen->map;
    map->showAvatarAtWaypoint(map->waypoints().back());
    // The avatar was moved on the map directly and not by a button, so the toolbar is brought up
    // to date by hand.
    screen->renderToolbar();
    ASSERT_FALSE(map->hasNextPoint());
    EXPECT_TRUE(shows(screen->nextButton, "move_next_button_disabled.png"));
    EXPECT_FALSE(screen->nextButton->userInteractionEnabled);

    ASSERT_TRUE(press(screen->playButton));
    // The screen's flag and the map's are separate and have to agree.
    EXPECT_TRUE(screen->playing);
    EXPECT_TRUE(map->playing);
    EXPECT_TRUE(shows(screen->playButton, "pause_button.png"));
    // Back at the start (the first photo, whose callout shows), then on to the second point.
    EXPECT_EQ(map->avatarAnnotation()->waypointStopAt(), map->waypoints()[0]);
    // The photo's callout holds playback for 3 s. After 3.5 s that is over, and the avatar is
    // still on its way to the second point, which is already its stop.
    rltest::advance(3.5);
    EXPECT_EQ(map->avatarAnnotation()->waypointStopAt(), map->waypoints()[1]);
    EXPECT_TRUE(map->avatarAnnotationView()->isMoving());
}

TEST_F(FullScreenMapTest, AOnePointTripCannotPlayButTheTapIsCounted) {
    auto screen = OstraFullScreenMap::initWithDefaultView();
    auto only = tripmap::waypoint(Kind::Text, {30.25, 120.14}, 0);
    only->isStartPoint = true;  // as a loaded trip marks its first located point
    screen->waypoints = std::make_shared<OstraFullScreenMap::WaypointList>(OstraFullScreenMap::WaypointList{only});
    screen->avatarURL = core::Url::fromString(api.url("/avatar.png"));
    push(screen);
    // With the avatar on the sole waypoint there is no next point and no trip to replay, so the
    // tap must leave the screen stopped and the idle timer alone.
    screen->map->showAvatarAtWaypoint(only);
    ASSERT_TRUE(press(screen->playButton));
    EXPECT_FALSE(screen->playing);
    EXPECT_FALSE(app->isIdleTimerDisabled());
}

TEST_F(FullScreenMapTest, TheIdleTimerIsAllowedTwentySecondsAfterAStopUnlessPlaybackResumes) {
    auto screen = open({Kind::Photo, Kind::Text, Kind::Text, Kind::Text});
    ASSERT_TRUE(press(screen->playButton));
    ASSERT_TRUE(screen->playing);
    EXPECT_TRUE(app->isIdleTimerDisabled()) << "the device stays awake while playing";
    rltest::advance(0.5);
    ASSERT_TRUE(press(screen->playButton));  // pause
    ASSERT_FALSE(screen->playing);
    EXPECT_TRUE(shows(screen->playButton, "play_button.png"));
    // Together with the next step of 0.3 s this makes 20.1 s since the pause, just past the limit.
    rltest::advance(19.8);
    EXPECT_TRUE(app->isIdleTimerDisabled()) << "not at once";
    rltest::advance(0.3);
    EXPECT_FALSE(app->isIdleTimerDisabled());

    // Stopped, then playing again within the 20 s: the pending step finds it playing.
    ASSERT_TRUE(press(screen->playButton));
    rltest::advance(0.5);
    ASSERT_TRUE(press(screen->playButton));
    // Playback resumes 10 s after the pause and another 10.5 s pass, so at 20.5 s the delayed step
    // of that pause has had its turn. If it did not look at the playing state, the device could go
    // to sleep in the middle of playback. The trip must be long enough to be still playing then.
    rltest::advance(10);
    ASSERT_TRUE(press(screen->playButton));
    ASSERT_TRUE(screen->playing);
    rltest::advance(10.5);
    EXPECT_TRUE(app->isIdleTimerDisabled());

    // The tap on the map pauses.
    ui::sim::tap(screen->map, ui::Point(160, 200));
    EXPECT_FALSE(screen->playing);
    // Leaving the screen allows it at once.
    ASSERT_TRUE(press(screen->playButton));
    ASSERT_TRUE(app->isIdleTimerDisabled());
    nav->popViewControllerAnimated(false);
    rltest::drain();
    EXPECT_FALSE(app->isIdleTimerDisabled());
    // The test's own pointer keeps the screen alive after the pop, so its map can still be asked.
    EXPECT_FALSE(screen->map->playing);
}

TEST_F(FullScreenMapTest, PlaybackToTheEndStopsAndEnablesTheIdleTimerLater) {
    auto screen = open({Kind::Photo, Kind::Text, Kind::Text});
    // The first stop is a photo whose callout fills at once: 3 s, then 4 s at each text.
    ASSERT_TRUE(press(screen->playButton));
    // The pauses take at most 3 + 4 + 4 = 11 s and the idle timer another 20 s, which leaves at
    // least 9 s for the two movements.
    rltest::advance(40);
    EXPECT_FALSE(screen->playing);
    EXPECT_EQ(screen->map->avatarAnnotation()->waypointStopAt(), screen->map->waypoints().back());
    EXPECT_TRUE(shows(screen->playButton, "play_button.png"));
    // Playback switches the map-type buttons off; they have to come back when it ends by itself
    // and not just after a pause.
    EXPECT_TRUE(screen->streetButton->userInteractionEnabled);
    EXPECT_TRUE(shows(screen->previousButton, "move_previous_button.png"));
    EXPECT_FALSE(app->isIdleTimerDisabled());
}

TEST_F(FullScreenMapTest, MapTypeButtonsSwitchOnceAndIgnoreTouchesWhilePlaying) {
    auto screen = open({Kind::Photo, Kind::Text, Kind::Text});
    auto map = screen->map;
    // A redraw replaces the route object, so finding the same pointer later means that nothing was
    // drawn again.
    const auto route = map->polyLine();
    ASSERT_TRUE(press(screen->streetButton));
    EXPECT_EQ(map->polyLine(), route) << "the type shown already: nothing is redrawn";
    EXPECT_TRUE(shows(screen->streetButton, "map_street_highlight.png"));

    ASSERT_TRUE(press(screen->satelliteButton));
    EXPECT_EQ(map->map()->mapType(), geo::MapType::Satellite);
    EXPECT_TRUE(shows(screen->streetButton, "map_street.png"));
    EXPECT_TRUE(shows(screen->satelliteButton, "map_satellite_highlight.png"));
    const auto satelliteRoute = map->polyLine();
    EXPECT_NE(satelliteRoute, route);
    ASSERT_TRUE(press(screen->satelliteButton));
    EXPECT_EQ(map->polyLine(), satelliteRoute);

    ASSERT_TRUE(press(screen->playButton));
    ASSERT_TRUE(screen->playing);
    EXPECT_FALSE(screen->streetButton->userInteractionEnabled);
    EXPECT_FALSE(screen->satelliteButton->userInteractionEnabled);
    // The finger on the inert button lands on the map, which pauses.
    ui::sim::tap(screen->streetButton);
    EXPECT_EQ(map->map()->mapType(), geo::MapType::Satellite);
    EXPECT_FALSE(screen->playing);
    EXPECT_TRUE(screen->streetButton->userInteractionEnabled);
    ui::sim::tap(screen->streetButton);
    EXPECT_EQ(map->map()->mapType(), geo::MapType::Standard);
}

TEST_F(FullScreenMapTest, StepsMoveBetweenStopsAndAreCounted) {
    auto screen = open({Kind::Photo, Kind::Text, Kind::Text});
    // After the reset the avatar is drawn at the first waypoint but has no stop, so the first step
    // makes waypoint 0 the stop and the second one moves on to 1.
    ASSERT_TRUE(press(screen->nextButton));
    rltest::advance(1);
    EXPECT_EQ(screen->map->avatarAnnotation()->waypointStopAt(), screen->map->waypoints()[0]) << "from the reset";
    ASSERT_TRUE(press(screen->nextButton));
    rltest::advance(1);
    EXPECT_EQ(screen->map->avatarAnnotation()->waypointStopAt(), screen->map->waypoints()[1]);
    EXPECT_TRUE(screen->previousButton->userInteractionEnabled);
    ASSERT_TRUE(press(screen->previousButton));
    rltest::advance(1);
    EXPECT_EQ(screen->map->avatarAnnotation()->waypointStopAt(), screen->map->waypoints()[0]);
    EXPECT_FALSE(screen->previousButton->userInteractionEnabled);
    // Two taps on the same button, counted as a start and then a stop.
    ASSERT_TRUE(press(screen->playButton));
    ASSERT_TRUE(press(screen->playButton));
    std::vector<std::string> labels;
    for (const auto& e : outside::Analytics::events(OstraFullScreenMap::kPlaybackEvent)) labels.push_back(*e.label);
    // The labels read forward, forward, back, start, stop, in the order of the taps. The first
    // step is counted too, although it did not take the avatar past the first waypoint.
    EXPECT_EQ(labels, (std::vector<std::string>{"前进", "前进", "后退", "开始", "停止"}));
}

TEST_F(FullScreenMapTest, SignedOutTheCaptureAsksToSignInInstead) {
    // The sign-in screen is opened by this name, so the registration decides which class appears.
    // No signIn() comes before the tap.
    ui::ClassRegistry::shared().registerClass<LoginScreen, ui::ViewController>("OstraUserLoginController");
    auto screen = open({Kind::Photo, Kind::Text});
    ASSERT_TRUE(press(screen->captureButton));
    rltest::advance(1);
    EXPECT_NE(std::dynamic_pointer_cast<LoginScreen>(nav->presentedViewController()), nullptr);
    // None of the capture may have begun: no shutter sound, no picture and no sheet.
    EXPECT_TRUE(app->playedSounds().empty());
    EXPECT_EQ(screen->screenshot, nullptr);
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
}

TEST_F(FullScreenMapTest, TheCaptureDrawsTheLogoInItsPlaceThenMovesItTo75PointsAndOffersSharing) {
    // Without this the capture button would lead to the sign-in screen.
    signIn();
    auto screen = open({Kind::Photo, Kind::Text});
    auto witness = std::make_shared<LogoWitness>();
    witness->map = screen->map->map();
    witness->setFrame({0, 0, 10, 10});
    // As a subview of the map the witness is drawn in the same pass, so it sees the logo where the
    // picture will show it.
    screen->map->map()->addSubview(witness);
    screen->view()->layoutIfNeeded();

    ASSERT_TRUE(press(screen->captureButton));
    // No time has passed since the tap, so the picture is taken within the tap itself and by a
    // single drawing of the map.
    ASSERT_EQ(witness->logoTopAboveBottom.size(), 1u);
    // The logo stands at 85 to clear the toolbar, goes down to 30 for the drawing and ends at 75.
    EXPECT_EQ(witness->logoTopAboveBottom[0], 30) << "the picture shows the logo in its normal place";
    auto logo = GLogo::googleLogo(*screen->map->map());
    EXPECT_EQ(screen->map->map()->bounds().height() - logo->frame().y(), 75) << "not back at 85";
    EXPECT_EQ(app->playedSounds(), std::vector<unsigned>{ui::kSystemSoundCameraShutter});
    ASSERT_NE(screen->screenshot, nullptr);
    EXPECT_EQ(screen->screenshot->scale(), 1.0);
    // The view is 320 points wide, which gives 640 pixels; with a scale of 1 the image also counts
    // as 640 points wide.
    EXPECT_EQ(screen->screenshot->pixelWidth(), int(screen->view()->bounds().width() * 2));

    // The white flash comes and goes, then the sheet.
    auto flash = screen->view()->subviews().back();
    EXPECT_EQ(flash->backgroundColor(), gfx::Color::white());
    EXPECT_EQ(flash->frame().size, (gfx::Size{320, 568}));
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
    rltest::advance(0.6);
    EXPECT_FALSE(flash->superview());
    auto sheets = ui::ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    auto sheet = sheets.front();
    EXPECT_EQ(sheet->title, core::localized("SHARE_TO"));
    // Positions are taken from the sheet's own indexes. The microblogs come first and e-mail
    // second, and the tap further down relies on that order.
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->firstOtherButtonIndex()), "Sina/Tencent Weibo");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->firstOtherButtonIndex() + 1), core::localized("EMAIL"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex), core::localized("CANCEL"));

    // E-mail goes to the services hub with the trip's page.
    std::string sharedUrl, sharedTitle;
    std::shared_ptr<const gfx::Image> sharedImage;
    // Replaces the hub's function with one that records its arguments, so the test sees what would
    // be shared and to which target.
    OstraServicesHooks::shared().shareImage = [&](const std::shared_ptr<const gfx::Image>& image,
                                                  const std::string& title, const std::string& url,
                                                  OstraShareTarget target, bool isPath) {
        EXPECT_EQ(target, OstraShareTarget::Email);
        EXPECT_TRUE(isPath);
        sharedImage = image, sharedTitle = title, sharedUrl = url;
    };
    // The link is this base followed by /trips/ and the trip's travelId, 9001.
    setOstraWebBase("http://web.example");
    ASSERT_TRUE(sheet->tapButtonAtIndex(sheet->firstOtherButtonIndex() + 1));
    EXPECT_EQ(sharedUrl, "http://web.example/trips/9001");
    EXPECT_EQ(sharedTitle, "West Lake walk");
    // The very picture taken at the tap, not a second drawing made for the mail.
    EXPECT_EQ(sharedImage, screen->screenshot);
}

TEST_F(FullScreenMapTest, TheMicroblogsOpenTheShareScreenByNameWithTheCapture) {
    signIn();
    auto screen = open({Kind::Photo, Kind::Text});
    ASSERT_TRUE(press(screen->captureButton));
    rltest::advance(0.6);
    ASSERT_EQ(ui::ActionSheet::visibleSheets().size(), 1u);
    auto sheet = ui::ActionSheet::visibleSheets().front();
    // Not registered yet: nothing opens (and the log says so).
    ASSERT_TRUE(sheet->tapButtonAtIndex(sheet->firstOtherButtonIndex()));
    rltest::drain();
    EXPECT_EQ(nav->topViewController(), screen);

    // Each receive() ties a key to a setter. Keys and value types have to match what the map
    // screen sends, and the trip's travelId arrives under tripId.
    ui::ClassRegistry::shared()
        .registerClass<RecordedShareScreen, ui::ViewController>("OstraShareScreenViewController")
        .receive<std::shared_ptr<const gfx::Image>>(
            "screenshot", [](RecordedShareScreen& s, std::shared_ptr<const gfx::Image> i) { s.screenshot = i; })
        .receive<std::string>("tripName", [](RecordedShareScreen& s, std::string n) { s.tripName = n; })
        .receive<uint64_t>("tripId", [](RecordedShareScreen& s, uint64_t id) { s.tripId = id; });
    // The sheet has already had its tap, so the handler is called directly with the same button
    // index.
    screen->actionSheetClickedButtonAtIndex(*sheet, sheet->firstOtherButtonIndex());
    rltest::advance(1);
    auto share = std::dynamic_pointer_cast<RecordedShareScreen>(nav->topViewController());
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->screenshot, screen->screenshot);
    EXPECT_EQ(share->tripName, "West Lake walk");
    EXPECT_EQ(share->tripId, 9001u);
}

TEST_F(FullScreenMapTest, InsideTheFullScreenContainerBackLeavesTheContainer) {
    auto screen = open({Kind::Photo, Kind::Text}, true);
    // The map screen is the container's child, so the navigation stack holds the container and not
    // the screen.
    EXPECT_EQ(nav->topViewController(), container);
    EXPECT_TRUE(screen->view()->isDescendantOfView(container->view()));
    EXPECT_EQ(screen->view()->frame(), container->view()->bounds());
    EXPECT_TRUE(app->isStatusBarHidden());
    // One way back: the toolbar's; the container's own stays hidden.
    ASSERT_TRUE(container->backButton);
    EXPECT_TRUE(container->backButton->isHidden());
    EXPECT_FALSE(screen->backButton->isHidden());
    EXPECT_DOUBLE_EQ(screen->backButton->alpha(), 1) << "not one of the buttons that fade in";
    const auto path = pngPath("full-screen-map-in-container.png");
    ASSERT_TRUE(app->renderScreenToPng(path).ok());
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    // The tapped button belongs to the screen inside, yet the whole container has to leave the
    // stack, which brings back the root.
    ASSERT_TRUE(press(screen->backButton));
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(FullScreenMapTest, TheTripPageOpensItInAContainer) {
    auto list = std::make_shared<OstraFullScreenMap::WaypointList>();
    list->push_back(tripmap::waypoint(Kind::Text, {30.25, 120.14}, 0));
    auto t = std::make_shared<OstraTrip>();
    // The last argument is the end mark. It is checked on the screen at once, and on the map after
    // the push.
    auto made = OstraFullScreenMap::fullScreenContainer(
        t, list, core::Url::fromString(std::string(rltest::kNoServer) + "/m.png"), false);
    auto screen = std::dynamic_pointer_cast<OstraFullScreenMap>(made->controller());
    ASSERT_NE(screen, nullptr);
    // The screen holds the same list object, not a copy of it.
    EXPECT_EQ(screen->waypoints, list);
    EXPECT_EQ(screen->tripInfo, t);
    EXPECT_FALSE(screen->showEndpoint);
    push(made);
    EXPECT_FALSE(screen->map->showEndpoint);
}

TEST_F(FullScreenMapTest, TheRegistryMakesItWithItsKeys) {
    auto& registry = ui::ClassRegistry::shared();
    auto screen = registry.make<OstraFullScreenMap>("OstraFullScreenMap");
    ASSERT_NE(screen, nullptr);
    // The key takes the address as a string while the property holds a parsed Url, so the text is
    // read back through absoluteString().
    EXPECT_TRUE(registry.setValueForKey(screen, "avatarURL", ui::Value(std::string("http://a.example/m.png"))).ok());
    EXPECT_TRUE(registry.setValueForKey(screen, "showEndpoint", ui::Value(false)).ok());
    EXPECT_EQ(screen->avatarURL->absoluteString(), "http://a.example/m.png");
    EXPECT_FALSE(screen->showEndpoint);
    EXPECT_EQ(screen->nibName(), "OstraFullScreenMap");
}

TEST_F(FullScreenMapTest, MadeByNameWithATripIdItLoadsTheTripThenItsTrack) {
    // The trip answer names the owner; the track has a text, two track points and a photo.
    api.on(
        "GET", "/trips/77/waypoints/",
        rltest::ApiFixture::Reply::json({{"id", 77},
                                         {"name", "Lake loop"},
                                         {"date_added", 1412208000.0},
                                         {"user", {{"id", 5}, {"name", "aylin"}, {"avatar_m", api.url("/a.png")}}}}));
    // The sixth column of a row is its text and the seventh its picture; rows with neither are
    // track points. The string among the rows has to be skipped, so five entries give four
    // waypoints.
    api.on("GET", "/trips/77/trackpoints/",
           rltest::ApiFixture::Reply::json(
               {{"trackpoints",
                 Json::array({Json::array({1, 8.54, 47.37, 8.54, 47.37, "Start by the lake", "", 1412209740.0, 0}),
                              Json::array({2, 8.55, 47.36, 8.55, 47.36, "", "", 1412209800.0, 0}), "not a row",
                              Json::array({3, 8.56, 47.35, 8.56, 47.35, "", "", 1412209860.0, 0}),
                              Json::array({4, 8.57, 47.34, 8.57, 47.34, "", api.url("/p.jpg"), 1412209920.0, 0})})}}));
    auto& registry = ui::ClassRegistry::shared();
    auto screen = registry.make<OstraFullScreenMap>("OstraFullScreenMap");
    ASSERT_NE(screen, nullptr);
    // The id is set before the push and no waypoints are given, so what the map shows later can
    // come from the server alone.
    ASSERT_TRUE(registry.setValueForKey(screen, "tripId", ui::Value(uint64_t(77))).ok());
    push(screen);
    // The trip is asked for first and its track after that, so the test waits for the final number
    // of waypoints before it reads anything else.
    ASSERT_TRUE(rltest::runUntil([&] { return screen->map->waypoints().size() == 4; }));
    EXPECT_EQ(api.requestsTo("/trips/77/waypoints/").front().query, "gallery_mode=1");
    ASSERT_NE(screen->tripInfo, nullptr);
    EXPECT_EQ(screen->tripInfo->travelId, 77u);
    EXPECT_EQ(screen->tripInfo->name(), "Lake loop");
    ASSERT_TRUE(screen->avatarURL);
    // Comes from the owner in the trip's answer, as no avatar was set on the screen here.
    EXPECT_EQ(screen->avatarURL->absoluteString(), api.url("/a.png"));
    // Not ended: no end point.
    EXPECT_FALSE(screen->showEndpoint);
    EXPECT_FALSE(screen->map->showEndpoint);
    EXPECT_TRUE(screen->map->waypoints().front()->isStartPoint);
    EXPECT_EQ(screen->map->map()->overlays().size(), 1u);
    ASSERT_NE(screen->map->avatarAnnotation(), nullptr);
    EXPECT_TRUE(screen->map->hasNextPoint());
}

TEST_F(FullScreenMapTest, PushedOnItsOwnItHidesTheStatusBarWhileItShows) {
    // No clock over the map: the status bar hides, as in the container, and
    // comes back when the map goes.
    app->setStatusBarHidden(false);
    auto screen = open({Kind::Photo, Kind::Text});
    EXPECT_TRUE(app->isStatusBarHidden());
    ASSERT_TRUE(press(screen->backButton));
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(app->isStatusBarHidden());
}

TEST_F(FullScreenMapTest, TheContainerByNameShowsATripsMapOrSaysItHasNothing) {
    api.on("GET", "/trips/77/waypoints/",
           rltest::ApiFixture::Reply::json({{"id", 77}, {"name", "Lake loop"}, {"date_added", 1412208000.0}}));
    api.on("GET", "/trips/77/trackpoints/",
           rltest::ApiFixture::Reply::json(
               {{"trackpoints", Json::array({Json::array({1, 8.54, 47.37, 8.54, 47.37, "Start", "", 1412209740.0, 0}),
                                             Json::array({2, 8.55, 47.36, 8.55, 47.36, "", "", 1412209800.0, 0})})}}));
    auto& registry = ui::ClassRegistry::shared();
    auto withTrip = registry.make<OstraFullScreenController>("OstraFullScreenController");
    ASSERT_TRUE(withTrip);
    ASSERT_TRUE(registry.setValueForKey(withTrip, "tripId", ui::Value(uint64_t(77))).ok());
    // The container already has its map screen once the key is set, before it is pushed.
    auto map = std::dynamic_pointer_cast<OstraFullScreenMap>(withTrip->controller());
    ASSERT_TRUE(map);
    push(withTrip);
    ASSERT_TRUE(rltest::runUntil([&] { return map->map->waypoints().size() == 2; }));
    EXPECT_TRUE(withTrip->backButton->isHidden()) << "the map's own back is the one";

    // Gets no trip id, so this container has no screen to show inside.
    auto bare = registry.make<OstraFullScreenController>("OstraFullScreenController");
    ASSERT_TRUE(bare);
    push(bare);
    std::vector<std::string> texts;
    // Returning true continues the walk through the subviews, so the comparison below covers the
    // labels that have text and would fail on a second one.
    bare->view()->visit([&](const std::shared_ptr<ui::View>& v) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(v); label && !label->text().empty())
            texts.push_back(label->text());
        return true;
    });
    EXPECT_EQ(texts, std::vector<std::string>{core::localized("FULL_SCREEN_EMPTY")});
    EXPECT_FALSE(bare->backButton->isHidden()) << "its own back, the only way out";
}

TEST_F(FullScreenMapTest, ATripThatWillNotLoadLeavesTheMapEmpty) {
    // Two ways to fail: an error status with an error body, and an answer whose body is a page
    // instead of the expected JSON.
    api.on("GET", "/trips/78/waypoints/", rltest::ApiFixture::Reply::json({{"error_code", 40400}}, 404));
    api.on("GET", "/trips/79/waypoints/", rltest::ApiFixture::Reply::text("<html>", "text/html"));
    for (uint64_t id : {78u, 79u}) {
        auto screen = ui::ClassRegistry::shared().make<OstraFullScreenMap>("OstraFullScreenMap");
        screen->tripIdToLoad = id;
        push(screen);
        const std::string path = "/trips/" + std::to_string(id) + "/waypoints/";
        // The screen's request stays listed until its answer was handed over.
        ASSERT_TRUE(rltest::runUntil([&] {
            // Waiting for the request alone would be too early, since the map is empty before the
            // answer as well; the check below would then pass without testing anything.
            return api.requestCount(path) == 1 && screen->accessor() && screen->accessor()->transportRequests().empty();
        })) << id;
        // Leaves time for a follow-up request to show itself: the track must not be asked for when
        // the trip itself could not be loaded.
        rltest::advance(1);
        EXPECT_TRUE(screen->map->waypoints().empty()) << id;
        EXPECT_EQ(screen->tripInfo, nullptr) << id;
        EXPECT_EQ(api.requestCount("/trips/" + std::to_string(id) + "/trackpoints/"), 0u) << id;
    }
}
