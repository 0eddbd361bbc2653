#include "platform/ui/TextField.h"

#include <cmath>

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Canvas.h"

namespace ui {

using gfx::Font;

namespace {

void post(const char* name, const std::shared_ptr<TextField>& field) {
    core::NotificationCenter::defaultCenter()->post(name, field);
}

std::string masked(const std::string& text) {
    std::string out;
    for (size_t i = 0, n = gfx::text::decodeUtf8(text).size(); i < n; ++i) out += "\u2022";
    return out;
}

}  // namespace

void TextField::setText(const std::string& text) {
    text_ = text;
    setNeedsDisplay();
    setNeedsLayout();
}

FontPtr TextField::font() const { return gfx::fontOrSystem(font_, Font::kSystemFontSize); }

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

bool TextField::shows(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Never: return false;
        case TextFieldViewMode::Always: return true;
        case TextFieldViewMode::WhileEditing: return editing_;
        case TextFieldViewMode::UnlessEditing: return !editing_;
    }
    return false;
}

bool TextField::isClearButtonShown() const { return !text_.empty() && shows(clearButtonMode); }

// ---- Editing ----

bool TextField::becomeFirstResponder() {
    if (editing_ && isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto self = sharedAs<TextField>();
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!Responder::becomeFirstResponder()) return false;
    editing_ = true;
    if (clearsOnBeginEditing) text_.clear();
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
    if (!View::isForcingEndEditing()) {
        if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    }
    if (!Responder::resignFirstResponder()) return false;
    editing_ = false;
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    post("UITextFieldTextDidEndEditingNotification", self);
    return true;
}

bool TextField::change(TextRange range, const std::string& replacement) {
    if (!editing_ && !becomeFirstResponder()) return false;
    auto self = sharedAs<TextField>();
    if (auto d = delegate(); d && !d->shouldChangeCharactersInRange(*this, range, replacement)) return false;
    text_ = replacingCharacters(text_, range, replacement);
    setNeedsDisplay();
    setNeedsLayout();
    sendActionsForControlEvents(ControlEventEditingChanged);
    post("UITextFieldTextDidChangeNotification", self);
    return true;
}

bool TextField::insertText(const std::string& s) {
    if (s.empty()) return false;
    return change({utf16Length(text_), 0}, s);
}

bool TextField::deleteBackward() {
    if (text_.empty()) return false;
    return change(lastCharacterRange(text_), "");
}

bool TextField::replaceText(TextRange range, const std::string& replacement) { return change(range, replacement); }

bool TextField::pressReturn() {
    auto self = sharedAs<TextField>();
    bool agreed = true;
    if (auto d = delegate()) agreed = d->textFieldShouldReturn(*this);
    if (!agreed) return false;
    bool hadActions = hasActionsForEvents(ControlEventEditingDidEndOnExit);
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    if (hadActions) resignFirstResponder();
    return true;
}

bool TextField::tapClearButton() {
    if (!isClearButtonShown()) return false;
    auto self = sharedAs<TextField>();
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
    text_.clear();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    post("UITextFieldTextDidChangeNotification", self);
    return true;
}

void TextField::touchesEnded(const std::vector<Touch>& touches, const Event* event) {
    bool wasTracking = isTracking();
    Control::touchesEnded(touches, event);
    if (!wasTracking || touches.empty() || !isEnabled()) return;
    Point p = touches.front().locationInView(sharedAs<View>());
    if (isClearButtonShown() && clearButtonRectForBounds(bounds()).insetBy(-5, -5).contains(p)) {
        tapClearButton();
        return;
    }
    if (bounds().contains(p)) becomeFirstResponder();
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

Rect TextField::clearButtonRectForBounds(const Rect& b) const {
    double right = b.maxX() - 5;
    if (rightView_ && shows(rightViewMode)) right -= rightView_->frame().size.width;
    return {right - 19, b.origin.y + (b.size.height - 19) / 2, 19, 19};
}

Rect TextField::textRectForBounds(const Rect& b) const {
    double padX = borderStyle == TextBorderStyle::RoundedRect ? 7 : borderStyle == TextBorderStyle::None ? 0 : 2;
    double left = b.origin.x + padX, right = b.maxX() - padX;
    if (leftView_ && shows(leftViewMode)) left = std::max(left, leftViewRectForBounds(b).maxX());
    if (rightView_ && shows(rightViewMode)) right = std::min(right, rightViewRectForBounds(b).minX());
    if (isClearButtonShown()) right = std::min(right, clearButtonRectForBounds(b).minX() - 2);
    return {left, b.origin.y, std::max(0.0, right - left), b.size.height};
}

Size TextField::sizeThatFits(Size size) const {
    double h = std::ceil(font()->lineHeight()) + (borderStyle == TextBorderStyle::None ? 0 : 8);
    if (borderStyle == TextBorderStyle::RoundedRect) h = std::max(h, 30.0);
    double w = std::isfinite(size.width) && size.width > 0 ? size.width : bounds().size.width;
    return {w, h};
}

void TextField::layoutSubviews() {
    if (weak_from_this().expired()) return;
    Rect b = bounds();
    for (auto [view, mode, rect] : {std::tuple{leftView_, leftViewMode, leftViewRectForBounds(b)},
                                    std::tuple{rightView_, rightViewMode, rightViewRectForBounds(b)}}) {
        if (!view) continue;
        if (view->superview().get() != this) addSubview(view);
        view->setFrame(rect);
        view->setHidden(!shows(mode));
    }
}

void TextField::drawRect(gfx::Canvas& canvas, const Rect&) {
    Rect b = borderRectForBounds(bounds());
    ImagePtr bg = !isEnabled() && disabledBackground ? disabledBackground : background;
    if (bg) {
        canvas.drawImage(*bg, b);
    } else {
        switch (borderStyle) {
            case TextBorderStyle::RoundedRect:
                canvas.fillRoundedRect(b, 5, Color::white());
                canvas.setLineWidth(1);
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
    if (!text_.empty()) {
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
    if (isClearButtonShown()) {
        Rect c = clearButtonRectForBounds(bounds());
        canvas.fillOval(c, Color::colorWithWhite(0.7));
        canvas.setLineWidth(1.5);
        canvas.drawLine({c.minX() + 6, c.minY() + 6}, {c.maxX() - 6, c.maxY() - 6}, Color::white());
        canvas.drawLine({c.maxX() - 6, c.minY() + 6}, {c.minX() + 6, c.maxY() - 6}, Color::white());
    }
}

}  // namespace ui
