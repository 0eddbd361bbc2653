/*
 * Turns one position fix into a strip of category tabs, each with its own page, in steps that run
 * one after another. loadModel waits for a position, _load asks the service about experiences
 * there, and experienceAnswered hands the result to updateUI, which trims the strip before it
 * makes one page per remaining item. The steps share coord, hasExperience, modelLoaded and
 * childrenBuilt: coord must be valid before the request, and modelLoaded must be true before pages
 * are made. The callbacks of the request and the timers hold the screen weakly, so it may go away
 * between any two steps.
 */
#include "app/destination/RLPhoneDestinationNearbyViewController.h"

#include "app/category/UIView+RLPosition.h"
#include "app/destination/DestinationScenes.h"
#include "app/map/MarsCoordinate.h"
#include "app/net/RLInterfaceManager.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/RLSlideTabBar.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {
// These names serve both for the registration in registerClass and for making the pages in
// loadChildViewControllers.
constexpr const char* kNearbyGridScene = "RLPhoneDestinationMyNearbyCollectionViewController";
constexpr const char* kNearbyExperienceScene = "RLPhoneDestinationExperienceViewController";
// The strip's items in order; the last is the experience tab.
constexpr const char* kNearbyItemKeys[] = {"DESTINATION_FILTER_ALL",        "DESTINATION_FILTER_ATTRACTION",
                                           "DESTINATION_FILTER_HOTEL",      "DESTINATION_FILTER_RESTAURANT",
                                           "DESTINATION_FILTER_ACTIVITY",   "DESTINATION_FILTER_SHOPPING",
                                           "DEST_EXPLORE_EXPERIENCE"};
// Positions in kNearbyItemKeys, which getPOIType also follows by number. Reordering the strip
// means changing the titles, these two constants and that switch together.
constexpr size_t kNearbyMallItem = 5;
constexpr size_t kNearbyExperienceItem = 6;
}  // namespace

std::shared_ptr<RLPhoneDestinationNearbyViewController> RLPhoneDestinationNearbyViewController::create() {
    registerClass();
    return destination::makeScene<RLPhoneDestinationNearbyViewController>();
}

// The static local runs the lambda on the first call alone, so create() can call this each time
// without registering the scenes twice.
void RLPhoneDestinationNearbyViewController::registerClass() {
    static const bool done = [] {
        destination::registerOlderScene<RLPhoneDestinationNearbyViewController>();
        destination::registerSceneOfClass(kNearbyGridScene);
        destination::registerSceneOfClass(kNearbyExperienceScene);
        return true;
    }();
    (void)done;
}

// The numbers do not rise with the tab order: item 2 gives 10 while item 3 gives 5. Item 0 and any
// index outside 1 to 5 give 0, the value passed for the tab of all categories.
int RLPhoneDestinationNearbyViewController::getPOIType(int index) {
    switch (index) {
    case 1:
        return 11;
    case 2:
        return 10;
    case 3:
        return 5;
    case 4:
        return 21;
    case 5:
        return 6;
    default:
        return 0;
    }
}

// Builds by hand what a storyboard would otherwise supply. The root is 64 points shorter than the
// screen, so a 667-point screen gives a 603-point root: 40 for the strip and 563 for the pages.
void RLPhoneDestinationNearbyViewController::loadView() {
    const auto size = ui::Screen::mainScreen().bounds().size;
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height - 64));
    root->setBackgroundColor(gfx::RGB(251, 247, 237));
    auto bar = std::make_shared<RLSlideTabBar>(ui::Rect(0, 0, size.width, kTabBarHeight));
    bar->setBackgroundColor(gfx::Color::white());
    bar->scrollView = ui::ScrollView::create(bar->bounds());
    bar->scrollView->showsHorizontalScrollIndicator = false;
    bar->addSubview(bar->scrollView);
    size_t index = 0;
    for (const char* key : kNearbyItemKeys) {
        auto item = ui::Button::create(ui::Rect(0, 4, kItemWidth, kTabBarHeight - 8));
        item->setTitle(core::localized(key), ui::ControlStateNormal);
        item->setTitleColor(gfx::Color::white(), ui::ControlStateSelected);
        item->titleLabel()->setFont(gfx::Font::systemFontOfSize(14));
        // Wide enough for its title (English names are longer).
        const double titleWidth = item->titleLabel()->sizeThatFits(ui::Size(400, kTabBarHeight)).width;
        // The width is the title plus 24 points, but at least kItemWidth: a 30-point title gives
        // 54 and is raised to 64, a 70-point title gives 94.
        RLPosition::setFrameWidth(item, std::max(kItemWidth, titleWidth + 24));
        bar->scrollView->addSubview(item);
        // These two buttons are kept because configSlideTabbar later removes one and moves the
        // other.
        if (index == kNearbyMallItem) btnMall = item;
        if (index == kNearbyExperienceItem) btnExperience = item;
        ++index;
    }
    // Called by hand because the bar does not come from a nib, and after the loop so that the
    // items are already in its scroll view.
    bar->awakeFromNib();
    tabBar = bar;
    scrollView = ui::ScrollView::create(ui::Rect(0, kTabBarHeight, size.width, root->bounds().height() - kTabBarHeight));
    scrollView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    scrollView->pagingEnabled = true;
    scrollView->showsHorizontalScrollIndicator = false;
    root->addSubview(bar);
    root->addSubview(scrollView);
    setView(root);
}

void RLPhoneDestinationNearbyViewController::viewDidLoad() {
    RLTabBarController::viewDidLoad();
    setOstraTitle(core::localized("DEST_MYNEARBY"));
    // Overwrites any position set before the view loaded, so a later loadModel waits for the
    // location source.
    coord = geo::kCoordinateInvalid;
    navigationItem()->setRightBarButtonItem(nullptr);
}

// ---- Position and the experience question ----

void RLPhoneDestinationNearbyViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    // With a valid position the request goes out at once; otherwise this screen becomes a listener
    // and locationManager continues the work.
    if (geo::CoordinateIsValid(coord)) {
        _load();
        return;
    }
    RoamlightLocationManager::sharedInstance()->addListener(sharedAs<RLPhoneDestinationNearbyViewController>());
}

void RLPhoneDestinationNearbyViewController::stopListening() {
    RoamlightLocationManager::sharedInstance()->removeListener(sharedAs<RLPhoneDestinationNearbyViewController>());
}

void RLPhoneDestinationNearbyViewController::locationManager(RoamlightLocationManager&,
                                                             const geo::Location& updateLocation) {
    // The first fix is enough.
    if (geo::CoordinateIsValid(coord)) return;
    // The position is converted once, here, so the request and the pages use the same datum. It
    // must be stored before _load, which writes it into the path, and from then on the check above
    // turns further fixes away.
    coord = MarsCoordinateFromWGS84(updateLocation.coordinate);
    stopListening();
    _load();
}

void RLPhoneDestinationNearbyViewController::locationManagerUpdateFailed(RoamlightLocationManager&) {
    ui::Toast::show(core::localized("DESTINATION_GET_LOCATION_FAILED"), ui::ToastPosition::Center);
    // coord stays invalid after a failure, so a later loadModel would listen again.
    stopListening();
    hideWVProgressHUD();
    std::weak_ptr<RLPhoneDestinationNearbyViewController> weak = sharedAs<RLPhoneDestinationNearbyViewController>();
    // Held weakly: a screen already gone is not popped, nor is the one over it.
    core::dispatchAfter(kPopDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        auto nav = self->navigationController();
        // If another screen was pushed during the delay, the top is no longer this one and the
        // stack is left alone.
        if (nav && nav->topViewController() == self) nav->popViewControllerAnimated(true);
    });
}

// Needs a valid coord. The success handler may run more than once, for a stored and then a fresh
// answer, and experienceAnswered copes with that.
void RLPhoneDestinationNearbyViewController::_load() {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<RLPhoneDestinationNearbyViewController> weak = sharedAs<RLPhoneDestinationNearbyViewController>();
    const std::string path = core::format("hasexperience/?latitude=%f&longitude=%f", coord.latitude, coord.longitude);
    RLInterfaceManager::shared()->get(
        path, Json::object(),
        [weak](const auto&, Json& json) {
            auto self = weak.lock();
            if (!self) return;
            // Three outcomes are kept apart: true, false, and empty when the answer is no object
            // or lacks the field. An empty one leaves hasExperience as it was.
            std::optional<bool> answer;
            if (json.is_object() && core::field(json, "has_experience")) answer = core::boolValue(json, "has_experience");
            self->experienceAnswered(answer, false);
        },
        [weak](const std::optional<std::string>&, const std::optional<core::Error>&) {
            if (auto self = weak.lock()) self->experienceAnswered(false, true);
        });
}

void RLPhoneDestinationNearbyViewController::experienceAnswered(std::optional<bool> answer, bool failed) {
    // Set on failure too, since loadChildViewControllers hides the strip and makes no pages while
    // it is false.
    modelLoaded = true;
    if (failed) ui::Toast::show(core::localized("LOCATION_GOT_FAILED"), ui::ToastPosition::Center);
    // The tabs are built once; a later answer (fresh after stored) keeps them.
    if (childrenBuilt) return;
    hasExperience = failed ? false : answer.value_or(hasExperience);
    updateUI();
}

void RLPhoneDestinationNearbyViewController::viewDidDisappear(bool animated) {
    RLTabBarController::viewDidDisappear(animated);
    // The source holds its listeners: let go while no position is needed
    // (the next appearance asks again).
    if (!geo::CoordinateIsValid(coord)) stopListening();
}

// ---- Tabs ----

void RLPhoneDestinationNearbyViewController::updateUI() {
    // The strip is trimmed first because loadChildViewControllers takes its page count from the
    // items left on it.
    configSlideTabbar();
    loadChildViewControllers();
    std::weak_ptr<RLPhoneDestinationNearbyViewController> weak = sharedAs<RLPhoneDestinationNearbyViewController>();
    core::dispatchAfter(kFirstTabDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->loadChildViews(0);
        // The stored index is moved off 0 first, so that 0 differs from it when setSelectedIndex
        // runs.
        self->selectedIndex = -1;
        self->setSelectedIndex(0);
        self->updateChildAppearance();
        self->hideWVProgressHUD();
    });
}

void RLPhoneDestinationNearbyViewController::configSlideTabbar() {
    auto bar = std::dynamic_pointer_cast<RLSlideTabBar>(tabBar);
    // Nothing to do when experiences exist or the button has already gone, which makes a second
    // call harmless.
    if (!bar || hasExperience || !btnExperience) return;
    bar->removeItem(btnExperience);
    btnExperience.reset();
    resetScrollView();
    if (btnMall && bar->scrollView) {
        // The right end is that of the content or of the visible strip, whichever is further. With
        // 400 points of content in a 375-point strip, a 64-point button and the 15-point margin, x
        // is 400 - 15 - 64 = 321; with 300 points of content it is 375 - 15 - 64 = 296.
        const double right = std::max(bar->scrollView->contentSize().width, bar->scrollView->frame().width());
        RLPosition::setFrameX(btnMall, right - RLSlideTabBar::kMargin - btnMall->frame().width());
    }
}

// Safe to call repeatedly: before the answer it hides the strip, and after the first build it just
// shows it.
void RLPhoneDestinationNearbyViewController::loadChildViewControllers() {
    RL_ASSERT_MAIN_THREAD();
    if (!tabBar) return;
    if (!modelLoaded) {
        tabBar->setHidden(true);
        return;
    }
    tabBar->setHidden(false);
    if (childrenBuilt) return;
    childrenBuilt = true;
    auto self = sharedAs<RLPhoneDestinationNearbyViewController>();
    // Seven with experiences, six once configSlideTabbar has removed that item. Page i belongs to
    // item i, so the two counts have to agree.
    const int count = tabBar->itemCount();
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<ui::ViewController> child;
        if (hasExperience && i == count - 1) {
            child = shell::screenOrPlaceholder(kNearbyExperienceScene, {{"coord", ui::Value(coord)}},
                                               core::localized("DEST_EXPLORE_EXPERIENCE"));
        } else {
            // Keeps the title lookup at or below the shopping item, so a grid page cannot take the
            // experience title.
            const auto key = static_cast<size_t>(std::min(i, static_cast<int>(kNearbyMallItem)));
            child = shell::screenOrPlaceholder(kNearbyGridScene,
                                               {{"centerCoord", ui::Value(coord)}, {"type", ui::Value(getPOIType(i))}},
                                               core::localized(kNearbyItemKeys[key]));
        }
        // A page keeps its tab's place even when its screen makes nothing.
        if (!child) child = RLPlaceholderViewController::forClass(kNearbyGridScene, core::localized("DEST_MYNEARBY"));
        addChildViewController(child);
        child->didMoveToParentViewController(self);
        if (hasExperience && i == count - 1) break;
    }
    resetScrollView();
}

void RLPhoneDestinationNearbyViewController::tabBarDidSelectIndex(RLTabBar& bar, int index) {
    // The base goes first, so the child appearance is updated from the new selection.
    RLTabBarController::tabBarDidSelectIndex(bar, index);
    updateChildAppearance();
}

void RLPhoneDestinationNearbyViewController::scrollViewDidScroll(ui::ScrollView& scroll) {
    RLTabBarController::scrollViewDidScroll(scroll);
    updateChildAppearance();
}
