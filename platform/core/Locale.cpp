/*
 * Turns locale identifiers and language tags into Locale values and picks the current one. An
 * override guarded by a mutex wins; without one, each call derives the locale anew from the
 * current language through ICU. The reset hook drops the override, and the dateicu helpers bridge
 * to ICU's types.
 */
#include "platform/core/Locale.h"

#include <mutex>

#include "platform/core/DateIcu.h"
#include "platform/core/Reset.h"
#include "platform/core/Settings.h"

namespace core {

namespace {

std::mutex gLocaleMutex;
std::optional<Locale> gCurrentOverride;

// Initialising this constant is what registers the hook; its value carries no information.
const bool gLocaleResetRegistered = [] {
    registerResetHook([] {
        std::lock_guard lock(gLocaleMutex);
        gCurrentOverride.reset();
    });
    return true;
}();

std::string normalised(std::string_view identifier) {
    std::string id(identifier);
    for (char& c : id)
        if (c == '-') c = '_';
    return id;
}

}  // namespace

// Equality compares identifiers as text, so separators are unified here; letter case is kept.
Locale::Locale(std::string_view identifier) : identifier_(normalised(identifier)) {}

Locale Locale::currentLocale() {
    {
        // The lock covers only copying the override and is released before the language lookup.
        std::lock_guard lock(gLocaleMutex);
        if (gCurrentOverride) return *gCurrentOverride;
    }
    return localeForLanguage(currentLanguage());
}

void Locale::setCurrentLocale(std::optional<Locale> locale) {
    std::lock_guard lock(gLocaleMutex);
    gCurrentOverride = std::move(locale);
}

std::vector<std::string> Locale::preferredLanguages() { return core::preferredLanguages(); }

Locale Locale::localeForLanguage(std::string_view language) {
    std::string tag(language);
    for (char& c : tag)
        if (c == '_') c = '-';
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale given = icu::Locale::forLanguageTag(tag, status);
    // A tag that parses but names no language, such as "und", also falls back to en_US.
    if (U_FAILURE(status) || given.isBogus() || !*given.getLanguage()) return Locale("en_US");
    icu::Locale full = given;
    full.addLikelySubtags(status);  // "zh-Hant" -> zh_Hant_TW, "en" -> en_Latn_US
    if (U_FAILURE(status)) full = given;
    // The script is dropped: "zh-Hans" expands to zh_Hans_CN and yields "zh_CN".
    std::string id = full.getLanguage();
    if (*full.getCountry()) id += std::string("_") + full.getCountry();
    return Locale(id);
}

std::string Locale::languageCode() const { return icu::Locale(identifier_.c_str()).getLanguage(); }

std::string Locale::countryCode() const { return icu::Locale(identifier_.c_str()).getCountry(); }

namespace dateicu {

icu::UnicodeString toUnicode(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::Locale toIcu(const Locale& locale) { return icu::Locale(locale.localeIdentifier().c_str()); }

}  // namespace dateicu
}  // namespace core
