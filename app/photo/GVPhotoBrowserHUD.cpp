/*
 * Builds an overlay of a square, a spinner and a label, and keeps it on screen for a minimum time.
 * The mode, custom view and text take effect in layoutSubviews, which picks the content, works out
 * the frames and starts or stops the spinner; show forces that pass at once. hide works out how
 * long is left, then either calls hideNow or leaves one delayed task, whose id in hideTask_ lets a
 * later show or hide cancel it.
 */
#include "app/photo/GVPhotoBrowserHUD.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"

namespace {
constexpr double kPadding = 20;
constexpr double kLabelGap = 10;
}  // namespace

std::shared_ptr<GVPhotoBrowserHUD> GVPhotoBrowserHUD::initWithView(const std::shared_ptr<ui::View>& host) {
    auto hud = std::make_shared<GVPhotoBrowserHUD>();
    hud->build();
    if (host) {
        hud->setFrame(host->bounds());
        host->addSubview(hud);
    }
    return hud;
}

void GVPhotoBrowserHUD::build() {
    autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    setBackgroundColor(ui::Color::clear());
    setHidden(true);
    square_ = ui::View::create();
    square_->setBackgroundColor(ui::Color::black().withAlpha(0.8));
    square_->setCornerRadius(10);
    // The square joins before the spinner and the label so that both are drawn over it.
    addSubview(square_);
    indicator_ = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::WhiteLarge);
    indicator_->sizeToFit();
    addSubview(indicator_);
    label_ = ui::Label::create();
    label_->setFont(gfx::Font::boldSystemFontOfSize(16));
    label_->textColor = ui::Color::white();
    label_->textAlignment = gfx::TextAlignment::Center;
    label_->setBackgroundColor(ui::Color::clear());
    addSubview(label_);
}

void GVPhotoBrowserHUD::setLabelText(const std::string& text) {
    labelText_ = text;
    label_->setText(text);
    setNeedsLayout();
}

void GVPhotoBrowserHUD::layoutSubviews() {
    const ui::Rect b = bounds();
    std::shared_ptr<ui::View> shown;
    if (mode == Mode::CustomView && customView) {
        indicator_->stopAnimating();
        indicator_->setHidden(true);
        // A custom view set since the last layout joins here; one already in place is not added
        // twice.
        if (customView->superview().get() != this) addSubview(customView);
        customView->setHidden(false);
        shown = customView;
    } else {
        if (customView) customView->setHidden(true);
        indicator_->setHidden(false);
        indicator_->startAnimating();
        shown = indicator_;
    }
    const ui::Size content = shown->frame().size;
    const double textWidth =
        labelText_.empty() ? 0 : gfx::TextMeasurer::current().lineWidth(labelText_, *label_->font());
    const double textHeight = labelText_.empty() ? 0 : label_->font()->lineHeight();
    const double width = std::max({minSize, content.width + 2 * kPadding, textWidth + 2 * kPadding});
    const double inner = content.height + (textHeight > 0 ? kLabelGap + textHeight : 0);
    const double height = std::max(minSize, inner + 2 * kPadding);
    const ui::Rect square{std::floor((b.width() - width) / 2), std::floor((b.height() - height) / 2), width, height};
    square_->setFrame(square);
    const double top = square.y() + (height - inner) / 2;
    shown->setFrame({square.x() + (width - content.width) / 2, top, content.width, content.height});
    label_->setHidden(labelText_.empty());
    label_->setFrame({square.x(), top + content.height + kLabelGap, width, textHeight});
}

void GVPhotoBrowserHUD::show(bool) {
    RL_ASSERT_MAIN_THREAD();
    // A hide left waiting from before would otherwise end this new showing early.
    cancelPendingHide();
    if (auto host = superview()) {
        setFrame(host->bounds());
        host->bringSubviewToFront(sharedAs<ui::View>());
    }
    // A repeated show keeps the first time, so minShowTime counts from when the overlay appeared.
    if (!shown_) shownAt_ = core::RunLoop::main().now();
    shown_ = true;
    setHidden(false);
    setAlpha(1);
    setNeedsLayout();
    layoutIfNeeded();
}

void GVPhotoBrowserHUD::hide(bool animated) { hide(animated, 0); }

void GVPhotoBrowserHUD::hide(bool, double afterDelay) {
    RL_ASSERT_MAIN_THREAD();
    cancelPendingHide();
    if (!shown_) return;
    const double shownFor = core::RunLoop::main().now() - shownAt_;
    // The longer wait wins; the two are not added. Hiding 0.3 s after show with a delay of 0.5
    // waits max(0.5, 1.0 - 0.3) = 0.7 s.
    const double wait = std::max(afterDelay, minShowTime - shownFor);
    if (wait <= 0) {
        hideNow();
        return;
    }
    // The waiting task must not keep the overlay alive; if it is gone by then, nothing happens.
    std::weak_ptr<GVPhotoBrowserHUD> weak = sharedAs<GVPhotoBrowserHUD>();
    hideTask_ = core::dispatchAfter(wait, [weak] {
        if (auto self = weak.lock()) {
            self->hideTask_ = 0;
            self->hideNow();
        }
    });
}

void GVPhotoBrowserHUD::hideNow() {
    shown_ = false;
    setHidden(true);
    indicator_->stopAnimating();
}

void GVPhotoBrowserHUD::cancelPendingHide() {
    // Id 0 means that no hide is waiting.
    if (hideTask_) core::RunLoop::main().cancel(hideTask_);
    hideTask_ = 0;
}
