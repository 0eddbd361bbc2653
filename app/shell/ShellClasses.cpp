/*
 * Registers the shell's own classes under their names and turns a class name into a screen.
 * registerShellClasses has to run before makeScreen is asked for one of these names, since
 * makeScreen turns down a name the registry does not know before it looks at the storyboard. Both
 * work on the one shared registry, and the keys bound here are what lets callers hand values to a
 * screen by name.
 */
#include "app/shell/ShellClasses.h"

#include "app/shell/OstraFullScreenController.h"
#include "app/shell/OstraRootViewControllerBase.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLClubSelectionDialog.h"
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
    // Being registered is required even for a class that has a scene; a scene alone does not make
    // a name usable here.
    if (!registry.isRegistered(className)) {
        core::logWarning("shell", "no screen class " + className + " is registered");
        return nullptr;
    }
    // Only the default storyboard is searched. A class whose own storyboardName() differs is not
    // found as a scene here and comes from its registry factory instead.
    auto storyboard = ui::Storyboard::define(RLViewController::storyboardName());
    // A scene that yields nothing falls through to the factory below. Older screens get there too,
    // as registerOlderScreen adds no scene for them.
    if (storyboard->hasScene(className))
        if (auto scene = storyboard->instantiateViewControllerWithIdentifier(className)) return scene;
    return registry.make<ui::ViewController>(className);
}

// The second template argument names the parent whose keys a class takes over. Parents stand ahead
// of their children throughout, so keep a new base above the classes built on it. Among the base's
// keys, "ostraTitle" goes through a setter, while "data" and "showNavigationBar" write the field
// directly.
void registerShellClasses() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<RLNavigationController, ui::NavigationController>("RLNavigationController");
    registry.registerClass<RLNavigationBar, ui::NavigationBar>("RLNavigationBar");

    // The bases make nothing by name (a screen is always a subclass); they
    // lend their keys to the screens registered on them.
    registry.registerBaseClass<OstraViewControllerBase, ui::ViewController>("OstraViewControllerBase")
        .key("ostraTitle", &OstraViewControllerBase::setOstraTitle)
        .anyValue("data", [](OstraViewControllerBase& self, const ui::Value& value) { self.data = value; })
        .property("showNavigationBar", &OstraViewControllerBase::showNavigationBar);
    registry.registerBaseClass<OstraRootViewControllerBase, OstraViewControllerBase>("OstraRootViewControllerBase");
    registry.registerBaseClass<RLViewController, ui::ViewController>("RLViewController");
    registry.registerBaseClass<RLTableViewController, RLViewController>("RLTableViewController");
    registry.registerBaseClass<RLCollectionViewController, RLViewController>("RLCollectionViewController");
    registry.registerBaseClass<RLRefreshTableViewController, RLTableViewController>("RLRefreshTableViewController");
    registry.registerBaseClass<RLRefreshCollectionViewController, RLCollectionViewController>(
        "RLRefreshCollectionViewController");
    registry.registerBaseClass<RLLoadMoreTableViewController, RLTableViewController>("RLLoadMoreTableViewController");
    // Built on the refresh base, not on the load-more one, so a key added to
    // RLLoadMoreTableViewController would not reach this class; it would have to be added here as
    // well.
    registry.registerBaseClass<RLRefreshLoadMoreTableViewController, RLRefreshTableViewController>(
        "RLRefreshLoadMoreTableViewController");
    registry.registerBaseClass<RLLoadMoreCollectionViewController, RLCollectionViewController>(
        "RLLoadMoreCollectionViewController");
    // Unlike the bases above, this one has a factory and can be made by name. Its parent gives it
    // "ostraTitle", "data" and "showNavigationBar".
    registry.registerClass<RLSliderViewController, OstraViewControllerBase>(
        "RLSliderViewController", [] { return RLSliderViewController::create(); });

    // Cells take the screen that shows them by key (handed down by table cells).
    auto viewControllerKey = [](auto& cell, std::shared_ptr<ui::ViewController> controller) {
        // The generic parameter lets one function serve the three classes below, which are
        // registered on three different platform parents. Each of them only has to offer
        // setViewController.
        cell.setViewController(controller);
    };
    // "data" is kept as the untyped ui::Value it came in, so a value of the wrong type is not
    // refused here but only shows when the cell reads it.
    registry.registerClass<RLTableViewCell, ui::TableViewCell>("RLTableViewCell")
        .anyValue("data", [](RLTableViewCell& self, const ui::Value& value) { self.data = value; })
        .receive<std::shared_ptr<ui::ViewController>>("viewController", viewControllerKey);
    registry.registerClass<RLCollectionViewCell, ui::CollectionViewCell>("RLCollectionViewCell")
        .anyValue("data", [](RLCollectionViewCell& self, const ui::Value& value) { self.data = value; })
        .receive<std::shared_ptr<ui::ViewController>>("viewController", viewControllerKey);
    registry.registerClass<RLCollectionReusableView, ui::CollectionReusableView>("RLCollectionReusableView")
        .anyValue("data", [](RLCollectionReusableView& self, const ui::Value& value) { self.data = value; })
        .receive<std::shared_ptr<ui::ViewController>>("viewController", viewControllerKey);

    // The in-app browser's choosers, known by name so a name tells what it is.
    registry.registerBaseClass<RLBaseDialog, ui::View>("RLBaseDialog");
    // The key is the class's own constant, so code that looks the dialog up by kClassName stays in
    // step if the name changes.
    registry.registerClass<RLClubSelectionDialog, RLBaseDialog>(RLClubSelectionDialog::kClassName,
                                                                [] { return RLClubSelectionDialog::create(); });
    registry.registerClass<RLTravelProductSelectionDialog, RLBaseDialog>(
        RLTravelProductSelectionDialog::kClassName, [] { return RLTravelProductSelectionDialog::create(); });

    // The factory registered next runs only when a screen is made, and initWithDefaultView needs
    // the nib by then, so the two calls belong together.
    OstraFullScreenController::registerNib();
    registerOlderScreen<OstraFullScreenController>("OstraFullScreenController");
}

}  // namespace shell
