#pragma once
// A larger (negative insets) or smaller touch area for a button. The
// insets count only while the button is enabled and shown (the platform's
// controls keep that rule); zero insets mean the bounds.
//
// Main thread only.
#include <memory>

#include "platform/ui/Button.h"

namespace Extensions {

void setHitTestEdgeInsets(const std::shared_ptr<ui::Button>& button, const gfx::EdgeInsets& insets);
gfx::EdgeInsets hitTestEdgeInsets(const std::shared_ptr<ui::Button>& button);

}  // namespace Extensions
