/*
 * Searches users by name and lists the matches page by page. registerClass supplies the view and
 * the keys by which another screen hands over a search text; viewDidLoad wires the controls and
 * runs that search. doSearch drops the old list and asks for the first page, loadMore asks for the
 * next one, and both answers arrive in succeedCallback, which appends to `users`. An unset `users`
 * means that no answer has come since the last search began, while an empty one means that nothing
 * was found.
 */
#include "app/people/RLUserAddSearchViewController.h"

#include "app/category/UIImage+NoCache.h"
#include "app/category/UITableView+EmptyView.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/people/OstraUserCell.h"
#include "app/people/PeopleListSupport.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {
// Dequeuing and creating a cell must use the same string, or no cell would be reused.
constexpr const char* kSearchRowIdentifier = "asfsa";
}  // namespace

std::shared_ptr<RLUserAddSearchViewController> RLUserAddSearchViewController::initWithDefaultView() {
    // Comes first because the view is built by the nib registered there under kNibName.
    registerClass();
    auto screen = initWithNibName<RLUserAddSearchViewController>(kNibName);
    screen->setOstraTitle(core::localized("FIND_USER"));
    return screen;
}

void RLUserAddSearchViewController::registerClass() {
    // The static initialiser runs once, so registerClass can be called again without registering
    // twice.
    static const bool done = [] {
        ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
            const auto size = ui::Screen::mainScreen().bounds().size;
            auto view = ui::View::create(ui::Rect(0, 0, size.width, size.height));
            view->setBackgroundColor(gfx::RGB(251, 247, 237));
            auto header = ui::View::create(ui::Rect(0, 0, size.width, kHeaderHeight));
            header->setBackgroundColor(gfx::RGB(74, 189, 204));
            view->addSubview(header);
            auto back = OstraViewFactory::backButton();
            // The bar button's arrow sits 10 points left of its frame.
            back->setFrame({10, 20, 44, 44});
            header->addSubview(back);
            // On a screen 320 wide the field is 248 wide and ends at 308, 12 points from the edge.
            // Its middle, 27 + 15 = 42, matches that of the back button, 20 + 22.
            auto input = ui::TextField::create({60, 27, size.width - 72, 30});
            input->borderStyle = ui::TextBorderStyle::RoundedRect;
            input->setBackgroundColor(gfx::Color::white());
            input->returnKeyType = ui::ReturnKeyType::Search;
            header->addSubview(input);
            auto table = ui::TableView::create(
                ui::Rect(0, kHeaderHeight, size.width, size.height - kHeaderHeight));
            table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
            table->setBackgroundColor(gfx::Color::clear());
            table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
            view->addSubview(table);
            // With another kind of owner the view is still returned but no control is handed over,
            // which is why the methods below test the controls before use.
            if (auto screen = nibOwner<RLUserAddSearchViewController>(owner)) {
                screen->header = header;
                screen->backButton = back;
                screen->input = input;
                screen->table = table;
            }
            return {ui::Value(view)};
        });
        shell::registerOlderScreen<RLUserAddSearchViewController>(kClassName)
            .property("pendingSearch", &RLUserAddSearchViewController::pendingSearch)
            .receive<std::string>("searchText",
                                  [](RLUserAddSearchViewController& self, std::string text) {
                                      // The text is only stored, since the field may not exist
                                      // yet; viewDidLoad searches for it, so it has to arrive
                                      // before the view loads.
                                      self.pendingSearch = std::move(text);
                                  })
            // The find-friends screen's name search hands its text under this key.
            .receive<std::string>("doSearch", [](RLUserAddSearchViewController& self, std::string text) {
                self.pendingSearch = std::move(text);
            });
        return true;
    }();
    (void)done;
}

// Both request paths go through this, so a further page asks for the same query as the first.
std::string RLUserAddSearchViewController::escapedQuery(const std::string& text) {
    return core::percentEscape(text, kQueryReserved);
}

void RLUserAddSearchViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    navigationItem()->setRightBarButtonItem(nullptr);
    // Made before the table gets its data source, because cellForRowAtIndexPath hands out this one
    // cell for the row after the users.
    moreCell = OstraMoreCell::create();
    hideWVProgressHUD();
    showNavigationBar = false;
    auto self = sharedAs<RLUserAddSearchViewController>();
    if (input) {
        input->placeholder = core::localized("PLACEHOLDER_USERNAME");
        input->setDelegate(self);
    }
    if (backButton) backButton->addTarget(self, &RLUserAddSearchViewController::vBack, ui::ControlEventTouchUpInside);
    if (table) {
        table->setDataSource(self);
        table->setDelegate(self);
    }
    // Last, when field and table are wired. The exchange empties pendingSearch, so the text is
    // searched for once.
    if (!pendingSearch.empty()) doSearch(std::exchange(pendingSearch, std::string()));
}

// ---- Searching ----

void RLUserAddSearchViewController::doSearch(const std::string& text) {
    // Asking for the view loads it, so that the field exists to take the text. If that load starts
    // a pending search, the doSearch below cancels it and this text wins.
    RL_ASSERT_MAIN_THREAD();
    (void)view();
    if (input) input->setText(text);
    doSearch();
}

void RLUserAddSearchViewController::doSearch() {
    RL_ASSERT_MAIN_THREAD();
    if (isViewLoaded()) (void)view()->endEditing(true);
    // The list is cleared and the running requests are cancelled before the new one starts, so a
    // late page of the former search is not appended to the new results.
    users.reset();
    usercount = 0;
    if (table) table->reloadData();
    if (accessor()) accessor()->cancelAllRequests();
    // Kept apart from the field: loadMore uses this copy, so text typed but not yet searched for
    // does not mix two queries in one list.
    searchedText_ = input ? input->text() : "";
    startSearchRequest(core::format("users/search/?q=%s", escapedQuery(searchedText_).c_str()));
}

void RLUserAddSearchViewController::loadMore() {
    RL_ASSERT_MAIN_THREAD();
    // Cancelling first keeps the same page from being appended twice. The number of results held
    // is the offset, so 20 users ask for "&start=20".
    if (accessor()) accessor()->cancelAllRequests();
    startSearchRequest(
        core::format("users/search/?q=%s&start=%zu", escapedQuery(searchedText_).c_str(), resultCount()));
}

void RLUserAddSearchViewController::startSearchRequest(const std::string& path) {
    auto request = requestWithUrl(ostraAPIBase() + "/" + path);
    request->disableCache = true;
    // The overlay is for a first page; with results on screen the more row shows the loading
    // instead.
    if (resultCount() == 0) showWVProgressHUD();
    startAsyncRequest(request);
}

void RLUserAddSearchViewController::succeedCallback(std::shared_ptr<OstraRequest>,
                                                    std::shared_ptr<OstraResponse> response) {
    if (moreCell) moreCell->stopLoading();
    auto json = std::dynamic_pointer_cast<OstraJsonResponse>(response);
    const Json* answer = json ? json->responseJSON() : nullptr;
    const Json empty = Json::object();
    // An answer that is missing or no object is read as an empty one, so it ends the loading and
    // adds nobody. `empty` is a named local because `dict` refers to it until the end.
    const Json& dict = answer && answer->is_object() ? *answer : empty;
    std::vector<std::shared_ptr<OstraUserInfo>> found;
    for (const auto& entry : core::arrayValue(dict, "users"))
        if (entry.is_object()) found.push_back(OstraUserInfo::userInfoFromDict(entry));
    usercount = RLModelValues::countOrZero(dict, "user_count");
    if (!users) users.emplace();
    users->insert(users->end(), found.begin(), found.end());
    if (table) {
        auto inset = table->contentInset();
        // hasMoreRow is asked only after the users and the count are updated, so the inset fits
        // the rows about to be loaded.
        inset.bottom = hasMoreRow() ? 0 : kInsetAtEnd;
        table->setContentInset(inset);
        EmptyView::reloadDataWithEmptyImg(table, NoCache::imageNamedWithoutCache("userinfo_nouser.png"));
    }
    hideWVProgressHUD();
}

void RLUserAddSearchViewController::failCallback(std::shared_ptr<OstraRequest>, const core::Error*,
                                                 std::shared_ptr<OstraResponse>) {
    // The list and searchedText_ stay, so the same page can be asked for again. Loading must be
    // stopped here too, because a tap or drag is ignored while the more cell is loading.
    if (moreCell) moreCell->stopLoading();
    hideWVProgressHUD();
}

bool RLUserAddSearchViewController::textFieldShouldReturn(ui::TextField&) {
    doSearch();
    return true;
}

// ---- Table ----

int RLUserAddSearchViewController::numberOfRowsInSection(ui::TableView&, int) {
    if (!users) return 0;
    // With 20 users and more to come there are 21 rows, and row 20 is the more row.
    return static_cast<int>(users->size()) + (hasMoreRow() ? 1 : 0);
}

std::optional<double> RLUserAddSearchViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> RLUserAddSearchViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // A negative row is raised to 0 first, as the cast would turn it into a huge index.
    const size_t row = static_cast<size_t>(std::max(indexPath.row, 0));
    if (row >= resultCount()) return moreCell;
    auto cell = std::dynamic_pointer_cast<OstraUserCell>(tableView.dequeueReusableCellWithIdentifier(kSearchRowIdentifier));
    if (!cell) cell = OstraUserCell::create(kSearchRowIdentifier, ui::TableViewCellStyle::Default);
    cell->setEditable(false);
    // A weak reference, so that a cell does not keep the screen that owns its table alive.
    cell->setViewController(weakAs<ui::ViewController>());
    cell->setUser((*users)[row]);
    return cell;
}

void RLUserAddSearchViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    const size_t row = static_cast<size_t>(std::max(indexPath.row, 0));
    if (row >= resultCount()) {
        // A second tap during loading does nothing, so it does not cancel and restart the page on
        // its way.
        if (!hasMoreRow() || !moreCell || moreCell->isLoading()) return;
        moreCell->click();
        loadMore();
        return;
    }
    const auto& user = (*users)[row];
    auto profile = RLPlaceholderViewController::screenOrPlaceholder("RLUserViewController", {{"userInfo", ui::Value(user)}},
                                                                    user->userName, kClassName);
    if (auto nav = navigationController(); nav && profile) nav->pushViewController(profile, true);
}

void RLUserAddSearchViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    // The second way to loadMore, besides the tap: a drag that ends with a value of -1 or lower
    // goes on, while 0 returns. The more cell must also be visible and not loading.
    if (!table || PeopleList::spaceBelowEnd(scrollView) > -1) return;
    if (!PeopleList::isVisibleCell(*table, moreCell) || moreCell->isLoading()) return;
    moreCell->click();
    loadMore();
}
