#pragma once
// The point-of-interest tab screens: pages of one category each side by
// side under a sliding tab bar, a drop-down title with the two sorts
// (RLPhoneDestTitleFilterViewController) and a map action.
//
// RLPhoneDestinationPOITabCollectionViewController: around a point of
// interest ("place"), one nearby grid per tab (all, sights, hotels,
// restaurants, experiences, shopping), sorted by distance first. Keys
// "place" / "data", "selectedSubItemIndex" (the first tab; out of range:
// 0), "hasActivity".
//
// RLPhoneDestinationPOITabListViewController: inside a place, one sub-list
// page per tab: all, restaurants, experiences (only when the place has an
// experience sub-list with a count), shopping; each tab shows the
// place's sub-list of its own kind (none: an empty page), sorted by
// popularity first. "selectedSubItemIndex" names an entry of the place's
// sub-lists; the tab of its kind is shown first (else the first tab).
//
// Choosing a sort re-sorts the page shown; another page follows the last
// sort chosen when it is shown, and only when its key differs. The map
// action closes an open drop-down first, then opens the place's map
// (segue "ToPlaceMapView"). Scenes of "RLDestinationStoryboard"; main loop
// only.
#include <memory>
#include <string>
#include <vector>

#include "app/destination/RLDestinationMenuViewController.h"
#include "app/destination/RLPhoneDestFilterProcotol.h"
#include "app/model/RLPlaceSubitem.h"
#include "app/shell/RLTabBarController.h"
#include "app/shell/RLTitleViewController.h"

class OstraPlace;

class RLPhoneDestinationPOITabsBase : public RLTabBarController,
                                      public RLTitleViewControllerDelegate,
                                      public RLDestinationMenuViewControllerDelegate,
                                      public RLPhoneDestFilterProcotol {
public:
    static constexpr double kTabBarHeight = 40;

    std::shared_ptr<OstraPlace> place;
    int selectedSubItemIndex = 0;
    std::string filterBy;
    std::shared_ptr<RLTitleViewController> titleViewController;
    std::shared_ptr<RLPhoneDestTitleFilterViewController> menuViewController;
    // The last map action's place (for the map screen).
    void setData(const std::shared_ptr<OstraPlace>& value) { setPlace(value); }
    virtual void setPlace(const std::shared_ptr<OstraPlace>& value) { place = value; }

    // The selected page as a sort page; nullptr when none.
    RLPhoneDestFilterProcotol* selectedPage() const;
    std::string sortStr() const override;
    void mapAction();

    void didClickedTitleView(RLTitleViewController& controller) override;
    void menuViewControllerDidDismiss(RLDestinationMenuViewController& menu) override;
    void menuViewControllerDidSelectRowAtIndexPath(RLDestinationMenuViewController& menu,
                                                   const ui::IndexPath& indexPath) override;
    void tabBarDidSelectIndex(RLTabBar& bar, int index) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override;
    void viewDidLoad() override;
    // Pages framed before the screen was on its navigation stack counted no
    // navigation bar: they are fitted to the pages' scroll view.
    void viewWillAppear(bool animated) override;

protected:
    // The sort shown first: "distance" or "default".
    virtual std::string initialSort() const = 0;
    virtual bool hasMapButton() const = 0;
    // The sliding tab bar of `titles` and the pages' scroll view.
    void loadSlidingTabs(const std::vector<std::string>& titles);
    // Adds a page as the next child.
    void addPage(const std::shared_ptr<ui::ViewController>& page);
    // Brings the shown page to the screen's sort.
    void alignSelectedPage();
};

class RLPhoneDestinationPOITabCollectionViewController : public RLPhoneDestinationPOITabsBase {
public:
    static constexpr const char* kClassName = "RLPhoneDestinationPOITabCollectionViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLPhoneDestinationPOITabCollectionViewController> create();
    static void registerClass();

    bool hasActivity = false;
    int firstSelectedIndex() override;
    void loadChildViewControllers() override;

protected:
    void loadView() override;
    std::string initialSort() const override { return "distance"; }
    bool hasMapButton() const override { return true; }
};

class RLPhoneDestinationPOITabListViewController : public RLPhoneDestinationPOITabsBase {
public:
    static constexpr const char* kClassName = "RLPhoneDestinationPOITabListViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLPhoneDestinationPOITabListViewController> create();
    static void registerClass();

    // 2 with a counted experience sub-list, else 0.
    int tabbarOption = 0;
    std::shared_ptr<RLPlaceSubitem> subitem;
    std::shared_ptr<ui::Button> cityButton, allButton, restaurantButton, activityButton, mallButton;
    // The kinds of the tabs left, in order.
    std::vector<RLPlaceSubitemKind> tabKinds;

    void setPlace(const std::shared_ptr<OstraPlace>& value) override;
    void setSelectedSubItemIndex(int index);
    // The place's sub-list of `kind`; nullptr when it has none.
    std::shared_ptr<RLPlaceSubitem> subitemOfKind(RLPlaceSubitemKind kind) const;
    int firstSelectedIndex() override;
    void loadChildViewControllers() override;

protected:
    void loadView() override;
    std::string initialSort() const override { return "default"; }
    bool hasMapButton() const override { return false; }
};
