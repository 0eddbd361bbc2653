// The comments screen's actions: leaving, posting, liking, the full-page
// reply, sharing, the place, deleting and the one-time delete hint.
#include <algorithm>

#include "app/category/UIImage+NoCache.h"
#include "app/feed/OstraCommentBar.h"
#include "app/feed/OstraCommentCell.h"
#include "app/feed/OstraCommentsViewController.h"
#include "app/feed/OstraReplyText.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraBusinessRequest.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/RLTutorialManager.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/RLCustomUIActionSheetViewController.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kCommentsLikeEvent = "喜欢足迹";
constexpr const char* kShareSheet = "RLShareCustomUIActionSheetViewController";
// The status bar and the navigation bar above the list.
constexpr double kBarsAbove = 20 + 44;
constexpr double kHintPictureHeight = 120;

std::shared_ptr<OstraUserInfo> commentsSignedInUser() { return OstraModel::sharedInstance()->currentUserInfo(); }

ui::ImagePtr stretchable(const std::string& name, int capX, int capY) {
    auto image = NoCache::imageNamedWithoutCache(name);
    if (!image) return nullptr;
    return std::make_shared<gfx::Image>(image->stretchableWithCaps(capX, capY));
}

}  // namespace

// True means the sign-in screen was opened and the caller must return at once: `action` starts
// again from its top after the sign-in, and then this call answers false and the work goes on. The
// screen is held weakly, so if it goes in the meantime nothing runs.
bool OstraCommentsViewController::signInThen(double delaySeconds, void (OstraCommentsViewController::*action)()) {
    std::weak_ptr<OstraCommentsViewController> weak = self();
    return CommentBar::signInThen(
        [weak, action] {
            if (auto screen = weak.lock()) ((*screen).*action)();
        },
        delaySeconds, kClassName);
}

// ---- Leaving ----

void OstraCommentsViewController::vBack() {
    RL_ASSERT_MAIN_THREAD();
    if (inputView) inputView->resignFirstResponder();
    // A screen that is not modal leaves the base class's way. A modal one takes down its presented
    // stack and then drops the flag, so a later vBack would go to the base class.
    if (!isModal_) {
        OstraViewControllerBase::vBack();
        return;
    }
    dismissPresentedStack();
    isModal_ = false;
}

// ---- Posting ----

void OstraCommentsViewController::renturnSend() { done(); }

void OstraCommentsViewController::done() {
    RL_ASSERT_MAIN_THREAD();
    if (!inputView || !waypoint_) return;
    const std::string text = ReplyText::trimmed(inputView->text());
    // Text that is empty after trimming, or holds just the reply prefix, counts as nothing
    // written: the keyboard goes down and no request is sent.
    if (text.empty() || ReplyText::isBarePrefix(text, reply_.name)) {
        inputView->resignFirstResponder();
        return;
    }
    auto request = requestWithUrl(ostraAPIBase() + "/comments/add/");
    request->tag = kTagPost;
    request->titleForErrorMsg = core::localized("ERROR_ADD_COMMENT_FAIL");
    request->setPostValue(1, "type");
    request->setPostValue(waypoint_->remoteId, "id");
    // finishPost reads this time and the text back from the request, so the comment it builds
    // carries the values that were sent, not what the input holds by then.
    request->setPostValue(core::Date::now().timeIntervalSince1970(), "time");
    request->setPostValue(text, "comment");
    // Deleting the name from the text turns the reply into a plain comment: "to" is left out
    // although reply_ still holds the user.
    if (ReplyText::mentions(text, reply_.name)) request->setPostValue(reply_.userId, "to");
    OstraProgressHUD::showProgressHUD(inputView);
    startAsyncRequest(request);
}

void OstraCommentsViewController::finishPost(std::shared_ptr<OstraRequest> request,
                                             std::shared_ptr<OstraResponse> response) {
    // A missing answer is allowed for and gives the comment the id 0. The request is read without
    // a check and must not be null.
    const Json* answer = response ? response->responseDictionary() : nullptr;
    auto comment = std::make_shared<OstraCommentInfo>();
    comment->commentId = answer ? core::toId(core::field(*answer, "id")) : 0;
    if (auto user = commentsSignedInUser()) comment->userInfo = user;
    const Json& sent = request->postDictionary;
    comment->date = core::Date::dateWithTimeIntervalSince1970(core::doubleValue(sent, "time"));
    comment->text = core::stringValue(sent, "comment");
    newCommentAdded(comment);
    if (inputView) OstraProgressHUD::hideProgresssHUD(inputView);
    ui::Toast::show(core::localized("INFO_ADD_REPLY"), ui::ToastPosition::Center, 2000);
    if (inputView) inputView->resignFirstResponder();
    loadModel();
}

// Keeps nothing of the comment passed in: it raises the two flags, which finishPost needs set
// before its loadModel fetches the list again.
void OstraCommentsViewController::newCommentAdded(std::shared_ptr<OstraCommentInfo>) {
    scrollToBottom = true;
    needReload = true;
}

// ---- Like and unlike ----

void OstraCommentsViewController::doClickLike() {
    RL_ASSERT_MAIN_THREAD();
    if (signInThen(0, &OstraCommentsViewController::doClickLike) || !waypoint_) return;
    OstraProgressHUD::showProgressHUD(view());
    if (processIndicator) processIndicator->startAnimating();
    // The waypoint's own state picks the request; the button's selected look plays no part. Flag
    // and count stay as they are until the request has succeeded.
    if (waypoint_->isRecommended())
        cancelLike();
    else
        like();
}

void OstraCommentsViewController::like() { sendLike(true); }

void OstraCommentsViewController::cancelLike() { sendLike(false); }

void OstraCommentsViewController::sendLike(bool add) {
    if (!waypoint_) return;
    auto request = requestWithUrl(ostraAPIBase() + (add ? "/recommendations/add/" : "/recommendations/delete/"));
    request->tag = add ? kTagLike : kTagUnlike;
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    request->setPostValue(waypoint_->remoteId, "id");
    request->setPostValue(1, "type");
    startAsyncRequest(request);
}

void OstraCommentsViewController::likeSucceed() {
    if (processIndicator) processIndicator->stopAnimating();
    if (waypoint_) {
        // Asked before setIsRecommended, as the old state is lost afterwards. A second success on
        // a waypoint already liked therefore does not reach ownPhotoLikeChanged.
        if (!waypoint_->isRecommended()) OstraUserInfo::ownPhotoLikeChanged(true);
        waypoint_->setIsRecommended(true);
        waypoint_->setLikeCount(waypoint_->likeCount() + 1);
    }
    if (likeBtn) likeBtn->setSelected(true);
    loadModel();
    OstraProgressHUD::hideProgresssHUD(view());
    trackEvent(kCommentsLikeEvent, "喜欢", Json::object());
}

void OstraCommentsViewController::cancelLikeSucceed() {
    if (likeBtn) likeBtn->setSelected(false);
    if (processIndicator) processIndicator->stopAnimating();
    if (waypoint_) {
        if (waypoint_->isRecommended()) OstraUserInfo::ownPhotoLikeChanged(false);
        waypoint_->setIsRecommended(false);
        // Held at 0: a count that is already 0 stays there rather than becoming -1.
        waypoint_->setLikeCount(std::max(0, waypoint_->likeCount() - 1));
    }
    loadModel();
    OstraProgressHUD::hideProgresssHUD(view());
    trackEvent(kCommentsLikeEvent, "取消", Json::object());
}

void OstraCommentsViewController::likeFailed() {
    if (processIndicator) processIndicator->stopAnimating();
    if (likeBtn) likeBtn->setSelected(false);
    OstraProgressHUD::hideProgresssHUD(view());
}

void OstraCommentsViewController::cancelLikeFailed() {
    if (likeBtn) likeBtn->setSelected(true);
    if (processIndicator) processIndicator->stopAnimating();
}

// ---- The full-page reply, sharing and the place ----

void OstraCommentsViewController::doClickReply() {
    RL_ASSERT_MAIN_THREAD();
    // After a sign-in, a second later: the sign-in screen is still leaving.
    if (signInThen(1.0, &OstraCommentsViewController::doClickReply) || !waypoint_) return;
    CommentBar::presentAddCommentPage(*this, 1, waypoint_->remoteId, nullptr,
                                      std::static_pointer_cast<OstraAddCommentDelegate>(self()));
}

void OstraCommentsViewController::share() {
    RL_ASSERT_MAIN_THREAD();
    if (inputView) inputView->resignFirstResponder();
    if (signInThen(0, &OstraCommentsViewController::share) || !waypoint_) return;
    auto sheet = RLPlaceholderViewController::screenOrPlaceholder(
        kShareSheet, {{"sharedWaypoint", ui::Value(waypoint_)}}, core::localized("SHARE_TO"), kClassName);
    if (!sheet) return;
    // An action sheet slides up inside the navigation controller. A screen of another kind, such
    // as a placeholder, or a sheet with no navigation controller to slide in, is presented in a
    // new navigation controller of its own.
    auto slideUp = std::dynamic_pointer_cast<RLCustomUIActionSheetViewController>(sheet);
    if (slideUp && navigationController()) {
        slideUp->showInViewController(navigationController());
        return;
    }
    presentViewController(RLNavigationController::create(sheet), true);
}

void OstraCommentsViewController::doClickLocation() {
    RL_ASSERT_MAIN_THREAD();
    if (waypoint_) waypoint_->showLocation();
}

void OstraCommentsViewController::imageLabelClicked(OstraImageLabel&) {
    RL_ASSERT_MAIN_THREAD();
    if (!waypoint_) return;
    auto map = ScreenByName::make("OstraLocationViewController",
                                  {{"coordinate", ui::Value(waypoint_->coordinate())},
                                   {"locationAsTitle", ui::Value(waypoint_->formattedAddress().value_or(""))}},
                                  kClassName);
    if (map) switchToController(map, true);
}

// ---- Deleting ----

void OstraCommentsViewController::tableViewCellEnterEdit(OstraSwipeCell& cell) {
    // By now didEnterEdit has set inEditing on this row's comment, so the redraw finds it open and
    // the others closed.
    auto row = dynamic_cast<OstraCommentCell*>(&cell);
    if (row && comments_) CommentBar::closeOtherDeleteButtons(*comments_, row->comment(), table.get());
}

void OstraCommentsViewController::tableViewCellAction(OstraSwipeCell& cell) {
    auto row = dynamic_cast<OstraCommentCell*>(&cell);
    if (!row || !row->comment()) return;
    // Kept because the alert's answer brings no comment with it. A cancel leaves it in place, and
    // the next delete tap replaces it.
    removingComment_ = row->comment();
    CommentBar::confirmRemoval(std::static_pointer_cast<ui::AlertViewDelegate>(self()));
}

void OstraCommentsViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    if (index == alert.firstOtherButtonIndex()) doRemoveComment();
}

void OstraCommentsViewController::doRemoveComment() {
    RL_ASSERT_MAIN_THREAD();
    if (!removingComment_) return;
    // Held in a member so the request outlives this call; comment() lets it go when the answer
    // comes.
    removeRequest_ = OstraBusinessRequest::create<OstraRemoveCommentBusinessRequest>();
    removeRequest_->setDelegate(std::static_pointer_cast<OstraRemoveCommentBusinessRequestDelegate>(self()));
    showWVProgressHUD();
    removeRequest_->removeComment(removingComment_);
}

void OstraCommentsViewController::comment(std::shared_ptr<OstraCommentInfo> removed, bool removeSucceed) {
    hideWVProgressHUD();
    removeRequest_.reset();
    if (!removeSucceed || !removed) return;
    // Done before the list is looked at, so the reply ends even when there is no list or a newer
    // one.
    CommentBar::endReplyIfRemoved(reply_, removed->commentId, inputView.get());
    if (!comments_) return;
    // By id: the list may have been fetched again since the delete began.
    auto it = std::find_if(comments_->begin(), comments_->end(),
                           [&](const auto& held) { return held->commentId == removed->commentId; });
    if (it == comments_->end()) {
        // The list fetched meanwhile no longer holds it, nor counts it.
        if (table) table->reloadData();
        return;
    }
    const size_t index = static_cast<size_t>(it - comments_->begin());
    comments_->erase(it);
    // The list and both counts shrink before the table is told, because a table checks its row
    // counts against the data when rows are deleted.
    commentsCount_ = std::max(0, commentsCount_ - 1);
    if (waypoint_) waypoint_->setReplyCount(std::max(0, waypoint_->replyCount() - 1));
    if (!table) return;
    updateBottomInset();
    table->deleteRowsAtIndexPaths({indexPathOfComment(index)}, ui::TableViewRowAnimation::Right);
    // Row 0 is drawn again after the deletion, when commentsCount_ already has its new value.
    table->reloadRowsAtIndexPaths({{kSectionComments, 0}}, ui::TableViewRowAnimation::None);
}

// ---- The one-time delete hint ----

bool OstraCommentsViewController::showDeleteHintIfDue() {
    auto user = commentsSignedInUser();
    if (!user || !comments_ || !table) return false;
    auto defaults = core::UserDefaults::standardUserDefaults();
    const bool ownsWaypoint = waypoint_ && waypoint_->userInfo && waypoint_->userInfo->userId == user->userId;
    // Takes the first comment that calls for a hint. The waypoint's owner, while that hint is due,
    // gets it on comment 0, whoever wrote it; otherwise it goes to the first comment the user
    // wrote, if the other hint is due. One call shows one hint at most, and an empty list leaves
    // both due.
    for (size_t i = 0; i < comments_->size(); ++i) {
        const auto& comment = (*comments_)[i];
        const char* key = nullptr;
        if (ownsWaypoint && !defaults->boolForKey(kWaypointAuthorHintKey))
            key = kWaypointAuthorHintKey;
        else if (comment->userInfo && comment->userInfo->userId == user->userId &&
                 !defaults->boolForKey(kCommentAuthorHintKey))
            key = kCommentAuthorHintKey;
        if (!key) continue;
        // Stored before the hint appears, so leaving the app with the hint still up does not bring
        // it back.
        defaults->setBool(true, key);
        defaults->synchronizeOrLog();
        // Set before showDeleteHint reloads the table, so setComment opens the row's delete button
        // under the hint.
        comment->inEditing = true;
        showDeleteHint(i);
        return true;
    }
    return false;
}

// The order matters: the reload opens the row and so may change its height, the scroll without
// animation settles the offset at once, and then the row's place can be measured. An animated
// scroll would leave the offset still moving.
void OstraCommentsViewController::showDeleteHint(size_t index) {
    table->reloadData();
    const auto indexPath = indexPathOfComment(index);
    table->scrollToRowAtIndexPath(indexPath, ui::TableViewScrollPosition::Middle, false);
    ui::Rect r = table->rectForRowAtIndexPath(indexPath);
    r = {r.x(), r.y() - 4, r.width(), r.height() + 10};
    const double offset = table->contentOffset().y;
    // From the list's content to the screen. A row at 400, 60 high, has become 396 and 70 above;
    // at offset 200 the hole is at 396 - 200 + 64 = 260. This relies on the list starting right
    // under the two bars.
    const double hole = r.y() - offset + kBarsAbove;
    const double screenHeight = ui::Screen::mainScreen().bounds().height();

    auto overlay = ui::View::create({0, 0, 320, screenHeight});
    overlay->setBackgroundColor(gfx::Color::clear());
    // A row near the top can leave no room for a band: with the hole at 100 the upper one asks for
    // 100 - 120 = -20 and gets 0.
    auto band = [&](double y, double height) {
        auto part = ui::View::create({0, y, 320, std::max(0.0, height)});
        part->setBackgroundColor(gfx::Color::black().withAlpha(0.8));
        overlay->addSubview(part);
    };
    band(0, hole - kHintPictureHeight);
    auto picture = ui::ImageView::create({0, hole - kHintPictureHeight, 320, kHintPictureHeight});
    picture->setImage(stretchable("comment_deleting_reminder.png", 1, 1));
    overlay->addSubview(picture);
    auto shadow = ui::ImageView::create({0, hole, 320, r.height()});
    shadow->setImage(stretchable("cellshadow.png", 160, 40));
    overlay->addSubview(shadow);
    // The rest below the hole. With the numbers above on a screen 568 high it starts at 330 and is
    // 568 - 20 - 196 - 44 - 70 = 238 high, so it ends at 568.
    band(hole + r.height(), screenHeight - 20 - (r.y() - offset) - 44 - r.height());
    // Added last and as big as the screen, so it covers the hole as well: a tap on the open delete
    // button closes the hint and does not delete.
    auto button = ui::Button::create({0, 0, 320, screenHeight});
    button->setBackgroundColor(gfx::Color::clear());
    button->accessibilityLabel = "dismiss hint";
    std::weak_ptr<OstraCommentsViewController> weak = self();
    // The button owns this action, so a strong pointer to itself would keep it alive for good.
    std::weak_ptr<ui::Button> weakButton = button;
    button->addAction(
        [weak, weakButton](auto&&...) {
            auto screen = weak.lock();
            auto tapped = weakButton.lock();
            if (screen && tapped) screen->dismissTutorial(tapped);
        },
        ui::ControlEventTouchUpInside);
    overlay->addSubview(button);
    tutorialView_ = overlay;
    RLTutorialManager::shared()->displayTutorialView(overlay, nullptr);
}

void OstraCommentsViewController::dismissTutorial(const std::shared_ptr<ui::View>& button) {
    RL_ASSERT_MAIN_THREAD();
    if (!button) return;
    // The overlay is found as the button's superview, so the button must stay a direct child of
    // it. A button already taken off closes nothing.
    if (auto overlay = button->superview()) RLTutorialManager::shared()->dismissTutorialView(overlay);
}
