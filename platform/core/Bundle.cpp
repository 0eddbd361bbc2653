/*
 * Answers lookups of files, info values, translated texts, pictures and plural forms from a
 * resources folder. What has been read sits in one State behind one mutex and is filled on first
 * use. Helpers whose names end in Locked expect the caller to hold that mutex; the public methods
 * take it once and then call them. The mutex is not recursive, so code that holds it must not call
 * a public method. The searches for files and pictures fetch the roots under the lock and probe
 * the disk without it.
 */
#include "platform/core/Bundle.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Reset.h"
#include "platform/core/Settings.h"
#include "platform/core/Strings.h"

#ifndef RL_RESOURCES_DIR
#define RL_RESOURCES_DIR "resources"
#endif
#ifndef RL_GENERATED_RESOURCES_DIR
#define RL_GENERATED_RESOURCES_DIR ""
#endif

namespace core {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

// An unset optional means "not read yet", which differs from "read and found empty". The struct is
// replaced as a whole when the root changes, so nothing cached from the old folder can survive.
struct State {
    std::optional<fs::path> root;
    // Three cases: unset, set to a folder, and set to nullopt, which means that no second folder
    // is searched.
    std::optional<std::optional<fs::path>> generated;  // unset: the build's default
    std::optional<Json> info;
    std::optional<std::vector<std::string>> localizations;
    // Also holds empty tables for localizations without a usable file, so a failed read is neither
    // repeated nor reported twice.
    std::map<std::string, Table, std::less<>> tables;
    std::vector<Error> errors;
};

// Pictures asked for by name that the bundle lacks (see missedImages).
struct MissedImages {
    // Holds the missed names past the limit of inOrder too, so that those also are logged just
    // once.
    std::set<std::string, std::less<>> names;
    std::vector<std::string> inOrder;
};

std::mutex gBundleMutex;
State gState;
MissedImages gMissedImages;

// Runs during static initialisation. It stands below the mutex and the states because variables of
// one source file are initialised in order, and the hook uses all three.
const bool gBundleResetRegistered = [] {
    registerResetHook([] {
        std::lock_guard lock(gBundleMutex);
        gState = State{};
        gMissedImages = MissedImages{};
    });
    return true;
}();

fs::path rootLocked() { return gState.root ? *gState.root : fs::path(RL_RESOURCES_DIR); }

// A value that was set wins, even when it is nullopt. An empty default must not become a search
// base: joined with a name it would give a path relative to the working directory.
std::optional<fs::path> generatedLocked() {
    if (gState.generated) return *gState.generated;
    const fs::path def(RL_GENERATED_RESOURCES_DIR);
    if (def.empty()) return std::nullopt;
    return def;
}

// Writes to gState, so the caller must hold the mutex; the same then goes for readObject, which
// reports through it.
void addError(std::string message) { gState.errors.emplace_back("core.bundle", 1, std::move(message)); }

// A relative name that stays inside the bundle.
bool isSafeRelative(std::string_view name) {
    // System calls end a path at the first null byte, so the name checked here and the file opened
    // could otherwise differ.
    if (name.find('\0') != std::string_view::npos) return false;
    fs::path p{std::string(name)};
    if (p.is_absolute() || p.has_root_name()) return false;
    // Whole path parts are compared: "a..b" passes, "a/../b" does not. An empty name passes as
    // well, so callers that need a name test for that themselves.
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

// Reads a JSON object file; a missing file is quietly empty, a broken one
// empty with an error.
Json readObject(const fs::path& path, const std::string& label) {
    auto text = readText(path);
    if (!text) return Json::object();
    auto parsed = parseJson(*text);
    if (!parsed.ok()) {
        addError(label + " is not valid JSON: " + parsed.error().message);
        return Json::object();
    }
    if (!parsed->is_object()) {
        addError(label + " is not a JSON object");
        return Json::object();
    }
    // The move is needed because the object lives inside the parse result; a plain return would
    // copy the whole tree.
    return std::move(*parsed);
}

const Json& infoLocked() {
    // An empty result is cached too, so a broken Info.json adds its error once and not at each
    // question.
    if (!gState.info) gState.info = readObject(rootLocked() / "Info.json", "Info.json");
    return *gState.info;
}

const std::vector<std::string>& localizationsLocked() {
    if (!gState.localizations) {
        std::vector<std::string> names;
        for (const auto& file : listDirectory(rootLocked() / "strings")) {
            // The size test leaves out a file called just ".json", which would give a localization
            // without a name. "zh-Hans.json" has 12 characters and gives the first 7, "zh-Hans".
            if (file.size() > 5 && file.compare(file.size() - 5, 5, ".json") == 0) names.push_back(file.substr(0, file.size() - 5));
        }
        // localizationForLocked takes the first table that fits, so sorting makes its choice
        // independent of the order in which the directory is listed.
        std::sort(names.begin(), names.end());
        gState.localizations = std::move(names);
    }
    return *gState.localizations;
}

const Table& tableLocked(std::string_view localization) {
    if (auto it = gState.tables.find(localization); it != gState.tables.end()) return it->second;
    Table table;
    // A name that is empty or leaves the folder gets an empty table without an error, and lookups
    // in it then fall back as for a missing key.
    if (isSafeRelative(localization) && !localization.empty()) {
        const std::string label = "strings/" + std::string(localization) + ".json";
        Json json = readObject(rootLocked() / "strings" / (std::string(localization) + ".json"), label);
        for (auto& [key, value] : json.items()) {
            if (value.is_string()) {
                table[key] = value.get<std::string>();
            } else if (value.is_number()) {
                // Numbers are accepted as texts, which lets a table give its plural rule as a bare
                // number.
                table[key] = toString(&value);
            } else {
                addError(label + ": the value of \"" + key + "\" is not a text");
            }
        }
    }
    // References into a std::map stay valid when other entries are added, but not when gState is
    // replaced. Callers must therefore be done with the table before they release the lock.
    return gState.tables.emplace(std::string(localization), std::move(table)).first->second;
}

std::string developmentLocked() {
    std::string dev = stringValue(infoLocked(), "CFBundleDevelopmentRegion");
    return dev.empty() ? "en" : dev;
}

struct LanguageTag {
    std::string language;
    std::string script;
    std::string region;
};

// Splits a language tag by the length of its parts: "zh_Hant_TW" gives "zh", "Hant" and "TW", and
// "zh-TW" leaves the script empty. Parts of other lengths are ignored, and the first script and
// the first region win.
LanguageTag parseTag(std::string_view tag) {
    LanguageTag t;
    auto parts = split(replaceAll(tag, "_", "-"), "-");
    t.language = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) {
        const auto& p = parts[i];
        if (p.size() == 4 && t.script.empty()) {
            t.script = p;
        } else if ((p.size() == 2 || p.size() == 3) && t.region.empty()) {
            t.region = p;
        }
    }
    t.language = asciiLowercase(t.language);
    return t;
}

// Chinese without a script means simplified, except in Taiwan, Hong Kong and Macao.
std::string impliedScript(const LanguageTag& t) {
    if (!t.script.empty() || t.language != "zh") return t.script;
    return (t.region == "TW" || t.region == "HK" || t.region == "MO") ? "Hant" : "Hans";
}

std::string localizationForLocked(const std::vector<std::string>& languages) {
    const auto& available = localizationsLocked();
    // The order of the languages outranks the quality of the match: a near match for the first
    // language beats an exact one for the second.
    for (const auto& lang : languages) {
        if (std::find(available.begin(), available.end(), lang) != available.end()) return lang;
        const LanguageTag want = parseTag(lang);
        for (const auto& loc : available) {
            const LanguageTag have = parseTag(loc);
            if (have.language != want.language) continue;
            // A table without a script serves any reader of the language. "zh-TW" implies "Hant"
            // and so passes over "zh-Hans". Regions are not compared, so "en-AU" can get an
            // "en-GB" table.
            if (!have.script.empty() && have.script != impliedScript(want)) continue;
            return loc;
        }
    }
    std::string dev = developmentLocked();
    // With no tables at all the development name is still returned, and lookups then yield their
    // default or the key. The first table serves only when others exist but the development one
    // does not.
    if (available.empty() || std::find(available.begin(), available.end(), dev) != available.end()) return dev;
    return available.front();
}

std::string lookupLocked(std::string_view key, std::string_view defaultValue, std::string_view localization) {
    const Table& table = tableLocked(localization);
    // A key that is present with an empty text returns that empty text; the fallback is for absent
    // keys.
    if (auto it = table.find(key); it != table.end()) return it->second;
    return std::string(defaultValue.empty() ? key : defaultValue);
}

std::optional<fs::path> existingFile(const fs::path& p) {
    std::error_code ec;
    // The overload with an error code does not throw: a path that cannot be examined counts as
    // missing.
    if (fs::exists(p, ec)) return p;
    return std::nullopt;
}

}  // namespace

fs::path Bundle::root() {
    std::lock_guard lock(gBundleMutex);
    return rootLocked();
}

void Bundle::setRoot(const fs::path& root) {
    std::lock_guard lock(gBundleMutex);
    gState = State{};
    gState.root = root;
    // Sets the outer optional with nothing inside. Left unset, as the fresh State has it, the
    // build's generated folder would be searched along with the new root.
    gState.generated = std::optional<fs::path>();
}

std::optional<fs::path> Bundle::generatedRoot() {
    std::lock_guard lock(gBundleMutex);
    return generatedLocked();
}

void Bundle::setGeneratedRoot(std::optional<fs::path> root) {
    std::lock_guard lock(gBundleMutex);
    // No cache is dropped here, since the info values and the string tables are read from the root
    // alone.
    gState.generated = std::move(root);
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view type, std::string_view directory) {
    if (!type.empty() && type.front() == '.') type.remove_prefix(1);
    std::string file(name);
    if (!type.empty()) file += "." + std::string(type);
    if (name.empty() || !isSafeRelative(file) || !isSafeRelative(directory)) return std::nullopt;
    // root() and generatedRoot() each take the lock, so this method must not be called with it
    // held.
    std::vector<fs::path> bases{root()};
    if (auto generated = generatedRoot()) bases.push_back(*generated);
    for (const auto& base : bases) {
        if (!directory.empty()) {
            if (auto hit = existingFile(base / std::string(directory) / file)) return hit;
            continue;
        }
        if (auto top = existingFile(base / file)) return top;
        // Looks one level deep and no further. A file at the top of a base wins over one of the
        // same name in a folder.
        for (const auto& folder : listDirectory(base)) {
            if (!isDirectory(base / folder)) continue;
            if (auto hit = existingFile(base / folder / file)) return hit;
        }
    }
    return std::nullopt;
}

Json Bundle::infoDictionary() {
    std::lock_guard lock(gBundleMutex);
    return infoLocked();
}

std::string Bundle::infoString(std::string_view key) {
    std::lock_guard lock(gBundleMutex);
    const Json* v = field(infoLocked(), key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

std::string Bundle::shortVersion() { return infoString("CFBundleShortVersionString"); }

std::string Bundle::build() { return infoString("CFBundleVersion"); }

std::string Bundle::developmentLocalization() {
    std::lock_guard lock(gBundleMutex);
    return developmentLocked();
}

std::vector<std::string> Bundle::localizations() {
    std::lock_guard lock(gBundleMutex);
    return localizationsLocked();
}

std::string Bundle::currentLocalization() { return localizationFor(preferredLanguages()); }

std::string Bundle::localizationFor(const std::vector<std::string>& languages) {
    std::lock_guard lock(gBundleMutex);
    return localizationForLocked(languages);
}

std::string Bundle::localizedString(std::string_view key, std::string_view defaultValue) {
    // Fetched before locking, so that code outside the bundle does not run under the mutex. The
    // choice and the lookup then share one lock and see the same root.
    const auto languages = preferredLanguages();
    std::lock_guard lock(gBundleMutex);
    return lookupLocked(key, defaultValue, localizationForLocked(languages));
}

std::string Bundle::localizedString(std::string_view key, std::string_view defaultValue, std::string_view localization) {
    std::lock_guard lock(gBundleMutex);
    return lookupLocked(key, defaultValue, localization);
}

std::vector<std::string> Bundle::keys(std::string_view localization) {
    std::lock_guard lock(gBundleMutex);
    std::vector<std::string> out;
    for (const auto& [key, value] : tableLocked(localization)) out.push_back(key);
    return out;
}

namespace {

// Each name once: logged when first missed, kept while there is room.
void noteMissedImage(std::string_view name) {
    {
        std::lock_guard lock(gBundleMutex);
        if (!gMissedImages.names.emplace(name).second) return;
        if (gMissedImages.inOrder.size() < Bundle::kMissedImagesKept) gMissedImages.inOrder.emplace_back(name);
    }
    // Logged after the lock is released, so the logger may take its time or use the bundle without
    // blocking it.
    logWarning("bundle", "no picture named \"" + std::string(name) + "\" in the bundle");
}

// Takes the name apart from its end, then tries the variants in order of preference.
// "images/icon@2x~ipad.png" gives folder "images", extension "png", device "~ipad", scale 2 and
// file "icon". The device must come off before the scale, because it stands after it.
std::optional<Bundle::ImageFile> findImageFile(std::string_view name) {
    if (name.empty() || !isSafeRelative(name)) return std::nullopt;
    std::string folder;
    std::string file(name);
    if (auto slash = file.rfind('/'); slash != std::string::npos) {
        folder = file.substr(0, slash);
        file = file.substr(slash + 1);
    }
    std::vector<std::string> extensions = {"png", "jpg"};
    if (auto dot = file.rfind('.'); dot != std::string::npos && dot > 0) {
        std::string ext = file.substr(dot + 1);
        const std::string lower = asciiLowercase(ext);
        // Another ending stays part of the name: "v1.2" is looked up as "v1.2.png". A known one is
        // kept in its given case and is then the only one tried.
        if (lower == "png" || lower == "jpg" || lower == "jpeg" || lower == "gif") {
            extensions = {ext};
            file.resize(dot);
        }
    }
    if (file.empty()) return std::nullopt;

    // A device modifier written in the name ("x~ipad") is taken as given.
    std::string device;
    if (auto tilde = file.rfind('~'); tilde != std::string::npos) {
        device = file.substr(tilde);
        file.resize(tilde);
    }
    std::vector<std::pair<std::string, double>> scales;
    auto explicitScale = [&](const char* suffix, double scale) {
        // The size test keeps a file called just "@2x" from losing its whole name. A written scale
        // replaces the list, so no other scale is tried.
        if (file.size() > 3 && file.compare(file.size() - 3, 3, suffix) == 0) {
            file.resize(file.size() - 3);
            scales = {{suffix, scale}};
            return true;
        }
        return false;
    };
    if (!explicitScale("@2x", 2) && !explicitScale("@3x", 3)) {
        const double screen = Device::screenScale();
        if (screen >= 3) {
            scales = {{"@3x", 3}, {"@2x", 2}, {"", 1}};
        } else if (screen >= 2) {
            scales = {{"@2x", 2}, {"", 1}};
        } else {
            scales = {{"", 1}, {"@2x", 2}};
        }
    }
    std::vector<std::string> devices;
    if (!device.empty()) {
        devices = {device};
    } else {
        if (Device::isPad()) devices.push_back("~ipad");
        // A tablet falls back to the plain name, whereas a device written in the name has no
        // fallback.
        devices.push_back("");
    }
    const fs::path base = Bundle::root();
    std::vector<fs::path> dirs;
    if (!folder.empty()) {
        dirs = {base / folder};
    } else {
        dirs = {base / "images", base};
    }
    for (const auto& dir : dirs) {
        for (const auto& dev : devices) {
            for (const auto& [suffix, scale] : scales) {
                for (const auto& ext : extensions) {
                    fs::path candidate = dir / (file + suffix + dev + "." + ext);
                    std::error_code ec;
                    if (fs::is_regular_file(candidate, ec)) return Bundle::ImageFile{candidate, scale};
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Bundle::ImageFile> Bundle::imageNamed(std::string_view name, ImageMiss miss) {
    auto file = findImageFile(name);
    // Asking for no name at all is asking for no picture.
    if (!file && miss == ImageMiss::Reported && !name.empty()) noteMissedImage(name);
    return file;
}

std::vector<std::string> Bundle::missedImages() {
    std::lock_guard lock(gBundleMutex);
    return gMissedImages.inOrder;
}

std::vector<Error> Bundle::loadErrors() {
    std::lock_guard lock(gBundleMutex);
    return gState.errors;
}

std::string localized(std::string_view key) { return Bundle::localizedString(key); }

namespace {

// For n = 0, rule 1 picks the second form and rule 2 the first. With a single form given, rule 1
// and n = 2 ask for index 1, which does not exist, and get form 0.
std::string chosenForm(int rule, uint64_t n, std::string_view forms) {
    size_t index = 0;
    switch (rule) {
        case 1: index = n == 1 ? 0 : 1; break;
        case 2: index = n <= 1 ? 0 : 1; break;
        default: index = 0; break;
    }
    auto parts = split(forms, ";");
    return trimSpacesAndTabs(index < parts.size() ? parts[index] : parts[0]);
}

// Read anew on each call, so a change of language or root takes effect at once.
int currentPluralRule() { return intValue(localized(kPluralRuleKey)); }

}  // namespace

std::string pluralForm(int rule, uint64_t n, std::string_view forms) {
    // Forms come from translations: render safely, a form without "%@" is fine.
    return formatChecked(chosenForm(rule, n, forms), {FormatArg(n)}).text;
}

std::string pluralForm(int rule, uint64_t n, std::string_view forms, std::string_view shown) {
    return formatChecked(chosenForm(rule, n, forms), {FormatArg(std::string(shown))}).text;
}

std::string pluralString(uint64_t n, std::string_view forms) { return pluralForm(currentPluralRule(), n, forms); }

std::string pluralString(uint64_t n, std::string_view forms, std::string_view shown) {
    return pluralForm(currentPluralRule(), n, forms, shown);
}

}  // namespace core
