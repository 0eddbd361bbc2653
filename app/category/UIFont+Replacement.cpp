/*
 * Keeps one process-wide font table and hands a copy of it to gfx::Font. A table, such as one from
 * initFontTable, goes to setReplacementDictionary, which checks it, stores it in the shared state,
 * passes it to gfx::Font and then tries each replacement face. The state has no lock of its own,
 * so callers have to stay on one thread.
 */
#include "app/category/UIFont+Replacement.h"

#include <map>
#include <mutex>

#include "platform/core/ThreadCheck.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Reset.h"
#include "platform/graphics/Font.h"

namespace Replacement {

namespace {

struct State {
    std::shared_ptr<const Json> dictionary;
    bool replaced = false;
};

// The hook is registered on the first call. When it runs it assigns a fresh State, so the table
// and the replaced flag go together and the next replaceFontMethods hands over a table again.
State& state() {
    static State s;
    static bool hooked = [] {
        core::registerResetHook([] { state() = State{}; });
        return true;
    }();
    (void)hooked;
    return s;
}

// The font table speaks on the log under "UIFont".
void console(core::LogLevel level, const std::string& line) { core::log(level, "UIFont", line); }

// get<std::string>() needs a text, so a table has to pass the checks of setReplacementDictionary
// before it comes here. A JSON null has no entries and gives an empty map.
std::map<std::string, std::string> asTable(const Json& dictionary) {
    std::map<std::string, std::string> table;
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it) table[it.key()] = it.value().get<std::string>();
    return table;
}

}  // namespace

// Works once until a reset clears the flag; later tables reach gfx::Font straight from
// setReplacementDictionary.
void replaceFontMethods() {
    auto& s = state();
    if (s.replaced) return;
    s.replaced = true;
    // The font functions read the platform's table; until now it held none.
    gfx::Font::setReplacementTable(s.dictionary ? asTable(*s.dictionary) : std::map<std::string, std::string>{});
}

core::Status setReplacementDictionary(std::shared_ptr<const Json> dictionary) {
    RL_ASSERT_MAIN_THREAD();
    auto& s = state();
    replaceFontMethods();
    // Compares pointers, not contents: equal tables from two initFontTable calls are both
    // installed. nullptr is let through and clears the table.
    if (dictionary && dictionary == s.dictionary) return {};
    // Every entry is checked before anything changes. A JSON object's keys
    // are always texts; anything else (an array is keyed by numbers) is not
    // a table of names.
    if (dictionary && !dictionary->is_object() && !dictionary->is_null()) {
        console(core::LogLevel::kError, kKeyError);
        return core::Error("UIFont", 1, kKeyError);
    }
    if (dictionary && dictionary->is_object()) {
        for (const auto& [key, value] : dictionary->items()) {
            (void)key;
            if (!value.is_string()) {
                console(core::LogLevel::kError, kValueError);
                return core::Error("UIFont", 2, kValueError);
            }
        }
    }
    s.dictionary = dictionary;
    // nullptr and a JSON null both install an empty map, which ends earlier replacements.
    gfx::Font::setReplacementTable(dictionary && dictionary->is_object() ? asTable(*dictionary)
                                                                         : std::map<std::string, std::string>{});
    if (dictionary && dictionary->is_object()) {
        for (const auto& [key, value] : dictionary->items()) {
            (void)key;
            auto name = value.get<std::string>();
            // Made the way a screen would ask for it, through the table.
            if (!gfx::Font::fontWithName(name, 10)) console(core::LogLevel::kWarning, core::format(kMissingFontWarning, name));
        }
    }
    return {};
}

std::shared_ptr<const Json> replacementDictionary() { return state().dictionary; }

std::shared_ptr<const Json> initFontTable(const std::string& firstPreferredLanguage) {
    // An exact match: any other text, an empty one included, gets the table below. Here plain
    // Helvetica goes to the Light face and Helvetica-Bold to Regular, so bold still differs from
    // plain; the oblique Helvetica names have no entry.
    if (firstPreferredLanguage == "zh-Hans") {
        return std::make_shared<const Json>(Json{
            {"ArialMT", "RLGotham-Book"},
            {"Arial-BoldMT", "RLGotham-Bold"},
            {"Arial-ItalicMT", "RLGotham-BookItalic"},
            {"Arial-BoldItalicMT", "RLGotham-BoldItalic"},
            {"Helvetica", "HiraginoSansGB-Light"},
            {"HelveticaNeue", "HiraginoSansGB-Light"},
            {"Helvetica-Bold", "HiraginoSansGB-Regular"},
            {"HelveticaNeue-Bold", "HiraginoSansGB-Regular"},
        });
    }
    return std::make_shared<const Json>(Json{
        {"ArialMT", "RLGotham-Book"},
        {"Helvetica", "RLGotham-Book"},
        {"HelveticaNeue", "RLGotham-Book"},
        {"Arial-BoldMT", "RLGotham-Bold"},
        {"Helvetica-Bold", "RLGotham-Bold"},
        {"HelveticaNeue-Bold", "RLGotham-Bold"},
        {"Arial-ItalicMT", "RLGotham-BookItalic"},
        {"Helvetica-Oblique", "RLGotham-BookItalic"},
        {"HelveticaNeue-Italic", "RLGotham-BookItalic"},
        {"Arial-BoldItalicMT", "RLGotham-BoldItalic"},
        {"Helvetica-BoldOblique", "RLGotham-BoldItalic"},
        {"HelveticaNeue-BoldItalic", "RLGotham-BoldItalic"},
    });
}

}  // namespace Replacement
