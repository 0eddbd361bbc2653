/*
 * Keeps the touch insets on the button itself; a null button ignores a write and reads as default
 * insets.
 */
#include "app/category/UIButton+Extensions.h"

namespace Extensions {

void setHitTestEdgeInsets(const std::shared_ptr<ui::Button>& button, const gfx::EdgeInsets& insets) {
    if (button) button->hitTestEdgeInsets = insets;
}

gfx::EdgeInsets hitTestEdgeInsets(const std::shared_ptr<ui::Button>& button) {
    return button ? button->hitTestEdgeInsets : gfx::EdgeInsets{};
}

}  // namespace Extensions
