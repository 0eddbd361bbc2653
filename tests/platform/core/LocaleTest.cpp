/*
 * Checks how a language tag maps to a locale identifier and how the process-wide current locale is
 * picked: it follows the first preferred language until a locale is set explicitly, and a process
 * reset drops that choice.
 */
#include <gtest/gtest.h>

#include "platform/core/Locale.h"
#include "platform/core/Reset.h"
#include "platform/core/Settings.h"
#include "tests/support/TempHome.h"

using core::Locale;

class LocaleTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(LocaleTest, PreferredLanguagesMapToLocales) {
    struct Case {
        const char* language;
        const char* locale;
    };
    // A bare language gains a region (ja gives ja_JP), a script selects one (zh-Hant gives zh_TW),
    // and a given region is kept. Empty or malformed tags expect en_US.
    const Case cases[] = {
        {"zh-Hans", "zh_CN"}, {"zh-Hant", "zh_TW"}, {"zh-HK", "zh_HK"}, {"en", "en_US"},   {"en-GB", "en_GB"},
        {"en_GB", "en_GB"},   {"fr-CA", "fr_CA"},   {"ja", "ja_JP"},    {"", "en_US"},      {"!!", "en_US"},
        {"\xff", "en_US"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(Locale::localeForLanguage(c.language).localeIdentifier(), c.locale);
    }
}

TEST_F(LocaleTest, CurrentLocaleFollowsPreferredLanguagesUnlessSet) {
    core::setPreferredLanguages({"zh-Hans", "en"});
    EXPECT_EQ(Locale::currentLocale().localeIdentifier(), "zh_CN");
    EXPECT_TRUE(Locale::currentLocale().isChinese());
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"zh-Hans", "en"}));
    core::setPreferredLanguages({"en-GB"});
    EXPECT_EQ(Locale::currentLocale().localeIdentifier(), "en_GB");

    Locale::setCurrentLocale(Locale("fr-FR"));
    EXPECT_EQ(Locale::currentLocale().localeIdentifier(), "fr_FR");
    EXPECT_EQ(Locale::currentLocale().languageCode(), "fr");
    EXPECT_EQ(Locale::currentLocale().countryCode(), "FR");
    // Without this reset the explicit fr_FR would still win over the list set next.
    core::resetProcessState();
    core::setPreferredLanguages({"en"});
    EXPECT_EQ(Locale::currentLocale().localeIdentifier(), "en_US");
}
