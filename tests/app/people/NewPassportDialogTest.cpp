// The new-passport dialog: it keeps the stamp and hands it to the services
// hub, whose prompt names an area ("HK", "MO") or a country (any other code,
// or none) and whose composer gets the matching word; signed out, nothing.
#include "app/people/OstraPassportInfo.h"
#include "app/people/OstraShareNewPassportDialog.h"
#include "tests/app/people/ProfileTestSupport.h"

namespace profiletest {
namespace {

class NewPassportDialog : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        fakescreens::registerStandIn<FakeScreen<82>>("OstraShareTextViewController");
    }
};

TEST_F(NewPassportDialog, AreasAndCountriesGetTheirPromptAndWord) {
    auto me = signIn(42);
    struct Case {
        std::optional<std::string> code;
        const char* prompt;
        const char* word;
    };
    const Case cases[] = {{"HK", "SHARE_NEW_PASSPORT_PROMPT_AREA", "area"},
                          {"MO", "SHARE_NEW_PASSPORT_PROMPT_AREA", "area"},
                          {"JP", "SHARE_NEW_PASSPORT_PROMPT_COUNTRY", "country"},
                          {std::nullopt, "SHARE_NEW_PASSPORT_PROMPT_COUNTRY", "country"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.value_or("none"));
        Json dict = {{"name", "Somewhere"}};
        // With nullopt the key is left out altogether, so the last case covers a dictionary
        // without a code, not one holding null.
        if (c.code) dict["code"] = *c.code;
        auto passport = OstraPassportInfo::passportInfoFromDict(dict);
        auto dialog = std::make_shared<OstraShareNewPassportDialog>();
        dialog->showWithPassport(passport);
        EXPECT_EQ(dialog->passport, passport);
        auto alert = ui::AlertView::frontAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message, std::optional(core::format(core::localized(c.prompt), "Somewhere")));
        // The tap starts the push and settledTop lets it end; reading the stack earlier could
        // still find the old screen.
        alert->tapButtonAtIndex(alert->firstOtherButtonIndex());
        rltest::drain();
        auto composer = std::dynamic_pointer_cast<FakeScreenBase>(settledTop());
        ASSERT_TRUE(composer);
        // The arguments go in the order word, place, user id: for "HK" that is "area", "Somewhere"
        // and the id of user 42.
        EXPECT_EQ(composer->values["defaultText"].get<std::string>(),
                  core::format(core::localized("SHARE_NEW_PASSPORT_TEXT"), std::string(c.word), "Somewhere", me->userId));
        EXPECT_EQ(composer->number<int>("shareType"), 3);
        // Removes this case's composer so that the next pass cannot mistake it for its own.
        pop();
    }
}

TEST_F(NewPassportDialog, NothingIsOfferedWhileSignedOut) {
    auto passport = OstraPassportInfo::passportInfoFromDict(Json{{"name", "Japan"}, {"code", "JP"}});
    auto dialog = std::make_shared<OstraShareNewPassportDialog>();
    dialog->showWithPassport(passport);
    // The stamp is stored even when no prompt follows, so keeping it does not depend on the
    // sign-in.
    EXPECT_EQ(dialog->passport, passport);
    EXPECT_FALSE(ui::AlertView::frontAlert());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace profiletest
