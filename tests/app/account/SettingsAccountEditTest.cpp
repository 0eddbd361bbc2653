// Changing the password and the user name: the length limits, the checks
// before any request, the password type, and what the answers do.
#include "app/account/RLSettingsPasswordViewController.h"
#include "app/account/RLSettingsUsernameViewController.h"
#include "app/account/RLSettingsViewController.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/RLCompositeButton.h"
#include "platform/core/Bundle.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "tests/app/account/SettingsStage.h"

namespace {

using accounttest::SettingsStage;
using rltest::ApiFixture;

// The helpers open either screen by its class name, fill its fields and tap the real save button.
// The tests then compare what was sent, what was toasted, and whether the screen is still on top.
class SettingsEdit : public SettingsStage {
protected:
    // Serves the password type, opens the screen, and returns once the answer should be in. It
    // returns null when the class name makes no such screen, so callers check the result first.
    std::shared_ptr<RLSettingsPasswordViewController> openPassword(const Json& type) {
        api.on("GET", "/accounts/change_password/", ApiFixture::Reply::json(type));
        auto screen = std::dynamic_pointer_cast<RLSettingsPasswordViewController>(
            shell::makeScreen(RLSettingsPasswordViewController::kClassName));
        EXPECT_TRUE(screen);
        // gtest's ASSERT macros work only in functions that return nothing, so this one reports
        // with EXPECT and leaves by hand.
        if (!screen) return nullptr;
        push(screen);
        // A boolean answer sets the flag; wait for it, else for the request.
        const Json* usable = type.is_object() ? core::field(type, "has_usable_password") : nullptr;
        if (usable && usable->is_boolean()) {
            // The flag is inverted: has_usable_password false makes noUsablePassword() true.
            EXPECT_TRUE(rltest::runUntil(
                [&] { return RLSettingsPasswordViewController::noUsablePassword() == !usable->get<bool>(); }));
        }
        // The flag is static and outlives the screens, so it may hold the awaited value before
        // this screen has asked. Waiting for the request as well covers that case, and answers
        // without a boolean too.
        EXPECT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/change_password/") > 0; }));
        rltest::advance(0.5);
        return screen;
    }
    std::shared_ptr<RLSettingsUsernameViewController> openName() {
        auto screen = std::dynamic_pointer_cast<RLSettingsUsernameViewController>(
            shell::makeScreen(RLSettingsUsernameViewController::kClassName));
        EXPECT_TRUE(screen);
        if (screen) push(screen);
        return screen;
    }
    static void fill(const std::shared_ptr<ui::TextField>& field, const std::string& text) { field->setText(text); }
    // A finger on the navigation bar's save button of `screen`.
    void tapSave(const std::shared_ptr<ui::ViewController>& screen) {
        // The bar's views need their frames before a tap can hit the button.
        window->layoutIfNeeded();
        auto save = nav->navigationBar()->viewForItem(screen->navigationItem()->rightBarButtonItem());
        ASSERT_TRUE(save) << "the save button shows";
        ASSERT_TRUE(ui::sim::tap(save));
    }
    // Loading the type and changing the password share one path and differ in the method, so the
    // count takes POST alone. Each comparison adds 0 or 1.
    size_t posts() const {
        size_t n = 0;
        for (const auto& r : api.requestsTo("/accounts/change_password/")) n += r.method == "POST";
        return n;
    }
};

TEST_F(SettingsEdit, FieldsRefuseTheCharacterPastTheirLimitInUtf16Units) {
    auto password = openPassword({{"has_usable_password", true}});
    auto name = openName();
    ASSERT_TRUE(password && name);
    const struct {
        std::shared_ptr<ui::TextField> field;
        size_t limit;
    } cases[] = {{password->oldPass, 40}, {password->userNewPassword, 40}, {password->againPass, 40}, {name->userNewName, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        // With a limit of 40 the field starts at 39 letters: "b" makes 40 and fits, "c" would make
        // 41 and is refused. The name's field does the same with 14, 15 and 16.
        fill(c.field, std::string(c.limit - 1, 'a'));
        EXPECT_TRUE(c.field->insertText("b"));
        EXPECT_FALSE(c.field->insertText("c"));
        EXPECT_EQ(ui::utf16Length(c.field->text()), c.limit);
        // A character of two units does not fit into the last unit.
        fill(c.field, std::string(c.limit - 1, 'a'));
        // This character takes two UTF-16 units, so 39 + 2 = 41 passes the limit although it would
        // be just the fortieth character on screen. Counting characters would let it in; counting
        // UTF-8 bytes would refuse it as well, but also shorten other texts.
        EXPECT_FALSE(c.field->insertText("😀"));
    }
}

TEST_F(SettingsEdit, AnAccountWithoutAPasswordSendsItsNameAsTheOldOne) {
    auto screen = openPassword({{"has_usable_password", false}});
    ASSERT_TRUE(screen);
    renderWindow("settings_password.png");
    EXPECT_TRUE(RLSettingsPasswordViewController::noUsablePassword());
    // With no old password to ask for, the field is locked and shows the account's name. It is
    // readable because the name is no secret.
    EXPECT_FALSE(screen->oldPass->isEnabled());
    EXPECT_EQ(screen->oldPass->text(), "demo");
    EXPECT_FALSE(screen->oldPass->secureTextEntry);
    api.on("POST", "/accounts/change_password/", ApiFixture::Reply::json({{"ok", true}}));
    fill(screen->userNewPassword, "lakes-2014");
    fill(screen->againPass, "lakes-2014");
    tapSave(screen);
    // Waits for the POST itself; the GET from opening the screen is on the same path and must not
    // be mistaken for it.
    ASSERT_TRUE(rltest::runUntil([&] { return posts() == 1; }));
    const auto sent = api.requestsTo("/accounts/change_password/").back();
    EXPECT_EQ(sent.formValue("old_password").value_or(""), "demo");
    EXPECT_EQ(sent.formValue("new_password").value_or(""), "lakes-2014");
    EXPECT_EQ(sent.formValue("new_password_confirm").value_or(""), "lakes-2014");
    ASSERT_TRUE(rltest::runUntil([&] { return lastToast() == core::localized("USER_SETTING_EDIT_PASS_OK"); }));
    rltest::advance(0.5);
    // Success closes the screen, so something else is on top once the pop has had its time.
    EXPECT_NE(top(), screen);
}

TEST_F(SettingsEdit, ChecksRunInOrderAndStopBeforeAnyRequest) {
    auto screen = openPassword({{"has_usable_password", true}});
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->oldPass->isEnabled());
    EXPECT_TRUE(screen->oldPass->secureTextEntry);
    // Each row passes the checks that come before the one it names. "new" against "New" shows that
    // case counts, the tab is a control character inside a visible text, and zero-width or plain
    // spaces leave nothing to see. The last row misses all three fields, and the old password is
    // the one reported.
    const struct {
        const char *old, *fresh, *again, *key;
    } cases[] = {{"", "same", "same", "USER_SETTING_MISS_OLDPASS"},
                 {"old", "", "", "USER_SETTING_MISS_NEWPASS"},
                 {"old", "new", "", "USER_SETTING_MISS_AGAINPASS"},
                 {"old", "new", "New", "USER_SETTING_TWO_PASS_NO_SAME"},
                 {"old", "lakes\t2014", "lakes\t2014", "PASSWORD_CONTROL_CHARACTERS"},
                 {"old", "\u200b\u200b\u200b\u200b\u200b\u200b", "\u200b\u200b\u200b\u200b\u200b\u200b",
                  "PASSWORD_NO_VISIBLE_CHARACTER"},
                 {"old", "      ", "      ", "PASSWORD_NO_VISIBLE_CHARACTER"},
                 {"", "", "", "USER_SETTING_MISS_OLDPASS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        fill(screen->oldPass, c.old);
        fill(screen->userNewPassword, c.fresh);
        fill(screen->againPass, c.again);
        tapSave(screen);
        rltest::drain();
        // The message appears in two places, the label on the screen and the toast, and both have
        // to carry the same text.
        EXPECT_EQ(screen->errorLabel->text(), core::localized(c.key));
        EXPECT_EQ(lastToast(), core::localized(c.key));
    }
    // Counted after all rows, so a request sent by one of them would show here.
    EXPECT_EQ(posts(), 0u);
}

TEST_F(SettingsEdit, ARefusedChangeToastsTheServersPromptAndStays) {
    auto screen = openPassword({{"has_usable_password", true}});
    ASSERT_TRUE(screen);
    api.on("POST", "/accounts/change_password/",
           ApiFixture::Reply::json({{"prompt", "The current password is not right."}, {"error_code", 40000}}, 400));
    fill(screen->oldPass, "wrong");
    // One letter passes the checks on the device, which have no minimum length, so it is the
    // server that refuses this change.
    fill(screen->userNewPassword, "n");
    fill(screen->againPass, "n");
    tapSave(screen);
    ASSERT_TRUE(rltest::runUntil([&] { return lastToast() == "The current password is not right."; }));
    EXPECT_EQ(top(), screen);
}

// Answers without a boolean leave the flag as the last one set it.
TEST_F(SettingsEdit, APasswordTypeAnswerWithoutABooleanKeepsTheFlag) {
    // This opening sets the flag to true, which gives the later answers something to keep.
    ASSERT_TRUE(openPassword({{"has_usable_password", false}}));
    for (const Json& answer : {Json::object(), Json{{"has_usable_password", nullptr}},
                               Json{{"has_usable_password", "<null>"}}, Json::array({1})}) {
        SCOPED_TRACE(answer.dump());
        // The helper waits for a request count above zero, so the earlier rounds' requests have to
        // go first.
        api.clearRequests();
        auto again = openPassword(answer);
        ASSERT_TRUE(again);
        EXPECT_TRUE(RLSettingsPasswordViewController::noUsablePassword());
        // The screen is a new one each time, so its locked field comes from the shared flag and
        // not from its own answer.
        EXPECT_FALSE(again->oldPass->isEnabled());
    }
}

TEST_F(SettingsEdit, TheNameChecksRefuseAnEmptyOrUnchangedName) {
    auto screen = openName();
    ASSERT_TRUE(screen);
    renderWindow("settings_username.png");
    EXPECT_EQ(screen->userName->text(), "demo");
    // The empty name is refused for being missing, and "demo" for being the name the account
    // already has.
    const struct {
        const char *name, *key;
    } cases[] = {{"", "USER_SETTING_MISS_NEWUSERNAME"}, {"demo", "USER_SETTING_TWO_NAME_SAME"}};
    for (const auto& c : cases) {
        fill(screen->userNewName, c.name);
        tapSave(screen);
        rltest::drain();
        EXPECT_EQ(lastToast(), core::localized(c.key));
    }
    EXPECT_EQ(api.requestCount("/accounts/username/"), 0u);
}

TEST_F(SettingsEdit, ANewNameShowsOnTheSettingsScreenWhenItReappears) {
    api.on("PUT", "/accounts/username/", ApiFixture::Reply::json({{"id", 1}, {"name", "lakeside"}}));
    // Made from its storyboard, as the profile's segue makes it: the row performs its segue.
    auto settings = RLSettingsViewController::create();
    // Without its storyboard the settings screen could not perform the segue behind the row.
    ASSERT_TRUE(settings && settings->storyboard());
    settings->userInfo = me;
    push(settings);
    // Guards the index below, since reading past the end of a vector is undefined.
    ASSERT_GT(settings->rows.size(), 2u);
    ASSERT_TRUE(ui::sim::tap(settings->rows[2]));  // the user name's row
    rltest::advance(0.5);
    auto screen = std::dynamic_pointer_cast<RLSettingsUsernameViewController>(top());
    ASSERT_TRUE(screen);
    fill(screen->userNewName, "lakeside");
    tapSave(screen);
    // The settings screen comes back on top only after the server has accepted the name.
    ASSERT_TRUE(rltest::runUntil([&] { return top() == settings; }));
    rltest::advance(0.5);
    const auto sent = api.requestsTo("/accounts/username/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "PUT");
    EXPECT_EQ(sent[0].formValue("username").value_or(""), "lakeside");
    EXPECT_EQ(me->userName, "lakeside");
    EXPECT_EQ(lastToast(), core::localized("USER_SETTING_EDIT_USERNAME_OK"));
    // The label belongs to the instance that was waiting underneath, so it has to read the
    // account's name again and not keep the text from its first appearance.
    EXPECT_EQ(settings->userNameLabel->text(), "lakeside");
}

TEST_F(SettingsEdit, ATakenNameToastsThePromptAndKeepsTheName) {
    api.on("PUT", "/accounts/username/",
           ApiFixture::Reply::json({{"prompt", "That user name is taken."}, {"error_code", 40022}}, 400));
    auto screen = openName();
    ASSERT_TRUE(screen);
    // The name is neither empty nor the present one, so it passes the checks on the device and the
    // refusal comes from the server.
    fill(screen->userNewName, "mika");
    tapSave(screen);
    ASSERT_TRUE(rltest::runUntil([&] { return lastToast() == "That user name is taken."; }));
    // The stored name changes on success alone, and the user stays on the screen to try another.
    EXPECT_EQ(me->userName, "demo");
    EXPECT_EQ(top(), screen);
}

}  // namespace
