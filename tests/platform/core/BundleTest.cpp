/*
 * Tests how Bundle finds and reads string tables, info values, resource files and images, along
 * with the format and plural helpers that use those tables. BundleTest builds a small bundle in a
 * temporary home, while MainBundleTest reads the source tree's resources and checks that the two
 * language tables agree with each other and with the keys named in the code. The root, the
 * preferred languages and the device settings are process-wide. Info values are kept once read, so
 * tests that rewrite bundle files call setRoot again before they look anything up.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/Bundle.h"
#include "tests/support/LogCapture.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/core/Strings.h"
#include "tests/support/TempHome.h"

namespace fs = std::filesystem;
using core::Bundle;

namespace {

// The parent folders are made first because ofstream does not create them. Binary mode keeps the
// bytes exactly as given, and the temporary stream closes at the end of the statement, so the text
// is on disk before the next lookup.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Matches a part of the message, so a test need not know the full path or the parser's own
// wording. The errors are held in one local list, so begin and end belong to the same container.
bool anyErrorMentions(const std::string& part) {
    auto errors = Bundle::loadErrors();
    return std::any_of(errors.begin(), errors.end(), [&](const core::Error& e) { return e.message.find(part) != std::string::npos; });
}

// Keys an object of a JSON text defines more than once: the parser keeps the
// last silently, so a second definition hides the first.
class RepeatedKeys : public nlohmann::json_sax<nlohmann::json> {
public:
    // Gets one entry per extra definition: a key defined three times in one object is listed
    // twice.
    std::vector<std::string> repeated;
    // Set on a syntax error. The parse stops there, so the repeated keys found by then cover just
    // the text before the error.
    bool broken = false;

    // The value events have nothing to record, but they must return true, since false would make
    // the parser stop.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // A new object starts with its own empty set, so equal names in different objects are no
    // repeat: {"a":{"x":1},"b":{"x":2}} reports nothing.
    bool start_object(std::size_t) override {
        seen_.emplace_back();
        return true;
    }
    // insert tells in its second value whether the key was new. The parser reports a key only
    // inside an open object, so seen_ is not empty here.
    bool key(string_t& key) override {
        if (!seen_.back().insert(key).second) repeated.push_back(key);
        return true;
    }
    // Drops the closed object's keys, so that the keys that follow are compared with those of the
    // enclosing object again.
    bool end_object() override {
        seen_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // The parser calls this instead of throwing, and returning false makes sax_parse return false
    // as well.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        broken = true;
        return false;
    }

private:
    // A stack with one set of keys for each object still open, the innermost last.
    std::vector<std::set<std::string>> seen_;
};

// Literal keys the code looks up (localized("KEY"), localizedFormat("KEY", ...)),
// with the file and line naming them; keys built at run time are not seen.
std::vector<std::pair<std::string, std::string>> literalKeysIn(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        std::string line;
        // Numbering starts at 1 as in an editor, and the count also advances for lines skipped by
        // continue, so the reported place stays right.
        for (int number = 1; std::getline(in, line); ++number) {
            // Skips lines that are nothing but a comment. A call named in a comment after code on
            // the same line is still picked up.
            if (core::trimWhitespace(line).rfind("//", 0) == 0) continue;
            // The opening quote is part of each pattern, so a call that passes a variable does not
            // match. The bracket right after the name keeps the first pattern from matching inside
            // localizedFormat.
            for (const std::string call : {"localized(\"", "localizedFormat(\"", "localizedString(\""}) {
                // Moves on by one character after a hit, so several lookups on one line are found,
                // and the continue below goes on to the next one.
                for (size_t at = line.find(call); at != std::string::npos; at = line.find(call, at + 1)) {
                    // In localized("OK") start is the position of the O and end that of the
                    // closing quote, which gives the key OK.
                    const size_t start = at + call.size(), end = line.find('"', start);
                    // Accepts a literal only when a bracket or comma follows at once. In
                    // localized("A_" + name) a space follows the quote, so this first piece of a
                    // longer key is left out, as is a literal that ends its line.
                    if (end == std::string::npos || end + 1 >= line.size() || (line[end + 1] != ')' && line[end + 1] != ','))
                        continue;
                    found.emplace_back(line.substr(start, end - start),
                                       entry.path().lexically_relative(rltest::sourceDir()).string() + ":" +
                                           std::to_string(number));
                }
            }
        }
    }
    return found;
}

// A small bundle of our own in the test's home.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = home.root() / "Bundle";
        // Count is a number on purpose: it lets a test ask for an info value that exists but is
        // not a text.
        writeFile(root / "Info.json",
                  R"({"CFBundleShortVersionString": "2.5", "CFBundleVersion": "250", "CFBundleDevelopmentRegion": "en", "Count": 3})");
        writeFile(root / "strings/en.json", R"({
            "JJ_PLURAL_FORM_RULE": "1",
            "GOT_IT": "Got it",
            "N_PHOTOS": "%d photos",
            "N_DAYS_PLURAL": "%@ day;%@ days",
            "TWO_NAMES": "%@ and %@"
        })");
        // Differs from the English table in more than words: it has rule 0 with a single plural
        // form, and TWO_NAMES takes its arguments in reverse order by number.
        writeFile(root / "strings/zh-Hans.json", R"({
            "JJ_PLURAL_FORM_RULE": "0",
            "GOT_IT": "知道了",
            "N_PHOTOS": "%d张照片",
            "N_DAYS_PLURAL": "%@天",
            "TWO_NAMES": "%2$@和%1$@"
        })");
        // Comes after the files are written, so that whatever Bundle reads from this root is
        // already there.
        Bundle::setRoot(root);
    }
    rltest::TempHome home;
    fs::path root;
};

}  // namespace

TEST_F(BundleTest, LooksUpTextsInThePreferredLanguageWithTheKeyAsFallback) {
    core::setPreferredLanguages({"en"});
    EXPECT_EQ(core::localized("GOT_IT"), "Got it");
    // Without a default a missing key is its own answer; with one, as in the next check, the
    // default is returned.
    EXPECT_EQ(core::localized("NO_SUCH_KEY"), "NO_SUCH_KEY");
    EXPECT_EQ(Bundle::localizedString("NO_SUCH_KEY", "Fallback"), "Fallback");
    EXPECT_EQ(Bundle::localizedString("GOT_IT", "Fallback"), "Got it");
    EXPECT_EQ(core::localizedFormat("N_PHOTOS", 3), "3 photos");

    core::setPreferredLanguages({"zh-Hans", "en"});
    EXPECT_EQ(core::localized("GOT_IT"), "知道了");
    EXPECT_EQ(core::localized("NO_SUCH_KEY"), "NO_SUCH_KEY");
    EXPECT_EQ(core::localizedFormat("N_PHOTOS", 3), "3张照片");
    // The numbered placeholders decide the order: %2$@ takes "Bo" and stands first, %1$@ takes
    // "Ann".
    EXPECT_EQ(core::localizedFormat("TWO_NAMES", "Ann", "Bo"), "Bo和Ann");
    // The third argument names the table to read, which here wins over the preferred zh-Hans.
    EXPECT_EQ(Bundle::localizedString("GOT_IT", "", "en"), "Got it");
    EXPECT_TRUE(Bundle::loadErrors().empty());
}

TEST_F(BundleTest, ChoosesTheLocalizationForThePreferredLanguages) {
    EXPECT_EQ(Bundle::localizations(), (std::vector<std::string>{"en", "zh-Hans"}));
    struct Case { std::vector<std::string> languages; std::string chosen; };
    // A region is dropped when its language has a table, so en-GB gives en. Plain zh and zh-CN go
    // to zh-Hans, but zh-TW and zh-Hant do not. Languages are tried in order, so zh-Hant followed
    // by zh-Hans gives the second, and a list without a match ends at the development region, en.
    const std::vector<Case> cases = {
        {{"en"}, "en"},
        {{"zh-Hans"}, "zh-Hans"},
        {{"en-GB"}, "en"},
        {{"zh-Hans-CN"}, "zh-Hans"},
        {{"zh"}, "zh-Hans"},
        {{"zh-CN"}, "zh-Hans"},
        {{"zh_CN"}, "zh-Hans"},
        {{"zh-TW"}, "en"},
        {{"zh-Hant"}, "en"},
        {{"zh-Hant", "zh-Hans"}, "zh-Hans"},
        {{"fr", "de"}, "en"},
        {{}, "en"},
        {{""}, "en"},
    };
    for (const auto& c : cases) {
        // The empty list has no first element to print, so it needs a label of its own.
        EXPECT_EQ(Bundle::localizationFor(c.languages), c.chosen) << (c.languages.empty() ? "(none)" : c.languages[0]);
    }
    core::setPreferredLanguages({"zh-Hant", "en"});
    EXPECT_EQ(Bundle::currentLocalization(), "en");
    EXPECT_EQ(core::localized("GOT_IT"), "Got it");
}

TEST_F(BundleTest, BrokenStringTablesReadAsEmptyWithAnError) {
    struct Case { std::string name, content, errorPart; };
    // The binary content passes its length because it holds a zero byte, which would otherwise end
    // the string after two bytes.
    const std::vector<Case> cases = {
        {"truncated", R"({"GOT_IT": "Got)", "strings/truncated.json is not valid JSON"},
        {"empty", "", "strings/empty.json is not valid JSON"},
        {"array", R"(["GOT_IT", "Got it"])", "strings/array.json is not a JSON object"},
        {"binary", std::string("\xFF\xFE\0\x01", 4), "strings/binary.json is not valid JSON"},
    };
    for (const auto& c : cases) {
        writeFile(root / "strings" / (c.name + ".json"), c.content);
        Bundle::setRoot(root);
        // The third argument reads the broken table directly. It counts as a table without keys,
        // so the key itself comes back.
        EXPECT_EQ(Bundle::localizedString("GOT_IT", "", c.name), "GOT_IT") << c.name;
        EXPECT_TRUE(anyErrorMentions(c.errorPart)) << c.name;
    }

    // Values that are not texts are skipped one by one; numbers are kept as text.
    writeFile(root / "strings/en.json", R"({"GOT_IT": {"x": 1}, "OK": "OK!", "JJ_PLURAL_FORM_RULE": 1, "NIL": null})");
    Bundle::setRoot(root);
    core::setPreferredLanguages({"en"});
    EXPECT_EQ(core::localized("GOT_IT"), "GOT_IT");
    EXPECT_EQ(core::localized("OK"), "OK!");
    EXPECT_EQ(core::localized("JJ_PLURAL_FORM_RULE"), "1");
    // A null is skipped like a missing entry, so the key is returned, while the number 1 above is
    // turned into the text "1".
    EXPECT_EQ(core::localized("NIL"), "NIL");
    EXPECT_TRUE(anyErrorMentions("\"GOT_IT\" is not a text"));
    EXPECT_TRUE(anyErrorMentions("\"NIL\" is not a text"));
}

TEST_F(BundleTest, ABundleWithoutTablesOrInfoStillAnswers) {
    Bundle::setRoot(home.root() / "NoSuchBundle");
    EXPECT_TRUE(Bundle::localizations().empty());
    // With neither an info file nor tables to choose from, the answer is still a language code and
    // not an empty text.
    EXPECT_EQ(Bundle::currentLocalization(), "en");
    EXPECT_EQ(core::localized("GOT_IT"), "GOT_IT");
    EXPECT_EQ(Bundle::shortVersion(), "");
    EXPECT_EQ(Bundle::pathForResource("Info", "json"), std::nullopt);
    EXPECT_EQ(Bundle::imageNamed("icon"), std::nullopt);
    EXPECT_TRUE(Bundle::loadErrors().empty());  // missing is not broken
}

TEST_F(BundleTest, InfoValuesAndABrokenInfoFile) {
    EXPECT_EQ(Bundle::shortVersion(), "2.5");
    EXPECT_EQ(Bundle::build(), "250");
    EXPECT_EQ(Bundle::developmentLocalization(), "en");
    EXPECT_EQ(Bundle::infoString("Count"), "");  // not a text
    // The default passed is 0, so getting 3 shows that the number was read from the file.
    EXPECT_EQ(Bundle::infoDictionary().value("Count", 0), 3);

    writeFile(root / "Info.json", R"({"CFBundleShortVersionString": "2.)");
    EXPECT_EQ(Bundle::shortVersion(), "2.5");  // read once, kept until the root changes
    Bundle::setRoot(root);
    EXPECT_EQ(Bundle::shortVersion(), "");
    // A broken info file has to give an empty object and not a null value, because looking up a
    // value with a default throws on anything but an object.
    EXPECT_TRUE(Bundle::infoDictionary().is_object());
    EXPECT_TRUE(anyErrorMentions("Info.json is not valid JSON"));

    // Another development region decides where unknown languages go.
    writeFile(root / "Info.json", R"({"CFBundleDevelopmentRegion": "zh-Hans"})");
    Bundle::setRoot(root);
    EXPECT_EQ(Bundle::localizationFor({"fr"}), "zh-Hans");
}

TEST_F(BundleTest, FindsResourcesByNameAndTypeInsideTheBundleOnly) {
    writeFile(root / "data/timezone.sqlite", "db");
    writeFile(root / "data/world_map.mbtiles", "tiles");
    writeFile(root / "localcache", "cache");
    // This file lies beside the bundle folder, so the escaping names below point at something that
    // exists and must be refused, not just missed.
    writeFile(home.root() / "secret.txt", "outside");
    struct Case { std::string name, type, directory; std::optional<fs::path> found; };
    // The type works with or without its dot. Without a directory the lookup covers both the root
    // and data; with one, that folder decides, so timezone is not found under strings.
    const std::vector<Case> cases = {
        {"timezone", "sqlite", "", root / "data/timezone.sqlite"},
        {"timezone", ".sqlite", "", root / "data/timezone.sqlite"},
        {"world_map", "mbtiles", "data", root / "data/world_map.mbtiles"},
        {"localcache", "", "", root / "localcache"},
        {"Info", "json", "", root / "Info.json"},
        {"en", "json", "strings", root / "strings/en.json"},
        {"timezone", "sqlite", "strings", std::nullopt},
        {"missing", "png", "", std::nullopt},
        {"", "", "", std::nullopt},
        {"../secret", "txt", "", std::nullopt},
        {"secret", "txt", "..", std::nullopt},
        {(home.root() / "secret").string(), "txt", "", std::nullopt},
        {"a/../../secret", "txt", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Bundle::pathForResource(c.name, c.type, c.directory), c.found) << c.name << "." << c.type << " in " << c.directory;
    }
}

TEST_F(BundleTest, ImagesFollowTheScaleAndDeviceRules) {
    for (const char* f : {"icon.png", "icon@2x.png", "icon@3x.png", "only1x.png", "only2x@2x.png", "pad.png", "pad@2x.png",
                          "pad~ipad.png", "pad@2x~ipad.png", "photo.jpg", "account_login-568h@2x.png", "Both.PNG"}) {
        // The content is no real picture: the lookup goes by file names alone and does not decode
        // anything.
        writeFile(root / "images" / f, "x");
    }
    writeFile(root / "top.png", "x");
    writeFile(root / "flags/cn@2x.png", "x");
    struct Case {
        double scale;
        core::Idiom idiom;
        std::string name;
        std::optional<std::string> file;
        // The scale carried by the chosen file's name, which can differ from the screen's: only2x
        // on a scale 1 screen still gives 2.
        double fileScale;
    };
    using core::Idiom;
    // The file for the screen's scale comes first, and another scale is taken when there is none.
    // A name that already has @2x keeps it, even at scale 1. On a pad the ~ipad file wins over the
    // plain one, and icon, which has no such file, falls back to the plain file.
    const std::vector<Case> cases = {
        {2, Idiom::Phone, "icon", "images/icon@2x.png", 2},
        {1, Idiom::Phone, "icon", "images/icon.png", 1},
        {3, Idiom::Phone, "icon", "images/icon@3x.png", 3},
        {2, Idiom::Phone, "icon.png", "images/icon@2x.png", 2},
        {1, Idiom::Phone, "icon@2x.png", "images/icon@2x.png", 2},
        {2, Idiom::Phone, "only1x", "images/only1x.png", 1},
        {1, Idiom::Phone, "only2x", "images/only2x@2x.png", 2},
        {3, Idiom::Phone, "only2x", "images/only2x@2x.png", 2},
        {2, Idiom::Phone, "account_login-568h@2x.png", "images/account_login-568h@2x.png", 2},
        {2, Idiom::Phone, "pad", "images/pad@2x.png", 2},
        {2, Idiom::Pad, "pad", "images/pad@2x~ipad.png", 2},
        {1, Idiom::Pad, "pad", "images/pad~ipad.png", 1},
        {2, Idiom::Pad, "icon", "images/icon@2x.png", 2},
        {2, Idiom::Phone, "photo", "images/photo.jpg", 1},
        {2, Idiom::Phone, "Both.PNG", "images/Both.PNG", 1},
        {2, Idiom::Phone, "top", "top.png", 1},
        {2, Idiom::Phone, "flags/cn", "flags/cn@2x.png", 2},
        {2, Idiom::Phone, "missing", std::nullopt, 0},
        {2, Idiom::Phone, "", std::nullopt, 0},
        {2, Idiom::Phone, ".png", std::nullopt, 0},
        {2, Idiom::Phone, "../Bundle/top", std::nullopt, 0},
        {2, Idiom::Phone, "/etc/passwd", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        // Both settings must be in place before the lookup, since the choice of file depends on
        // them.
        core::Device::setScreenScale(c.scale);
        core::Device::setIdiom(c.idiom);
        auto image = Bundle::imageNamed(c.name);
        if (!c.file) {
            EXPECT_FALSE(image) << c.name;
            continue;
        }
        // Stops the test on a miss, because the lines below dereference the image.
        ASSERT_TRUE(image) << c.name << " at " << c.scale;
        EXPECT_EQ(image->path, root / *c.file) << c.name << " at " << c.scale;
        EXPECT_EQ(image->scale, c.fileScale) << c.name;
    }
}

TEST_F(BundleTest, NamesOfMissingPicturesAreKeptAndLoggedOnceButProbesAreNot) {
    writeFile(root / "images/there.png", "x");
    rltest::LogCapture log;
    EXPECT_FALSE(Bundle::imageNamed("missing"));
    // A caller that expects a possible miss passes this flag, and the name then goes neither into
    // the list nor into the log.
    EXPECT_FALSE(Bundle::imageNamed("variant_en", Bundle::ImageMiss::Expected));
    EXPECT_TRUE(Bundle::imageNamed("there"));
    // Asking for the same missing name again must add neither a second list entry nor a second log
    // record.
    EXPECT_FALSE(Bundle::imageNamed("missing"));
    EXPECT_FALSE(Bundle::imageNamed("../escape"));
    EXPECT_FALSE(Bundle::imageNamed(""));  // no name asks for no picture
    EXPECT_EQ(Bundle::missedImages(), (std::vector<std::string>{"missing", "../escape"}));
    size_t said = 0;
    for (const auto& record : log.records())
        if (record.area == "bundle" && record.message.find("\"missing\"") != std::string::npos) ++said;
    EXPECT_EQ(said, 1u);
    EXPECT_FALSE(log.contains("variant_en"));
}

TEST_F(BundleTest, PluralFormsFollowTheLanguageRule) {
    core::setPreferredLanguages({"en"});
    const std::string forms = core::localized("N_DAYS_PLURAL");
    // Under rule 1 the count 1 takes the form before the semicolon and other counts, 0 included,
    // take the one after it.
    EXPECT_EQ(core::pluralString(1, forms), "1 day");
    EXPECT_EQ(core::pluralString(0, forms), "0 days");
    EXPECT_EQ(core::pluralString(12345, forms), "12345 days");  // no grouping
    core::setPreferredLanguages({"zh-Hans"});
    EXPECT_EQ(core::pluralString(1, core::localized("N_DAYS_PLURAL")), "1天");
    EXPECT_EQ(core::pluralString(5, core::localized("N_DAYS_PLURAL")), "5天");

    struct Case { int rule; uint64_t n; std::string forms, expected; };
    // Rule 0 keeps to the first form, and rule 2 takes it for 0 and 1. Unknown rules such as 7 and
    // -1 also fall back to the first. A space after the semicolon is not part of the form, and %n
    // is left as it stands.
    const std::vector<Case> cases = {
        {1, 1, "%@ day;%@ days", "1 day"},
        {1, 2, "%@ day; %@ days", "2 days"},
        {1, 5, "%@ day", "5 day"},  // fewer forms than the rule wants: the first
        {0, 5, "%@ day;%@ days", "5 day"},
        {2, 0, "%@ jour;%@ jours", "0 jour"},
        {2, 1, "%@ jour;%@ jours", "1 jour"},
        {2, 2, "%@ jour;%@ jours", "2 jours"},
        {7, 3, "a;b", "a"},
        {-1, 3, "a;b", "a"},
        {1, 2, "", ""},
        {1, 2, "one day;two days", "two days"},
        {1, UINT64_MAX, "%@;%@ days", "18446744073709551615 days"},
        {1, 2, "%n;%n %@", "%n 2"},
    };
    for (const auto& c : cases) EXPECT_EQ(core::pluralForm(c.rule, c.n, c.forms), c.expected) << c.rule << " " << c.forms;
    // A number written short still takes the form of the whole count.
    EXPECT_EQ(core::pluralForm(1, 12000, "%@ view;%@ views", "12K"), "12K views");
    EXPECT_EQ(core::pluralForm(1, 1, "%@ view;%@ views", "one"), "one view");
    EXPECT_EQ(core::pluralForm(0, 1, "%@次", "1"), "1次");

    // A table without the rule key picks the first form.
    writeFile(root / "strings/en.json", R"({"N_DAYS_PLURAL": "%@ day;%@ days"})");
    Bundle::setRoot(root);
    core::setPreferredLanguages({"en"});
    EXPECT_EQ(core::pluralString(5, core::localized("N_DAYS_PLURAL")), "5 day");
}

TEST_F(BundleTest, ABrokenTranslationNeverBreaksTheFormat) {
    writeFile(root / "strings/zh-Hans.json", R"({"N_PHOTOS": "%@张%@照片%n", "TWO_NAMES": "%3$@"})");
    Bundle::setRoot(root);
    core::setPreferredLanguages({"zh-Hans"});
    std::vector<std::string> mismatches;
    // Collects the reports, so the test can see that a bad translation is noticed as well as
    // survived.
    core::setFormatMismatchHandler([&](std::string_view, const std::string& m) { mismatches.push_back(m); });
    // The first %@ takes the 3 although the caller passed a number, the second has no argument
    // left and writes nothing, and %n stays plain text.
    EXPECT_EQ(core::localizedFormat("N_PHOTOS", 3), "3张照片%n");
    // The placeholder asks for a third argument where two were passed, so it yields an empty text.
    EXPECT_EQ(core::localizedFormat("TWO_NAMES", "a", "b"), "");
    EXPECT_FALSE(mismatches.empty());
}

// The real bundle of the source tree.
class MainBundleTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(MainBundleTest, DefaultsToTheSourceTreeResources) {
    // Both paths are made canonical first, so a symbolic link or a ".." in one of them does not
    // count as a difference.
    EXPECT_EQ(fs::weakly_canonical(Bundle::root()), fs::weakly_canonical(rltest::sourceDir() / "resources"));
    EXPECT_TRUE(std::regex_match(Bundle::shortVersion(), std::regex(R"(\d+\.\d+(\.\d+)?)"))) << Bundle::shortVersion();
    EXPECT_FALSE(Bundle::build().empty());
    EXPECT_EQ(Bundle::localizations(), (std::vector<std::string>{"en", "zh-Hans"}));
}

TEST_F(MainBundleTest, BothLanguagesHaveAPluralRule) {
    core::setPreferredLanguages({"en"});
    // The forms are written out here instead of looked up, so the result depends just on the
    // plural rule stored in the language's table.
    EXPECT_EQ(core::pluralString(1, "%@ day;%@ days"), "1 day");
    EXPECT_EQ(core::pluralString(3, "%@ day;%@ days"), "3 days");
    core::setPreferredLanguages({"zh-Hans"});
    EXPECT_EQ(core::pluralString(3, "%@天"), "3天");
    EXPECT_EQ(core::pluralString(1, "%@天"), "1天");
}

TEST_F(MainBundleTest, EveryCountTextHasTheFormsOfItsLanguage) {
    // Rule 0 takes one form for every number, rules 1 and 2 two.
    const char* tables[] = {"en", "zh-Hans"};
    // Matches "%d photos" or "%1$d photos", where a word of three or more letters follows the
    // number.
    const std::regex countBeforeNoun(R"(%(\d\$)?(l{0,2})[du] [A-Za-z]{3,})");  // "%d km" is a unit
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        // A missing rule reads as "-1", which the range check below reports; without this default
        // stoi would be given the key's name and throw.
        const int rule = std::stoi(Bundle::localizedString(core::kPluralRuleKey, "-1", table));
        ASSERT_TRUE(rule >= 0 && rule <= 2) << rule;
        const size_t forms = rule == 0 ? 1 : 2;
        size_t plurals = 0;
        for (const auto& key : Bundle::keys(table)) {
            const std::string text = Bundle::localizedString(key, "", table);
            // The length check comes first because compare throws when its start lies past the
            // end, which size() - 7 would be for a shorter key.
            const bool plural = key.size() > 7 && key.compare(key.size() - 7, 7, "_PLURAL") == 0;
            if (!plural) {
                // A whole number with a word after it is a count: it needs its forms.
                EXPECT_FALSE(std::regex_search(text, countBeforeNoun)) << key << ": " << text;
                continue;
            }
            ++plurals;
            const auto parts = core::split(text, ";");
            EXPECT_EQ(parts.size(), forms) << key << ": " << text;
            // Every form takes the number, or none does (a caption beside it).
            const std::string kinds = core::placeholderKinds(parts.front());
            for (const auto& form : parts) EXPECT_EQ(core::placeholderKinds(form), kinds) << key << ": " << text;
        }
        // Makes sure the loop met a fair number of plural texts, since it would also pass if it
        // had found none.
        EXPECT_GT(plurals, 20u);
    }
    core::setPreferredLanguages({"en"});
    // When shown is null the count itself is written; otherwise shown replaces it in the text
    // while n still picks the form.
    struct Case { const char* key; uint64_t n; const char* shown; std::string expected; };
    const Case cases[] = {
        {"N_REVIEWS_PLURAL", 1, nullptr, "1 review"},
        {"N_REVIEWS_PLURAL", 2, nullptr, "2 reviews"},
        {"N_FOLLOWERS_PLURAL", 1, nullptr, "1 follower"},
        {"N_LIKES_PLURAL", 0, nullptr, "0 likes"},
        {"N_VIEWS_PLURAL", 1200, "1.2K", "1.2K views"},
        {"FOLLOWERS_CAPTION_PLURAL", 1, nullptr, "Follower"},
        {"FOLLOWERS_CAPTION_PLURAL", 7, nullptr, "Followers"},
    };
    for (const auto& c : cases) {
        const std::string forms = core::localized(c.key);
        EXPECT_EQ(c.shown ? core::pluralString(c.n, forms, c.shown) : core::pluralString(c.n, forms), c.expected)
            << c.key << " " << c.n;
    }
    core::setPreferredLanguages({"zh-Hans"});
    EXPECT_EQ(core::pluralString(1, core::localized("N_REVIEWS_PLURAL")), "1条点评");
    EXPECT_EQ(core::pluralString(1200, core::localized("N_VIEWS_PLURAL"), "1200"), "1200次浏览");
}

TEST_F(MainBundleTest, TranslationsHaveTheSameKeysAndArguments) {
    const auto en = Bundle::keys("en");
    const auto zh = Bundle::keys("zh-Hans");
    ASSERT_FALSE(en.empty());
    // The keys must be the same in both tables, which also lets the loop below walk the English
    // list alone.
    EXPECT_EQ(en, zh);
    for (const auto& key : en) {
        const std::string enText = Bundle::localizedString(key, "", "en");
        const std::string zhText = Bundle::localizedString(key, "", "zh-Hans");
        if (key.size() > 7 && key.compare(key.size() - 7, 7, "_PLURAL") == 0) {
            // Plural forms differ in count by language; each takes the number, or none does.
            const std::string kinds = core::placeholderKinds(core::split(enText, ";").front());
            EXPECT_TRUE(kinds == "@" || kinds.empty()) << key;
            for (const auto& text : {enText, zhText}) {
                for (const auto& form : core::split(text, ";")) EXPECT_EQ(core::placeholderKinds(form), kinds) << key;
            }
            // Comparing the whole texts would fail here: "%@ day;%@ days" has two placeholders and
            // "%@天" has one, yet both are right.
            continue;
        }
        EXPECT_EQ(core::placeholderKinds(enText), core::placeholderKinds(zhText)) << key;
    }
    EXPECT_TRUE(Bundle::loadErrors().empty());
}

// A count in brackets reads the same on every screen: full-width in Chinese
// ("关注（7）"), as the Chinese text around it.
TEST_F(MainBundleTest, ChineseCountsStandInFullWidthBrackets) {
    // The place row's narrow count labels keep the compact form.
    const std::set<std::string> compact = {"WISH_CELL_BEEN_COUNT", "WISH_CELL_WISH_COUNT"};
    // Finds an ASCII bracket that opens directly before a placeholder, such as "(%d)" or "( %d )".
    const std::regex halfWidthCount(R"(\(\s*%[^)]*\))");
    size_t counts = 0;
    for (const auto& key : Bundle::keys("zh-Hans")) {
        const std::string text = Bundle::localizedString(key, "", "zh-Hans");
        if (text.find("（%") != std::string::npos) ++counts;
        if (compact.count(key)) continue;
        EXPECT_FALSE(std::regex_search(text, halfWidthCount)) << key << ": " << text;
    }
    EXPECT_GT(counts, 4u) << "the scan read the Chinese counts";
}

TEST_F(MainBundleTest, EachTableDefinesEachKeyOnce) {
    for (const char* table : {"en", "zh-Hans"}) {
        SCOPED_TRACE(table);
        // Goes to the raw file because a parsed JSON object holds one value per key and no longer
        // shows that there were two.
        std::ifstream in(rltest::sourceDir() / "resources/strings" / (std::string(table) + ".json"), std::ios::binary);
        ASSERT_TRUE(in);
        RepeatedKeys keys;
        EXPECT_TRUE(nlohmann::json::sax_parse(in, &keys));
        EXPECT_FALSE(keys.broken);
        // Compared with an empty list, not tested with empty(), so that a failure prints the
        // repeated keys.
        EXPECT_EQ(keys.repeated, std::vector<std::string>{});
    }
}

TEST_F(MainBundleTest, EveryKeyTheCodeNamesIsInBothTables) {
    std::set<std::string> known[2];
    const char* tables[2] = {"en", "zh-Hans"};
    for (int t = 0; t < 2; ++t)
        for (const auto& key : Bundle::keys(tables[t])) known[t].insert(key);
    size_t looked = 0;
    // The tests folder is left out, since tests look up keys such as NO_SUCH_KEY that are absent
    // on purpose.
    for (const char* folder : {"app", "platform"}) {
        for (const auto& [key, where] : literalKeysIn(rltest::sourceDir() / folder)) {
            ++looked;
            for (int t = 0; t < 2; ++t)
                EXPECT_TRUE(known[t].count(key)) << where << ": \"" << key << "\" is missing in " << tables[t];
        }
    }
    EXPECT_GT(looked, 100u) << "the scan found the code's lookups";
}
