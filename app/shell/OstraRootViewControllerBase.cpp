/*
 * Lends a screen the title and navigation item of the controller at the bottom of the root
 * navigation stack; the three accessors go through rootScreen and accept its nullptr.
 */
#include "app/shell/OstraRootViewControllerBase.h"

#include "app/model/OstraModel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

std::shared_ptr<ui::ViewController> OstraRootViewControllerBase::rootScreen() {
    auto model = OstraModel::existingInstance();
    if (!model || !model->rootNavigationController) return nullptr;
    const auto& stack = model->rootNavigationController->viewControllers();
    // front() is the bottom of the stack, so screens pushed later do not change whose title is
    // used.
    return stack.empty() ? nullptr : stack.front();
}

std::string OstraRootViewControllerBase::navigationTitle() const {
    auto root = rootScreen();
    return root ? root->title() : std::string();
}

void OstraRootViewControllerBase::setNavigationTitle(const std::string& title) {
    if (auto root = rootScreen()) root->setTitle(title);
}

std::shared_ptr<ui::NavigationItem> OstraRootViewControllerBase::vNavigationItem() const {
    auto root = rootScreen();
    return root ? root->navigationItem() : nullptr;
}
