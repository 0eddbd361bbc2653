/*
 * Plays a trip's route on a full-screen map by moving an avatar from waypoint to waypoint, and
 * shares a picture of the map. The route is either set before the view loads or fetched in two
 * requests, the trip and then its track; both ways end in updateUI, which gives it to the map. The
 * map reports back through its delegate calls, and renderToolbar then derives the buttons from its
 * position. The `playing` flag ties the play button, the map type buttons and the idle timer
 * together, and a play tapped too early is kept until the route arrives.
 */
#include "app/mapscreen/OstraFullScreenMap.h"

#include "app/category/MKMapView+GLogo.h"
#include "app/category/UIView+Hierarchy.h"
#include "app/map/MapTypeButtons.h"
#include "app/map/OstraAvatarAnnotation.h"
#include "app/map/OstraCustomAnnotationMapWithCallout.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraResponse.h"
#include "app/net/OstraServicesHooks.h"
#include "app/shell/OstraFullScreenController.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/geo/MapView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kButtonSide = 40;
constexpr double kBottomMargin = 10;

// A null image leaves the button without one; the two map type buttons are made that way and get
// theirs from MapTypeButtons::show.
std::shared_ptr<ui::Button> toolbarButton(const ui::Rect& frame, unsigned autoresizing, const char* image) {
    auto button = ui::Button::create(frame);
    button->autoresizingMask = autoresizing;
    if (image) button->setImage(ui::imageNamed(image));
    return button;
}

// Does nothing for a null button, which is what the members are after unload_and_dealoc.
void setImage(const std::shared_ptr<ui::Button>& button, const std::string& name) {
    if (button) button->setImage(ui::imageNamed(name));
}

}  // namespace

// ---- Making ------------------------------------------------------------------------

std::shared_ptr<OstraFullScreenMap> OstraFullScreenMap::initWithDefaultView() {
    return initWithNibName<OstraFullScreenMap>(kNibName);
}

OstraFullScreenMap::OstraFullScreenMap() = default;

OstraFullScreenMap::~OstraFullScreenMap() {
    // A pending idle-timer step must not reach a freed screen.
    for (auto id : delayed_) core::RunLoop::main().cancel(id);
}

// All values are set before the container takes the screen, because configMap and updateUI read
// them when the view loads. The trip may be null: the route still plays, and sharing then uses an
// empty name and trip id 0.
std::shared_ptr<OstraFullScreenController> OstraFullScreenMap::fullScreenContainer(
    const std::shared_ptr<OstraTrip>& trip, std::shared_ptr<const WaypointList> waypoints,
    std::optional<core::Url> avatarURL, bool showEndpoint) {
    auto screen = initWithDefaultView();
    screen->avatarURL = std::move(avatarURL);
    screen->waypoints = std::move(waypoints);
    screen->tripInfo = trip;
    screen->showEndpoint = showEndpoint;
    auto container = OstraFullScreenController::initWithDefaultView();
    container->setController(screen);
    return container;
}

void OstraFullScreenMap::registerNib() {
    // Runs each time the nib is loaded and builds a new view tree. If the owner is not an
    // OstraFullScreenMap, the view is still returned, but no button has an action.
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.width(), h = bounds.height();
        auto view = ui::View::create(bounds);
        auto map = OstraCustomAnnotationMapWithCallout::create(bounds);
        map->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        view->addSubview(map);

        // Playback along the bottom (back at the left, capture at the right),
        // the map types at the top right, clear of the container's own back button.
        const double y = h - kBottomMargin - kButtonSide;
        const unsigned bottom = ui::ViewAutoresizingFlexibleTopMargin;
        // Flexible margins on both sides keep the three playback buttons around the middle when
        // the width changes.
        const unsigned centre =
            bottom | ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin;
        const unsigned topRight = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleBottomMargin;
        auto back = toolbarButton({10, y, kButtonSide, kButtonSide}, bottom | ui::ViewAutoresizingFlexibleRightMargin,
                                  "map_back_button.png");
        // On a view 320 wide the three buttons start at 160 - 70 = 90, 160 - 20 = 140 and 160 + 30
        // = 190. Each is 40 wide, which leaves gaps of 10.
        auto previous = toolbarButton({w / 2 - kButtonSide * 1.75, y, kButtonSide, kButtonSide}, centre,
                                      "move_previous_button_disabled.png");
        auto play = toolbarButton({w / 2 - kButtonSide / 2, y, kButtonSide, kButtonSide}, centre, "play_button.png");
        auto next =
            toolbarButton({w / 2 + kButtonSide * 0.75, y, kButtonSide, kButtonSide}, centre, "move_next_button.png");
        auto capture = toolbarButton({w - 10 - kButtonSide, y, kButtonSide, kButtonSide},
                                     bottom | ui::ViewAutoresizingFlexibleLeftMargin, "map_capture_button.png");
        // On a view 320 wide the street button starts at 320 - 20 - 80 = 220 and the satellite
        // button at 270, again 10 apart and 10 from the edge.
        auto street = toolbarButton({w - 20 - 2 * kButtonSide, 26, kButtonSide, kButtonSide}, topRight, nullptr);
        auto satellite = toolbarButton({w - 10 - kButtonSide, 26, kButtonSide, kButtonSide}, topRight, nullptr);
        for (const auto& [b, label] :
             {std::pair{back, "back"}, {previous, "previous"}, {play, "play"}, {next, "next"}, {capture, "share"}})
            b->accessibilityLabel = label;
        // Added after the map, so the buttons lie above it and get the touches. They are siblings
        // of the map, not its children, which keeps them out of the picture share() draws from the
        // map alone.
        for (const auto& b : {back, previous, play, next, capture, street, satellite}) view->addSubview(b);

        if (auto screen = nibOwner<OstraFullScreenMap>(owner)) {
            screen->map = map;
            screen->backButton = back;
            screen->previousButton = previous;
            screen->playButton = play;
            screen->nextButton = next;
            screen->captureButton = capture;
            // Both spellings hold the same button, so both have to be released in
            // unload_and_dealoc for it to go.
            screen->captureButon = capture;
            screen->streetButton = street;
            screen->satelliteButton = satellite;
            const unsigned up = ui::ControlEventTouchUpInside;
            play->addTarget(screen, &OstraFullScreenMap::play, up);
            previous->addTarget(screen, &OstraFullScreenMap::previous, up);
            next->addTarget(screen, &OstraFullScreenMap::next, up);
            street->addTarget(screen, &OstraFullScreenMap::useStreet, up);
            satellite->addTarget(screen, &OstraFullScreenMap::useSatellite, up);
            capture->addTarget(screen, &OstraFullScreenMap::share, up);
            back->addTarget(screen, &OstraFullScreenMap::back, up);
        }
        return {ui::Value(view)};
    });
}

// ---- Building ----------------------------------------------------------------------

void OstraFullScreenMap::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // The map takes the whole screen, also when the screen is pushed by itself.
    showNavigationBar = false;
    // The order matters. The buttons are hidden before the map can report its start point, which
    // fades them in, and the delegate is set before updateUI gives the map its waypoints.
    configActionButtons();
    configMap();
    updateUI();
}

void OstraFullScreenMap::configActionButtons() {
    // The back button is left out, so the user can leave the screen even if the route never comes.
    for (const auto& b : {playButton, nextButton, previousButton, streetButton, satelliteButton, captureButton})
        if (b) b->setAlpha(0);
    // The street map is where it starts.
    MapTypeButtons::show(streetButton, satelliteButton, geo::MapType::Standard);
}

void OstraFullScreenMap::configMap() {
    if (!map) return;
    map->delegate = std::static_pointer_cast<OstraCustomAnnotationMapDelegate>(sharedAs<OstraFullScreenMap>());
    // Passed on before the waypoints are set, so the map knows about the end mark when it gets
    // them.
    map->showEndpoint = showEndpoint;
    map->showUserLocationOnMap = false;
    GLogo::relocateLogoHigher(*map->map());
    // The screen owns the recognizer through tap_, so a strong capture here would be a cycle that
    // keeps both alive.
    std::weak_ptr<OstraFullScreenMap> weak = sharedAs<OstraFullScreenMap>();
    tap_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
        if (recognizer.state() != ui::GestureRecognizerState::Ended) return;
        if (auto self = weak.lock()) self->userTapDetected();
    });
    tap_->delegate = std::static_pointer_cast<ui::GestureRecognizerDelegate>(sharedAs<OstraFullScreenMap>());
    map->addGestureRecognizer(tap_);
}

// Runs once when the view loads, possibly without a route, and again when a fetched track has
// arrived. It must therefore work with nothing set and be repeatable.
void OstraFullScreenMap::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    if (!map) return;
    // The owner may be known only with the track: a marker made before shows them now.
    if (avatarAnnotation && avatarURL && avatarAnnotation->avatarURL != avatarURL) avatarAnnotation.reset();
    // An existing marker is used again; without one, a marker is made only if there is an avatar
    // address. With neither, the map is given no avatar here.
    if (avatarAnnotation) {
        map->setAvatarAnnotation(avatarAnnotation);
    } else if (avatarURL) {
        avatarAnnotation = std::make_shared<OstraAvatarAnnotation>();
        avatarAnnotation->avatarURL = avatarURL;
        map->setAvatarAnnotation(avatarAnnotation);
    }
    // A missing route becomes an empty list, so the map is never handed a null one. The zoom comes
    // after this because it fits the waypoints the map now holds.
    map->setWaypoints(waypoints ? waypoints : std::make_shared<const WaypointList>());
    OstraCustomAnnotationMap::zoomToFitMapAnnotations(*map, map->waypoints(), false);
    GLogo::avoidBlankMapTiles(*map->map());
}

// ---- Toolbar -----------------------------------------------------------------------

std::map<std::string, std::string> OstraFullScreenMap::imageNameForButton(const std::shared_ptr<ui::Button>& button) {
    // The null test matters once playButton has been released: two null pointers are equal, and a
    // null button would otherwise get the play images.
    if (button && button == playButton) return {{"play", "play_button.png"}, {"pause", "pause_button.png"}};
    return {};
}

void OstraFullScreenMap::showPlayImage(const char* key) {
    const auto names = imageNameForButton(playButton);
    if (auto it = names.find(key); it != names.end()) setImage(playButton, it->second);
}

void OstraFullScreenMap::setTypeButtonsEnabled(bool enabled) {
    if (streetButton) streetButton->userInteractionEnabled = enabled;
    if (satelliteButton) satelliteButton->userInteractionEnabled = enabled;
}

// Derives the toolbar from the map's position and can be called at any time. At the end of the
// route it also ends the playback: `playing` is cleared, the idle timer is given back later and
// the play image returns.
void OstraFullScreenMap::renderToolbar() {
    RL_ASSERT_MAIN_THREAD();
    if (!map) return;
    if (map->hasNextPoint()) {
        nextButton->userInteractionEnabled = true;
        setImage(nextButton, "move_next_button.png");
    } else {
        nextButton->userInteractionEnabled = false;
        setImage(nextButton, "move_next_button_disabled.png");
        playing = false;
        enableIdleTimerLater();
        showPlayImage("play");
    }
    const bool back = map->hasPreviousPoint();
    previousButton->userInteractionEnabled = back;
    setImage(previousButton, back ? "move_previous_button.png" : "move_previous_button_disabled.png");
    // Comes last because the branch above may have cleared `playing`. The map type can be changed
    // only while nothing plays.
    setTypeButtonsEnabled(!playing);
}

// ---- Actions -----------------------------------------------------------------------

bool OstraFullScreenMap::canPlay() const {
    // At the last of five waypoints there is no next point, but five is at least two, so the route
    // can be replayed. A single waypoint gives no movement and the answer is false.
    return map && (map->hasNextPoint() || map->waypoints().size() >= 2);
}

// Shows or hides the spinner over the play button for a tap that waits for the route. The spinner
// is made on the first wait and used again; clearing a wait that never began ends at the null
// test.
void OstraFullScreenMap::setPlayPending(bool pending) {
    playPending_ = pending;
    if (!playButton) return;
    if (pending && !playSpinner_) {
        playSpinner_ = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::Gray);
        playSpinner_->accessibilityIdentifier = "playPending";
        playSpinner_->userInteractionEnabled = false;
    }
    if (!playSpinner_) return;
    if (pending) {
        // Centres the spinner in the button's own coordinates: a spinner 20 wide in a button 40
        // wide starts at 20 - 10 = 10.
        const auto size = playSpinner_->sizeThatFits({});
        const auto b = playButton->bounds();
        playSpinner_->setFrame(ui::Rect(b.midX() - size.width / 2, b.midY() - size.height / 2, size.width, size.height));
        playButton->addSubview(playSpinner_);
        playSpinner_->startAnimating();
    } else {
        playSpinner_->stopAnimating();
        playSpinner_->removeFromSuperview();
    }
    // The triangle fades under the spinner: the tap was taken, the route is coming.
    playButton->imageView()->setAlpha(pending ? 0.35 : 1);
}

// Any state but Loading settles a waiting tap: the spinner goes, and playback starts if the route
// allows it. Without a waiting tap only the state is stored.
void OstraFullScreenMap::setRouteState(RouteState state) {
    RL_ASSERT_MAIN_THREAD();
    routeState_ = state;
    if (state == RouteState::Loading || !playPending_) return;
    // Must come before play(). With playPending_ still set, play() would take its waiting branch
    // and turn the wait on or off instead of starting.
    setPlayPending(false);
    // play() is a toggle, so calling it while the avatar moves would stop it.
    if (canPlay() && !playing) play();
}

// One button with three outcomes: while the route is loading it keeps or withdraws the tap, while
// playing it stops, and otherwise it starts or resumes. userTapDetected and setRouteState also
// come through here, so their effects match those of a tap.
void OstraFullScreenMap::play() {
    RL_ASSERT_MAIN_THREAD();
    if (!map) return;
    // A route that can already be played starts at once even while a request is running; only one
    // with nothing to play yet has to wait.
    if (!playing && (playPending_ || (routeState_ == RouteState::Loading && !canPlay()))) {
        // Kept until the route comes; a second tap changes the user's mind.
        setPlayPending(!playPending_);
        return;
    }
    if (playing) {
        // Cleared before the delayed step is queued, since enableIdleTimer gives the idle timer
        // back only if nothing is playing when it runs.
        playing = false;
        setTypeButtonsEnabled(true);
        enableIdleTimerLater();
        showPlayImage("play");
        map->stopMoveAvatar();
        trackEvent(kPlaybackEvent, "停止", Json::object());
        return;
    }
    // Tells a pause in the middle from the end of the route. Stopped at the third of five
    // waypoints, a next point exists and the avatar goes on from there; at the fifth, there is
    // none and the route is replayed.
    const bool resume = map->hasNextPoint();
    if (resume || map->waypoints().size() >= 2) {
        playing = true;
        setTypeButtonsEnabled(false);
        // Keeps the display from sleeping while the user only watches. enableIdleTimer or
        // viewWillDisappear undoes it.
        ui::Application::sharedApplication()->setIdleTimerDisabled(true);
        showPlayImage("pause");
        // At the end of the route it plays again from the start.
        if (resume)
            map->play();
        else
            map->replay();
    }
    trackEvent(kPlaybackEvent, "开始", Json::object());
}

// Only starts the move. The toolbar is brought up to date when the map reports the arrival through
// avatarArrived.
void OstraFullScreenMap::next() {
    if (map) map->moveAvatarForwardWithAnimation();
    trackEvent(kPlaybackEvent, "前进", Json::object());
}

void OstraFullScreenMap::previous() {
    if (map) map->moveAvatarBackwardWithAnimation();
    trackEvent(kPlaybackEvent, "后退", Json::object());
}

void OstraFullScreenMap::back() {
    RL_ASSERT_MAIN_THREAD();
    // In the full-screen container this screen is in no stack of its own:
    // the container it shows in is what goes.
    std::shared_ptr<ui::ViewController> shown = sharedAs<ui::ViewController>();
    // The search starts above this screen's own view, because the controller around it is wanted.
    // If none is found, `shown` remains this screen, which has no navigation controller, and
    // nothing is popped.
    if (!navigationController() && isViewLoaded()) {
        if (auto holder = Hierarchy::ancestorViewController(view()->superview())) shown = holder;
    }
    if (auto nav = shown->navigationController()) nav->popViewControllerAnimated(true);
}

// A tap on the map can stop the playback but never start it.
void OstraFullScreenMap::userTapDetected() {
    if (playing) play();
}

// Tests `playing` when the delay is over, not when it was queued, so a playback restarted in
// between keeps the display on.
void OstraFullScreenMap::enableIdleTimer() {
    if (!playing) ui::Application::sharedApplication()->setIdleTimerDisabled(false);
}

void OstraFullScreenMap::enableIdleTimerLater() {
    std::weak_ptr<OstraFullScreenMap> weak = sharedAs<OstraFullScreenMap>();
    // The id is kept so that the destructor can cancel the step.
    delayed_.push_back(core::RunLoop::main().postAfter(kIdleTimerDelay, [weak] {
        if (auto self = weak.lock()) self->enableIdleTimer();
    }));
}

void OstraFullScreenMap::useStreet() {
    // The map itself holds the current type, so no second flag has to be kept in step with it.
    // Choosing the type already shown does nothing.
    if (!map || map->map()->mapType() == geo::MapType::Standard) return;
    map->updateMapWithMapType(geo::MapType::Standard);
    MapTypeButtons::show(streetButton, satelliteButton, geo::MapType::Standard);
}

void OstraFullScreenMap::useSatellite() {
    if (!map || map->map()->mapType() == geo::MapType::Satellite) return;
    map->updateMapWithMapType(geo::MapType::Satellite);
    MapTypeButtons::show(streetButton, satelliteButton, geo::MapType::Satellite);
}

// ---- Map delegate ------------------------------------------------------------------

void OstraFullScreenMap::avatarDidStop() {
    // Cleared before renderToolbar, which unlocks the map type buttons according to it.
    playing = false;
    enableIdleTimerLater();
    showPlayImage("play");
    renderToolbar();
}

// Each arrival can change whether there is a next or previous point. At the last waypoint
// renderToolbar finds no next one and ends the playback.
void OstraFullScreenMap::avatarArrived() { renderToolbar(); }

// Fades in the buttons that configActionButtons made invisible. If `playable` is false they stay
// invisible and only the back button can be seen.
void OstraFullScreenMap::startPointIsReady() {
    if (!playable) return;
    // The animation holds the buttons themselves and not the screen, so it can finish even if the
    // screen goes meanwhile.
    std::vector<std::shared_ptr<ui::Button>> buttons{playButton,   previousButton,  nextButton,
                                                     streetButton, satelliteButton, captureButton};
    ui::View::animate(kToolbarFadeIn, [buttons] {
        for (const auto& b : buttons)
            if (b) b->setAlpha(1);
    });
}

// ---- Capture and share -------------------------------------------------------------

std::string OstraFullScreenMap::microblogLabel() {
    // The Chinese form puts no space before the last word: with the parts a, b and c it reads
    // "a/bc", and otherwise "a/b c".
    const char* format = OstraModel::sharedInstance()->chinese ? "%@/%@%@" : "%@/%@ %@";
    return core::format(format, core::localized("SINA"), core::localized("TENCENT"), core::localized("WEIBO"));
}

// Takes a picture of the map, plays a white flash over the screen and then offers the ways to
// share. Without a signed-in user it ends at the login prompt, before any picture is taken.
void OstraFullScreenMap::share() {
    RL_ASSERT_MAIN_THREAD();
    if (!OstraModel::sharedInstance()->currentUserInfo()) {
        showLoginPrompt();
        return;
    }
    if (!map || !isViewLoaded()) return;
    auto flash = ui::View::create({0, 0, 320, ui::Screen::mainScreen().bounds().height()});
    flash->setBackgroundColor(gfx::Color::white());
    flash->setAlpha(0);
    view()->addSubview(flash);

    // The picture shows the logo in its normal place, the screen shows it higher.
    auto& mapView = *map->map();
    GLogo::restroeLogo(mapView);
    // Lays the map out now, so that the logo's restored place is in effect when the picture is
    // drawn in the same turn.
    map->layoutIfNeeded();
    gfx::Canvas canvas(view()->bounds().size, ui::Screen::mainScreen().scale(), false);
    ui::renderInContext(map, canvas);
    ui::Application::sharedApplication()->playSystemSound(ui::kSystemSoundCameraShutter);
    gfx::Image picture = canvas.image();
    // The canvas is drawn at the screen's scale: 320 by 480 points at scale 2 give 640 by 960
    // pixels. With the scale set to 1, each pixel counts as one point.
    picture.setScale(1.0);
    screenshot = std::make_shared<const gfx::Image>(std::move(picture));
    GLogo::relocateLogo(mapView);

    std::weak_ptr<OstraFullScreenMap> weak = sharedAs<OstraFullScreenMap>();
    // Two animations run one after the other, to white and back. The blocks hold the flash
    // strongly so that it can always be removed, but the screen only weakly; if the screen has
    // gone, no sheet follows.
    ui::View::animate(
        kFlashDuration, [flash] { flash->setAlpha(1); },
        [weak, flash](bool) {
            ui::View::animate(
                kFlashDuration, [flash] { flash->setAlpha(0); },
                [weak, flash](bool) {
                    flash->removeFromSuperview();
                    if (auto self = weak.lock()) self->showShareSheet();
                });
        });
}

// Called after the flash has ended, by which time the view may have been unloaded. The order of
// the two buttons is what actionSheetClickedButtonAtIndex relies on.
void OstraFullScreenMap::showShareSheet() {
    if (!isViewLoaded()) return;
    auto sheet = ui::ActionSheet::create(
        core::localized("SHARE_TO"), std::static_pointer_cast<ui::ActionSheetDelegate>(sharedAs<OstraFullScreenMap>()),
        core::localized("CANCEL"), std::nullopt, {microblogLabel(), core::localized("EMAIL")});
    // A screen that is no longer in a window shows nothing.
    if (!sheet->showInView(view())) core::logWarning("OstraFullScreenMap", "the share sheet has no window to show in");
}

// Counts from the first button that is not cancel: first is the microblog screen, first + 1 is
// email. Any other index, cancel included, does nothing.
void OstraFullScreenMap::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) {
    RL_ASSERT_MAIN_THREAD();
    const int first = sheet.firstOtherButtonIndex();
    const std::string name = tripInfo ? tripInfo->name().value_or("") : std::string();
    const uint64_t tripId = tripInfo ? tripInfo->travelId : 0;
    if (index == first) {
        auto screen = ScreenByName::make(
            "OstraShareScreenViewController",
            {{"screenshot", ui::Value(screenshot)}, {"tripName", ui::Value(name)}, {"tripId", ui::Value(tripId)}},
            "OstraFullScreenMap");
        // The screen is looked up by class name and may not be available; then nothing opens.
        if (screen) switchToController(screen, true);
    } else if (index == first + 1) {
        const std::string url = core::format("%@/trips/%llu", ostraWebBase(), tripId);
        // The hook is optional: when it is not set, the email choice has no effect.
        if (auto& shareImage = OstraServicesHooks::shared().shareImage)
            shareImage(screenshot, name, url, OstraShareTarget::Email, true);
    }
}

// ---- A trip of its own (made by name) ------------------------------------------------

bool OstraFullScreenMap::isModelLoaded() { return tripIdToLoad == 0 || tripLoaded_; }

// Starts the first of two requests. isModelLoaded stays false until the second has been answered,
// since only that one brings the route.
void OstraFullScreenMap::loadModel() {
    // Set before the request goes out, so that a play tapped while it runs is kept and not lost.
    setRouteState(RouteState::Loading);
    auto request =
        requestWithUrl(ostraAPIBase() + "/" + core::format("trips/%@/waypoints/?gallery_mode=1", tripIdToLoad));
    request->tag = kTripRequestTag;
    startAsyncRequest(request);
}

// Handles both answers, told apart by the request's tag. The trip answer fills in the trip, its
// owner and the end mark and then asks for the track; the track answer completes the route and
// shows it. An answer that is not a JSON object is ignored.
void OstraFullScreenMap::succeedCallback(std::shared_ptr<OstraRequest> request,
                                         std::shared_ptr<OstraResponse> response) {
    const Json* answer = response ? response->responseDictionary() : nullptr;
    if (!request || !answer || !answer->is_object()) return;
    if (request->tag == kTripRequestTag) {
        auto trip = OstraTrip::travelInfoFromDict(*answer);
        if (!trip || trip->travelId == 0) return;
        tripInfo = trip;
        // A trip without an avatar leaves the address an opener may have set.
        if (trip->userInfo && trip->userInfo->avatar_m) avatarURL = trip->userInfo->avatar_m;
        // A trip still on the road has no end point.
        showEndpoint = trip->endDate.has_value();
        // The map got its showEndpoint in configMap, before the trip was known, so it has to be
        // told again before the waypoints come.
        if (map) map->showEndpoint = showEndpoint;
        auto track = requestWithUrl(ostraAPIBase() + "/" + core::format("trips/%@/trackpoints/", trip->travelId));
        track->tag = kTrackRequestTag;
        startAsyncRequest(track);
    } else if (request->tag == kTrackRequestTag && tripInfo) {
        tripInfo->setTrackpointsWithJSON(core::arrayValue(*answer, "trackpoints"));
        // The start point is added to the trackpoints just set, so this follows them and comes
        // before the list is copied. The map gets its own constant copy, which later changes to
        // the trip's list do not touch.
        tripInfo->addStartPointForTrip(*tripInfo);
        waypoints = std::make_shared<const WaypointList>(tripInfo->trackpoints);
        tripLoaded_ = true;
        updateUI();
        renderToolbar();
        // Comes last because it may run a waiting play(), which needs the waypoints that updateUI
        // has just given the map.
        setRouteState(RouteState::Ready);
    }
}

void OstraFullScreenMap::failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                                      std::shared_ptr<OstraResponse> response) {
    OstraViewControllerBase::failCallback(request, error, response);
    // Nothing more is coming: a kept play goes with the spinner.
    setRouteState(RouteState::Ready);
}

// ---- Appearance --------------------------------------------------------------------

void OstraFullScreenMap::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    // Pushed on its own (by name), not in its container: still full screen,
    // with no status bar over the map.
    if (navigationController())
        ui::Application::sharedApplication()->setStatusBarHidden(true, ui::StatusBarAnimation::Fade);
}

void OstraFullScreenMap::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    // Brings the buttons in line with the map each time the screen appears, also after a return
    // from a screen opened above it.
    renderToolbar();
}

void OstraFullScreenMap::viewWillDisappear(bool animated) {
    OstraViewControllerBase::viewWillDisappear(animated);
    // Undoes what viewWillAppear did, under the same condition. Inside the container neither of
    // them touches the status bar.
    if (navigationController())
        ui::Application::sharedApplication()->setStatusBarHidden(false, ui::StatusBarAnimation::Fade);
    if (map) map->stopMoveAvatar();
    // Done directly and not through enableIdleTimer, which would leave the timer disabled if
    // `playing` were still set.
    ui::Application::sharedApplication()->setIdleTimerDisabled(false);
}

void OstraFullScreenMap::viewDidDisappear(bool animated) {
    OstraViewControllerBase::viewDidDisappear(animated);
    // The callout of the waypoint tapped last is back when the user returns.
    if (map) map->recoverCallout();
}

void OstraFullScreenMap::unload_and_dealoc() {
    OstraViewControllerBase::unload_and_dealoc();
    // The delegate is cleared while the map can still be reached, since the view tree may keep the
    // map alive after this pointer is gone. Without this the map could go on calling a screen
    // whose buttons have been released.
    if (map) map->delegate.reset();
    map.reset();
    playButton.reset(), nextButton.reset(), previousButton.reset();
    streetButton.reset(), satelliteButton.reset(), captureButton.reset(), captureButon.reset(), backButton.reset();
}
