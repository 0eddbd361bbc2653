// The comments screen: making it, its loading cycle and its table.
#include "app/feed/OstraCommentsViewController.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/feed/OstraCommentBar.h"
#include "app/feed/OstraCommentCell.h"
#include "app/feed/OstraLikeViewController.h"
#include "app/feed/OstraReplyText.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLCommentPages.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraBusinessRequest.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/photo/OstraPhotoView.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/shell/RLNavigationBar.h"
#include "app/widgets/OstraMoreCell.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace {

const gfx::Color kCommentsGold = gfx::RGB(168, 145, 94);
// How many of the newest comments readPage copies back into the waypoint.
constexpr size_t kLatestComments = 3;

// The comments of an answer's array; entries that are no objects are skipped.
std::vector<std::shared_ptr<OstraCommentInfo>> commentsIn(const Json& list) {
    std::vector<std::shared_ptr<OstraCommentInfo>> out;
    out.reserve(list.size());
    for (const auto& entry : list)
        if (entry.is_object()) out.push_back(OstraCommentInfo::commentInfoFromDict(entry));
    return out;
}

}  // namespace

// Use this to make the screen: prepareDefaultView creates likeViewController_, which readPage,
// likersCell and heightForRowAtIndexPath use without a null check.
std::shared_ptr<OstraCommentsViewController> OstraCommentsViewController::initWithDefaultView() {
    auto screen = initWithNibName<OstraCommentsViewController>(kNibName);
    screen->prepareDefaultView();
    return screen;
}

void OstraCommentsViewController::prepareDefaultView() {
    needReload = false;
    scrollToBottom = false;
    likeViewController_ = OstraLikeViewController::initWithDefaultView();
}

// Needs a shared owner, so it can't serve in the constructor or destructor. Handlers that outlive
// a call keep the result as a weak pointer.
std::shared_ptr<OstraCommentsViewController> OstraCommentsViewController::self() {
    return sharedAs<OstraCommentsViewController>();
}

// The table may be held elsewhere for longer than the screen, so its links back are cut here.
OstraCommentsViewController::~OstraCommentsViewController() {
    if (table) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

// Wraps the screen in a navigation controller of its own and presents that. A null presenter
// returns before isModal_ is set, so the screen isn't marked as modal when nothing was shown.
void OstraCommentsViewController::presentModalByViewController(const std::shared_ptr<ui::ViewController>& presenter) {
    RL_ASSERT_MAIN_THREAD();
    if (!presenter) return;
    isModal_ = true;
    auto nav = RLNavigationController::create(self(), [] { return RLNavigationBar::create(); });
    nav->navigationBar()->translucent = false;
    presenter->presentViewController(nav, true);
}

// ---- Platform steps ----

void OstraCommentsViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    if (table) {
        table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        table->setBackgroundColor(gfx::Color::clear());
        // commentCell dequeues by this same name; the two must stay equal, or it falls back to a
        // blank cell.
        table->registerCellFactory(OstraCommentCell::kClassName,
                                   [](const std::string& id) { return OstraCommentCell::create(id); });
    }
    // The reply bar.
    CommentBar::showSignedInAvatar(avatar);
    configInputView();
    fitReplyBar();
    if (photo) {
        photo->setIsClickable(true);
        photo->showProgressBar = true;
    }
    // One load-more cell serves the screen for its whole life. The scroll methods find it among
    // the visible cells by pointer, so it must not be made anew for each row.
    moreCell = OstraMoreCell::create("OstraCommentsMoreCell");
    // The trip's name, as long as its author made it.
    navigationItem()->setTitleFit(ui::LabelFit::MayShortenContent);
    if (waypoint_) setOstraTitle(waypoint_->travelName.value_or(""));
    auto shareButton = OstraViewFactory::shareButton();
    shareButton->accessibilityLabel = "share";
    std::weak_ptr<OstraCommentsViewController> weak = self();
    shareButton->addAction(
        [weak](auto&&...) {
            if (auto screen = weak.lock()) screen->share();
        },
        ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(shareButton));
}

void OstraCommentsViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    // Listening is tied to the time between appearing and disappearing, so a keyboard raised on
    // another screen doesn't shrink this one or clear its reply.
    registerKeyboardNotifications();
}

void OstraCommentsViewController::viewWillDisappear(bool animated) {
    OstraViewControllerBase::viewWillDisappear(animated);
    unregisterKeyboardNotifications();
}

void OstraCommentsViewController::viewDidDisappear(bool animated) {
    OstraViewControllerBase::viewDidDisappear(animated);
    // Makes isModelLoaded answer false although the comments are still held, so the old list can
    // stay on show until a first page is read. readPage clears the flag.
    needReload = true;
}

// ---- The loading cycle ----

bool OstraCommentsViewController::isModelLoaded() { return comments_.has_value() && !needReload; }

// Asks for the first page only. Held comments are not touched here: readPage replaces them once an
// answer is there, and a failure leaves them as they are.
void OstraCommentsViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    if (!waypoint_) return;
    // The first page replaces whatever page was on its way.
    if (accessor()) accessor()->cancelRequestByTag(kTagNextPage);
    // Cleared by hand along with the cancel; left true, it would make loadMore return at once and
    // block paging.
    nextPageLoading_ = false;
    auto request = requestWithUrl(ostraAPIBase() + core::format("/trips/%llu/waypoints/%llu/replies/?start=0&count=%d",
                                                                waypoint_->travelId, waypoint_->remoteId,
                                                                RLCommentPages::kRepliesPageSize));
    // Both callbacks choose their branch by this tag, and the cancel calls find the request by it,
    // so each kind of request needs its own.
    request->tag = kTagFirstPage;
    request->titleForErrorMsg = core::localized("ERROR_GET_WAYPOINT_FAIL");
    startAsyncRequest(request);
}

// Fetches the page after the held comments. The loading flag is set before the request starts, so
// the many scroll events near the end lead to one request, and the failure flag is cleared so that
// paging by scrolling can resume.
void OstraCommentsViewController::loadMore() {
    RL_ASSERT_MAIN_THREAD();
    if (!waypoint_ || nextPageLoading_) return;
    // Only an earlier page gives way: a like or a post in flight goes on.
    if (accessor()) accessor()->cancelRequestByTag(kTagFirstPage);
    nextPageLoading_ = true;
    nextPageFailed_ = false;
    if (moreCell) moreCell->labelText = core::localized("LOAD_MORE");
    // The number held is the next offset: with 20 comments held the request says start=20. With no
    // list yet it starts at 0.
    const size_t held = comments_ ? comments_->size() : 0;
    auto request = requestWithUrl(ostraAPIBase() + core::format("/trips/%llu/waypoints/%llu/replies/?start=%d&count=%d",
                                                                waypoint_->travelId, waypoint_->remoteId,
                                                                static_cast<int>(held),
                                                                RLCommentPages::kRepliesPageSize));
    request->tag = kTagNextPage;
    request->titleForErrorMsg = core::localized("ERROR_GET_WAYPOINT_FAIL");
    startAsyncRequest(request);
}

void OstraCommentsViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                  std::shared_ptr<OstraResponse> response) {
    switch (request->tag) {
    case kTagFirstPage:
    case kTagNextPage: {
        // Cleared before the answer is looked at, so an unreadable page doesn't lock out the next
        // try.
        if (request->tag == kTagNextPage) nextPageLoading_ = false;
        const Json* answer = response ? response->responseDictionary() : nullptr;
        if (answer && answer->is_object()) {
            readPage(request->tag, *answer);
        } else {
            // Nothing readable: what is held stays, and so does the need to fetch it.
            if (moreCell) moreCell->stopLoading();
            hideWVProgressHUD();
        }
        break;
    }
    case kTagLike:
        likeSucceed();
        break;
    case kTagUnlike:
        cancelLikeSucceed();
        break;
    case kTagPost:
        finishPost(request, response);
        break;
    default:
        break;
    }
}

// Takes in one page: a first page replaces the list, a later one is appended as it comes, without
// a check for duplicates. The counts and the like state go to the waypoint, from which the count
// line and the like button are drawn.
void OstraCommentsViewController::readPage(int tag, const Json& answer) {
    const Json* list = core::field(answer, "comments");
    std::vector<std::shared_ptr<OstraCommentInfo>> page;
    if (list && list->is_array()) page = commentsIn(*list);
    if (tag == kTagFirstPage) {
        // A first page without a comments array keeps the held list, or makes an empty one. Either
        // way comments_ has a value from here on, which the lines below rely on.
        if (list && list->is_array())
            comments_ = std::move(page);
        else if (!comments_)
            comments_.emplace();
    } else {
        if (!comments_) comments_.emplace();
        comments_->insert(comments_->end(), page.begin(), page.end());
    }
    // The total decides whether the load-more row shows. With 20 held and a total of 45 it does;
    // without a usable total the held size is taken, 20 equals 20, and the list counts as
    // complete.
    if (auto count = RLModelValues::countOf(answer, "comment_count"))
        commentsCount_ = *count;
    else
        commentsCount_ = static_cast<int>(comments_->size());
    if (waypoint_) {
        waypoint_->setReplyCount(commentsCount_);
        // A missing or non-boolean value leaves the waypoint's own like state alone.
        if (const Json* liked = core::field(answer, "recommended"); liked && liked->is_boolean())
            waypoint_->setIsRecommended(liked->get<bool>());
        if (auto likes = RLModelValues::countOf(answer, "recommender_count")) waypoint_->setLikeCount(*likes);
    }
    needReload = false;
    if (moreCell) moreCell->stopLoading();
    if (waypoint_) {
        const size_t n = comments_->size();
        // With 5 comments this is 2, so indexes 2 to 4 are copied; with 2 it is 0 and both are.
        // The comparison comes first because an unsigned 2 - 3 would wrap to a huge number.
        const size_t from = n > kLatestComments ? n - kLatestComments : 0;
        // Copies the pointers, not the comments: the waypoint and this screen share the same
        // objects, so a change to one shows in both.
        waypoint_->comments = std::vector<std::shared_ptr<OstraCommentInfo>>(
            comments_->begin() + static_cast<std::ptrdiff_t>(from), comments_->end());
    }
    // Likers are replaced only when the answer brings an array; otherwise the earlier ones stay.
    if (const Json* likers = core::field(answer, "recommenders"); likers && likers->is_array()) {
        std::vector<std::shared_ptr<OstraUserInfo>> users;
        for (const auto& entry : *likers)
            if (entry.is_object()) users.push_back(OstraUserInfo::userInfoFromDict(&entry));
        likeViewController_->setUsers(std::move(users));
    }
    // Must follow setLikeCount above, so that the likers part gets the count from this answer.
    likeViewController_->setLikeCount(waypoint_ ? waypoint_->likeCount() : 0);
}

void OstraCommentsViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error*,
                                               std::shared_ptr<OstraResponse>) {
    switch (request->tag) {
    case kTagFirstPage:
        if (moreCell) moreCell->stopLoading();
        break;
    case kTagNextPage:
        // What is held stays; the row says the page failed and asks it again when tapped.
        nextPageLoading_ = false;
        // Stops scrollViewDidScroll from asking again at every scroll event while the connection
        // is bad. loadMore clears it.
        nextPageFailed_ = true;
        if (moreCell) {
            moreCell->labelText =
                core::format("%@ · %@", core::localized("ERROR_GET_WAYPOINT_FAIL"), core::localized("RETRY"));
            moreCell->stopLoading();
        }
        break;
    case kTagLike:
        likeFailed();
        break;
    case kTagUnlike:
        cancelLikeFailed();
        break;
    case kTagPost:
        if (inputView) OstraProgressHUD::hideProgresssHUD(inputView);
        break;
    default:
        break;
    }
}

// Brings the view in line with the data. The header is built before the table reloads, because
// headerCell and the row heights read detailView_.
void OstraCommentsViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    buildDetailView();
    if (likeBtn && waypoint_) likeBtn->setSelected(waypoint_->isRecommended());
    updateBottomInset();
    if (table) table->reloadData();
    // When the hint is shown, the scrolling below is skipped with firstLoad_ and scrollToBottom
    // unchanged, so both requests wait for the next load.
    if (showDeleteHintIfDue()) return;
    if (table && firstLoad_ && showCommentsAtBegining)
        table->scrollToRowAtIndexPath({kSectionComments, 0}, ui::TableViewScrollPosition::Top, false);
    if (scrollToBottom) {
        // A one-time request: cleared first, so it is used up even if there is no comment to
        // scroll to.
        scrollToBottom = false;
        if (table && comments_ && !comments_->empty())
            table->scrollToRowAtIndexPath(indexPathOfComment(comments_->size() - 1), ui::TableViewScrollPosition::Top,
                                          false);
    }
    firstLoad_ = false;
}

// ---- Table ----

bool OstraCommentsViewController::showsMoreRow() const {
    // Compares the held comments with the server's total, so code that adds or removes a comment
    // must keep commentsCount_ in step, or the row appears for a page that isn't there.
    return comments_ && static_cast<int>(comments_->size()) != commentsCount_;
}

int OstraCommentsViewController::numberOfSectionsInTableView(ui::TableView&) { return 3; }

void OstraCommentsViewController::updateBottomInset() {
    if (!table) return;
    // A complete list ends 10 points above the bar; the load-more row needs none.
    auto inset = table->contentInset();
    inset.bottom = comments_ && !showsMoreRow() ? 10 : 0;
    if (inset != table->contentInset()) table->setContentInset(inset);
}

// Before the first load every section is empty. After it the header and likers have one row each,
// and the comments have a count line and perhaps a load-more row: 20 held of 45 gives 22 rows, a
// complete 45 gives 46.
int OstraCommentsViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (!comments_) return 0;
    if (section != kSectionComments) return 1;
    const int n = static_cast<int>(comments_->size());
    return showsMoreRow() ? n + 2 : n + 1;
}

std::shared_ptr<ui::TableViewCell> OstraCommentsViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                      const ui::IndexPath& indexPath) {
    if (indexPath.section == kSectionHeader) return headerCell(tableView);
    if (indexPath.section == kSectionLikers) return likersCell(tableView);
    if (indexPath.row == 0) return countLineCell();
    // Row 0 is the count line, so comments sit one row lower than their index. With 20 held, row
    // 20 is index 19, the last comment, and row 21 is index 20, past the list, hence the load-more
    // cell. heightForRowAtIndexPath and didSelectRowAtIndexPath use the same mapping; change them
    // together.
    const size_t index = static_cast<size_t>(indexPath.row - 1);
    if (comments_ && index < comments_->size()) return commentCell(tableView, index);
    return moreCell;
}

// Without a table this always makes a new cell. With one, a reused cell still has its old
// subviews, so callers must replace or re-add their content, and each kind of row needs its own
// identifier.
std::shared_ptr<ui::TableViewCell> OstraCommentsViewController::plainCell(ui::TableView* from,
                                                                          const std::string& identifier) {
    auto cell = from ? from->dequeueReusableCellWithIdentifier(identifier) : nullptr;
    if (cell) return cell;
    cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, identifier);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(gfx::Color::clear());
    return cell;
}

std::shared_ptr<ui::TableViewCell> OstraCommentsViewController::headerCell(ui::TableView& tableView) {
    auto cell = plainCell(&tableView, "xcfof");
    // Only the current header: the earlier ones go, rather than pile up.
    auto content = cell->contentView();
    // The loop runs over its own copy of the list, as removing a view changes the content's
    // subviews.
    for (auto subviews = content->subviews(); const auto& view : subviews)
        if (view != detailView_) view->removeFromSuperview();
    if (detailView_ && detailView_->superview() != content) content->addSubview(detailView_);
    return cell;
}

std::shared_ptr<ui::TableViewCell> OstraCommentsViewController::likersCell(ui::TableView& tableView) {
    auto cell = plainCell(&tableView, "asdfasdf");
    auto likers = likeViewController_->view();
    auto f = likers->frame();
    // Only the vertical position is set; heightForRowAtIndexPath adds the same kLikersTop to the
    // row, so the view isn't cut off at the bottom.
    likers->setFrame({f.x(), kLikersTop, f.width(), f.height()});
    cell->contentView()->addSubview(likers);
    return cell;
}

std::shared_ptr<ui::TableViewCell> OstraCommentsViewController::countLineCell() {
    // A new one each time.
    auto cell = plainCell(nullptr, "welcome to post comment!");
    auto font = Gotham::gothamBoldWithSize(18, std::string_view{});
    auto number = ui::Label::create();
    number->setFont(font);
    number->textColor = kCommentsGold;
    number->setBackgroundColor(gfx::Color::clear());
    number->setText(core::format("%d ", waypoint_ ? waypoint_->replyCount() : 0));
    // Rounded up so the last digit isn't clipped. The trailing space in the text is the gap before
    // the words: a measured 24.2 gives 25, and the words start at 40.
    const double width = std::ceil(gfx::TextMeasurer::current().lineWidth(number->text(), *font));
    number->setFrame({15, 4, width, 23});
    auto words = ui::Label::create();
    words->setFont(font);
    words->textColor = kCommentsGold;
    words->setBackgroundColor(gfx::Color::clear());
    words->setText(Ostra::localizedCount("COMMENT_COUNT_WORDS_PLURAL", waypoint_ ? waypoint_->replyCount() : 0));
    // 100 wide, or as wide as longer words need.
    const double wordsWidth = std::max(100.0, std::ceil(gfx::TextMeasurer::current().lineWidth(words->text(), *font)));
    words->setFrame({width + 15, 4, wordsWidth, 23});
    cell->contentView()->addSubview(number);
    cell->contentView()->addSubview(words);
    return cell;
}

std::shared_ptr<ui::TableViewCell> OstraCommentsViewController::commentCell(ui::TableView& tableView, size_t index) {
    auto cell = std::dynamic_pointer_cast<OstraCommentCell>(
        tableView.dequeueReusableCellWithIdentifier(OstraCommentCell::kClassName, indexPathOfComment(index)));
    // Reached if the dequeued cell is missing or of another class; the table still gets a cell.
    if (!cell) return ui::TableViewCell::create();
    cell->setBackgroundColor(gfx::Color::clear());
    // Cells are reused, so everything that depends on the comment or the screen is set again each
    // time.
    cell->delegate = std::static_pointer_cast<OstraSwipeCellDelegate>(self());
    const auto& comment = (*comments_)[index];
    cell->setEditable(canDelete(*comment));
    cell->setComment(comment);
    // Passed weakly, since the screen holds the table and the table its cells.
    cell->setViewController(weakAs<ui::ViewController>());
    return cell;
}

std::optional<double> OstraCommentsViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                           const ui::IndexPath& indexPath) {
    // Zero until buildDetailView has run; afterwards the row is as tall as the header it holds.
    if (indexPath.section == kSectionHeader) return detailView_ ? detailView_->frame().height() : 0;
    if (indexPath.section == kSectionLikers) return likeViewController_->height() + kLikersTop;
    if (indexPath.row == 0) return kCountLineHeight;
    const size_t index = static_cast<size_t>(indexPath.row - 1);
    if (comments_ && index < comments_->size()) return OstraCommentCell::heightForComment(*(*comments_)[index]);
    return kMoreRowHeight;
}

// Decides whether a row can be edited. Nobody signed in means no; otherwise the waypoint's owner
// may delete any comment under it, an author their own, and a user with the delete privilege all
// of them.
bool OstraCommentsViewController::canDelete(const OstraCommentInfo& comment) const {
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    if (!user) return false;
    if (waypoint_ && waypoint_->userInfo && waypoint_->userInfo->userId == user->userId) return true;
    if (comment.userInfo && comment.userInfo->userId == user->userId) return true;
    return user->privilegeDeleteComments;
}

// Taps on the header, the likers and the count line do nothing. A tap on the load-more row asks
// for the page even after a failure, and one on a comment starts a reply, for which a user must be
// signed in.
void OstraCommentsViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    if (indexPath.section != kSectionComments || indexPath.row < 1 || !comments_) return;
    const size_t index = static_cast<size_t>(indexPath.row - 1);
    if (index >= comments_->size()) {
        if (moreCell) moreCell->click();
        loadMore();
        return;
    }
    // A row left open closes first, and that is all this tap does.
    for (const auto& comment : *comments_) {
        if (comment->inEditing) {
            comment->inEditing = false;
            tableView.reloadData();
            return;
        }
    }
    if (!OstraModel::sharedInstance()->currentUserInfo()) {
        showLoginPrompt();
        return;
    }
    // keyboardWillShow empties reply_. The target is stored after startReply returns, so a
    // keyboard notice that arrives during that call can't wipe it.
    reply_ = CommentBar::startReply(*(*comments_)[index], inputView.get());
    tableView.scrollToRowAtIndexPath(indexPath, ui::TableViewScrollPosition::None, true);
}

void OstraCommentsViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (!table || !moreCell) return;
    auto visible = table->visibleCells();
    if (std::find(visible.begin(), visible.end(), moreCell) != visible.end()) moreCell->didScroll(*table);
    // The next page as the last rows come near; after a failure only a tap or a drag asks again.
    if (!showsMoreRow() || nextPageLoading_ || nextPageFailed_ || comments_->empty()) return;
    if (RLCommentPages::nearEnd(scrollView.contentOffset().y, scrollView.bounds().height(),
                                scrollView.contentSize().height)) {
        moreCell->click();
        loadMore();
    }
}

// Lets a pull beyond the end ask for the next page. It doesn't look at nextPageFailed_, so it also
// works as a retry; a page already on its way is caught inside loadMore.
void OstraCommentsViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (!table || !moreCell) return;
    const double pastEnd =
        (scrollView.contentSize().height - scrollView.contentOffset().y) - scrollView.bounds().height();
    // Asks for a pull of at least one point past the end. With content 1000 high in a 504-point
    // table, offset 500 gives -4 and loads, while offset 496, exactly at the end, gives 0 and
    // returns.
    if (pastEnd > -1) return;
    auto visible = table->visibleCells();
    if (std::find(visible.begin(), visible.end(), moreCell) == visible.end()) return;
    loadMore();
    moreCell->click();
}
