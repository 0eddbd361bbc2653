/*
 * Remembers in the user defaults which tutorial pages were shown, and shows and removes the
 * overlays that carry them. A caller asks shouldDisplayPage, shows the overlay with
 * displayTutorialView and records it with pageDisplayed; showing an overlay does not record it by
 * itself. Overlays without a host live in windows kept in overlayWindows_, which the set-aside,
 * drop and dismiss methods all work on. A window set aside stays in that list while hidden, and
 * leaves it when dismissed or dropped.
 */
#include "app/shell/RLTutorialManager.h"

#include <algorithm>

#include "app/model/OstraModel.h"
#include "app/shell/ShellSupport.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Reset.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

namespace {

std::shared_ptr<RLTutorialManager>& tutorialManagerSlot() {
    // The slot is allocated once and never freed, so it stays valid during process exit. The reset
    // hook empties the pointer but keeps the slot, and the next shared() builds a new manager that
    // reads the defaults again.
    static auto& slot = *[] {
        auto* s = new std::shared_ptr<RLTutorialManager>();
        core::registerResetHook([s] { s->reset(); });
        return s;
    }();
    return slot;
}

}  // namespace

std::shared_ptr<RLTutorialManager> RLTutorialManager::shared() {
    RL_ASSERT_MAIN_THREAD();
    auto& slot = tutorialManagerSlot();
    if (!slot) slot = std::make_shared<RLTutorialManager>();
    return slot;
}

std::shared_ptr<RLTutorialManager> RLTutorialManager::existing() {
    RL_ASSERT_MAIN_THREAD();
    return tutorialManagerSlot();
}

RLTutorialManager::RLTutorialManager() {
    auto defaults = core::UserDefaults::standardUserDefaults();
    // Read before the write below: afterwards the flag is true, and a first launch could not be
    // told from a later one.
    hasInstalled_ = defaults->boolForKey(kHasInstalledKey);
    defaults->setBool(true, kHasInstalledKey);
    auto model = OstraModel::existingInstance();
    // Fixed for the life of this manager. Someone who signs in for the first time later in the run
    // leaves it false, which is what lets the afterLogin pages appear for them.
    hasRegistered_ = (model && model->currentUserInfo()) || defaults->boolForKey(kHasRegisteredKey);
    defaults->setBool(hasRegistered_, kHasRegisteredKey);
    defaults->synchronizeOrLog();
}

std::string RLTutorialManager::pageKey(const std::string& className, int page) {
    return core::format("%@_%@_%d_Key", className, "HasDisplayedTutorialPage", page);
}

bool RLTutorialManager::shouldDisplayPage(int page, const std::shared_ptr<ui::ViewController>& controller,
                                          bool afterLogin) {
    RL_ASSERT_MAIN_THREAD();
    if (core::Device::isPad()) return false;
    if (afterLogin) {
        auto model = OstraModel::existingInstance();
        if (hasRegistered_ || !model || !model->currentUserInfo()) return false;
    }
    return !hasDisplayed(page, controller);
}

bool RLTutorialManager::hasDisplayed(int page, const std::shared_ptr<ui::ViewController>& controller) {
    return core::UserDefaults::standardUserDefaults()->boolForKey(pageKey(shell::classNameOf(controller), page));
}

void RLTutorialManager::pageDisplayed(int page, const std::shared_ptr<ui::ViewController>& controller) {
    RL_ASSERT_MAIN_THREAD();
    auto defaults = core::UserDefaults::standardUserDefaults();
    defaults->setBool(true, pageKey(shell::classNameOf(controller), page));
    defaults->synchronizeOrLog();
}

void RLTutorialManager::displayTutorialView(const std::shared_ptr<ui::View>& overlay,
                                            const std::shared_ptr<ui::View>& host) {
    RL_ASSERT_MAIN_THREAD();
    if (!overlay) return;
    if (host) {
        host->addSubview(overlay);
    } else {
        ui::Rect frame(0, 0, 320, ui::Screen::mainScreen().bounds().height());
        auto window = ui::Window::create(frame);
        window->setBackgroundColor(ui::Color::clear());
        window->windowLevel = ui::WindowLevelStatusBar;
        window->addSubview(overlay);
        overlay->setFrame(window->bounds());
        // The list keeps the window alive; the local pointer ends with this method.
        overlayWindows_.push_back(window);
        window->makeKeyAndVisible();
    }
    overlay->userInteractionEnabled = true;
    overlay->setAlpha(0);
    ui::View::animate(kFadeSeconds, [overlay] { overlay->setAlpha(1); });
}

std::shared_ptr<ui::Window> RLTutorialManager::overlayWindow() const {
    return overlayWindows_.empty() ? nullptr : overlayWindows_.back();
}

void RLTutorialManager::setOverlaysAside(bool aside) {
    RL_ASSERT_MAIN_THREAD();
    // Oldest first, so on the way back the newest overlay's window is made key last.
    for (const auto& window : overlayWindows_) {
        if (aside)
            window->hide();
        else
            window->makeKeyAndVisible();
    }
}

void RLTutorialManager::dropOverlaysAside() {
    RL_ASSERT_MAIN_THREAD();
    auto aside = [](const std::shared_ptr<ui::Window>& window) { return window->isHidden(); };
    for (const auto& window : overlayWindows_)
        if (aside(window)) {
            // A copy, because removing an overlay changes the window's own list of subviews.
            const auto overlays = window->subviews();
            for (const auto& overlay : overlays) overlay->removeFromSuperview();
        }
    overlayWindows_.erase(std::remove_if(overlayWindows_.begin(), overlayWindows_.end(), aside), overlayWindows_.end());
}

bool RLTutorialManager::overlayOnScreen() const {
    return std::any_of(overlayWindows_.begin(), overlayWindows_.end(),
                       [](const std::shared_ptr<ui::Window>& window) { return !window->isHidden(); });
}

void RLTutorialManager::dismissTutorialView(const std::shared_ptr<ui::View>& overlay) {
    RL_ASSERT_MAIN_THREAD();
    if (!overlay) return;
    // A hint on its way out takes no more touches: the next tap goes to what lies under it.
    overlay->userInteractionEnabled = false;
    // Matches just a window this manager made for the overlay; a host view stays touchable.
    for (const auto& window : overlayWindows_)
        if (window == overlay->superview()) window->userInteractionEnabled = false;
    std::weak_ptr<ui::View> weakOverlay = overlay;
    ui::View::animate(
        kFadeSeconds, [overlay] { overlay->setAlpha(0); },
        [weakOverlay, weakSelf = weak_from_this()](bool) {
            auto overlay = weakOverlay.lock();
            auto self = weakSelf.lock();
            if (!overlay || !self) return;
            // The overlay's own window goes with it, whichever overlay came last.
            auto holder = overlay->superview();
            // The holder is read before this line, since the overlay has no superview afterwards.
            // For an overlay shown in a host the search finds no window, and the removal is all
            // that is done.
            overlay->removeFromSuperview();
            auto& windows = self->overlayWindows_;
            auto it = std::find_if(windows.begin(), windows.end(),
                                   [&](const std::shared_ptr<ui::Window>& w) { return w == holder; });
            if (it == windows.end()) return;
            // Copied out because erase invalidates the iterator, and hide still needs the window.
            auto window = *it;
            windows.erase(it);
            window->hide();
        });
}
