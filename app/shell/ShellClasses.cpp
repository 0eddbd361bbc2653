#include "app/shell/ShellClasses.h"

#include "app/shell/OstraFullScreenController.h"
#include "app/shell/OstraRootViewControllerBase.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLCollectionViewCell.h"
#include "app/shell/RLCollectionViewController.h"
#include "app/shell/RLLoadMoreCollectionViewController.h"
#include "app/shell/RLLoadMoreTableViewController.h"
#include "app/shell/RLNavigationBar.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLRefreshCollectionViewController.h"
#include "app/shell/RLRefreshTableViewController.h"
#include "app/shell/RLSliderViewController.h"
#include "app/shell/RLTableViewCell.h"
#include "app/shell/RLTableViewController.h"
#include "app/shell/RLViewController.h"
#include "platform/core/Log.h"

namespace shell {

std::shared_ptr<ui::ViewController> makeScreen(const std::string& className) {
    auto& registry = ui::ClassRegistry::shared();
    if (!registry.isRegistered(className)) {
        core::logWarning("shell", "no screen class " + className + " is registered");
        return nullptr;
    }
    auto storyboard = ui::Storyboard::define(RLViewController::storyboardName());
    if (storyboard->hasScene(className))
        if (auto scene = storyboard->instantiateViewControllerWithIdentifier(className)) return scene;
    return registry.make<ui::ViewController>(className);
}

void registerShellClasses() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<RLNavigationController, ui::NavigationController>("RLNavigationController");
    registry.registerClass<RLNavigationBar, ui::NavigationBar>("RLNavigationBar");

    // The bases make nothing by name (a screen is always a subclass); they
    // lend their keys to the screens registered on them.
    registry
        .registerClass<OstraViewControllerBase, ui::ViewController>(
            "OstraViewControllerBase", [] { return OstraViewControllerBase::initWithDefaultView(); })
        .key("ostraTitle", &OstraViewControllerBase::setOstraTitle)
        .anyValue("data", [](OstraViewControllerBase& self, const ui::Value& value) { self.data = value; })
        .property("showNavigationBar", &OstraViewControllerBase::showNavigationBar);
    registry.registerClass<OstraRootViewControllerBase, OstraViewControllerBase>(
        "OstraRootViewControllerBase", []() -> std::shared_ptr<OstraRootViewControllerBase> { return nullptr; });
    registry.registerClass<RLViewController, ui::ViewController>(
        "RLViewController", []() -> std::shared_ptr<RLViewController> { return nullptr; });
    registry.registerClass<RLTableViewController, RLViewController>(
        "RLTableViewController", []() -> std::shared_ptr<RLTableViewController> { return nullptr; });
    registry.registerClass<RLCollectionViewController, RLViewController>(
        "RLCollectionViewController", []() -> std::shared_ptr<RLCollectionViewController> { return nullptr; });
    registry.registerClass<RLRefreshTableViewController, RLTableViewController>(
        "RLRefreshTableViewController", []() -> std::shared_ptr<RLRefreshTableViewController> { return nullptr; });
    registry.registerClass<RLRefreshCollectionViewController, RLCollectionViewController>(
        "RLRefreshCollectionViewController",
        []() -> std::shared_ptr<RLRefreshCollectionViewController> { return nullptr; });
    registry.registerClass<RLLoadMoreTableViewController, RLTableViewController>(
        "RLLoadMoreTableViewController", []() -> std::shared_ptr<RLLoadMoreTableViewController> { return nullptr; });
    registry.registerClass<RLRefreshLoadMoreTableViewController, RLRefreshTableViewController>(
        "RLRefreshLoadMoreTableViewController",
        []() -> std::shared_ptr<RLRefreshLoadMoreTableViewController> { return nullptr; });
    registry.registerClass<RLLoadMoreCollectionViewController, RLCollectionViewController>(
        "RLLoadMoreCollectionViewController",
        []() -> std::shared_ptr<RLLoadMoreCollectionViewController> { return nullptr; });
    registry.registerClass<RLSliderViewController, OstraViewControllerBase>(
        "RLSliderViewController", [] { return RLSliderViewController::create(); });

    // Cells take the screen that shows them by key (handed down by table cells).
    auto viewControllerKey = [](auto& cell, std::shared_ptr<ui::ViewController> controller) {
        cell.setViewController(controller);
    };
    registry.registerClass<RLTableViewCell, ui::TableViewCell>("RLTableViewCell")
        .anyValue("data", [](RLTableViewCell& self, const ui::Value& value) { self.data = value; })
        .receive<std::shared_ptr<ui::ViewController>>("viewController", viewControllerKey);
    registry.registerClass<RLCollectionViewCell, ui::CollectionViewCell>("RLCollectionViewCell")
        .anyValue("data", [](RLCollectionViewCell& self, const ui::Value& value) { self.data = value; })
        .receive<std::shared_ptr<ui::ViewController>>("viewController", viewControllerKey);
    registry.registerClass<RLCollectionReusableView, ui::CollectionReusableView>("RLCollectionReusableView")
        .anyValue("data", [](RLCollectionReusableView& self, const ui::Value& value) { self.data = value; })
        .receive<std::shared_ptr<ui::ViewController>>("viewController", viewControllerKey);

    OstraFullScreenController::registerNib();
    registerOlderScreen<OstraFullScreenController>("OstraFullScreenController");
}

}  // namespace shell
