#pragma once
// A screen made by its class name through the class registry and handed its
// values by key, for code that opens a screen it cannot include (a screen
// of a higher folder). Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ClassRegistry.h"

namespace ui {
class ViewController;
}

namespace ScreenByName {

using Keys = std::vector<std::pair<std::string, ui::Value>>;

// The new screen with `keys` set in order; nullptr, with a warning in the
// log under `area`, when the class is not registered, makes no controller
// or refuses a key.
std::shared_ptr<ui::ViewController> make(const std::string& className, const Keys& keys, const std::string& area);

}  // namespace ScreenByName
