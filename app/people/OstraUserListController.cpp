/*
 * Fetches a user's followers or followings in pages and shows them in one table. loadModel() asks
 * for a page, succeedCallback() stores its users and the more flag, and modelDidLoad() reloads the
 * table, whose row count and heights are computed from those two. userList stays unset until a
 * page has been stored, which is how loadModel() and isModelLoaded() tell a first load from a
 * later one. A tap on the load-more row or a drag past the end goes through loadNextPage(), which
 * holds back while that row is loading.
 */
#include "app/people/OstraUserListController.h"

#include "app/category/UITableView+EmptyView.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/people/OstraUserCell.h"
#include "app/people/PeopleListSupport.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"

namespace {
constexpr const char* kUserListRowIdentifier = "tafdasf";
constexpr const char* kUserListMoreIdentifier = "sdfs";
}  // namespace

std::shared_ptr<OstraUserListController> OstraUserListController::initWithDefaultView() {
    registerClass();
    return initWithNibName<OstraUserListController>(kNibName);
}

void OstraUserListController::registerClass() {
    static const bool done = [] {
        // The table reaches the screen only if the nib's owner is of this class; otherwise it
        // stays null, which viewDidLoad() and modelDidLoad() test for.
        PeopleList::registerTableNib(kNibName, [](const ui::Value& owner, const std::shared_ptr<ui::TableView>& t) {
            if (auto screen = nibOwner<OstraUserListController>(owner)) screen->table = t;
        });
        shell::registerOlderScreen<OstraUserListController>(kClassName)
            .property("userinfo", &OstraUserListController::userinfo)
            .receive<uint64_t>("userId",
                               [](OstraUserListController& self, uint64_t id) {
                                   // Replaces userinfo with a fresh user that has no name, a case
                                   // emptyNote() answers with a text that needs none.
                                   self.userinfo = PeopleList::userWithId(id);
                               })
            .property("type", &OstraUserListController::type);
        return true;
    }();
    (void)done;
}

// For type 1 and user 42 this gives "users/42/followings"; without a user the id is 0.
std::string OstraUserListController::listPath() const {
    return core::format(listsFollowings() ? "users/%llu/followings" : "users/%llu/followers",
                        static_cast<unsigned long long>(userinfo ? userinfo->userId : 0));
}

void OstraUserListController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    setOstraTitle(core::localized(listsFollowings() ? "FOLLOWINGS_LIST" : "FOLLOWERS_LIST"));
    const bool own = userinfo && userinfo->isSelf();
    noUserImageName = std::string(listsFollowings() ? "userinfo_nofollowings" : "userinfo_nofollowers") +
                      (own ? "" : "_other");
    moreCell = OstraMoreCell::create(kUserListMoreIdentifier);
    if (!table) return;
    auto self = sharedAs<OstraUserListController>();
    table->setDataSource(self);
    table->setDelegate(self);
}

// ---- Pages ----

void OstraUserListController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    // The first page is asked for without a query; with 40 users held, the next path ends in
    // "?start=40".
    const bool first = !userList.has_value();
    std::string path = listPath();
    if (!first) path = core::format("%s?start=%zu", path.c_str(), userList->size());
    auto request = requestWithUrl(ostraAPIBase() + "/" + path);
    request->tag = first ? kFirstPageTag : kNextPageTag;
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    startAsyncRequest(request);
}

void OstraUserListController::loadNextPage() {
    // isLoading() keeps a second tap or drag from requesting the same start again; both callbacks
    // end that state with stopLoading().
    if (!userList || !moreCell || moreCell->isLoading()) return;
    moreCell->click();
    loadModel();
}

void OstraUserListController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                              std::shared_ptr<OstraResponse> response) {
    if (request->tag != kFirstPageTag && request->tag != kNextPageTag) return;
    auto json = std::dynamic_pointer_cast<OstraJsonResponse>(response);
    const Json* answer = json ? json->responseJSON() : nullptr;
    // dict is a reference, so the fallback has to be a named object that lives to the end of the
    // function.
    const Json empty = Json::object();
    const Json& dict = answer && answer->is_object() ? *answer : empty;
    // The presence of the key decides: an answer with "friends" is read from there even if it also
    // has "items".
    const Json& list = core::hasKey(dict, "friends") ? core::arrayValue(dict, "friends") : core::arrayValue(dict, "items");
    std::vector<std::shared_ptr<OstraUserInfo>> users;
    for (const auto& entry : list)
        if (entry.is_object()) users.push_back(OstraUserInfo::userInfoFromDict(entry));
    // A later page that finds no list held becomes the list, since there is nothing to append to.
    if (request->tag == kFirstPageTag || !userList)
        userList = std::move(users);
    else
        userList->insert(userList->end(), users.begin(), users.end());
    more = core::boolValue(dict, "more");
    if (moreCell) moreCell->stopLoading();
}

void OstraUserListController::failCallback(std::shared_ptr<OstraRequest>, const core::Error*,
                                           std::shared_ptr<OstraResponse>) {
    // userList and more keep their values, so the same page can be asked for again.
    if (moreCell) moreCell->stopLoading();
}

void OstraUserListController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    if (table) EmptyView::reloadDataWithEmptyImg(table, ui::imageNamed(noUserImageName), emptyNote());
}

std::string OstraUserListController::emptyNote() const {
    const bool own = !userinfo || userinfo->isSelf();
    // Not being the own list implies that userinfo is set, so this and the later uses of userName
    // need no null check.
    if (!own && userinfo->userName.empty()) return core::localized("USER_LIST_NOBODY");
    if (listsFollowings())
        return own ? core::localized("PAD_USER_FOLLOWING_NOBODY_OWN")
                   : core::format(core::localized("PAD_USER_FOLLOWING_NOBODY"), userinfo->userName);
    return own ? core::localized("PAD_USER_FOLLOWER_NOBODY_OWN")
               : core::format(core::localized("PAD_USER_FOLLOWER_NOBODY"), userinfo->userName);
}

// ---- Table ----

int OstraUserListController::numberOfRowsInSection(ui::TableView&, int) {
    // Without users there is no load-more row either, even if more is set.
    if (userCount() == 0) return 0;
    return static_cast<int>(userCount()) + (more ? 1 : 0);
}

std::optional<double> OstraUserListController::heightForRowAtIndexPath(ui::TableView&,
                                                                       const ui::IndexPath& indexPath) {
    const size_t row = static_cast<size_t>(std::max(indexPath.row, 0));
    if (row >= userCount()) return OstraMoreCell::height();
    // With 20 users and more unset, row 19 is the last and gets 60 + 9 = 69 points.
    if (!more && row + 1 == userCount()) return OstraUserCell::height() + kLastRowExtra;
    return OstraUserCell::height();
}

std::shared_ptr<ui::TableViewCell> OstraUserListController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                  const ui::IndexPath& indexPath) {
    const size_t row = static_cast<size_t>(std::max(indexPath.row, 0));
    // The load-more cell is a single object kept by the screen and is not recycled, so the
    // callbacks can stop it through moreCell.
    if (row >= userCount()) return moreCell;
    auto cell = std::dynamic_pointer_cast<OstraUserCell>(tableView.dequeueReusableCellWithIdentifier(kUserListRowIdentifier));
    if (!cell) cell = OstraUserCell::create(kUserListRowIdentifier);
    cell->setEditable(false);
    cell->setBackgroundColor(gfx::Color::clear());
    // Passed weakly: the screen holds the table and the table its rows, so a strong pointer back
    // would close a cycle.
    cell->setViewController(weakAs<ui::ViewController>());
    cell->setUser((*userList)[row]);
    return cell;
}

void OstraUserListController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    if (userCount() == 0) return;
    const size_t row = static_cast<size_t>(std::max(indexPath.row, 0));
    if (row >= userCount()) {
        loadNextPage();
        return;
    }
    const auto& user = (*userList)[row];
    auto profile = RLPlaceholderViewController::screenOrPlaceholder("RLUserViewController", {{"userInfo", ui::Value(user)}},
                                                                    user->userName, kClassName);
    if (auto nav = navigationController(); nav && profile) nav->pushViewController(profile, true);
}

void OstraUserListController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    // The list has to be dragged at least a point past its end: with 1000 points of content in a
    // 400-point frame, offset 600 gives 0 and stops here, while offset 601 gives -1 and goes on.
    if (!table || PeopleList::spaceBelowEnd(scrollView) > -1) return;
    if (PeopleList::isVisibleCell(*table, moreCell)) loadNextPage();
}
