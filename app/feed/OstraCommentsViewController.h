#pragma once
// A waypoint's comments screen: the waypoint itself (photo or text, time,
// place), the users who like it, and its comment thread, with a reply bar
// to comment, reply, like or unlike; rows open a swipe-to-delete button for
// those allowed; the bar button shares the waypoint. The trip page's rows,
// the feed cards and the photo browser open it; screens of other kinds
// derive from it.
//
// Opening: initWithDefaultView (nib "OstraCommentsView", built in code),
// setWaypoint (a waypoint with its trip's and its own server ids), optional
// flags, then a push, or presentModalByViewController (then Back dismisses
// the stack instead of popping). By class name ("OstraCommentsViewController")
// the keys "waypoint", "showCommentsAtBegining", "scrollToBottom" and
// "needReload".
//
// The list: section 0 the waypoint's header (rebuilt at every load), section
// 1 the likers row, section 2 the count line ("%d " and "COMMENT_COUNT_WORDS_PLURAL"),
// the comments oldest first and, while fewer are held than the server
// counts, the load-more row. While nothing is held every section is empty.
//
// Loading (the older base's cycle; tags below): a page is as many comments
// as the service sends at once (RLCommentPages::kRepliesPageSize), the
// first from the start; the next ("?start=" the number held) is asked for
// as the last rows come near, by a tap on the load-more row or a drag one
// point past the end, one at a time, and appended. A next page that fails
// leaves the load-more row saying so and offering Retry: a tap asks for that
// page again. The first page cancels a next one on its way; a like or a post
// in flight goes on. An answer sets the waypoint's counts (replies, likes, liked), its
// latest three comments and the likers; an answer that is not an object, or
// not an array where one is expected, leaves what is held. Every return to
// the screen fetches the first page again.
//
// Posting: the bar's text, trimmed of blanks; nothing is sent for an empty
// text or the bare reply prefix of the user answered. A reply names that
// user ("to") only while the text holds the name. A success shows the toast
// "INFO_ADD_REPLY", fetches the thread again and scrolls the newest comment
// to the top. The user answered and the bar's resting frame belong to this
// screen.
//
// Deleting: a row is editable for the waypoint's author, the comment's
// author and users with privilegeDeleteComments. A confirmed delete goes
// through OstraRemoveCommentBusinessRequest; its success drops the comment
// (found by id: a list fetched meanwhile only reloads) and its row, and
// ends a reply to it in the bar. The
// first time (per installation and kind of author) a deletable comment
// shows, a full-screen hint points at its open row.
//
// Signed out, like, the full-page reply and share open the sign-in screen and
// run once after it; a reply by row tap only opens it.
//
// Main loop only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/feed/OstraCommentBar.h"
#include "app/feed/OstraTravelItemAddCommentPageController.h"
#include "app/net/OstraRemoveCommentBusinessRequest.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLNavigationController.h"
#include "app/widgets/OstraImageLabel.h"
#include "app/widgets/OstraSwipeCell.h"
#include "app/widgets/RLGrowingTextView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"

namespace ui {
class ActivityIndicator;
class Button;
class ImageView;
}  // namespace ui
class OstraCommentInfo;
class OstraLabel;
class OstraLikeViewController;
class OstraMoreCell;
class OstraPhotoView;
class OstraUserInfo;
class OstraWaypoint;
class RLLocationLabel;

class OstraCommentsViewController : public OstraViewControllerBase,
                                    public RLModalPresentable,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public OstraRemoveCommentBusinessRequestDelegate,
                                    public OstraSwipeCellDelegate,
                                    public ui::AlertViewDelegate,
                                    public OstraImageLabelDelegate,
                                    public OstraAddCommentDelegate,
                                    public RLGrowingTextViewDelegate {
public:
    static constexpr const char* kNibName = "OstraCommentsView";
    static constexpr const char* kClassName = "OstraCommentsViewController";
    // Defaults keys of the one-time delete hints (spelled so).
    static constexpr const char* kWaypointAuthorHintKey = "waypoint_del_reminder_waypoint.1";
    static constexpr const char* kCommentAuthorHintKey = "waypoint_del_remidner_comment.1";

    enum Tag : int { kTagFirstPage = 1, kTagNextPage = 2, kTagLike = 3, kTagUnlike = 4, kTagPost = 5 };
    enum Section : int { kSectionHeader = 0, kSectionLikers = 1, kSectionComments = 2 };

    static constexpr double kCountLineHeight = 25;
    static constexpr double kMoreRowHeight = 44;
    static constexpr double kLikersTop = 15;
    static constexpr double kHeaderWidth = 320;
    static constexpr double kBarHeight = 46;
    static constexpr double kBarMargin = 5.5;

    // ---- Making and opening ----
    static std::shared_ptr<OstraCommentsViewController> initWithDefaultView();
    // The nib, the class with its keys, and the rows' nibs.
    static void registerClass();
    std::string className() const override { return kClassName; }
    // Alone in a new navigation controller (opaque bar), presented by
    // `presenter`, animated; Back then dismisses it.
    void presentModalByViewController(const std::shared_ptr<ui::ViewController>& presenter) override;
    bool isModal() const { return isModal_; }

    // ---- State ----
    const std::shared_ptr<OstraWaypoint>& waypoint() const { return waypoint_; }
    void setWaypoint(std::shared_ptr<OstraWaypoint> waypoint) { waypoint_ = std::move(waypoint); }
    // On the first load, the comment section starts at the top.
    bool showCommentsAtBegining = false;
    // On the next completed load, the newest comment goes to the top.
    bool scrollToBottom = false;
    // What is held is stale: the next appearance fetches it again.
    bool needReload = false;
    int commentsCount() const { return commentsCount_; }
    // nullopt until the first page arrives.
    const std::optional<std::vector<std::shared_ptr<OstraCommentInfo>>>& comments() const { return comments_; }
    // The user a reply by row tap answers (cleared whenever the keyboard
    // opens or closes, and when the comment answered is removed).
    const std::optional<std::string>& replyTargetName() const { return reply_.name; }
    uint64_t replyTargetId() const { return reply_.userId; }
    // The view's frame at this screen's first keyboard opening.
    const std::optional<ui::Rect>& restingFrame() const { return restingFrame_; }
    const std::shared_ptr<OstraLikeViewController>& likeViewController() const { return likeViewController_; }
    // The waypoint's header (made at every load).
    const std::shared_ptr<ui::View>& detailView() const { return detailView_; }

    // ---- The loading cycle ----
    bool isModelLoaded() override;
    void loadModel() override;
    virtual void loadMore();
    void modelDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;

    // ---- Actions (OstraCommentsViewController+Actions.cpp) ----
    void vBack() override;
    // The bar's send button.
    void renturnSend();
    // Posts the bar's text.
    void done();
    void doClickLike();
    void like();
    void cancelLike();
    void likeSucceed();
    void likeFailed();
    void cancelLikeSucceed();
    void cancelLikeFailed();
    // The full-page comment editor.
    virtual void doClickReply();
    // The share sheet (the right bar button).
    virtual void share();
    // The place line of the header.
    void doClickLocation();
    void imageLabelClicked(OstraImageLabel& label) override;
    void newCommentAdded(std::shared_ptr<OstraCommentInfo> comment) override;

    // ---- Deleting ----
    void tableViewCellEnterEdit(OstraSwipeCell& cell) override;
    void tableViewCellAction(OstraSwipeCell& cell) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void doRemoveComment();
    void comment(std::shared_ptr<OstraCommentInfo> comment, bool removeSucceed) override;
    // The hint overlay's button.
    void dismissTutorial(const std::shared_ptr<ui::View>& button);
    // The hint shown last (its overlay), while it is up.
    std::shared_ptr<ui::View> tutorialView() const { return tutorialView_.lock(); }
    // Whether the signed-in user may delete the comment.
    bool canDelete(const OstraCommentInfo& comment) const;

    // ---- The header (OstraCommentsViewController+Header.cpp) ----
    // A new header from the waypoint; the labels of the text part are made anew.
    void buildDetailView();
    std::shared_ptr<OstraLabel> noteLabel;
    std::shared_ptr<OstraTimeLabel> timeLabel;
    std::shared_ptr<RLLocationLabel> placeLabel;
    std::shared_ptr<ui::Button> placeButton;

    // ---- The reply bar (OstraCommentsViewController+ReplyBar.cpp) ----
    void configInputView();
    void registerKeyboardNotifications();
    void unregisterKeyboardNotifications();
    void keyboardWillShow(const core::Notification& notification);
    void keyboardWillHide(const core::Notification& notification);
    void growingTextViewWillChangeHeight(RLGrowingTextView& view, double height) override;
    // The bar as high as the input and its margins, on the bottom edge; the list above it.
    void fitReplyBar();

    // ---- Table ----
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    // The row of the held comment at `index`.
    static ui::IndexPath indexPathOfComment(size_t index) { return {kSectionComments, static_cast<int>(index) + 1}; }

    // ---- Platform steps ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    ~OstraCommentsViewController() override;

    // ---- Outlets (built by the nib) ----
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::View> photoWaypoint;
    std::shared_ptr<OstraPhotoView> photo;
    std::shared_ptr<ui::View> textWaypoint;
    std::shared_ptr<ui::View> textContainer;
    std::shared_ptr<ui::View> replyView;
    std::shared_ptr<ui::ImageView> avatar;
    std::shared_ptr<RLGrowingTextView> inputView;
    std::shared_ptr<ui::Button> likeBtn;
    std::shared_ptr<ui::Button> returnBtn;
    std::shared_ptr<ui::ActivityIndicator> processIndicator;
    // Made by the screen.
    std::shared_ptr<OstraMoreCell> moreCell;

protected:
    // What initWithDefaultView sets up after the nib; screens that derive
    // from this one call it from their own.
    void prepareDefaultView();
    std::shared_ptr<OstraCommentsViewController> self();
    // The held comment rows and the load-more row of section 2.
    bool showsMoreRow() const;
    // The list's bottom inset: 10 once every comment is held, else 0.
    void updateBottomInset();
    // Runs `action` on this screen once a user has signed in; false when
    // someone is signed in already (nothing is opened).
    bool signInThen(double delaySeconds, void (OstraCommentsViewController::*action)());

private:
    void readPage(int tag, const Json& answer);
    // The first held comment due for a delete hint, and shows it; false when none.
    bool showDeleteHintIfDue();
    void showDeleteHint(size_t index);
    // The like (true) or unlike request.
    void sendLike(bool add);
    void finishPost(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response);
    // A row of `from`'s pool (none: a new one), clear, without a selection look.
    static std::shared_ptr<ui::TableViewCell> plainCell(ui::TableView* from, const std::string& identifier);
    std::shared_ptr<ui::TableViewCell> countLineCell();
    std::shared_ptr<ui::TableViewCell> headerCell(ui::TableView& table);
    std::shared_ptr<ui::TableViewCell> likersCell(ui::TableView& table);
    std::shared_ptr<ui::TableViewCell> commentCell(ui::TableView& table, size_t index);
    void placeTextPart(double top, double placeRight);

    std::shared_ptr<OstraWaypoint> waypoint_;
    int commentsCount_ = 0;
    // A next page on its way; the last one failed (the row offers Retry).
    bool nextPageLoading_ = false;
    bool nextPageFailed_ = false;
    std::optional<std::vector<std::shared_ptr<OstraCommentInfo>>> comments_;
    std::shared_ptr<OstraCommentInfo> removingComment_;
    std::shared_ptr<OstraRemoveCommentBusinessRequest> removeRequest_;
    std::shared_ptr<OstraLikeViewController> likeViewController_;
    std::shared_ptr<ui::View> detailView_;
    std::shared_ptr<ui::View> separator_;
    CommentBar::ReplyTarget reply_;
    std::optional<ui::Rect> restingFrame_;
    CommentBar::KeyboardWatch keyboard_;
    std::weak_ptr<ui::View> tutorialView_;
    bool isModal_ = false;
    bool firstLoad_ = true;
};
