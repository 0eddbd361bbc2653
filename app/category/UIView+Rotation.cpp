/*
 * Spins a view by adding one repeating animation to its layer, with the animation key as the only
 * record of the spin: stopRotate removes that key and isRotating looks for it.
 */
#include "app/category/UIView+Rotation.h"

#include <algorithm>
#include <numbers>

#include "platform/ui/Animation.h"

namespace Rotation {

void startRotate(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    auto spin = ui::BasicAnimation::animationWithKeyPath("transform.rotation.z");
    spin->toValue = 2 * std::numbers::pi;
    spin->duration = 1.0;
    // Each repeat builds on the turn before it, so the angle keeps growing instead of starting
    // over.
    spin->cumulative = true;
    spin->repeatCount = 2147483648.0;  // without end in practice
    ui::Animation::addAnimation(view->layer(), spin, kRotationAnimationKey);
}

void stopRotate(const std::shared_ptr<ui::View>& view) {
    if (view) ui::Animation::removeAnimationForKey(view->layer(), kRotationAnimationKey);
}

bool isRotating(const std::shared_ptr<ui::View>& view) {
    if (!view) return false;
    const auto keys = ui::Animation::animationKeys(view->layer());
    return std::find(keys.begin(), keys.end(), kRotationAnimationKey) != keys.end();
}

}  // namespace Rotation
