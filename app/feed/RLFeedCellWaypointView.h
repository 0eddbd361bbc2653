#pragma once
// The cards inside a feed row: the waypoint card (photo, note, a block of
// the latest comments, like and comment buttons) and the talent story card
// built on it, and the comment block with its lines.
//
// Layout follows three constraint constants (photo height, space above and
// below the note) and the comment block's height constraint; the views are
// placed from them in layoutSubviews, so a card measures the same whether
// it is shown or only measured. contentHeight() is the card's height for
// its current constants and texts.
//
// Taps: the like button likes (signed in) or asks to sign in; the comment
// button, a comment line and a tap on the block open the waypoint's
// comments (by class name, "OstraCommentsViewController"); the story card
// opens the story's page instead.
// Screens are pushed on the navigation controller of the card's
// viewController. Main loop only; make the views with create().
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/widgets/RLCompositeButton.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
class TapGestureRecognizer;
class ViewController;
}  // namespace ui
class OstraCommentInfo;
class OstraWaypoint;
class RLUserStory;
class RLFeedCellWaypointView;

// One line of the comment block: the commenter's avatar and "name: text",
// the name grey. The block's last line may show the all-comments text
// instead (no avatar). A tap on the avatar opens the commenter's profile.
class RLWaypointCommentButton : public RLCompositeButton {
public:
    static constexpr double kAvatarSide = 20;
    static constexpr double kTextX = 37;

    using RLCompositeButton::RLCompositeButton;
    static std::shared_ptr<RLWaypointCommentButton> create(double width);
    std::string className() const override { return "RLWaypointCommentButton"; }

    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> commentLabel;
    std::weak_ptr<ui::ViewController> viewController;
    std::shared_ptr<OstraCommentInfo> comment;
    // The line shows the all-comments text rather than a comment.
    bool showsAllComments() const { return showsAllComments_; }

    // Shows `comment`.
    void updateUI();
    // Shows the localized "FEED_ALL_COMMENTS_PLURAL" with `total`.
    void showAllComments(int total);
    // The line's height for its text at its width.
    double fittingHeight() const;
    void layoutSubviews() override;
    void onAvatar();

private:
    bool showsAllComments_ = false;
};

// The block of the latest comments under a card's note.
class RLWaypointCommentsView : public ui::View {
public:
    // The gap under the last shown line.
    static constexpr double kBottomSpacing = 11;

    using ui::View::View;
    // The block with `lines` comment lines.
    static std::shared_ptr<RLWaypointCommentsView> create(double width, int lines = 3);
    std::string className() const override { return "RLWaypointCommentsView"; }

    std::shared_ptr<ui::LayoutConstraint> heightConstraint;
    std::vector<std::shared_ptr<OstraCommentInfo>> latestComments;
    int commentTotalCount = 0;
    // Its composite-control subviews, in subview order.
    std::vector<std::shared_ptr<RLWaypointCommentButton>> commentButtons;

    // Line i shows latest comment i or is hidden; the last line shows the
    // all-comments text when the total exceeds the lines before it. Then
    // layoutUI.
    void updateUI();
    // Stacks the shown lines from the top (hidden ones take no room) and
    // sets the height: the last shown line's bottom plus kBottomSpacing,
    // else 0 with the block hidden.
    void layoutUI();
    void setViewController(const std::weak_ptr<ui::ViewController>& controller);
};

// The waypoint card.
class RLFeedCellWaypointView : public ui::View {
public:
    static constexpr double kNoteSpacing = 11;
    static constexpr double kActionHeight = 40;
    static constexpr double kTextInset = 11;

    using ui::View::View;
    static std::shared_ptr<RLFeedCellWaypointView> create(double width);
    std::string className() const override { return "RLFeedCellWaypointView"; }

    // ---- Outlets ----
    std::shared_ptr<RLWaypointCommentsView> commentContainerView;
    std::shared_ptr<ui::View> actionContainerView;
    std::shared_ptr<ui::ImageView> photoImageView;
    std::shared_ptr<ui::Label> noteLabel;
    std::shared_ptr<ui::View> actionSeparator;
    std::shared_ptr<ui::Button> likeButton;
    std::shared_ptr<ui::Button> commentButton;
    std::shared_ptr<ui::LayoutConstraint> photoHeightConstraint;
    std::shared_ptr<ui::LayoutConstraint> noteTopSpacingConstraint;
    std::shared_ptr<ui::LayoutConstraint> noteBottomSpacingConstraint;

    std::shared_ptr<OstraWaypoint> waypoint;
    std::weak_ptr<ui::ViewController> viewController;
    void setViewController(const std::weak_ptr<ui::ViewController>& controller);

    // Photo (loaded), note, comment block, buttons, then layoutUI.
    virtual void updateUI();
    // The like button selected as the signed-in user's like, titles and
    // insets from the counts.
    void updateUIButton();
    // Note and comment block only (no picture is loaded), then layoutUI.
    virtual void updateUIHeight();
    // The constants from the content: photo height (0 without a photo),
    // 11 above the note with a photo and a text, 11 below it and the
    // separator with a text or a comment.
    virtual void layoutUI();
    // The height of the card for its constants and texts.
    double contentHeight() const;
    void layoutSubviews() override;

    // ---- Actions ----
    void onLike();
    virtual void onComment();
    virtual void onReplyComment();
    virtual void onAllComment();

protected:
    struct Content {
        double photoHeight = 0;
        bool hasText = false;
        bool hasComments = false;
    };
    // What the layout depends on.
    virtual Content content() const;
    // The button's title and insets for a count ("%d", or none at 0).
    static void showCount(ui::Button& button, int count);
    void fillCommentBlock(const std::vector<std::shared_ptr<OstraCommentInfo>>& comments, int total);
    void fillNote(const std::optional<std::string>& text);
    void openComments(bool scrollToBottom, bool showCommentsAtBegining);
    void push(const std::shared_ptr<ui::ViewController>& screen);
    void build(double width);

private:
    std::shared_ptr<ui::TapGestureRecognizer> blockTap_;
};

// The talent story card: the story's cover, text and comments; its comment
// actions open the story's page scrolled to its end. The like button is
// not used.
class RLFeedCellStoryView : public RLFeedCellWaypointView {
public:
    // The cover's height (the story gives no picture size).
    static constexpr double kCoverHeight = 150;

    using RLFeedCellWaypointView::RLFeedCellWaypointView;
    static std::shared_ptr<RLFeedCellStoryView> create(double width);
    std::string className() const override { return "RLFeedCellStoryView"; }

    std::shared_ptr<RLUserStory> story;

    void updateUI() override;
    void updateUIHeight() override;
    void onComment() override;
    void onReplyComment() override;
    void onAllComment() override { onComment(); }

protected:
    Content content() const override;
};
