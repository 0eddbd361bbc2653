/*
 * Keeps one line of UTF-8 text with a selection in UTF-16 units, and turns typing, touches and
 * focus changes into edits, delegate questions, control events and notifications. Typed edits meet
 * in change(), which asks the delegate, rewrites the text, places the caret and then announces the
 * result; the clear button takes its own path with its own question. Drawing, caret placement and
 * hit-testing share shownText, textOrigin and textScrollOffset, so they agree on where the text
 * stands. Text, selection and editing_ must be up to date before keepCaretInView runs, because it
 * measures from all three.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Canvas.h"

namespace ui {

using gfx::Font;

namespace {

void post(const char* name, const std::shared_ptr<TextField>& field) {
    core::NotificationCenter::defaultCenter()->post(name, field);
}

// Counts decoded characters, not bytes or UTF-16 units, so an emoji that takes four bytes and two
// units becomes a single bullet.
std::string masked(const std::string& text) {
    std::string out;
    for (size_t i = 0, n = gfx::text::decodeUtf8(text).size(); i < n; ++i) out += "\u2022";
    return out;
}

}  // namespace

void TextField::setText(const std::string& text) {
    text_ = text;
    // The caret moves to the new end before keepCaretInView, which would otherwise measure a
    // position belonging to the old text.
    selected_ = {utf16Length(text_), 0};
    keepCaretInView();
    setNeedsDisplay();
    setNeedsLayout();
}

FontPtr TextField::font() const { return gfx::fontOrSystem(font_, Font::kSystemFontSize); }

// Detaches the old view here, but the new one becomes a subview in layoutSubviews. Setting the
// same view again leaves it attached, and nullptr just removes the old one.
void TextField::setLeftView(std::shared_ptr<View> view) {
    if (leftView_ && leftView_ != view) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view) {
    if (rightView_ && rightView_ != view) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    setNeedsLayout();
}

// The answer for two of the modes turns on editing_, which is why starting and ending editing both
// ask for a new layout.
bool TextField::shows(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Never: return false;
        case TextFieldViewMode::Always: return true;
        case TextFieldViewMode::WhileEditing: return editing_;
        case TextFieldViewMode::UnlessEditing: return !editing_;
    }
    return false;
}

// ---- The caret ----

void TextField::setSelectedRange(TextRange range) {
    // Onto the nearest stops at or before each end.
    auto stops = caretStops(text_);
    // std::prev needs a stop at or before the position, so this relies on the stops being sorted
    // and starting at 0.
    auto floorStop = [&](size_t at) { return *std::prev(std::upper_bound(stops.begin(), stops.end(), at)); };
    size_t at = std::min(range.location, stops.back());
    size_t from = floorStop(at);
    // The length is cut to what remains before it is added, so a huge length cannot overflow the
    // sum. With stops 0, 1, 3 and a range of {2, 5}, the start falls back to 1, the end becomes 2
    // + 1 = 3, and the selection is {1, 2}.
    size_t to = floorStop(at + std::min(range.length, stops.back() - at));
    selected_ = {from, to - from};
    keepCaretInView();
    setNeedsDisplay();
}

void TextField::moveCaretToEnd() { setSelectedRange({utf16Length(text_), 0}); }

// A selection collapses to its start without moving further; a bare caret goes to the previous
// stop, or stays put at the first one.
void TextField::moveCaretBackward() {
    auto stops = caretStops(text_);
    auto at = std::lower_bound(stops.begin(), stops.end(), selected_.location);
    setSelectedRange({selected_.length > 0 || at == stops.begin() ? selected_.location : *std::prev(at), 0});
}

// Mirrors moveCaretBackward: a selection collapses to its end, and a bare caret goes to the next
// stop or stays at the last.
void TextField::moveCaretForward() {
    auto stops = caretStops(text_);
    size_t end = selected_.location + selected_.length;
    auto next = std::upper_bound(stops.begin(), stops.end(), end);
    setSelectedRange({selected_.length > 0 || next == stops.end() ? end : *next, 0});
}

bool TextField::isClearButtonShown() const { return !text_.empty() && shows(clearButtonMode); }

// ---- Editing ----

bool TextField::becomeFirstResponder() {
    if (editing_ && isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // Holds a strong reference through the callbacks below, any of which may drop the last outside
    // owner; the notification also needs it.
    auto self = sharedAs<TextField>();
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!Responder::becomeFirstResponder()) return false;
    // Set before keepCaretInView, since scrolledFrom returns 0 for a field that is not editing,
    // and before the callbacks, so that they see isEditing() as true.
    editing_ = true;
    // This clearing goes straight to the text: it asks neither textFieldShouldClear nor
    // shouldChangeCharactersInRange, and sends no EditingChanged.
    if (clearsOnBeginEditing) text_.clear();
    selected_ = {utf16Length(text_), 0};
    scroll_ = 0;
    keepCaretInView();
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    post("UITextFieldTextDidBeginEditingNotification", self);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto self = sharedAs<TextField>();
    // A forced end skips the question, so the delegate cannot hold on to the focus; it still hears
    // textFieldDidEndEditing.
    if (!View::isForcingEndEditing()) {
        if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    }
    if (!Responder::resignFirstResponder()) return false;
    editing_ = false;
    scroll_ = 0;
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    post("UITextFieldTextDidEndEditingNotification", self);
    return true;
}

// The range arrives by value, so starting to edit, which moves the caret to the end, does not
// alter the range being replaced. A refusal to begin editing or a no from the delegate leaves the
// text as it was at that point.
bool TextField::change(TextRange range, const std::string& replacement) {
    if (!editing_ && !becomeFirstResponder()) return false;
    auto self = sharedAs<TextField>();
    if (auto d = delegate(); d && !d->shouldChangeCharactersInRange(*this, range, replacement)) return false;
    // Measured after the delegate has answered and editing has begun, because either may have
    // changed the text. With clearsOnBeginEditing, a location of 5 in the old text is clamped to 0
    // here.
    size_t total = utf16Length(text_);
    size_t at = std::min(range.location, total);
    text_ = replacingCharacters(text_, range, replacement);
    // The caret lands just after the replacement: 4 units put in at location 3 leave it at 7. The
    // cap keeps it inside the new text.
    selected_ = {std::min(at + utf16Length(replacement), utf16Length(text_)), 0};
    keepCaretInView();
    setNeedsDisplay();
    setNeedsLayout();
    sendActionsForControlEvents(ControlEventEditingChanged);
    post("UITextFieldTextDidChangeNotification", self);
    return true;
}

bool TextField::insertText(const std::string& s) {
    if (s.empty()) return false;
    return change(selected_, s);
}

bool TextField::deleteBackward() {
    if (text_.empty()) return false;
    if (selected_.length > 0) return change(selected_, "");
    if (selected_.location == 0) return false;
    // Takes the range of the last character in the text before the caret, so a character of two
    // UTF-16 units goes as a whole instead of being split.
    return change(lastCharacterRange(core::utf16Prefix(text_, selected_.location)), "");
}

bool TextField::replaceText(TextRange range, const std::string& replacement) { return change(range, replacement); }

bool TextField::pressReturn() {
    auto self = sharedAs<TextField>();
    bool agreed = true;
    if (auto d = delegate()) agreed = d->textFieldShouldReturn(*this);
    if (!agreed) return false;
    // Read before the event is sent, because an action may add or remove actions while it runs.
    bool hadActions = hasActionsForEvents(ControlEventEditingDidEndOnExit);
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    // The result of resigning is not passed on: the key counts as handled even if the delegate
    // refuses to end editing.
    if (hadActions) resignFirstResponder();
    return true;
}

// Works without editing, as the button may show in an idle field. The delegate is asked
// textFieldShouldClear instead of the question about changing characters, but listeners get the
// same event and notification as for typing.
bool TextField::tapClearButton() {
    if (!isClearButtonShown()) return false;
    auto self = sharedAs<TextField>();
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
    text_.clear();
    selected_ = {};
    keepCaretInView();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    post("UITextFieldTextDidChangeNotification", self);
    return true;
}

void TextField::touchesEnded(const std::vector<Touch>& touches, const Event* event) {
    // Both states are saved before the base class handles the touch, since that may end tracking
    // and run actions that start or end editing.
    bool wasTracking = isTracking();
    bool wasEditing = editing_;
    Control::touchesEnded(touches, event);
    if (!wasTracking || touches.empty() || !isEnabled()) return;
    Point p = touches.front().locationInView(sharedAs<View>());
    // The touch area reaches 5 beyond the 19 by 19 button on each side, making it 29 by 29. A
    // touch there ends here even if the delegate refuses to clear, so it neither moves the caret
    // nor starts editing.
    if (isClearButtonShown() && clearButtonRectForBounds(bounds()).insetBy(-5, -5).contains(p)) {
        tapClearButton();
        return;
    }
    if (!bounds().contains(p)) return;
    // A touch in a field being edited puts the caret where it landed.
    if (wasEditing && editing_)
        setSelectedRange({caretPositionAt(p.x), 0});
    else
        becomeFirstResponder();
}

// ---- Geometry ----

Rect TextField::leftViewRectForBounds(const Rect& b) const {
    if (!leftView_) return {};
    Size s = leftView_->frame().size;
    return {b.origin.x, b.origin.y + (b.size.height - s.height) / 2, s.width, s.height};
}

Rect TextField::rightViewRectForBounds(const Rect& b) const {
    if (!rightView_) return {};
    Size s = rightView_->frame().size;
    return {b.maxX() - s.width, b.origin.y + (b.size.height - s.height) / 2, s.width, s.height};
}

// Sits 5 in from the right edge, or from the right view when that shows. In bounds 200 wide with a
// right view of 30, the right side is 200 - 5 - 30 = 165 and the button starts at 146.
Rect TextField::clearButtonRectForBounds(const Rect& b) const {
    double right = b.maxX() - 5;
    if (rightView_ && shows(rightViewMode)) right -= rightView_->frame().size.width;
    return {right - 19, b.origin.y + (b.size.height - 19) / 2, 19, 19};
}

Rect TextField::textRectForBounds(const Rect& b) const {
    double padX = borderStyle == TextBorderStyle::RoundedRect ? 7 : borderStyle == TextBorderStyle::None ? 0 : 2;
    double left = b.origin.x + padX, right = b.maxX() - padX;
    // A side view replaces the padding and does not add to it: with a padding of 7 and a left view
    // 30 wide, text starts at 30. The right side takes the tightest of its limits in the same way.
    if (leftView_ && shows(leftViewMode)) left = std::max(left, leftViewRectForBounds(b).maxX());
    if (rightView_ && shows(rightViewMode)) right = std::min(right, rightViewRectForBounds(b).minX());
    if (isClearButtonShown()) right = std::min(right, clearButtonRectForBounds(b).minX() - 2);
    // Side views and the button can overlap in a narrow field, so the width stops at 0 instead of
    // turning negative.
    return {left, b.origin.y, std::max(0.0, right - left), b.size.height};
}

// ---- The text's sideways scrolling ----

std::string TextField::shownText(size_t units) const {
    std::string part = core::utf16Prefix(text_, units);
    return secureTextEntry ? masked(part) : part;
}

double TextField::textOrigin(const Rect& r, double width, double offset) const {
    // Text too wide to leave room for the caret is pinned to the left and moved by the offset.
    // Centring or right-aligning it would start it left of the rectangle and upset the scroll
    // arithmetic. The test uses the same room as scrolledFrom.
    if (offset > 0 || width > r.width() - kCaretWidth) return r.x() - offset;
    switch (textAlignment) {
        case TextAlignment::Center: return r.x() + (r.width() - width) / 2;
        case TextAlignment::Right: return r.maxX() - width;
        default: return r.x();
    }
}

// The offset nearest to `offset` that shows the caret and leaves no room
// after the text's end.
double TextField::scrolledFrom(double offset) const {
    if (!editing_) return 0;
    auto& measurer = gfx::TextMeasurer::current();
    const FontPtr f = font();
    const double room = std::max(0.0, editingRectForBounds(bounds()).width() - kCaretWidth);
    const double full = measurer.lineWidth(shownText(SIZE_MAX), *f);
    if (full <= room) return 0;
    // Capped at the full width so that the final clamp cannot push the caret out of view again.
    const double caret = std::min(measurer.lineWidth(shownText(selected_.location), *f), full);
    // First the caret is brought into the window, then empty room past the end is removed. With a
    // room of 100, a full width of 300 and the caret at 250, an offset of 0 becomes 150. If the
    // text shrinks to 240 with the caret at its end, an offset of 180 passes the first clamp and
    // the second cuts it to 140.
    offset = std::clamp(offset, caret - room, caret);
    return std::clamp(offset, 0.0, full - room);
}

// Starts from the stored offset, so the text slides no further than the caret requires.
void TextField::keepCaretInView() { scroll_ = scrolledFrom(scroll_); }

// Works the offset out afresh instead of returning scroll_, so a font or size changed since the
// last store still gives a fitting value.
double TextField::textScrollOffset() const { return scrolledFrom(scroll_); }

Rect TextField::caretRect() const {
    if (!editing_) return {};
    auto& measurer = gfx::TextMeasurer::current();
    const FontPtr f = font();
    const Rect r = editingRectForBounds(bounds());
    const double full = measurer.lineWidth(shownText(SIZE_MAX), *f);
    const double x = textOrigin(r, full, textScrollOffset()) + measurer.lineWidth(shownText(selected_.location), *f);
    const double lh = f->lineHeight();
    // Keeps the clamp's bounds in order when the rectangle is narrower than the caret. In the
    // usual case it holds the caret inside: right-aligned text ending at 110 has its end caret
    // drawn at 108.
    const double left = std::min(r.x(), r.maxX() - kCaretWidth);
    return {std::clamp(x, left, std::max(left, r.maxX() - kCaretWidth)), r.y() + (r.height() - lh) / 2, kCaretWidth, lh};
}

// Measures the text up to each stop and keeps the nearest, so the result does not fall inside a
// character. On a tie the earlier stop wins, because the comparison is strict.
size_t TextField::caretPositionAt(double x) const {
    auto& measurer = gfx::TextMeasurer::current();
    const FontPtr f = font();
    const Rect r = editingRectForBounds(bounds());
    const double origin = textOrigin(r, measurer.lineWidth(shownText(SIZE_MAX), *f), textScrollOffset());
    size_t best = 0;
    double bestDistance = INFINITY;
    for (size_t stop : caretStops(text_)) {
        double distance = std::abs(origin + measurer.lineWidth(shownText(stop), *f) - x);
        if (distance < bestDistance) best = stop, bestDistance = distance;
    }
    return best;
}

// The height comes from the font and border, not from the text: a line height of 20.3 gives 21 + 8
// = 29, which a rounded border raises to 30. A width that is infinite, zero or negative falls back
// to the current one.
Size TextField::sizeThatFits(Size size) const {
    double h = std::ceil(font()->lineHeight()) + (borderStyle == TextBorderStyle::None ? 0 : 8);
    if (borderStyle == TextBorderStyle::RoundedRect) h = std::max(h, 30.0);
    double w = std::isfinite(size.width) && size.width > 0 ? size.width : bounds().size.width;
    return {w, h};
}

void TextField::layoutSubviews() {
    // A field with no shared_ptr owner, such as one still being constructed, is left alone.
    if (weak_from_this().expired()) return;
    keepCaretInView();
    Rect b = bounds();
    for (auto [view, mode, rect] : {std::tuple{leftView_, leftViewMode, leftViewRectForBounds(b)},
                                    std::tuple{rightView_, rightViewMode, rightViewRectForBounds(b)}}) {
        if (!view) continue;
        // Attaches a view set since the last layout. It is attached even when its mode says not to
        // show it, and then merely hidden, so a change of editing state has just a flag to flip.
        if (view->superview().get() != this) addSubview(view);
        view->setFrame(rect);
        view->setHidden(!shows(mode));
    }
}

void TextField::drawRect(gfx::Canvas& canvas, const Rect&) {
    Rect b = borderRectForBounds(bounds());
    // The disabled image is used when there is one; otherwise a disabled field keeps its normal
    // background. Either image takes the place of the border.
    ImagePtr bg = !isEnabled() && disabledBackground ? disabledBackground : background;
    if (bg) {
        canvas.drawImage(*bg, b);
    } else {
        switch (borderStyle) {
            case TextBorderStyle::RoundedRect:
                canvas.fillRoundedRect(b, 5, Color::white());
                canvas.setLineWidth(1);
                // A stroke of width 1 is centred on its path, so moving the path in by 0.5 keeps
                // the whole line inside the rectangle.
                canvas.strokeRoundedRect(b.insetBy(0.5, 0.5), 5, Color::colorWithWhite(0.75));
                break;
            case TextBorderStyle::Line:
                canvas.setLineWidth(1);
                canvas.strokeRect(b.insetBy(0.5, 0.5), Color::black());
                break;
            case TextBorderStyle::Bezel:
                canvas.setLineWidth(1);
                canvas.strokeRect(b.insetBy(0.5, 0.5), Color::colorWithWhite(0.5));
                break;
            case TextBorderStyle::None: break;
        }
    }
    Rect r = editing_ ? editingRectForBounds(bounds()) : textRectForBounds(bounds());
    gfx::TextStyle style;
    style.font = font();
    style.alignment = textAlignment;
    style.numberOfLines = 1;
    style.lineBreakMode = LineBreakMode::TruncateTail;
    double lh = font()->lineHeight();
    Rect line{r.origin.x, r.origin.y + (r.size.height - lh) / 2, r.size.width, lh + 1};
    if (!text_.empty() && editing_) {
        // All of it on one line, slid so the caret shows, cut at the field's sides.
        style.color = isEnabled() ? textColor : textColor.withAlpha(textColor.a() * 0.5);
        // textOrigin has already applied the alignment to the starting x, so drawing with it again
        // would shift the text away from the caret.
        style.alignment = TextAlignment::Left;
        style.lineBreakMode = LineBreakMode::Clip;
        const std::string shown = shownText(SIZE_MAX);
        const double full = gfx::TextMeasurer::current().lineWidth(shown, *style.font);
        canvas.save();
        canvas.clipToRect(r);
        canvas.drawText(shown, {textOrigin(r, full, textScrollOffset()), line.y(), std::ceil(full) + 1, lh + 1}, style);
        canvas.restore();
    } else if (!text_.empty()) {
        style.color = isEnabled() ? textColor : textColor.withAlpha(textColor.a() * 0.5);
        canvas.drawText(secureTextEntry ? masked(text_) : text_, line, style);
    } else if (attributedPlaceholder || !placeholder.empty()) {
        Rect pr = placeholderRectForBounds(bounds());
        Rect pline{pr.origin.x, pr.origin.y + (pr.size.height - lh) / 2, pr.size.width, lh + 1};
        style.color = placeholderColor.value_or(Color::colorWithWhite(0.7));
        if (attributedPlaceholder)
            canvas.drawText(*attributedPlaceholder, pline, style);
        else
            canvas.drawText(placeholder, pline, style);
    }
    // Drawn after the clip is restored; caretRect keeps itself inside the editing rectangle. An
    // empty field shows the caret over its placeholder.
    if (editing_ && isEnabled()) canvas.fillRect(caretRect(), effectiveTintColor().value_or(gfx::RGB(0, 122, 255)));
    if (isClearButtonShown()) {
        Rect c = clearButtonRectForBounds(bounds());
        canvas.fillOval(c, Color::colorWithWhite(0.7));
        canvas.setLineWidth(1.5);
        canvas.drawLine({c.minX() + 6, c.minY() + 6}, {c.maxX() - 6, c.maxY() - 6}, Color::white());
        canvas.drawLine({c.maxX() - 6, c.minY() + 6}, {c.minX() + 6, c.maxY() - 6}, Color::white());
    }
}

}  // namespace ui
