/*
 * Measures and draws text held either as a plain string or as attributed runs. Both forms pass
 * through runs(), so measuring and drawing see the same input, and text_ holds the plain text in
 * either case and serves as the test for emptiness. Drawing asks textRectForBounds() for the
 * centred area, which measures with effectiveFont(), the same font the text is then drawn in.
 */
#include "platform/ui/Label.h"

#include <cmath>

#include "platform/core/Reset.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/FontFit.h"

namespace ui {

using gfx::Font;
using gfx::TextMeasurer;

namespace {
// The app installs its look at launch; each test starts without it.
[[maybe_unused]] const bool kLabelResetRegistered = (core::registerResetHook([] { Label::enabledLookHook = nullptr; }), true);
}  // namespace

void Label::setText(const std::string& text) {
    text_ = text;
    // runs() prefers attributed runs, so old ones left here would hide the new text.
    attributed_.clear();
    setNeedsDisplay();
}

void Label::setAttributedText(const AttributedText& runs) {
    attributed_ = runs;
    text_ = gfx::plainText(runs);
    setNeedsDisplay();
}

FontPtr Label::font() const { return gfx::fontOrSystem(font_, Font::kLabelFontSize); }

void Label::setFont(FontPtr font) {
    font_ = std::move(font);
    setNeedsDisplay();
}

void Label::setEnabled(bool enabled) {
    if (enabledLookHook) {
        enabledLookHook(*this, enabled);
    } else {
        enabled_ = enabled;
    }
    setNeedsDisplay();
}

AttributedText Label::runs() const {
    if (!attributed_.empty()) return attributed_;
    return {gfx::TextRun{text_, nullptr, std::nullopt, std::nullopt}};
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    const EdgeInsets& in = textInsets;
    double avail = size.width - in.left - in.right;
    double width = 0;
    // A single line is measured with width 0 whatever width is offered; several lines take the
    // offered width if usable, else the preferred one.
    if (numberOfLines != 1) {
        if (std::isfinite(avail) && avail > 0)
            width = avail;
        else if (preferredMaxLayoutWidth > 0)
            width = preferredMaxLayoutWidth;
    }
    Size s = TextMeasurer::current().sizeOfText(runs(), *font(), {width, 0}, lineBreakMode, numberOfLines);
    return {std::ceil(s.width) + in.left + in.right, std::ceil(s.height) + in.top + in.bottom};
}

Size Label::intrinsicContentSize() const {
    // The insets are added because sizeThatFits() takes them off again: a preferred width of 200
    // with 8 on each side goes in as 216 and wraps at 200.
    double w = preferredMaxLayoutWidth > 0 ? preferredMaxLayoutWidth + textInsets.left + textInsets.right : 0;
    return sizeThatFits({w, 0});
}

FontPtr Label::effectiveFont() const {
    FontPtr f = font();
    if (!adjustsFontSizeToFitWidth || numberOfLines != 1 || text_.empty()) return f;
    double width = bounds().size.width - textInsets.left - textInsets.right;
    // Written as a negation so that a NaN width is turned away too.
    if (!(width > 0)) return f;
    // The scale factor wins over the fixed minimum: 0.5 at 17 points gives 8.5, whatever
    // minimumFontSize says.
    double minimum = minimumScaleFactor > 0 ? f->pointSize() * minimumScaleFactor
                     : minimumFontSize > 0  ? minimumFontSize
                                            : 6.0;
    return fontShrunkToFit(text_, f, width, minimum);
}

Rect Label::textRectForBounds(const Rect& b, int lines) const {
    Rect inner = b.standardized().inset(textInsets);
    // With nothing to place, the result is a zero-height line at mid-height.
    if (text_.empty() || inner.isEmpty()) return {inner.origin.x, inner.midY(), std::max(0.0, inner.size.width), 0};
    Size s = TextMeasurer::current().sizeOfText(runs(), *effectiveFont(), {inner.size.width, inner.size.height},
                                                lineBreakMode, lines);
    // Capping at the inner height keeps the centring offset from going negative. Text 20.3 high in
    // a space of 44 gives h = 21 and an offset of 11.5.
    double h = std::min(std::ceil(s.height), inner.size.height);
    return {inner.origin.x, inner.origin.y + (inner.size.height - h) / 2, inner.size.width, h};
}

Color Label::currentTextColor() const {
    if (highlighted && highlightedTextColor) return *highlightedTextColor;
    // The dimming multiplies the colour's own alpha, so 0.5 becomes 0.22.
    if (!enabled_) return textColor.withAlpha(textColor.a() * 0.44);
    return textColor;
}

void Label::drawRect(gfx::Canvas& canvas, const Rect&) {
    if (text_.empty()) return;
    Rect r = textRectForBounds(bounds(), numberOfLines);
    if (r.isEmpty()) return;
    gfx::TextStyle style;
    style.font = effectiveFont();
    style.color = currentTextColor();
    style.alignment = textAlignment;
    style.lineBreakMode = lineBreakMode;
    style.numberOfLines = numberOfLines;
    if (shadowColor) style.shadow = gfx::Shadow{*shadowColor, shadowOffset, 0};
    // A little slack so that drawn lines are not cut by rounding.
    canvas.drawText(runs(), {r.origin.x, r.origin.y, r.size.width, r.size.height + 1}, style);
}

}  // namespace ui
