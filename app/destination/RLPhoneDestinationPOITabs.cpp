/*
 * Provides two paged tab screens over one shared base: one shows the points around a point of
 * interest, the other the categories inside a place. The base builds the strip, the drop-down
 * title for the sort order and the map button, while the subclasses supply titles, pages and the
 * first tab. A sort key chosen in the menu is kept in filterBy and given to the page on show;
 * other pages receive it when their tab is selected. The place has to be set before the pages are
 * made, because they copy it from the screen.
 */
#include "app/destination/RLPhoneDestinationPOITabs.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+RLPosition.h"
#include "app/destination/DestinationScenes.h"
#include "app/destination/RLDestinationNearbyGrids.h"
#include "app/destination/RLPhoneDestPOIListTableViewController.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/shell/RLSlideTabBar.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {
constexpr const char* kPOITabsMapSegue = "ToPlaceMapView";
constexpr const char* kPOITabsMapScene = "RLDestinationPlaceMapViewController";
constexpr double kPOITabsItemWidth = 64;
// The tab collection's tabs, in the order of destination::categoryForTabIndex.
constexpr const char* kPOITabsCollectionTitles[] = {"DESTINATION_FILTER_ALL",        "DESTINATION_FILTER_ATTRACTION",
                                                    "DESTINATION_FILTER_HOTEL",      "DESTINATION_FILTER_RESTAURANT",
                                                    "DESTINATION_FILTER_ACTIVITY",   "DESTINATION_FILTER_SHOPPING"};
// The tab list's buttons: city, all, restaurant, activity, mall.
constexpr const char* kPOITabsListTitles[] = {"DEST_CITY", "DESTINATION_FILTER_ALL", "DESTINATION_FILTER_RESTAURANT",
                                              "DESTINATION_FILTER_ACTIVITY", "DESTINATION_FILTER_SHOPPING"};
// Runs parallel to kPOITabsListTitles: entry i is the kind of button i, so both arrays must change
// together.
constexpr RLPlaceSubitemKind kPOITabsListKinds[] = {RLPlaceSubitemKind::City, RLPlaceSubitemKind::All,
                                                    RLPlaceSubitemKind::Restaurant, RLPlaceSubitemKind::Experience,
                                                    RLPlaceSubitemKind::Mall};
}  // namespace

// ---- Shared ----

void RLPhoneDestinationPOITabsBase::loadSlidingTabs(const std::vector<std::string>& titles) {
    // Called from the loadView of both subclasses, which differ only in their titles. It leaves
    // tabBar, scrollView and the root view set, and the items in the order of the titles.
    const auto size = ui::Screen::mainScreen().bounds().size;
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height - 64));
    root->setBackgroundColor(gfx::RGB(251, 247, 237));
    auto bar = std::make_shared<RLSlideTabBar>(ui::Rect(0, 0, size.width, kTabBarHeight));
    bar->setBackgroundColor(gfx::Color::white());
    bar->scrollView = ui::ScrollView::create(bar->bounds());
    bar->scrollView->showsHorizontalScrollIndicator = false;
    bar->addSubview(bar->scrollView);
    // Tags count up from 101 in title order, so the third item has 103.
    int tag = 101;
    for (const auto& title : titles) {
        auto item = ui::Button::create(ui::Rect(0, 4, kPOITabsItemWidth, kTabBarHeight - 8));
        item->tag = tag++;
        item->setTitle(title, ui::ControlStateNormal);
        item->setTitleColor(gfx::RGB(120, 120, 120), ui::ControlStateNormal);
        item->setTitleColor(gfx::Color::white(), ui::ControlStateSelected);
        item->titleLabel()->setFont(gfx::Font::systemFontOfSize(14));
        const double titleWidth = item->titleLabel()->sizeThatFits(ui::Size(400, kTabBarHeight)).width;
        // The title plus 24 points, never under 64: a 50-point title gives 74, a 20-point one
        // stays at 64.
        RLPosition::setFrameWidth(item, std::max(kPOITabsItemWidth, titleWidth + 24));
        bar->scrollView->addSubview(item);
    }
    // The bar is made in code, so this is called by hand once the items are in place.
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

// Adds the page as a child controller without touching its view. Pages must be added in tab order,
// since the position among the children pairs a page with its tab.
void RLPhoneDestinationPOITabsBase::addPage(const std::shared_ptr<ui::ViewController>& page) {
    if (!page) return;
    addChildViewController(page);
    page->didMoveToParentViewController(sharedAs<ui::ViewController>());
}

void RLPhoneDestinationPOITabsBase::viewWillAppear(bool animated) {
    RLTabBarController::viewWillAppear(animated);
    if (!scrollView) return;
    // The scroll view resizes with the root, so its height can differ from the one a page was laid
    // out with. Pages already in it get the current height and keep their position and width;
    // asking isViewLoaded first avoids loading the others early.
    const double height = scrollView->bounds().height();
    for (const auto& child : childViewControllers()) {
        if (!child->isViewLoaded() || child->view()->superview() != scrollView) continue;
        const ui::Rect frame = child->view()->frame();
        child->view()->setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), height));
    }
}

void RLPhoneDestinationPOITabsBase::viewDidLoad() {
    // Set before the base runs, so the key is ready for alignSelectedPage should a tab be selected
    // meanwhile.
    filterBy = initialSort();
    RLTabBarController::viewDidLoad();
    if (!OstraModel::sharedInstance()->chinese && tabBar)
        for (const auto& item : tabBar->items) item->titleLabel()->setFont(Gotham::gothamBookWithSize(13, true));
    auto self = sharedAs<RLPhoneDestinationPOITabsBase>();
    titleViewController = destination::installDropDownTitle(
        *this, self, core::localized(initialSort() == "distance" ? "BY_DISTANCE" : "BY_POPULAR"));
    if (hasMapButton()) {
        auto map = OstraViewFactory::mapButton();
        map->addTarget(self, &RLPhoneDestinationPOITabsBase::mapAction, ui::ControlEventTouchUpInside);
        navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(map));
    }
    updateChildAppearance();
}

// Gives null when no page is selected or the page does not take a sort key. The pointer does not
// own the page, so use it at once and do not store it.
RLPhoneDestFilterProcotol* RLPhoneDestinationPOITabsBase::selectedPage() const {
    return dynamic_cast<RLPhoneDestFilterProcotol*>(selectedViewController().get());
}

// Reports the key of the page on show, not filterBy, and falls back to "default" without such a
// page.
std::string RLPhoneDestinationPOITabsBase::sortStr() const {
    auto* page = selectedPage();
    return page ? page->sortStr() : std::string("default");
}

// Brings a page up to the chosen order only when it differs, which spares a reload. After
// "distance" is picked on tab 0, a tab 2 still on "default" is given "distance" when selected;
// going back to tab 0 changes nothing.
void RLPhoneDestinationPOITabsBase::alignSelectedPage() {
    auto* page = selectedPage();
    if (page && page->sortStr() != filterBy) page->setSortStr(filterBy);
}

void RLPhoneDestinationPOITabsBase::tabBarDidSelectIndex(RLTabBar& bar, int index) {
    // The base goes first, so that alignSelectedPage sees the newly selected page and not the one
    // being left.
    RLTabBarController::tabBarDidSelectIndex(bar, index);
    updateChildAppearance();
    alignSelectedPage();
}

void RLPhoneDestinationPOITabsBase::scrollViewDidScroll(ui::ScrollView& scroll) {
    // A swipe that selects a page tells the tab bar's delegate (this screen).
    RLTabBarController::scrollViewDidScroll(scroll);
    updateChildAppearance();
}

// Works as a toggle: a selected title means the menu is open, so a tap closes it, and otherwise a
// new menu is made and shown.
void RLPhoneDestinationPOITabsBase::didClickedTitleView(RLTitleViewController& title) {
    RL_ASSERT_MAIN_THREAD();
    if (title.selected()) {
        title.setSelected(false);
        // The local copy keeps the menu alive during dismiss, even if menuViewControllerDidDismiss
        // clears the member in the middle of the call.
        if (auto menu = menuViewController) menu->dismiss();
        menuViewController.reset();
        return;
    }
    title.setSelected(true);
    menuViewController = RLPhoneDestTitleFilterViewController::create();
    if (!menuViewController) return;
    // A key is needed before view() is asked for, as that can load the view and draw the rows. The
    // page's own key replaces it below.
    menuViewController->highlightedKey = initialSort();
    menuViewController->view()->layer()->zPosition = RLDestinationMenuViewController::kZPosition;
    menuViewController->delegate =
        std::static_pointer_cast<RLDestinationMenuViewControllerDelegate>(sharedAs<RLPhoneDestinationPOITabsBase>());
    menuViewController->highlightedKey = sortStr();
    // Drawn again with the page's own key.
    menuViewController->tableView->reloadData();
    menuViewController->showInViewContrller(sharedAs<ui::ViewController>());
}

// Covers a menu that closes by itself. After a tap on the title the title is already unselected,
// and the check leaves it so.
void RLPhoneDestinationPOITabsBase::menuViewControllerDidDismiss(RLDestinationMenuViewController&) {
    if (titleViewController && titleViewController->selected()) titleViewController->setSelected(false);
    menuViewController.reset();
}

void RLPhoneDestinationPOITabsBase::menuViewControllerDidSelectRowAtIndexPath(RLDestinationMenuViewController& menu,
                                                                              const ui::IndexPath& indexPath) {
    menu.dismiss();
    // This may release the last reference to the menu, so the menu parameter must not be used
    // after it.
    menuViewController.reset();
    const std::string key = RLPhoneDestTitleFilterViewController::keyForRow(indexPath.row);
    if (titleViewController)
        destination::setDropDownTitle(*titleViewController, core::localized(key == "default" ? "BY_POPULAR" : "BY_DISTANCE"));
    // Pages not on show are left alone here; alignSelectedPage passes them this key when their tab
    // is selected.
    filterBy = key;
    // The page shown reloads even when its key is the same.
    if (auto* page = selectedPage()) page->setSortStr(key);
}

void RLPhoneDestinationPOITabsBase::mapAction() {
    // An open menu is closed first, so it is not still there when the user comes back from the
    // map.
    if (titleViewController && titleViewController->selected()) {
        titleViewController->setSelected(false);
        if (auto menu = menuViewController) menu->dismiss();
        menuViewController.reset();
    }
    performSegueWithIdentifier(kPOITabsMapSegue, ui::Value(sharedAs<ui::ViewController>()));
}

// Handles the map segue itself by making the screen by name and pushing it; other identifiers go
// to the base. Without a place the title is empty, and without a navigation controller nothing is
// pushed.
void RLPhoneDestinationPOITabsBase::performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) {
    if (identifier != kPOITabsMapSegue) {
        RLTabBarController::performSegueWithIdentifier(identifier, sender);
        return;
    }
    auto map = shell::screenOrPlaceholder(kPOITabsMapScene, {{"place", ui::Value(place)}}, place ? place->name : "");
    if (auto nav = navigationController(); nav && map) nav->pushViewController(map, true);
}

// ---- Around a point of interest ----

std::shared_ptr<RLPhoneDestinationPOITabCollectionViewController> RLPhoneDestinationPOITabCollectionViewController::create() {
    registerClass();
    return destination::makeScene<RLPhoneDestinationPOITabCollectionViewController>();
}

void RLPhoneDestinationPOITabCollectionViewController::registerClass() {
    // The page class is registered along with the screen, since loadChildViewControllers creates
    // its pages directly. The strings below are the keys callers must use to hand values over.
    RLPhoneDestPOINearbyCollectionViewController::registerClass();
    using Self = RLPhoneDestinationPOITabCollectionViewController;
    destination::registerOwnScene<Self>()
        .receive<std::shared_ptr<OstraPlace>>("place", [](Self& self, std::shared_ptr<OstraPlace> p) { self.setPlace(p); })
        .receive<std::shared_ptr<OstraPlace>>("data", [](Self& self, std::shared_ptr<OstraPlace> p) { self.setData(p); })
        .receive<int>("selectedSubItemIndex", [](Self& self, int index) { self.selectedSubItemIndex = index; })
        .property("hasActivity", &Self::hasActivity);
}

void RLPhoneDestinationPOITabCollectionViewController::loadView() {
    std::vector<std::string> titles;
    for (const char* key : kPOITabsCollectionTitles) titles.push_back(core::localized(key));
    loadSlidingTabs(titles);
}

int RLPhoneDestinationPOITabCollectionViewController::firstSelectedIndex() {
    // An index the strip does not have falls back to the first tab, as does a missing strip.
    return tabBar && tabBar->isValidIndex(selectedSubItemIndex) ? selectedSubItemIndex : 0;
}

void RLPhoneDestinationPOITabCollectionViewController::loadChildViewControllers() {
    RL_ASSERT_MAIN_THREAD();
    // Existing children mean the pages were already made, so a repeated call adds none.
    if (!tabBar || !childViewControllers().empty()) return;
    for (int i = 0; i < tabBar->itemCount(); ++i) {
        auto page = RLPhoneDestPOINearbyCollectionViewController::create();
        if (!page) continue;
        page->parentPoi = place;
        // Tab i takes category i, so kPOITabsCollectionTitles must keep the order that
        // categoryForTabIndex expects. Both fields are set before the page joins the screen.
        page->currentType = destination::categoryForTabIndex(i);
        addPage(page);
    }
    tabBar->layoutSubviews();
}

// ---- Inside a place ----

std::shared_ptr<RLPhoneDestinationPOITabListViewController> RLPhoneDestinationPOITabListViewController::create() {
    registerClass();
    return destination::makeScene<RLPhoneDestinationPOITabListViewController>();
}

void RLPhoneDestinationPOITabListViewController::registerClass() {
    RLPhoneDestPOIListTableViewController::registerClass();
    using Self = RLPhoneDestinationPOITabListViewController;
    destination::registerOwnScene<Self>()
        .receive<std::shared_ptr<OstraPlace>>("place", [](Self& self, std::shared_ptr<OstraPlace> p) { self.setPlace(p); })
        .receive<std::shared_ptr<OstraPlace>>("data", [](Self& self, std::shared_ptr<OstraPlace> p) { self.setData(p); })
        .receive<int>("selectedSubItemIndex", [](Self& self, int index) { self.setSelectedSubItemIndex(index); });
}

// Also decides whether the experience tab stays: tabbarOption becomes 2 when some Experience
// sub-item has a count other than 0, and is 0 otherwise, including for a null place or list.
// loadChildViewControllers reads it, so the place must be set before then.
void RLPhoneDestinationPOITabListViewController::setPlace(const std::shared_ptr<OstraPlace>& value) {
    place = value;
    tabbarOption = 0;
    if (!place || !place->subItemList) return;
    for (const auto& item : *place->subItemList)
        if (item && item->kind() == RLPlaceSubitemKind::Experience && item->count != 0) tabbarOption = 2;
}

// The index counts in the place's sub-item list, not in the tabs, and is looked up at once, so the
// place has to be set first. An index out of range leaves subitem as it was.
void RLPhoneDestinationPOITabListViewController::setSelectedSubItemIndex(int index) {
    selectedSubItemIndex = index;
    if (place && place->subItemList && index >= 0 && static_cast<size_t>(index) < place->subItemList->size())
        subitem = (*place->subItemList)[static_cast<size_t>(index)];
}

// The first match wins if a kind occurs twice; null when the place has no list or no such kind.
std::shared_ptr<RLPlaceSubitem> RLPhoneDestinationPOITabListViewController::subitemOfKind(RLPlaceSubitemKind kind) const {
    if (!place || !place->subItemList) return nullptr;
    for (const auto& item : *place->subItemList)
        if (item && item->kind() == kind) return item;
    return nullptr;
}

void RLPhoneDestinationPOITabListViewController::loadView() {
    std::vector<std::string> titles;
    for (const char* key : kPOITabsListTitles) titles.push_back(core::localized(key));
    loadSlidingTabs(titles);
    const auto& items = tabBar->items;
    // The positions follow kPOITabsListTitles. With another number of items the buttons stay
    // unset, and drop then leaves both the strip and tabKinds untouched.
    if (items.size() == 5) {
        cityButton = items[0];
        allButton = items[1];
        restaurantButton = items[2];
        activityButton = items[3];
        mallButton = items[4];
    }
}

// Translates the chosen sub-item into a tab through its kind. With the tabs All, Restaurant and
// Mall, a Mall sub-item gives 2, wherever it stood in the place's list; a kind without a tab gives
// 0. The result fits the strip once loadChildViewControllers has trimmed tabKinds.
int RLPhoneDestinationPOITabListViewController::firstSelectedIndex() {
    if (!subitem) return 0;
    for (size_t i = 0; i < tabKinds.size(); ++i)
        if (tabKinds[i] == subitem->kind()) return static_cast<int>(i);
    return 0;
}

void RLPhoneDestinationPOITabListViewController::loadChildViewControllers() {
    RL_ASSERT_MAIN_THREAD();
    if (!tabBar || !childViewControllers().empty()) return;
    // The city tab always goes; the experience tab stays only when counted.
    tabKinds.assign(std::begin(kPOITabsListKinds), std::end(kPOITabsListKinds));
    // Removes a button and its kind together, so that index i means the same tab in the strip and
    // in tabKinds. From the five kinds, All, Restaurant and Mall remain without counted
    // experiences; with them Experience stays between Restaurant and Mall.
    auto drop = [&](std::shared_ptr<ui::Button>& button, RLPlaceSubitemKind kind) {
        if (!button) return;
        tabBar->removeItem(button);
        button.reset();
        tabKinds.erase(std::remove(tabKinds.begin(), tabKinds.end(), kind), tabKinds.end());
    };
    drop(cityButton, RLPlaceSubitemKind::City);
    if (tabbarOption != 2) drop(activityButton, RLPlaceSubitemKind::Experience);
    // With the city button gone this is the first item, so it moves to the left margin.
    if (allButton) RLPosition::setFrameX(allButton, RLSlideTabBar::kMargin);
    for (int i = 0; i < tabBar->itemCount() && static_cast<size_t>(i) < tabKinds.size(); ++i) {
        auto page = RLPhoneDestPOIListTableViewController::create();
        if (!page) continue;
        // Null when the place has no sub-item of this kind; the page is still made, so its tab
        // keeps a page.
        page->subItem = subitemOfKind(tabKinds[static_cast<size_t>(i)]);
        page->place = place;
        page->type = i;
        addPage(page);
    }
    tabBar->layoutSubviews();
}
