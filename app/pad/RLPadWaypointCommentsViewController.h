#pragma once
// The waypoint popover of the trip page: how many like the waypoint, up to
// 13 of their avatars (a "more" mark when the server lists a 14th), its
// comments and an input. 480 points wide; as high as its rows and input,
// at least 310 (before the comments arrive each counts 56 points).
//
// A waypoint without likes and comments asks nothing and raises the
// keyboard after 0.1 s. A tap on a comment answers its author; a reply
// target lasts until a send succeeds. Posting and deleting change the
// waypoint's replyCount (never below 0) and post
// VNOTIFICATION_WAYPOINT_COMMENTS_COUNT_CHANGED with the waypoint.
// Comments may be swiped to delete by the waypoint's author, their author
// or a user allowed to delete comments.
//
// The replies come a page at a time (RLCommentPages, as many as the service
// sends at once): the next page is asked for as the last rows come near,
// under the paging footer; a page that fails leaves the footer saying so
// with a Retry button that asks for that page again.
//
// Main loop only. Made from its scene; keys "waypoint", "backViewController".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/RLCommentPages.h"
#include "app/shell/RLLoadMoreTableViewController.h"
#include "app/shell/RLTableViewCell.h"
#include "app/pad/RLPadCommentInputBar.h"
#include "app/widgets/RLGrowingTextView.h"

class OstraCommentInfo;
class OstraUserInfo;
class OstraWaypoint;
namespace ui {
class Button;
class ImageView;
class Label;
}

class RLPadWaypointLikeNumberCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPadWaypointLikeNumberCell";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    std::shared_ptr<ui::Label> label;
    static std::shared_ptr<RLPadWaypointLikeNumberCell> create();
    static std::string textFor(int likes);
    void updateUI() override;
};

class RLPadWaypointLikeAvatarsCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPadWaypointLikeAvatarsCell";
    static constexpr int kAvatars = 13;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    std::vector<std::shared_ptr<ui::ImageView>> avatarImageViews;
    std::shared_ptr<ui::ImageView> more;
    static std::shared_ptr<RLPadWaypointLikeAvatarsCell> create();
    std::vector<std::shared_ptr<OstraUserInfo>> users() const;
    void updateUI() override;
    void onUser(size_t index);
};

class RLPadWaypointCommentCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPadWaypointCommentCell";
    static constexpr double kHeight = 56;
    static constexpr double kTextWidth = 403;
    static constexpr double kEditingTextWidth = 383;
    // Below the text: the date and the margin under it.
    static constexpr double kTextToBottom = 35;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLPadWaypointCommentCell> create();

    std::shared_ptr<OstraCommentInfo> comment;
    std::shared_ptr<OstraWaypoint> waypoint;
    std::shared_ptr<ui::ImageView> avatar, replyImage;
    std::shared_ptr<ui::Label> nameLabel, contentLabel, dateLabel;

    // "<name>: " and the comment text after a run of spaces as wide.
    static std::string nameText(const std::shared_ptr<OstraCommentInfo>& comment);
    static std::string spacedText(const std::shared_ptr<OstraCommentInfo>& comment);
    // The text's height `width` wide, every line whole.
    static double textHeight(const std::string& text, double width);
    // h + 35, h the text's height 403 wide (383 while deleting).
    static double heightWithData(const std::shared_ptr<OstraCommentInfo>& comment);
    static bool mayDelete(const std::shared_ptr<OstraWaypoint>& waypoint, const std::shared_ptr<OstraCommentInfo>& comment);
    void updateUI() override;
    void layoutUI() override;
    void onUser();
    void remove();
    void didEnterEdit() override;
    void didExitEdit() override;

private:
    void layoutContent(double width);
};

class RLPadWaypointCommentsViewController : public RLLoadMoreTableViewController,
                                            public OstraSwipeCellDelegate,
                                            public RLGrowingTextViewDelegate {
public:
    static constexpr const char* kClassName = "RLPadWaypointCommentsViewController";
    static constexpr double kWidth = 480;
    static constexpr double defaultMinConentHeight = 310;
    static constexpr double kTopInset = 23;
    std::string className() const override { return kClassName; }
    static std::string storyboardName();
    ~RLPadWaypointCommentsViewController() override;

    std::shared_ptr<OstraWaypoint> waypoint;
    std::weak_ptr<ui::ViewController> backViewController;
    std::vector<std::shared_ptr<OstraCommentInfo>> comments;
    RLCommentPages pages{RLCommentPages::kRepliesPageSize};
    std::vector<std::shared_ptr<OstraUserInfo>> userlist;
    std::string toUserName;
    uint64_t toUserId = 0;
    std::shared_ptr<RLPadWaypointCommentCell> removeingCommentCell;
    bool scrollToBottom = false;
    std::weak_ptr<RLGrowingTextView> growingTextView;
    std::weak_ptr<ui::Button> sendButton;
    std::weak_ptr<ui::View> inputBgView;

    void setWaypoint(const std::shared_ptr<OstraWaypoint>& value) { waypoint = value; }
    void loadView() override;
    void viewDidLoad() override;
    void loadData() override;
    // The first page (replacing what is held) or the next one.
    void loadPage(bool first);
    bool hasMoreData() override { return !comments.empty() && pages.hasMore(); }
    void loadMoreData() override { loadPage(false); }
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void updateUI() override;
    void updateUIWithError(const core::Error* error, const std::string& message) override;
    void sendButtonAction();
    void removeCommentAction();
    void onUser(const std::shared_ptr<OstraUserInfo>& user);
    void showKeyboardAfterDelay(double seconds);
    void scrollToBottomCommentAnimated(bool animated);
    void autoResize();
    ui::Size preferedContentSize() const;
    ui::Size preferedContentSizeWithMinHeight(double minHeight) const;
    std::string inputText() const;
    void setInputText(const std::string& text);
    void selectComment(int row);

    double heightFor(const ui::IndexPath& indexPath) const;
    void tableViewCellEnterEdit(OstraSwipeCell& cell) override;
    void tableViewCellAction(OstraSwipeCell& cell) override;
    void growingTextViewDidBeginEditing(RLGrowingTextView& view) override;
    void growingTextViewDidEndEditing(RLGrowingTextView& view) override;
    void growingTextViewDidChange(RLGrowingTextView& view) override;
    void growingTextViewWillChangeHeight(RLGrowingTextView& view, double height) override;

    int numberOfSectionsInTableView(ui::TableView& table) override { (void)table; return 2; }
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    void showNoCommentsLine(ui::TableView& table);
    RLPadCommentInputBar inputBar;
    std::weak_ptr<ui::View> noCommentsLine_;
};
