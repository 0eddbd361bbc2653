/*
 * Builds the tablet's place picker: a sheet holding a search screen whose category tabs sit above
 * a paged scroll view with one list per page. The search screen copies its text field into the
 * selected list, which runs the request through its base class and draws the answer. A tapped
 * place goes from the list to the sheet, which dismisses itself and reports it through
 * finishBlock, while the new-place action pushes another scene. Set the trip and coordinate before
 * the search screen's view loads, because viewDidLoad creates the lists and hands both over then.
 */
#include "app/pad/RLPadPOISearch.h"

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/pad/PadStoryboards.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/OstraMoreCell.h"
#include "platform/core/Bundle.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/FontFit.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kPoiSheetInset = 40;
constexpr double kPoiTitleHeight = 50;
constexpr double kPoiFieldTop = 60;
constexpr double kPoiTabsTop = 104;
constexpr double kPoiTabsHeight = 36;
constexpr int kPoiToastMs = 2000;
const gfx::Color kPoiTabTeal = gfx::Color::fromBytes(0, 150, 136);
constexpr double kPoiTabFontSize = 12;
// The smallest the tab titles go for the longest of them.
constexpr double kPoiTabMinimumFontSize = 8;

// Set when a list is made; the first list shown afterwards brings up the
// progress overlay and clears it.
bool gPadPoiListShowsProgress = false;

// Registers a factory that builds a fresh view tree on each call. The outlets are filled only when
// the owner is a search screen; with another owner the bare view is still returned.
void registerPadSearchNib() {
    using S = RLPadSearchPOIViewController;
    ui::Nib::registerNib(S::kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const auto size = RLPadAddPOINavigationController::kSheetSize;
        auto view = ui::View::create({0, 0, size.width, size.height});
        view->setBackgroundColor(gfx::Color::fromBytes(251, 247, 237));
        auto title = pad::poiLabel({0, 0, size.width, kPoiTitleHeight}, 18, true, gfx::Color::fromBytes(92, 92, 92));
        title->textAlignment = ui::TextAlignment::Center;
        view->addSubview(title);
        auto close = ui::Button::create({size.width - 42, 10, 30, 30});
        close->setImage(ui::imageNamed("account_close.png"));
        close->setBackgroundColor(gfx::Color::fromBytes(153, 153, 153));
        close->layer()->cornerRadius = 15;
        close->accessibilityLabel = "close";
        view->addSubview(close);
        auto field = ui::TextField::create({kPoiSheetInset, kPoiFieldTop, S::kPageWidth, 34});
        field->borderStyle = ui::TextBorderStyle::RoundedRect;
        field->setBackgroundColor(gfx::Color::white());
        field->returnKeyType = ui::ReturnKeyType::Search;
        view->addSubview(field);
        auto tabs = ui::View::create({kPoiSheetInset, kPoiTabsTop, S::kPageWidth, kPoiTabsHeight});
        // The highlight starts 2 points left of its tab and is 4 points wider, so it overhangs
        // both sides equally. updateUI keeps that 2-point offset when it moves the highlight. It
        // is added before the buttons so that it lies behind their titles.
        auto background = ui::View::create({-2, 0, S::kPageWidth / S::kTabCount + 4, kPoiTabsHeight});
        background->setBackgroundColor(kPoiTabTeal);
        background->layer()->cornerRadius = 4;
        tabs->addSubview(background);
        std::vector<std::shared_ptr<ui::Button>> buttons;
        const double w = S::kPageWidth / S::kTabCount;
        for (int i = 0; i < S::kTabCount; ++i) {
            auto b = ui::Button::create({w * i, 0, w, kPoiTabsHeight});
            // The tag holds the place type, not the tab's position: the first button gets 11 and
            // the second 10. The title lookup and updateUI both depend on this.
            b->tag = S::tabs()[static_cast<size_t>(i)].type;
            b->titleLabel()->setFont(Gotham::defaultWithSize(kPoiTabFontSize));
            // A margin keeps neighbouring titles from reading as one.
            b->contentEdgeInsets = {0, 4, 0, 4};
            b->setTitleColor(gfx::Color::fromBytes(92, 92, 92));
            tabs->addSubview(b);
            buttons.push_back(b);
        }
        view->addSubview(tabs);
        auto arrowImage = ui::imageNamed("poi_tab_arrow.png");
        auto arrow = ui::ImageView::create({w / 2 - 6, kPoiTabsTop + kPoiTabsHeight, 12, 6});
        arrow->setImage(arrowImage);
        // Without the image the view is filled with teal, so a plain block still marks the
        // selected tab.
        arrow->setBackgroundColor(arrowImage ? gfx::Color::clear() : kPoiTabTeal);
        view->addSubview(arrow);
        auto pages = ui::ScrollView::create({kPoiSheetInset, S::kPagesTop, S::kPageWidth, S::kPageHeight});
        pages->pagingEnabled = true;
        pages->showsHorizontalScrollIndicator = false;
        view->addSubview(pages);
        if (auto screen = OstraViewControllerBase::nibOwner<S>(owner)) {
            screen->titleView = title;
            screen->closeButton = close;
            screen->txtSearchBar = field;
            screen->tabView = tabs;
            screen->tabBackground = background;
            screen->arrow = arrow;
            screen->scrollView = pages;
            // The buttons were created in tabs() order, so these indices must follow that table.
            // Swapping its first two rows, for example, would put the hotel type on btnViewPoint.
            screen->btnViewPoint = buttons[0];
            screen->btnHotel = buttons[1];
            screen->btnFood = buttons[2];
            screen->btnShop = buttons[3];
            screen->btnAcitivy = buttons[4];
            screen->btnTraffic = buttons[5];
        }
        return {ui::Value(view)};
    });
}

}  // namespace

// ---- The sheet ----

namespace pad {

std::shared_ptr<ui::Label> poiLabel(const ui::Rect& frame, double size, bool bold, gfx::Color colour) {
    auto label = ui::Label::create(frame);
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(bold ? Gotham::defaultBoldWithSize(size) : Gotham::defaultWithSize(size));
    label->textColor = colour;
    return label;
}

// Describes the same storyboard scene that makePicker instantiates, for screens that open the
// picker through a segue.
ui::SegueDefinition poiPickerSegue() {
    ui::SegueDefinition segue(ui::SegueKind::Modal, kPOIPickerScene);
    segue.destinationStoryboard = kTripEditStoryboard;
    segue.presentationStyle = ui::ModalPresentationStyle::FormSheet;
    return segue;
}

}  // namespace pad

std::shared_ptr<RLPadAddPOINavigationController> RLPadAddPOINavigationController::create(
    const std::shared_ptr<ui::ViewController>& root) {
    auto sheet = std::make_shared<RLPadAddPOINavigationController>();
    sheet->modalPresentationStyle = ui::ModalPresentationStyle::FormSheet;
    sheet->preferredContentSize = kSheetSize;
    // The search screen draws its own title and close button, so the navigation bar stays hidden.
    sheet->setNavigationBarHidden(true, false);
    if (root) sheet->setViewControllers({root}, false);
    return sheet;
}

// Returns null when the storyboard, the scene or the expected sheet class is not there, and the
// finish block is then dropped. Callers must check the result before presenting it.
std::shared_ptr<RLPadAddPOINavigationController> RLPadAddPOINavigationController::makePicker(
    std::shared_ptr<OstraTrip> trip, geo::Coordinate centre, FinishBlock finish) {
    auto board = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
    auto made = board ? board->instantiateViewControllerWithIdentifier(pad::kPOIPickerScene) : nullptr;
    auto sheet = std::dynamic_pointer_cast<RLPadAddPOINavigationController>(made);
    if (!sheet) return nullptr;
    sheet->finishBlock = std::move(finish);
    if (auto search = std::dynamic_pointer_cast<RLPadSearchPOIViewController>(pad::topOf(sheet))) {
        search->trip = std::move(trip);
        // An invalid centre leaves the coordinate the screen already has, and that one is later
        // passed to the lists.
        if (geo::CoordinateIsValid(centre)) search->coordinate = centre;
    }
    return sheet;
}

void RLPadAddPOINavigationController::didSelectPlace(const std::shared_ptr<OstraPOI>& place) {
    RL_ASSERT_MAIN_THREAD();
    // The keyboard goes with the sheet, whichever of its fields held it.
    if (isViewLoaded()) (void)view()->endEditing(true);
    // The completion holds the sheet weakly so that it does not extend the sheet's life. The
    // finish block lives in the sheet, so it runs only if the sheet still exists when the
    // dismissal ends.
    auto weak = weakAs<RLPadAddPOINavigationController>();
    const bool dismissing = dismissViewControllerAnimated(true, [weak, place] {
        auto self = weak.lock();
        if (self && self->finishBlock) self->finishBlock(place);
    });
    // Not presented (the runner's stack, a test): the opener still hears it.
    if (!dismissing && finishBlock) finishBlock(place);
}

// Called from a list's viewWillAppear, so it can run several times for one sheet. It sets fixed
// values instead of adjusting the current ones, which makes repeated calls harmless. Before the
// view is loaded it does nothing, so it never forces a load.
void RLPadAddPOINavigationController::shapeSheet() {
    if (!isViewLoaded()) return;
    auto sheetView = view();
    sheetView->layer()->cornerRadius = kCornerRadius;
    sheetView->setClipsToBounds(true);
    // The sheet's cream is the editor's toolbar cream: without a shadow its top
    // edge vanishes and the title seems to float above the page.
    sheetView->layer()->shadowOpacity = kShadowOpacity;
    sheetView->layer()->shadowRadius = kShadowRadius;
    sheetView->layer()->shadowOffset = {0, 2};
    // The frame needs both a window to measure and a presenter. A sheet used as a plain navigation
    // stack keeps the frame it was given.
    if (auto window = sheetView->window(); window && presentingViewController())
        sheetView->setFrame(frameForPresentation(window->bounds()));
}

// ---- The search screen ----

const std::array<RLPadSearchPOIViewController::Tab, RLPadSearchPOIViewController::kTabCount>&
RLPadSearchPOIViewController::tabs() {
    // The type numbers serve as button tags and as the lists' types, while the row order sets the
    // page order. Type 5 is in row 2, for instance, so its page starts at 2 * kPageWidth. A new
    // row also needs a button, an outlet and a matching kTabCount.
    static const std::array<Tab, kTabCount> table{{
        {11, "DESTINATION_FILTER_ATTRACTION", "POI_SEARCH_ATTRACTION"},
        {10, "DESTINATION_FILTER_HOTEL", "POI_SEARCH_HOTEL"},
        {5, "DESTINATION_FILTER_FOOD", "POI_SEARCH_RESTAURANT"},
        {6, "DESTINATION_FILTER_SHOPPING", "POI_SEARCH_SHOP"},
        {21, "DESTINATION_FILTER_ACTIVITY", "POI_SEARCH_ACTIVITY"},
        {15, "DESTINATION_FILTER_TRAFFIC", "POI_SEARCH_TRAFFIC"},
    }};
    return table;
}

// Turns a place type into its table row: 11 gives 0 and 21 gives 4. A type that is not in the
// table, such as 7, gives nullopt.
std::optional<int> RLPadSearchPOIViewController::indexOfType(int type) {
    for (int i = 0; i < kTabCount; ++i)
        if (tabs()[static_cast<size_t>(i)].type == type) return i;
    return std::nullopt;
}

std::shared_ptr<RLPadSearchPOIViewController> RLPadSearchPOIViewController::initWithDefaultView() {
    return initWithNibName<RLPadSearchPOIViewController>(kNibName);
}

void RLPadSearchPOIViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    showNavigationBar = false;
    auto self = sharedAs<RLPadSearchPOIViewController>();
    if (titleView) titleView->setText(core::localized("POI_SELECT_PAGE_TITLE"));
    for (const auto& b : {btnViewPoint, btnHotel, btnFood, btnShop, btnAcitivy, btnTraffic}) {
        if (!b) continue;
        if (auto index = indexOfType(b->tag))
            b->setTitle(core::localized(tabs()[static_cast<size_t>(*index)].titleKey));
        b->setBackgroundImage(nullptr);
        b->addTarget(self, &RLPadSearchPOIViewController::tabButtonClick, ui::ControlEventTouchUpInside);
    }
    // Has to follow the loop above, because it measures the titles set there.
    fitTabTitles();
    if (closeButton) closeButton->addTarget(self, &RLPadSearchPOIViewController::closeBtnClick, ui::ControlEventTouchUpInside);
    if (txtSearchBar) {
        txtSearchBar->returnKeyType = ui::ReturnKeyType::Search;
        txtSearchBar->setDelegate(self);
    }
    if (scrollView) scrollView->setDelegate(self);
    view()->layer()->cornerRadius = 8;
    automaticallyAdjustsScrollViewInsets = false;
    loadChildViewControllers();
}

// One size for the six titles: the largest at which the longest fits its
// tab ("Activities", "Transport"), so no tab reads smaller than its neighbours.
void RLPadSearchPOIViewController::fitTabTitles() {
    const std::vector<std::shared_ptr<ui::Button>> buttons{btnViewPoint, btnHotel, btnFood, btnShop, btnAcitivy, btnTraffic};
    // The size starts at 12 and can only go down. If three titles fit at 12, 9.5 and 11, all the
    // buttons end up at 9.5.
    double size = kPoiTabFontSize;
    for (const auto& b : buttons) {
        if (!b || !b->titleLabel()->font()) continue;
        // The insets come off before measuring, so with 4 points on each side a 90-point tab
        // leaves 82 points for its title.
        const double width = b->bounds().width() - b->contentEdgeInsets.left - b->contentEdgeInsets.right;
        auto fitted = ui::fontShrunkToFit(b->currentTitle().value_or(""), b->titleLabel()->font(), width,
                                          kPoiTabMinimumFontSize);
        if (fitted) size = std::min(size, fitted->pointSize());
    }
    for (const auto& b : buttons)
        if (b && b->titleLabel()->font()) b->titleLabel()->setFont(b->titleLabel()->font()->fontWithSize(size));
}

// Makes all the list controllers at once in tabs() order, so a table row, a page number and an
// index in lists_ are the same number. Only the selected list's view is attached here; the others
// wait until setSelectedIndex picks them. Call it once, since it appends to lists_ without
// clearing it.
void RLPadSearchPOIViewController::loadChildViewControllers() {
    for (const auto& tab : tabs()) {
        auto list = RLPadPOIListViewController::initWithDefaultView();
        list->type = tab.type;
        if (trip) list->prefillResultsFromTrip(*trip);
        list->setCenterCoord(coordinate);
        addChildViewController(list);
        list->didMoveToParentViewController(sharedAs<RLPadSearchPOIViewController>());
        lists_.push_back(list);
    }
    if (scrollView) {
        scrollView->setContentSize({kPageWidth * kTabCount, kPageHeight});
        scrollView->setContentInset({});
    }
    updateUI(selectedIndex, false);
    addChildviewWithIndex(selectedIndex);
}

// Loads a list's view on first use and puts it at its page, so index 3 lands at 3 * kPageWidth. A
// view that already has a superview is left alone, so choosing a tab again neither moves the page
// nor repeats its appearance calls.
void RLPadSearchPOIViewController::addChildviewWithIndex(int index) {
    if (index < 0 || index >= static_cast<int>(lists_.size()) || !scrollView) return;
    auto list = lists_[static_cast<size_t>(index)];
    auto listView = list->view();
    if (listView->superview()) return;
    listView->setFrame({kPageWidth * index, 0, kPageWidth, kPageHeight});
    scrollView->addSubview(listView);
    // A page added while the screen shows appears by itself.
    if (appearanceState() == ui::AppearanceState::Appeared) {
        // These two calls give the late page its viewWillAppear, which shapes the sheet and shows
        // a pending progress overlay.
        list->beginAppearanceTransition(true, false);
        list->endAppearanceTransition();
    }
}

// Reads the offset from the list view's frame, so addChildviewWithIndex must already have placed
// that view. setSelectedIndex calls the two in this order.
void RLPadSearchPOIViewController::scrollToChild(int index, bool animated) {
    if (index < 0 || index >= static_cast<int>(lists_.size()) || !scrollView) return;
    scrollView->setContentOffset({lists_[static_cast<size_t>(index)]->view()->frame().x(), 0}, animated);
}

// `value` is a place type when `tapped` is true and a tab index otherwise: updateUI(10, true) and
// updateUI(1, false) both choose the hotel tab. It changes the tab strip and the placeholder and
// records the index in toSelectedIndex, but leaves the page alone. tabButtonClick and pageEnded
// pass that index on to setSelectedIndex.
void RLPadSearchPOIViewController::updateUI(int value, bool tapped) {
    std::vector<std::shared_ptr<ui::Button>> buttons{btnViewPoint, btnHotel, btnFood, btnShop, btnAcitivy, btnTraffic};
    for (const auto& b : buttons) {
        if (!b) continue;
        b->setSelected(false);
        b->setTitleColor(gfx::Color::lightGray(), ui::ControlStateSelected);
    }
    const std::optional<int> index = tapped ? indexOfType(value) : std::optional<int>(value);
    // An unknown type or an index out of range returns before toSelectedIndex changes, so a
    // following setSelectedIndex uses the previous value.
    if (!index || *index < 0 || *index >= kTabCount) return;
    const Tab& tab = tabs()[static_cast<size_t>(*index)];
    toSelectedIndex = *index;
    if (txtSearchBar) txtSearchBar->placeholder = core::localized(tab.placeholderKey);
    for (const auto& b : buttons) {
        // The types in the table are all different, so at most one button gets past this test and
        // is animated.
        if (!b || b->tag != tab.type) continue;
        ui::Animation::animate(0.5, [this, b] {
            if (tabBackground) {
                auto f = tabBackground->frame();
                tabBackground->setFrame({b->frame().x() - 2, f.y(), f.width(), f.height()});
            }
            if (arrow && tabView) {
                auto f = arrow->frame();
                // Button frames are relative to tabView, but the arrow is tabView's sibling, so
                // the strip's own x has to be added. With the strip at 40 and a button centred at
                // 45, the centre is 85 and a 12-point arrow starts at 79.
                const double centre = tabView->frame().x() + b->frame().midX();
                arrow->setFrame({centre - f.width() / 2, f.y(), f.width(), f.height()});
            }
            b->setTitleColor(gfx::Color::white(), ui::ControlStateSelected);
            b->setSelected(true);
        });
    }
}

void RLPadSearchPOIViewController::setSelectedIndex(int index, bool animated) {
    if (index < 0 || index >= static_cast<int>(lists_.size())) return;
    if (index == selectedIndex) {
        // Choosing the current tab again does not scroll; the list is only told that it is shown.
        lists_[static_cast<size_t>(index)]->viewDidShown();
    } else {
        // Has to change before startSearch below, which searches whichever list selectedIndex
        // names.
        selectedIndex = index;
        addChildviewWithIndex(index);
        scrollToChild(index, animated);
    }
    // Also reached when the current tab is chosen again, so that repeats the search. With an empty
    // field no search starts from here.
    if (txtSearchBar && !txtSearchBar->text().empty()) startSearch(txtSearchBar->text());
}

// Hands the text to the selected list's own field and starts that list's search. The view is
// loaded first, because a list that has not been shown yet may not have its field. The other lists
// keep their old results until their tab is chosen.
void RLPadSearchPOIViewController::startSearch(const std::string& text) {
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(lists_.size())) return;
    auto list = lists_[static_cast<size_t>(selectedIndex)];
    (void)list->view();
    if (list->field) list->field->setText(text);
    list->doSearch();
}

void RLPadSearchPOIViewController::tabButtonClick(const std::shared_ptr<ui::Button>& sender) {
    if (!sender) return;
    // Comes first because it turns the sender's type into toSelectedIndex: tag 6 becomes index 3,
    // which the next line selects.
    updateUI(sender->tag, true);
    setSelectedIndex(toSelectedIndex, true);
}

void RLPadSearchPOIViewController::closeBtnClick() {
    (void)view()->endEditing(true);
    // Closing does not call finishBlock, so the opener gets no place from a cancelled pick.
    if (auto nav = navigationController()) (void)nav->dismissViewControllerAnimated(true);
}

bool RLPadSearchPOIViewController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    // Unlike a tab change, the keyboard's search key starts a search even when the field is empty.
    startSearch(textField.text());
    return true;
}

void RLPadSearchPOIViewController::pageEnded() {
    if (!scrollView) return;
    // Whole-number division rounds down to the page: with 500-point pages an offset of 1000 gives
    // 2, and 999 gives 1.
    const int page = static_cast<int>(scrollView->contentOffset().x) / static_cast<int>(kPageWidth);
    updateUI(page, false);
    // No animation is needed, since the drag has already moved the page. A drag that ends on the
    // same page takes the branch that only calls viewDidShown.
    setSelectedIndex(toSelectedIndex, false);
}

void RLPadSearchPOIViewController::scrollViewDidEndDecelerating(ui::ScrollView&) { pageEnded(); }

void RLPadSearchPOIViewController::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
    // A drag that stops without gliding gets no deceleration callback, so it is finished here.
    // Otherwise the callback above does it, and pageEnded is not run twice for one gesture.
    if (!willDecelerate) pageEnded();
}

void RLPadSearchPOIViewController::presentModalByViewController(const std::shared_ptr<ui::ViewController>& presenter) {
    if (!presenter) return;
    auto sheet = RLPadAddPOINavigationController::create(sharedAs<RLPadSearchPOIViewController>());
    presenter->presentViewController(sheet, true);
}

// ---- A place list ----

std::shared_ptr<RLPadPOIListViewController> RLPadPOIListViewController::initWithDefaultView() {
    auto list = initWithNibName<RLPadPOIListViewController>(OstraSearchPOIViewController::kNibName);
    // One flag serves all the lists, so making six of them still brings up the overlay once, not
    // six times.
    gPadPoiListShowsProgress = true;
    return list;
}

bool RLPadPOIListViewController::showsProgressOnNextAppearance() { return gPadPoiListShowsProgress; }

void RLPadPOIListViewController::viewDidLoad() {
    OstraSearchPOIViewController::viewDidLoad();
    showNavigationBar = false;
    const ui::Rect page{0, 0, RLPadSearchPOIViewController::kPageWidth, RLPadSearchPOIViewController::kPageHeight};
    // Replaces the phone layout's frame with one page at x 0. addChildviewWithIndex sets the
    // page's real x afterwards, since asking for the view runs this method first.
    view()->setFrame(page);
    view()->setBackgroundColor(gfx::Color::clear());
    if (table) {
        table->setFrame(page);
        table->setSectionHeaderHeight(0);
    }
}

void RLPadPOIListViewController::viewWillAppear(bool animated) {
    OstraSearchPOIViewController::viewWillAppear(animated);
    // In any other navigation stack the cast gives null and nothing is shaped.
    if (auto sheet = std::dynamic_pointer_cast<RLPadAddPOINavigationController>(navigationController()))
        sheet->shapeSheet();
    if (gPadPoiListShowsProgress) {
        gPadPoiListShowsProgress = false;
        showWVProgressHUD();
    }
}

// Either fault is enough to refuse a place: an id of 0 or an empty name.
bool RLPadPOIListViewController::acceptsPoi(const OstraPOI& poi) const { return poi.id != 0 && !poi.name.empty(); }

void RLPadPOIListViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                 std::shared_ptr<OstraResponse> response) {
    auto json = std::dynamic_pointer_cast<OstraJsonResponse>(response);
    // A response of another class, a missing body, a top-level array and an object whose items is
    // not an array all end in the error toast. An empty items array is a valid page and goes on to
    // the base class.
    const Json* answer = json ? json->responseJSON() : nullptr;
    // An answer that is no page keeps what the list shows.
    if (!answer || !answer->is_object() || !answer->contains("items") || !(*answer)["items"].is_array()) {
        hideWVProgressHUD();
        if (moreCell) moreCell->stopLoading();
        ui::Toast::show(core::localized("ERROR_NETWORK_FAIL_3"), ui::ToastPosition::Center, kPoiToastMs);
        // Whatever a next page would continue is gone with the search.
        shownMore_ = false;
        return;
    }
    OstraSearchPOIViewController::succeedCallback(std::move(request), std::move(response));
    if (result()) {
        // The table methods read this copy and not result(), so the rows and the key in the
        // new-place row stay as they were until another page is accepted. hasShown_ lets the table
        // show its first rows, even for a page without places.
        shown_ = *result();
        shownKey_ = currentSearchKey().value_or("");
        shownMore_ = more();
        hasShown_ = true;
    }
}

void RLPadPOIListViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                                              std::shared_ptr<OstraResponse> response) {
    // The stack toasts network problems itself; other failures toast here.
    if (!request || !request->isNetworkProblem())
        ui::Toast::show(core::localized("ERROR_NETWORK_FAIL_3"), ui::ToastPosition::Center, kPoiToastMs);
    if (moreCell) moreCell->stopLoading();
    // With this cleared, the last row changes from the loading cell to the new-place row, and the
    // reload at the end makes the table ask for it.
    shownMore_ = false;
    // The request is moved away here, so the network check above has to come earlier.
    OstraSearchPOIViewController::failCallback(std::move(request), error, std::move(response));
    if (table) table->reloadData();
}

// Until a page has been accepted the table is empty and does not offer the new-place row either.
int RLPadPOIListViewController::numberOfSectionsInTableView(ui::TableView&) { return hasShown_ ? 1 : 0; }

// There is one row more than there are places. With 20 places, rows 0 to 19 are places and row 20
// is the loading or new-place row; with none, row 0 is the new-place or loading row.
int RLPadPOIListViewController::numberOfRowsInSection(ui::TableView&, int) { return hasShown_ ? rowCount() + 1 : 0; }

std::optional<double> RLPadPOIListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    if (path.row < rowCount()) return kRowHeight;
    // The same flag picks the last row's cell in cellForRowAtIndexPath, so change the two together
    // or the height will not suit the cell.
    return shownMore_ ? OstraMoreCell::height() : RLNewPOICellTableViewCell::height();
}

std::shared_ptr<ui::TableViewCell> RLPadPOIListViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                     const ui::IndexPath& path) {
    if (path.row >= 0 && path.row < rowCount()) {
        auto cell = std::dynamic_pointer_cast<RLPadPOICell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
        // A null or differently typed cell from the reuse queue fails the cast above, and a new
        // one is built in its place.
        if (!cell) cell = RLPadPOICell::create(kCellIdentifier);
        cell->setPoi(shown_[static_cast<size_t>(path.row)]);
        return cell;
    }
    if (shownMore_ && moreCell) return moreCell;
    auto cell =
        std::dynamic_pointer_cast<RLNewPOICellTableViewCell>(tableView.dequeueReusableCellWithIdentifier(kNewCellIdentifier));
    if (!cell) {
        cell = RLNewPOICellTableViewCell::create(kNewCellIdentifier);
        // The type and delegate are set once, when the cell is made, because they belong to this
        // list. The name and the nothing-found flag change with each search, so they are set below
        // on every call.
        cell->setPoiType(type);
        cell->delegate = std::static_pointer_cast<NewPOICellSelectDelegate>(sharedAs<RLPadPOIListViewController>());
    }
    cell->setPoiName(shownKey_);
    cell->foundNothing = shown_.empty();
    cell->update();
    return cell;
}

void RLPadPOIListViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    // The extra last row sits at rowCount() and stands for no place. This test also keeps the
    // lookup below inside shown_.
    if (path.row < 0 || path.row >= rowCount()) return;
    auto parent = parentViewController();
    // Inside the picker the list is a child of the search screen, so the sheet is found through
    // the parent; without a parent the list's own navigation controller is tried. If neither is
    // the picker sheet, the tap does nothing.
    auto sheet = std::dynamic_pointer_cast<RLPadAddPOINavigationController>(parent ? parent->navigationController()
                                                                                   : navigationController());
    if (sheet) sheet->didSelectPlace(shown_[static_cast<size_t>(path.row)]);
}

// Opens the new-place scene with the typed name and this list's type filled in. The values are set
// by key, so this code needs no knowledge of the scene's class. A key that cannot be set is logged
// and the screen is still pushed.
void RLPadPOIListViewController::selectBtn() {
    auto board = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
    auto screen = board ? board->instantiateViewControllerWithIdentifier(pad::kNewPOIScene) : nullptr;
    if (!screen) return;
    // The name comes from the list's field, which startSearch fills, and not from shownKey_, the
    // key of the last accepted page.
    const Json data{{"addPOIName", field ? field->text() : std::string()}, {"addPOIType", static_cast<unsigned>(type)}};
    core::logIfFailed(ui::ClassRegistry::shared().setValueForKey(screen, "data", ui::Value(data)), "pad",
                      "handing the new place's data");
    auto parent = parentViewController();
    // The position the picker was opened for (a photo's): the new place starts there.
    if (auto search = std::dynamic_pointer_cast<RLPadSearchPOIViewController>(parent);
        search && geo::CoordinateIsValid(search->coordinate))
        core::logIfFailed(ui::ClassRegistry::shared().setValueForKey(screen, "coordinate", ui::Value(search->coordinate)),
                          "pad", "handing the new place's position");
    // Uses the stack that holds the search screen, so going back from the new place returns to the
    // results.
    auto nav = parent ? parent->navigationController() : navigationController();
    if (nav) nav->pushViewController(screen, true);
}

// ---- A place row ----

RLPadPOICell::RLPadPOICell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// Make cells through this method and not the constructor, because setPoi writes to labels that
// only build() creates.
std::shared_ptr<RLPadPOICell> RLPadPOICell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<RLPadPOICell>(reuseIdentifier);
    cell->build();
    return cell;
}

void RLPadPOICell::build() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(gfx::Color::clear());
    contentView()->setBackgroundColor(gfx::Color::clear());
    // The icon has no size, so it takes no room in the row and the name can start at x 5.
    icon = ui::ImageView::create({0, 0, 0, 0});
    // The lines stack without overlapping: the name covers y 14 to 35, the description 35 to 50,
    // and the separator lies at 55.
    nameLabel = pad::poiLabel({5, 14, 349, 21}, 16, false, gfx::Color::fromBytes(92, 92, 92));
    descriptionLabel = pad::poiLabel({5, 35, 349, 15}, 11, false, gfx::Color::fromBytes(153, 153, 153));
    auto separator = ui::View::create({5, 55, 347, 1});
    separator->setBackgroundColor(gfx::Color::fromBytes(201, 201, 201));
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{icon, nameLabel, descriptionLabel, separator})
        contentView()->addSubview(v);
}

std::string RLPadPOICell::descriptionOf(const std::shared_ptr<OstraPOI>& place) {
    if (!place) return "";
    const std::string address = place->address.value_or("");
    // An address holding this marker text counts as missing, just like an empty one, and the
    // model's parent address is shown instead.
    if (!address.empty() && address != "<null>") return address;
    return OstraModel::sharedInstance()->parentAddressOfPlace(place);
}

// Sets both labels on every call and blanks them for a null place, so a reused cell keeps nothing
// from its previous row.
void RLPadPOICell::setPoi(const std::shared_ptr<OstraPOI>& place) {
    poi = place;
    nameLabel->setText(place ? place->name : "");
    descriptionLabel->setText(descriptionOf(place));
}

// ---- Registration ----

void RLPadSearchPOIViewController::registerClasses() {
    // Has to run before initWithDefaultView, which asks for this nib by name.
    registerPadSearchNib();
    // The lists load the phone search's view.
    if (!ui::Nib::exists(OstraSearchPOIViewController::kNibName)) OstraSearchPOIViewController::registerClasses();
    using S = RLPadSearchPOIViewController;
    // These keys let code that knows the screen only by its class name supply the trip and the
    // position.
    shell::registerOlderScreen<S>(kClassName)
        .receive<std::shared_ptr<OstraTrip>>("trip", [](S& s, std::shared_ptr<OstraTrip> t) { s.trip = std::move(t); })
        .receive<geo::Coordinate>("coordinate", [](S& s, geo::Coordinate c) { s.coordinate = c; });
    ui::ClassRegistry::shared()
        .registerClass<RLPadAddPOINavigationController, ui::NavigationController>(RLPadAddPOINavigationController::kClassName)
        .anyValue("finishBlock", [](RLPadAddPOINavigationController& sheet, const ui::Value& value) {
            // A value of any other type is ignored, and a finish block set earlier stays in place.
            if (auto block = value.get<RLPadAddPOINavigationController::FinishBlock>()) sheet.finishBlock = *block;
        });
}
