/*
 * Builds an opaque note with a message and a retry button, and lays it over a page that failed.
 * showPageFailure makes the note in the caller's slot or reuses the one there, then sets its retry
 * action, its text and its place. layoutSubviews measures the message and puts the button below
 * it. Notes have to come from create, because build makes the label and button that the other
 * methods use.
 */
#include "app/widgets/RLLoadFailureView.h"

#include <cmath>

#include "app/category/UIFont+Gotham.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

const gfx::Color kFailureBackground = gfx::RGB(251, 247, 237);
const gfx::Color kFailureText = gfx::RGB(92, 92, 92);
const gfx::Color kFailureTeal = gfx::RGB(74, 189, 204);
constexpr double kFailureTop = 56;
constexpr double kFailureSideMargin = 30;
constexpr double kFailureGap = 18;
constexpr double kRetryWidth = 130, kRetryHeight = 34;

}  // namespace

std::shared_ptr<RLLoadFailureView> RLLoadFailureView::create(const ui::Rect& frame) {
    auto view = std::make_shared<RLLoadFailureView>(frame);
    // Runs once the shared pointer exists, because build asks the view for a pointer to itself.
    view->build();
    return view;
}

void RLLoadFailureView::build() {
    setBackgroundColor(kFailureBackground);
    autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    messageLabel = ui::Label::create();
    messageLabel->setFont(Gotham::defaultWithSize(15));
    messageLabel->textColor = kFailureText;
    messageLabel->setBackgroundColor(gfx::Color::clear());
    messageLabel->textAlignment = gfx::TextAlignment::Center;
    // 0 lifts the line limit, so a long reason wraps instead of being cut.
    messageLabel->numberOfLines = 0;
    messageLabel->lineBreakMode = gfx::LineBreakMode::WordWrap;
    addSubview(messageLabel);
    retryButton = ui::Button::create({0, 0, kRetryWidth, kRetryHeight});
    retryButton->setTitle(core::localized("RETRY"));
    retryButton->setTitleColor(kFailureTeal);
    retryButton->titleLabel()->setFont(Gotham::defaultWithSize(15));
    retryButton->layer()->borderColor = kFailureTeal;
    retryButton->layer()->borderWidth = 1;
    // Half the height rounds the ends into half circles: 34 / 2 = 17.
    retryButton->layer()->cornerRadius = kRetryHeight / 2;
    // Weak, because the view holds the button and the button holds this action: a strong pointer
    // would close a cycle and keep the view alive.
    std::weak_ptr<RLLoadFailureView> weak = sharedAs<RLLoadFailureView>();
    retryButton->addAction(
        [weak](auto&&...) {
            // The strong pointer keeps the note alive while retryBlock runs, even if the page
            // drops it meanwhile.
            auto self = weak.lock();
            if (self && self->retryBlock) self->retryBlock();
        },
        ui::ControlEventTouchUpInside);
    addSubview(retryButton);
}

void RLLoadFailureView::setMessage(const std::string& text) {
    RL_ASSERT_MAIN_THREAD();
    messageLabel->setText(text);
    // A new text may take more or fewer lines, which moves the button.
    setNeedsLayout();
}

void RLLoadFailureView::showPageFailure(std::shared_ptr<RLLoadFailureView>& slot, const std::shared_ptr<ui::View>& page,
                                        std::function<void()> retry) {
    if (!page) return;
    if (!slot) slot = create(page->frame());
    // Replaced on each failure, so a reused note runs the latest retry.
    slot->retryBlock = std::move(retry);
    slot->setMessage(core::localized("PAGE_LOAD_FAILED"));
    slot->showOver(page);
}

void RLLoadFailureView::showOver(const std::shared_ptr<ui::View>& covered) {
    RL_ASSERT_MAIN_THREAD();
    auto host = covered ? covered->superview() : nullptr;
    // A page outside a view hierarchy leaves the note unplaced, though its text and retry are
    // already set.
    if (!host) return;
    setFrame(covered->frame());
    autoresizingMask = covered->autoresizingMask;
    // Just above the page: what the screen lays over the page stays over the note.
    removeFromSuperview();
    host->insertSubviewAbove(sharedAs<RLLoadFailureView>(), covered);
    // A reused note may have been hidden by the page since the last failure.
    setHidden(false);
}

void RLLoadFailureView::layoutSubviews() {
    ui::View::layoutSubviews();
    // Held at 0 for narrow views: a width of 50 would otherwise give 50 - 60 = -10.
    const double width = std::max(0.0, bounds().width() - 2 * kFailureSideMargin);
    const double height = std::ceil(messageLabel->sizeThatFits({width, 1e6}).height);
    messageLabel->setFrame({kFailureSideMargin, kFailureTop, width, height});
    // With a message 36 high in a view 320 wide, the button sits at x (320 - 130) / 2 = 95 and y
    // 56 + 36 + 18 = 110.
    retryButton->setFrame(
        {std::round((bounds().width() - kRetryWidth) / 2), kFailureTop + height + kFailureGap, kRetryWidth, kRetryHeight});
}
