/*
 * Keeps a view as high as the text inside it, between two line limits. The setters that affect the
 * measure, and typing through textViewDidChange, end in refreshHeight, which measures the inner
 * text view, resizes both views and tells the delegate around the resize. The inner view sends its
 * events to this object, which passes them to a weakly held delegate and answers yes where a
 * question finds no delegate.
 */
#include "app/widgets/RLGrowingTextView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ThreadCheck.h"

RLGrowingTextView::RLGrowingTextView(const ui::Rect& frame) : ui::View(frame) {
    textView_ = ui::TextView::create(bounds());
    textView_->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    textView_->showsHorizontalScrollIndicator = false;
    applyInsets();
}

std::shared_ptr<RLGrowingTextView> RLGrowingTextView::create(const ui::Rect& frame) {
    auto view = std::make_shared<RLGrowingTextView>(frame);
    view->addSubview(view->textView_);
    // Done here and not in the constructor, because no shared pointer to the view exists while the
    // constructor runs.
    view->textView_->setTextViewDelegate(view);
    auto f = view->frame();
    view->setFrame({f.origin.x, f.origin.y, f.size.width, view->fittingHeight()});
    view->textView_->setFrame(view->bounds());
    view->textView_->scrollEnabled = false;
    return view;
}

void RLGrowingTextView::setMinNumberOfLines(int lines) {
    minLines_ = std::max(1, lines);
    // Raising the minimum takes the maximum along: with a maximum of 3, a minimum of 5 makes both
    // 5. A maximum of 0 stays unlimited.
    if (maxLines_ != 0 && maxLines_ < minLines_) maxLines_ = minLines_;
    refreshHeight();
}

void RLGrowingTextView::setMaxNumberOfLines(int lines) {
    maxLines_ = lines <= 0 ? 0 : std::max(lines, minLines_);
    refreshHeight();
}

gfx::FontPtr RLGrowingTextView::font() const { return textView_->font(); }

void RLGrowingTextView::setFont(gfx::FontPtr font) {
    textView_->setFont(std::move(font));
    refreshHeight();
}

void RLGrowingTextView::setTextColor(const gfx::Color& color) {
    textView_->textColor = color;
    textView_->setNeedsDisplay();
}

const gfx::Color& RLGrowingTextView::textColor() const { return textView_->textColor; }

void RLGrowingTextView::setContentInset(const ui::EdgeInsets& inset) {
    contentInset_ = inset;
    applyInsets();
    refreshHeight();
}

void RLGrowingTextView::applyInsets() {
    textView_->textContainerInset = {contentInset_.top, contentInset_.left + kLinePadding, contentInset_.bottom,
                                     contentInset_.right + kLinePadding};
    textView_->setNeedsDisplay();
}

const std::string& RLGrowingTextView::text() const { return textView_->text(); }

void RLGrowingTextView::setText(const std::string& text) {
    textView_->setText(text);
    refreshHeight();
}

double RLGrowingTextView::heightOfLines(int lines) const {
    // Only the line part is rounded up: three lines of 17.3 give ceil(51.9) = 52, and insets of 8
    // and 8 make that 68.
    return std::ceil(font()->lineHeight() * lines) + contentInset_.top + contentInset_.bottom;
}

double RLGrowingTextView::minHeight() const { return heightOfLines(minLines_); }

double RLGrowingTextView::maxHeight() const { return maxLines_ == 0 ? HUGE_VAL : heightOfLines(maxLines_); }

double RLGrowingTextView::fittingHeight() const {
    // The text's own height at the current width, insets included.
    const double wanted = textView_->sizeThatFits({bounds().width(), 0}).height;
    // std::clamp is undefined when its upper bound lies below the lower one, so the upper bound is
    // raised to the minimum if need be.
    return std::clamp(wanted, minHeight(), std::max(minHeight(), maxHeight()));
}

void RLGrowingTextView::refreshHeight() {
    const double height = fittingHeight();
    // fittingHeight is already capped, so the uncapped height is measured again: a text that just
    // fills the maximum must not scroll, a higher one must.
    const bool full = maxLines_ != 0 && textView_->sizeThatFits({bounds().width(), 0}).height > maxHeight();
    textView_->scrollEnabled = full;
    // Typing that leaves the height as it was skips the resize and both delegate calls.
    if (height != frame().height()) {
        if (auto d = delegate.lock()) d->growingTextViewWillChangeHeight(*this, height);
        auto f = frame();
        setFrame({f.origin.x, f.origin.y, f.size.width, height});
        textView_->setFrame(bounds());
        // Locked afresh, since the delegate may have been released during the first call.
        if (auto d = delegate.lock()) d->growingTextViewDidChangeHeight(*this, height);
    }
    // A text that fits goes back to its top, because an offset left from earlier scrolling would
    // hide its first lines.
    if (full)
        keepTextEndInSight();
    else
        textView_->setContentOffset({0, 0});
}

void RLGrowingTextView::keepTextEndInSight() {
    textView_->layoutIfNeeded();
    textView_->setContentOffset(textView_->maximumContentOffset());
}

bool RLGrowingTextView::becomeFirstResponder() { return textView_->becomeFirstResponder(); }

bool RLGrowingTextView::resignFirstResponder() { return textView_->resignFirstResponder(); }

bool RLGrowingTextView::textViewShouldBeginEditing(ui::TextView&) {
    auto d = delegate.lock();
    return !d || d->growingTextViewShouldBeginEditing(*this);
}

void RLGrowingTextView::textViewDidBeginEditing(ui::TextView&) {
    if (auto d = delegate.lock()) d->growingTextViewDidBeginEditing(*this);
}

void RLGrowingTextView::textViewDidEndEditing(ui::TextView&) {
    if (auto d = delegate.lock()) d->growingTextViewDidEndEditing(*this);
}

bool RLGrowingTextView::shouldChangeTextInRange(ui::TextView&, ui::TextRange, const std::string& text) {
    // Only a change that is exactly one line end is put to the delegate; a pasted text with line
    // ends among other characters passes unasked.
    if (text != "\n") return true;
    auto d = delegate.lock();
    return !d || d->growingTextViewShouldReturn(*this);
}

void RLGrowingTextView::textViewDidChange(ui::TextView&) {
    RL_ASSERT_MAIN_THREAD();
    // Height first, so the delegate finds the fitted frame when it hears of the new text.
    refreshHeight();
    if (auto d = delegate.lock()) d->growingTextViewDidChange(*this);
}
