/*
 * Holds the process's language preference: an explicitly set list wins, otherwise the list is
 * worked out from LANG on every call. The list and its flag share one mutex, and a reset hook
 * drops both.
 */
#include "platform/core/Settings.h"

#include <cstdlib>
#include <mutex>

#include "platform/core/Reset.h"

namespace core {

namespace {
std::mutex gSettingsMutex;
std::vector<std::string> gLanguages;
// Kept apart from the list so that an empty list set on purpose is not taken for unset;
// currentLanguage() then gives "en".
bool gSet = false;

std::vector<std::string> fromEnvironment() {
    const char* lang = std::getenv("LANG");
    std::string l = lang ? lang : "";
    if (l.rfind("zh", 0) == 0) return {"zh-Hans", "en"};
    return {"en"};
}

const bool gSettingsResetRegistered = [] {
    registerResetHook([] {
        std::lock_guard lock(gSettingsMutex);
        gSet = false;
        gLanguages.clear();
    });
    return true;
}();
}  // namespace

std::vector<std::string> preferredLanguages() {
    std::lock_guard lock(gSettingsMutex);
    if (!gSet) return fromEnvironment();
    return gLanguages;
}

void setPreferredLanguages(std::vector<std::string> languages) {
    std::lock_guard lock(gSettingsMutex);
    gLanguages = std::move(languages);
    gSet = true;
}

std::string currentLanguage() {
    auto langs = preferredLanguages();
    return langs.empty() ? "en" : langs.front();
}

bool prefersChinese() { return currentLanguage().rfind("zh", 0) == 0; }

}  // namespace core
