#pragma once
// The app bundle: the resources/ folder of the source tree unless the
// runner or a test points it elsewhere. It answers what the app asks of its
// main bundle: files by name and type, the info values (Info.json, keyed as
// on the phone: "CFBundleShortVersionString", "CFBundleVersion", ...),
// localised texts from strings/<localization>.json, plural forms, and
// images by name with the "@2x" rule.
//
// Broken bundle files never crash and never stop the app: a string table
// or Info.json that is not a JSON object reads as empty, and the problem is
// kept in loadErrors(). Thread-safe; files are read once and cached until
// the root changes or the process state is reset.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Error.h"
#include "platform/core/Format.h"

namespace core {

class Bundle {
public:
    static std::filesystem::path root();
    // Points the bundle at another folder and forgets everything read so far.
    // The generated root is dropped too: a bundle pointed elsewhere is that
    // folder alone.
    static void setRoot(const std::filesystem::path& root);

    // A second folder that pathForResource searches after the root: data
    // files the build generates (offset grid, time-zone database) live in
    // the build tree's resources/ folder, which is the default. nullopt
    // searches the root alone.
    static std::optional<std::filesystem::path> generatedRoot();
    static void setGeneratedRoot(std::optional<std::filesystem::path> root);

    // The file `name`.`type` (no type: `name` as given) in `directory` of the
    // bundle, or, without a directory, at the top or in any top-level folder
    // (data/, images/, ...), as the flat bundle on the phone; the root first,
    // then the generated root. nullopt when it
    // does not exist or the name tries to leave the bundle ("../", "/etc").
    static std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type,
                                                                std::string_view directory = {});

    // The info dictionary (an empty object when Info.json is missing or broken).
    static nlohmann::json infoDictionary();
    // A text value of the info dictionary; "" when missing or not a text.
    static std::string infoString(std::string_view key);
    static std::string shortVersion();  // "CFBundleShortVersionString"
    static std::string build();         // "CFBundleVersion"
    // "CFBundleDevelopmentRegion", "en" when absent: the table used when no
    // preferred language has one.
    static std::string developmentLocalization();
    // Localizations the bundle has: one per strings/<name>.json, sorted.
    static std::vector<std::string> localizations();
    // The localization chosen for the preferred languages: the first
    // language with a table ("en-GB" uses "en", "zh" and "zh-CN" use
    // "zh-Hans", "zh-Hant" does not), else the development localization.
    static std::string currentLocalization();
    // The same choice for a given list of languages.
    static std::string localizationFor(const std::vector<std::string>& languages);

    // The text of `key` in the current localization's table. A key the
    // table lacks gives `defaultValue`, or the key itself when that is empty.
    static std::string localizedString(std::string_view key, std::string_view defaultValue = {});
    // The same in a named localization's table.
    static std::string localizedString(std::string_view key, std::string_view defaultValue,
                                       std::string_view localization);
    // Every key of a localization's table (for checking translations).
    static std::vector<std::string> keys(std::string_view localization);

    // An image file by name: "icon", "icon.png", "icon@2x.png",
    // "images/icon". Without a scale suffix the screen's scale picks the
    // file: on a 2x screen "icon@2x.png" before "icon.png", on a 1x screen
    // the other way round, on a 3x screen "@3x", "@2x", then 1x. A tablet
    // prefers "icon~ipad" variants. Without an extension "png" then "jpg"
    // are tried. Searched in images/ and at the top. The scale is the file's
    // (2 for "@2x"). Decoding is the graphics layer's job.
    //
    // A name the bundle lacks is a fault worth knowing of: it is logged once
    // per name and kept in missedImages(). A caller that probes for a
    // picture it may well lack (a variant before its fallback) passes
    // ImageMiss::Expected, and its miss is neither logged nor kept.
    struct ImageFile {
        std::filesystem::path path;
        double scale = 1;
    };
    enum class ImageMiss { Reported, Expected };
    static std::optional<ImageFile> imageNamed(std::string_view name, ImageMiss miss = ImageMiss::Reported);
    // The names asked for (not probed) that no file answered, each once, in
    // the order first missed; at most kMissedImagesKept (later ones are
    // still logged). Kept until the process state is reset.
    static constexpr size_t kMissedImagesKept = 1000;
    static std::vector<std::string> missedImages();

    // Problems met while reading bundle files since the last reset.
    static std::vector<Error> loadErrors();
};

// The localised text of `key` (the key itself when missing).
std::string localized(std::string_view key);

// A localised format filled safely (see Format.h), e.g.
// localizedFormat("N_PHOTOS", count).
template <typename... Args>
std::string localizedFormat(std::string_view key, const Args&... args) {
    return format(localized(key), args...);
}

// The key of the default table whose integer value is the plural rule of
// the language.
inline constexpr const char* kPluralRuleKey = "JJ_PLURAL_FORM_RULE";

// Picks the form that plural rule `rule` gives `n` from a ";"-separated
// forms text ("%@ day;%@ days") and fills its "%@" with the number in plain
// digits. Rules: 0 one form for every number (Chinese, Japanese, ...);
// 1 two forms, the first for 1 (English, German, ...); 2 two forms, the
// first for 0 and 1 (French). An unknown rule, or a form index beyond the
// forms given, uses the first form. Spaces around forms are dropped.
std::string pluralForm(int rule, uint64_t n, std::string_view forms);
// The form `n` picks, its "%@" filled with `shown` instead: a count written
// short ("12k") still takes the form of the whole number.
std::string pluralForm(int rule, uint64_t n, std::string_view forms, std::string_view shown);
// The same with the current localization's rule (its kPluralRuleKey).
std::string pluralString(uint64_t n, std::string_view forms);
std::string pluralString(uint64_t n, std::string_view forms, std::string_view shown);

}  // namespace core
