/*
 * Renders the underlying view into a canvas of this view's size, blurs the result and makes it the
 * layer's contents, with layout retaking the picture when the size differs from the last one
 * taken.
 */
#include "platform/ui/BlurView.h"

#include <cmath>

#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace ui {

BlurView::BlurView() = default;

BlurView::BlurView(const Rect& frame) : View(frame) {}

bool BlurView::updateSnapshot() {
    auto under = underlyingView.lock();
    if (!under) under = superview();
    Size size = bounds().size;
    // Written as !(x > 0) so that NaN is turned away as well.
    if (!under || !(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return false;
    double scale = Screen::mainScreen().scale();
    gfx::Canvas canvas(size, scale);
    if (!canvas.valid()) return false;
    Rect mine = convertRectToView(bounds(), under);
    Rect ub = under->bounds();
    // Leave ourselves out of the picture.
    bool wasHidden = isHidden();
    setHidden(true);
    // Shifts the drawing so that this view's corner lands at the canvas origin: at (10, 20) in an
    // underlying view with zero bounds origin, by (-10, -20).
    canvas.translate(-(mine.x() - ub.x()), -(mine.y() - ub.y()));
    renderInContext(under, canvas);
    setHidden(wasHidden);
    gfx::Image picture = canvas.image();
    std::optional<gfx::RGBA> tint;
    if (tintColor) tint = tintColor->rgba();
    // The radius goes from points to pixels: 40 at scale 2 becomes 80. Without a blur, tint and
    // saturation are not applied either.
    gfx::Image blurred =
        blurRadius > 0 && std::isfinite(blurRadius) ? picture.blurred(blurRadius * scale, tint, saturation) : picture;
    blurred.setScale(scale);
    layer()->contents = std::make_shared<const gfx::Image>(std::move(blurred));
    layer()->contentsGravity = ContentsGravity::Resize;
    // Recorded only on success, so a failed attempt is tried again at the next layout.
    snappedSize_ = size;
    setNeedsDisplay();
    return true;
}

void BlurView::layoutSubviews() {
    if (!(bounds().size == snappedSize_)) updateSnapshot();
}

}  // namespace ui
