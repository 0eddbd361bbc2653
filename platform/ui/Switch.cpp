/*
 * Keeps an on/off value and paints it as a rounded track with a round thumb at one end. A touch
 * that ends inside flips the value and notifies listeners, while setOn() only stores it; both ask
 * for a redraw.
 */
#include "platform/ui/Switch.h"

#include "platform/graphics/Canvas.h"

namespace ui {

Switch::Switch() : Switch(Rect{}) {}

Switch::Switch(const Rect& frame) : Control(frame) { Switch::setFrame(frame); }

void Switch::setFrame(const Rect& frame) { Control::setFrame({frame.origin.x, frame.origin.y, 51, 31}); }

void Switch::setOn(bool on, bool) {
    on_ = on;
    setNeedsDisplay();
}

void Switch::endTracking(const Touch& touch, const Event* event) {
    if (!isTouchInside()) return;
    on_ = !on_;
    setNeedsDisplay();
    (void)touch;
    // Sent after the flip, so a handler that calls isOn() reads the new value.
    sendActionsForControlEvents(ControlEventValueChanged, event);
}

void Switch::drawRect(gfx::Canvas& canvas, const Rect&) {
    Rect b = bounds().insetBy(0.5, 0.5);
    Color track = on_ ? onTintColor.value_or(gfx::RGB(76, 217, 100)) : Color::colorWithWhite(0.9);
    canvas.fillRoundedRect(b, b.size.height / 2, track);
    canvas.setLineWidth(1);
    canvas.strokeRoundedRect(b, b.size.height / 2, Color::colorWithWhite(0.8));
    double d = b.size.height - 2;
    // At 51 x 31 the inset track is 50 x 30 and d is 28, so x is 1.5 when off and 21.5 when on.
    Rect thumb{on_ ? b.maxX() - d - 1 : b.minX() + 1, b.minY() + 1, d, d};
    canvas.drawShadow(gfx::Path::oval(thumb), {0, 2}, 3, Color::black().withAlpha(0.25));
    canvas.fillOval(thumb, thumbTintColor.value_or(Color::white()));
    if (!isEnabled()) canvas.fillRoundedRect(b, b.size.height / 2, Color::white().withAlpha(0.5));
}

}  // namespace ui
