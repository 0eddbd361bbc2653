#pragma once
// Endless spinning of any view (the sync and download icons): one turn a
// second under the layer animation key "rotationAnimation". Main thread only.
#include <memory>

#include "platform/ui/View.h"

namespace Rotation {

inline constexpr const char* kRotationAnimationKey = "rotationAnimation";

// Starting again replaces the running spin (same key).
void startRotate(const std::shared_ptr<ui::View>& view);
void stopRotate(const std::shared_ptr<ui::View>& view);
bool isRotating(const std::shared_ptr<ui::View>& view);

}  // namespace Rotation
