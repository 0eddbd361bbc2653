/*
 * Shows one sub-list of a place as a paged table, and defines the summary row that presents a
 * sub-list with its icon, name and count. loadModel goes through the position helper to load,
 * which asks the subitem for entries using coord and filterBy; modelDidLoad then redraws the table
 * and decides whether the paging footer stays. Rows are read straight from the shared subitem, so
 * a change of subitem or a cleared list has to be followed by reloadData. The sort sheet empties
 * and reloads the current list, while the drop-down menu under the title swaps in another one.
 */
#include "app/destination/RLDestinationPlacePOIListViewController.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UILabel+Multiline.h"
#include "app/destination/DestinationFirstFix.h"
#include "app/destination/DestinationOpening.h"
#include "app/destination/DestinationScenes.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/RLPlaceSubitem.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/RLActionSheet.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Window.h"

namespace {
constexpr const char* kPOIListRow = "tafdasf";
// The badge has no field of its own. showNewBadge and adjustNewBadgePosition find it by this tag,
// so no other view inside the row's content may carry it.
constexpr int kPOIListBadgeTag = 1001;
}  // namespace

// ---- Making ----

std::shared_ptr<RLDestinationPlacePOIListViewController> RLDestinationPlacePOIListViewController::create() {
    registerClass();
    return destination::makeScene<RLDestinationPlacePOIListViewController>();
}

void RLDestinationPlacePOIListViewController::registerClass() {
    destination::registerOwnScene<RLDestinationPlacePOIListViewController>().property(
        "subitem", &RLDestinationPlacePOIListViewController::subitem);
}

// This affects just the sub-list on show at the end. Lists left earlier through the menu keep
// their entries, which is why the menu handler tests loaded.
RLDestinationPlacePOIListViewController::~RLDestinationPlacePOIListViewController() {
    // The next screen showing this sub-list loads it afresh.
    if (subitem) subitem->clearList();
}

void RLDestinationPlacePOIListViewController::loadView() {
    const auto size = ui::Screen::mainScreen().bounds().size;
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height - 64));
    root->setBackgroundColor(gfx::RGB(251, 247, 237));
    tableView = ui::TableView::create(root->bounds());
    tableView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    tableView->setBackgroundColor(gfx::Color::clear());
    root->addSubview(tableView);
    // The paginator is made here but not yet put in the table; modelDidLoad installs it as the
    // footer once more pages are known to exist. Later uses check it for null.
    paginator = RLPaginator::create();
    if (paginator) {
        paginator->setFrame(ui::Rect(0, 0, size.width, RLPaginator::kHeight));
        paginator->tableView = tableView;
    }
    setView(root);
}

void RLDestinationPlacePOIListViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    auto self = sharedAs<RLDestinationPlacePOIListViewController>();
    tableView->setDataSource(self);
    tableView->setDelegate(self);
    if (paginator) paginator->delegate = std::static_pointer_cast<RLPaginatorDelegate>(self);
    filterBy = "default";
    const bool cities = subitem && subitem->kind() == RLPlaceSubitemKind::City;
    // A city list starts from the ordinary coordinate 0, 0 and other lists from the invalid
    // marker. A missing subitem counts as not being a city.
    coord = cities ? geo::Coordinate{0, 0} : geo::kCoordinateInvalid;

    auto place = subitem ? subitem->place() : nullptr;
    const int type = subitem ? subitem->placeType() : 0;
    // Both buttons use the right-hand slot, so a place gets one at most: sorting for types 4 and
    // 5, otherwise the way up to its parent if it has one. Without a subitem the type is 0 and the
    // place null, so the slot stays empty.
    if (type == 5 || type == 4) {
        auto sort = OstraViewFactory::sortButton();
        sort->addTarget(self, &RLDestinationPlacePOIListViewController::filter, ui::ControlEventTouchUpInside);
        navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(sort));
    } else if (place && place->parentPlace) {
        auto parent = OstraViewFactory::parentPlaceButtonWithParentType(place->parentPlace->placeType());
        parent->setFrame(ui::Rect(0, 0, 60, 44));
        parent->addTarget(self, &RLDestinationPlacePOIListViewController::toContainingPlace,
                          ui::ControlEventTouchUpInside);
        navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(parent));
    }
    // Installed with empty text first, because updateTitle returns at once while there is no title
    // controller.
    titleViewController = destination::installDropDownTitle(*this, self, "");
    updateTitle();
}

// Joins the place's name and the sub-list's name, with a space unless the language is Chinese:
// "Paris" and "Hotels" give "Paris Hotels" in English. Must run again whenever subitem changes.
void RLDestinationPlacePOIListViewController::updateTitle() {
    if (!titleViewController) return;
    auto place = subitem ? subitem->place() : nullptr;
    const std::string placeName = place ? place->name : std::string();
    const std::string name = subitem ? subitem->name : std::string();
    const char* format = OstraModel::sharedInstance()->chinese ? "%@%@" : "%@ %@";
    destination::setDropDownTitle(*titleViewController, core::format(format, placeName, name));
}

// ---- Loading ----

bool RLDestinationPlacePOIListViewController::isModelLoaded() { return subitem && subitem->loaded; }

void RLDestinationPlacePOIListViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    using Self = RLDestinationPlacePOIListViewController;
    // load is not called directly. It is handed over with the coordinate and first-fix members, so
    // that the helper can settle the position before the request goes out.
    destination::loadAtPosition(sharedAs<Self>(), &Self::coord, &Self::firstFix_, &Self::load);
}

// No page number is passed, so the subitem itself keeps track of how far the list has been read.
// Both callbacks hold the screen weakly: a request still running does not keep a closed screen
// alive, and its answer is then ignored.
void RLDestinationPlacePOIListViewController::load() {
    if (!subitem) return;
    std::weak_ptr<RLDestinationPlacePOIListViewController> weak = sharedAs<RLDestinationPlacePOIListViewController>();
    subitem->loadListWithCoord(
        coord, filterBy,
        [weak] {
            if (auto self = weak.lock()) self->modelDidLoad();
        },
        [weak] {
            if (auto self = weak.lock()) self->pageFailed();
        });
}

void RLDestinationPlacePOIListViewController::pageFailed() {
    destination::showPageFailure(*this, paginator.get());
}

// Runs after a load, and also directly from the menu handler when the chosen list is already
// loaded. It must therefore work from the subitem's state alone and not assume that a request has
// just ended.
void RLDestinationPlacePOIListViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    tableView->reloadData();
    const bool more = subitem && subitem->hasMore();
    if (paginator) paginator->setHasMorePage(more);
    // Taking the footer away also switches off paging: the scroll handlers forward events just
    // while the paginator has a superview.
    tableView->setTableFooterView(more ? std::static_pointer_cast<ui::View>(paginator) : nullptr);
    // Called whether or not more pages remain, so the paginator is not left in its loading state.
    if (paginator) paginator->endLoading();
}

// ---- Actions ----

void RLDestinationPlacePOIListViewController::filter() {
    std::weak_ptr<RLDestinationPlacePOIListViewController> weak = sharedAs<RLDestinationPlacePOIListViewController>();
    // The order of the two options is a contract with sortChosen, where 0 means popular and 1
    // means distance. Cancelling arrives through its own block and is passed on as -1.
    RLActionSheet::showWithTitle(
        std::nullopt, view(), core::localized("CANCEL"), std::nullopt,
        {core::localized("BY_POPULAR"), core::localized("BY_DISTANCE")},
        [weak](int index, RLActionSheet&) {
            if (auto self = weak.lock()) self->sortChosen(index);
        },
        [weak] {
            if (auto self = weak.lock()) self->sortChosen(-1);
        });
}

void RLDestinationPlacePOIListViewController::sortChosen(int buttonIndex) {
    RL_ASSERT_MAIN_THREAD();
    // Cancelling leaves the list and the sort order untouched and just records the event.
    if (buttonIndex < 0) {
        trackEvent("POI列表排序", "取消", Json());
        return;
    }
    showWVProgressHUD();
    filterBy = buttonIndex == 0 ? "default" : "distance";
    // The old entries go first, so that pages in two different orders do not mix. The table is
    // reloaded straight after, since its row count comes from the list just emptied. Choosing the
    // order already in use also loads afresh.
    if (subitem) subitem->clearList();
    tableView->reloadData();
    loadModel();
    trackEvent("POI列表排序", buttonIndex == 0 ? "热门" : "距离", Json());
}

void RLDestinationPlacePOIListViewController::toContainingPlace() {
    // The place is looked up at the time of the tap, because the menu may have replaced subitem
    // since the button was made.
    auto place = subitem ? subitem->place() : nullptr;
    if (place && place->parentPlace) destination::showPlace(place->parentPlace, sharedAs<ui::ViewController>());
}

// ---- The drop-down ----

void RLDestinationPlacePOIListViewController::didClickedTitleView(RLTitleViewController& title) {
    RL_ASSERT_MAIN_THREAD();
    // The title's selected flag doubles as the record that the menu is open, so a second tap
    // closes it.
    if (title.selected()) {
        title.setSelected(false);
        // The local copy keeps the menu alive through dismiss, which may call
        // menuViewControllerDidDismiss and reset the member in the middle of the call.
        if (auto menu = menuViewController) menu->dismiss();
        menuViewController.reset();
        return;
    }
    title.setSelected(true);
    menuViewController = RLDestinationMenuViewController::create();
    if (!menuViewController) return;
    menuViewController->place = subitem ? subitem->place() : nullptr;
    menuViewController->view()->layer()->zPosition = RLDestinationMenuViewController::kZPosition;
    menuViewController->delegate = std::static_pointer_cast<RLDestinationMenuViewControllerDelegate>(
        sharedAs<RLDestinationPlacePOIListViewController>());
    // Lets the menu mark the sub-list now on show.
    menuViewController->highlightedItem = subitem;
    menuViewController->showInViewContrller(sharedAs<ui::ViewController>());
}

void RLDestinationPlacePOIListViewController::menuViewControllerDidDismiss(RLDestinationMenuViewController&) {
    // Covers a menu that closes without a tap on the title. If the flag stayed set, the next tap
    // would be taken as a request to close rather than to open.
    if (titleViewController && titleViewController->selected()) titleViewController->setSelected(false);
    menuViewController.reset();
}

void RLDestinationPlacePOIListViewController::menuViewControllerDidSelectRowAtIndexPath(
    RLDestinationMenuViewController& menu, const ui::IndexPath& indexPath) {
    // Everything needed from the menu is read before it is dismissed. The reset below may release
    // the last reference to it, so menu must not be used after that point.
    auto place = menu.place;
    const int count = place && place->subItemList ? static_cast<int>(place->subItemList->size()) : 0;
    menu.dismiss();
    menuViewController.reset();
    // The row after the sub-items stands for the parent place. With four sub-items, rows 0 to 3
    // pick a list and row 4 opens the parent. A null place gives a count of 0, so it ends here too
    // and never reaches the dereference below.
    if (indexPath.row >= count) {
        if (place && place->parentPlace) destination::showPlace(place->parentPlace, sharedAs<ui::ViewController>());
        return;
    }
    auto chosen = indexPath.row >= 0 ? (*place->subItemList)[static_cast<size_t>(indexPath.row)] : nullptr;
    // Picking the list already on show reloads nothing, though the event at the end is still
    // recorded.
    if (chosen && chosen != subitem) {
        // filterBy is left as it was, so a sort order chosen for one list also applies to the next
        // one loaded.
        subitem = chosen;
        updateTitle();
        if (subitem->loaded) {
            modelDidLoad();
        } else {
            showWVProgressHUD();
            // The table still holds the rows of the former list. Reloading now brings its row
            // count in line with the new subitem before the answer arrives.
            tableView->reloadData();
            loadModel();
        }
    }
    trackEvent("POI列表显示", chosen ? chosen->name : std::string(), Json());
}

// ---- Rows ----

int RLDestinationPlacePOIListViewController::numberOfRowsInSection(ui::TableView&, int) {
    return subitem ? static_cast<int>(subitem->list.size()) : 0;
}

std::optional<double> RLDestinationPlacePOIListViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                       const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> RLDestinationPlacePOIListViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kPOIListRow);
    if (!cell) cell = ui::TableViewCell::create(ui::TableViewCellStyle::Subtitle, kPOIListRow);
    // A negative row is treated as row 0, and a row past the end gives a null entry and so a blank
    // cell.
    const auto row = static_cast<size_t>(std::max(indexPath.row, 0));
    auto entry = subitem && row < subitem->list.size() ? subitem->list[row] : nullptr;
    // The name, and the distance alone on the second line.
    if (cell->textLabel()) cell->textLabel()->setText(entry ? entry->name : std::string());
    // A negative distance means there is none to show. A distance of 0 prints "0.0km" and 1.26
    // prints "1.3km". The text is set in either case, so a reused cell does not keep another
    // place's distance.
    if (cell->detailTextLabel())
        cell->detailTextLabel()->setText(entry && entry->distanceInKM >= 0 ? core::format("%.1fkm", entry->distanceInKM)
                                                                          : std::string());
    return cell;
}

void RLDestinationPlacePOIListViewController::didSelectRowAtIndexPath(ui::TableView& table,
                                                                      const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<size_t>(std::max(indexPath.row, 0));
    // Checked again here because the list can be emptied by a new sort order, leaving the tapped
    // row without an entry.
    if (!subitem || row >= subitem->list.size()) return;
    destination::showPlace(subitem->list[row], sharedAs<ui::ViewController>());
    // The event carries the sub-list's name, not that of the place tapped.
    trackEvent("POI列表点击", subitem->name, Json());
}

void RLDestinationPlacePOIListViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // The paginator has a superview while it is the table's footer, that is, while more pages
    // exist. Otherwise scrolling must not start a load.
    if (paginator && paginator->superview()) paginator->didScroll(scrollView);
}

void RLDestinationPlacePOIListViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (paginator && paginator->superview()) paginator->didEndDragging(scrollView);
}

// ---- The summary row ----

std::shared_ptr<RLDestinationPlaceOverviewSubitemCell> RLDestinationPlaceOverviewSubitemCell::create() {
    auto cell = std::make_shared<RLDestinationPlaceOverviewSubitemCell>(ui::TableViewCellStyle::Default, kClassName);
    cell->setFrame(ui::Rect(0, 0, 320, 60));
    cell->iconImageView = ui::ImageView::create(ui::Rect(10, 10, 40, 40));
    cell->nameLabel = ui::Label::create(ui::Rect(60, 8, 150, 22));
    cell->descriptionLabel = ui::Label::create(ui::Rect(60, 32, 150, 18));
    cell->numberlabel = ui::Label::create(ui::Rect(233, 15, 50, 30));
    for (const auto& view : {std::static_pointer_cast<ui::View>(cell->iconImageView),
                             std::static_pointer_cast<ui::View>(cell->nameLabel),
                             std::static_pointer_cast<ui::View>(cell->descriptionLabel),
                             std::static_pointer_cast<ui::View>(cell->numberlabel)})
        cell->contentView()->addSubview(view);
    // setupUI uses the four subviews without null checks, so it comes after they are made.
    cell->setupUI();
    return cell;
}

void RLDestinationPlaceOverviewSubitemCell::setupUI() {
    // The icon is drawn at its own size in the middle of the 40-point square instead of being
    // stretched.
    iconImageView->setContentMode(ui::ContentMode::Center);
    const gfx::Color accent = gfx::RGB(74, 189, 204);
    nameLabel->setFont(gfx::Font::systemFontOfSize(16));
    nameLabel->textColor = accent;
    descriptionLabel->setFont(gfx::Font::systemFontOfSize(11));
    descriptionLabel->textColor = gfx::RGB(153, 153, 153);
    numberlabel->setFont(Gotham::gothamBookWithSize(20, OstraModel::sharedInstance()->chinese));
    numberlabel->textColor = accent;
}

// Fills the row in a fixed order: texts first, then the badge, then the number's width, since the
// later steps measure what the earlier ones set. A null item is stored and the views are left as
// they are.
void RLDestinationPlaceOverviewSubitemCell::showPlaceSubitem(const std::shared_ptr<RLPlaceSubitem>& item) {
    subitem = item;
    if (!item) return;
    // The count, not the text, decides whether the description shows: at 0 it is hidden even if
    // the item has one, while the number label still reads "0".
    const bool counted = item->count != 0;
    descriptionLabel->setHidden(!counted);
    // Without a description the name sits 10 points lower, in the middle.
    nameLabel->setFrame(ui::Rect(nameLabel->frame().x(), counted ? 8 : 18, nameLabel->frame().width(),
                                 nameLabel->frame().height()));
    nameLabel->setText(item->name);
    descriptionLabel->setText(item->description);
    numberlabel->setText(core::format("%d", item->count));
    const char* icon = nullptr;
    switch (item->kind()) {
        case RLPlaceSubitemKind::Route: icon = "dest_map_route"; break;
        case RLPlaceSubitemKind::City: icon = "dest_place_province"; break;
        case RLPlaceSubitemKind::Sights: icon = "dest_attraction_icon"; break;
        case RLPlaceSubitemKind::Restaurant: icon = "dest_resturant_icon"; break;
        case RLPlaceSubitemKind::Mall: icon = "dest_shopping_icon"; break;
        case RLPlaceSubitemKind::Hotel: icon = "dest_hotel_icon"; break;
        default: break;
    }
    if (icon) iconImageView->setImage(ui::imageNamed(icon));
    if (item->kind() == RLPlaceSubitemKind::Route) {
        // The badge has to be added before it is placed, because adjustNewBadgePosition looks it
        // up in the content view.
        showNewBadge();
        adjustNewBadgePosition();
    }
    adjustNumberLabelPosition();
}

// Fits the number label to its text while holding its right edge at kNumberRightEdge, then gives
// the description what is left. The helper returns a difference that is added to the width: 50
// with -20 becomes 30. If the number then starts at 250, the description, which starts at 60, gets
// 250 - 60 - 10 = 180 points. The floor of 0 guards against a negative width when the number is
// very wide.
void RLDestinationPlaceOverviewSubitemCell::adjustNumberLabelPosition() {
    auto frame = numberlabel->frame();
    frame.size.width += Multiline::adjustedWidthThatFits(numberlabel);
    frame.origin.x = kNumberRightEdge - frame.size.width;
    numberlabel->setFrame(frame);
    auto description = descriptionLabel->frame();
    description.size.width = std::max(0.0, frame.x() - description.x() - 10);
    descriptionLabel->setFrame(description);
}

void RLDestinationPlaceOverviewSubitemCell::showNewBadge() {
    // The old badge is removed before the setting is read. Repeated calls therefore do not stack
    // badges, and once the setting is true the next call takes the badge away.
    if (auto old = contentView()->viewWithTag(kPOIListBadgeTag)) old->removeFromSuperview();
    if (core::UserDefaults::standardUserDefaults()->boolForKey("dest_route_cell_cliked")) return;
    auto badge = ui::ImageView::withImage(ui::imageNamed("dest_badge_new"));
    badge->tag = kPOIListBadgeTag;
    contentView()->addSubview(badge);
}

void RLDestinationPlaceOverviewSubitemCell::adjustNewBadgePosition() {
    // Shrinks the label to its text so that maxX is the end of the name. At the original width of
    // 150 the badge would sit near 210 however short the name. A name 48 points wide ends at 108
    // and puts the badge at x 106.
    nameLabel->sizeToFit();
    auto badge = std::dynamic_pointer_cast<ui::ImageView>(contentView()->viewWithTag(kPOIListBadgeTag));
    // No badge is found once the setting has suppressed it; the name label has been narrowed all
    // the same.
    if (!badge) return;
    const auto image = badge->image();
    // A badge whose picture is missing gets a zero size instead of a null dereference.
    const ui::Size size = image ? ui::Size(image->width(), image->height()) : ui::Size(0, 0);
    badge->setFrame(ui::Rect(nameLabel->frame().maxX() - 2, 2, size.width, size.height));
}
