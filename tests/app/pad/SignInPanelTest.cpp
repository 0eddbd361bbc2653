// The tablet's sign-in flow in the root's side panel.
#include <functional>
#include <memory>
#include <string>

#include "app/account/OstraLogic.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/RLAuthService.h"
#include "app/pad/RLPadNavigationController.h"
#include "app/pad/RLPadSignInViewControllers.h"
#include "app/pad/RLPadTripCreateViewController.h"
#include "app/pad/RLPadUserViewController.h"
#include "app/pad/PadStoryboards.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"
#include "tests/app/pad/PadControls.h"
#include "tests/app/pad/PadTestSupport.h"

namespace {

using padtest::PadTest;
using padtest::Reply;

// Takes the signed-out root's side panel through signing in, signing up, choosing a picture and
// changing a name. The first fixture opens the panel by code and keeps its inner navigation stack
// and the sign-in screen; the second starts from a touched tab, because what follows a sign-in
// depends on the tab that asked. A test scripts the server's reply, fills the fields and taps a
// button, then waits for the effect of the answer before it checks the form fields sent, the panel
// and the sign-in state. The reply has to be scripted before the tap that sends the request.
class SignInPanelTest : public PadTest {
protected:
    void SetUp() override {
        PadTest::SetUp();
        // The order matters: the root must exist before it can open its panel, and the loop is
        // drained before the content is read. A fatal failure in SetUp() keeps the test body from
        // running, so the tests use both members without checking them.
        startRoot();
        root->showAuthView();
        rltest::drain();
        panel = std::dynamic_pointer_cast<RLPadNavigationController>(root->leftPanelContentViewController.lock());
        ASSERT_TRUE(panel);
        signInScreen = std::dynamic_pointer_cast<RLPadSignInViewController>(pad::topOf(panel));
        ASSERT_TRUE(signInScreen);
    }
    std::shared_ptr<ui::ViewController> top() const { return panel->topViewController(); }
    // Runs the loop until the request was sent and `done` holds (its answer taken in).
    void answered(const std::string& path, const std::function<bool()>& done) {
        // Waits in two steps, so a failure tells a request that was not sent from an answer that
        // had no effect. The count covers the whole test, so an earlier request to the same path
        // would satisfy the first wait at once. A failed ASSERT leaves this helper only; the
        // calling test goes on.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(path) >= 1; }, 10, path));
        ASSERT_TRUE(rltest::runUntil(done, 10, "the answer of " + path));
        settle(1);
    }
    // A finger on the button of `screen` titled by `titleKey`.
    [[nodiscard]] static ::testing::AssertionResult tap(const std::shared_ptr<ui::ViewController>& screen,
                                                        const char* titleKey) {
        // The title is looked up by its key, so the tests do not depend on the wording of the
        // button.
        return padtest::tapButton(screen->view(), core::localized(titleKey));
    }
    // The sign-up screen, by a finger on the sign-in screen's button.
    std::shared_ptr<RLPadSignUpViewController> openSignUp() {
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. The cast below gives null when another screen is on top, and callers assert on
        // that.
        EXPECT_TRUE(tap(signInScreen, "SIGN_UP"));
        settle(1);
        return std::dynamic_pointer_cast<RLPadSignUpViewController>(top());
    }
    std::shared_ptr<ui::TextField> name() const { return signInScreen->usernameTextField.lock(); }
    std::shared_ptr<ui::TextField> password() const { return signInScreen->passwordTextField.lock(); }

    // Both are strong references, so these screens outlive the close of the panel; whether it
    // closed has to be asked of the root.
    std::shared_ptr<RLPadNavigationController> panel;
    std::shared_ptr<RLPadSignInViewController> signInScreen;
};

TEST_F(SignInPanelTest, TheReturnKeyAndTheFocusFollowTheFirstEmptyField) {
    name()->becomeFirstResponder();
    // The key shows Next while another field would still be empty, and Done on the password once
    // the name is filled.
    EXPECT_EQ(name()->returnKeyType, ui::ReturnKeyType::Next) << "both empty";
    name()->pressReturn();
    EXPECT_TRUE(name()->isFirstResponder()) << "return in an empty field keeps the focus";

    name()->insertText("demo");
    password()->becomeFirstResponder();
    EXPECT_EQ(password()->returnKeyType, ui::ReturnKeyType::Done);
    name()->becomeFirstResponder();
    // The name holds text now, so return moves on to the empty password instead of signing in; the
    // request count below confirms that nothing was sent.
    name()->pressReturn();
    EXPECT_TRUE(password()->isFirstResponder()) << "on to the password";
    EXPECT_EQ(api.requestCount("/accounts/login/"), 0u);
}

TEST_F(SignInPanelTest, FilledFieldsSignInAndCloseThePanel) {
    api.on("POST", "/accounts/login/", Reply::json({{"id", 1}, {"name", "demo"}}));
    name()->setText("demo");
    password()->setText("roamlight");
    ASSERT_TRUE(tap(signInScreen, "SIGN_IN"));
    // Waits for the signed-in state, because a counted request does not yet mean that its answer
    // was taken in.
    answered("/accounts/login/", [] { return RLAuthService::shared()->isSignedIn(); });
    auto sent = api.requestsTo("/accounts/login/").back();
    EXPECT_EQ(sent.formValue("username"), "demo");
    EXPECT_EQ(sent.formValue("password"), "roamlight");
    EXPECT_TRUE(RLAuthService::shared()->isSignedIn());
    EXPECT_FALSE(root->isLeftPanelShown());
    EXPECT_EQ(root->selectedIndex, 0) << "the user stays on the tab shown before";
}

TEST_F(SignInPanelTest, AFailedSignInToastsThePromptAndKeepsTheFields) {
    // The reply pairs status 400 with a prompt, and the toast is expected to show the server's
    // prompt word for word.
    api.on("POST", "/accounts/login/", Reply::json({{"error_code", 40011}, {"prompt", "Wrong password"}}, 400));
    name()->setText("demo");
    password()->setText("nope");
    // The toast history may already hold entries, so the test compares with the count taken before
    // the tap and not with zero.
    const size_t toasts = ui::Toast::history().size();
    ASSERT_TRUE(tap(signInScreen, "SIGN_IN"));
    answered("/accounts/login/", [&] { return ui::Toast::history().size() > toasts; });
    ASSERT_GT(ui::Toast::history().size(), toasts);
    EXPECT_EQ(ui::Toast::history().back()->text(), "Wrong password");
    EXPECT_EQ(name()->text(), "demo");
    EXPECT_EQ(password()->text(), "nope");
    EXPECT_TRUE(root->isLeftPanelShown());
    EXPECT_FALSE(RLAuthService::shared()->isSignedIn());
}

TEST_F(SignInPanelTest, SignUpAsksForNameThenPasswordThenEMailAndEndsAtTheAvatarStep) {
    auto signUp = openSignUp();
    ASSERT_TRUE(signUp);
    auto email = signUp->emailTextField.lock();
    auto user = signUp->usernameTextField.lock();
    auto pass = signUp->passwordTextField.lock();
    // The e-mail is filled first on purpose: the form still asks for the name first and the
    // password second, whichever field already holds text.
    email->setText("me@example.com");
    ASSERT_TRUE(tap(signUp, "SIGN_UP"));
    EXPECT_TRUE(user->isFirstResponder());
    user->setText("newbie");
    ASSERT_TRUE(tap(signUp, "SIGN_UP"));
    EXPECT_TRUE(pass->isFirstResponder());
    pass->becomeFirstResponder();
    // E-mail and name are filled, which leaves the password as the last empty field, so its return
    // key offers to join.
    EXPECT_EQ(pass->returnKeyType, ui::ReturnKeyType::Join) << "two of three hold text";

    api.on("POST", "/accounts/signup/", Reply::json({{"id", 77}, {"name", "newbie"}}));
    pass->setText("secret");
    ASSERT_TRUE(tap(signUp, "SIGN_UP"));
    // The avatar step on top of the panel's stack is the sign that the account was made and the
    // answer handled.
    answered("/accounts/signup/", [&] { return std::dynamic_pointer_cast<RLPadSignUpAvatarViewController>(top()) != nullptr; });
    auto sent = api.requestsTo("/accounts/signup/").back();
    EXPECT_EQ(sent.formValue("email"), "me@example.com");
    EXPECT_EQ(sent.formValue("username"), "newbie");
    auto avatar = std::dynamic_pointer_cast<RLPadSignUpAvatarViewController>(top());
    ASSERT_TRUE(avatar);
    EXPECT_TRUE(root->isLeftPanelShown());
    // This button is found by the plain name "close", so the fixture's tap(), which looks up a
    // localized title, does not fit here.
    ASSERT_TRUE(padtest::tapButton(avatar->view(), "close"));
    settle();
    EXPECT_FALSE(root->isLeftPanelShown());
    EXPECT_TRUE(RLAuthService::shared()->isSignedIn()) << "the step is optional";
    // Five children are the root's five tab pages; a sixth would be the navigation controller left
    // over from the panel.
    EXPECT_EQ(root->childViewControllers().size(), 5u) << "the panel's stack is dropped";
}

// The password field asks for 6 characters or more; fewer make no account,
// and neither do six that cannot be typed again or that do not show.
TEST_F(SignInPanelTest, ASignUpWithTooShortAPasswordSaysSoByTheFormAndSendsNothing) {
    auto signUp = openSignUp();
    ASSERT_TRUE(signUp);
    auto pass = signUp->passwordTextField.lock();
    EXPECT_EQ(pass->placeholder, "Password (6+ characters)");
    signUp->usernameTextField.lock()->setText("newbie");
    signUp->emailTextField.lock()->setText("me@example.com");
    // Scripted before the refused attempts as well: if one of them were sent it would succeed, and
    // the checks after the loop would see both the request and the next screen.
    api.on("POST", "/accounts/signup/", Reply::json({{"id", 77}, {"name", "newbie"}}));
    // Length is counted in characters, not bytes: the Japanese entry has five characters but 15
    // bytes in UTF-8 and is still too short. The last three are long enough and fail for other
    // reasons: a tab among eight characters, six zero-width spaces, and three ideographic spaces
    // followed by three zero-width joiners.
    const struct {
        const char *password, *key;
    } cases[] = {{"abc", "PAD_PASSWORD_TOO_SHORT"},
                 {"abcde", "PAD_PASSWORD_TOO_SHORT"},
                 {"日本語のパ", "PAD_PASSWORD_TOO_SHORT"},
                 {"abc\tdefg", "PASSWORD_CONTROL_CHARACTERS"},
                 {"\u200b\u200b\u200b\u200b\u200b\u200b", "PASSWORD_NO_VISIBLE_CHARACTER"},
                 {"\u3000\u3000\u3000\u200d\u200d\u200d", "PASSWORD_NO_VISIBLE_CHARACTER"}};
    for (const auto& [password, key] : cases) {
        SCOPED_TRACE(password);
        pass->setText(password);
        // Drops the focus first, so the check at the end of the loop body proves that the tap
        // brought it back to the password.
        signUp->view()->endEditing(true);
        const size_t toasts = ui::Toast::history().size();
        ASSERT_TRUE(tap(signUp, "SIGN_UP"));
        EXPECT_EQ(ui::Toast::history().size(), toasts) << "no toast over the page";
        auto notice = signUp->noticeLabel.lock();
        ASSERT_TRUE(notice);
        EXPECT_FALSE(notice->isHidden());
        EXPECT_EQ(notice->text(), core::localized(key));
        // Asks how tall the text would be at the label's own width, with 1000 as ample room, and
        // compares that with the height it has; a taller result would mean cut-off lines.
        EXPECT_LE(notice->sizeThatFits({notice->frame().width(), 1000}).height, notice->frame().height())
            << "the whole text shows";
        // On the panel, clear of the form's buttons and of the social row below.
        EXPECT_GE(notice->frame().minY(), signUp->passwordTextField.lock()->frame().maxY());
        EXPECT_LE(notice->frame().maxY(), signUp->view()->bounds().height());
        for (const auto& other : signUp->view()->subviews()) {
            // Views that are hidden or fully transparent may share the notice's place, since they
            // cover nothing.
            if (other == notice || other->isHidden() || other->alpha() <= 0) continue;
            EXPECT_FALSE(other->frame().intersects(notice->frame())) << other->className();
        }
        EXPECT_TRUE(pass->isFirstResponder()) << "the password takes the focus";
        EXPECT_EQ(pass->text(), password);
    }
    // Gives a request wrongly started by one of the cases time to go out before the count is read.
    settle(1);
    EXPECT_EQ(api.requestCount("/accounts/signup/"), 0u);
    EXPECT_EQ(top(), signUp);
    // Exactly six characters, the shortest length the form accepts.
    pass->setText("abcdef");
    ASSERT_TRUE(tap(signUp, "SIGN_UP"));
    // Checked right after the tap, so the notice is cleared by the form itself and not by the
    // server's answer.
    EXPECT_TRUE(signUp->noticeLabel.lock()->isHidden()) << "a long enough password clears it";
    answered("/accounts/signup/", [&] { return std::dynamic_pointer_cast<RLPadSignUpAvatarViewController>(top()) != nullptr; });
    EXPECT_EQ(api.requestsTo("/accounts/signup/").back().formValue("password"), "abcdef");
}

// With a photo chosen the step offers to go on with it, not to put it off.
TEST_F(SignInPanelTest, AfterAPhotoIsChosenTheAvatarStepIsDoneWithIt) {
    api.on("POST", "/accounts/signup/", Reply::json({{"id", 77}, {"name", "newbie"}}));
    const std::string url = api.url("/media/avatar_77.jpg");
    // The three sizes share one address, so the check at the end does not depend on which size the
    // upload reads.
    api.on("POST", "/accounts/upload_avatar/", Reply::json({{"avatar_s", url}, {"avatar_m", url}, {"avatar_l", url}}));
    auto jpeg = gfx::Image::fromColor({0.8, 0.3, 0.2, 1}, 90, 60).jpegData(0.8);
    ASSERT_TRUE(jpeg.ok());
    // The photo has to be in the library folder before the picker opens, since the test picks the
    // entry at index 0.
    ASSERT_TRUE(core::writeAtomically(media::PhotoLibrary::folder() / "IMG_0001.JPG", *jpeg).ok());
    auto signUp = openSignUp();
    ASSERT_TRUE(signUp);
    signUp->usernameTextField.lock()->setText("newbie");
    signUp->passwordTextField.lock()->setText("secret1");
    signUp->emailTextField.lock()->setText("me@example.com");
    ASSERT_TRUE(tap(signUp, "SIGN_UP"));
    answered("/accounts/signup/", [&] { return std::dynamic_pointer_cast<RLPadSignUpAvatarViewController>(top()) != nullptr; });
    auto avatar = std::dynamic_pointer_cast<RLPadSignUpAvatarViewController>(top());
    ASSERT_TRUE(avatar);
    // Before a photo is chosen the step offers to put it off and shows no Done button; choosing
    // one swaps the two, as checked further down.
    EXPECT_TRUE(padtest::buttonNamed(avatar->view(), core::localized("PAD_AVATAR_LATER")));
    EXPECT_FALSE(padtest::buttonNamed(avatar->view(), core::localized("DONE")));

    ASSERT_TRUE(tap(avatar, "PAD_CHOOSE_PHOTO"));
    auto popover = avatar->imagePickerPopoverController;
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(popover->contentViewController());
    ASSERT_TRUE(picker);
    // The picker fills itself while the loop runs, so picking before it has loaded would find no
    // photo.
    ASSERT_TRUE(rltest::runUntil([&] { return picker->isLoaded(); }));
    ASSERT_TRUE(picker->pickPhotoAtIndex(0));
    // The upload starts with the choice of the photo; Done has not been tapped at this point.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/upload_avatar/") == 1; }));
    settle(1);
    auto shown = avatar->avatarImageView.lock();
    ASSERT_TRUE(shown && shown->image());
    // The made picture is 90 by 60, so a width of 90 shows that the chosen photo is on view and
    // not a placeholder.
    EXPECT_EQ(shown->image()->pixelWidth(), 90);
    EXPECT_FALSE(padtest::buttonNamed(avatar->view(), core::localized("PAD_AVATAR_LATER")));
    ASSERT_TRUE(tap(avatar, "DONE"));
    settle();
    EXPECT_FALSE(root->isLeftPanelShown());
    // The request count says only that the upload was sent. The user's avatar address is read
    // after the operation has stopped working, when its answer has been taken in.
    ASSERT_TRUE(rltest::runUntil([&] { return !OstraLogic::sharedInstance()->uploadAvatarOp()->isWorking(); }));
    auto me = OstraModel::sharedInstance()->currentUserInfo();
    ASSERT_TRUE(me && me->avatar_l);
    EXPECT_EQ(me->avatar_l->absoluteString(), url);
}

TEST_F(SignInPanelTest, TheNewNameScreenKeepsTheFocusUntilANameIsGiven) {
    // The segue is performed by code, so this screen is reached without first playing through a
    // sign-in that leads to it.
    signInScreen->performSegueWithIdentifier(RLPadSignInViewController::kChangeNameSegue, ui::Value());
    settle(1);
    auto rename = std::dynamic_pointer_cast<RLPadSignUpChangeUsernameViewController>(top());
    ASSERT_TRUE(rename);
    auto field = rename->usernameTextField.lock();
    ASSERT_TRUE(tap(rename, "PAD_CHANGE_NAME_SUBMIT"));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(api.requestCount("/accounts/change_username/"), 0u);

    // The new user comes nested under "user", unlike the sign-in and sign-up replies, whose fields
    // stand at the top level.
    api.on("POST", "/accounts/change_username/", Reply::json({{"user", {{"id", 506}, {"name", "wanderer"}}}}));
    field->setText("wanderer");
    ASSERT_TRUE(tap(rename, "PAD_CHANGE_NAME_SUBMIT"));
    // The panel closing is the effect waited for: a changed name finishes the flow.
    answered("/accounts/change_username/", [&] { return !root->isLeftPanelShown(); });
    EXPECT_EQ(api.requestsTo("/accounts/change_username/").back().formValue("username"), "wanderer");
    EXPECT_FALSE(root->isLeftPanelShown());
}

// Signing in from the panel a tab opened lands on what that tab opens: "Me"
// (by the sign-in form, or by a new account whose picture is put off), the
// new-trip panel once the offer of the server's unfinished trip is
// answered, the settings tab's account sheet.
class SignInFromATabTest : public PadTest {
protected:
    // A finger on `field`, then the keyboard.
    static void type(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        ASSERT_TRUE(field);
        // A real touch is used instead of setText(), so a field that lies covered or off screen
        // fails here. As elsewhere, a fatal failure leaves just this helper.
        ASSERT_TRUE(ui::sim::tap(field)) << "the field takes the finger";
        ASSERT_TRUE(field->isFirstResponder());
        field->insertText(text);
    }
    // The new-trip panel is a child of the root and not a presented screen, so it is looked for
    // among the children; null means that none is open.
    std::shared_ptr<RLPadTripCreateViewController> newTripPanel() const {
        for (const auto& child : root->childViewControllers())
            if (auto panel = std::dynamic_pointer_cast<RLPadTripCreateViewController>(child)) return panel;
        return nullptr;
    }
};

TEST_F(SignInFromATabTest, ASignInLandsOnWhatTheTabThatAskedOpens) {
    using Tab = RLPadRootTabBarController;
    enum class Way { SignIn, SignUpThenLater };
    const struct {
        int tab;
        Way way;
        bool unfinishedTrip;  // the server keeps one to offer
        const char* label;
    } cases[] = {
        {Tab::kUserTab, Way::SignIn, false, "Me, sign in"},
        {Tab::kUserTab, Way::SignUpThenLater, false, "Me, sign up, picture later"},
        {Tab::kLocalTripTab, Way::SignIn, false, "my trip"},
        {Tab::kLocalTripTab, Way::SignIn, true, "my trip, an unfinished trip offered first"},
        {Tab::kSettingsTab, Way::SignIn, false, "settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The case before leaves its user signed in, and a signed-in touch would not open the
        // sign-in panel. The user is logged out first and a new root is started after that.
        if (RLAuthService::shared()->isSignedIn()) OstraModel::sharedInstance()->userDidLogout();
        settle(1);
        startRoot();
        api.on("POST", "/accounts/login/", Reply::json(padtest::userJson(9, "demo", 5)));
        api.on("POST", "/accounts/signup/", Reply::json(padtest::userJson(77, "newbie", 0)));
        // An empty object stands for no unfinished trip; with an id and a name the server has one
        // to offer.
        api.on("GET", "/accounts/trips/resumable/",
               Reply::json(c.unfinishedTrip ? Json{{"trip_id", 4242}, {"name", "Lisbon"}} : Json::object()));
        touchTab(c.tab);
        settle();
        ASSERT_TRUE(root->isLeftPanelShown());
        auto panel = std::dynamic_pointer_cast<RLPadNavigationController>(root->leftPanelContentViewController.lock());
        ASSERT_TRUE(panel);
        auto signIn = std::dynamic_pointer_cast<RLPadSignInViewController>(pad::topOf(panel));
        ASSERT_TRUE(signIn);
        std::string expected;
        if (c.way == Way::SignIn) {
            type(signIn->usernameTextField.lock(), "demo");
            type(signIn->passwordTextField.lock(), "roamlight");
            ASSERT_TRUE(padtest::tapButton(signIn->view(), core::localized("SIGN_IN")));
            // Waits for the panel to close and not merely for the signed-in state, since the
            // landing on the tab's target is what gets checked next.
            ASSERT_TRUE(rltest::runUntil([&] { return !root->isLeftPanelShown(); }, 10, "the panel closes"));
            expected = "demo";
        } else {
            ASSERT_TRUE(padtest::tapButton(signIn->view(), core::localized("SIGN_UP")));
            settle(1);
            auto signUp = std::dynamic_pointer_cast<RLPadSignUpViewController>(panel->topViewController());
            ASSERT_TRUE(signUp);
            type(signUp->emailTextField.lock(), "me@example.com");
            type(signUp->usernameTextField.lock(), "newbie");
            type(signUp->passwordTextField.lock(), "secret1");
            ASSERT_TRUE(padtest::tapButton(signUp->view(), core::localized("SIGN_UP")));
            ASSERT_TRUE(rltest::runUntil(
                [&] { return std::dynamic_pointer_cast<RLPadSignUpAvatarViewController>(panel->topViewController()) != nullptr; },
                10, "the picture step"));
            settle(1);
            // Closing the picture step puts the picture off; the account exists already, so the
            // landing is the same as after a sign-in.
            ASSERT_TRUE(padtest::tapButton(panel->topViewController()->view(), "close"));
            expected = "newbie";
        }
        settle();
        EXPECT_FALSE(root->isLeftPanelShown());
        EXPECT_TRUE(RLAuthService::shared()->isSignedIn());
        // The user tab is the one tab among these cases that becomes the selected page, so its
        // checks differ and the rest of the loop body is skipped.
        if (c.tab == Tab::kUserTab) {
            EXPECT_EQ(root->selectedIndex, Tab::kUserTab) << "the tab that asked";
            EXPECT_EQ(bar()->selectedIndex, Tab::kUserTab) << "highlighted in the bar";
            auto me = std::dynamic_pointer_cast<RLPadUserViewController>(root->childViewControllerWithTitle(pad::kUserTabTitle));
            ASSERT_TRUE(me);
            EXPECT_TRUE(me->view()->window()) << "on screen";
            auto name = me->usernameLabel.lock();
            ASSERT_TRUE(name);
            EXPECT_EQ(name->text(), expected);
            continue;
        }
        // The trip and settings tabs open over the tab on view, which keeps its highlight.
        EXPECT_EQ(root->selectedIndex, Tab::kTripsTab);
        EXPECT_EQ(bar()->selectedIndex, Tab::kTripsTab) << "the shown tab's highlight is back";
        if (c.tab == Tab::kSettingsTab) {
            auto sheet = root->signOutSheet;
            ASSERT_TRUE(sheet) << "the account sheet";
            EXPECT_TRUE(sheet->isVisible());
            // The sheet's title is built from the same localized pattern with the name of the user
            // just signed in, which ties the sheet to this sign-in.
            EXPECT_EQ(sheet->title, std::optional<std::string>(core::format(core::localized("AUTH_SIGNOUT_PROMPT"), expected)));
            // Dismissed by its cancel index, so closing the sheet does not sign the user out.
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, false);
            rltest::drain();
            continue;
        }
        if (c.unfinishedTrip) {
            // Asked before a new trip starts; "Not now" starts one.
            ASSERT_TRUE(rltest::runUntil([] { return !ui::AlertView::visibleAlerts().empty(); }, 10, "the offer"));
            // Has to be checked before the alert is answered, because the answer is what opens the
            // panel.
            EXPECT_FALSE(newTripPanel()) << "no new trip before the offer is answered";
            auto offer = ui::AlertView::visibleAlerts().back();
            // The message is optional; an empty text in its place makes the search fail cleanly
            // when there is none.
            ASSERT_NE(offer->message.value_or("").find("Lisbon"), std::string::npos);
            // The index after the first other button is the second choice, the one that leaves the
            // unfinished trip and starts a new one.
            ASSERT_TRUE(padtest::tapAlertButton(offer, offer->firstOtherButtonIndex() + 1));
            settle(1);
        }
        ASSERT_TRUE(rltest::runUntil([&] { return newTripPanel() != nullptr; }, 10, "the new-trip panel"));
        EXPECT_EQ(newTripPanel()->view()->superview(), root->view());
        EXPECT_FALSE(root->presentedViewController());
    }
}

}  // namespace
