/*
 * Checks how a font name, or a descriptor, turns into a usable face: which installed family it
 * lands on, which traits and size it carries, and when the answer is null. The name registry, the
 * replacement table and the installed text measurer belong to the process and not to one font, so
 * a test can change what later lookups give. The FontTest fixture holds a TempHome for each test,
 * and FontReset shows that a table set under one TempHome is gone under the next. A table has to
 * be set before the lookup it should affect.
 */
#include "platform/graphics/Font.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/TextMeasurer.h"
#include "tests/support/TempHome.h"

using namespace gfx;

namespace {

// There is deliberately no "Helvetica-Oblique" key here: the test with a Chinese first language
// needs that gap to see the italic system font fall through unreplaced.
const std::map<std::string, std::string> kChineseTable = {
    {"ArialMT", "RLGotham-Book"},           {"Arial-BoldMT", "RLGotham-Bold"},
    {"Arial-ItalicMT", "RLGotham-BookItalic"}, {"Arial-BoldItalicMT", "RLGotham-BoldItalic"},
    {"Helvetica", "HiraginoSansGB-Light"},   {"HelveticaNeue", "HiraginoSansGB-Light"},
    {"Helvetica-Bold", "HiraginoSansGB-Regular"}, {"HelveticaNeue-Bold", "HiraginoSansGB-Regular"},
};

// Arial, Helvetica and Helvetica Neue each appear in four styles, so here the italic system font
// is replaced too.
const std::map<std::string, std::string> kOtherTable = {
    {"ArialMT", "RLGotham-Book"},         {"Helvetica", "RLGotham-Book"},
    {"HelveticaNeue", "RLGotham-Book"},   {"Arial-BoldMT", "RLGotham-Bold"},
    {"Helvetica-Bold", "RLGotham-Bold"},  {"HelveticaNeue-Bold", "RLGotham-Bold"},
    {"Arial-ItalicMT", "RLGotham-BookItalic"}, {"Helvetica-Oblique", "RLGotham-BookItalic"},
    {"HelveticaNeue-Italic", "RLGotham-BookItalic"}, {"Arial-BoldItalicMT", "RLGotham-BoldItalic"},
    {"Helvetica-BoldOblique", "RLGotham-BoldItalic"}, {"HelveticaNeue-BoldItalic", "RLGotham-BoldItalic"},
};

class FontTest : public ::testing::Test {
protected:
    // Built before each test body and destroyed after it, since googletest makes a new fixture
    // object for each test.
    rltest::TempHome home;
};

}  // namespace

TEST_F(FontTest, AppFontNamesLandOnTheInstalledFaces) {
    struct Case {
        const char* name;
        const char* familyStart;
        bool bold, italic;
    } cases[] = {
        {"RLGotham-Book", "DejaVu Sans", false, false},  {"RLGotham-Bold", "DejaVu Sans", true, false},
        {"RLGotham-BookItalic", "DejaVu Sans", false, true}, {"ArialMT", "DejaVu Sans", false, false},
        {"Arial-BoldItalicMT", "DejaVu Sans", true, true}, {"STHeitiSC-Medium", "WenQuanYi", false, false},
        {"HiraginoSansGB-Light", "WenQuanYi", false, false}, {"HiraginoSansGB-Regular", "WenQuanYi", false, false},
        {"Courier", "DejaVu Sans Mono", false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Font::fontWithName(c.name, 14);
        ASSERT_NE(f, nullptr);
        // The font keeps the name it was asked for; only familyName() tells which installed face
        // stands behind it.
        EXPECT_EQ(f->fontName(), c.name);
        // rfind with position 0 can match only at the start, so this is a prefix test: it gives 0
        // for a match and npos otherwise. Family names with a longer ending still pass.
        EXPECT_EQ(f->familyName().rfind(c.familyStart, 0), 0u) << f->familyName();
        EXPECT_EQ(f->isBold(), c.bold);
        EXPECT_EQ(f->isItalic(), c.italic);
        EXPECT_EQ(f->pointSize(), 14);
    }
}

TEST_F(FontTest, UnknownNamesAndBadSizes) {
    EXPECT_EQ(Font::fontWithName("NoSuchFont-Regular", 12), nullptr);
    EXPECT_EQ(Font::fontWithName("", 12), nullptr);
    EXPECT_FALSE(Font::isAvailable("NoSuchFont-Regular"));
    // Zero, negative, NaN and infinite sizes all end at the default of 17 instead of failing.
    for (double bad : {0.0, -3.0, std::nan(""), double(INFINITY)}) EXPECT_EQ(Font::systemFontOfSize(bad)->pointSize(), 17);
    EXPECT_EQ(fontOrSystem(nullptr, 13)->pointSize(), 13);
    Font::registerFontName("TestFace", {"DejaVu Sans Mono", true, false});
    ASSERT_NE(Font::fontWithName("TestFace", 9), nullptr);
    EXPECT_TRUE(Font::fontWithName("TestFace", 9)->isBold());
}

TEST_F(FontTest, SystemFontsAndTraits) {
    EXPECT_EQ(Font::systemFontOfSize(15)->fontName(), Font::kSystemFontName);
    EXPECT_TRUE(Font::boldSystemFontOfSize(15)->isBold());
    EXPECT_TRUE(Font::italicSystemFontOfSize(15)->isItalic());
    // "ArialMT" alone is not bold, as the first test shows, so the boldness seen here comes from
    // the trait argument.
    auto f = Font::fontWithName("ArialMT", 12, FontTraitBold);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isBold());
    EXPECT_EQ(f->fontWithSize(20)->pointSize(), 20);
    EXPECT_EQ(f->fontWithSize(20)->fontName(), "ArialMT");
}

TEST_F(FontTest, ReplacementTableWithAChineseFirstLanguage) {
    Font::setReplacementTable(kChineseTable);
    EXPECT_EQ(Font::boldSystemFontOfSize(16)->fontName(), "HiraginoSansGB-Regular");
    EXPECT_EQ(Font::systemFontOfSize(16)->fontName(), "HiraginoSansGB-Light");
    // "Helvetica-Oblique" has no entry: the system's own italic font.
    EXPECT_EQ(Font::italicSystemFontOfSize(16)->fontName(), Font::kItalicSystemFontName);
    EXPECT_EQ(Font::fontWithName("ArialMT", 12)->fontName(), "RLGotham-Book");
    // ownFontWithName bypasses the table that sends the same name to "RLGotham-Book" one line
    // earlier.
    EXPECT_EQ(Font::ownFontWithName("ArialMT", 12)->fontName(), "ArialMT");
}

TEST_F(FontTest, ReplacementTableWithAnotherFirstLanguage) {
    Font::setReplacementTable(kOtherTable);
    EXPECT_EQ(Font::fontWithName("HelveticaNeue-Italic", 12)->fontName(), "RLGotham-BookItalic");
    EXPECT_EQ(Font::systemFontOfSize(12)->fontName(), "RLGotham-Book");
    EXPECT_EQ(Font::italicSystemFontOfSize(12)->fontName(), "RLGotham-BookItalic");
    EXPECT_EQ(Font::replacedName("Unlisted"), "Unlisted");
    // By descriptor: the PostScript name is replaced and a size of 0 becomes 17.
    auto f = Font::fontWithDescriptor({"Helvetica-Bold", "", 0, 0}, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->fontName(), "RLGotham-Bold");
    EXPECT_EQ(f->pointSize(), 17);
    // With a size argument of 0 the descriptor's own size counts: 11 here, while 0 in both places
    // gave 17 above.
    EXPECT_EQ(Font::fontWithDescriptor({"Helvetica", "", 11, 0}, 0)->pointSize(), 11);
}

TEST_F(FontTest, AReplacementThatIsNotInstalledGivesNoFont) {
    Font::setReplacementTable(std::map<std::string, std::string>{{"ArialMT", "MissingFace"}});
    // The lookup does not fall back to the original "ArialMT", although that name resolves once
    // the table is removed below.
    EXPECT_EQ(Font::fontWithName("ArialMT", 12), nullptr);
    Font::setReplacementTable(std::nullopt);
    EXPECT_FALSE(Font::replacementTable().has_value());
    EXPECT_NE(Font::fontWithName("ArialMT", 12), nullptr);
}

TEST(FontReset, TableIsForgottenBetweenTests) {
    {
        // The inner scope destroys this TempHome before the next one is built, which is why the
        // test uses plain TEST without the fixture.
        rltest::TempHome home;
        Font::setReplacementTable(kOtherTable);
    }
    rltest::TempHome home;
    EXPECT_FALSE(Font::replacementTable().has_value());
    EXPECT_EQ(Font::systemFontOfSize(12)->fontName(), Font::kSystemFontName);
}

TEST_F(FontTest, LineHeightComesFromTheMeasurer) {
    TextMeasurer::install(std::make_shared<FixedTextMeasurer>(0.5, 1.0, 1.5));
    // The third measurer argument is the line height per point: 10 x 1.5 = 15.
    EXPECT_DOUBLE_EQ(Font::systemFontOfSize(10)->lineHeight(), 15);
    // Removing the fixed measurer brings the real one back. The strict upper bound of 15 below
    // proves that the fixed value is no longer in use.
    TextMeasurer::install(nullptr);
    double pango = Font::systemFontOfSize(10)->lineHeight();
    EXPECT_GT(pango, 10);
    EXPECT_LT(pango, 15);
}
