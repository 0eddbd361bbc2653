// Fonts by interface language or by text, the Chinese test, plural texts and
// the setters that translate a key into a control's text.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIButton+Localization.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UILabel+Localization.h"
#include "app/category/UITextField+Localization.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/TextField.h"
#include "tests/support/TempHome.h"

namespace {

class GothamFonts : public ::testing::Test {
protected:
    rltest::TempHome home;
    // The expected names are asked of the platform, not spelled out, so the checks hold whatever
    // face it uses as its system font.
    static std::string systemName() { return gfx::Font::systemFontOfSize(12)->fontName(); }
    static std::string boldSystemName() { return gfx::Font::boldSystemFontOfSize(12)->fontName(); }
};

// The first language decides: zh-Hans before en is Chinese, en before zh-Hans is not.
TEST_F(GothamFonts, TheInterfaceLanguageDecidesOnlyForSimplifiedChinese) {
    struct Case {
        std::vector<std::string> languages;
        bool chinese;
    } cases[] = {
        {{"zh-Hans"}, true},        {{"zh-Hans", "en"}, true},
        {{"zh-Hant"}, false},  // traditional Chinese keeps the Latin face
        {{"en", "zh-Hans"}, false}, {{"en"}, false},
    };
    for (const auto& c : cases) {
        // The checks below do not say which case they belong to; this adds the first language to
        // their failure messages.
        SCOPED_TRACE(c.languages.front());
        core::setPreferredLanguages(c.languages);
        EXPECT_EQ(Gotham::chineseInterface(), c.chinese);
        auto regular = Gotham::defaultWithSize(14);
        auto bold = Gotham::defaultBoldWithSize(14);
        // Ends the test before a null font is dereferenced below.
        ASSERT_TRUE(regular && bold);
        EXPECT_EQ(regular->fontName(), c.chinese ? systemName() : "RLGotham-Book");
        EXPECT_EQ(bold->fontName(), c.chinese ? boldSystemName() : "RLGotham-Bold");
        EXPECT_EQ(regular->pointSize(), 14);
        // The text-decided and fixed faces ignore the interface language.
        EXPECT_EQ(Gotham::gothamBookWithSize(14, "Kyoto")->fontName(), "RLGotham-Book");
        // Asked again in each language, so a face that started to follow the interface language
        // would fail in the zh-Hans passes.
        EXPECT_EQ(Gotham::gothamBookWithSize(14)->fontName(), "RLGotham-Book");
        EXPECT_EQ(Gotham::gothamBoldWithSize(14)->fontName(), "RLGotham-Bold");
    }
}

// With the Chinese flag set, both weights give the same system face, so asking for bold gives a
// font that is not bold. Bold also takes a text: a bare literal converts to bool more readily than
// to std::string, so the wrapper around the Chinese text keeps that call on the text overload.
TEST_F(GothamFonts, ChineseBoldIsTheRegularSystemFace) {
    core::setPreferredLanguages({"en"});
    EXPECT_EQ(Gotham::gothamBoldWithSize(15, true)->fontName(), systemName());
    EXPECT_FALSE(Gotham::gothamBoldWithSize(15, true)->isBold());
    EXPECT_EQ(Gotham::gothamBoldWithSize(15, false)->fontName(), "RLGotham-Bold");
    EXPECT_EQ(Gotham::gothamBookWithSize(15, true)->fontName(), systemName());
    EXPECT_EQ(Gotham::gothamBookWithSize(15, false)->fontName(), "RLGotham-Book");
    // A text with any unit above "z" takes the system face, in either weight.
    EXPECT_EQ(Gotham::gothamBoldWithSize(15, std::string("北京"))->fontName(), systemName());
    // One accented letter is enough: é is 233 and "z" is 122, so the whole text leaves the Gotham
    // face.
    EXPECT_EQ(Gotham::gothamBookWithSize(15, "Café")->fontName(), systemName());
    // Letters, digits and spaces all lie at or below "z", so this text keeps the Gotham face.
    EXPECT_EQ(Gotham::gothamBookWithSize(15, "Trip 42 to Rome")->fontName(), "RLGotham-Book");
    // The fixed faces.
    EXPECT_EQ(Gotham::heitiWithSize(12)->fontName(), "STHeitiSC-Medium");
    EXPECT_EQ(Gotham::gothamFontOfSize(12)->fontName(), "ArialMT");
    EXPECT_EQ(Gotham::gothamBoldFontOfSize(12)->fontName(), "Arial-BoldMT");
}

TEST_F(GothamFonts, SizesThatAreNotPositiveBecomeTheSystemSize) {
    // NaN makes any ordered comparison false, so a check for size <= 0 would let it through. It
    // has to end at the system size like 0 and -3.
    for (double size : {0.0, -3.0, std::nan("")}) {
        auto font = Gotham::gothamBookWithSize(size, "x");
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->pointSize(), gfx::Font::kSystemFontSize);
    }
}

// The rule is a plain comparison with "z" (122), not a look at scripts. "{" is 123 and "~" is 126,
// so both count although they are ASCII; digits, capitals and the empty text do not.
TEST(ContainsChinese, AnyUnitAboveZCounts) {
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {
        {"", false},    {"abc XYZ 0123 !?", false}, {"z", false}, {"{", true}, {"~", true}, {"é", true},
        {"京都", true}, {"trip 🙂", true},  // both halves of the pair are above 122
    };
    for (const auto& c : cases) EXPECT_EQ(Ostra::containsChinese(c.text), c.expected) << c.text;
}

TEST(PluralString, TheLanguagesRulePicksTheFormAndTooFewFormsGiveTheFirst) {
    rltest::TempHome home;
    core::setPreferredLanguages({"en"});
    // Forms are separated by semicolons and %@ takes the number. English uses the first form for 1
    // and the second for other counts, so 12000 gives "12000 days".
    EXPECT_EQ(Ostra::pluralStringForNumber(1, "%@ day;%@ days"), "1 day");
    EXPECT_EQ(Ostra::pluralStringForNumber(12000, "%@ day;%@ days"), "12000 days");  // no grouping
    // English would take the second form for 3. With just one given, the first is used, hence "3
    // day".
    EXPECT_EQ(Ostra::pluralStringForNumber(3, "%@ day"), "3 day");
    EXPECT_EQ(Ostra::pluralStringForNumber(3, ""), "");
    core::setPreferredLanguages({"zh-Hans"});
    // Chinese has one form for any number, so 3 takes the first text although a second is given.
    EXPECT_EQ(Ostra::pluralStringForNumber(3, "%@天;%@天们"), "3天");
}

// A key without a translation comes back unchanged, so a gap in the tables shows as the key on
// screen and not as an empty control.
TEST(LocalizedSetters, KeysBecomeTranslationsAndMissingKeysShowThemselves) {
    rltest::TempHome home;
    core::setPreferredLanguages({"en"});
    auto label = ui::Label::create();
    Localization::setLocalizedText(*label, "CANCEL");
    EXPECT_EQ(label->text(), "Cancel");
    Localization::setLocalizedText(*label, "NO_SUCH_KEY_IN_ANY_TABLE");
    EXPECT_EQ(label->text(), "NO_SUCH_KEY_IN_ANY_TABLE");

    auto field = ui::TextField::create();
    Localization::setLocalizedPlaceholder(*field, "GOT_IT");
    EXPECT_EQ(field->placeholder, "Got it");

    auto button = ui::Button::create();
    Localization::setLocalizedTitle(*button, "CANCEL");
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), std::optional<std::string>("Cancel"));
    // An empty title is stored as a title: the button then holds an empty text, not a missing one.
    Localization::setTitle(*button, "");
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), std::optional<std::string>(""));
}

// Loading changes how the one-argument setter works, and it reaches buttons that exist already:
// this one is created before the call. The first check has to run before load(), as afterwards the
// same call gives the translation.
TEST(LocalizedSetters, OnceLoadedEveryButtonsOneArgumentTitleIsAKey) {
    rltest::TempHome home;
    core::setPreferredLanguages({"zh-Hans"});
    auto button = ui::Button::create();
    button->setTitleAttribute("CANCEL");
    EXPECT_EQ(button->currentTitle(), std::optional<std::string>("CANCEL"));  // not loaded: as given
    Localization::load();
    button->setTitleAttribute("CANCEL");
    // The key is looked up in the preferred language set at the start of the test, here simplified
    // Chinese.
    EXPECT_EQ(button->currentTitle(), std::optional<std::string>("取消"));
    // An interface file's "title" attribute goes the same way.
    ASSERT_TRUE(ui::setValueForKey(button, "title", ui::Value("GOT_IT")).ok());
    EXPECT_EQ(button->currentTitle(), std::optional<std::string>("知道了"));
    // The two-argument setter stays literal.
    button->setTitle("GOT_IT", ui::ControlStateNormal);
    // GOT_IT has a translation, as the check above shows, so seeing the bare key proves that no
    // lookup took place.
    EXPECT_EQ(button->currentTitle(), std::optional<std::string>("GOT_IT"));
}

}  // namespace
