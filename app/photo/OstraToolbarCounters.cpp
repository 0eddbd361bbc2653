/*
 * Lays out toolbar buttons that show an icon with a count beside it, and passes their taps to a
 * delegate. The shared base builds the controls and computes its own size from icon, count and
 * padding; the like, comment and share views add their icon, metrics and delegate call. Each
 * create() runs build and then doLayout, and doLayout must run again after a change of count. A
 * tap goes through clicked() to a weakly held delegate.
 */
#include "app/photo/OstraToolbarCounters.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraModel.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

constexpr double kCountGap = 5;
constexpr double kExtraHeight = 14;
constexpr double kMinPadding = 6;

// A missing picture counts as 0 x 0, so the layout still works without it.
ui::Size counterImageSize(const ui::ImagePtr& image) {
    return image ? ui::Size{image->width(), image->height()} : ui::Size{0, 0};
}

}  // namespace

OstraToolbarCounter::OstraToolbarCounter(Metrics metrics, std::string iconName)
    : metrics_(metrics), iconName_(std::move(iconName)) {}

// Needs the object to be owned by a shared_ptr already, because of sharedAs below, so it can't be
// called from the constructor.
void OstraToolbarCounter::build() {
    setBackgroundColor(ui::Color::clear());
    biggerButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    biggerButton_->exclusiveTouch = true;
    iconButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    iconButton_->exclusiveTouch = true;
    iconButton_->setBackgroundColor(ui::Color::clear());
    countLabel_ = ui::Label::create();
    countLabel_->setFont(Gotham::gothamBookWithSize(14, false));
    countLabel_->textColor = ui::Color::white();
    countLabel_->textAlignment = gfx::TextAlignment::Center;
    countLabel_->setBackgroundColor(ui::Color::clear());
    biggerButton_->addSubview(iconButton_);
    biggerButton_->addSubview(countLabel_);
    addSubview(biggerButton_);

    // The view owns the buttons and the buttons own this closure; a strong pointer here would be a
    // cycle that keeps the view alive for good.
    std::weak_ptr<OstraToolbarCounter> weak = sharedAs<OstraToolbarCounter>();
    auto send = [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
        if (auto self = weak.lock()) self->clicked();
    };
    biggerButton_->addAction(send, ui::ControlEventTouchUpInside);
    // The icon is a button of its own inside the bigger one, so both carry the action and a tap on
    // the icon counts like one beside it.
    iconButton_->addAction(send, ui::ControlEventTouchUpInside);
    showIcon(iconName_);
}

// Each name stands for two pictures: "gallery_like" loads gallery_like.png and, for the pressed
// state, gallery_like_hl.png.
void OstraToolbarCounter::showIcon(const std::string& name) {
    iconButton_->setImage(ui::imageNamed(name + ".png"), ui::ControlStateNormal);
    iconButton_->setImage(ui::imageNamed(name + "_hl.png"), ui::ControlStateHighlighted);
}

void OstraToolbarCounter::doLayout() {
    // The frame comes from the counter's first icon whatever icon shows now.
    const ui::Size icon = counterImageSize(ui::imageNamed(iconName_ + ".png"));
    const std::string text = count_ == 0 ? std::string() : std::to_string(count_);
    const double textWidth = text.empty() ? 0 : gfx::TextMeasurer::current().lineWidth(text, *countLabel_->font());
    // Padding beyond the widest allowed gives way equally on both sides.
    double left = metrics_.x0, trailing = metrics_.wx;
    const double content = icon.width + (text.empty() ? 0 : kCountGap + textWidth);
    // With paddings of 30, a 20-wide icon and 15-wide text, the total is 30 + 20 + 5 + 15 + 30 =
    // 100; a maximum of 90 takes 5 from each side. Padding stops at kMinPadding and the content is
    // not cut, so a very small maximum can still be exceeded. A maxWidth_ of 0 or less means no
    // limit.
    if (const double over = left + content + trailing - maxWidth_; maxWidth_ > 0 && over > 0) {
        left = std::max(kMinPadding, left - over / 2);
        trailing = std::max(kMinPadding, trailing - over / 2);
    }
    iconButton_->setFrame({left, metrics_.y0, icon.width, icon.height});
    double h = icon.height;
    double right = iconButton_->frame().maxX();
    if (count_ == 0) {
        countLabel_->setHidden(true);
        countLabel_->setFrame({});
        countLabel_->setText("");
    } else {
        countLabel_->setHidden(false);
        countLabel_->setText(text);
        const double lineHeight = countLabel_->font()->lineHeight();
        // The taller of icon and text sets the height, and the label is centred in it before the
        // ly shift: a 20-high icon and a 16-high line put the label at 2 + ly.
        h = std::max(h, lineHeight);
        countLabel_->setFrame({right + kCountGap, (h - lineHeight) / 2 + metrics_.ly, textWidth, lineHeight});
        right = countLabel_->frame().maxX();
    }
    const ui::Size size{right + trailing, h + kExtraHeight};
    biggerButton_->setFrame({0, 0, size.width, size.height});
    // The origin stays, so a longer count makes the view grow to the right.
    setFrame({frame().origin.x, frame().origin.y, size.width, size.height});
}

// ---- Like ----

std::shared_ptr<OstraLikeView> OstraLikeView::create() {
    auto view = std::make_shared<OstraLikeView>();
    view->build();
    view->biggerButton()->accessibilityLabel = "like";
    view->doLayout();
    return view;
}

OstraLikeView::OstraLikeView() : OstraToolbarCounter({30, 8, 8, 30}, "gallery_like") {}

void OstraLikeView::setIsRecommended(bool recommended) {
    auto model = OstraModel::existingInstance();
    // True is kept only while a model with a current user exists; otherwise the flag becomes
    // false. Nothing is redrawn until updateLayout is called.
    isRecommended_ = recommended && model && model->currentUserInfo();
}

void OstraLikeView::updateLayout() {
    RL_ASSERT_MAIN_THREAD();
    showIcon(isRecommended_ ? "gallery_liked" : "gallery_like");
    doLayout();
}

void OstraLikeView::clicked() {
    // A tap after the delegate has gone does nothing.
    if (auto d = delegate.lock()) d->likeButtonClicked();
}

// ---- Comment ----

std::shared_ptr<OstraCommentView> OstraCommentView::create() {
    auto view = std::make_shared<OstraCommentView>();
    view->build();
    view->biggerButton()->accessibilityLabel = "comment";
    view->doLayout();
    return view;
}

OstraCommentView::OstraCommentView() : OstraToolbarCounter({30, 8, 8, 30}, "gallery_comment") {}

void OstraCommentView::setCommentCount(int count) {
    RL_ASSERT_MAIN_THREAD();
    setCountValue(count);
    // Lays out at once, unlike setIsRecommended, so the view's width may differ when this returns;
    // place neighbours afterwards.
    doLayout();
}

void OstraCommentView::clicked() {
    if (auto d = delegate.lock()) d->commentButtonClicked();
}

// ---- Share ----

std::shared_ptr<OstraShareView> OstraShareView::create() {
    auto view = std::make_shared<OstraShareView>();
    view->build();
    view->biggerButton()->accessibilityLabel = "share";
    view->doLayout();
    return view;
}

OstraShareView::OstraShareView() : OstraToolbarCounter({36, 7, 9, 36}, "gallery_share") {}

void OstraShareView::setShareCount(int count) {
    RL_ASSERT_MAIN_THREAD();
    setCountValue(count);
    // The width may change here too, for example when the count goes from 9 to 10 or back to 0,
    // where the label and its gap disappear.
    doLayout();
}

void OstraShareView::clicked() {
    if (auto d = delegate.lock()) d->shareButtonClicked();
}
