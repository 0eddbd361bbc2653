/*
 * Copies the look of a navigation bar into a value and writes it back later, rebuilding the bar
 * after the last property.
 */
#include "app/shell/BarLook.h"

namespace shell {

BarLook BarLook::of(const ui::NavigationBar& bar) {
    return BarLook{bar.barStyle, bar.translucent, bar.tintColor, bar.barTintColor, bar.titleTextAttributes};
}

void BarLook::applyTo(ui::NavigationBar& bar) const {
    bar.barStyle = style;
    bar.translucent = translucent;
    bar.tintColor = tint;
    bar.barTintColor = barTint;
    bar.titleTextAttributes = title;
    bar.rebuild();
}

}  // namespace shell
