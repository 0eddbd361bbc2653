/*
 * Puts a drop-down title into a screen's navigation item and builds two menus that drop over a
 * screen: a place's sub-lists, and a choice between two sort orders. The sub-list menu derives its
 * row count, heights and cells from itemCount() and hasParentRow(), so those table answers have to
 * agree with one another. Showing links the menu to its host as view and child; dismiss() undoes
 * both and then tells the delegate. A tapped row goes to a delegate that answers selections, else
 * the menu closes and opens the choice itself. The sort menu inherits this path and replaces the
 * rows.
 */
#include "app/destination/RLDestinationMenuViewController.h"

#include <algorithm>
#include <cmath>

#include "app/destination/DestinationOpening.h"
#include "app/destination/DestinationScenes.h"
#include "app/destination/RLDestinationPlacePOIListViewController.h"
#include "app/destination/RLDestinationSubmenuCells.h"
#include "app/model/OstraPlace.h"
#include "app/model/RLPlaceSubitem.h"
#include "app/shell/RLTitleViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Window.h"

namespace {
// Reuse identifiers. The tail variants hold the same cell class as their plain ones, in a separate
// reuse pool for the last row.
constexpr const char* kMenuSubitemRow = "RLDestinationPlaceSubitemCell";
constexpr const char* kMenuSubitemTailRow = "RLDestinationPlaceSubitemTailCell";
constexpr const char* kMenuGotoRow = "RLDestinationPlaceGotoCell";
constexpr const char* kMenuFilterRow = "RLPhoneDestFilterSubitemCell";
constexpr const char* kMenuFilterTailRow = "RLPhoneDestFilterSubitemTailCell";
}  // namespace

// ---- The drop-down title ----

namespace destination {

// The navigation item receives just the title's view, so the returned controller is the caller's
// handle for later setDropDownTitle() calls.
std::shared_ptr<RLTitleViewController> installDropDownTitle(OstraViewControllerBase& screen,
                                                            const std::shared_ptr<RLTitleViewControllerDelegate>& delegate,
                                                            const std::string& text) {
    screen.setOstraTitle(" ");
    auto title = std::make_shared<RLTitleViewController>();
    title->setDelegate(delegate);
    screen.navigationItem()->setTitleView(title->titleView());
    setDropDownTitle(*title, text);
    return title;
}

// Without a label nothing is written or resized. Otherwise the view is as wide as label, gap and
// arrow together: a text 87.3 points wide gives a label of 88, an arrow at 90 and a view of 88 + 2
// + 14 = 104. Longer texts stop at a label of 220 and a view of 236.
void setDropDownTitle(RLTitleViewController& title, const std::string& text) {
    auto view = title.titleView();
    if (!title.titleLabel) return;
    title.titleLabel->setText(text);
    // The label takes its text's width; the arrow follows it.
    const double width = std::min(220.0, std::ceil(title.titleLabel->sizeThatFits(ui::Size(220, 44)).width));
    title.titleLabel->setFrame(ui::Rect(0, 0, width, 44));
    if (title.titleImageView) title.titleImageView->setFrame(ui::Rect(width + 2, 17, 14, 10));
    view->setFrame(ui::Rect(view->frame().x(), view->frame().y(), width + 16, 44));
}

}  // namespace destination

// ---- Making ----

std::shared_ptr<RLDestinationMenuViewController> RLDestinationMenuViewController::create() {
    registerClass();
    return destination::makeScene<RLDestinationMenuViewController>();
}

void RLDestinationMenuViewController::registerClass() {
    // These two fields can be set by name through the class registry. Both should be filled before
    // the view loads, because viewDidLoad() reads the rows once and fixes the table's height.
    destination::registerOwnScene<RLDestinationMenuViewController>()
        .property("place", &RLDestinationMenuViewController::place)
        .property("highlightedItem", &RLDestinationMenuViewController::highlightedItem);
}

// Returns nullptr when there is no controller or the scene cannot be made. The place is assigned
// before view() is asked for, since viewDidLoad() measures the table from the place's rows; the
// other way round the table would be sized for no rows.
std::shared_ptr<RLDestinationMenuViewController> RLDestinationMenuViewController::showInViewContrller(
    const std::shared_ptr<ui::ViewController>& controller, const std::shared_ptr<OstraPlace>& place) {
    RL_ASSERT_MAIN_THREAD();
    if (!controller) return nullptr;
    auto menu = create();
    if (!menu) return nullptr;
    menu->place = place;
    menu->view()->layer()->zPosition = kZPosition;
    menu->showInViewContrller(controller);
    return menu;
}

void RLDestinationMenuViewController::loadView() {
    const auto size = ui::Screen::mainScreen().bounds().size;
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height - 64));
    root->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    // The dimmed background below the rows closes the drop-down.
    auto dim = ui::View::create(root->bounds());
    dim->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    dim->setBackgroundColor(gfx::Color(0, 0, 0, 0.4));
    // The recognizer ends up owned by this controller's own view, so a strong pointer in its
    // action would keep the menu alive in a cycle.
    std::weak_ptr<RLDestinationMenuViewController> weak = sharedAs<RLDestinationMenuViewController>();
    dim->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
        if (auto self = weak.lock()) self->onTapBackgroundGesture();
    }));
    root->addSubview(dim);
    // Added after the dimmed view and so in front of it: taps on rows reach the table, taps beside
    // it the recognizer. The height stays 0 until viewDidLoad() knows the rows.
    tableView = ui::TableView::create(ui::Rect(0, 0, size.width, 0));
    tableView->setBackgroundColor(gfx::Color::white());
    tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    tableView->scrollEnabled = false;
    root->addSubview(tableView);
    setView(root);
}

void RLDestinationMenuViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::clear());
    auto self = sharedAs<RLDestinationMenuViewController>();
    tableView->setDataSource(self);
    tableView->setDelegate(self);
    tableView->reloadData();
    auto frame = tableView->frame();
    // menuHeight() is virtual, which lets the sort menu get its own height from this same code.
    frame.size.height = menuHeight();
    tableView->setFrame(frame);
}

// ---- Showing and closing ----

void RLDestinationMenuViewController::showInViewContrller(const std::shared_ptr<ui::ViewController>& controller) {
    RL_ASSERT_MAIN_THREAD();
    if (!controller) return;
    auto host = controller->view();
    // Over the whole of the screen's view: the dimmed part closes it.
    view()->setFrame(host->bounds());
    host->addSubview(view());
    host->bringSubviewToFront(view());
    // The child link makes the host hold the menu while it is shown, so a caller need not keep it.
    // dismiss() takes back both the view and this link.
    controller->addChildViewController(sharedAs<ui::ViewController>());
    didMoveToParentViewController(controller);
}

// Undoes showInViewContrller in reverse and speaks to the delegate last, so a listener finds the
// menu already off the screen and without a parent. The view is touched only if loaded, as asking
// for it here would build it just to remove it.
void RLDestinationMenuViewController::dismiss() {
    RL_ASSERT_MAIN_THREAD();
    // The parent may drop its last hold on this menu below.
    auto keep = sharedAs<RLDestinationMenuViewController>();
    willMoveToParentViewController(nullptr);
    if (isViewLoaded()) view()->removeFromSuperview();
    removeFromParentViewController();
    if (auto listener = delegate.lock()) listener->menuViewControllerDidDismiss(*this);
}

// ---- Rows ----

int RLDestinationMenuViewController::itemCount() const {
    // Zero for a missing place as well as for a missing list. A row below this count therefore
    // proves that place->subItemList can be dereferenced, which subitemAt() relies on.
    return place && place->subItemList ? static_cast<int>(place->subItemList->size()) : 0;
}

bool RLDestinationMenuViewController::hasParentRow() const { return place && place->parentPlace; }

// With the 49-point sub-list rows and the 47-point parent row, three sub-lists and a parent give 3
// * 49 + 47 = 194.
double RLDestinationMenuViewController::menuHeight() const {
    return itemCount() * RLDestinationPlaceSubitemCell::height() +
           (hasParentRow() ? RLDestinationPlaceGotoCell::height() : 0);
}

std::shared_ptr<RLPlaceSubitem> RLDestinationMenuViewController::subitemAt(int row) const {
    if (row < 0 || row >= itemCount()) return nullptr;
    return (*place->subItemList)[static_cast<size_t>(row)];
}

int RLDestinationMenuViewController::numberOfRowsInSection(ui::TableView&, int) {
    return itemCount() + (hasParentRow() ? 1 : 0);
}

std::optional<double> RLDestinationMenuViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                               const ui::IndexPath& indexPath) {
    // The parent row comes after the sub-lists, so its index equals itemCount(): with three
    // sub-lists, rows 0 to 2 are sub-lists and row 3 is the parent.
    return indexPath.row >= itemCount() ? RLDestinationPlaceGotoCell::height() : RLDestinationPlaceSubitemCell::height();
}

std::shared_ptr<ui::TableViewCell> RLDestinationMenuViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.row >= itemCount()) {
        auto cell = std::dynamic_pointer_cast<RLDestinationPlaceGotoCell>(table.dequeueReusableCellWithIdentifier(kMenuGotoRow));
        if (!cell) cell = RLDestinationPlaceGotoCell::create();
        cell->setPlace(place);
        return cell;
    }
    // With three sub-lists and no parent, row 2 is the tail; with a parent no sub-list row is,
    // because the parent row ends the table.
    const bool tail = !hasParentRow() && indexPath.row == itemCount() - 1;
    const char* identifier = tail ? kMenuSubitemTailRow : kMenuSubitemRow;
    auto cell = std::dynamic_pointer_cast<RLDestinationPlaceSubitemCell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = RLDestinationPlaceSubitemCell::create();
        // create() takes no identifier, so the cell is given the one it was looked up under; the
        // next dequeue for that kind of row can then find it.
        cell->setReuseIdentifier(identifier);
    }
    auto item = subitemAt(indexPath.row);
    cell->setSubitem(item);
    // Compared by name rather than by pointer, so a highlighted item that is a different object
    // from the list's own still marks its row.
    if (item && highlightedItem && highlightedItem->name == item->name) cell->setAsHighlightedItem();
    return cell;
}

void RLDestinationMenuViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // A delegate that answers selections takes over completely: the menu is not dismissed here, so
    // closing it is up to that delegate. A delegate that has gone away counts as none.
    auto listener = delegate.lock();
    if (listener && listener->answersMenuSelection())
        listener->menuViewControllerDidSelectRowAtIndexPath(*this, indexPath);
    else
        defaultActionOnSelectRowAtIndexPath(indexPath);
}

void RLDestinationMenuViewController::defaultActionOnSelectRowAtIndexPath(const ui::IndexPath& indexPath) {
    // The parent is fetched before dismiss(), which cuts the link to it; showPlace() needs it as
    // the screen to open from.
    auto host = parentViewController();
    dismiss();
    if (indexPath.row >= itemCount()) {
        if (place && place->parentPlace) destination::showPlace(place->parentPlace, host);
        return;
    }
    auto item = subitemAt(indexPath.row);
    auto list = RLDestinationPlacePOIListViewController::create();
    if (!list) return;
    // The sub-list is handed over before the screen is shown, so the list screen has it from the
    // start. Choosing the parent row returned earlier and records no event here.
    list->subitem = item;
    list->showInNavigationStackAnimated(true);
    trackEvent("POI列表显示", item ? item->name : std::string(), Json());
}

// ---- The sort drop-down ----

std::shared_ptr<RLPhoneDestFilterSubitemCell> RLPhoneDestFilterSubitemCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<RLPhoneDestFilterSubitemCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    // Laid out for a 320-point row: the label spans 20 to 260 and the tick 280 to 296. The tick's
    // 17 points above and 16 below centre it in the 49-point height.
    cell->setFrame(ui::Rect(0, 0, 320, RLPhoneDestTitleFilterViewController::kRowHeight));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->lblItem = ui::Label::create(ui::Rect(20, 0, 240, RLPhoneDestTitleFilterViewController::kRowHeight));
    cell->lblItem->setFont(gfx::Font::systemFontOfSize(16));
    cell->lblItem->textColor = gfx::RGB(153, 153, 153);
    cell->lblItem->setBackgroundColor(gfx::Color::clear());
    cell->contentView()->addSubview(cell->lblItem);
    cell->hightLightIcon = ui::ImageView::withImage(ui::imageNamed("dest_filter_selected"));
    cell->hightLightIcon->setFrame(ui::Rect(280, 17, 16, 16));
    cell->hightLightIcon->setHidden(true);
    cell->contentView()->addSubview(cell->hightLightIcon);
    return cell;
}

void RLPhoneDestFilterSubitemCell::setName(const std::string& value) {
    name = value;
    lblItem->setText(value);
}

void RLPhoneDestFilterSubitemCell::setAsHighlightedItem() {
    hightLightIcon->setHidden(false);
    lblItem->highlightedTextColor = gfx::RGB(92, 92, 92);
    lblItem->highlighted = true;
    lblItem->setNeedsDisplay();
}

// Hides the base class's create(), which would make the sub-list menu instead.
std::shared_ptr<RLPhoneDestTitleFilterViewController> RLPhoneDestTitleFilterViewController::create() {
    registerClass();
    return destination::makeScene<RLPhoneDestTitleFilterViewController>();
}

// The name "highlightedItem" is shared with the sub-list menu, but here it fills highlightedKey, a
// sort key and not an object.
void RLPhoneDestTitleFilterViewController::registerClass() {
    destination::registerOwnScene<RLPhoneDestTitleFilterViewController>().property(
        "highlightedItem", &RLPhoneDestTitleFilterViewController::highlightedKey);
}

// Has to match itemCount() and menuHeight(), which are fixed at two rows too. No parent row is
// added, even if a place is set.
int RLPhoneDestTitleFilterViewController::numberOfRowsInSection(ui::TableView&, int) { return 2; }

std::optional<double> RLPhoneDestTitleFilterViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                    const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> RLPhoneDestTitleFilterViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    const char* identifier = indexPath.row == 0 ? kMenuFilterRow : kMenuFilterTailRow;
    auto cell = std::dynamic_pointer_cast<RLPhoneDestFilterSubitemCell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) cell = RLPhoneDestFilterSubitemCell::create(identifier);
    cell->setName(core::localized(indexPath.row == 0 ? "BY_POPULAR" : "BY_DISTANCE"));
    // A key that is neither "default" nor "distance" matches no row, so no tick is shown.
    if (keyForRow(indexPath.row) == highlightedKey) cell->setAsHighlightedItem();
    return cell;
}
