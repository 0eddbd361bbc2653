/*
 * Draws and measures single texts, and builds a pressable box on top of that. A label picks its
 * font, shrunk if asked, measures the text with it and paints it centred vertically; a button adds
 * its images and press shade, then reuses the label's drawing for the title. Touches drive
 * highlighted_: it is set only on an enabled button, and a touch must end inside while it is set
 * to reach press().
 */
#include "platform/ui/SystemChrome.h"

#include <cmath>

#include "platform/ui/FontFit.h"

namespace ui {

std::shared_ptr<ChromeLabel> ChromeLabel::create(const std::string& text, gfx::FontPtr font, Color color,
                                                 gfx::TextAlignment alignment) {
    auto l = std::make_shared<ChromeLabel>();
    l->text = text;
    // A null font becomes the 17 point system font. A label built without create() has no font
    // until one is set, and until then measures 0 x 0 and draws nothing.
    l->font = font ? font : gfx::Font::systemFontOfSize(17);
    l->textColor = color;
    l->alignment = alignment;
    return l;
}

Size ChromeLabel::sizeThatFits(Size size) const {
    if (text.empty() || !font) return {0, 0};
    Size limit{size.width > 0 ? size.width : 0, 0};
    Size s = gfx::TextMeasurer::current().sizeOfText(text, *font, limit, gfx::LineBreakMode::TruncateTail,
                                                     numberOfLines);
    return {std::ceil(s.width), std::ceil(s.height)};
}

gfx::FontPtr ChromeLabel::effectiveFont() const {
    double width = bounds().width();
    // Text that can't or needn't shrink keeps its font, which may be null. Otherwise the last
    // argument below is the smallest size allowed: 20 points with a factor of 0.5 stops at 10.
    if (!font || minimumScaleFactor <= 0 || numberOfLines != 1 || text.empty() || !(width > 0)) return font;
    return fontShrunkToFit(text, font, width, font->pointSize() * minimumScaleFactor);
}

void ChromeLabel::drawRect(gfx::Canvas& canvas, const Rect& rect) {
    (void)rect;
    if (text.empty() || !font) return;
    Rect b = bounds();
    auto drawnFont = effectiveFont();
    Size s = gfx::TextMeasurer::current().sizeOfText(text, *drawnFont, {b.width(), 0},
                                                     gfx::LineBreakMode::TruncateTail, numberOfLines);
    // A text 20 high in a box 44 high starts at 12. One taller than the box would start above it,
    // so the offset stops at 0.
    double top = std::max(0.0, (b.height() - s.height) / 2);
    gfx::TextStyle style;
    style.font = drawnFont;
    style.color = textColor;
    style.alignment = alignment;
    style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    style.numberOfLines = numberOfLines;
    canvas.drawText(text, Rect(b.x(), b.y() + top, b.width(), b.height() - top), style);
}

std::shared_ptr<ChromeButton> ChromeButton::create(const std::string& title, gfx::FontPtr font, Color color,
                                                   std::function<void()> action) {
    auto b = std::make_shared<ChromeButton>();
    b->text = title;
    b->font = font ? font : gfx::Font::systemFontOfSize(17);
    b->textColor = color;
    b->action = std::move(action);
    return b;
}

void ChromeButton::press() {
    if (enabled && action) action();
}

Size ChromeButton::sizeThatFits(Size size) const {
    Size s = ChromeLabel::sizeThatFits(size);
    if (image) {
        // Pixels divided by scale give points: an image 60 pixels wide at scale 2 adds 30 to the
        // title's width, while the height is the larger of the two.
        s.width += image->pixelWidth() / image->scale();
        s.height = std::max(s.height, image->pixelHeight() / image->scale());
    }
    return s;
}

void ChromeButton::drawRect(gfx::Canvas& canvas, const Rect& rect) {
    Rect b = bounds();
    if (backgroundImage) canvas.drawImage(*backgroundImage, b);
    if (image) canvas.drawImage(*image, b, gfx::ContentMode::Center, enabled ? 1.0 : 0.4);
    if (highlighted_) canvas.fillRect(b, Color::black().withAlpha(0.1));
    // The label's drawing reads textColor, so the state's colour is swapped in and then put back.
    // Without the restore a disabled title would fade further with each draw, its alpha going from
    // 1 to 0.4 to 0.16.
    Color keep = textColor;
    textColor = currentTextColor();
    ChromeLabel::drawRect(canvas, rect);
    textColor = keep;
}

Color ChromeButton::currentTextColor() const {
    if (!enabled) return textColor.withAlpha(textColor.a() * 0.4);
    if (highlighted_ && highlightedTextColor) return *highlightedTextColor;
    return textColor;
}

void ChromeButton::touchesBegan(const std::vector<Touch>& touches, const Event* event) {
    (void)touches, (void)event;
    highlighted_ = enabled;
}

void ChromeButton::touchesEnded(const std::vector<Touch>& touches, const Event* event) {
    (void)event;
    bool wasDown = highlighted_;
    // Cleared before press(), so the action sees a button that is no longer highlighted.
    highlighted_ = false;
    if (!wasDown || touches.empty()) return;
    auto self = std::static_pointer_cast<View>(shared_from_this());
    Point p = touches.front().locationInView(self);
    if (pointInside(p, nullptr)) press();
}

void ChromeButton::touchesCancelled(const std::vector<Touch>& touches, const Event* event) {
    (void)touches, (void)event;
    highlighted_ = false;
}

}  // namespace ui
