/*
 * Makes tablet screens, hands values to them and shows them in the side panel. registerPadClasses
 * has to run first, since makeScreen finds its scenes in the storyboards defined there and
 * handOver finds its setters in the class registry filled there. A screen usually passes from
 * makeScreen through handOver to a push or to openInLeftPanel, which wraps it in a navigation
 * stack. Scenes without a usable registered class fall back to a titled placeholder, which
 * handOver skips.
 */
#include "app/pad/PadStoryboards.h"

#include <algorithm>

#include "app/model/OstraModel.h"
#include "app/pad/PadBoard.h"
#include "app/pad/RLPadNavigationController.h"
#include "app/pad/RLPadShareTripViewControllers.h"
#include "app/pad/RLPadShareViewControllers.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/RLViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr const char* kPadLog = "pad";

}  // namespace

namespace padboard {

// The registry is asked when the scene is made, not when this function runs. That matters because
// registerPadClasses defines the storyboards before it registers the screens. The strings are
// captured by value, so the factory may outlive the caller's arguments.
ui::Storyboard::SceneFactory sceneOrPlaceholder(const std::string& className, const std::string& titleKey) {
    return [className, titleKey]() -> std::shared_ptr<ui::ViewController> {
        if (ui::ClassRegistry::shared().isRegistered(className) && ui::ClassRegistry::shared().hasFactory(className))
            return ui::ClassRegistry::shared().make<ui::ViewController>(className);
        return RLPlaceholderViewController::forClass(className, core::localized(titleKey));
    };
}

}  // namespace padboard

namespace pad {

// Index 2 gives "RLTabBarEmbedSegue_2"; the prefix must stay in step with kTabEmbedSegueFormat.
std::string tabEmbedSegue(int index) { return "RLTabBarEmbedSegue_" + std::to_string(index); }

void registerPadClasses() {
    RL_ASSERT_MAIN_THREAD();
    padboard::defineMainStoryboard();
    padboard::defineTripEditStoryboard();
    padboard::registerScreens();
}

std::shared_ptr<ui::ViewController> makeScreen(const std::string& identifier) {
    auto board = ui::Storyboard::storyboardWithName(kMainStoryboard);
    return board ? board->instantiateViewControllerWithIdentifier(identifier) : nullptr;
}

void handOver(const std::shared_ptr<ui::ViewController>& screen, const std::string& key, const ui::Value& value) {
    // Leaves before the registry is asked, so a placeholder does not fill the log with refused
    // keys.
    if (!screen || std::dynamic_pointer_cast<RLPlaceholderViewController>(screen)) return;
    core::logIfFailed(ui::ClassRegistry::shared().setValueForKey(screen, key, value), kPadLog,
                      "handing " + key + " to " + screen->className());
}

bool opensInLeftPanel(const ui::ViewController& screen) {
    // The casts also accept subclasses of these three classes.
    return dynamic_cast<const RLPadShareSelectViewController*>(&screen) ||
           dynamic_cast<const RLPadShareComposeViewController*>(&screen) ||
           dynamic_cast<const RLPadTripShareComposePhotoViewController*>(&screen);
}

bool openInLeftPanel(const std::shared_ptr<ui::ViewController>& host, const std::shared_ptr<ui::ViewController>& screen) {
    auto frame = std::dynamic_pointer_cast<RLViewController>(host);
    // leftPanelEmbedView is a weak reference, so an expired one means this host has no panel. The
    // fallback is the first controller of the outer stack, not the one currently on top.
    if (!frame || frame->leftPanelEmbedView.expired()) {
        auto outer = OstraModel::sharedInstance()->rootNavigationController;
        frame = outer && !outer->viewControllers().empty()
                    ? std::dynamic_pointer_cast<RLViewController>(outer->viewControllers().front())
                    : nullptr;
    }
    // Nothing has been changed up to here, so a false result leaves an open panel as it was.
    if (!frame || frame->leftPanelEmbedView.expired() || !screen) return false;
    if (frame->isLeftPanelShown()) frame->hideLeftPanel(false);
    auto stack = RLPadNavigationController::create(screen);
    // Titled with a panel identifier, so that closing the panel drops it.
    stack->setTitle(kSegueTripShare);
    // The stack becomes a child of the frame before it is configured as panel content, and the
    // panel is shown only once that content is in place.
    frame->leftPanelWillShow();
    frame->addChildViewController(stack);
    stack->didMoveToParentViewController(frame);
    frame->configLeftPanelContentViewController(stack);
    frame->showLeftPanelViewAnimated(false);
    // The cover goes just below the panel, as showLeftPanel puts it.
    auto container = frame->leftPanelEmbedView.lock();
    const auto& subviews = frame->view()->subviews();
    auto at = std::find(subviews.begin(), subviews.end(), container);
    // With the panel at subview index 3, the cover is requested at 3 and the panel moves up to 4.
    // -1 is passed when the container is not a direct subview of the frame's view.
    frame->showCoverView(true, at == subviews.end() ? -1 : static_cast<int>(at - subviews.begin()));
    return true;
}

// Returns the bottom of the stack, not the visible screen: for [A, B] the result is A. An empty
// stack gives nullptr, and a null destination comes back as null.
std::shared_ptr<ui::ViewController> topOf(const std::shared_ptr<ui::ViewController>& destination) {
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(destination))
        return nav->viewControllers().empty() ? nullptr : nav->viewControllers().front();
    return destination;
}

}  // namespace pad
