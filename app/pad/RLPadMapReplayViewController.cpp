/*
 * Adapts the full-screen map to live inside the trip page, where it is either folded or expanded.
 * Whether the fold button is hidden is the record of that state: showTypeButtons and updateUI read
 * it to decide what may show. didExpand brings in the controls and the avatar; willFold stops
 * playback and returns to the bare street map. A tap on the fold button goes to the parent page,
 * which does the folding.
 */
#include "app/pad/RLPadMapReplayViewController.h"

#include "app/map/MapTypeButtons.h"
#include "app/map/OstraAvatarAnnotation.h"
#include "app/map/OstraCustomAnnotationMapWithCallout.h"
#include "app/pad/RLPadTripViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/geo/MapView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NamedImages.h"

namespace {

constexpr double kReplayButtonSide = 44;

}  // namespace

// The nib is registered before the controller is created from its name.
std::shared_ptr<RLPadMapReplayViewController> RLPadMapReplayViewController::create() {
    OstraFullScreenMap::registerNib();
    auto replay = initWithNibName<RLPadMapReplayViewController>(kNibName);
    replay->setTitle(kClassName);
    return replay;
}

// The frames are gathered while the buttons still sit in the root view, since moving them changes
// what their coordinates mean. The base load runs after the fold button exists and is hidden, so
// an updateUI during that load already finds the folded state.
void RLPadMapReplayViewController::viewDidLoad() {
    // The playback buttons move into one container under the fold button,
    // no larger than they are: a container over the whole map would take the
    // taps meant for the map's callouts.
    auto root = view();
    const auto bounds = root->bounds();
    ui::Rect strip;
    bool any = false;
    for (const auto& button : {previousButton, playButton, nextButton}) {
        if (!button) continue;
        // The first button found replaces the default rectangle, which would otherwise take part
        // in the union.
        strip = any ? strip.unionWith(button->frame()) : button->frame();
        any = true;
    }
    actionContainerView = ui::View::create(strip);
    actionContainerView->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin |
                                            ui::ViewAutoresizingFlexibleRightMargin |
                                            ui::ViewAutoresizingFlexibleTopMargin;
    actionContainerView->userInteractionEnabled = true;
    root->addSubview(actionContainerView);
    for (const auto& button : {previousButton, playButton, nextButton}) {
        if (!button) continue;
        auto frame = button->frame();
        // Frames change from root to container coordinates so the buttons stay where they were on
        // screen: with the strip at (300, 700), a button at (360, 700) moves to (60, 0).
        frame.origin = ui::Point(frame.x() - strip.x(), frame.y() - strip.y());
        button->setFrame(frame);
        button->autoresizingMask = ui::ViewAutoresizingNone;
        actionContainerView->addSubview(button);
    }
    // The page has its own way back and no capture here.
    for (const auto& button : {backButton, captureButton})
        if (button) button->setHidden(true);
    // One map-type button shows at a time: both in one place, under the finger that switched.
    if (streetButton && satelliteButton) streetButton->setFrame(satelliteButton->frame());
    // Sits 20 points in from the right and bottom edges: in a 1024 by 768 view its origin is (960,
    // 704). The flexible left and top margins keep it in that corner when the map changes size.
    foldbutton = ui::Button::create(ui::Rect(bounds.width() - 20 - kReplayButtonSide,
                                             bounds.height() - 20 - kReplayButtonSide, kReplayButtonSide,
                                             kReplayButtonSide));
    foldbutton->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin;
    foldbutton->setImage(ui::imageNamed("journey_expand_up"));
    foldbutton->accessibilityIdentifier = "fold";
    foldbutton->accessibilityLabel = core::localized("MAP_FOLD");
    foldbutton->addTarget(sharedAs<RLPadMapReplayViewController>(), &RLPadMapReplayViewController::onFoldMap,
                          ui::ControlEventTouchUpInside);
    root->addSubview(foldbutton);
    hideActionButtons();
    OstraFullScreenMap::viewDidLoad();
    showNavigationBar = false;
}

// Calls ui::ViewController directly, so no override in the classes between runs here.
void RLPadMapReplayViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    renderToolbar();
}

// After this the fold button is null, which is why the other methods test it before use.
void RLPadMapReplayViewController::unload_and_dealoc() {
    foldbutton.reset();
    actionContainerView.reset();
    OstraFullScreenMap::unload_and_dealoc();
}

// Deliberately empty, so the base's version does not run; viewDidLoad arranges the buttons itself.
void RLPadMapReplayViewController::configActionButtons() {}

// The replay's own settings come after the base's setup so that they have the last word.
void RLPadMapReplayViewController::configMap() {
    OstraFullScreenMap::configMap();
    if (!map) return;
    map->showEndpoint = showEndpoint;
    map->showUserLocationOnMap = false;
}

// A hidden fold button means the map is folded, and a folded map carries neither avatar nor
// callout. The check follows the base update so that anything it put back is removed again.
void RLPadMapReplayViewController::updateUI() {
    OstraFullScreenMap::updateUI();
    if (foldbutton && foldbutton->isHidden()) {
        hideAvatar();
        hideCallout();
    }
}

// Brings the buttons in line with the map's position on the route. Having no next point also ends
// playback, and this happens before the map-type buttons are set, so reaching the end enables them
// again.
void RLPadMapReplayViewController::renderToolbar() {
    RL_ASSERT_MAIN_THREAD();
    if (!map || !nextButton || !previousButton) return;
    if (map->hasNextPoint()) {
        nextButton->setEnabled(true);
    } else {
        nextButton->setEnabled(false);
        playing = false;
        // The delayed task holds only a weak reference, so it neither keeps the screen alive nor
        // touches it once it is gone.
        std::weak_ptr<RLPadMapReplayViewController> weak = sharedAs<RLPadMapReplayViewController>();
        core::RunLoop::main().postAfter(kIdleTimerDelay, [weak] {
            if (auto self = weak.lock()) self->enableIdleTimer();
        });
        if (playButton) playButton->setImage(ui::imageNamed(imageNameForButton(playButton).at("play")));
    }
    previousButton->setEnabled(map->hasPreviousPoint());
    for (const auto& button : {streetButton, satelliteButton})
        if (button) button->setEnabled(!playing);
}

// Only the play button has names; any other button, or null, gets an empty map. Callers that use
// at("play") must therefore pass a play button that exists, or at() throws.
std::map<std::string, std::string> RLPadMapReplayViewController::imageNameForButton(
    const std::shared_ptr<ui::Button>& button) {
    // The bundle's own play and pause pictures stand in while the replay's are not drawn.
    auto named = [](const char* wanted, const char* fallback) -> std::string {
        return ui::probeImageNamed(wanted) ? wanted : fallback;
    };
    if (button && button == playButton)
        return {{"play", named("trip_map_fullscreen_play_button", "play_button.png")},
                {"pause", named("trip_map_fullscreen_pause_button", "pause_button.png")}};
    return {};
}

// Without a map the answer is street, so callers needing a real map test for it separately. Any
// type other than Standard counts as satellite.
bool RLPadMapReplayViewController::isMapStreet() const {
    return !map || map->map()->mapType() == geo::MapType::Standard;
}

void RLPadMapReplayViewController::showTypeButtons() {
    // Only the button of the other map shows, with that map's picture and
    // name, and only on the expanded map: the small map on the page has none
    // (folding goes back to the street map, which must not bring one back).
    const bool street = isMapStreet();
    const bool expanded = foldbutton && !foldbutton->isHidden();
    // The shared helper goes first and the two setHidden calls after it decide visibility.
    // Expanded on the street map, the satellite button shows and the street button is hidden;
    // folded, both are hidden.
    MapTypeButtons::show(streetButton, satelliteButton, street ? geo::MapType::Standard : geo::MapType::Satellite);
    if (streetButton) streetButton->setHidden(!expanded || street);
    if (satelliteButton) satelliteButton->setHidden(!expanded || !street);
}

void RLPadMapReplayViewController::useStreet() {
    if (!map || isMapStreet()) return;
    map->updateMapWithMapType(geo::MapType::Standard);
    showTypeButtons();
}

void RLPadMapReplayViewController::useSatellite() {
    if (!map || !isMapStreet()) return;
    map->updateMapWithMapType(geo::MapType::Satellite);
    showTypeButtons();
}

// The fold button has to be visible before the avatar is added, because updateUI removes the
// avatar while that button is hidden.
void RLPadMapReplayViewController::didExpand() {
    showActionButtons();
    showAvatar();
}

// Hiding the buttons comes first because the later steps depend on it: useStreet then refreshes
// the type buttons without showing one, and updateUI sees the folded state and clears avatar and
// callout.
void RLPadMapReplayViewController::willFold() {
    hideActionButtons();
    if (map) map->stop();
    if (playing) {
        playing = false;
        // Playback cut short by folding lets the device sleep again at once, without the delay
        // renderToolbar uses at the end of the route.
        ui::Application::sharedApplication()->setIdleTimerDisabled(false);
        if (playButton) playButton->setImage(ui::imageNamed(imageNameForButton(playButton).at("play")));
    }
    useStreet();
    updateUI();
}

// The map does not fold itself. Under any other parent, or none, the tap does nothing.
void RLPadMapReplayViewController::onFoldMap() {
    if (auto page = std::dynamic_pointer_cast<RLPadTripViewController>(parentViewController())) page->onFoldMap();
}

void RLPadMapReplayViewController::showActionButtons() {
    if (actionContainerView) actionContainerView->setHidden(false);
    if (foldbutton) foldbutton->setHidden(false);
    for (const auto& button : {playButton, nextButton, previousButton, streetButton, satelliteButton})
        if (button) button->setAlpha(1);
    // Must follow the unhiding of the fold button, which showTypeButtons reads to tell that the
    // map is expanded.
    showTypeButtons();
}

// The playback buttons are not listed because hiding their container hides them. The casts give
// the list a single element type.
void RLPadMapReplayViewController::hideActionButtons() {
    for (const auto& v : {actionContainerView, std::static_pointer_cast<ui::View>(foldbutton),
                          std::static_pointer_cast<ui::View>(streetButton),
                          std::static_pointer_cast<ui::View>(satelliteButton)})
        if (v) v->setHidden(true);
}

// Builds a new annotation on each expansion and gives it the picture's address before the map
// receives it.
void RLPadMapReplayViewController::showAvatar() {
    if (!map) return;
    avatarAnnotation = std::make_shared<OstraAvatarAnnotation>();
    avatarAnnotation->avatarURL = avatarURL;
    map->setAvatarAnnotation(avatarAnnotation);
}

// The map lets go of the annotation first, then this screen drops its own reference.
void RLPadMapReplayViewController::hideAvatar() {
    if (map) map->setAvatarAnnotation(nullptr);
    avatarAnnotation.reset();
}

void RLPadMapReplayViewController::hideCallout() {
    if (map) map->hideCallout();
}
