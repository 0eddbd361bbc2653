/*
 * Draws two count pills and reports taps on them, keeping no logic about what a like or comment
 * means. Building makes the buttons and labels once; after that each setter stores its value and
 * runs one full layout pass, so the setters can be called in any order. That pass works left to
 * right: the like pill's width fixes where the comment pill starts, and the comment pill's end
 * fixes the view's own width. Taps go from the buttons to the delegate and leave the counts
 * untouched until the owner sets new ones.
 */
#include "app/feed/OstraLikeCommentView.h"

#include <cmath>
#include <string>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/model/OstraModel.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

// Rounded up so that a fractional text width never leaves the label narrower than its digits. The
// label must already have its font, which is dereferenced here.
double countWidth(int count, const ui::Label& label) {
    return std::ceil(gfx::TextMeasurer::current().lineWidth(std::to_string(count), *label.font()));
}

// Stretchable because a pill's width follows its digits. A picture that can't be loaded gives
// null, which render() hands on as the background.
ui::ImagePtr pillImage(const std::string& name, int leftCap) {
    auto image = NoCache::imageNamedWithoutCache(name);
    if (!image) return nullptr;
    return std::make_shared<gfx::Image>(image->stretchableWithCaps(leftCap, 1));
}

}  // namespace

OstraLikeCommentView::OstraLikeCommentView(const ui::Rect& frame) : ui::View(frame) {}

// Building can't happen in the constructor: it calls shared_from_this(), which needs a shared_ptr
// that already owns the view.
std::shared_ptr<OstraLikeCommentView> OstraLikeCommentView::create() {
    auto view = std::make_shared<OstraLikeCommentView>();
    view->build();
    view->render();
    return view;
}

void OstraLikeCommentView::build() {
    setBackgroundColor(gfx::Color::clear());
    // The view owns the buttons and they hold these actions, so a strong pointer here would be a
    // cycle that keeps the view alive.
    std::weak_ptr<OstraLikeCommentView> weak = std::static_pointer_cast<OstraLikeCommentView>(shared_from_this());
    auto onTap = [weak](void (OstraLikeCommentView::*action)()) {
        return [weak, action](auto&&...) {
            if (auto self = weak.lock()) ((*self).*action)();
        };
    };
    likeBtn_ = ui::Button::create();
    commentBtn_ = ui::Button::create();
    biggerLikeBtn_ = ui::Button::create();
    biggerCommentBtn_ = ui::Button::create();
    for (const auto& button : {likeBtn_, biggerLikeBtn_})
        button->addAction(onTap(&OstraLikeCommentView::likeButtonClicked), ui::ControlEventTouchUpInside);
    for (const auto& button : {commentBtn_, biggerCommentBtn_})
        button->addAction(onTap(&OstraLikeCommentView::commentButtonClicked), ui::ControlEventTouchUpInside);
    likeBtn_->setBackgroundColor(gfx::Color::clear());
    commentBtn_->setBackgroundColor(gfx::Color::clear());
    likeBtn_->accessibilityLabel = "like";
    commentBtn_->accessibilityLabel = "comment";

    // Render later replaces only the width of these frames; x, y and height stay as given here.
    auto makeLabel = [](const ui::Rect& frame) {
        auto label = ui::Label::create(frame);
        label->setBackgroundColor(gfx::Color::clear());
        label->textColor = gfx::Color::white();
        label->textAlignment = gfx::TextAlignment::Center;
        label->setFont(Gotham::gothamBookWithSize(12, false));
        return label;
    };
    commentLabel_ = makeLabel({10, 3, 18, 25});
    commentBtn_->addSubview(commentLabel_);
    likeLabel_ = makeLabel({28, 3, 16, 25});
    likeBtn_->addSubview(likeLabel_);
}

void OstraLikeCommentView::setLikeCount(int count) {
    likeCount_ = count;
    render();
}

void OstraLikeCommentView::setCommentCount(int count) {
    commentCount_ = count;
    render();
}

// Sign-in is checked only at this call, so the owner must set the state again after the user
// changes.
void OstraLikeCommentView::setIsRecommended(bool recommended) {
    auto model = OstraModel::sharedInstance();
    isRecommended_ = recommended && model && model->currentUserInfo();
    render();
}

void OstraLikeCommentView::render() {
    // A view made without create() has no buttons yet; the setters then only store their values.
    if (!likeBtn_) return;
    const double p = padding();
    // The larger buttons lie under the pills.
    for (const auto& button : {biggerLikeBtn_, biggerCommentBtn_, likeBtn_, commentBtn_})
        if (!button->superview()) addSubview(button);

    // A bare like pill stands the padding away from the comment pill (two
    // bare pills make a view of 10 + 42 + 10 + 42 + 10 = 114 points).
    double next = 42 + p;
    if (likeCount_ != 0) {
        double w = countWidth(likeCount_, *likeLabel_);
        // The 37 is the label's 28 points on the left plus 9 on the right; in the comment pill it
        // is 10 plus 27.
        likeBtn_->setFrame({p, p, w + 37, kPillHeight});
        likeLabel_->setHidden(false);
        likeLabel_->setText(std::to_string(likeCount_));
        auto f = likeLabel_->frame();
        likeLabel_->setFrame({f.origin.x, f.origin.y, w, f.size.height});
        // One more than the pill's width, so a counted like pill leaves a 1 point gap. With digits
        // 8 wide in both pills, like spans 10 to 55, comment 56 to 101, and the view is 111 wide.
        next = w + 38;
    } else {
        likeBtn_->setFrame({p, p, 42, kPillHeight});
        likeLabel_->setHidden(true);
    }

    const double x = p + next;
    if (commentCount_ != 0) {
        double w = countWidth(commentCount_, *commentLabel_);
        commentBtn_->setFrame({x, p, w + 37, kPillHeight});
        commentLabel_->setHidden(false);
        commentLabel_->setText(std::to_string(commentCount_));
        auto f = commentLabel_->frame();
        commentLabel_->setFrame({f.origin.x, f.origin.y, w, f.size.height});
    } else {
        commentBtn_->setFrame({x, p, 42, kPillHeight});
        commentLabel_->setHidden(true);
    }

    // The user's own like wins over the count, so the highlight shows even at 0.
    likeImageName_ = isRecommended_   ? "float_like_highlight.png"
                     : likeCount_ < 1 ? "float_like.png"
                                      : "float_likes.png";
    commentImageName_ = commentCount_ < 1 ? "float_comment.png" : "float_comments.png";
    likeBtn_->setBackgroundImage(pillImage(likeImageName_, 25));
    commentBtn_->setBackgroundImage(pillImage(commentImageName_, 5));

    const auto like = likeBtn_->frame(), comment = commentBtn_->frame();
    // Each touch area reaches the view's outer edges but stops at its pill's inner edge, so the
    // two never overlap.
    biggerLikeBtn_->setFrame({0, 0, like.size.width + p, like.size.height + 2 * p});
    biggerCommentBtn_->setFrame({comment.origin.x, 0, comment.size.width + p, comment.size.height + 2 * p});
    auto own = frame();
    setFrame({own.origin.x, own.origin.y, comment.origin.x + comment.size.width + p, 2 * p + kPillHeight});
}

// A tap is dropped when the delegate is gone.
void OstraLikeCommentView::likeButtonClicked() {
    if (auto d = delegate.lock()) d->likeButtonClicked();
}

void OstraLikeCommentView::commentButtonClicked() {
    if (auto d = delegate.lock()) d->commentButtonClicked();
}
