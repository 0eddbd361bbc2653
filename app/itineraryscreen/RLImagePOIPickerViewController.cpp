/*
 * Lets the user search for a place and hand it to the screen that opened the picker. The container
 * builds its views in code, puts a search field in the navigation bar and hosts one list page, to
 * which it passes the trip, the locations text and the context. Return in the field copies the
 * keyword into the page and starts its search. A chosen place goes to the container's parent
 * controller through OstraSearchPOIDelegate, then the picker is popped; places of type 10 go to
 * the hotel check-in instead. The page leaves whatever it doesn't override to
 * OstraSearchPOIViewController.
 */
#include "app/itineraryscreen/RLImagePOIPickerViewController.h"

#include "app/itineraryscreen/ImagePOICells.h"
#include "app/itineraryscreen/OstraNewPOIViewController.h"
#include "app/itineraryscreen/OstraNewSleepViewController.h"
#include "app/itineraryscreen/PoiSearchCells.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/shell/RLContext.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Json.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

// Same text as kEvent of RLImagePOIBinderViewController, so the events of both screens are grouped
// under one name. Change both together.
constexpr const char* kPickerEvent = "多张照片绑定POI";

}  // namespace

// ---- Container ----

std::shared_ptr<RLImagePOIPickerViewController> RLImagePOIPickerViewController::create() {
    auto picker = std::make_shared<RLImagePOIPickerViewController>();
    picker->prepareSetting();
    return picker;
}

void RLImagePOIPickerViewController::registerClasses() {
    using S = RLImagePOIPickerViewController;
    // The factory goes through create(), so an instance made by class name also gets
    // prepareSetting().
    ui::ClassRegistry::shared()
        .registerClass<S, OstraViewControllerBase>(kClassName, [] { return S::create(); })
        .receive<std::string>("locations", [](S& s, std::string v) { s.locations = std::move(v); })
        .receive<std::shared_ptr<OstraTrip>>("trip", [](S& s, std::shared_ptr<OstraTrip> v) { s.trip = std::move(v); });
}

void RLImagePOIPickerViewController::loadView() {
    const auto size = ui::Screen::mainScreen().bounds().size;
    auto root = ui::View::create({0, 0, size.width, size.height - 64});
    root->setBackgroundColor(gfx::Color::fromBytes(251, 247, 237));
    // One page, so the tab bar takes no room; it still counts the page.
    tabBar = std::make_shared<RLTabBar>(ui::Rect(0, 0, size.width, 0));
    // The button must be in the bar before awakeFromNib(), which is called by hand because the bar
    // is built in code.
    tabBar->addSubview(ui::Button::create({0, 0, size.width, 0}));
    tabBar->setHidden(true);
    tabBar->awakeFromNib();
    // The bar has no height, so the scroll view takes the full height of the root: on a 568 point
    // screen, 504 points.
    scrollView = ui::ScrollView::create({0, 0, size.width, root->bounds().height()});
    scrollView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    scrollView->pagingEnabled = true;
    scrollView->showsHorizontalScrollIndicator = false;
    root->addSubview(tabBar);
    root->addSubview(scrollView);
    // Created here because configNavBar() and updateUI() use the field without a null check as
    // soon as viewDidLoad() runs.
    txtSearchBar = ui::TextField::create({0, 7, 230, 30});
    txtSearchBar->borderStyle = ui::TextBorderStyle::RoundedRect;
    txtSearchBar->setBackgroundColor(gfx::Color::white());
    txtSearchBar->returnKeyType = ui::ReturnKeyType::Search;
    txtSearchBar->accessibilityLabel = "keyword";
    setView(root);
}

// Finds the page by type among the children; null until loadChildViewControllers() has added it.
std::shared_ptr<RLImagePOIListViewController> RLImagePOIPickerViewController::list() const {
    for (const auto& child : childViewControllers())
        if (auto page = std::dynamic_pointer_cast<RLImagePOIListViewController>(child)) return page;
    return nullptr;
}

// The page gets copies of these values, so a trip set on the container afterwards doesn't reach
// it. The locations text is copied again at each search by startSearch().
void RLImagePOIPickerViewController::loadChildViewControllers() {
    auto page = RLImagePOIListViewController::initWithDefaultView();
    page->type = 0;
    page->locations = locations;
    page->targetTrip = trip;
    page->context = context;
    addChildViewController(page);
    // Adding a child doesn't send this notice by itself, so it follows by hand once the parent is
    // set.
    page->didMoveToParentViewController(sharedAs<RLImagePOIPickerViewController>());
}

void RLImagePOIPickerViewController::viewDidLoad() {
    RLTabBarController::viewDidLoad();
    automaticallyAdjustsScrollViewInsets = false;
    configNavBar();
    updateUI();
}

void RLImagePOIPickerViewController::configNavBar() {
    setOstraTitle("");
    auto magnifier = ui::ImageView::withImage(ui::imageNamed("magnifier_searchbar.png"));
    magnifier->setFrame({0, 0, 20, 20});
    magnifier->setContentMode(gfx::ContentMode::Center);
    txtSearchBar->setLeftView(magnifier);
    txtSearchBar->leftViewMode = ui::TextFieldViewMode::Always;
    txtSearchBar->setDelegate(sharedAs<RLImagePOIPickerViewController>());
    navigationItem()->setTitleView(txtSearchBar);
    // The item is owned by this controller's navigation item, so the handler holds the controller
    // weakly; a strong reference would keep both alive.
    auto cancel = ui::BarButtonItem::withTitle(core::localized("TRIP_EDIT_Cancel"), ui::BarButtonItemStyle::Plain,
                                               [weak = weakAs<RLImagePOIPickerViewController>()](ui::BarButtonItem&) {
                                                   if (auto s = weak.lock()) s->vBack();
                                               });
    navigationItem()->setRightBarButtonItem(cancel);
}

void RLImagePOIPickerViewController::updateUI() {
    txtSearchBar->placeholder = core::localized("POI_SEARCH_SITE");
    // The tint is applied from system version 7.0 up; older systems get the placeholder alone.
    if (core::Device::compareSystemVersion("7.0") >= 0) txtSearchBar->tintColor = gfx::Color::fromBytes(0, 122, 255);
}

// Leaves the selected page alone and skips children whose view isn't loaded, since asking for the
// view would load it just to hide it.
void RLImagePOIPickerViewController::setOthersHidden(bool hidden) {
    auto shown = selectedViewController();
    for (const auto& child : childViewControllers())
        if (child != shown && child->isViewLoaded()) child->view()->setHidden(hidden);
}

void RLImagePOIPickerViewController::viewWillAppear(bool animated) {
    RLTabBarController::viewWillAppear(animated);
    navigationItem()->setLeftBarButtonItem(nullptr);
    navigationItem()->setHidesBackButton(true);
    setOthersHidden(false);
}

// Undoes what viewWillAppear() set on the navigation item and closes the keyboard if the search
// field still has it.
void RLImagePOIPickerViewController::viewWillDisappear(bool animated) {
    RLTabBarController::viewWillDisappear(animated);
    navigationItem()->setHidesBackButton(false);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withTitle("", ui::BarButtonItemStyle::Plain, nullptr));
    setOthersHidden(true);
    if (txtSearchBar->isFirstResponder()) txtSearchBar->resignFirstResponder();
}

bool RLImagePOIPickerViewController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    const std::string text = textField.text();
    // Empty text only closes the keyboard; the last search and its results stay as they are.
    if (std::dynamic_pointer_cast<RLImagePOIListViewController>(selectedViewController()) && !text.empty())
        startSearch(text);
    return true;
}

void RLImagePOIPickerViewController::startSearch(const std::string& text) {
    auto page = list();
    if (!page) return;
    // The keyword goes into the page's own field before doSearch(). The field may be null, and the
    // search is still started then.
    if (page->field) page->field->setText(text);
    page->locations = locations;
    page->doSearch();
}

// ---- The page ----

std::shared_ptr<RLImagePOIListViewController> RLImagePOIListViewController::initWithDefaultView() {
    return initWithNibName<RLImagePOIListViewController>(kNibName);
}

std::shared_ptr<RLImagePOIPickerViewController> RLImagePOIListViewController::picker() const {
    return std::dynamic_pointer_cast<RLImagePOIPickerViewController>(parentViewController());
}

void RLImagePOIListViewController::modelDidLoad() {
    OstraSearchPOIViewController::modelDidLoad();
    // The base runs first; then only the table's size is replaced and its origin kept. Without a
    // container or table the base layout stands.
    if (auto container = picker(); container && table) {
        const ui::Size size = container->CGSizeForTable();
        const auto f = table->frame();
        table->setFrame({f.x(), f.y(), size.width, size.height});
    }
}

std::optional<double> RLImagePOIListViewController::heightForRowAtIndexPath(ui::TableView& tableView,
                                                                            const ui::IndexPath& path) {
    // A null result counts as zero rows. With 3 results, rows 0 to 2 use the photo list cell and
    // row 3 onward goes to the base class. cellForRowAtIndexPath() splits the rows the same way,
    // and the two must agree or heights won't fit their cells.
    const int n = result() ? static_cast<int>(result()->size()) : 0;
    if (path.row < n) return RLImagePOIListCell::height();
    return OstraSearchPOIViewController::heightForRowAtIndexPath(tableView, path);
}

std::shared_ptr<ui::TableViewCell> RLImagePOIListViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                      const ui::IndexPath& path) {
    const int n = result() ? static_cast<int>(result()->size()) : 0;
    if (path.row >= 0 && path.row < n) {
        auto cell = RLImagePOIListCell::createWithTable(tableView);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        cell->setPoi((*result())[static_cast<size_t>(path.row)]);
        return cell;
    }
    auto cell = OstraSearchPOIViewController::cellForRowAtIndexPath(tableView, path);
    // Only the base's cell for adding a place is restyled; its other cells pass through unchanged.
    if (auto add = std::dynamic_pointer_cast<OstraNewPOICell>(cell)) {
        add->setBackgroundColor(gfx::Color::clear());
        add->selectionStyle = ui::TableViewCellSelectionStyle::None;
    }
    return cell;
}

void RLImagePOIListViewController::choosePoi(const std::shared_ptr<OstraPOI>& poi) {
    if (!poi) return;
    auto container = picker();
    if (poi->type == 10) {
        auto starter = RLRemoteSleepViewController::initWithDefaultView();
        starter->targetTrip = targetTrip;
        starter->poi = poi;
        starter->context = context;
        // A false answer shows the alert. The event below is sent in both cases, and the picker
        // isn't popped from here.
        if (!starter->checkInHotel(1)) showAlert("", core::localized("HOTEL_ALERT_SELECT_HOTEL"));
        trackEvent(kPickerEvent, "添加拍摄地点POI-添加新住宿信息", Json{{"name", poi->name}});
        return;
    }
    // The receiver is the container's parent controller, not the page's. If it doesn't implement
    // the delegate, the tap does nothing and the picker stays open.
    auto binder = container ? std::dynamic_pointer_cast<OstraSearchPOIDelegate>(container->parentController()) : nullptr;
    if (!binder) return;
    // The place is delivered before the pop, so the receiver already has it when its screen
    // returns.
    binder->didSelectPOI(poi);
    if (auto nav = container->navigationController()) nav->popViewControllerAnimated(true);
}

void RLImagePOIListViewController::openNewPoi() {
    auto editor = OstraNewPOIViewController::initWithDefaultView();
    editor->context = context;
    editor->targetTrip = targetTrip;
    editor->type = type;
    editor->setSearchCoord(centerCoord());
    const std::string keyword = currentSearchKey().value_or("");
    if (auto nav = navigationController()) nav->pushViewController(editor, true);
    (void)editor->view();
    // The name field is filled only after the editor's view has been requested, because outlets
    // are null until the view loads. With no search key the name starts empty.
    if (editor->nameField) editor->nameField->setText(keyword);
    trackEvent(kPickerEvent, "添加拍摄地点POI-添加新POI", Json{{"name", keyword}});
}
