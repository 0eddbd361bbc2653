/*
 * Works out the name a screen reports under, records its coming and going, and answers small
 * questions for the screen bases. The functions keep no state of their own: they read the class
 * registry and the app model and write to the crash reporter and analytics.
 */
#include "app/shell/ShellSupport.h"

#include "app/model/OstraModel.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLViewController.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/CrashReporter.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace shell {

std::string classNameOf(const ui::ViewController& controller) {
    auto& registry = ui::ClassRegistry::shared();
    auto self = std::const_pointer_cast<ui::ViewController>(controller.sharedAs<ui::ViewController>());
    std::string registered = registry.classNameOf(self);
    // The registry's answer counts only if it is itself a registered name; otherwise the screen's
    // own className() is used.
    if (registry.isRegistered(registered)) return registered;
    return controller.className();
}

std::string classNameOf(const std::shared_ptr<ui::ViewController>& controller) {
    return controller ? classNameOf(*controller) : std::string("nil");
}

void recordScreen(const std::string& className, ScreenEvent event, PageReport page) {
    if (event == ScreenEvent::Appeared) {
        outside::CrashReporter::setObjectValue(className, "current_view_controller");
        if (page == PageReport::Report) outside::Analytics::beginLogPageView(className);
    } else {
        outside::CrashReporter::setObjectValue(className, "last_view_controller");
        if (page == PageReport::Report) outside::Analytics::endLogPageView(className);
    }
}

bool isRootScreenOrItsTab(const ui::ViewController& controller) {
    // Asks for an existing model, so without one the answer is simply false.
    auto model = OstraModel::existingInstance();
    if (!model || !model->rootNavigationController) return false;
    const auto& stack = model->rootNavigationController->viewControllers();
    if (stack.empty()) return false;
    const auto& root = stack.front();
    // Only a direct child of the root matches; a screen nested deeper inside a tab does not.
    return root.get() == &controller || controller.parentViewController() == root;
}

void tellViewDidShown(const std::shared_ptr<ui::ViewController>& controller) {
    // The two bases are tried in turn, and a null controller fails both casts.
    if (auto older = std::dynamic_pointer_cast<OstraViewControllerBase>(controller))
        older->viewDidShown();
    else if (auto newer = std::dynamic_pointer_cast<RLViewController>(controller))
        newer->viewDidShown();
}

}  // namespace shell
