// The sign-up screen: its form, the live checks, the sign-up and the one
// sign-in after it, and the avatar step that ends it.
#include "app/account/AccountForm.h"
#include "app/account/OstraLogic.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "app/account/OstraUserLoginController.h"
#include "app/account/OstraUserRegisterViewController.h"
#include "app/category/UIImage+NoCache.h"
#include "app/model/OstraUserInfo.h"
#include "platform/core/Files.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toast.h"
#include "tests/app/account/AccountStage.h"

namespace {

using accounttest::AccountStage;
using rltest::ApiFixture;

// Opens the sign-up form from the sign-in screen and takes it through the live checks, the
// registration, the automatic sign-in and the avatar step, against scripted server answers.
// Replies have to be registered before the step that sends the request, and the requests recorded
// by the server show what was sent and how often. The sign-up answer and the usual sign-in answer
// are the same user, 901, whom the model then holds as the current user. Fields are filled either
// by type(), which starts no check, or by edit(), whose end of editing does.
const Json kNewUser = {{"id", 901}, {"name", "newcomer"}};

// Whether the view shows that bundle picture (or, for nullptr, none).
bool shows(const std::shared_ptr<ui::ImageView>& view, const char* picture) {
    // Images carry no name to compare, so the bundle picture is loaded again and matched by its
    // pixels. A picture missing from the bundle gives false, so a misspelt name can't pass as a
    // match.
    auto image = view->image();
    if (!picture) return !image;
    auto expected = NoCache::imageNamedWithoutCache(picture);
    return image && expected && image->rgba() == expected->rgba();
}

// Starts each test with the form already open over the sign-in screen, both kept as members.
class SignUpScreen : public AccountStage {
protected:
    // The form is reached by tapping the sign-in screen's own button, so the sign-in screen
    // presents it, as the closing tests need. A fatal failure here keeps the test body from
    // running, so tests may use signUp unchecked.
    void SetUp() override {
        AccountStage::SetUp();
        login = OstraUserLoginController::initWithDefaultView();
        present(login);
        tap(login->registerBtn);
        rltest::advance(1);
        signUp = std::dynamic_pointer_cast<OstraUserRegisterViewController>(login->presentedViewController());
        ASSERT_TRUE(signUp);
        // Frames are compared and tapped right away by the tests, so the layout has to be done
        // first.
        window->layoutIfNeeded();
    }
    // Sets the texts without giving the fields focus, so no editing ends and no request leaves.
    // Tests that expect zero requests rely on this.
    void type(const std::string& email, const std::string& name, const std::string& password) {
        signUp->register_email->setText(email);
        signUp->register_username->setText(name);
        signUp->register_password->setText(password);
    }
    // A field's editing from its start to its end, typing `text` in between.
    void edit(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        // Gaining and losing focus are what begin and end the editing; setting the text alone
        // would trigger neither the clearing of the old mark nor the check.
        ASSERT_TRUE(field->becomeFirstResponder());
        field->setText(text);
        ASSERT_TRUE(field->resignFirstResponder());
        // Runs the work queued by the end of editing, but doesn't wait for an answer from the
        // server.
        rltest::drain();
    }
    // Waits until the server has seen `count` requests to `path` and the
    // screen has handled their answers.
    void waitForAnswers(const char* path, size_t count = 1) {
        // The server sees a request before the client has dealt with its answer, so this wait
        // alone would be too early for checks on marks and alerts.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(path) >= count; }));
        // An idle screen has either no accessor at all or one with no requests left in it.
        ASSERT_TRUE(
            rltest::runUntil([&] { return !signUp->accessor() || signUp->accessor()->transportRequests().empty(); }));
        rltest::advance(0.5);
    }
    // The sign-up always succeeds here; the caller chooses the sign-in's answer, for example to
    // add a cookie.
    void answerSignUpAndSignIn(ApiFixture::Reply signInReply) {
        api.on("POST", "/accounts/signup/", ApiFixture::Reply::json(kNewUser));
        api.on("POST", "/accounts/login/", std::move(signInReply));
    }
    std::shared_ptr<OstraUserLoginController> login;
    std::shared_ptr<OstraUserRegisterViewController> signUp;
};

TEST_F(SignUpScreen, DrawsTheFormOverTheSignInScreen) {
    renderWindow("signup.png");
    EXPECT_EQ(signUp->view()->layer()->zPosition, 999);
    EXPECT_EQ(signUp->view()->frame(), ui::Rect(0, 0, 320, 568));
    EXPECT_EQ(signUp->modalTransitionStyle, ui::ModalTransitionStyle::CrossDissolve);
    EXPECT_EQ(signUp->register_email->placeholder, "E-mail");
    EXPECT_EQ(signUp->register_username->placeholder, "User name");
    EXPECT_EQ(signUp->register_password->placeholder, "Password (6 characters or more)");
    EXPECT_TRUE(signUp->register_password->secureTextEntry);
    EXPECT_EQ(signUp->registerBtn->titleForState(ui::ControlStateNormal).value_or(""), "Sign up");
    // The content is 120 points higher than the screen, 688 in all, which leaves the form room to
    // scroll.
    EXPECT_EQ(signUp->sv->contentSize(), ui::Size(320, 568 + 120));
    // Tall screen: the form sits 5 points lower, the back button stays.
    EXPECT_EQ(signUp->register_email->frame().y(), 185);
    EXPECT_EQ(signUp->backBtn->frame().y(), 24);
    const std::vector<std::shared_ptr<ui::View>> column = {signUp->register_email, signUp->register_username,
                                                           signUp->register_password, signUp->registerBtn};
    // Written as i + 1 < size, so that an empty list couldn't wrap the unsigned count. The four
    // views give three neighbouring pairs.
    for (size_t i = 0; i + 1 < column.size(); ++i) EXPECT_LE(column[i]->frame().maxY(), column[i + 1]->frame().y());
    // Each mark sits inside its field's row.
    EXPECT_TRUE(signUp->register_email->frame().contains(signUp->email_verify->frame().center()));
    EXPECT_TRUE(signUp->register_password->frame().contains(signUp->password_verify->frame().center()));
    EXPECT_FALSE(signUp->isAtAvatarStep());
}

// Typing, the user sees the field and the whole Sign up button; the logo
// rises with the fields (no field over its text), and the close button
// stays in reach.
TEST_F(SignUpScreen, WithTheKeyboardUpTheWholeButtonShowsAndTheLogoRisesWithTheFields) {
    // Scrolling changes no view's frame() within its parent; only window coordinates show where a
    // view has really moved.
    auto onScreen = [&](const std::shared_ptr<ui::View>& view) {
        return view->convertRectToView(view->bounds(), window);
    };
    const std::vector<std::shared_ptr<ui::TextField>> fields = {signUp->register_email, signUp->register_username,
                                                               signUp->register_password};
    // The text's lower edge lies a fixed distance below the top of bgView, so it can be worked out
    // wherever that view is.
    const double logoTextOnScreen = onScreen(signUp->bgView).minY() + account::kLogoTextBottom;
    for (const auto& each : fields) EXPECT_GE(onScreen(each).minY(), logoTextOnScreen) << "keyboard down";
    for (const auto& field : fields) {
        SCOPED_TRACE(field->placeholder);
        // The keyboard isn't closed between rounds: the second and third taps move the focus while
        // the form is already raised, and the tap must still reach the field.
        ASSERT_TRUE(ui::sim::tap(field));
        rltest::advance(0.5);
        ASSERT_TRUE(ui::Keyboard::shared().isVisible());
        const double keyboardTop = ui::Keyboard::shared().frame().minY();
        EXPECT_LE(onScreen(field).maxY(), keyboardTop);
        // Required for whichever field has the focus, including the topmost one, for which a
        // smaller rise would be enough to show the field itself.
        EXPECT_LE(onScreen(signUp->registerBtn).maxY() + account::kKeyboardGap, keyboardTop) << "the whole button";
        // Being above the keyboard isn't enough; nothing else may lie over the button either.
        EXPECT_TRUE(ui::sim::isHittable(signUp->registerBtn));
        EXPECT_GT(signUp->sv->contentOffset().y, 0) << "the form rises";
        // Worked out again after the rise, since the logo moves together with the form.
        const double logoText = onScreen(signUp->bgView).minY() + account::kLogoTextBottom;
        for (const auto& each : fields) {
            EXPECT_GE(onScreen(each).minY(), logoText) << "over the logo text";
            EXPECT_GE(onScreen(each).minY(), 20) << "under the status bar";
        }
        EXPECT_TRUE(ui::sim::isHittable(signUp->backBtn));
        // 24 is also its place with the keyboard down, so the button must not scroll along with
        // the fields.
        EXPECT_EQ(onScreen(signUp->backBtn).minY(), 24) << "the close button keeps its place";
    }
    // The keyboard gone, the form is back where it was.
    signUp->doCloseKeyboard();
    rltest::advance(0.5);
    // Closing the keyboard must undo the rise entirely, not only in part.
    EXPECT_EQ(signUp->sv->contentOffset().y, 0);
    EXPECT_EQ(onScreen(signUp->backBtn).minY(), 24);
}

TEST_F(SignUpScreen, LeavingAnEmptyFieldSendsNoCheck) {
    edit(signUp->register_email, "");
    edit(signUp->register_username, "");
    // Leaves time for a check that might start late, before the requests are counted.
    rltest::advance(0.5);
    EXPECT_EQ(api.requestCount(), 0u);
    EXPECT_FALSE(signUp->emailActivity->isAnimating());
}

TEST_F(SignUpScreen, ChecksMarkTheFieldsAndAFailureToastsTheServersPrompt) {
    // One field gets a good answer and the other a refusal with status 400, so both marks are seen
    // in one test.
    api.on("GET", "/accounts/check_email/", ApiFixture::Reply::json({{"ok", true}}));
    api.on("GET", "/accounts/check_username/",
           ApiFixture::Reply::json({{"error_code", 40022}, {"prompt", "That user name is taken."}}, 400));
    // The address holds characters that need escaping: "+" must go out as %2B, the space as %20
    // and "@" as %40. A bare "+" in a query is commonly read as a space and would have another
    // address checked.
    edit(signUp->register_email, "a+b c@x.test");
    // The indicator starts when the editing ends, before the server has answered.
    EXPECT_TRUE(signUp->emailActivity->isAnimating());
    waitForAnswers("/accounts/check_email/");
    EXPECT_EQ(api.lastRequest().target, "/accounts/check_email/?email=a%2Bb%20c%40x.test");
    EXPECT_TRUE(shows(signUp->email_verify, "correct.png"));
    EXPECT_FALSE(signUp->emailActivity->isAnimating());

    // Counted after the good check, so the difference of one below belongs to the refusal alone.
    const size_t toasts = ui::Toast::history().size();
    edit(signUp->register_username, "demo");
    waitForAnswers("/accounts/check_username/");
    EXPECT_EQ(api.lastRequest().queryValue("username").value_or(""), "demo");
    EXPECT_TRUE(shows(signUp->username_verify, "wrong.png"));
    EXPECT_FALSE(signUp->usernameActivity->isAnimating());
    ASSERT_EQ(ui::Toast::history().size(), toasts + 1);
    EXPECT_EQ(ui::Toast::history().back()->text(), "That user name is taken.");
    EXPECT_EQ(ui::Toast::history().back()->position(), ui::ToastPosition::Top);
}

TEST_F(SignUpScreen, EditingAgainClearsTheMarkAndTheNextCheckCancelsTheRunningOne) {
    // The first answer is bad and slow, the second good and immediate. If the first request
    // weren't cancelled, its answer would come last and overwrite the good mark.
    api.onSequence("GET", "/accounts/check_email/",
                   {ApiFixture::Reply::json({{"error_code", 40021}, {"prompt", "Taken"}}, 400).after(1.5),
                    ApiFixture::Reply::json({{"ok", true}})});
    edit(signUp->register_email, "first@x.test");
    // The first request must have reached the server before the field is edited again, or there
    // would be nothing running to cancel.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/check_email/") == 1; }));
    ASSERT_TRUE(signUp->register_email->becomeFirstResponder());
    // Starting to edit is enough to stop the indicator and remove the mark; neither waits for the
    // old answer.
    EXPECT_FALSE(signUp->emailActivity->isAnimating());
    EXPECT_TRUE(shows(signUp->email_verify, nullptr));
    signUp->register_email->setText("second@x.test");
    ASSERT_TRUE(signUp->register_email->resignFirstResponder());
    // Taken before the second answer is handled, so a toast from either answer would be noticed.
    const size_t toasts = ui::Toast::history().size();
    waitForAnswers("/accounts/check_email/", 2);
    // Only the second answer counts: no "Taken" toast, a good mark.
    // Long enough for the first answer (1.5 s late) to arrive, were it still wanted.
    EXPECT_FALSE(rltest::runUntil([&] { return ui::Toast::history().size() > toasts; }, 2.5));
    EXPECT_EQ(api.requestsTo("/accounts/check_email/").back().queryValue("email").value_or(""), "second@x.test");
    EXPECT_TRUE(shows(signUp->email_verify, "correct.png"));
    EXPECT_EQ(ui::Toast::history().size(), toasts);
}

TEST_F(SignUpScreen, PasswordMarksCountCharacters) {
    struct Case {
        const char* password;
        const char* mark;
    };
    // Six characters are the limit: "abcdef" passes and "abcde" doesn't. The Japanese password has
    // six characters but 18 bytes in UTF-8. An empty field gets no mark at all, not a bad one.
    for (const Case& c : {Case{"abcdef", "correct.png"}, Case{"abcde", "wrong.png"}, Case{"", nullptr},
                          Case{"a", "wrong.png"}, Case{"日本語のパス", "correct.png"}}) {
        edit(signUp->register_password, c.password);
        EXPECT_TRUE(shows(signUp->password_verify, c.mark)) << c.password;
    }
    // The password is judged on the device and, unlike the other two fields, never sent for a
    // check.
    EXPECT_EQ(api.requestCount(), 0u);
}

TEST_F(SignUpScreen, AnEmptyFieldOnRegisterShowsAnAlertAndSendsNothing) {
    for (int empty = 0; empty < 3; ++empty) {
        type(empty == 0 ? "" : "n@x.test", empty == 1 ? "" : "newcomer", empty == 2 ? "" : "secret1");
        const size_t before = alertCount();
        tap(signUp->registerBtn);
        rltest::advance(0.5);
        ASSERT_EQ(alertCount(), before + 1);
        EXPECT_EQ(ui::AlertView::shownAlerts().back()->message.value_or(""), "Please fill in every field.");
        // An alert left open would lie over the form and catch the next round's tap.
        ui::AlertView::shownAlerts().back()->dismissWithClickedButtonIndex(0, false);
        rltest::drain();
    }
    EXPECT_EQ(api.requestCount(), 0u);
}

// The field says "6 characters or more": fewer make no account, and the
// alert says what the field says.
TEST_F(SignUpScreen, APasswordShorterThanTheFieldAsksOrUntypeableIsRefusedBeforeAnythingIsSent) {
    // Needed by the accepted password at the end. In the refused cases they must stay unused,
    // which the request count shows.
    answerSignUpAndSignIn(ApiFixture::Reply::json(kNewUser));
    const struct {
        const char *password, *key;
    } cases[] = {{"abc", "REGISTER_PASSWORD"},
                 {"abcde", "REGISTER_PASSWORD"},
                 {"日本語のパ", "REGISTER_PASSWORD"},
                 {"     ", "REGISTER_PASSWORD"},
                 {"abcde\r\n", "PASSWORD_CONTROL_CHARACTERS"},
                 {"abc\tdefg", "PASSWORD_CONTROL_CHARACTERS"},
                 {"\u200b\u200b\u200b\u200b\u200b\u200b", "PASSWORD_NO_VISIBLE_CHARACTER"},
                 {"\u3000\u200d\u3000\u2060\ufeff\u00a0", "PASSWORD_NO_VISIBLE_CHARACTER"}};
    for (const auto& [password, key] : cases) {
        SCOPED_TRACE(password);
        type("n@x.test", "newcomer", password);
        // Exactly one alert per refusal, even where a password might break two rules at once.
        const size_t before = alertCount();
        EXPECT_TRUE(ui::sim::tap(signUp->registerBtn)) << "the button takes the finger";
        rltest::advance(0.5);
        ASSERT_EQ(alertCount(), before + 1);
        EXPECT_EQ(ui::AlertView::shownAlerts().back()->message.value_or(""), core::localized(key));
        // type() ends no editing, so this mark comes from the button's own check.
        EXPECT_TRUE(shows(signUp->password_verify, "wrong.png"));
        ui::AlertView::shownAlerts().back()->dismissWithClickedButtonIndex(0, false);
        rltest::drain();
        // The text is compared with its control characters and spaces, so nothing may be trimmed
        // from the field.
        EXPECT_EQ(signUp->register_password->text(), password) << "the form stays as typed";
    }
    EXPECT_EQ(api.requestCount(), 0u);
    // Six characters, counted as the mark counts them, make the account.
    type("n@x.test", "newcomer", "日本語のパス");
    EXPECT_TRUE(ui::sim::tap(signUp->registerBtn));
    ASSERT_TRUE(rltest::runUntil([&] { return signUp->isAtAvatarStep(); }));
    // at(0) throws if no request was sent, so a missing sign-up fails the test instead of reading
    // past the end.
    EXPECT_EQ(api.requestsTo("/accounts/signup/").at(0).formValue("password").value_or(""), "日本語のパス");
}

// The avatar step, by finger: its button brings the photo sheet in front,
// the library's photo is uploaded and shown, and the signed-in user has the
// new picture once the step is done.
TEST_F(SignUpScreen, APhotoFromTheLibraryAtTheAvatarStepBecomesTheNewUsersPicture) {
    answerSignUpAndSignIn(ApiFixture::Reply::json(kNewUser));
    // One address serves all three sizes, so the test doesn't depend on which size the screen
    // uses.
    const std::string url = api.url("/media/avatar_901.jpg");
    api.on("POST", "/accounts/upload_avatar/",
           ApiFixture::Reply::json({{"avatar_s", url}, {"avatar_m", url}, {"avatar_l", url}}));
    // A width of 90 marks this photo, so that it can be recognised in the view later.
    auto jpeg = gfx::Image::fromColor({0.8, 0.3, 0.2, 1}, 90, 60).jpegData(0.8);
    ASSERT_TRUE(jpeg.ok());
    // The photo has to be in the library's folder before the picker opens and loads it.
    ASSERT_TRUE(core::writeAtomically(media::PhotoLibrary::folder() / "IMG_0001.JPG", *jpeg).ok());
    type("n@x.test", "newcomer", "secret1");
    EXPECT_TRUE(ui::sim::tap(signUp->registerBtn));
    ASSERT_TRUE(rltest::runUntil([&] { return signUp->isAtAvatarStep(); }));
    // The avatar step has only just been added; its button needs its final frame before a tap can
    // hit it.
    window->layoutIfNeeded();

    const size_t sheets = ui::ActionSheet::shownSheets().size();
    EXPECT_TRUE(ui::sim::tap(signUp->avatar_upload)) << "the step's button takes the finger";
    ASSERT_EQ(ui::ActionSheet::shownSheets().size(), sheets + 1);
    auto sheet = ui::ActionSheet::shownSheets().back();
    ASSERT_TRUE(sheet->isVisible());
    renderWindow("signup_avatar_sheet.png");
    const int library = 1;
    // The title is checked before the tap, so a changed order of buttons fails here and not later
    // with the wrong source opened.
    ASSERT_EQ(sheet->buttonTitleAtIndex(library), core::localized("CHOOSE_PHOTO_FROM_LIBRARY"));
    EXPECT_TRUE(ui::sim::tap(sheet->buttons()[static_cast<size_t>(library)]))
        << "the sheet lies in front of the step, its button takes the finger";
    rltest::advance(1);
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(signUp->presentedViewController());
    ASSERT_TRUE(picker) << "the library comes over the step";
    EXPECT_EQ(picker->sourceType(), ui::ImagePickerControllerSourceType::PhotoLibrary);
    // The picker fills its list after it has appeared; index 0 exists only once that has ended.
    ASSERT_TRUE(rltest::runUntil([&] { return picker->isLoaded(); }));
    ASSERT_TRUE(picker->pickPhotoAtIndex(0));
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/upload_avatar/") == 1; }));
    // Checked as soon as the request has reached the server: the view shows the local photo and
    // doesn't need the address that the server returns.
    ASSERT_TRUE(signUp->avatar_photo->image());
    EXPECT_EQ(signUp->avatar_photo->image()->pixelWidth(), 90) << "the chosen photo shows at once";
    // OK is tapped only after the upload has ended, so the check of the user's address below can't
    // run ahead of the answer.
    ASSERT_TRUE(rltest::runUntil([&] { return !OstraLogic::sharedInstance()->uploadAvatarOp()->isWorking(); }));
    EXPECT_FALSE(signUp->presentedViewController()) << "the library went";
    EXPECT_TRUE(ui::sim::tap(signUp->okBtn));
    rltest::advance(1);
    // Nothing is presented over the root any more, so the sign-in screen went together with the
    // form.
    EXPECT_FALSE(presented());
    auto me = OstraModel::sharedInstance()->currentUserInfo();
    ASSERT_TRUE(me && me->avatar_l);
    EXPECT_EQ(me->avatar_l->absoluteString(), url);
}

TEST_F(SignUpScreen, ASignUpIsFollowedByExactlyOneSignInWithTheSameNameAndPassword) {
    answerSignUpAndSignIn(ApiFixture::Reply::json(kNewUser).cookie("sessionid=new1; Path=/; Max-Age=2000000"));
    type("n@x.test", "newcomer", "secret1");
    tap(signUp->registerBtn);
    // The avatar step follows the sign-in's answer, so by now both requests have been sent and can
    // be counted.
    ASSERT_TRUE(rltest::runUntil([&] { return signUp->isAtAvatarStep(); }));
    auto sent = api.requestsTo("/accounts/signup/");
    // Fatal, because the request is then read by index.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("email").value_or(""), "n@x.test");
    EXPECT_EQ(sent[0].formValue("username").value_or(""), "newcomer");
    EXPECT_EQ(sent[0].formValue("password").value_or(""), "secret1");
    auto signIns = api.requestsTo("/accounts/login/");
    ASSERT_EQ(signIns.size(), 1u);
    // The sign-in uses the user name, not the e-mail address, with the password just registered.
    EXPECT_EQ(signIns[0].formValue("username").value_or(""), "newcomer");
    EXPECT_EQ(signIns[0].formValue("password").value_or(""), "secret1");
    // The user and the session are kept; the avatar step covers the form.
    ASSERT_TRUE(OstraModel::sharedInstance()->currentUserInfo());
    EXPECT_EQ(OstraModel::sharedInstance()->currentUserInfo()->userId, 901u);
    // The session cookie from the sign-in's answer is kept in the user defaults under its own
    // name, as an entry whose "Value" is the cookie's value.
    EXPECT_EQ(core::stringValue(core::UserDefaults::standardUserDefaults()->objectForKey("sessionid"), "Value"),
              "new1");
    // The step is laid over the whole form as a child of the same view; no further screen is
    // presented for it.
    EXPECT_EQ(signUp->avatar_view->superview(), signUp->view());
    EXPECT_EQ(signUp->avatar_view->frame(), signUp->view()->bounds());
    EXPECT_EQ(signUp->avatar_title->text(), "Add your photo");
    renderWindow("signup_avatar_step.png");
}

TEST_F(SignUpScreen, OkWithoutAPhotoCompletesTheSignInAndClosesBothScreens) {
    answerSignUpAndSignIn(ApiFixture::Reply::json(kNewUser));
    std::shared_ptr<OstraUserInfo> handed;
    int runs = 0;
    // The block notes both the user and the number of runs, since it has to run once and not a
    // second time when the screens close.
    signUp->loginBlock = [&](const std::shared_ptr<OstraUserInfo>& user) {
        handed = user;
        ++runs;
    };
    type("n@x.test", "newcomer", "secret1");
    tap(signUp->registerBtn);
    ASSERT_TRUE(rltest::runUntil([&] { return signUp->isAtAvatarStep(); }));
    // The user is signed in at this point, but whoever asked for the sign-in is told only once the
    // avatar step is done.
    EXPECT_EQ(runs, 0);
    tap(signUp->okBtn);
    rltest::advance(1);
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->userId, 901u);
    EXPECT_FALSE(presented());
}

TEST_F(SignUpScreen, TheSignInScreenHandsOverItsLoginBlock) {
    // Takes away the screens that SetUp presented, so that a new sign-in screen can be presented
    // from the root.
    nav->dismissViewControllerAnimated(false);
    rltest::drain();
    auto withBlock = OstraUserLoginController::initWithDefaultView();
    int runs = 0;
    // Set before the register button is tapped, as the block is passed on when the sign-up screen
    // opens.
    withBlock->loginBlock = [&](const std::shared_ptr<OstraUserInfo>&) { ++runs; };
    present(withBlock);
    tap(withBlock->registerBtn);
    rltest::advance(1);
    auto screen = std::dynamic_pointer_cast<OstraUserRegisterViewController>(withBlock->presentedViewController());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->loginBlock);
    // Called directly, without any server: the counter going up proves that it is the same block.
    // The block ignores its argument, so null will do.
    screen->loginBlock(nullptr);
    EXPECT_EQ(runs, 1);
}

TEST_F(SignUpScreen, BackDuringTheAvatarStepFinishesTheSignInLikeOk) {
    answerSignUpAndSignIn(ApiFixture::Reply::json(kNewUser));
    int runs = 0;
    signUp->loginBlock = [&](const std::shared_ptr<OstraUserInfo>&) { ++runs; };
    type("n@x.test", "newcomer", "secret1");
    tap(signUp->registerBtn);
    ASSERT_TRUE(rltest::runUntil([&] { return signUp->isAtAvatarStep(); }));
    // The account exists and the user is signed in by now, so going back can't undo anything; it
    // closes both screens and runs the block once, as OK does.
    tap(signUp->backBtn);
    rltest::advance(1);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(presented());
}

TEST_F(SignUpScreen, AfterAFailedAutomaticSignInRegisterRetriesOnlyTheSignIn) {
    api.on("POST", "/accounts/signup/", ApiFixture::Reply::json(kNewUser));
    // The first sign-in fails with a server error and the second succeeds, while the sign-up has
    // one fixed answer.
    api.onSequence("POST", "/accounts/login/",
                   {ApiFixture::Reply::json({{"error_code", 50000}, {"prompt", "Try later"}}, 500),
                    ApiFixture::Reply::json(kNewUser)});
    type("n@x.test", "newcomer", "secret1");
    const size_t alerts = alertCount();
    tap(signUp->registerBtn);
    waitForAnswers("/accounts/login/");
    EXPECT_FALSE(signUp->isAtAvatarStep());
    // The failed sign-in brings a single alert, and the form remains with its texts so that the
    // button can be tapped again.
    ASSERT_EQ(alertCount(), alerts + 1);
    EXPECT_EQ(ui::AlertView::shownAlerts().back()->title.value_or(""), "Sign-in failed");
    EXPECT_EQ(signUp->register_username->text(), "newcomer");
    tap(signUp->registerBtn);
    ASSERT_TRUE(rltest::runUntil([&] { return signUp->isAtAvatarStep(); }));
    // The account was already made by the first tap. A second sign-up would ask for a name that is
    // now taken, so the screen has to remember that only the sign-in is left.
    EXPECT_EQ(api.requestCount("/accounts/signup/"), 1u);
    EXPECT_EQ(api.requestCount("/accounts/login/"), 2u);
}

TEST_F(SignUpScreen, ARefusedSignUpShowsTheRequestsAlertAndKeepsTheForm) {
    api.on("POST", "/accounts/signup/",
           ApiFixture::Reply::json({{"error_code", 40021}, {"prompt", "That e-mail address is taken."}}, 400));
    type("demo@x.test", "newcomer", "secret1");
    const size_t alerts = alertCount();
    tap(signUp->registerBtn);
    waitForAnswers("/accounts/signup/");
    // The server's own prompt is the message, and no second alert follows from the sign-in that
    // never took place.
    ASSERT_EQ(alertCount(), alerts + 1);
    EXPECT_EQ(ui::AlertView::shownAlerts().back()->message.value_or(""), "That e-mail address is taken.");
    // A refused sign-up ends the chain: without an account there is nothing to sign in to, and no
    // user is stored.
    EXPECT_EQ(api.requestCount("/accounts/login/"), 0u);
    EXPECT_FALSE(OstraModel::sharedInstance()->currentUserInfo());
    EXPECT_EQ(signUp->register_email->text(), "demo@x.test");
    EXPECT_EQ(signUp->register_password->text(), "secret1");
    // The sign-in screen is still the one presented over the root, so the refusal closed neither
    // screen.
    EXPECT_EQ(presented(), login);
}

}  // namespace
