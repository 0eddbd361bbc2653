/*
 * Runs the load-more row through its idle, prompting and loading looks. The scroll callbacks
 * measure the pull past the list's end: didScroll switches the prompt on or off, and
 * didEndDragging starts a load through click. isLoading_ then blocks further clicks until
 * stopLoading clears it. The parts come from create, or from setOutlets and awakeFromNib; the null
 * checks cover cells where some of them were not supplied.
 */
#include "app/widgets/OstraMoreCell.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/widgets/ListFooterParts.h"
#include "app/widgets/WidgetStyle.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/NamedImages.h"

OstraMoreCell::OstraMoreCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    labelText = core::Bundle::localizedString("LOAD_MORE", "");
    selectionStyle = ui::TableViewCellSelectionStyle::None;
}

std::shared_ptr<OstraMoreCell> OstraMoreCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<OstraMoreCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->buildParts();
    return cell;
}

void OstraMoreCell::buildParts() {
    indicator_ = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::Gray);
    indicator_->setHidesWhenStopped(true);
    // The x of 100 here and for the arrow is a starting value; layoutSubviews replaces it and
    // keeps y and size.
    indicator_->setFrame({100, Gotham::chineseInterface() ? 21.4 : 22, 12, 12});
    indicator_->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;

    arrowImg_ = ui::Layer::layer();
    arrowImg_->name = "arrow";
    arrowImg_->setFrame({100, 21, 14, 10});
    arrowImg_->contentsGravity = ui::ContentsGravity::ResizeAspect;
    arrowImg_->contents = ui::imageNamed("reverseGrayArrow");

    label_ = ui::Label::create({0, 17, 320, 17});
    label_->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    label_->textAlignment = ui::TextAlignment::Center;
    label_->setFont(gfx::Font::systemFontOfSize(14));
    label_->textColor = RLWidgetStyle::textGrey();
    label_->setBackgroundColor(gfx::Color::clear());
    label_->setText(labelText);

    addSubview(label_);
    addSubview(indicator_);
    layer()->addSublayer(arrowImg_);
    isLoading_ = false;
    setBackgroundColor(gfx::Color::clear());
}

void OstraMoreCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // Cells with an arrowView keep the positions they were given.
    if (!label_ || !arrowImg_ || arrowView) return;
    constexpr double kGap = 6;
    const ui::Rect line = label_->frame();
    // Text wider than the label counts as the label's width. In a 320-wide label at x 0, a
    // 100-wide text puts the shared right edge at 160 - 50 - 6 = 104, so the arrow starts at 90
    // and the spinner at 92. Text filling the label gives -6, and both are held at 0.
    const double text = std::min(line.width(), label_->sizeThatFits({0, 0}).width);
    const double right = line.midX() - text / 2 - kGap;
    ui::Rect arrow = arrowImg_->frame();
    arrow.origin.x = std::max(0.0, right - arrow.width());
    arrowImg_->setFrame(arrow);
    if (indicator_) {
        ui::Rect spinner = indicator_->frame();
        spinner.origin.x = std::max(0.0, right - spinner.width());
        indicator_->setFrame(spinner);
    }
}

void OstraMoreCell::setOutlets(std::shared_ptr<ui::Label> label, std::shared_ptr<ui::ActivityIndicator> indicator) {
    label_ = std::move(label);
    indicator_ = std::move(indicator);
}

// The outlets and arrowView must be set before this call, since parts that are null now are
// skipped and not set up later.
void OstraMoreCell::awakeFromNib() {
    labelText = core::Bundle::localizedString("LOAD_MORE", "");
    if (label_) label_->setText(labelText);
    if (indicator_) {
        ui::Rect f = indicator_->frame();
        f.size = {12, 12};
        indicator_->setFrame(f);
    }
    if (arrowView) {
        // The view's own layer serves as the arrow, so the code that turns or hides arrowImg_
        // works the same for both kinds of cell.
        arrowImg_ = arrowView->layer();
        arrowImg_->contentsGravity = ui::ContentsGravity::ResizeAspect;
        arrowImg_->contents = ui::imageNamed("reverseGrayArrow");
    }
    isLoading_ = false;
}

void OstraMoreCell::showArrowOrSpinner() {
    if (arrowImg_ && indicator_) ListFooter::showArrowOrSpinner(*arrowImg_, *indicator_, isLoading_);
}

void OstraMoreCell::prompt() {
    if (label_) label_->textColor = RLWidgetStyle::promptColor();
    if (arrowImg_) ListFooter::turnArrowOver(*arrowImg_);
    showArrowOrSpinner();
}

void OstraMoreCell::stopPrompt() {
    if (label_) label_->textColor = RLWidgetStyle::textGrey();
    if (arrowImg_) ListFooter::restArrow(*arrowImg_);
    showArrowOrSpinner();
}

void OstraMoreCell::click() {
    RL_ASSERT_MAIN_THREAD();
    if (isLoading_) return;
    // Set before the delegate is told, so a click made from inside its callback returns at the
    // test above.
    isLoading_ = true;
    if (indicator_) indicator_->startAnimating();
    if (auto d = delegate.lock()) d->moreCellDidTriggerLoadMore();
    if (label_) {
        label_->textColor = RLWidgetStyle::textGrey();
        label_->setText(core::Bundle::localizedString("LOADING", ""));
        // The new text has another width, so the spinner's place beside it must be worked out
        // again.
        setNeedsLayout();
    }
    if (arrowImg_) arrowImg_->hidden = true;
}

void OstraMoreCell::stopLoading() {
    RL_ASSERT_MAIN_THREAD();
    isLoading_ = false;
    if (indicator_) indicator_->stopAnimating();
    if (label_) label_->setText(labelText);
    setNeedsLayout();
    if (arrowImg_) {
        arrowImg_->hidden = false;
        // A pull past the end may have left the arrow turned over; the default transform clears
        // that for the next prompt.
        arrowImg_->transform = {};
    }
}

void OstraMoreCell::didScroll(ui::ScrollView& scrollView) {
    // The limit is inclusive: 7.5 points prompts, 7.4 goes back to rest. didEndDragging makes the
    // same test, so the turned arrow and the load agree.
    if (ListFooter::overscroll(scrollView, false) >= kPromptDistance)
        prompt();
    else
        stopPrompt();
}

void OstraMoreCell::didEndDragging(ui::ScrollView& scrollView) {
    // Letting go during a load changes nothing, because click returns early.
    if (ListFooter::overscroll(scrollView, false) >= kPromptDistance) click();
}
