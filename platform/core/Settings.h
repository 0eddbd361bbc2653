#pragma once
// Process settings that the phone would take from the system: the preferred
// languages (first one picks the string table), settable by the runner
// (--lang) and by tests. Default from LANG: "zh*" gives "zh-Hans", else "en".
#include <string>
#include <vector>

namespace core {

std::vector<std::string> preferredLanguages();
void setPreferredLanguages(std::vector<std::string> languages);
// "zh-Hans", "en", ... : the first preferred language.
std::string currentLanguage();
// True when the first preferred language is a Chinese one ("zh-Hans", "zh-Hant", "zh-CN", ...).
bool prefersChinese();

}  // namespace core
