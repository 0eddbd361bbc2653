/*
 * Builds the paging footer in code and drives it from scroll events. didScroll only switches the
 * prompt look on and off; didEndDragging and the Retry button both lead to beginLoading, which
 * tells the delegate, and the list answers with endLoading or failLoading. isLoading_ stops a
 * second request while one runs, and hasFailed_ decides both the layout and whether scrolling may
 * prompt.
 */
#include "app/widgets/RLPaginator.h"

#include <algorithm>
#include <cmath>

#include "app/widgets/ListFooterParts.h"
#include "app/widgets/WidgetStyle.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr double kPageRetryWidth = 80, kPageRetryHeight = 28, kPageRetryGap = 8;

}  // namespace

RLPaginator::~RLPaginator() { delegate.reset(); }

// The static initialiser runs once, so later calls do nothing; the builder makes a new paginator
// each time it runs.
void RLPaginator::registerNib() {
    static const bool registered = [] {
        ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
            auto paginator = std::make_shared<RLPaginator>(ui::Rect{0, 0, 320, kHeight});
            paginator->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
            auto label = ui::Label::create({0, 12, 320, 20});
            label->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
            label->textAlignment = ui::TextAlignment::Center;
            label->setFont(gfx::Font::systemFontOfSize(14));
            label->textColor = RLWidgetStyle::textGrey();
            label->setBackgroundColor(gfx::Color::clear());
            // Arrow and spinner share a spot left of the centred text.
            const unsigned beside = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin;
            // A 14 by 20 view at (80, 12) has its middle at (87, 22), the spinner's centre below,
            // so one replaces the other in place.
            auto arrow = ui::View::create({80, 12, 14, 20});
            arrow->autoresizingMask = beside;
            arrow->userInteractionEnabled = false;
            auto spinner = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::Gray);
            spinner->setCenter({87, 22});
            spinner->autoresizingMask = beside;
            paginator->addSubview(label);
            paginator->addSubview(arrow);
            paginator->addSubview(spinner);
            paginator->label = label;
            paginator->arrowView = arrow;
            paginator->indicator = spinner;
            auto retry = ui::Button::create({0, 8, kPageRetryWidth, kPageRetryHeight});
            retry->setTitle(core::Bundle::localizedString("RETRY", ""));
            retry->setTitleColor(RLWidgetStyle::promptColor());
            retry->titleLabel()->setFont(gfx::Font::systemFontOfSize(14));
            retry->layer()->borderColor = RLWidgetStyle::promptColor();
            retry->layer()->borderWidth = 1;
            retry->layer()->cornerRadius = kPageRetryHeight / 2;
            retry->accessibilityIdentifier = "retry page";
            retry->setHidden(true);
            // The paginator owns the button and the button its action, so a strong pointer here
            // would keep the paginator alive for good.
            std::weak_ptr<RLPaginator> weak = paginator;
            retry->addAction(
                [weak](auto&&...) {
                    if (auto self = weak.lock()) self->beginLoading();
                },
                ui::ControlEventTouchUpInside);
            paginator->addSubview(retry);
            paginator->retryButton = retry;
            // Runs after the outlets are set, because awakeFromNib skips null ones and would leave
            // the text and the arrow image unset.
            paginator->awakeFromNib();
            return {ui::Value(paginator)};
        });
        return true;
    }();
    (void)registered;
}

std::shared_ptr<RLPaginator> RLPaginator::create() {
    registerNib();
    auto objects = ui::Nib::loadNibNamed(kClassName);
    return objects.empty() ? nullptr : objects.back().object<RLPaginator>();
}

void RLPaginator::awakeFromNib() {
    if (label) label->setText(core::Bundle::localizedString("LOAD_MORE", ""));
    if (indicator) indicator->setTransform(ui::AffineTransform::scale(0.7, 0.7));
    if (arrowView) {
        auto arrow = arrowView->layer();
        arrow->contentsGravity = ui::ContentsGravity::ResizeAspect;
        arrow->contents = ui::imageNamed("reverseGrayArrow");
    }
    configUI();
}

// Setting the flag to true first gets setHasMorePage(false) past its unchanged check. When the nib
// builder gets here no table or grid is linked yet, so only the flag changes.
void RLPaginator::configUI() {
    hasMorePage_ = true;
    setHasMorePage(false);
}

void RLPaginator::showArrowOrSpinner() {
    if (arrowView && indicator) ListFooter::showArrowOrSpinner(*arrowView->layer(), *indicator, isLoading_);
}

// didScroll calls this for each event past the trigger distance; the flag lets the colour and
// arrow change only on the first.
void RLPaginator::prompt() {
    if (isPrompting_) return;
    isPrompting_ = true;
    if (label) label->textColor = RLWidgetStyle::promptColor();
    if (arrowView) ListFooter::turnArrowOver(*arrowView->layer());
    showArrowOrSpinner();
}

void RLPaginator::stopPrompt() {
    if (!isPrompting_) return;
    isPrompting_ = false;
    if (label) label->textColor = RLWidgetStyle::textGrey();
    if (arrowView) ListFooter::restArrow(*arrowView->layer());
    // The list can move back while a page loads, so isLoading_ is consulted again here.
    showArrowOrSpinner();
}

void RLPaginator::beginLoading() {
    RL_ASSERT_MAIN_THREAD();
    if (isLoading_) return;
    // Hides Retry and gives the label the full width again before the new load shows.
    clearFailure();
    // Set before the delegate is called, so a nested beginLoading from there returns at once.
    isLoading_ = true;
    if (indicator) indicator->startAnimating();
    // The delegate hears it before the text changes.
    if (auto d = delegate.lock()) d->paginatorTriggeredLoadNext();
    if (label) {
        label->textColor = RLWidgetStyle::textGrey();
        label->setText(core::Bundle::localizedString("LOADING", ""));
    }
    if (arrowView) arrowView->layer()->hidden = true;
}

void RLPaginator::endLoading() {
    RL_ASSERT_MAIN_THREAD();
    clearFailure();
    isLoading_ = false;
    if (indicator) indicator->stopAnimating();
    if (label) label->setText(core::Bundle::localizedString("LOAD_MORE", ""));
    if (arrowView) {
        arrowView->layer()->hidden = false;
        // The drag that started the load may have left the arrow turned by prompt().
        arrowView->layer()->transform = {};
    }
}

void RLPaginator::failLoading(const std::string& reason) {
    RL_ASSERT_MAIN_THREAD();
    // Must come first: it clears hasFailed_ and writes the idle text and arrow, which the lines
    // below replace.
    endLoading();
    hasFailed_ = true;
    if (arrowView) arrowView->layer()->hidden = true;
    if (label) {
        label->textColor = RLWidgetStyle::textGrey();
        label->setText(reason);
    }
    if (retryButton) retryButton->setHidden(false);
    // layoutSubviews reads hasFailed_, so a pass is forced now to put the reason and the button
    // side by side.
    setNeedsLayout();
    layoutIfNeeded();
}

// Resets the flag, the button and the layout only; the reason stays in the label until the caller
// writes its own text.
void RLPaginator::clearFailure() {
    if (!hasFailed_) return;
    hasFailed_ = false;
    if (retryButton) retryButton->setHidden(true);
    setNeedsLayout();
    layoutIfNeeded();
}

void RLPaginator::layoutSubviews() {
    ui::View::layoutSubviews();
    if (!label) return;
    const double width = bounds().width();
    if (!hasFailed_) {
        label->setFrame({0, 12, width, 20});
        return;
    }
    // The reason and the button side by side, centred together.
    const double room = std::max(0.0, width - kPageRetryWidth - kPageRetryGap - 20);
    const double text = std::min(room, label->sizeThatFits({room, 20}).width);
    const double left = std::floor((width - text - kPageRetryGap - kPageRetryWidth) / 2);
    label->setFrame({left, 12, text, 20});
    if (retryButton) retryButton->setFrame({left + text + kPageRetryGap, 8, kPageRetryWidth, kPageRetryHeight});
}

void RLPaginator::setHasMorePage(bool hasMorePage) {
    RL_ASSERT_MAIN_THREAD();
    if (hasMorePage == hasMorePage_) return;
    hasMorePage_ = hasMorePage;
    // A linked table wins over a grid; with neither, only the flag changes.
    if (auto table = tableView.lock()) {
        // The footer swap must not move the list.
        const ui::Point offset = table->contentOffset();
        table->setTableFooterView(hasMorePage ? sharedAs<ui::View>() : ui::View::create());
        table->setContentOffset(offset);
    } else if (auto grid = collectionView.lock()) {
        const double height = bounds().height();
        if (hasMorePage)
            grid->addSubview(sharedAs<ui::View>());
        else
            removeFromSuperview();
        ui::EdgeInsets inset = grid->contentInset();
        // Hiding takes off the height the footer has at that moment, so the height must not change
        // while it is shown for the inset to return to its old value.
        inset.bottom += hasMorePage ? height : -height;
        grid->setContentInset(inset);
    }
}

void RLPaginator::layoutUI() {
    if (collectionView.expired()) return;
    std::weak_ptr<RLPaginator> weak = sharedAs<RLPaginator>();
    // The grid's content size is read when the frame is set, a turn later.
    core::RunLoop::main().post([weak] {
        // The paginator and the grid are both looked up again here, as either may be gone by the
        // time the task runs.
        auto self = weak.lock();
        if (!self) return;
        auto grid = self->collectionView.lock();
        if (!grid) return;
        self->setFrame({0, grid->contentSize().height, grid->frame().width(), self->bounds().height()});
    });
}

void RLPaginator::didScroll(ui::ScrollView& scrollView) {
    // A failed page keeps its reason and button in view; letting go past
    // the end still asks again.
    if (!superview() || hasFailed_) return;
    // Exactly 15 points already prompts, and didEndDragging makes the same test, so the prompt
    // look matches what a release would do.
    if (ListFooter::overscroll(scrollView, true) >= kTriggerDistance)
        prompt();
    else
        stopPrompt();
}

void RLPaginator::didEndDragging(ui::ScrollView& scrollView) {
    if (!superview()) return;
    if (ListFooter::overscroll(scrollView, true) >= kTriggerDistance) beginLoading();
}

// The footer's own link is weak; the subview list keeps the paginator alive. If the nib gives
// none, the footer comes back empty and its link stays expired.
std::shared_ptr<RLCollectionReusableFooterView> RLCollectionReusableFooterView::create(const ui::Rect& frame) {
    auto footer = std::make_shared<RLCollectionReusableFooterView>(frame);
    if (auto paginator = RLPaginator::create()) {
        paginator->setFrame(footer->bounds());
        paginator->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        footer->addSubview(paginator);
        footer->paginator = paginator;
    }
    return footer;
}
