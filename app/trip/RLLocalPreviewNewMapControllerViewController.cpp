/*
 * Shows a trip on a full-screen map and lets the user record a track by car or on foot. A start
 * passes up to three stages: naming the current trip, the geotag hint, and the slide that brings
 * in the track panel and then starts the recorder. The recorder, OstraLocationService, is shared
 * and keeps running without the screen, so each appearance takes the panel and the mode from it.
 * The mode is shared by all these screens too. The remote screen reuses everything but stops the
 * locating and centres on the latest waypoint.
 */
#include "app/trip/RLLocalPreviewNewMapControllerViewController.h"

#include "app/category/UIFont+Gotham.h"
#include "app/map/OstraGMap.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/trip/PreviewMapTrip.h"
#include "app/trip/OstraLocationService.h"
#include "app/trip/RLTripEditCreateViewController.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/ResettableValue.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kNibLocal = "RLLocalPreviewNewMapControllerViewController";
constexpr const char* kNibRemote = "RLRemotePreviewNewMapController";
// With a row height of 44 this leaves 30 free below the row: on a 568 high screen it spans y 494
// to 538.
constexpr double kBottomRow = 74;  // the start button and the track panel, from the bottom
constexpr double kRowHeight = 44;

// One value for the local and the remote screens. It is allocated once and not destroyed, so it
// stays usable during shutdown. The initial 0 reads as car, see trackMode.
core::ResettableValue<int>& sharedMode() {
    static auto& mode = *new core::ResettableValue<int>(0);
    return mode;
}

// The title key also gives the accessibility label, so the spoken name follows the shown one in
// every language.
std::shared_ptr<ui::Button> titledButton(const ui::Rect& frame, const std::string& titleKey, const char* background) {
    auto button = ui::Button::create(frame);
    button->setBackgroundImage(ui::imageNamed(background));
    button->setTitle(core::localized(titleKey));
    button->setTitleColor(ui::Color::white());
    button->titleLabel()->setFont(Gotham::gothamBoldWithSize(15));
    button->accessibilityLabel = core::localized(titleKey);
    return button;
}

}  // namespace

// ---- Making ----

std::shared_ptr<RLLocalPreviewNewMapControllerViewController>
RLLocalPreviewNewMapControllerViewController::initWithDefaultView() {
    return initWithNibName<RLLocalPreviewNewMapControllerViewController>(kNibLocal);
}

std::shared_ptr<RLRemotePreviewNewMapController> RLRemotePreviewNewMapController::initWithDefaultView() {
    return initWithNibName<RLRemotePreviewNewMapController>(kNibRemote);
}

std::shared_ptr<RLLocalPreviewNewMapControllerViewController> RLLocalPreviewNewMapControllerViewController::self() {
    return sharedAs<RLLocalPreviewNewMapControllerViewController>();
}

// Both nib names get this same tree. Sizes are read inside the block, so they come from the screen
// as it is when the nib loads, not when it is registered.
void RLLocalPreviewNewMapControllerViewController::registerNib(const std::string& nibName) {
    ui::Nib::registerNib(nibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.width(), h = bounds.height();
        auto view = ui::View::create({0, 0, w, h});
        view->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        auto map = OstraGMap::create({0, 0, w, h});
        view->addSubview(map);

        auto back = ui::Button::create({10, 34, 36, 36});
        back->setImage(ui::imageNamed("map_preview_back.png"));
        back->accessibilityLabel = "back";
        view->addSubview(back);

        // Its picture has a route mark in the room the English title leaves on its left.
        auto start = titledButton({kStartX, h - kBottomRow, w - 2 * kStartX, kRowHeight}, "PREVIEW_TRACK_START",
                                  "map_track_start_bg.png");
        // Keeps the button's distance to the bottom edge when the view changes height; the panel
        // below needs the same to stay in one row with it.
        start->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
        view->addSubview(start);

        // The track panel waits out of sight on the left.
        auto panel = ui::View::create({-w, h - kBottomRow, w, kRowHeight});
        panel->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
        // Hidden as well as moved out; whoever brings the panel in has to clear this first.
        panel->setHidden(true);
        auto panelBg = ui::ImageView::create({20, 0, w - 40, kRowHeight});
        panelBg->setImage(ui::imageNamed("map_track_panel_bg.png"));
        panel->addSubview(panelBg);
        auto stop = titledButton({28, 4, 110, 36}, "PREVIEW_TRACK_STOP", "map_track_button_bg.png");
        panel->addSubview(stop);
        // Added before the two mode buttons so that it lies behind their pictures. It starts under
        // walk although the mode is car; drawMode in viewDidLoad puts it right.
        auto marker = ui::ImageView::create({w - 148, 4, 56, 36});
        marker->setImage(ui::imageNamed("map_track_select_bg.png"));
        panel->addSubview(marker);
        auto walk = ui::Button::create({w - 148, 4, 56, 36});
        walk->accessibilityLabel = "walk";
        // On a 320 wide screen walk covers x 172 to 228 and car 236 to 292, 8 apart, inside the
        // panel background that ends at 300.
        auto car = ui::Button::create({w - 84, 4, 56, 36});
        car->accessibilityLabel = "car";
        panel->addSubview(walk);
        panel->addSubview(car);
        view->addSubview(panel);

        // The geotag hint, hidden until a track is about to start.
        auto hint = ui::View::create({20, h / 2 - 90, w - 40, 180});
        hint->setBackgroundColor(ui::Color::white());
        hint->layer()->cornerRadius = 8;
        hint->setHidden(true);
        // Hidden and transparent are both needed: onStart shows the view first and then fades the
        // alpha up from 0.
        hint->setAlpha(0);
        auto title = ui::Label::create({16, 14, w - 72, 22});
        title->setFont(Gotham::gothamBoldWithSize(16));
        title->setText(core::localized("GEO_TAG_HINT_TITLE"));
        hint->addSubview(title);
        auto text = ui::Label::create({16, 40, w - 72, 72});
        text->setFont(Gotham::gothamBookWithSize(13));
        text->numberOfLines = 0;
        text->textColor = ui::Color::fromBytes(90, 90, 90);
        text->setText(core::localizedFormat("GEO_TAG_HINT", core::localized("APP_DISPLAY_NAME")));
        hint->addSubview(text);
        auto skip = ui::Button::create({10, 128, 150, 36});
        skip->setImage(ui::imageNamed("geo_skip.png"));
        skip->setImage(ui::imageNamed("geo_skip_selected.png"), ui::ControlStateSelected);
        skip->setTitle(core::localized("GEO_TAG_SKIP"));
        skip->setTitleColor(ui::Color::fromBytes(90, 90, 90));
        skip->titleLabel()->setFont(Gotham::gothamBookWithSize(13));
        skip->accessibilityLabel = core::localized("GEO_TAG_SKIP");
        hint->addSubview(skip);
        // Ends 16 before the hint's right edge, matching the title's left inset: on a 320 wide
        // screen the hint is 280 wide and the button spans x 174 to 264, clear of the skip button,
        // which ends at 160.
        auto close = titledButton({w - 40 - 106, 128, 90, 36}, "GOT_IT", "map_track_button_bg.png");
        hint->addSubview(close);
        view->addSubview(hint);

        if (auto screen = nibOwner<RLLocalPreviewNewMapControllerViewController>(owner)) {
            // Every load from the interface file starts in car mode.
            setTrackMode(TrackMode::Car);
            screen->map = map;
            screen->backBtn = back;
            screen->startBtn = start;
            screen->trackView = panel;
            screen->stopBtn = stop;
            screen->selectWhiteBg = marker;
            screen->walkBtn = walk;
            screen->carBtn = car;
            screen->geoView = hint;
            screen->geoSkipButton = skip;
            screen->geoCloseButton = close;
            using S = RLLocalPreviewNewMapControllerViewController;
            back->addTarget(screen, &S::onBack, ui::ControlEventTouchUpInside);
            start->addTarget(screen, &S::onStart, ui::ControlEventTouchUpInside);
            stop->addTarget(screen, &S::onStop, ui::ControlEventTouchUpInside);
            // Walk and car share one handler; onSwitch goes by the current mode, not by the
            // sender.
            walk->addTarget(screen, &S::onSwitch, ui::ControlEventTouchUpInside);
            car->addTarget(screen, &S::onSwitch, ui::ControlEventTouchUpInside);
            skip->addTarget(screen, &S::geoSkip, ui::ControlEventTouchUpInside);
            close->addTarget(screen, &S::geoDismiss, ui::ControlEventTouchUpInside);
        }
        return {ui::Value(view)};
    });
}

void RLLocalPreviewNewMapControllerViewController::registerClasses() {
    // Both nibs are registered along with the classes, because the makers below load their screens
    // from them by name.
    registerNib(kNibLocal);
    registerNib(kNibRemote);
    auto& registry = ui::ClassRegistry::shared();
    registry
        .registerClass<RLLocalPreviewNewMapControllerViewController, OstraViewControllerBase>(
            kClassName, [] { return initWithDefaultView(); })
        .receive<std::shared_ptr<OstraTrip>>("trip", [](RLLocalPreviewNewMapControllerViewController& s,
                                                        std::shared_ptr<OstraTrip> t) { s.setTrip(std::move(t)); })
        .receive<uint64_t>("tripId", [](RLLocalPreviewNewMapControllerViewController& s, uint64_t id) { s.showUploadedTripWithId(id); });
    registry
        .registerClass<RLRemotePreviewNewMapController, OstraViewControllerBase>(
            RLRemotePreviewNewMapController::kClassName,
            [] { return RLRemotePreviewNewMapController::initWithDefaultView(); })
        .receive<std::shared_ptr<OstraTrip>>(
            "trip", [](RLRemotePreviewNewMapController& s, std::shared_ptr<OstraTrip> t) { s.setTrip(std::move(t)); })
        .receive<uint64_t>("tripId", [](RLRemotePreviewNewMapController& s, uint64_t id) { s.showUploadedTripWithId(id); });
}

// ---- Mode and trip ----

RLLocalPreviewNewMapControllerViewController::TrackMode RLLocalPreviewNewMapControllerViewController::trackMode() {
    // Any value other than 1 counts as car, including the initial 0.
    return sharedMode().get() == 1 ? TrackMode::Walk : TrackMode::Car;
}

// Changes only the stored mode. The buttons need drawMode, and a running recorder needs its filter
// and accuracy set again, as onSwitch does.
void RLLocalPreviewNewMapControllerViewController::setTrackMode(TrackMode mode) {
    sharedMode().set(static_cast<int>(mode));
}

// A set trip wins over the current one, also while it is only the shell of a read in progress.
std::shared_ptr<OstraTrip> RLLocalPreviewNewMapControllerViewController::trip() const {
    return trip_ ? trip_ : OstraModel::sharedInstance()->currentTripInfo();
}


void RLLocalPreviewNewMapControllerViewController::showUploadedTripWithId(uint64_t tripId) {
    // The read may finish after the screen is closed; the weak pointer lets it go and drops the
    // late answer.
    std::weak_ptr<RLLocalPreviewNewMapControllerViewController> weak = sharedAs<RLLocalPreviewNewMapControllerViewController>();
    trip_ = previewmap::loadUploadedTrip(tripId, [weak](std::shared_ptr<OstraTrip> read) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->trip_ = std::move(read);
        screen->uploadedTripDidLoad();
    });
}

void RLLocalPreviewNewMapControllerViewController::uploadedTripDidLoad() {
    // Without a view there is nothing to redraw yet; viewDidLoad will draw the trip that has
    // arrived.
    if (isViewLoaded()) updateMap();
}

// ---- The map ----

void RLLocalPreviewNewMapControllerViewController::updateMap() {
    // mapOpened_ is passed by reference and set at the first drawing with points, so later redraws
    // leave the region alone.
    if (map) previewmap::showTripPoints(*map, trip(), mapOpened_);
}

void RLLocalPreviewNewMapControllerViewController::newItemAdded(const core::Notification&) { updateMap(); }

void RLLocalPreviewNewMapControllerViewController::updateMapWithLocation(
    const std::shared_ptr<OstraGMapUserLocation>& userLocation) {
    if (!map || !userLocation) return;
    map->moveToCenter(userLocation->coordinate(), kSpan);
    // Only the first position moves the map; later ones leave it where the user put it.
    map->setOwner(nullptr);
}

// ---- Loading and appearing ----

void RLLocalPreviewNewMapControllerViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    showNavigationBar = false;
    // Moves the English title 35 to the right, past the route mark in the button's picture, and 2
    // down.
    if (!Gotham::chineseInterface() && startBtn) startBtn->contentEdgeInsets = {2, 35, 0, 0};
    if (map) {
        // Must come before startCustomLocate below, so that the first position finds its receiver.
        map->setOwner(std::static_pointer_cast<OstraMapDelegate>(self()));
        map->setNewMapUI(true);
    }
    // Needed even for the default car mode: the nib gives the mode buttons no pictures and leaves
    // the marker under walk.
    drawMode(trackMode());
    updateMap();
    if (map) map->startCustomLocate();
}

void RLLocalPreviewNewMapControllerViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    ui::Application::sharedApplication()->setStatusBarHidden(
        false, animated ? ui::StatusBarAnimation::Fade : ui::StatusBarAnimation::None);
}

void RLLocalPreviewNewMapControllerViewController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    OstraNotificationCenter::sharedInstance()->addListener(self(), V_NEW_ITEM_ADDED,
                                                           &RLLocalPreviewNewMapControllerViewController::newItemAdded);
    // A track may already be running when the screen appears, started here or on an earlier
    // screen. The panel is then put in place at once, without the slide and without starting the
    // recorder again.
    auto recorder = OstraLocationService::sharedInstance();
    const double width = view()->frame().width();
    if (recorder->isTracking()) {
        auto panel = trackView->frame();
        trackView->setFrame({0, panel.y(), panel.width(), panel.height()});
        trackView->setHidden(false);
        auto start = startBtn->frame();
        // The same resting place slideInTrackPanel uses, so onStop can slide the button back from
        // there.
        startBtn->setFrame({2 * width, start.y(), start.width(), start.height()});
        // What is drawn is what runs: the next switch and start go on from it.
        const TrackMode running = recorder->filter() > kWalk.filter ? TrackMode::Car : TrackMode::Walk;
        // Loading the nib has set the shared mode to car. A filter above the walking one means
        // car, anything else walk; without this step a running walk track would be shown as car,
        // and the next switch would go the wrong way.
        setTrackMode(running);
        drawMode(running);
    } else {
        startBtn->setHidden(false);
    }
}

// Draws the given mode and does not touch the stored one, so callers set that themselves. It also
// places the marker without animation.
void RLLocalPreviewNewMapControllerViewController::drawMode(TrackMode mode) {
    if (!walkBtn || !carBtn || !selectWhiteBg) return;
    const bool walk = mode == TrackMode::Walk;
    const char* walkImage = walk ? "map_track_switch_walk.png" : "map_track_switch_walk_normal.png";
    const char* carImage = walk ? "map_track_switch_car_normal.png" : "map_track_switch_car.png";
    walkBtn->setImage(ui::imageNamed(walkImage));
    // The highlighted picture is the same as the normal one, so a press doesn't change the
    // button's look before the mode does.
    walkBtn->setImage(ui::imageNamed(walkImage), ui::ControlStateHighlighted);
    carBtn->setImage(ui::imageNamed(carImage));
    carBtn->setImage(ui::imageNamed(carImage), ui::ControlStateHighlighted);
    auto marker = selectWhiteBg->frame();
    const double centerX = (walk ? walkBtn : carBtn)->frame().midX();
    // Centres the marker on the active button. On a 320 wide screen walk has its middle at 200, so
    // the 56 wide marker goes to x 172; for car the middle is 264 and x is 236.
    selectWhiteBg->setFrame({centerX - marker.width() / 2, marker.y(), marker.width(), marker.height()});
}

// ---- Starting and stopping ----

void RLLocalPreviewNewMapControllerViewController::onStart() {
    RL_ASSERT_MAIN_THREAD();
    auto t = trip();
    // Only the current trip is asked for a name, and only while it isn't marked for upload.
    // mgrPopupOK sets that mark before calling back, so the second pass gets beyond this point.
    if (t && !t->shouldUpload && t->isCurrentTrip()) {
        // The trip gets its name first; the sheet's answer starts again.
        auto sheet = ScreenByName::make(
            "RLTripEditCreateViewController",
            {{"trip", ui::Value(t)},
             {"delegate", ui::Value(std::static_pointer_cast<RLTripEditCreateViewControllerDelegate>(self()))}},
            kClassName);
        // The sheet is made by class name and can turn out to be another type; such a screen is
        // presented the ordinary way, and null shows nothing.
        if (auto named = std::dynamic_pointer_cast<RLTripEditCreateViewController>(sheet))
            named->showInController(self());
        else if (sheet)
            presentViewController(sheet, true);
        return;
    }
    if (geoView && OstraModel::sharedInstance()->showGeoTagReminder()) {
        // Unhidden before the animation, since a fade on a hidden view would not be seen.
        geoView->setHidden(false);
        ui::View::animate(kSlide, [hint = geoView] { hint->setAlpha(1); });
        // The start waits here for the hint's close button; geoDismiss goes on with the panel.
        return;
    }
    slideInTrackPanel();
}

// Swaps the start button for the track panel, then starts the recording when the slide has ended.
// Both onStart and geoDismiss end here.
void RLLocalPreviewNewMapControllerViewController::slideInTrackPanel() {
    trackView->setHidden(false);
    const double width = view()->frame().width();
    std::weak_ptr<RLLocalPreviewNewMapControllerViewController> weak = self();
    ui::View::animate(
        kSlide,
        [start = startBtn, panel = trackView, width] {
            auto s = start->frame();
            // On a 320 wide screen the button goes to x 640, well past the right edge, while the
            // panel moves from -320 to 0.
            start->setFrame({2 * width, s.y(), s.width(), s.height()});
            auto p = panel->frame();
            panel->setFrame({0, p.y(), p.width(), p.height()});
        },
        [weak](bool) {
            // A screen released during the slide starts no track.
            if (auto screen = weak.lock()) screen->startTrack();
        });
}

void RLLocalPreviewNewMapControllerViewController::geoSkip() {
    // The button's selected state is the only record of the choice; it takes effect when
    // geoDismiss reads it.
    if (geoSkipButton) geoSkipButton->setSelected(!geoSkipButton->isSelected());
}

void RLLocalPreviewNewMapControllerViewController::geoDismiss() {
    // Read on closing, so the user can tick and untick freely before that.
    if (geoSkipButton && geoSkipButton->isSelected()) OstraModel::sharedInstance()->skipGeoTagReminderForever();
    if (geoView)
        ui::View::animate(
            kSlide, [hint = geoView] { hint->setAlpha(0); }, [hint = geoView](bool) { hint->setHidden(true); });
    // Doesn't wait for the fade: the hint goes out while the panel comes in.
    slideInTrackPanel();
}

// Runs when the panel is in place. The button already lies outside the view; hiding it as well is
// undone by onStop.
void RLLocalPreviewNewMapControllerViewController::startTrack() {
    startBtn->setHidden(true);
    const ModeSettings settings = settingsFor(trackMode());
    auto recorder = OstraLocationService::sharedInstance();
    // Filter and accuracy go in before startTrack so the track begins with the mode's own
    // settings. The filter also tells viewDidAppear later which mode is running.
    recorder->setFilter(settings.filter);
    recorder->setAccurancy(settings.accuracy);
    recorder->startTrack();
}

// The reverse of slideInTrackPanel, except that the recorder stops at once, before the slide.
void RLLocalPreviewNewMapControllerViewController::onStop() {
    OstraLocationService::sharedInstance()->stopTrack();
    // startTrack hid the button, so it has to be visible again before it slides back to kStartX.
    startBtn->setHidden(false);
    const double width = view()->frame().width();
    ui::View::animate(
        kSlide,
        [start = startBtn, panel = trackView, width] {
            auto s = start->frame();
            start->setFrame({kStartX, s.y(), s.width(), s.height()});
            auto p = panel->frame();
            panel->setFrame({-width, p.y(), p.width(), p.height()});
        },
        [panel = trackView](bool) { panel->setHidden(true); });
}

void RLLocalPreviewNewMapControllerViewController::onSwitch() {
    // Flips the mode whichever of the two buttons was tapped: from walk to car, and from anything
    // else to walk.
    const TrackMode next = trackMode() == TrackMode::Walk ? TrackMode::Car : TrackMode::Walk;
    // The mode is stored before the slide, so another tap during it already flips from the new
    // mode. The recorder follows only when the slide has ended.
    setTrackMode(next);
    auto target = next == TrackMode::Walk ? walkBtn : carBtn;
    std::weak_ptr<RLLocalPreviewNewMapControllerViewController> weak = self();
    ui::View::animate(
        kSlide,
        [marker = selectWhiteBg, target] {
            auto m = marker->frame();
            marker->setFrame({target->frame().midX() - m.width() / 2, m.y(), m.width(), m.height()});
        },
        [weak, next](bool) {
            auto screen = weak.lock();
            if (!screen) return;
            // Swaps the pictures after the marker has arrived. It computes the same x as the slide
            // did, so the marker doesn't jump.
            screen->drawMode(next);
            const ModeSettings settings = settingsFor(next);
            auto recorder = OstraLocationService::sharedInstance();
            recorder->setFilter(settings.filter);
            recorder->setAccurancy(settings.accuracy);
            // Called after both settings are in, so the recorder changes over with the new values.
            recorder->changeTrack();
            const bool car = next == TrackMode::Car;
            ui::Toast::show(core::localized(car ? "CHANGE_BY_CAR" : "CHANGE_BY_WALK"), ui::ToastPosition::Center,
                            ui::Toast::kDefaultDurationMs);
            // The event names (track; by car or on foot) are fixed and not localized, so the
            // counts don't split by interface language.
            screen->trackEvent("轨迹", car ? "乘车" : "步行", Json::object());
        });
}

// ---- The create sheet's answers ----

void RLLocalPreviewNewMapControllerViewController::mgrPopupOK() {
    // The mark has to be set before onStart below; otherwise onStart would open the naming sheet
    // again.
    if (auto t = trip()) t->shouldUpload = true;
    // The upload check is an optional service hook and is skipped when none is installed.
    if (const auto& check = OstraModelServices::shared().syncTimeToCheck) check();
    onStart();
}

// A declined sheet doesn't call onStart, so nothing new begins, and a track that is already
// running is stopped.
void RLLocalPreviewNewMapControllerViewController::mgrPopupCancel() {
    auto recorder = OstraLocationService::sharedInstance();
    if (recorder->isTracking()) recorder->stopTrack();
}

void RLLocalPreviewNewMapControllerViewController::onBack() {
    // Outside a navigation controller the back button does nothing. The bar is hidden before the
    // pop, and neither step is animated.
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(true, false);
        nav->popViewControllerAnimated(false);
    }
}

// ---- The uploaded trip's screen ----

void RLRemotePreviewNewMapController::viewDidLoad() {
    RLLocalPreviewNewMapControllerViewController::viewDidLoad();
    if (!map) return;
    // The base class started locating at its end, so the stop has to follow it. The uploaded
    // trip's map is centred on the trip and not on the user.
    map->stopCustomLocate();
    centreOnLatestWaypoint();
}

void RLRemotePreviewNewMapController::uploadedTripDidLoad() {
    // The base redraw comes first: with the first points it zooms to the route, which would
    // otherwise replace the centring below.
    RLLocalPreviewNewMapControllerViewController::uploadedTripDidLoad();
    if (isViewLoaded()) centreOnLatestWaypoint();
}

void RLRemotePreviewNewMapController::centreOnLatestWaypoint() {
    // Uses trip(), so without a set trip the current one is centred, unlike in
    // RLRemotePreviewMapController. A trip with no latest waypoint, such as a shell still being
    // read, leaves the map where it is.
    if (auto t = trip())
        if (auto latest = t->latestWaypoint()) map->moveToCenter(latest->coordinate(), kSpan);
}
