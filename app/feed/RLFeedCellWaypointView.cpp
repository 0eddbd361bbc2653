/*
 * Draws and measures the card of a feed row: a picture, a text, a block of comment lines and a row
 * of buttons, for a waypoint or, in the derived card, for a story. The owner sets the waypoint or
 * story, then calls updateUI to fill the whole card or updateUIHeight to fill what its height
 * depends on. Both end in layoutUI, which turns content() into constraint constants. contentHeight
 * and layoutSubviews read those constants back, so a fill has to come before either of them. Taps
 * push screens through a weakly held view controller and do nothing once it is gone.
 */
#include "app/feed/RLFeedCellWaypointView.h"

#include <algorithm>

#include "app/category/NSString+Ostra.h"
#include "app/feed/RLUserStory.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/shell/RLWebViewController.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr const char* kCommentsScreen = "OstraCommentsViewController";
constexpr const char* kWaypointViewUserScreen = "RLUserViewController";
const gfx::Color kTextColor = gfx::RGB(51, 51, 51);
const gfx::Color kWaypointViewNameColor = gfx::RGB(153, 153, 153);
const gfx::Color kWaypointViewAccent = gfx::RGB(74, 189, 204);


// Ties the attribute to a plain number rather than to another view. The number starts at 0, so a
// photo or comment block takes no height until a layoutUI sets its constant.
std::shared_ptr<ui::LayoutConstraint> constantConstraint(const std::shared_ptr<ui::View>& view,
                                                         ui::LayoutAttribute attribute) {
    return ui::LayoutConstraint::constraintWithItem(view, attribute, ui::LayoutRelation::Equal, nullptr,
                                                    ui::LayoutAttribute::NotAnAttribute, 1, 0);
}

// Does nothing when the controller is gone, has no navigation controller, or there is no screen,
// so callers need not check any of these first.
void pushOn(const std::weak_ptr<ui::ViewController>& owner, const std::shared_ptr<ui::ViewController>& screen) {
    auto controller = owner.lock();
    auto nav = controller ? controller->navigationController() : nullptr;
    if (nav && screen) nav->pushViewController(screen, true);
}

std::vector<std::shared_ptr<OstraCommentInfo>> latestCommentsOf(const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (!waypoint) return {};
    return {waypoint->comments.begin(), waypoint->comments.end()};
}


void loadAvatar(const std::shared_ptr<ui::ImageView>& view, const std::shared_ptr<OstraUserInfo>& user,
                const char* placeholder) {
    auto image = ui::imageNamed(placeholder);
    if (user && user->avatar_m)
        ZQNetworking::setImageWithURL(view, user->avatar_m->absoluteString(), image);
    else {
        // Views are used again for other users. Without the cancel, a picture still loading for
        // the previous user could arrive later and replace the placeholder.
        ZQNetworking::cancelImageRequestOperation(view);
        view->setImage(image);
    }
}

}  // namespace

// ---- A comment line ----

std::shared_ptr<RLWaypointCommentButton> RLWaypointCommentButton::create(double width) {
    auto line = std::make_shared<RLWaypointCommentButton>(ui::Rect(0, 0, width, 30));
    line->avatarImageView = ui::ImageView::create(ui::Rect(11, 5, kAvatarSide, kAvatarSide));
    line->avatarImageView->layer()->cornerRadius = kAvatarSide / 2;
    line->avatarImageView->setClipsToBounds(true);
    line->avatarImageView->userInteractionEnabled = true;
    // The line holds the image view and the image view its recognizer, so the closure keeps a weak
    // pointer to avoid an ownership cycle.
    std::weak_ptr<RLWaypointCommentButton> weak = line;
    line->avatarImageView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
        if (auto self = weak.lock()) self->onAvatar();
    }));
    // The text runs from kTextX to 11 short of the right edge. layoutSubviews works out the same
    // width again, so the two have to change together.
    line->commentLabel = ui::Label::create(ui::Rect(kTextX, 6, width - kTextX - 11, 16));
    line->commentLabel->setFont(gfx::Font::systemFontOfSize(12));
    line->commentLabel->textColor = kTextColor;
    line->commentLabel->numberOfLines = 0;
    line->addSubview(line->avatarImageView);
    line->addSubview(line->commentLabel);
    // Called by hand because the line is built in code, and last, when both subviews are in place.
    line->awakeFromNib();
    return line;
}

void RLWaypointCommentButton::updateUI() {
    // The same line may have served as the all-comments line before, so the flag and the hidden
    // avatar are put back first.
    showsAllComments_ = false;
    avatarImageView->setHidden(false);
    loadAvatar(avatarImageView, comment ? comment->userInfo : nullptr, "avatar_placeholder_26");
    commentLabel->preferredMaxLayoutWidth = commentLabel->frame().width();
    // A user "Ann" with the text "Nice" gives "Ann: Nice", the name part grey and the text dark. A
    // missing comment or user leaves the name empty, and the line then starts with ": ".
    const std::string name = comment && comment->userInfo ? comment->userInfo->userName : std::string();
    const std::string prefix = core::format("%@: ", name);
    const std::string text = comment ? comment->text.value_or("") : std::string();
    auto font = gfx::Font::systemFontOfSize(12);
    commentLabel->setAttributedText({{prefix, font, kWaypointViewNameColor, std::nullopt}, {text, font, kTextColor, std::nullopt}});
    accessibilityLabel = core::format("%@%@", prefix, text);
    setNeedsLayout();
}

// Turns a comment line into the link to all comments. The comment is dropped, so the avatar tap
// has no user to open, and the avatar request is cancelled, so no late picture lands in the hidden
// view.
void RLWaypointCommentButton::showAllComments(int total) {
    showsAllComments_ = true;
    comment.reset();
    ZQNetworking::cancelImageRequestOperation(avatarImageView);
    avatarImageView->setImage(nullptr);
    avatarImageView->setHidden(true);
    commentLabel->setText(Ostra::localizedCount("FEED_ALL_COMMENTS_PLURAL", total));
    commentLabel->textColor = kWaypointViewAccent;
    accessibilityLabel = commentLabel->text();
    setNeedsLayout();
}

// At least the avatar's side plus 5 above and 5 below; longer text makes the line grow. An
// all-comments line has no avatar, so its text starts at 11: on a card 290 wide it gets 290 - 11 -
// 11 = 268. Start and margins must match layoutSubviews, or the text would be measured at one
// width and drawn at another.
double RLWaypointCommentButton::fittingHeight() const {
    const double x = showsAllComments_ ? 11 : kTextX;
    const double text = commentLabel->sizeThatFits(ui::Size(frame().width() - x - 11, 1e6)).height;
    return std::max(kAvatarSide, text) + 10;
}

void RLWaypointCommentButton::layoutSubviews() {
    RLCompositeButton::layoutSubviews();
    const double x = showsAllComments_ ? 11 : kTextX;
    const double width = bounds().width() - x - 11;
    const double text = commentLabel->sizeThatFits(ui::Size(width, 1e6)).height;
    // Text lower than the avatar is centred against it: 10 less gives an offset of 5 and a top of
    // 10. Taller text makes the difference negative, so max keeps the top at 5.
    commentLabel->setFrame(ui::Rect(x, 5 + std::max(0.0, (kAvatarSide - text) / 2), width, text));
}

void RLWaypointCommentButton::onAvatar() {
    if (!comment || !comment->userInfo || showsAllComments_) return;
    pushOn(viewController, shell::screenOrPlaceholder(kWaypointViewUserScreen, {{"userInfo", comment->userInfo}},
                                                      comment->userInfo->userName));
}

// ---- The comment block ----

std::shared_ptr<RLWaypointCommentsView> RLWaypointCommentsView::create(double width, int lines) {
    auto block = std::make_shared<RLWaypointCommentsView>(ui::Rect(0, 0, width, 0));
    // The card reads the block's height from this constraint's constant, not from its frame, so
    // layoutUI must have run before the card is measured.
    block->heightConstraint = constantConstraint(block, ui::LayoutAttribute::Height);
    block->addConstraint(block->heightConstraint);
    for (int i = 0; i < lines; ++i) block->addSubview(RLWaypointCommentButton::create(width));
    // The lines are the block's composite controls, in subview order.
    for (const auto& sub : block->subviews())
        if (auto line = std::dynamic_pointer_cast<RLWaypointCommentButton>(sub)) block->commentButtons.push_back(line);
    // Hidden with height 0 until layoutUI finds a line to show.
    block->setHidden(true);
    return block;
}

void RLWaypointCommentsView::setViewController(const std::weak_ptr<ui::ViewController>& controller) {
    for (const auto& line : commentButtons) line->viewController = controller;
}

void RLWaypointCommentsView::updateUI() {
    for (size_t i = 0; i < commentButtons.size(); ++i) {
        const auto& line = commentButtons[i];
        // showAllComments leaves the accent colour on the label; it is put back before the line is
        // filled again.
        line->commentLabel->textColor = kTextColor;
        if (i < latestComments.size()) {
            line->setHidden(false);
            line->comment = latestComments[i];
            line->updateUI();
        } else {
            line->setHidden(true);
            line->comment.reset();
        }
    }
    // The last line gives way to the all-comments link as soon as the total reaches the number of
    // lines. With three lines, a total of 2 shows comments alone, while a total of 3 gives 3 > 2
    // and replaces the third comment just filled in. The test for an empty list comes first
    // because back() needs an element.
    if (!commentButtons.empty() && commentTotalCount > static_cast<int>(commentButtons.size()) - 1) {
        commentButtons.back()->setHidden(false);
        commentButtons.back()->showAllComments(commentTotalCount);
    }
    layoutUI();
}

void RLWaypointCommentsView::layoutUI() {
    // Shown lines are stacked over the hidden ones, so an all-comments line
    // below hidden comment lines still counts.
    double bottom = 0;
    bool any = false;
    for (const auto& line : commentButtons) {
        if (line->isHidden()) continue;
        line->setFrame(ui::Rect(0, bottom, bounds().width(), line->fittingHeight()));
        bottom = line->frame().maxY();
        any = true;
    }
    setHidden(!any);
    // The spacing is added below the last shown line; with no line shown the block takes no height
    // at all, spacing included.
    heightConstraint->setConstant(any ? bottom + kBottomSpacing : 0);
}

// ---- The waypoint card ----

std::shared_ptr<RLFeedCellWaypointView> RLFeedCellWaypointView::create(double width) {
    auto card = std::make_shared<RLFeedCellWaypointView>(ui::Rect(0, 0, width, kActionHeight));
    // A separate step after make_shared, because build asks for a shared pointer to the card,
    // which does not exist yet inside a constructor.
    card->build(width);
    return card;
}

void RLFeedCellWaypointView::build(double width) {
    setBackgroundColor(gfx::Color::white());
    // Photo and note start with height 0. The frames here fix the insets and widths;
    // layoutSubviews sets the vertical positions later from the constraint constants.
    photoImageView = ui::ImageView::create(ui::Rect(0, 0, width, 0));
    photoImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    photoImageView->setClipsToBounds(true);
    photoImageView->setBackgroundColor(gfx::RGB(238, 238, 238));
    noteLabel = ui::Label::create(ui::Rect(kTextInset, 0, width - 2 * kTextInset, 0));
    noteLabel->setFont(gfx::Font::systemFontOfSize(14));
    noteLabel->textColor = kTextColor;
    noteLabel->numberOfLines = 0;
    commentContainerView = RLWaypointCommentsView::create(width);
    actionSeparator = ui::View::create(ui::Rect(kTextInset, 0, width - 2 * kTextInset, 1));
    actionSeparator->setBackgroundColor(gfx::RGB(230, 230, 230));
    actionContainerView = ui::View::create(ui::Rect(0, 0, width, kActionHeight));
    likeButton = ui::Button::create(ui::Rect(4, 0, 70, kActionHeight));
    likeButton->setImage(ui::imageNamed("feed_like"), ui::ControlStateNormal);
    likeButton->setImage(ui::imageNamed("feed_like_selected"), ui::ControlStateSelected);
    likeButton->accessibilityLabel = "like";
    commentButton = ui::Button::create(ui::Rect(78, 0, 70, kActionHeight));
    commentButton->setImage(ui::imageNamed("feed_comment"), ui::ControlStateNormal);
    commentButton->accessibilityLabel = "comment";
    for (const auto& button : {likeButton, commentButton}) {
        button->titleLabel()->setFont(gfx::Font::systemFontOfSize(12));
        button->setTitleColor(gfx::RGB(136, 136, 136));
        actionContainerView->addSubview(button);
    }
    addSubview(photoImageView);
    addSubview(noteLabel);
    addSubview(commentContainerView);
    addSubview(actionSeparator);
    addSubview(actionContainerView);
    photoHeightConstraint = constantConstraint(photoImageView, ui::LayoutAttribute::Height);
    photoImageView->addConstraint(photoHeightConstraint);
    // This constant and the next are the gaps above and below the note. layoutUI sets them, and
    // both contentHeight and layoutSubviews add them in.
    noteTopSpacingConstraint = ui::LayoutConstraint::constraintWithItem(
        noteLabel, ui::LayoutAttribute::Top, ui::LayoutRelation::Equal, photoImageView, ui::LayoutAttribute::Bottom, 1, 0);
    noteBottomSpacingConstraint =
        ui::LayoutConstraint::constraintWithItem(commentContainerView, ui::LayoutAttribute::Top, ui::LayoutRelation::Equal,
                                                 noteLabel, ui::LayoutAttribute::Bottom, 1, 0);
    addConstraint(noteTopSpacingConstraint);
    addConstraint(noteBottomSpacingConstraint);

    auto self = sharedAs<RLFeedCellWaypointView>();
    likeButton->addTarget(self, &RLFeedCellWaypointView::onLike, ui::ControlEventTouchUpInside);
    commentButton->addTarget(self, &RLFeedCellWaypointView::onComment, ui::ControlEventTouchUpInside);
    for (const auto& line : commentContainerView->commentButtons) {
        // The card holds the lines and the lines hold these closures, so both card and line are
        // captured weakly; a strong pointer to either would keep it alive through its own action.
        std::weak_ptr<RLFeedCellWaypointView> weak = self;
        std::weak_ptr<RLWaypointCommentButton> weakLine = line;
        line->addAction(
            [weak, weakLine](auto&&...) {
                auto card = weak.lock();
                auto tapped = weakLine.lock();
                if (!card || !tapped) return;
                // Asked at the time of the tap, not when the action is added, because a line
                // changes between comment and all-comments each time the block is filled.
                if (tapped->showsAllComments())
                    card->onAllComment();
                else
                    card->onReplyComment();
            },
            ui::ControlEventTouchUpInside);
    }
    std::weak_ptr<RLFeedCellWaypointView> weak = self;
    blockTap_ = std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
        if (auto card = weak.lock()) card->onComment();
    });
    // The comment lines are buttons: a tap on one is the line's, not the block's.
    commentContainerView->addGestureRecognizer(blockTap_);
}

void RLFeedCellWaypointView::setViewController(const std::weak_ptr<ui::ViewController>& controller) {
    viewController = controller;
    // The lines keep their own pointer for avatar taps, so the block has to be told as well;
    // setting the member alone would leave them with the old controller.
    commentContainerView->setViewController(controller);
}

void RLFeedCellWaypointView::fillNote(const std::optional<std::string>& text) {
    // Gives the label its current width as the wrapping width, so a width change should reach the
    // frame before the note is filled. A missing text and an empty one both clear the label, and
    // contentHeight then counts 0 for it.
    noteLabel->preferredMaxLayoutWidth = noteLabel->frame().width();
    noteLabel->setText(text.value_or(""));
}

void RLFeedCellWaypointView::fillCommentBlock(const std::vector<std::shared_ptr<OstraCommentInfo>>& comments,
                                              int total) {
    // The total may be larger than the number of comments handed over; it is the total that
    // decides whether the all-comments line shows. Both must be set before updateUI, which reads
    // them.
    commentContainerView->latestComments = comments;
    commentContainerView->commentTotalCount = total;
    commentContainerView->updateUI();
}

void RLFeedCellWaypointView::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    auto placeholder = ui::imageNamed("place_holder_big");
    if (waypoint && waypoint->image_m)
        ZQNetworking::setImageWithURL(photoImageView, waypoint->image_m->absoluteString(), placeholder);
    else {
        // Same reason as for the avatars: a request left from the card's previous waypoint must
        // not put its picture over the placeholder.
        ZQNetworking::cancelImageRequestOperation(photoImageView);
        photoImageView->setImage(placeholder);
    }
    fillNote(waypoint ? std::optional<std::string>(waypoint->note.value_or("")) : std::nullopt);
    fillCommentBlock(latestCommentsOf(waypoint), waypoint ? waypoint->replyCount() : 0);
    likeButton->setHidden(false);
    updateUIButton();
    layoutUI();
}

void RLFeedCellWaypointView::showCount(ui::Button& button, int count) {
    // A count of 5 shows "5" and shifts the icon 2 to the left, away from the number. Zero removes
    // the title and the shift, undoing what an earlier waypoint left on the button.
    if (count != 0) {
        button.setTitle(core::format("%d", count));
        button.imageEdgeInsets = ui::EdgeInsets{0, -2, 0, 2};
    } else {
        button.setTitle(std::nullopt);
        button.imageEdgeInsets = ui::EdgeInsets{0, 0, 0, 0};
    }
}

void RLFeedCellWaypointView::updateUIButton() {
    // The selected image needs a signed-in user as well as the waypoint's own flag, so after
    // signing out the button shows unselected, whatever the waypoint still says.
    likeButton->setSelected(waypoint && OstraModel::hasSignedInUser() && waypoint->isRecommended());
    showCount(*likeButton, waypoint ? waypoint->likeCount() : 0);
    showCount(*commentButton, waypoint ? waypoint->replyCount() : 0);
}

// Fills note and comments as updateUI does, because their text decides the height. The photo view
// and button counts are left alone: the photo's height comes from the waypoint's data, and the
// action row's is fixed.
void RLFeedCellWaypointView::updateUIHeight() {
    fillNote(waypoint ? std::optional<std::string>(waypoint->note.value_or("")) : std::nullopt);
    fillCommentBlock(latestCommentsOf(waypoint), waypoint ? waypoint->replyCount() : 0);
    layoutUI();
}

RLFeedCellWaypointView::Content RLFeedCellWaypointView::content() const {
    Content c;
    if (!waypoint) return c;
    // Uses the stored image height as it is, without scaling it to the card's width. A photo with
    // height 200 gives 200; a negative height, or no photo, gives 0.
    c.photoHeight = waypoint->hasPhoto() ? std::max(0.0, static_cast<double>(waypoint->imageSize.height)) : 0;
    c.hasText = waypoint->hasText();
    c.hasComments = waypoint->replyCount() > 0 || !waypoint->comments.empty();
    return c;
}

void RLFeedCellWaypointView::layoutUI() {
    const Content c = content();
    photoHeightConstraint->setConstant(c.photoHeight);
    // The gap above the note separates it from the photo, so it needs both: a photo of 200 with
    // text gets kNoteSpacing, text alone starts at the card's top.
    noteTopSpacingConstraint->setConstant(c.photoHeight > 0 && c.hasText ? kNoteSpacing : 0);
    const bool textOrComments = c.hasText || c.hasComments;
    // This gap also stands between photo and comments when there is no text. A card with a photo
    // alone gets neither gap and no separator, so its buttons follow the photo directly.
    noteBottomSpacingConstraint->setConstant(textOrComments ? kNoteSpacing : 0);
    actionSeparator->setHidden(!textOrComments);
    setNeedsLayout();
}

// Adds up the same parts that layoutSubviews stacks; a part changed in one has to change in the
// other, or the measured row no longer fits the card. A photo of 200 with neither text nor
// comments gives 200 + kActionHeight; text or comments bring in the gaps and 1 for the separator.
// The note wraps at the card's bounds, so the width must be set before measuring.
double RLFeedCellWaypointView::contentHeight() const {
    const double width = bounds().width();
    const double noteHeight =
        noteLabel->text().empty() ? 0 : noteLabel->sizeThatFits(ui::Size(width - 2 * kTextInset, 1e6)).height;
    double y = photoHeightConstraint->constant() + noteTopSpacingConstraint->constant() + noteHeight +
               noteBottomSpacingConstraint->constant() + commentContainerView->heightConstraint->constant();
    if (!actionSeparator->isHidden()) y += 1;
    return y + kActionHeight;
}

void RLFeedCellWaypointView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double width = bounds().width();
    // Frames are set from top to bottom, each starting at the lower edge of the one before, so the
    // order of these steps matters.
    photoImageView->setFrame(ui::Rect(0, 0, width, photoHeightConstraint->constant()));
    const double noteHeight =
        noteLabel->text().empty() ? 0 : noteLabel->sizeThatFits(ui::Size(width - 2 * kTextInset, 1e6)).height;
    noteLabel->setFrame(ui::Rect(kTextInset, photoImageView->frame().maxY() + noteTopSpacingConstraint->constant(),
                                 width - 2 * kTextInset, noteHeight));
    commentContainerView->setFrame(ui::Rect(0, noteLabel->frame().maxY() + noteBottomSpacingConstraint->constant(),
                                            width, commentContainerView->heightConstraint->constant()));
    // The lines take their width from the block's bounds, so they are stacked again once the block
    // has its new frame.
    commentContainerView->layoutUI();
    double y = commentContainerView->frame().maxY();
    actionSeparator->setFrame(ui::Rect(kTextInset, y, width - 2 * kTextInset, 1));
    // A hidden separator still gets a frame but no height, as in contentHeight, so the buttons
    // move up by 1.
    if (!actionSeparator->isHidden()) y += 1;
    actionContainerView->setFrame(ui::Rect(0, y, width, kActionHeight));
}

// ---- Card actions ----

void RLFeedCellWaypointView::onLike() {
    RL_ASSERT_MAIN_THREAD();
    // Without a signed-in user the tap leads to the prompt and ends there; the like is not sent
    // afterwards.
    if (!OstraModel::hasSignedInUser()) {
        (void)OstraModel::sharedInstance()->showLoginPrompt();
        return;
    }
    if (!waypoint) return;
    // The answer may come after the card is gone, so the callbacks hold it weakly.
    std::weak_ptr<RLFeedCellWaypointView> weak = sharedAs<RLFeedCellWaypointView>();
    OstraWaypoint::likeWaypoint(
        waypoint,
        [weak](std::shared_ptr<OstraWaypoint>) {
            // Success and failure both redraw from the waypoint the card holds by then, not from
            // the one in the answer, so a card that has moved on to another waypoint keeps showing
            // its own counts.
            if (auto card = weak.lock()) card->updateUIButton();
        },
        [weak](const std::optional<std::string>&, const std::optional<core::Error>&) {
            if (auto card = weak.lock()) card->updateUIButton();
        });
}

void RLFeedCellWaypointView::push(const std::shared_ptr<ui::ViewController>& screen) { pushOn(viewController, screen); }

void RLFeedCellWaypointView::openComments(bool scrollToBottom, bool showCommentsAtBegining) {
    if (!waypoint) return;
    // Passes at most one option; scrollToBottom wins if both are set. With neither, the screen
    // gets the waypoint alone.
    if (scrollToBottom)
        push(shell::screenOrPlaceholder(kCommentsScreen, {{"waypoint", waypoint}, {"scrollToBottom", true}},
                                        core::localized("PHOTO_COMMENTS_TITLE")));
    else if (showCommentsAtBegining)
        push(shell::screenOrPlaceholder(kCommentsScreen, {{"waypoint", waypoint}, {"showCommentsAtBegining", true}},
                                        core::localized("PHOTO_COMMENTS_TITLE")));
    else
        push(shell::screenOrPlaceholder(kCommentsScreen, {{"waypoint", waypoint}},
                                        core::localized("PHOTO_COMMENTS_TITLE")));
}

void RLFeedCellWaypointView::onComment() { openComments(false, false); }
void RLFeedCellWaypointView::onReplyComment() { openComments(true, false); }
void RLFeedCellWaypointView::onAllComment() { openComments(false, true); }

// ---- The story card ----

std::shared_ptr<RLFeedCellStoryView> RLFeedCellStoryView::create(double width) {
    // Runs the waypoint card's build, so the parts, constraints and taps are the same; what
    // differs for a story is changed after it.
    auto card = std::make_shared<RLFeedCellStoryView>(ui::Rect(0, 0, width, kActionHeight));
    card->build(width);
    // Stories are not liked from the feed.
    card->likeButton->setHidden(true);
    // Moves the comment button into the hidden like button's place, from x 78 to x 4, so that no
    // hole is left at the row's start.
    card->commentButton->setFrame(card->likeButton->frame());
    return card;
}

void RLFeedCellStoryView::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    auto placeholder = ui::imageNamed("place_holder_big");
    // An empty address counts as no cover. content() makes the same test, so the picture and the
    // height kept for it agree.
    if (story && story->coverURLString && !story->coverURLString->empty())
        ZQNetworking::setImageWithURL(photoImageView, *story->coverURLString, placeholder);
    else {
        ZQNetworking::cancelImageRequestOperation(photoImageView);
        photoImageView->setImage(placeholder);
    }
    fillNote(story ? story->content : std::nullopt);
    fillCommentBlock(story ? story->comments : std::vector<std::shared_ptr<OstraCommentInfo>>{},
                     story ? story->commentCount : 0);
    // Sets the comment count directly instead of calling updateUIButton, which reads the waypoint
    // and not the story.
    showCount(*commentButton, story ? story->commentCount : 0);
    layoutUI();
}

// Fills the same text and comments as updateUI, so measured and drawn heights agree; the cover is
// left out because its height is a constant.
void RLFeedCellStoryView::updateUIHeight() {
    fillNote(story ? story->content : std::nullopt);
    fillCommentBlock(story ? story->comments : std::vector<std::shared_ptr<OstraCommentInfo>>{},
                     story ? story->commentCount : 0);
    layoutUI();
}

RLFeedCellStoryView::Content RLFeedCellStoryView::content() const {
    Content c;
    if (!story) return c;
    // Measured and shown alike: a story with a cover gets the cover's height.
    c.photoHeight = story->coverURLString && !story->coverURLString->empty() ? kCoverHeight : 0;
    c.hasText = story->content && !story->content->empty();
    // Either sign is enough: a positive count with no comments loaded, or loaded comments with a
    // count of 0.
    c.hasComments = story->commentCount > 0 || !story->comments.empty();
    return c;
}

void RLFeedCellStoryView::onComment() {
    // A story's comments are opened on its web page, so without a page address the tap does
    // nothing; the same goes for an address the browser does not accept.
    if (!story || !story->contentURLString) return;
    auto browser = RLWebViewController::initWithDefaultView();
    if (!browser->setUrl(*story->contentURLString)) return;
    // Set before the push, so the browser already knows it when its screen appears.
    browser->scrollsToBottom = true;
    push(browser);
}

// A tap on a comment line opens the story's page too, since the waypoint card's comment screen
// needs a waypoint.
void RLFeedCellStoryView::onReplyComment() { onComment(); }
