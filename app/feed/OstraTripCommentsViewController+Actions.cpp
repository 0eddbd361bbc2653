// The trip comments screen's actions: leaving, replying and posting, the
// like, the full-page reply, the trip page, removing, and the reply bar
// with the keyboard.
#include <algorithm>

#include "app/feed/OstraCommentBar.h"
#include "app/feed/OstraCommentCell.h"
#include "app/feed/OstraReplyText.h"
#include "app/feed/OstraTripCommentsViewController.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLOfflineTripSlot.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraBusinessRequest.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"

namespace {

// Runs what the user does on the trip comments screen and folds each result back into the list,
// the trip's counts and the reply bar. Like, reply and post first pass through
// CommentBar::signInThen, which takes the action as a closure and ends the method when it returns
// true. Requests leave with a tag, and succeedCallback sends their answers back to finishPost or
// finishLike. The text bar and the full-page editor both end in newCommentAdded, which adds the
// comment and raises the reply count. reply_ holds the user being answered and lasts no longer
// than one showing of the keyboard.
constexpr const char* kTripLikeEvent = "喜欢旅程";

}  // namespace

// ---- Leaving ----

void OstraTripCommentsViewController::vBack() {
    RL_ASSERT_MAIN_THREAD();
    // The input gives up focus before the base class starts to leave, so the keyboard is told to
    // go while this screen is still the current one.
    if (inputView) inputView->resignFirstResponder();
    OstraViewControllerBase::vBack();
}

void OstraTripCommentsViewController::vHome() {
    RL_ASSERT_MAIN_THREAD();
    if (inputView) inputView->resignFirstResponder();
    OstraViewControllerBase::vHome();
}

// ---- Replying and posting ----

void OstraTripCommentsViewController::replyTo(const std::shared_ptr<OstraCommentInfo>& comment) {
    if (!comment || !comments_) return;
    // Signed out: the sign-in screen, then this reply, while the comment is still held.
    std::weak_ptr<OstraTripCommentsViewController> weak = self();
    // Only the id goes into the closure. The list may be fetched again during the sign-in, which
    // replaces the comment objects, so the closure looks the id up in the list held by then and
    // does nothing if it is gone.
    const uint64_t id = comment->commentId;
    if (CommentBar::signInThen(
            [weak, id] {
                auto screen = weak.lock();
                if (!screen || !screen->comments_) return;
                for (const auto& held : *screen->comments_)
                    if (held->commentId == id) return screen->replyTo(held);
            },
            0, kClassName))
        return;
    // This search compares pointers, not ids, so a comment object that is no longer in the held
    // list is not answered. The position found is also the row to scroll to.
    auto it = std::find(comments_->begin(), comments_->end(), comment);
    if (it == comments_->end()) return;
    // The assignment happens after startReply returns. If the keyboard comes up during that call,
    // keyboardWillShow clears reply_ first and the new target still stands afterwards.
    reply_ = CommentBar::startReply(*comment, inputView.get());
    if (table)
        table->scrollToRowAtIndexPath({0, static_cast<int>(it - comments_->begin())}, ui::TableViewScrollPosition::None,
                                      true);
}

void OstraTripCommentsViewController::renturnSend() { done(); }

void OstraTripCommentsViewController::done() {
    RL_ASSERT_MAIN_THREAD();
    if (!inputView || !trip_) return;
    const std::string text = ReplyText::trimmed(inputView->text());
    // A text that is empty after trimming, or holds just the reply prefix for the current name,
    // counts as nothing written: the keyboard goes and no request is made.
    if (text.empty() || ReplyText::isBarePrefix(text, reply_.name)) {
        inputView->resignFirstResponder();
        return;
    }
    // Signed out: what was written goes once a user has signed in.
    std::weak_ptr<OstraTripCommentsViewController> weak = self();
    // Name and id are copied because both keyboard handlers reset reply_. By the time a sign-in
    // has finished the member may be empty, while the copies still name the user who was answered.
    auto name = reply_.name;
    const uint64_t id = reply_.userId;
    if (CommentBar::signInThen(
            [weak, text, name, id] {
                if (auto screen = weak.lock()) screen->post(text, name, id);
            },
            0, kClassName))
        return;
    post(text, reply_.name, reply_.userId);
}

// Sends one comment on the trip and returns at once. The answer comes back through succeedCallback
// under kTagPost and goes to finishPost; failCallback and cancelCallback take the progress display
// off the input again.
void OstraTripCommentsViewController::post(const std::string& text, const std::optional<std::string>& targetName,
                                           uint64_t targetId) {
    if (!trip_) return;
    auto request = requestWithUrl(ostraAPIBase() + "/comments/add/");
    request->tag = kTagPost;
    request->titleForErrorMsg = core::localized("ERROR_ADD_COMMENT_FAIL");
    request->setPostValue(0, "type");
    request->setPostValue(trip_->travelId, "id");
    request->setPostValue(core::Date::now().timeIntervalSince1970(), "time");
    request->setPostValue(text, "comment");
    // The user answered is named only while the text still mentions them. If the writer deletes
    // the name from the prefix, the text goes out as a plain comment without "to".
    if (ReplyText::mentions(text, targetName)) request->setPostValue(targetId, "to");
    if (inputView) OstraProgressHUD::showProgressHUD(inputView);
    startAsyncRequest(request);
}

// Builds the new comment locally instead of waiting for the list to be fetched. The id comes from
// the answer, the author from the signed-in user, and the time and text from the request itself.
void OstraTripCommentsViewController::finishPost(const std::shared_ptr<OstraRequest>& request,
                                                 const std::shared_ptr<OstraResponse>& response) {
    const Json* answer = response ? response->responseDictionary() : nullptr;
    auto comment = std::make_shared<OstraCommentInfo>();
    comment->type = 0;
    // An answer that is missing or not an object gives id 0, and the comment is still added to the
    // list.
    comment->commentId = answer && answer->is_object() ? core::toId(core::field(*answer, "id")) : 0;
    if (auto user = OstraModel::sharedInstance()->currentUserInfo()) comment->userInfo = user;
    // Reading the values back from the posted dictionary keeps the local copy equal to what was
    // sent, even if the input has been edited since.
    const Json& sent = request->postDictionary;
    comment->date = core::Date::dateWithTimeIntervalSince1970(core::doubleValue(sent, "time"));
    comment->text = core::stringValue(sent, "comment");
    newCommentAdded(comment);
    if (inputView) {
        OstraProgressHUD::hideProgresssHUD(inputView);
        ui::Toast::show(core::localized("INFO_ADD_REPLY"), ui::ToastPosition::Center, 2000);
        inputView->resignFirstResponder();
    }
    // A thread of one page is fetched again; a longer one brings the rest,
    // and the comment's own copy, page by page as the user scrolls.
    if (comments_ && !pages_.hasMore() && comments_->size() <= static_cast<size_t>(RLCommentPages::kPageSize))
        loadModel();
}

void OstraTripCommentsViewController::newCommentAdded(std::shared_ptr<OstraCommentInfo> comment) {
    RL_ASSERT_MAIN_THREAD();
    if (!comment) return;
    // A comment can arrive before any page has been read. The list is then created here, which
    // also makes the table report a section.
    if (!comments_) comments_.emplace();
    pages_.addSent(*comments_, std::move(comment));
    // modelDidLoad uses this flag once, after its reload, to bring the last row into view.
    scrollToBottom = true;
    changeReplyCount(+1);
}

void OstraTripCommentsViewController::changeReplyCount(int delta) {
    if (!trip_) return;
    // The count never goes below zero: with 0 replies held and a delta of -1, max(0, -1) leaves 0.
    trip_->setReplyCount(std::max(0, trip_->replyCount() + delta));
    // A downloaded trip keeps its counts in its stored copy.
    auto& store = RLOfflineTripSlot::shared();
    if (store.isOfflineOfTrip(trip_)) store.saveModelDictOfTrip(trip_);
}

// ---- Like, the full-page reply and the trip ----

void OstraTripCommentsViewController::doClickLike() {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<OstraTripCommentsViewController> weak = self();
    if (CommentBar::signInThen(
            [weak] {
                if (auto screen = weak.lock()) screen->doClickLike();
            },
            0, kClassName) ||
        !trip_)
        return;
    OstraProgressHUD::showProgressHUD(view());
    // The trip's present state picks the address, the tag and the error title together. The tag
    // then tells succeedCallback which way the like went, so finishLike does not have to work it
    // out.
    const bool unlike = trip_->isRecommended();
    auto request = requestWithUrl(ostraAPIBase() + (unlike ? "/recommendations/delete/" : "/recommendations/add/"));
    request->tag = unlike ? kTagUnlike : kTagLike;
    request->titleForErrorMsg = core::localized(unlike ? "ERROR_BOOKMARK_TRIP_FAIL" : "ALERT_DEFAULT_TITLE");
    request->setPostValue(trip_->travelId, "id");
    request->setPostValue(0, "type");
    startAsyncRequest(request);
}

void OstraTripCommentsViewController::finishLike(bool liked) {
    if (!trip_) return;
    // This comparison needs the old state, so it must come before setIsRecommended. The user's own
    // record is told only when the state really changes.
    if (liked != trip_->isRecommended()) OstraUserInfo::ownTripLikeChanged(liked, trip_);
    trip_->setIsRecommended(liked);
    trip_->setRecommenCount(std::max(0, trip_->recommenCount() + (liked ? 1 : -1)));
    ui::Toast::show(core::localized(liked ? "INFO_BOOKMARK" : "INFO_CANCEL_BOOKMARK"), ui::ToastPosition::Center, 2000);
    trackEvent(kTripLikeEvent, liked ? "喜欢" : "取消", Json::object());
}

void OstraTripCommentsViewController::doClickReply() {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<OstraTripCommentsViewController> weak = self();
    // After a sign-in, a second later: the sign-in screen is still leaving.
    if (CommentBar::signInThen(
            [weak] {
                if (auto screen = weak.lock()) screen->doClickReply();
            },
            1.0, kClassName) ||
        !trip_)
        return;
    auto nav = navigationController();
    // The page is presented from the navigation controller when there is one, otherwise from this
    // screen. The 0 marks a trip, and as the delegate this screen gets the posted comment in
    // newCommentAdded.
    CommentBar::presentAddCommentPage(nav ? static_cast<ui::ViewController&>(*nav) : *this, 0, trip_->travelId,
                                      notificationComment, std::static_pointer_cast<OstraAddCommentDelegate>(self()));
}

void OstraTripCommentsViewController::jumpToTrip() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip_ || !navigationController()) return;
    auto page = ScreenByName::make("OstraTripViewController", {{"tripId", ui::Value(trip_->travelId)}}, kClassName);
    if (page) navigationController()->pushViewController(page, true);
}

// ---- Removing ----

void OstraTripCommentsViewController::tableViewCellEnterEdit(OstraSwipeCell& cell) {
    // The cast gives null for a swipe cell of another kind, which is then ignored.
    auto row = dynamic_cast<OstraCommentCell*>(&cell);
    if (row && comments_) CommentBar::closeOtherDeleteButtons(*comments_, row->comment(), table.get());
}

void OstraTripCommentsViewController::tableViewCellAction(OstraSwipeCell& cell) {
    auto row = dynamic_cast<OstraCommentCell*>(&cell);
    if (!row || !row->comment()) return;
    // The comment is kept here while the alert is open, since the alert's callback brings only a
    // button index. doRemoveComment reads it once the user confirms.
    removingComment_ = row->comment();
    CommentBar::confirmRemoval(std::static_pointer_cast<ui::AlertViewDelegate>(self()));
}

void OstraTripCommentsViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    if (index == alert.firstOtherButtonIndex()) doRemoveComment();
}

void OstraTripCommentsViewController::doRemoveComment() {
    RL_ASSERT_MAIN_THREAD();
    if (!removingComment_) return;
    // The member keeps the request alive until its answer; comment() releases it.
    removeRequest_ = OstraBusinessRequest::create<OstraRemoveCommentBusinessRequest>();
    removeRequest_->setDelegate(std::static_pointer_cast<OstraRemoveCommentBusinessRequestDelegate>(self()));
    showWVProgressHUD();
    removeRequest_->removeComment(removingComment_);
}

// Answer to a removal. The progress display and the request are cleared first, so a failed removal
// ends them too; a failure then leaves the list and the count untouched.
void OstraTripCommentsViewController::comment(std::shared_ptr<OstraCommentInfo> removed, bool removeSucceed) {
    hideWVProgressHUD();
    removeRequest_.reset();
    if (!removeSucceed || !removed) return;
    CommentBar::endReplyIfRemoved(reply_, removed->commentId, inputView.get());
    // The count drops before the list is looked at, because the comment is gone from the trip even
    // when this screen no longer holds it.
    changeReplyCount(-1);
    if (!comments_) return;
    // By id: the list may have been fetched again since the removal began.
    auto it = std::find_if(comments_->begin(), comments_->end(),
                           [&](const auto& held) { return held->commentId == removed->commentId; });
    if (it == comments_->end()) {
        if (table) table->reloadData();
        return;
    }
    // The row number is taken before the removal, which changes the list and can leave the
    // iterator invalid.
    const int row = static_cast<int>(it - comments_->begin());
    (void)pages_.remove(*comments_, *it);
    if (!table) return;
    // An empty list still shows one row, the empty message. Removing the last comment therefore
    // goes from one row to one row, which a row deletion would contradict, so the section is
    // reloaded. With three comments, removing the second deletes row 1 and leaves two.
    if (comments_->empty())
        table->reloadSections({0}, ui::TableViewRowAnimation::Right);
    else
        table->deleteRowsAtIndexPaths({{0, row}}, ui::TableViewRowAnimation::Right);
}

// ---- The reply bar ----

void OstraTripCommentsViewController::registerKeyboardNotifications() {
    // The handlers hold the screen weakly, so a notification that comes after it has gone does
    // nothing. viewWillAppear starts them and viewWillDisappear stops them.
    std::weak_ptr<OstraTripCommentsViewController> weak = self();
    keyboard_.start(
        self(),
        [weak](const core::Notification& n) {
            if (auto screen = weak.lock()) screen->keyboardWillShow(n);
        },
        [weak](const core::Notification& n) {
            if (auto screen = weak.lock()) screen->keyboardWillHide(n);
        });
}

void OstraTripCommentsViewController::keyboardWillShow(const core::Notification& notification) {
    if (!isViewLoaded()) return;
    CommentBar::showTypingBar(likeBtn.get(), returnBtn.get(), inputView.get());
    // Each showing of the keyboard starts without a target, so an earlier reply cannot lend its
    // user to a new comment.
    reply_ = {};
    CommentBar::shrinkAboveKeyboard(view(), restingFrame_, notification);
}

void OstraTripCommentsViewController::keyboardWillHide(const core::Notification& notification) {
    if (!isViewLoaded()) return;
    std::weak_ptr<OstraTripCommentsViewController> weak = self();
    // The resting bar comes back and the target is dropped inside this callback, not at once. It
    // holds the screen weakly because the screen may be gone when it runs.
    CommentBar::restoreBelowKeyboard(view(), restingFrame_, notification, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        CommentBar::showRestingBar(screen->likeBtn.get(), screen->returnBtn.get(), screen->inputView.get());
        screen->reply_ = {};
    });
}

void OstraTripCommentsViewController::growingTextViewWillChangeHeight(RLGrowingTextView& input, double height) {
    CommentBar::inputWillChangeHeight(input, height, table.get());
}
