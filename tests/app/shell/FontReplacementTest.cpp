// The app-wide font table and the per-screen context.
#include <gtest/gtest.h>

#include "app/category/UIFont+Replacement.h"
#include "app/shell/RLContext.h"
#include "platform/core/Date.h"
#include "platform/graphics/Font.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

namespace {

// The replacement table is shared by the whole program and reached through static functions, so a
// test installs the table it needs before it asks for fonts. The fixture adds a temporary home for
// each test.
class FontReplacement : public ::testing::Test {
protected:
    rltest::TempHome home;
};

// What a font request yields once the launch table of a language is installed.
struct FontCase {
    const char* language;
    const char* request;  // "name:<font>", "bold", "italic", "plain", "descriptor:<font>"
    const char* expectedName;
};

// Turns a request word into the matching font call at 15 points. The offsets are the prefix
// lengths, 5 for "name:" and 11 for "descriptor:". Whatever matches nothing else is taken as a
// descriptor, so a mistyped word shorter than 11 characters makes substr throw.
gfx::FontPtr ask(const std::string& request) {
    if (request == "bold") return gfx::Font::boldSystemFontOfSize(15);
    if (request == "italic") return gfx::Font::italicSystemFontOfSize(15);
    if (request == "plain") return gfx::Font::systemFontOfSize(15);
    if (request.rfind("name:", 0) == 0) return gfx::Font::fontWithName(request.substr(5), 15);
    gfx::FontDescriptor descriptor;
    descriptor.postscriptName = request.substr(11);
    return gfx::Font::fontWithDescriptor(descriptor, 15);
}

// The system faces go through the table as well as fonts asked for by name. A name the table lacks
// comes back as it was asked for, as Georgia does.
TEST_F(FontReplacement, LaunchTablesSwapTheNamesAndSystemFaces) {
    const FontCase cases[] = {
        {"zh-Hans", "bold", "HiraginoSansGB-Regular"},
        {"zh-Hans", "plain", "HiraginoSansGB-Light"},
        // No "Helvetica-Oblique" in the Chinese table: the system's own italic.
        {"zh-Hans", "italic", gfx::Font::kItalicSystemFontName},
        {"zh-Hans", "name:Arial-BoldMT", "RLGotham-Bold"},
        {"zh-Hans", "name:HelveticaNeue-Italic", "HelveticaNeue-Italic"},
        {"en", "name:HelveticaNeue-Italic", "RLGotham-BookItalic"},
        {"en", "italic", "RLGotham-BookItalic"},
        {"en", "bold", "RLGotham-Bold"},
        {"en", "descriptor:Helvetica-BoldOblique", "RLGotham-BoldItalic"},
        {"zh-Hant", "plain", "RLGotham-Book"},
        {"en", "name:Georgia", "Georgia"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.request);
        // Every row installs its table anew, so the rows also show that a later language fully
        // takes over from the one before.
        ASSERT_TRUE(Replacement::setReplacementDictionary(Replacement::initFontTable(c.language)).ok());
        auto font = ask(c.request);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->fontName(), c.expectedName);
        // Only the face is swapped; the requested size has to survive.
        EXPECT_EQ(font->pointSize(), 15);
    }
}

// The regional "en-GB" gets a full table too, so the language need not be the bare "en". The
// Chinese table is the shorter one, which is why some italics above stay as they were.
TEST_F(FontReplacement, TablesHaveEightOrTwelveEntries) {
    EXPECT_EQ(Replacement::initFontTable("zh-Hans")->size(), 8u);
    EXPECT_EQ(Replacement::initFontTable("en-GB")->size(), 12u);
}

// A size of zero is not passed through as a zero-point font: the name is still replaced and the
// size becomes 17.
TEST_F(FontReplacement, DescriptorOfSizeZeroGivesSeventeenPoints) {
    ASSERT_TRUE(Replacement::setReplacementDictionary(Replacement::initFontTable("en")).ok());
    gfx::FontDescriptor descriptor;
    descriptor.postscriptName = "HelveticaNeue";
    auto font = gfx::Font::fontWithDescriptor(descriptor, 0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fontName(), "RLGotham-Book");
    EXPECT_EQ(font->pointSize(), 17);
}

// Needs a state in which no table is installed: the getter then gives null and font requests
// answer with the names they were asked for.
TEST_F(FontReplacement, NothingIsReplacedBeforeTheFirstTable) {
    EXPECT_EQ(Replacement::replacementDictionary(), nullptr);
    EXPECT_EQ(gfx::Font::boldSystemFontOfSize(12)->fontName(), gfx::Font::kBoldSystemFontName);
    EXPECT_EQ(gfx::Font::fontWithName("Helvetica", 12)->fontName(), "Helvetica");
}

TEST_F(FontReplacement, AnInvalidTableIsRefusedAndTheOldOneStays) {
    // Kept so that the loop can compare pointers: after a refusal the installed table has to be
    // this very object, not an equal copy.
    auto good = Replacement::initFontTable("en");
    ASSERT_TRUE(Replacement::setReplacementDictionary(good).ok());

    struct Bad {
        Json table;
        const char* message;
    };
    // The first row pairs a valid entry with a bad one, so it also shows that a table is refused
    // as a whole and not taken in part. An array has no string keys and therefore gets the key
    // message, although its elements are strings.
    const Bad bads[] = {
        {Json{{"Helvetica", "RLGotham-Book"}, {"Arial", 12}}, Replacement::kValueError},
        {Json{{"Helvetica", Json::object()}}, Replacement::kValueError},
        {Json::array({"Helvetica", "RLGotham-Book"}), Replacement::kKeyError},
    };
    for (const auto& bad : bads) {
        SCOPED_TRACE(bad.table.dump());
        // A fresh capture for each row, so the count of one covers only the refusal of that row.
        rltest::LogCapture log;
        auto status = Replacement::setReplacementDictionary(std::make_shared<const Json>(bad.table));
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().message, bad.message);
        ASSERT_EQ(log.records().size(), 1u);
        EXPECT_EQ(log.records()[0].level, core::LogLevel::kError);
        EXPECT_EQ(log.records()[0].area, "UIFont");
        EXPECT_EQ(log.records()[0].message, bad.message);
        EXPECT_EQ(Replacement::replacementDictionary(), good);
        // Checks the table in use and not just the stored pointer: system fonts still go through
        // the English names.
        EXPECT_EQ(gfx::Font::systemFontOfSize(10)->fontName(), "RLGotham-Book");
    }
}

TEST_F(FontReplacement, TheSameTableAgainChangesNothingAndMissingFacesAreReportedOnce) {
    // One target face is missing and one is available, so the single warning shows that only the
    // missing one is reported. A missing face does not make the table invalid, and the call still
    // succeeds.
    auto table = std::make_shared<const Json>(Json{{"Helvetica", "NoSuchFace-Book"}, {"ArialMT", "RLGotham-Book"}});
    rltest::LogCapture log;
    ASSERT_TRUE(Replacement::setReplacementDictionary(table).ok());
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, core::LogLevel::kWarning);
    EXPECT_EQ(log.records()[0].message, "WARNING: replacement font 'NoSuchFace-Book' is not available.");
    EXPECT_EQ(Replacement::replacementDictionary(), table);
    // The missing face stays installed: asking for it yields what an unknown name yields.
    EXPECT_EQ(gfx::Font::fontWithName("Helvetica", 12), nullptr);

    // Cleared so that the empty log below speaks for the second installation alone, which must not
    // repeat the warning.
    log.clear();
    ASSERT_TRUE(Replacement::setReplacementDictionary(table).ok());
    EXPECT_TRUE(log.records().empty());
}

// An empty object is a valid table, unlike the array above. It replaces the English table rather
// than being merged into it, so all names come through unchanged again.
TEST_F(FontReplacement, AnEmptyTableReplacesNothing) {
    ASSERT_TRUE(Replacement::setReplacementDictionary(Replacement::initFontTable("en")).ok());
    ASSERT_TRUE(Replacement::setReplacementDictionary(std::make_shared<const Json>(Json::object())).ok());
    EXPECT_EQ(gfx::Font::fontWithName("HelveticaNeue", 12)->fontName(), "HelveticaNeue");
    EXPECT_EQ(gfx::Font::boldSystemFontOfSize(12)->fontName(), gfx::Font::kBoldSystemFontName);
}

// A key that was never set reads as nil, negative ones included. Setting a key again overwrites
// its value, and storing an empty value makes the key read as nil once more.
TEST(RLContext, KeepsValuesUnderIntegerKeys) {
    auto context = RLContext::create();
    EXPECT_TRUE(context->get(0).isNil());
    context->setObejct(core::Date(1700000000), 0);
    context->setObejct(std::string("binding"), 1);
    context->setObejct(std::string("replaced"), 1);
    ASSERT_TRUE(context->get(0).get<core::Date>());
    EXPECT_EQ(context->get(0).get<core::Date>()->timeIntervalSince1970(), 1700000000);
    EXPECT_EQ(context->get(1).get<std::string>(), "replaced");
    EXPECT_TRUE(context->get(-7).isNil());
    context->setObejct(ui::Value(), 1);
    EXPECT_TRUE(context->get(1).isNil());
}

}  // namespace
