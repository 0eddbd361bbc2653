#pragma once
// A trip's comment thread: every comment in server order (one plain
// "TRIP_COMMENTS_EMPTY" row, 30 high, while there are none), with the reply
// bar to comment, reply inline (a tap on a row) or on the full page (the
// bar's avatar), and to like (bookmark) the trip; rows open a
// swipe-to-delete button for those allowed.
//
// Opening: initWithDefaultView (nib "OstraTripCommentsView", built in
// code), then showWithTrip (the trip page), or setTrip with targetCommentId
// and fromNotificationCell (a notification row) or a trip of its id alone
// (a link), then a push. By class name ("OstraTripCommentsViewController")
// the keys "trip", "targetCommentId" and "fromNotificationCell".
//
// Loading (tag 0): the first page of comments, then the next (tag 6) as
// the rows near the end show (RLCommentPages). The answer's
// "owner" gives the trip its owner (a trip that came with its id alone gets
// the whole user), which decides who may remove comments. An answer that is
// not an object, or whose "comments" is no array, keeps the list held (the
// empty row when none is).
//
// After every completed request the list and the like button are drawn
// again; then the target comment, when one is set, is looked for: not held
// while further pages exist, the next page is fetched and it is looked for
// again; found, its row goes to the top (and, opened from a notification, it
// becomes notificationComment, whom the full-page reply answers); found or
// not, once looked for in the whole thread the target is cleared. Without a target, a comment added here scrolls the last
// row into view once.
//
// Posting (tag 5): the bar's text, trimmed of blanks; nothing is sent for
// an empty text or the bare reply prefix of the user answered. A reply names
// that user ("to") only while the text holds the name. A success adds the
// comment at the end (replyCount + 1; the offline copy of a downloaded trip is
// saved again), shows "INFO_ADD_REPLY" and fetches a thread of one page
// again (a longer one brings its rest as it scrolls); a failure keeps
// the text. Liking (tags 1 and 2) toasts "INFO_BOOKMARK" or
// "INFO_CANCEL_BOOKMARK" and moves recommenCount.
//
// Removing: a row is editable for the trip's owner, the comment's author and
// users with privilegeDeleteComments, for nobody while signed out. A confirmed
// removal goes through OstraRemoveCommentBusinessRequest; its success drops
// the comment, found by id (a list fetched meanwhile that no longer holds it
// is only drawn again), and replyCount - 1, and ends a reply to it in the
// bar; a failure keeps the row.
//
// Signed out, the like, the full-page reply, a reply by row tap and sending
// open the sign-in screen and act once after it. The user answered and the
// view's resting frame (while the keyboard is up) belong to this screen.
//
// Main loop only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/feed/OstraCommentBar.h"
#include "app/feed/OstraTravelItemAddCommentPageController.h"
#include "app/model/RLCommentPages.h"
#include "app/net/OstraRemoveCommentBusinessRequest.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/OstraSwipeCell.h"
#include "app/widgets/RLGrowingTextView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui
class OstraCommentInfo;
class OstraTrip;

class OstraTripCommentsViewController : public OstraViewControllerBase,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public OstraRemoveCommentBusinessRequestDelegate,
                                        public OstraSwipeCellDelegate,
                                        public ui::AlertViewDelegate,
                                        public OstraAddCommentDelegate,
                                        public RLGrowingTextViewDelegate {
public:
    static constexpr const char* kNibName = "OstraTripCommentsView";
    static constexpr const char* kClassName = "OstraTripCommentsViewController";
    static constexpr const char* kCommentRowId = "afasdf";
    static constexpr const char* kEmptyRowId = "asfsa123";
    static constexpr double kEmptyRowHeight = 30;

    enum Tag : int { kTagLoad = 0, kTagLike = 1, kTagUnlike = 2, kTagPost = 5, kTagNextPage = 6 };

    // ---- Making and opening ----
    static std::shared_ptr<OstraTripCommentsViewController> initWithDefaultView();
    // The nib and the class with its keys.
    static void registerClass();
    std::string className() const override { return kClassName; }
    // "TRIP" and "COMMENT" ("%@%@", Chinese interface) or "COMMENTS" ("%@ %@").
    static std::string title();
    // setTrip, then pushed on the app's stack, animated.
    void showWithTrip(std::shared_ptr<OstraTrip> trip);

    // ---- State ----
    const std::shared_ptr<OstraTrip>& trip() const { return trip_; }
    void setTrip(std::shared_ptr<OstraTrip> trip) { trip_ = std::move(trip); }
    // The comment to scroll to after the next completed load (0: none).
    uint64_t targetCommentId = 0;
    bool fromNotificationCell = false;
    // The target once found, when opened from a notification.
    std::shared_ptr<OstraCommentInfo> notificationComment;
    // On the next completed load, the last row comes into view.
    bool scrollToBottom = false;
    // nullopt until the first answer.
    const std::optional<std::vector<std::shared_ptr<OstraCommentInfo>>>& comments() const { return comments_; }
    // The user a reply by row tap answers (cleared whenever the keyboard
    // opens or closes, and when the comment answered is removed).
    const std::optional<std::string>& replyTargetName() const { return reply_.name; }
    uint64_t replyTargetId() const { return reply_.userId; }
    // The view's frame at this screen's first keyboard opening.
    const std::optional<ui::Rect>& restingFrame() const { return restingFrame_; }
    // Whether the signed-in user may remove the comment.
    bool canDelete(const OstraCommentInfo& comment) const;

    // ---- The loading cycle ----
    bool isModelLoaded() override { return comments_.has_value(); }
    void loadModel() override;
    void modelDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;

    // ---- Actions (OstraTripCommentsViewController+Actions.cpp) ----
    void vBack() override;
    void vHome() override;
    // The send button.
    void renturnSend();
    // Posts the bar's text.
    void done();
    void doClickLike();
    // The full-page editor.
    void doClickReply();
    // The trip page (the bar button when opened from a notification).
    void jumpToTrip();
    void newCommentAdded(std::shared_ptr<OstraCommentInfo> comment) override;

    // ---- Removing ----
    void tableViewCellEnterEdit(OstraSwipeCell& cell) override;
    void tableViewCellAction(OstraSwipeCell& cell) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void doRemoveComment();
    void comment(std::shared_ptr<OstraCommentInfo> comment, bool removeSucceed) override;

    // ---- The reply bar ----
    void keyboardWillShow(const core::Notification& notification);
    void keyboardWillHide(const core::Notification& notification);
    void growingTextViewWillChangeHeight(RLGrowingTextView& view, double height) override;

    // ---- Table ----
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    // Asks for the next page as the rows near the end show.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // Whether the server holds comments past those held.
    [[nodiscard]] bool hasMoreComments() const { return pages_.hasMore(); }

    // ---- Platform steps ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void unload_and_dealoc() override;
    ~OstraTripCommentsViewController() override;

    // ---- Outlets (built by the nib) ----
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Button> likeBtn;
    std::shared_ptr<ui::View> replyView;
    std::shared_ptr<RLGrowingTextView> inputView;
    std::shared_ptr<ui::Button> returnBtn;
    std::shared_ptr<ui::ImageView> avatar;

private:
    std::shared_ptr<OstraTripCommentsViewController> self();
    void readAnswer(const Json* answer, bool firstPage);
    void loadNextPage();
    void finishPost(const std::shared_ptr<OstraRequest>& request, const std::shared_ptr<OstraResponse>& response);
    void finishLike(bool liked);
    void post(const std::string& text, const std::optional<std::string>& targetName, uint64_t targetId);
    // A reply to the comment (a row tap): the keyboard with its prefix.
    void replyTo(const std::shared_ptr<OstraCommentInfo>& comment);
    // The trip's count moved by `delta`, and its offline copy saved again.
    void changeReplyCount(int delta);
    void registerKeyboardNotifications();

    std::shared_ptr<OstraTrip> trip_;
    std::optional<std::vector<std::shared_ptr<OstraCommentInfo>>> comments_;
    RLCommentPages pages_;
    std::shared_ptr<OstraCommentInfo> removingComment_;
    std::shared_ptr<OstraRemoveCommentBusinessRequest> removeRequest_;
    CommentBar::ReplyTarget reply_;
    std::optional<ui::Rect> restingFrame_;
    CommentBar::KeyboardWatch keyboard_;
};
