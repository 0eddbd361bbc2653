// The sign-in screen: its form, the password sign-in against the fixture
// server, what a success keeps, the failures, and the other ways in.
#include <vector>

#include "app/account/AccountForm.h"
#include "app/account/OstraSignIn.h"
#include "app/account/OstraUserLoginController.h"
#include "app/model/OstraUserInfo.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/outside/SinaWeibo.h"
#include "platform/outside/TencentWeibo.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "tests/app/account/AccountStage.h"

namespace {

using accounttest::AccountStage;
using accounttest::RecordingScreen;
using rltest::ApiFixture;

// Drives the sign-in screen from the outside: the tests fill its fields, tap its buttons and
// answer the login request from a fixture server, then look at the shared model, the stored
// defaults, the alerts and what is presented. LoginScreen puts up a new screen for each test, and
// its send() ties a tap to the arrival of the request and the end of its handling. SocialSignIn
// builds on it for the network buttons. Tests that need a differently built screen dismiss the
// first one before presenting their own. The last two go another way, through the model's prompt
// and straight to the answer parser.
const Json kUser = {{"id", 77}, {"name", "mika"}, {"avatar_s", "http://127.0.0.1/a.jpg"}};

class LoginScreen : public AccountStage {
protected:
    void SetUp() override {
        AccountStage::SetUp();
        login = OstraUserLoginController::initWithDefaultView();
        present(login);
    }
    // Sets the texts directly, without focusing a field, so tests that use it don't depend on the
    // keyboard or on the form scrolling.
    void type(const std::string& name, const std::string& password) {
        login->login_username->setText(name);
        login->login_password->setText(password);
    }
    // Sends the form and waits for the answer to be handled.
    void send() {
        tap(login->loginBtn);
        // Waiting for more than the remembered count lets a test send repeatedly. In the second
        // round of a loop sent is 1, so the wait lasts until request 2 arrives instead of ending
        // at once on the first.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/login/") > sent; }));
        sent = api.requestCount("/accounts/login/");
        // The server counts a request on arrival, before the screen has handled the answer, so the
        // wait goes on until no transport request is left. A screen without an accessor counts as
        // finished too. The half second after it gives alerts and transitions time to settle.
        ASSERT_TRUE(
            rltest::runUntil([&] { return !login->accessor() || login->accessor()->transportRequests().empty(); }));
        rltest::advance(0.5);
    }
    std::shared_ptr<OstraUserLoginController> login;
    // Requests already accounted for by send(). A test that sends by another route leaves this
    // behind, and a later send() could then return on the older request.
    size_t sent = 0;
};

TEST_F(LoginScreen, DrawsTheFormWithItsFieldsButtonsAndTexts) {
    renderWindow("login.png");
    auto view = login->view();
    EXPECT_EQ(view->frame(), ui::Rect(0, 0, 320, 568));
    EXPECT_EQ(view->backgroundColor(), gfx::Color::fromBytes(74, 189, 204));
    EXPECT_EQ(login->login_username->placeholder, "User name or e-mail");
    EXPECT_EQ(login->login_password->placeholder, "Password");
    EXPECT_TRUE(login->login_password->secureTextEntry);
    EXPECT_EQ(login->loginBtn->titleForState(ui::ControlStateNormal).value_or(""), "Sign in");
    EXPECT_EQ(login->registerBtn->titleForState(ui::ControlStateNormal).value_or(""), "Sign up");
    EXPECT_EQ(login->recoverButton->titleForState(ui::ControlStateNormal).value_or(""), "Forgot your password?");
    // English layout of the register button; on the tall screen everything
    // but the back button sits 5 points lower and the reset link at 460.
    EXPECT_EQ(login->registerBtn->frame(), ui::Rect(192, 61, 85, 15));
    EXPECT_EQ(login->recoverButton->frame().origin, ui::Point(41, 465));
    EXPECT_EQ(login->backBtn->frame().y(), 24);
    // The content is 150 points taller than the view, which leaves room to move the form up above
    // the keyboard. Scrolling stays off until a field has the focus.
    EXPECT_EQ(login->sv->contentSize(), ui::Size(320, 568 + 150));
    EXPECT_FALSE(login->sv->scrollEnabled);
    EXPECT_TRUE(login->bgView->image());
    // Nothing of the form leaves the screen or overlaps the next control.
    std::vector<std::shared_ptr<ui::View>> column = {login->login_username, login->login_password, login->loginBtn,
                                                     login->recoverButton};
    // Walks down the column: each control must end on the screen and no lower than the next one
    // starts. The last has no successor, so only the screen check applies to it.
    for (size_t i = 0; i < column.size(); ++i) {
        EXPECT_LE(column[i]->frame().maxY(), 568) << i;
        if (i + 1 < column.size()) {
            EXPECT_LE(column[i]->frame().maxY(), column[i + 1]->frame().y()) << i;
        }
    }
    for (const auto& social : {login->sinaBtn, login->tencentBtn, login->qqBtn}) {
        EXPECT_TRUE(social->imageForState(ui::ControlStateNormal));
        EXPECT_LE(social->frame().maxY(), login->recoverButton->frame().y());
        EXPECT_GE(social->frame().y(), login->loginBtn->frame().maxY());
    }
    // Each field carries its plate and strip once.
    for (const auto& field : {login->login_username, login->login_password}) {
        // Each comparison adds 0 or 1, so a missing layer gives 0 and a second decoration that
        // piles up layers gives 2.
        int plates = 0, strips = 0;
        for (const auto& layer : field->layer()->sublayers()) {
            plates += layer->name == "RLBottomBorderLayer";
            strips += layer->name == "RLProjectionLayer";
        }
        EXPECT_EQ(plates, 1);
        EXPECT_EQ(strips, 1);
    }
}

TEST_F(LoginScreen, TheShortPhoneKeepsTheFormWhereTheNibPutsIt) {
    nav->dismissViewControllerAnimated(false);
    // The order matters: the phone is switched first, then a window is created for it, and only
    // then is the screen built, so that its layout sees 320 by 480. The register button is then at
    // 56, without the 5 points that make it 61 on the tall screen.
    ui::Screen::mainScreen().usePhone(false);
    window = ui::Window::create();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto shortLogin = OstraUserLoginController::initWithDefaultView();
    present(shortLogin);
    EXPECT_EQ(shortLogin->view()->frame(), ui::Rect(0, 0, 320, 480));
    EXPECT_EQ(shortLogin->registerBtn->frame(), ui::Rect(192, 56, 85, 15));
    EXPECT_LE(shortLogin->qqBtn->frame().maxY(), 480);
    EXPECT_TRUE(shortLogin->bgView->image());
    renderWindow("login_short.png");
}

TEST_F(LoginScreen, TheChineseLayoutMovesTheRegisterButton) {
    nav->dismissViewControllerAnimated(false);
    OstraModel::sharedInstance()->chinese = true;
    auto chinese = OstraUserLoginController::initWithDefaultView();
    present(chinese);
    // The flag lives on the shared model, so it is cleared as soon as the screen is up. The checks
    // below therefore also show that the layout was settled by then.
    OstraModel::sharedInstance()->chinese = false;
    // Narrower and further right than in English, yet ending at nearly the same edge: 227 + 51 is
    // 278, against 192 + 85, which is 277.
    EXPECT_EQ(chinese->registerBtn->frame(), ui::Rect(227, 61, 51, 15));
    EXPECT_EQ(chinese->registerBtn->titleEdgeInsets.left, 4);
    EXPECT_EQ(chinese->recoverButton->titleLabel()->font()->pointSize(), 16);
}

TEST_F(LoginScreen, AnEmptyFieldShowsAnAlertAndSendsNothing) {
    struct Case {
        const char* name;
        const char* password;
    };
    for (const Case& c : {Case{"", "secret"}, Case{"mika", ""}, Case{"", ""}}) {
        type(c.name, c.password);
        // Alerts pile up over the rounds, so each round compares with its own starting count.
        // Dismissing the alert at the end keeps it from covering the form in the next round.
        const size_t before = alertCount();
        tap(login->loginBtn);
        rltest::advance(0.5);
        ASSERT_EQ(alertCount(), before + 1) << c.name << "/" << c.password;
        auto alert = ui::AlertView::shownAlerts().back();
        EXPECT_EQ(alert->message.value_or(""), "Please enter your user name and password.");
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "Got it");
        alert->dismissWithClickedButtonIndex(0, false);
        rltest::drain();
    }
    // Counts requests to any path over all three rounds, so a single one that slipped out would
    // show here.
    EXPECT_EQ(api.requestCount(), 0u);
}

// Only a text of length zero is refused as empty. Spaces count as input and are not trimmed, so a
// name or password that really contains them reaches the server unchanged.
TEST_F(LoginScreen, APasswordOfSpacesIsSentAsTyped) {
    api.on("POST", "/accounts/login/", ApiFixture::Reply::json({{"error_code", 40011}, {"prompt", "Wrong"}}, 400));
    type(" mika ", "   ");
    send();
    auto sentForm = api.lastRequest();
    EXPECT_EQ(sentForm.formValue("username").value_or("?"), " mika ");
    EXPECT_EQ(sentForm.formValue("password").value_or("?"), "   ");
}

TEST_F(LoginScreen, ASuccessStoresTheUserAndSessionClosesAndRunsTheBlocksInOrder) {
    api.on("POST", "/accounts/login/",
           ApiFixture::Reply::json(kUser).cookie("sessionid=abc123; Path=/; Max-Age=2000000"));
    std::vector<std::string> order;
    login->loginBlock = [&](const std::shared_ptr<OstraUserInfo>& user) {
        order.push_back("login:" + (user ? user->userName : std::string("none")));
        // The screen is already on its way out and the user is signed in.
        EXPECT_EQ(OstraModel::sharedInstance()->currentUserInfo(), user);
    };
    login->loginOnRootBlock = [&] { order.push_back("root"); };
    type("mika", "roamlight");
    send();
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userId, 77u);
    // The block that takes the user runs first and the root block second, each exactly once; a
    // repeated call would lengthen the list.
    EXPECT_EQ(order, (std::vector<std::string>{"login:mika", "root"}));
    EXPECT_FALSE(presented());
    // The cookie is kept as a dictionary of its parts, not as the header line, so Value is abc123
    // without the Path and Max-Age that followed it.
    Json stored = core::UserDefaults::standardUserDefaults()->objectForKey("sessionid");
    EXPECT_EQ(core::stringValue(stored, "Name"), "sessionid");
    EXPECT_EQ(core::stringValue(stored, "Value"), "abc123");
}

TEST_F(LoginScreen, ASuccessWithoutASessionCookieSignsInAndKeepsTheStoredSession) {
    auto defaults = core::UserDefaults::standardUserDefaults();
    // A complete stored session is compared as a whole afterwards, so clearing it or changing any
    // one of its parts would be noticed.
    const Json before = {{"Name", "sessionid"}, {"Value", "older"}, {"Path", "/"}, {"Domain", "127.0.0.1"}};
    defaults->setObject(before, "sessionid");
    api.on("POST", "/accounts/login/", ApiFixture::Reply::json(kUser));
    type("mika", "roamlight");
    send();
    ASSERT_TRUE(OstraModel::sharedInstance()->currentUserInfo());
    EXPECT_EQ(defaults->objectForKey("sessionid"), before);
    EXPECT_FALSE(presented());
}

TEST_F(LoginScreen, Error40011ShowsOnlyTheScreensOwnAlertAndItsSecondButtonOpensTheResetPage) {
    api.on("POST", "/accounts/login/",
           ApiFixture::Reply::json({{"error_code", 40011}, {"prompt", "Wrong password"}}, 400));
    type("mika", "nope");
    const size_t before = alertCount();
    send();
    // Exactly one more alert proves that the request's general failure alert stays silent for this
    // code; with both shown the count would rise by two.
    ASSERT_EQ(alertCount(), before + 1);
    auto alert = ui::AlertView::shownAlerts().back();
    EXPECT_EQ(alert->title.value_or(""), "Sign-in failed");
    EXPECT_EQ(alert->message.value_or(""), "Wrong password");
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Try again");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Find password");
    EXPECT_FALSE(OstraModel::sharedInstance()->currentUserInfo());
    // Nothing typed is lost.
    EXPECT_EQ(login->login_username->text(), "mika");
    EXPECT_EQ(login->login_password->text(), "nope");
    ASSERT_TRUE(alert->tapButtonAtIndex(1));
    rltest::advance(0.5);
    // The browser is looked up from the sign-in screen, since that screen presents it and stays
    // underneath.
    auto browser = presentedAs<RecordingScreen>(login);
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->url, api.baseUrl() + "/accounts/reset_password/");
}

TEST_F(LoginScreen, OtherFailuresShowTheRequestsAlertOrAnErrorAndKeepTheForm) {
    struct Case {
        const char* what;
        ApiFixture::Reply reply;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"server prompt", ApiFixture::Reply::json({{"error_code", 40001}, {"prompt", "Account locked"}}, 400),
         "Account locked"},
        {"no user in the answer", ApiFixture::Reply::json({{"ok", true}}), "Network error, please try again later."},
        {"not JSON", ApiFixture::Reply::text("<html>", "text/html"), nullptr},
    };
    for (const auto& c : cases) {
        api.on("POST", "/accounts/login/", c.reply);
        type("mika", "roamlight");
        const size_t before = alertCount();
        send();
        EXPECT_FALSE(OstraModel::sharedInstance()->currentUserInfo()) << c.what;
        // The screen must still be the one presented, because the next round types into the same
        // fields and sends again.
        EXPECT_EQ(presented(), login) << c.what;
        EXPECT_EQ(login->login_username->text(), "mika") << c.what;
        EXPECT_EQ(login->login_password->text(), "roamlight") << c.what;
        if (c.message) {
            ASSERT_EQ(alertCount(), before + 1) << c.what;
            auto alert = ui::AlertView::shownAlerts().back();
            EXPECT_EQ(alert->title.value_or(""), "Sign-in failed") << c.what;
            EXPECT_EQ(alert->message.value_or(""), c.message) << c.what;
            alert->dismissWithClickedButtonIndex(0, false);
            rltest::drain();
        }
    }
}

TEST_F(LoginScreen, ReturnMovesToThePasswordThenSignsIn) {
    api.on("POST", "/accounts/login/", ApiFixture::Reply::json(kUser));
    login->login_username->becomeFirstResponder();
    rltest::drain();
    // Focusing a field is what switches scrolling on; it is off while the form rests.
    EXPECT_TRUE(login->sv->scrollEnabled);
    login->login_username->setText("mika");
    login->login_username->pressReturn();
    EXPECT_TRUE(login->login_password->isFirstResponder());
    login->login_password->setText("roamlight");
    login->login_password->pressReturn();
    // Waits for the user directly instead of calling send(), which would tap the button and so
    // start a sign-in of its own, hiding a return key that does nothing.
    ASSERT_TRUE(rltest::runUntil([&] { return static_cast<bool>(OstraModel::sharedInstance()->currentUserInfo()); }));
    EXPECT_EQ(api.lastRequest().formValue("username").value_or(""), "mika");
}

TEST_F(LoginScreen, WithTheKeyboardUpTheFormRisesJustEnoughAndEveryControlStaysInReach) {
    struct Case {
        const char* what;
        bool tall;
        bool chinese;
    };
    const Case cases[] = {{"tall, English", true, false}, {"tall, Chinese", true, true}, {"short", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round takes down the previous form and builds a new window, because screen size and
        // language have to be in place before the form is created.
        nav->dismissViewControllerAnimated(false);
        rltest::advance(0.5);
        ui::Screen::mainScreen().usePhone(c.tall);
        window = ui::Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        OstraModel::sharedInstance()->chinese = c.chinese;
        auto form = OstraUserLoginController::initWithDefaultView();
        present(form);
        OstraModel::sharedInstance()->chinese = false;
        // Keyboard and controls can only be compared in one coordinate system. Converting to the
        // window includes the current scroll offset, which a control's own frame does not.
        auto onScreen = [&](const std::shared_ptr<ui::View>& view) {
            return view->convertRectToView(view->bounds(), window);
        };
        // What the check asks of a control: a finger at its centre reaches it,
        // on the screen and clear of the keyboard.
        auto inReach = [&](const std::shared_ptr<ui::View>& view) {
            const ui::Rect r = onScreen(view);
            const ui::Point centre{r.midX(), r.midY()};
            return centre.y > 0 && centre.y < ui::Keyboard::shared().frame().minY() && ui::sim::isHittable(view);
        };
        // The second field is tapped while the keyboard is still up from the first, so the loop
        // also covers moving the focus from one field to the other.
        for (const auto& field : {form->login_username, form->login_password}) {
            ASSERT_TRUE(ui::sim::tap(field));
            rltest::advance(0.5);
            ASSERT_TRUE(ui::Keyboard::shared().isVisible());
            const double keyboardTop = ui::Keyboard::shared().frame().minY();
            EXPECT_LE(onScreen(field).maxY(), keyboardTop);
            // Both fields are checked whichever has the focus: raising the form for the password
            // must not push the user name over the logo.
            for (const auto& each : {form->login_username, form->login_password})
                EXPECT_GE(onScreen(each).minY(), account::kLogoTextBottom) << "over the logo text";
            for (const auto& control : std::vector<std::shared_ptr<ui::View>>{field, form->backBtn, form->registerBtn})
                EXPECT_TRUE(inReach(control)) << onScreen(control).y();
            if (c.tall) {
                EXPECT_TRUE(inReach(form->loginBtn)) << onScreen(form->loginBtn).y();
                // Just enough: the button sits close above the keyboard.
                EXPECT_GE(onScreen(form->loginBtn).maxY(), keyboardTop - 2 * account::kKeyboardGap);
            } else {
                // The short screen keeps the logo clear; the button scrolls up to the keyboard.
                const double below = onScreen(form->loginBtn).maxY() - keyboardTop;
                // The right side is the scroll distance still left. A button ending 30 points
                // below the keyboard's top edge needs at least 30 points of it to be brought into
                // view; one already above gives a negative number and passes.
                EXPECT_LE(below, form->sv->maximumContentOffset().y - form->sv->contentOffset().y);
            }
        }
        // A tap beside the fields closes the keyboard and lays the form back.
        ASSERT_TRUE(ui::sim::tap(form->sv, ui::Point{300, c.tall ? 520.0 : 320.0}));
        rltest::advance(0.5);
        EXPECT_FALSE(ui::Keyboard::shared().isVisible());
        // Being back at zero shows that the rise made for the keyboard is fully undone and not
        // left as a scroll offset.
        EXPECT_EQ(form->sv->contentOffset(), ui::Point(0, 0));
    }
}

TEST_F(LoginScreen, TheFormCannotBePulledDown) {
    // No field has the focus, so scrolling is switched off, yet an offset set from code must be
    // held at the top as well.
    login->sv->setContentOffset({0, -40});
    EXPECT_EQ(login->sv->contentOffset(), ui::Point(0, 0));
}

TEST_F(LoginScreen, BackClosesWithoutRunningABlock) {
    bool ran = false;
    login->loginBlock = [&](const std::shared_ptr<OstraUserInfo>&) { ran = true; };
    login->loginOnRootBlock = [&] { ran = true; };
    tap(login->backBtn);
    // A full second, longer than the usual half, gives a block that runs late the time to set the
    // shared flag.
    rltest::advance(1);
    EXPECT_FALSE(presented());
    EXPECT_FALSE(ran);
}

// ---- Social networks ----

class SocialSignIn : public LoginScreen {
protected:
    // Sets both apps every time, so a round never inherits the state of the one before.
    void install(bool sina, bool tencent) {
        outside::WeiboApp::setInstalled(sina);
        outside::TencentWeiboApp::setInstalled(tencent);
    }
    // Adds up both networks, so a sign-on that goes to the wrong app changes the number as well.
    static size_t signOns() {
        return outside::WeiboApp::logInRequests().size() + outside::TencentWeiboApp::logInRequests().size();
    }
};

// Notes how many sign-ons had started when it went off screen.
class WatchedLogin : public OstraUserLoginController {
public:
    // Set by the test to pick the network to count. While it is unset, going off screen records
    // nothing.
    std::function<size_t()> requests;
    // Stays empty until the screen has gone, which tells a screen that never closed apart from one
    // that closed with zero requests.
    std::optional<size_t> requestsWhenGone;
    void viewDidDisappear(bool animated) override {
        // Read before the base class handles the event, so a sign-on that the base might start
        // from here is not counted as an earlier one.
        if (requests) requestsWhenGone = requests();
        OstraUserLoginController::viewDidDisappear(animated);
    }
};

TEST_F(SocialSignIn, AnInstalledAppClosesTheScreenBeforeSigningOn) {
    struct Case {
        const char* network;
        // A pointer to member lets one loop body tap a different button on each round's own
        // screen.
        std::shared_ptr<ui::Button> OstraUserLoginController::*button;
        std::function<size_t()> requests;
    };
    const std::vector<Case> cases = {
        {"sina", &OstraUserLoginController::sinaBtn, [] { return outside::WeiboApp::logInRequests().size(); }},
        {"tencent", &OstraUserLoginController::tencentBtn,
         [] { return outside::TencentWeiboApp::logInRequests().size(); }},
    };
    nav->dismissViewControllerAnimated(false);
    for (const Case& c : cases) {
        // Loads the real screen's nib into the recording subclass, so the buttons and their
        // actions are the ones under test.
        auto watched = OstraViewControllerBase::initWithNibName<WatchedLogin>(OstraUserLoginController::kNibName);
        watched->requests = c.requests;
        present(watched);
        install(true, true);
        const size_t before = c.requests();
        tap((*watched).*c.button);
        rltest::advance(0.5);
        EXPECT_EQ(c.requests(), before + 1) << c.network;
        // Together with the check above this proves the order. With before at 0, the screen notes
        // 0 as it goes and the total ends at 1, so the sign-on began after the screen had closed.
        EXPECT_EQ(watched->requestsWhenGone, std::optional<size_t>(before)) << c.network;
        EXPECT_FALSE(presented()) << c.network;
    }
    // Has to stop the test when the list is empty, because back() on an empty vector is undefined.
    ASSERT_FALSE(outside::WeiboApp::logInRequests().empty());
    EXPECT_TRUE(outside::WeiboApp::logInRequests().back().inApp);
}

TEST_F(SocialSignIn, WithoutTheAppTheWebSignInOpensOverTheScreenAndQQAlwaysUsesIt) {
    struct Case {
        const char* network;
        std::shared_ptr<ui::Button> OstraUserLoginController::*button;
        bool appInstalled;
    };
    for (const Case& c : {Case{"sina", &OstraUserLoginController::sinaBtn, false},
                          Case{"tencent", &OstraUserLoginController::tencentBtn, false},
                          Case{"qq", &OstraUserLoginController::qqBtn, true}}) {
        // The qq round has both apps installed and must still open the web sign-in; the other two
        // take that route because their app is absent.
        install(c.appInstalled, c.appInstalled);
        const size_t before = signOns();
        tap((*login).*c.button);
        rltest::advance(0.5);
        // The web screen sits inside a navigation controller that the sign-in screen itself
        // presents. That is why the outer presented() still returns the sign-in screen further
        // down.
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(login->presentedViewController());
        ASSERT_TRUE(stack) << c.network;
        EXPECT_FALSE(stack->navigationBar()->translucent);
        auto web = presentedAs<RecordingScreen>(login);
        ASSERT_TRUE(web) << c.network;
        EXPECT_EQ(web->snsName, c.network);
        EXPECT_EQ(signOns(), before) << c.network;
        EXPECT_EQ(presented(), login);
        // Takes down only what the sign-in screen presents, leaving that screen up for the next
        // button.
        login->dismissViewControllerAnimated(false);
        rltest::advance(0.5);
    }
}

// ---- How the app reaches the screen ----

TEST_F(AccountStage, TheSignInPromptPresentsTheScreenAndTakesEitherKindOfLoginBlock) {
    auto shown = OstraModel::sharedInstance()->showLoginPrompt();
    rltest::advance(0.5);
    auto login = std::dynamic_pointer_cast<OstraUserLoginController>(shown);
    ASSERT_TRUE(login);
    EXPECT_EQ(presented(), login);
    int plainRuns = 0;
    std::shared_ptr<OstraUserInfo> seen;
    // The property is set by name, as a caller without the concrete type would do. A block without
    // parameters must be adapted to the typed property, so calling it with a null user simply runs
    // it.
    ASSERT_TRUE(ui::setValueForKey(shown, "loginBlock", ui::Value(std::function<void()>([&] { ++plainRuns; }))).ok());
    ASSERT_TRUE(login->loginBlock);
    login->loginBlock(nullptr);
    EXPECT_EQ(plainRuns, 1);
    OstraUserLoginController::LoginBlock typed = [&](const std::shared_ptr<OstraUserInfo>& u) { seen = u; };
    // Setting the same key again replaces the plain block; the typed one must receive the user
    // object itself, which the pointer comparison below confirms.
    ASSERT_TRUE(ui::setValueForKey(shown, "loginBlock", ui::Value(typed)).ok());
    auto user = std::make_shared<OstraUserInfo>();
    login->loginBlock(user);
    EXPECT_EQ(seen, user);
    ASSERT_TRUE(ui::setValueForKey(shown, "loginOnRootBlock", ui::Value(std::function<void()>([] {}))).ok());
    EXPECT_TRUE(login->loginOnRootBlock);
}

TEST(SignedInUser, OnlyAUserDictionaryWithAnIdSignsIn) {
    const Json noId = {{"name", "mika"}};
    // The array holds a complete user, so it is refused for its shape alone, while the case above
    // is a proper dictionary that lacks only the id.
    const Json list = Json::array({kUser});
    EXPECT_FALSE(signedInUserFromAnswer(nullptr));
    EXPECT_FALSE(signedInUserFromAnswer(&noId));
    EXPECT_FALSE(signedInUserFromAnswer(&list));
    auto user = signedInUserFromAnswer(&kUser);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userName, "mika");
}

}  // namespace
