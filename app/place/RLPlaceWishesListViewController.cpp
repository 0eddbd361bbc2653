/*
 * Runs one table for two lists of users, with tabIndex choosing which list, more flag and saved
 * scroll offset are in force. loadModel asks through requestPage for the page after the users
 * already held, and succeedCallback files the answer by the request's tag, so an answer reaches
 * its own list even after a tab change. A change of the user's own mark instead asks for the shown
 * tab from 0 and replaces its list. A list without a value has not been loaded yet, while an empty
 * one has, and switchTab relies on that difference to decide whether to load.
 */
#include "app/place/RLPlaceWishesListViewController.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/people/OstraUserCell.h"
#include "app/people/PeopleListSupport.h"
#include "app/place/PlaceMarks.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

namespace {

using PlaceWishUsers = std::vector<std::shared_ptr<OstraUserInfo>>;

// One tab of the strip: its button, and its text and number labels inside.
void buildWishesTab(const std::shared_ptr<ui::View>& strip, double x, double width, std::shared_ptr<ui::Button>& button,
                    std::shared_ptr<ui::Label>& text, std::shared_ptr<ui::Label>& number) {
    const double height = RLPlaceWishesListViewController::kTabStripHeight;
    button = ui::Button::create({x, 0, width, height});
    strip->addSubview(button);
    // The count keeps 42 points at the right; the name takes the rest.
    text = ui::Label::create({0, 0, width - 43, height});
    // Right alignment sets the name against its count: with a tab 160 wide the name takes 0 to 117
    // and the number starts at 118.
    text->textAlignment = ui::TextAlignment::Right;
    text->textColor = gfx::Color::white();
    text->setFont(Gotham::defaultBoldWithSize(18));
    button->addSubview(text);
    number = ui::Label::create({width - 42, 0, 42, height});
    number->textColor = gfx::Color::white();
    number->setFont(Gotham::gothamBoldWithSize(16, false));
    button->addSubview(number);
}

// Builds the view in code and registers it under the nib name. A nib already registered under that
// name is kept.
void registerWishesNib() {
    if (ui::Nib::exists(RLPlaceWishesListViewController::kNibName)) return;
    ui::Nib::registerNib(RLPlaceWishesListViewController::kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const auto size = ui::Screen::mainScreen().bounds().size;
        const double strip = RLPlaceWishesListViewController::kTabStripHeight;
        auto view = ui::View::create(ui::Rect(0, 0, size.width, size.height - 64));
        auto tab = ui::View::create(ui::Rect(0, 0, size.width, strip));
        tab->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
        tab->setBackgroundColor(gfx::RGB(74, 189, 204));
        view->addSubview(tab);
        // The table fills what the strip leaves: on a 320 by 568 screen the view is 504 high, so
        // the table starts at 44 and is 460 high.
        auto table = ui::TableView::create(ui::Rect(0, strip, size.width, view->bounds().height() - strip));
        table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        table->setBackgroundColor(gfx::Color::clear());
        table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        view->addSubview(table);
        // The outlets are filled only when the owner is this screen. Otherwise the bare view is
        // still returned, so the screen's methods test an outlet before using it.
        auto screen = OstraViewControllerBase::nibOwner<RLPlaceWishesListViewController>(owner);
        if (screen) {
            screen->tab = tab;
            screen->table = table;
            buildWishesTab(tab, 0, size.width / 2, screen->beenToBtn, screen->beenToTextLabel, screen->beenToNumLabel);
            buildWishesTab(tab, size.width / 2, size.width / 2, screen->wantToGoBtn, screen->wantToGoTextLabel,
                           screen->wantToGoNumLabel);
            screen->beenToBtn->accessibilityLabel = "been here tab";
            screen->wantToGoBtn->accessibilityLabel = "want to go tab";
            // The screen holds the buttons and the buttons hold these actions, so a strong capture
            // would be a cycle that keeps the screen alive.
            std::weak_ptr<RLPlaceWishesListViewController> weak = screen;
            screen->beenToBtn->addAction(
                [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
                    if (auto self = weak.lock()) self->switchToBeenTo();
                },
                ui::ControlEventTouchUpInside);
            screen->wantToGoBtn->addAction(
                [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
                    if (auto self = weak.lock()) self->switchToWantToGo();
                },
                ui::ControlEventTouchUpInside);
        }
        return {ui::Value(view)};
    });
}

// A bar button of the user's own mark with its four pictures.
std::shared_ptr<ui::Button> ownMarkButton(double width, const char* normal, const char* selected,
                                          const char* selectedHighlighted, const char* highlighted) {
    auto button = ui::Button::create({0, 0, width, 44});
    button->setImage(ui::imageNamed(normal), ui::ControlStateNormal);
    button->setImage(ui::imageNamed(selected), ui::ControlStateSelected);
    // Pressing a selected button is a combined state of its own, so it takes a picture besides
    // those of the two single states.
    button->setImage(ui::imageNamed(selectedHighlighted), ui::ControlStateSelected | ui::ControlStateHighlighted);
    button->setImage(ui::imageNamed(highlighted), ui::ControlStateHighlighted);
    return button;
}

}  // namespace

// Registration comes first because the next step looks the nib up by its name.
std::shared_ptr<RLPlaceWishesListViewController> RLPlaceWishesListViewController::initWithDefaultView() {
    registerClass();
    return initWithNibName<RLPlaceWishesListViewController>(kNibName);
}

void RLPlaceWishesListViewController::registerClass() {
    // The initializer of a local static runs once, so later calls pass straight through and
    // register nothing again.
    static const bool done = [] {
        registerWishesNib();
        using Self = RLPlaceWishesListViewController;
        PlaceLists::receivePlaceKeys(shell::registerOlderScreen<Self>(kClassName))
            .property("place", &Self::place)
            .receive<int>("tab", [](Self& self, int tab) {
                // Before the view loads only the index is set; the first
                // appearance loads that tab.
                if (!self.isViewLoaded()) {
                    // Any value other than 1 falls back to the been-here tab, so a "tab" of 5
                    // gives 0. Going through switchTab here would start a load before there is a
                    // view.
                    self.tabIndex = tab == kWantToGoTab ? kWantToGoTab : kBeenToTab;
                    return;
                }
                // With a view in place the change goes through switchTab, which saves the old
                // tab's scroll position and loads the new tab if needed. Naming the tab already
                // shown does nothing.
                tab == kWantToGoTab ? self.switchToWantToGo() : self.switchToBeenTo();
            });
        return true;
    }();
    (void)done;
}

// The place has to be set before the push, since viewDidLoad takes the title, the counts and the
// state of both mark buttons from it.
void RLPlaceWishesListViewController::showPlace(const std::shared_ptr<OstraPlace>& shown) {
    place = shown;
    showInNavigationStackAnimated(true);
}

// Returns a reference to the list of the tab shown at the time of the call. After tabIndex
// changes, call it again, or the reference still means the other tab.
const std::optional<PlaceWishUsers>& RLPlaceWishesListViewController::currentList() const {
    return tabIndex == kWantToGoTab ? wantToGoList : beenToList;
}

// Gives 0 both for a tab not loaded yet and for one loaded without users. The number also serves
// as the start of the next page.
size_t RLPlaceWishesListViewController::currentCount() const {
    const auto& list = currentList();
    return list ? list->size() : 0;
}

// With 20 users held, the want-to-go path ends in "/wish_to_go/list/?start=20". A missing place
// and a place without a key both give nullopt, which requestPage turns into false.
std::optional<std::string> RLPlaceWishesListViewController::pagePath(int tabShown, size_t start) const {
    auto key = place ? PlaceLists::placeKey(*place) : std::nullopt;
    if (!key) return std::nullopt;
    return core::format(tabShown == kWantToGoTab ? "tinysites/v2/sites/%@/wish_to_go/list/?start=%zu"
                                                 : "tinysites/v2/sites/%@/have_been_to/list/?start=%zu",
                        *key, start);
}

// ---- Set-up ----

void RLPlaceWishesListViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // The more row must exist before the table gets its data source, because cellForRowAtIndexPath
    // hands out this one object for the row after the last user.
    moreCell = OstraMoreCell::create();
    setOstraTitle(place ? place->name : "");
    // Keeps the empty row blank until a load has ended, so "no users" is not claimed while the
    // first page is still on its way.
    afterLoadingModel = false;
    if (beenToTextLabel) beenToTextLabel->setText(core::localized("TAB_BEEN_HERE"));
    if (wantToGoTextLabel) wantToGoTextLabel->setText(core::localized("TAB_WANT_TO_GO"));
    setNumbers();
    renderTabButtons();

    auto self = sharedAs<RLPlaceWishesListViewController>();
    beenBtn = ownMarkButton(33, "userinfo_been_flag.png", "userinfo_been_flag_selected.png",
                            "userinfo_been_flag_selected_hl.png", "userinfo_been_flag_hl.png");
    beenBtn->accessibilityLabel = "been here";
    // The first state comes from the place's own flag. Later changes are made by the success
    // blocks of the click methods.
    beenBtn->setSelected(place && place->beenHere);
    beenBtn->addTarget(self, &RLPlaceWishesListViewController::doClickBeenButton, ui::ControlEventTouchUpInside);
    wishBtn = ownMarkButton(57, "like2.png", "like2_select.png", "like2_select_hl.png", "like2_highlight.png");
    wishBtn->accessibilityLabel = "want to go";
    wishBtn->setSelected(place && place->inMyWishList);
    wishBtn->addTarget(self, &RLPlaceWishesListViewController::doClickWishButton, ui::ControlEventTouchUpInside);
    // Must follow the making of both buttons, since it picks one of them by the current tab.
    updateNavigationRightButton();

    // The table is connected last: reloadData makes it ask this object for rows, which needs the
    // state set above.
    if (!table) return;
    table->setDataSource(self);
    table->setDelegate(self);
    table->reloadData();
}

// The numbers are the place's own totals, not the lengths of the lists, which hold only the pages
// loaded so far. Without a place both read "(0)".
void RLPlaceWishesListViewController::setNumbers() {
    if (beenToNumLabel) beenToNumLabel->setText(core::format("(%d)", place ? place->visitedCount : 0));
    if (wantToGoNumLabel) wantToGoNumLabel->setText(core::format("(%d)", place ? place->wishCount : 0));
}

void RLPlaceWishesListViewController::renderTabButtons() {
    if (!beenToBtn || !wantToGoBtn) return;
    // Any index other than want-to-go is drawn as been-here, so exactly one tab looks selected.
    const bool been = tabIndex != kWantToGoTab;
    beenToBtn->setBackgroundImage(ui::imageNamed(been ? "wishes_list_been_to_hl.png" : "wishes_list_been_to.png"),
                                  ui::ControlStateNormal);
    wantToGoBtn->setBackgroundImage(
        ui::imageNamed(been ? "wishes_list_want_to_go.png" : "wishes_list_want_to_go_hl.png"), ui::ControlStateNormal);
    beenToBtn->setSelected(been);
    wantToGoBtn->setSelected(!been);
}

void RLPlaceWishesListViewController::updateNavigationRightButton() {
    // Signed-in state is read at every call, so a user who signs in while the screen is open gets
    // the button at the next load or tab change.
    if (!OstraModel::sharedInstance()->currentUserInfo()) return;
    auto button = tabIndex == kWantToGoTab ? wishBtn : beenBtn;
    if (button) navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

// ---- Pages ----

bool RLPlaceWishesListViewController::requestPage(int tabShown, size_t start, int tag) {
    // Two answers for the same start would both be appended, as nothing filters duplicates, so
    // older requests are dropped first. This happens even if no path can be built below.
    if (auto executor = accessor()) executor->cancelAllRequests();
    auto path = pagePath(tabShown, start);
    if (!path) {
        core::log(core::LogLevel::kWarning, kClassName, "the place has no identifier to list its users by");
        return false;
    }
    auto request = requestWithUrl(ostraAPIBase() + "/" + *path);
    // The tag has to be on the request before it starts, since it alone tells succeedCallback
    // which list to fill and whether to append or replace.
    request->tag = tag;
    startAsyncRequest(request);
    return true;
}

// A list that is held counts as loaded even when it is empty. An index that is neither tab also
// counts as loaded, so it gives no reason to load.
bool RLPlaceWishesListViewController::isModelLoaded() {
    if (tabIndex != kBeenToTab && tabIndex != kWantToGoTab) return true;
    return currentList().has_value();
}

void RLPlaceWishesListViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    // The same method serves first and later pages. On the been-here tab with nothing held it
    // sends start 0 with tag 0; with 20 users held, start 20 with tag 2.
    const bool held = currentList().has_value();
    const int tag = tabIndex == kWantToGoTab ? (held ? kWishMoreTag : kWishFirstTag)
                                             : (held ? kBeenMoreTag : kBeenFirstTag);
    if (requestPage(tabIndex, currentCount(), tag)) return;
    // Nothing can be asked: the tab is empty rather than loading for good.
    (tabIndex == kWantToGoTab ? wantToGoList : beenToList).emplace();
    // No answer will come to finish this load, so the flag, the more row and modelDidLoad are
    // dealt with here. The flag lets the empty row show its message.
    afterLoadingModel = true;
    if (moreCell) moreCell->stopLoading();
    modelDidLoad();
}

void RLPlaceWishesListViewController::loadModelByBeenOrCancel() {
    // The mark's answer may arrive after the user has changed tabs. Asking then would cancel the
    // load of the tab now shown, so nothing is sent.
    if (tabIndex != kBeenToTab) return;
    requestPage(kBeenToTab, 0, kBeenReloadTag);
}

void RLPlaceWishesListViewController::loadModelByWishOrUnwish() {
    if (tabIndex != kWantToGoTab) return;
    // Same guard as in loadModelByBeenOrCancel. Start 0 with the reload tag makes the answer
    // replace the list rather than extend it.
    requestPage(kWantToGoTab, 0, kWishReloadTag);
}

void RLPlaceWishesListViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                      std::shared_ptr<OstraResponse> response) {
    if (moreCell) moreCell->stopLoading();
    hideWVProgressHUD();
    const Json& answer = PlaceLists::answerObject(response);
    PlaceWishUsers users;
    for (const auto& entry : core::arrayValue(answer, "items"))
        if (entry.is_object()) users.push_back(OstraUserInfo::userInfoFromDict(entry));
    const bool more = core::boolValue(answer, "more");
    // The list is created even if the page brought no users. That marks the tab as loaded, so
    // switching back to it shows the empty message instead of asking again.
    auto append = [&](std::optional<PlaceWishUsers>& list) {
        if (!list) list.emplace();
        list->insert(list->end(), users.begin(), users.end());
    };
    // The choice goes by the request's tag and not by tabIndex, which may have changed since the
    // request was sent.
    switch (request->tag) {
        case kBeenFirstTag:
        case kBeenMoreTag:
            append(beenToList);
            moreBeenTo = more;
            afterLoadingModel = true;
            break;
        case kWishFirstTag:
        case kWishMoreTag:
            append(wantToGoList);
            moreWantToGo = more;
            afterLoadingModel = true;
            break;
        case kBeenReloadTag:
        case kWishReloadTag: {
            // A reload drops the later pages: if 40 users were held and the answer brings 20, 20
            // remain and the next page starts at 20. The more flag is replaced with them to stay
            // in step.
            const bool been = request->tag == kBeenReloadTag;
            (been ? beenToList : wantToGoList) = std::move(users);
            (been ? moreBeenTo : moreWantToGo) = more;
            setNumbers();
            // Set before the reload, because the empty row reads this flag when its cell is built.
            afterLoadingModel = true;
            if (table) table->reloadData();
            updateNavigationRightButton();
            break;
        }
        default: break;
    }
}

void RLPlaceWishesListViewController::failCallback(std::shared_ptr<OstraRequest>, const core::Error*,
                                                   std::shared_ptr<OstraResponse>) {
    // Lists and more flags stay as they were, so the next try asks from the same start. A tab
    // whose first page failed still has no list and loads again when it is next switched to.
    if (moreCell) moreCell->stopLoading();
    hideWVProgressHUD();
}

void RLPlaceWishesListViewController::cancelCallback(std::shared_ptr<OstraRequest>) {
    // requestPage cancels running requests itself, so a cancel is an ordinary event here: the
    // waiting signs end and the lists are left alone.
    if (moreCell) moreCell->stopLoading();
    hideWVProgressHUD();
}

void RLPlaceWishesListViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    if (!table) return;
    auto insets = table->contentInset();
    insets.top = 4;
    // With more pages to come the more row closes the list and needs no gap; after the last page
    // 10 points are left below the users.
    insets.bottom = currentMore() ? 0 : 10;
    table->setContentInset(insets);
    // The reload has to come before the scroll below, so that the table counts the rows of the new
    // list.
    table->reloadData();
    updateNavigationRightButton();
    // switchTab sets this flag for a tab that had no list yet. Clearing it after one use keeps
    // later pages from throwing the user back to the top.
    if (shouldResetTableOffset) {
        if (table->numberOfRowsInSection(0) > 0)
            table->scrollToRowAtIndexPath(ui::IndexPath::forRow(0, 0), ui::TableViewScrollPosition::Top, false);
        shouldResetTableOffset = false;
    }
}

// ---- Tabs ----

void RLPlaceWishesListViewController::switchToBeenTo() { switchTab(kBeenToTab); }

void RLPlaceWishesListViewController::switchToWantToGo() { switchTab(kWantToGoTab); }

// The order matters: the offset is stored under the old tabIndex, then the index changes, and the
// drawing and loading after it use the new one.
void RLPlaceWishesListViewController::switchTab(int shown) {
    RL_ASSERT_MAIN_THREAD();
    if (tabIndex == shown) return;
    if (table) {
        auto offset = table->contentOffset();
        // A table pulled down past its top is put back before saving: an offset of -30 becomes -4,
        // the resting position under the top inset of 4 that modelDidLoad sets.
        if (offset.y < kTopOffsetLimit) {
            offset.y = kTopOffsetLimit;
            table->setContentOffset(offset);
        }
        (tabIndex == kWantToGoTab ? wantToGoTableOffset : beenToTableOffset) = offset;
    }
    tabIndex = shown;
    renderTabButtons();
    // A held list, even an empty one, is shown at once without a request. A page still running for
    // the other tab is not cancelled here and goes to its own list by tag.
    if (currentList()) {
        afterLoadingModel = true;
        if (table) {
            table->reloadData();
            updateNavigationRightButton();
            // Restored after the reload, since the position belongs to this tab's rows and not to
            // those shown before.
            table->setContentOffset(tabIndex == kWantToGoTab ? wantToGoTableOffset : beenToTableOffset);
        }
    } else {
        // There is no saved position worth restoring for a first load, so modelDidLoad is told to
        // go to the top once the rows are there.
        shouldResetTableOffset = true;
        loadModel();
    }
    // Runs after the index has changed, so the event names the tab switched to. A tap on the tab
    // already shown returned earlier and is not counted.
    trackEvent("地点想去页面切换", tabIndex == kWantToGoTab ? "想去" : "去过", Json());
}

// ---- Table ----

int RLPlaceWishesListViewController::numberOfRowsInSection(ui::TableView&, int) {
    // One row is added for the more cell, and at least one is kept for the message: 20 users with
    // more pages give 21 rows, 20 without give 20, and none give 1.
    return std::max(1, static_cast<int>(currentCount()) + (currentCount() > 0 && currentMore() ? 1 : 0));
}

std::optional<double> RLPlaceWishesListViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                               const ui::IndexPath& indexPath) {
    // The row whose index equals the count is either the message row (0 of 0) or the more row (20
    // after 20 users); both get the low height.
    return static_cast<size_t>(std::max(indexPath.row, 0)) == currentCount() ? kEmptyRowHeight
                                                                              : OstraUserCell::height();
}

std::shared_ptr<ui::TableViewCell> RLPlaceWishesListViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const size_t row = static_cast<size_t>(std::max(indexPath.row, 0));
    // The message row is settled first, so the code below can count on a held, non-empty list.
    if (currentCount() == 0) {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
        auto label = cell->textLabel();
        label->textColor = gfx::RGB(61, 61, 61);
        label->setFont(gfx::Font::systemFontOfSize(14));
        label->textAlignment = ui::TextAlignment::Center;
        cell->setBackgroundColor(gfx::Color::clear());
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        // The flag is good for one cell: it is cleared once the message has been set, and a later
        // build of this row stays blank until another load or tab switch sets it again.
        if (afterLoadingModel) {
            label->setText(core::localized(tabIndex == kWantToGoTab ? "NO_USERS_WANT_TO_GO" : "NO_USERS_BEEN_HERE"));
            afterLoadingModel = false;
        } else {
            label->setText("");
        }
        return cell;
    }
    // Must come before the list is indexed, because the row after the last user has no entry in
    // it.
    if (row >= currentCount()) return moreCell;
    // The cast gives null both when no cell is waiting for reuse and when the waiting one is of
    // another class; either way a new row is made.
    auto cell = std::dynamic_pointer_cast<OstraUserCell>(tableView.dequeueReusableCellWithIdentifier(kUserRowIdentifier));
    if (!cell) {
        cell = OstraUserCell::create(kUserRowIdentifier);
        cell->delegate = sharedAs<RLPlaceWishesListViewController>();
    }
    cell->setBackgroundColor(gfx::Color::clear());
    // These are set on every pass, since a reused cell still carries the user it showed before.
    cell->setViewController(weakAs<ui::ViewController>());
    cell->setUser((*currentList())[row]);
    cell->setEditable(false);
    return cell;
}

void RLPlaceWishesListViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    // The only row of an empty tab is the message, which does not react to a tap.
    if (currentCount() == 0) return;
    const size_t row = static_cast<size_t>(std::max(indexPath.row, 0));
    if (row >= currentCount()) {
        if (moreCell) moreCell->click();
        // The list is held at this point, so loadModel asks for the page after it and not for the
        // first one.
        loadModel();
        return;
    }
    const auto& user = (*currentList())[row];
    auto profile = shell::screenOrPlaceholder("RLUserViewController", {{"userInfo", ui::Value(user)}}, user->userName);
    if (auto nav = navigationController(); nav && profile) nav->pushViewController(profile, true);
}

void RLPlaceWishesListViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // The more cell follows the scrolling only while it is on screen; without more pages it is not
    // among the rows.
    if (table && moreCell && PeopleList::isVisibleCell(*table, moreCell)) moreCell->didScroll(scrollView);
}

void RLPlaceWishesListViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    // The list must be dragged beyond its end before a page is asked for: a value of -0.5 stops
    // here, while -30 goes on.
    if (!table || !moreCell || PeopleList::spaceBelowEnd(scrollView) > -1) return;
    // On the last page the more row is absent, so this check keeps a drag past the end from asking
    // for a page that does not exist.
    if (!PeopleList::isVisibleCell(*table, moreCell)) return;
    moreCell->click();
    loadModel();
}

// ---- The user's own marks ----

void RLPlaceWishesListViewController::doClickWishButton() {
    RL_ASSERT_MAIN_THREAD();
    if (!place) return;
    showWVProgressHUD();
    // The answer can come after the screen is gone, so the blocks hold it weakly and then do
    // nothing.
    std::weak_ptr<RLPlaceWishesListViewController> weak = sharedAs<RLPlaceWishesListViewController>();
    // The direction is fixed before the request, because the place's flag may already have changed
    // when the answer is handled, which would turn the button and the toast the wrong way round.
    const bool removing = place->inMyWishList;
    auto success = [weak, removing] {
        auto self = weak.lock();
        if (!self) return;
        self->hideWVProgressHUD();
        if (self->wishBtn) self->wishBtn->setSelected(!removing);
        PlaceMarks::toast(removing ? "REMOVED_FROM_WISHLIST" : "ADDED_TO_WISHLIST", self->place->name);
        // Fetches the shown list afresh, so that the user's own entry appears in it or leaves it.
        self->loadModelByWishOrUnwish();
    };
    auto failure = [weak] {
        if (auto self = weak.lock()) self->hideWVProgressHUD();
    };
    if (removing)
        place->cancelWishToGoSucceedBlock(success, failure);
    else
        place->markWishToGoSucceedBlock(success, failure);
}

void RLPlaceWishesListViewController::doClickBeenButton() {
    RL_ASSERT_MAIN_THREAD();
    if (!place) return;
    // A been-here mark backed by a waypoint cannot be taken back, so the notice replaces the
    // request. Setting the mark is not blocked by a waypoint.
    if (place->beenHere && place->hasWaypointHere) {
        PlaceMarks::showCannotCancelBeenHere();
        return;
    }
    std::weak_ptr<RLPlaceWishesListViewController> weak = sharedAs<RLPlaceWishesListViewController>();
    // Kept for the same reason as in doClickWishButton: the blocks need the direction asked for,
    // not the flag at answer time.
    const bool removing = place->beenHere;
    auto success = [weak, removing] {
        auto self = weak.lock();
        if (!self) return;
        self->hideWVProgressHUD();
        if (self->beenBtn) self->beenBtn->setSelected(!removing);
        PlaceMarks::toast(removing ? "REMOVED_FROM_BEENLIST" : "ADDED_TO_BEENLIST", self->place->name);
        self->loadModelByBeenOrCancel();
    };
    auto failure = [weak] {
        if (auto self = weak.lock()) self->hideWVProgressHUD();
    };
    if (removing) {
        // Only the removal puts up the waiting sign; the two blocks are shared with the marking
        // and hide it in both cases.
        showWVProgressHUD();
        place->cancelkBeenHereSucceedBlock(success, failure);
    } else {
        place->markBeenHereSucceedBlock(success, failure);
    }
}
