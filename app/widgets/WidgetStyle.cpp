/*
 * Picks the shared widgets' font by interface language; with no `chinese` hook set, it counts as
 * not Chinese.
 */
#include "app/widgets/WidgetStyle.h"

#include "app/model/OstraModelHooks.h"

namespace RLWidgetStyle {

bool chineseInterface() {
    auto& hooks = OstraModelHooks::shared();
    return hooks.chinese && hooks.chinese();
}

gfx::FontPtr defaultFont(double size) { return gothamBook(size, chineseInterface()); }

}  // namespace RLWidgetStyle
