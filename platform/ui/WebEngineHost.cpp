/*
 * Loads the web engine module with dlopen, asks its entry point for an engine, starts that engine
 * on a display and plugs its event pump into the main run loop. One process-wide Host record keeps
 * the outcome of loading and of starting, so each step is tried once and later calls get the same
 * engine or the same error text. Starting goes through loading, while loading alone never starts
 * the engine.
 */
#include "platform/ui/WebEngineHost.h"

#include <dlfcn.h>
#include <cstdlib>

#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/ui/Display.h"

#ifndef RL_WEBENGINE_MODULE_PATH
#define RL_WEBENGINE_MODULE_PATH "librl_webengine.so"
#endif

namespace ui::webhost {

namespace {

struct Host {
    webengine::Engine* engine = nullptr;
    std::string loadError;
    bool loadTried = false;
    bool running = false;
    std::string startError;
};

Host& host() {
    static Host h;
    return h;
}

void* openModule(std::string& error) {
    const char* override = std::getenv("RL_WEBENGINE_MODULE");
    for (const char* path : {override, RL_WEBENGINE_MODULE_PATH, "librl_webengine.so"}) {
        // An unset variable gives a null path and is skipped, as is an empty one.
        if (!path || !*path) continue;
        // Local: the engine's libraries stay out of the global symbol space.
        if (void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL)) return module;
        const char* why = dlerror();
        // The first failure is the one kept, so a bad override is reported even when the later
        // paths fail too.
        if (error.empty()) error = why ? why : "cannot load the web engine";
    }
    return nullptr;
}

}  // namespace

webengine::Engine* loadedEngine(std::string& error) {
    Host& h = host();
    if (!h.loadTried) {
        h.loadTried = true;
        std::string why;
        if (void* module = openModule(why)) {
            auto entry = reinterpret_cast<webengine::EntryPoint>(dlsym(module, webengine::kEntryPointName));
            h.engine = entry ? entry(webengine::kInterfaceVersion) : nullptr;
            // A missing entry point and an engine that turns down this interface version end in
            // the same message.
            if (!h.engine) why = "the web engine module does not match this program";
        }
        if (!h.engine) h.loadError = "web engine unavailable: " + why;
    }
    if (!h.engine) error = h.loadError;
    return h.engine;
}

std::vector<std::string> pageLanguages() {
    std::vector<std::string> languages;
    // Only the prefix is tested: "zh-Hans-CN" becomes "zh-CN", and "en" passes unchanged.
    for (const auto& language : core::preferredLanguages())
        languages.push_back(language.rfind("zh-Hans", 0) == 0   ? "zh-CN"
                            : language.rfind("zh-Hant", 0) == 0 ? "zh-TW"
                                                                : language);
    return languages;
}

webengine::Engine* runningEngine(std::string& error) {
    Host& h = host();
    if (h.running) return h.engine;
    if (!h.startError.empty()) {
        error = h.startError;
        return nullptr;
    }
    webengine::Engine* engine = loadedEngine(error);
    if (!engine) {
        h.startError = error;
        return nullptr;
    }
    auto display = ensureDisplay();
    if (!display) {
        h.startError = "web engine unavailable: " + display.error().message;
        error = h.startError;
        return nullptr;
    }
    engine->setPreferredLanguages(pageLanguages());
    std::string why;
    if (!engine->start(why)) {
        h.startError = "web engine unavailable: " + why;
        error = h.startError;
        return nullptr;
    }
    // The callbacks hold a bare engine pointer for as long as the loop keeps them.
    core::RunLoop::main().setExternalLoop({
        [engine] { engine->dispatch(); },
        [engine](double seconds) { engine->wait(seconds); },
        [engine] { engine->wake(); },
    });
    h.running = true;
    return engine;
}

bool isRunning() { return host().running; }

}  // namespace ui::webhost
