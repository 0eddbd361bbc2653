/*
 * Lays out wrapped text inside a scroll view, sizes the content to the text's height and edits at
 * a selection counted in UTF-16 units. insertText and deleteBackward work out a range and hand it
 * to replaceText, which starts editing if needed, asks the delegate, changes the text and then
 * reports it. After a change the content size is updated first and the caret scrolled into view
 * second, because scrolling depends on the new size. Drawing and caretRect both work in content
 * coordinates, with the insets included.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Canvas.h"

namespace ui {

using gfx::Font;
using gfx::TextMeasurer;

TextView::TextView() = default;

TextView::TextView(const Rect& frame) : ScrollView(frame) {}

// Neither asks nor tells the delegate, and leaves the scrolling to others: the caret goes to the
// end without being brought into view.
void TextView::setText(const std::string& text) {
    text_ = text;
    selectedRange = {utf16Length(text_), 0};
    updateContentSize();
    setNeedsDisplay();
}

FontPtr TextView::font() const { return gfx::fontOrSystem(font_, 12); }

void TextView::setFont(FontPtr font) {
    font_ = std::move(font);
    updateContentSize();
    setNeedsDisplay();
}

// The same object is registered twice: the weak reference here serves the text callbacks, while
// the base class gets it for the scrolling ones. Setting just one would leave the two sets of
// callbacks with different receivers.
void TextView::setTextViewDelegate(const std::shared_ptr<TextViewDelegate>& d) {
    textDelegate_ = d;
    setDelegate(d);
}

Size TextView::sizeThatFits(Size size) const {
    double width = std::isfinite(size.width) && size.width > 0 ? size.width : bounds().size.width;
    double inner = width - textContainerInset.left - textContainerInset.right;
    // Empty text still counts as one line, which leaves room for the caret. With a line height of
    // 14.4 and insets of 8 above and below, the height is 15 + 16 = 31.
    Size s = text_.empty() ? Size{0, font()->lineHeight()}
                           : TextMeasurer::current().sizeOfText(text_, *font(), {std::max(1.0, inner), 0}, LineBreakMode::WordWrap);
    return {width, std::ceil(s.height) + textContainerInset.top + textContainerInset.bottom};
}

void TextView::updateContentSize() {
    // The height of 0 is ignored by sizeThatFits; the width decides where lines wrap.
    Size s = sizeThatFits({bounds().size.width, 0});
    setContentSize({bounds().size.width, s.height});
}

// A new width wraps the text differently, so the content height is measured again on each layout.
void TextView::layoutSubviews() { updateContentSize(); }

void TextView::setSelectedRange(TextRange range) {
    size_t total = utf16Length(text_);
    size_t at = std::min(range.location, total);
    // Cutting the length to what is left avoids adding two large numbers: in a text of 10 units,
    // {8, 5} becomes {8, 2}.
    selectedRange = {at, std::min(range.length, total - at)};
    keepCaretInView();
    setNeedsDisplay();
}

Rect TextView::caretRect() const {
    const FontPtr f = font();
    const double inner = std::max(1.0, bounds().size.width - textContainerInset.left - textContainerInset.right);
    const double lh = f->lineHeight();
    const std::string before = core::utf16Prefix(text_, selectedRange.location);
    double x = 0, y = 0;
    if (!before.empty()) {
        // The text up to the caret wraps as the whole does; the caret stands
        // after its last line.
        auto layout = TextMeasurer::current().layout(before, *f, {inner, 0}, LineBreakMode::WordWrap);
        if (!layout.lines.empty()) {
            const auto& last = layout.lines.back();
            x = last.width;
            y = last.top;
        }
    }
    // A full last line would put the caret beyond the text area, so it is held back by its own
    // width: with 100 of inner width, x stops at 98.
    x = std::min(x, std::max(0.0, inner - kCaretWidth));
    return {textContainerInset.left + x, textContainerInset.top + y, kCaretWidth, lh};
}

// The caret's line with the insets above and below it in view.
void TextView::keepCaretInView() {
    if (!editing_) return;
    // An offset left over from longer text or another size is pulled back into range before the
    // caret's own position is considered.
    Point off = contentOffset();
    Point clamped = clampedOffset(off);
    if (clamped != off) setContentOffset(clamped);
    Rect caret = caretRect();
    // The insets are added so that a caret on the first line also reveals the top margin: with
    // insets of 8 and a line height of 14, a caret at y 8 asks for 0 to 30.
    scrollRectToVisible({caret.x(), caret.y() - textContainerInset.top, caret.width(),
                         caret.height() + textContainerInset.top + textContainerInset.bottom},
                        false);
}

bool TextView::becomeFirstResponder() {
    if (editing_ && isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto self = sharedAs<TextView>();
    if (auto d = textViewDelegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!Responder::becomeFirstResponder()) return false;
    // Must come before keepCaretInView, which does nothing while editing_ is false. The selection
    // stays where it was, unlike in a text field, which moves to the end.
    editing_ = true;
    keepCaretInView();
    setNeedsDisplay();
    if (auto d = textViewDelegate()) d->textViewDidBeginEditing(*this);
    core::NotificationCenter::defaultCenter()->post("UITextViewTextDidBeginEditingNotification", self);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto self = sharedAs<TextView>();
    // When ending is forced the delegate is not asked, though it is still told afterwards.
    if (!View::isForcingEndEditing()) {
        if (auto d = textViewDelegate(); d && !d->textViewShouldEndEditing(*this)) return false;
    }
    if (!Responder::resignFirstResponder()) return false;
    editing_ = false;
    setNeedsDisplay();
    if (auto d = textViewDelegate()) d->textViewDidEndEditing(*this);
    core::NotificationCenter::defaultCenter()->post("UITextViewTextDidEndEditingNotification", self);
    return true;
}

bool TextView::replaceText(TextRange range, const std::string& replacement) {
    if (!editable) return false;
    if (!editing_ && !becomeFirstResponder()) return false;
    auto self = sharedAs<TextView>();
    if (auto d = textViewDelegate(); d && !d->shouldChangeTextInRange(*this, range, replacement)) return false;
    // The length is taken after the delegate's answer, as the callback may itself have changed the
    // text.
    size_t total = utf16Length(text_);
    size_t loc = std::min(range.location, total);
    text_ = replacingCharacters(text_, range, replacement);
    selectedRange = {std::min(loc + utf16Length(replacement), utf16Length(text_)), 0};
    updateContentSize();
    keepCaretInView();
    setNeedsDisplay();
    // Text, caret and content size are settled by now, so a delegate reading them sees the
    // finished edit. The strong reference in self keeps the view alive until the notification is
    // posted.
    if (auto d = textViewDelegate()) d->textViewDidChange(*this);
    core::NotificationCenter::defaultCenter()->post("UITextViewTextDidChangeNotification", self);
    return true;
}

bool TextView::insertText(const std::string& s) {
    if (s.empty()) return false;
    TextRange at = selectedRange;
    size_t total = utf16Length(text_);
    // selectedRange is a public field and may point past the end; then the text is appended, so
    // {9, 2} in a text of 5 units becomes {5, 0}.
    if (at.location > total) at = {total, 0};
    return replaceText(at, s);
}

bool TextView::deleteBackward() {
    if (text_.empty()) return false;
    TextRange r = selectedRange;
    size_t total = utf16Length(text_);
    if (r.length == 0) {
        if (r.location == 0) return false;
        // The location is capped for the same reason as in insertText, and the whole character
        // before it is removed, even one of several units.
        r = lastCharacterRange(core::utf16Prefix(text_, std::min(r.location, total)));
    }
    return replaceText(r, "");
}

void TextView::touchesEnded(const std::vector<Touch>& touches, const Event* event) {
    ScrollView::touchesEnded(touches, event);
    // Changes nothing in a view already being edited, since becomeFirstResponder returns at once;
    // the caret stays where it was.
    if (editable) becomeFirstResponder();
}

void TextView::drawRect(gfx::Canvas& canvas, const Rect&) {
    // Comes before the check for empty text, so an empty view being edited still shows its caret.
    // Text is painted over it.
    if (editing_ && editable) canvas.fillRect(caretRect(), effectiveTintColor().value_or(gfx::RGB(0, 122, 255)));
    if (text_.empty()) return;
    // The height is at least that of the view, so short text gets the whole visible area to draw
    // in.
    Rect content{textContainerInset.left, textContainerInset.top,
                 bounds().size.width - textContainerInset.left - textContainerInset.right,
                 std::max(contentSize().height, bounds().size.height)};
    gfx::TextStyle style;
    style.font = font();
    style.color = textColor;
    style.alignment = textAlignment;
    canvas.drawText(text_, content, style);
}

}  // namespace ui
