/*
 * Looks a city up in a table pairing ICU's English and Simplified Chinese exemplar names; the
 * first lookup made while Chinese is preferred builds the table, and later ones share it
 * read-only.
 */
#include "platform/geo/PlaceNames.h"

#include <unicode/locid.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/tznames.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>

#include "platform/core/Settings.h"

namespace geo {

namespace {

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// English exemplar city of every zone to its Chinese one, read once.
const std::map<std::string, std::string>& chineseZoneCities() {
    // Initialisation of a function-local static runs once even when threads race here, so the
    // reads after it need no lock.
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> names;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::TimeZoneNames> english(icu::TimeZoneNames::createInstance(icu::Locale::getEnglish(), status));
        std::unique_ptr<icu::TimeZoneNames> chinese(
            icu::TimeZoneNames::createInstance(icu::Locale::getSimplifiedChinese(), status));
        std::unique_ptr<icu::StringEnumeration> zones(icu::TimeZone::createEnumeration(status));
        // ICU calls do nothing once status holds a failure, so one check covers all three. The
        // empty table returned here stays for the life of the process.
        if (U_FAILURE(status) || !english || !chinese || !zones) return names;
        while (const icu::UnicodeString* zone = zones->snext(status)) {
            if (U_FAILURE(status)) break;
            icu::UnicodeString en, zh;
            english->getExemplarLocationName(*zone, en);
            chinese->getExemplarLocationName(*zone, zh);
            // Equal names can be skipped because a failed lookup returns the English name anyway.
            if (en.isEmpty() || zh.isEmpty() || en == zh) continue;
            // emplace keeps the first entry when two zones share an English name.
            names.emplace(utf8(en), utf8(zh));
        }
        return names;
    }();
    return table;
}

}  // namespace

std::string localPlaceName(const std::string& english) {
    if (!core::prefersChinese()) return english;
    const auto& table = chineseZoneCities();
    const auto found = table.find(english);
    return found == table.end() ? english : found->second;
}

}  // namespace geo
