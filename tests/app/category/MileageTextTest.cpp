// Distances as every screen shows them: one rounding, one shortening of
// large figures and one unit, in both languages.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "app/category/RLMileageText.h"
#include "platform/core/Bundle.h"
#include "tests/support/TempHome.h"

namespace {

using RLMileageText::Language;

TEST(MileageText, OneRoundingAndOneUnitInBothLanguages) {
    struct Case {
        double km;
        int64_t whole;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {0, 0, "0 km", "0公里"},
        {5.4, 5, "5 km", "5公里"},
        {5.5, 6, "6 km", "6公里"},
        {162.5, 163, "163 km", "163公里"},
        {162.49, 162, "162 km", "162公里"},
        {9999.6, 10000, "10000 km", "10000公里"},
        {10000.6, 10001, "10.0K km", "1.00万公里"},
        {10612, 10612, "10.6K km", "1.06万公里"},
        {123456, 123456, "123K km", "12.3万公里"},
        {-3, 0, "0 km", "0公里"},
        {std::numeric_limits<double>::quiet_NaN(), 0, "0 km", "0公里"},
    };
    rltest::TempHome home;
    for (const char* language : {"en", "zh-Hans"}) {
        core::setPreferredLanguages({language});
        const bool chinese = std::string(language) == "zh-Hans";
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.km) + " " + language);
            EXPECT_EQ(RLMileageText::wholeKilometres(c.km), c.whole);
            const Language shown = chinese ? Language::Chinese : Language::English;
            EXPECT_EQ(RLMileageText::withUnit(c.km, shown), chinese ? c.chinese : c.english);
            // A figure kept as text (a user's mileage) gets the same unit.
            EXPECT_EQ(RLMileageText::withUnit(RLMileageText::figure(c.km, shown)), chinese ? c.chinese : c.english);
        }
    }
    core::setPreferredLanguages({"en"});
}

// A figure and its unit drawn side by side (a trip's card, a list's cup):
// a shortened English figure keeps a space before the unit, so "61.5K" and
// "km" never run together as "61.5Kkm".
TEST(MileageText, ABigFigureAndItsUnitSideBySideReadApart) {
    struct Case {
        double km;
        const char* englishUnit;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {0, "km", "0km", "0公里"},
        {163, "km", "163km", "163公里"},
        {10000, "km", "10000km", "10000公里"},
        {10612, " km", "10.6K km", "1.06万公里"},
        {61512, " km", "61.5K km", "6.15万公里"},
        {123456, " km", "123K km", "12.3万公里"},
        {2500000, " km", "2500K km", "250万公里"},
    };
    rltest::TempHome home;
    for (const char* language : {"en", "zh-Hans"}) {
        core::setPreferredLanguages({language});
        const bool chinese = std::string(language) == "zh-Hans";
        const Language shown = chinese ? Language::Chinese : Language::English;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.km) + " " + language);
            const std::string figure = RLMileageText::figure(c.km, shown);
            EXPECT_EQ(RLMileageText::unitAfter(figure), chinese ? "公里" : c.englishUnit);
            EXPECT_EQ(figure + RLMileageText::unitAfter(figure), chinese ? c.chinese : c.english);
            EXPECT_EQ(RLMileageText::compact(c.km, shown), chinese ? c.chinese : c.english);
        }
    }
    core::setPreferredLanguages({"en"});
}

}  // namespace
