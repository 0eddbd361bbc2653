#pragma once
// The web engine module as the web view finds and starts it. Private to the
// web view. Main thread only.
#include <string>
#include <vector>

#include "platform/webengine/WebEngine.h"

namespace ui::webhost {

// The loaded module's engine, not started; nullptr with `error` set when the
// module cannot be found or loaded. The module is looked for where
// RL_WEBENGINE_MODULE says, else where the build put it, else by name.
webengine::Engine* loadedEngine(std::string& error);
// The engine started on a display and served by the main loop; nullptr with
// `error` set when it cannot be. Failure is remembered.
webengine::Engine* runningEngine(std::string& error);
bool isRunning();
// The app's preferred languages as pages are asked in them ("zh-Hans" is
// "zh-CN"): pages follow the app's language, whatever the system's locale.
std::vector<std::string> pageLanguages();

}  // namespace ui::webhost
