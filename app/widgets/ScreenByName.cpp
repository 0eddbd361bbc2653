/*
 * Looks up the class, makes the screen and fills in its values; a failure at any of these steps
 * gives a warning and nullptr.
 */
#include "app/widgets/ScreenByName.h"

#include "platform/core/Log.h"
#include "platform/ui/ViewController.h"

namespace ScreenByName {

std::shared_ptr<ui::ViewController> make(const std::string& className, const Keys& keys, const std::string& area) {
    auto& registry = ui::ClassRegistry::shared();
    if (!registry.isRegistered(className)) {
        core::logWarning(area, "no screen " + className + " is registered");
        return nullptr;
    }
    auto screen = registry.make<ui::ViewController>(className);
    if (!screen) {
        core::logWarning(area, className + " made no screen");
        return nullptr;
    }
    // The first refused key ends the loop, so callers do not receive a screen with only some of
    // its values set.
    for (const auto& [key, value] : keys) {
        if (auto status = registry.setValueForKey(screen, key, value); !status) {
            core::logWarning(area, status.error().description());
            return nullptr;
        }
    }
    return screen;
}

}  // namespace ScreenByName
