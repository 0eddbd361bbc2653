// Text on the canvas, laid out by the same Pango code that measures it.
#include <cairo.h>

#include <mutex>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/CanvasInternal.h"
#include "platform/graphics/TextInternal.h"

namespace gfx {

using canvas::finite;

Size Canvas::drawText(const std::string& str, const Rect& rect, const TextStyle& style) {
    return drawText(AttributedText{TextRun{str, nullptr, std::nullopt, std::nullopt}}, rect, style);
}

// The zero-size rectangle leaves the layout without a width of its own; the clip then takes its
// width from the measured text.
Size Canvas::drawText(const std::string& str, Point point, const FontPtr& font, Color color) {
    TextStyle style;
    style.font = font;
    style.color = color;
    style.numberOfLines = 1;
    style.lineBreakMode = LineBreakMode::Clip;
    return drawText(str, Rect(point.x, point.y, 0, 0), style);
}

Size Canvas::drawText(const AttributedText& runs, const Rect& rect, const TextStyle& style) {
    // Text that can't be drawn reports an empty size, even where it would have had a measurable
    // one.
    if (!drawable(rect) || plainText(runs).empty()) return {};
    // The request below keeps only a raw pointer to the font, so this local must stay alive while
    // the layout is built.
    FontPtr font = fontOrSystem(style.font);
    // Held until return, so building, showing and releasing the layout all happen under the one
    // Pango lock.
    std::lock_guard lock(text::pangoMutex());
    PangoContext* ctx = text::newContext();
    // Matches the Pango context to the canvas's current transform and surface, so it has to come
    // before the layout is built.
    pango_cairo_update_context(cr_, ctx);
    text::LayoutRequest req;
    req.runs = &runs;
    req.defaultFont = font.get();
    req.constraint = {rect.size.width > 0 ? rect.size.width : 0, rect.size.height > 0 ? rect.size.height : 0};
    req.mode = style.lineBreakMode;
    req.numberOfLines = style.numberOfLines;
    req.alignment = style.alignment;
    TextLayoutResult result;
    PangoLayout* layout = text::buildLayout(ctx, req, &result);
    cairo_save(cr_);
    // Lines cut by a line limit are still in the layout: clip them away.
    double clipW = rect.size.width > 0 ? rect.size.width : result.size.width + 2;
    cairo_rectangle(cr_, rect.origin.x - 1, rect.origin.y, clipW + 2, result.size.height);
    cairo_clip(cr_);
    // The shadow is the same layout shown first at an offset, so the text lands on top of it. It
    // is subject to the same clip.
    if (style.shadow && !style.shadow->color.isClear() && finite(style.shadow->offset.width) &&
        finite(style.shadow->offset.height)) {
        cairo_move_to(cr_, rect.origin.x + style.shadow->offset.width, rect.origin.y + style.shadow->offset.height);
        applyColor(style.shadow->color);
        pango_cairo_show_layout(cr_, layout);
    }
    cairo_move_to(cr_, rect.origin.x, rect.origin.y);
    // Set again because the shadow may have left its own colour as the source.
    applyColor(style.color);
    pango_cairo_show_layout(cr_, layout);
    cairo_restore(cr_);
    g_object_unref(layout);
    g_object_unref(ctx);
    return result.size;
}

}  // namespace gfx
