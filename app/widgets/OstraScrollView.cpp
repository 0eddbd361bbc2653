/*
 * Lets a scroll drag take over touches on buttons alone.
 */
#include "app/widgets/OstraScrollView.h"

#include "platform/ui/Button.h"

bool OstraScrollView::touchesShouldCancelInContentView(const std::shared_ptr<ui::View>& view) const {
    return std::dynamic_pointer_cast<ui::Button>(view) != nullptr;
}
