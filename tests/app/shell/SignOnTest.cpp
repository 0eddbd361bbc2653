// Social sign-on through the hub: the networks' stand-in apps answer through
// the URL callbacks of the launched app, the hub posts the token and finishes
// the sign-in or the link, runs exactly one outcome hook and clears them all.
#include "app/account/RLUpdateNameViewController.h"
#include "app/model/OstraUserInfo.h"
#include "app/shell/OstraServices.h"
#include "app/trip/OstraWaypointEditingSupport.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/outside/QQ.h"
#include "platform/outside/SinaWeibo.h"
#include "platform/outside/TencentWeibo.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/SystemChrome.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"
#include "tests/app/shell/LaunchTestSupport.h"

namespace launchtest {
namespace {

using Reply = rltest::ApiFixture::Reply;

// Holds just the text field, which the getter registered in SetUp hands out under the key "name".
class NameScreen : public ui::ViewController {
public:
    std::string className() const override { return "NameScreen"; }
    std::shared_ptr<ui::TextField> nameField = ui::TextField::create(ui::Rect(20, 100, 280, 30));
    void viewDidLoad() override { view()->addSubview(nameField); }
};

// Records what the app sets on the guide by property name. type starts at -1, so a guide shown
// without a type can't pass for the login's 0.
class HotUsers : public ui::ViewController {
public:
    int type = -1;
    Json followingTypes;
};

// Launches the app and puts counting hooks on the hub before each test body. The hub drops its
// hooks when a sign-on ends, so a test that signs on again and wants to count the outcome has to
// set them again.
class SignOn : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        // After the launch's wiring, so they stand in for the app's own name
        // view and recommended-users guide.
        standInScreens = [nameView = standInNameView] {
            auto& registry = ui::ClassRegistry::shared();
            // nameView is copied from standInNameView when SetUp builds this lambda. When it is
            // false, the app's own registration stays in place.
            if (nameView)
                registry.registerClass<NameScreen, ui::ViewController>("RLUpdateNameViewController")
                    .getter<std::shared_ptr<ui::TextField>>("name", [](const NameScreen& s) { return s.nameField; });
            registry.unregisterClass("RLHotUserViewController");
            registry.registerClass<HotUsers>("RLHotUserViewController")
                .property("type", &HotUsers::type)
                .property("followingTypes", &HotUsers::followingTypes);
        };
        ASSERT_TRUE(launch());
        delegate->window()->rootViewController()->dismissViewControllerAnimated(false);
        rltest::drain();
        hub = OstraServices::sharedInstance();
        hub->setLoggedInAction([this] { ++loggedIn; });
        hub->setCancelledAction([this] { ++cancelled; });
        hub->setChangeNameAction([this] { ++changeName; });
        // By default the server says the user already follows, which keeps the follow alert off
        // the other tests' screens. The follow offer test answers the same path with false
        // instead.
        api.on("POST", "/accounts/sns/attention_rl/", Reply::json({{"followed", true}}));
    }
    // Puts a user straight into the model, with no request or session. With a current user the hub
    // links the network through the connect path instead of signing in, so call this before
    // starting the sign-on.
    void signInAs(uint64_t id) {
        auto user = OstraUserInfo::userInfoFromDict(Json{{"id", id}, {"username", "kim"}});
        OstraModel::sharedInstance()->setCurrentUserInfo(user);
    }
    // The Weibo app answers the client's sign-in request.
    void sinaAnswers() {
        // The app can answer only a request that has been made. The ASSERT below ends this helper
        // alone: the calling test goes on to its own checks.
        hub->sinaweibo()->logIn();
        ASSERT_TRUE(outside::WeiboApp::answerLogIn("sina-token", 3600, "u1"));
    }
    // Lets a second pass for the guide to come up, then returns it, or null when another
    // controller is on top. Tests that expect no guide need the wait too, or the check could pass
    // too early.
    std::shared_ptr<HotUsers> shownHotUsers() {
        rltest::advance(1);
        auto visible = OstraModel::sharedInstance()->visibleViewController();
        return std::dynamic_pointer_cast<HotUsers>(visible);
    }
    std::shared_ptr<OstraUserInfo> user() { return OstraModel::sharedInstance()->currentUserInfo(); }

    std::shared_ptr<OstraServices> hub;
    int loggedIn = 0, cancelled = 0, changeName = 0;
    // Read once in SetUp, so a derived fixture must change it in its constructor.
    bool standInNameView = true;
};

// The app's own name view.
class SignOnNamed : public SignOn {
protected:
    SignOnNamed() { standInNameView = false; }
};

// Nobody is signed in at the start, so the token goes to the login path. The session comes from
// the reply's cookie and the user from its body.
TEST_F(SignOn, SinaLoginStoresTheSessionAndTheUserAndRunsOnlyTheLoggedInHook) {
    api.on("POST", "//accounts/sso/sina/",
           Reply::json({{"need_change_name", false}, {"user", {{"id", 31}, {"username", "li"}}}})
               .cookie("sessionid=abc123; Path=/"));
    sinaAnswers();
    ASSERT_TRUE(rltest::runUntil([&] { return loggedIn == 1; }));
    auto sent = api.requestsTo("//accounts/sso/sina/").at(0);
    EXPECT_EQ(sent.formValue("access_token"), std::optional<std::string>("sina-token"));
    EXPECT_TRUE(sent.formValue("expire_at").has_value());
    ASSERT_TRUE(user());
    EXPECT_EQ(user()->userId, 31u);
    EXPECT_FALSE(core::isMissing(core::UserDefaults::standardUserDefaults()->objectForKey(kOstraSessionIdKey)));
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(hub->hasCancelledAction()) << "every hook ends with the sign-on";
    // The follow offer is asked; "followed" true shows no alert.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/sns/attention_rl/") == 1; }));
    EXPECT_EQ(api.requestsTo("/accounts/sns/attention_rl/").at(0).formValue("mode"),
              std::optional<std::string>("sina"));
    // The phone shows the guide with [0] after a login.
    auto guide = shownHotUsers();
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->type, 0);
}

// showHotUserAfterConnect holds for one connect: false suppresses this guide, and the hub turns it
// back on afterwards. The reply carries no user, so the current one keeps id 5 and just gains the
// connection.
TEST_F(SignOn, ConnectWithoutGuideLinksTheNetworkAndRearmsTheGuide) {
    signInAs(5);
    api.on("POST", "//accounts/sso/sina/connect/", Reply::json({{"need_change_name", false}}));
    hub->showHotUserAfterConnect = false;
    sinaAnswers();
    ASSERT_TRUE(rltest::runUntil([&] { return loggedIn == 1; }));
    EXPECT_EQ(api.requestCount("//accounts/sso/sina/"), 0u);
    EXPECT_TRUE(user()->connectedTo("sina"));
    EXPECT_EQ(user()->userId, 5u);
    EXPECT_FALSE(shownHotUsers());
    EXPECT_TRUE(hub->showHotUserAfterConnect);
}

TEST_F(SignOn, QQConnectShowsItsOwnGuide) {
    signInAs(5);
    api.on("POST", "//accounts/sso/qq/connect/", Reply::json({{"need_change_name", false}}));
    hub->qqLogin();
    ASSERT_EQ(outside::QQApp::authorizeRequests().size(), 1u);
    EXPECT_EQ(outside::QQApp::authorizeRequests()[0].permissions, std::vector<std::string>{"get_user_info"});
    ASSERT_TRUE(outside::QQApp::answerLogin("qq-token", "open-9", 7200));
    ASSERT_TRUE(rltest::runUntil([&] { return loggedIn == 1; }));
    auto sent = api.requestsTo("//accounts/sso/qq/connect/").at(0);
    EXPECT_EQ(sent.formValue("openid"), std::optional<std::string>("open-9"));
    EXPECT_TRUE(user()->connectedTo("qq"));
    auto guide = shownHotUsers();
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->type, 2);
    // QQ offers no account to follow.
    EXPECT_EQ(api.requestCount("/accounts/sns/attention_rl/"), 0u);
}

// The reply carries both a user and a session cookie, yet need_change_name takes precedence and
// neither may be stored.
TEST_F(SignOn, NeedChangeNameShowsTheNameViewAndStoresNothing) {
    api.on("POST", "//accounts/sso/sina/",
           Reply::json({{"need_change_name", true}, {"user", {{"id", 31}}}}).cookie("sessionid=abc123; Path=/"));
    sinaAnswers();
    auto screen = std::dynamic_pointer_cast<NameScreen>(delegate->updateNameVC);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(rltest::runUntil([&] { return screen->view()->superview() == delegate->window(); }));
    EXPECT_FALSE(user());
    EXPECT_TRUE(core::isMissing(core::UserDefaults::standardUserDefaults()->objectForKey(kOstraSessionIdKey)));
    EXPECT_EQ(loggedIn + cancelled, 0);
}

TEST_F(SignOnNamed, OnThePhoneTheLoggedInHookWaitsForTheNameView) {
    api.on("POST", "//accounts/sso/sina/", Reply::json({{"need_change_name", true}}));
    // Answers are given in order: the first name gets the 400 with its prompt, the second the user
    // and the session. The closed round must post nothing here, or it would use up the refusal;
    // the count of 1 after the first commit checks that.
    api.onSequence("POST", "/accounts/change_username/",
                   {Reply::json({{"error_code", 40022}, {"prompt", "That user name is taken."}}, 400),
                    Reply::json({{"user", {{"id", 31}, {"username", "wanderer"}}}}).cookie("sessionid=abc1; Path=/")});
    auto nameView = std::dynamic_pointer_cast<RLUpdateNameViewController>(delegate->updateNameVC);
    ASSERT_TRUE(nameView);
    // Asks about the same controller in both rounds, as the delegate shows one name view again.
    auto shown = [&] { return nameView->view()->superview() == delegate->window(); };

    // Closed: the sign-on ends unheard and nobody is signed in.
    sinaAnswers();
    ASSERT_TRUE(rltest::runUntil(shown));
    // While the name view is open the logged-in hook is kept, but the cancelled one is already
    // gone. Closing the view then ends the sign-on without a call to either.
    EXPECT_TRUE(hub->hasLoggedInAction());
    EXPECT_FALSE(hub->hasCancelledAction());
    rltest::advance(1);
    EXPECT_TRUE(nameView->isVisible());
    ASSERT_TRUE(ui::sim::tap(nameView->closeBtn));
    rltest::advance(1);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(nameView->isVisible());
    EXPECT_FALSE(hub->hasLoggedInAction());
    EXPECT_EQ(loggedIn, 0);
    EXPECT_FALSE(user());

    // Committed: a refused name keeps the hook waiting; the accepted one runs it once.
    hub->setLoggedInAction([this] { ++loggedIn; });
    // Closing the view dropped the logged-in hook, which is why it was set anew before this second
    // sign-on.
    sinaAnswers();
    ASSERT_TRUE(rltest::runUntil(shown));
    nameView->name->setText("demo");
    ASSERT_TRUE(ui::sim::tap(nameView->updateNameBtn));
    // The refusal's alert, then the field again. Wait for the answer itself:
    // the server seeing the request says nothing about the app having read it.
    ASSERT_TRUE(rltest::runUntil([] { return ui::AlertView::frontAlert() != nullptr; }, 10, "the refusal's alert"));
    rltest::advance(1);
    EXPECT_EQ(api.requestCount("/accounts/change_username/"), 1u);
    EXPECT_EQ(loggedIn, 0);
    EXPECT_TRUE(hub->hasLoggedInAction());
    auto refusal = ui::AlertView::frontAlert();
    ASSERT_TRUE(refusal);
    ASSERT_FALSE(refusal->buttons().empty());
    ASSERT_TRUE(ui::sim::tap(refusal->buttons().front()));
    rltest::advance(1);
    nameView->name->setText("wanderer");
    ASSERT_TRUE(ui::sim::tap(nameView->updateNameBtn));
    ASSERT_TRUE(rltest::runUntil([&] { return loggedIn == 1; }));
    rltest::advance(1);
    ASSERT_TRUE(user());
    EXPECT_EQ(user()->userId, 31u);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(hub->hasLoggedInAction());
    EXPECT_EQ(cancelled, 0);
}

TEST_F(SignOn, TheEditorsShareSwitchesSignOnThroughTheHubsClients) {
    // What the waypoint editor's share switches reach once the app is wired.
    auto& slots = waypointEditing::SocialSignOnHooks::shared();
    ASSERT_TRUE(slots.appInstalled && slots.logIn);
    EXPECT_FALSE(slots.appInstalled("qq"));
    // A current user sends both networks to their connect paths, where Sina's link is accepted and
    // Tencent's gets a 500.
    signInAs(5);
    api.on("POST", "//accounts/sso/sina/connect/", Reply::json({{"need_change_name", false}}));
    api.on("POST", "//accounts/sso/tencent/connect/", Reply::json({{"prompt", "refused"}}, 500));
    struct Case {
        const char* network;
        std::function<void(bool)> install;
        std::function<bool()> answer;  // the network's app answers the sign-on it was asked for
        bool linked;
    };
    const Case cases[] = {
        {"sina", outside::WeiboApp::setInstalled,
         [] { return outside::WeiboApp::answerLogIn("sina-token", 3600, "u1"); }, true},
        {"tencent", outside::TencentWeiboApp::setInstalled,
         [] { return outside::TencentWeiboApp::answerLogIn("tc-token", 3600, "r", "open", "key"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        c.install(false);
        EXPECT_FALSE(slots.appInstalled(c.network));
        c.install(true);
        EXPECT_TRUE(slots.appInstalled(c.network));
        int finished = 0;
        // The block refers to finished, a local of this pass. The pass therefore checks before it
        // ends that the hub has dropped both hooks, or a later sign-on could write to a dead
        // variable.
        slots.logIn(c.network, [&finished] { ++finished; });
        ASSERT_TRUE(c.answer());
        // Linked or refused, the editor's one block runs once, in place of the earlier hooks.
        ASSERT_TRUE(rltest::runUntil([&] { return finished == 1; }));
        rltest::advance(1);
        EXPECT_EQ(finished, 1);
        // The block runs for success and failure alike, so the outcome has to be read from the
        // user's connections.
        EXPECT_EQ(user()->connectedTo(c.network), c.linked);
        EXPECT_FALSE(hub->hasLoggedInAction() || hub->hasCancelledAction());
    }
    // The first logIn replaced the fixture's counting hooks, so they stay at zero even though
    // Sina's link succeeded.
    EXPECT_EQ(loggedIn + cancelled, 0);
}

// The screen has to be a pad before the answer arrives. The rename is then left to the change-name
// hook, and the other two outcomes stay unheard.
TEST_F(SignOn, TheTabletRunsTheChangeNameHook) {
    ui::Screen::mainScreen().usePad();
    api.on("POST", "//accounts/sso/sina/", Reply::json({{"need_change_name", true}}));
    sinaAnswers();
    ASSERT_TRUE(rltest::runUntil([&] { return changeName == 1; }));
    EXPECT_EQ(loggedIn + cancelled, 0);
    EXPECT_FALSE(hub->hasLoggedInAction());
}

// The answer is delivered, hence the true result, but the hub itself rejects the empty token. This
// path shows a toast and leaves the cancelled hook unrun, unlike a failure from the server.
TEST_F(SignOn, QQEmptyTokenFailsWithAToastAndSendsNothing) {
    hub->qqLogin();
    ASSERT_TRUE(outside::QQApp::answerLogin("", "open-9", 7200));
    rltest::drain();
    bool toast = false;
    for (const auto& t : ui::Toast::history()) toast = toast || t->text() == "Sign-in failed";
    EXPECT_TRUE(toast);
    rltest::advance(0.5);
    EXPECT_EQ(api.requestCount("//accounts/sso/qq/"), 0u);
    EXPECT_EQ(cancelled, 0);
}

// Without a user the answer counts as a failure, even though its status is fine and no rename is
// asked for.
TEST_F(SignOn, AnAnswerWithoutUserFailsAndLaterSignOnsRunNoStaleHooks) {
    api.on("POST", "//accounts/sso/sina/", Reply::json({{"need_change_name", false}}));
    sinaAnswers();
    ASSERT_TRUE(rltest::runUntil([&] { return cancelled == 1; }));
    EXPECT_FALSE(user());
    EXPECT_EQ(loggedIn, 0);
    EXPECT_FALSE(hub->hasLoggedInAction());
    // A later success without new hooks runs none of the old ones.
    api.on("POST", "//accounts/sso/sina/", Reply::json({{"user", {{"id", 44}}}}));
    sinaAnswers();
    // No hook is left to signal the end, so the test waits for the user itself.
    ASSERT_TRUE(rltest::runUntil([&] { return user() != nullptr; }));
    EXPECT_EQ(loggedIn, 0);
    EXPECT_EQ(cancelled, 1);
}

// Three kinds of bad answer: an error status, a body that isn't JSON, and JSON that is an array
// instead of an object.
TEST_F(SignOn, ServerFailureRunsTheCancelledHookWithoutAUser) {
    for (auto reply : {Reply::withStatus(500), Reply::text("not json", "text/html"), Reply::json(Json::array())}) {
        // The pass before has used up the hook, so it is set again. The wait below then asks for
        // one call more than before: 1, 2 and 3 in turn.
        hub->setCancelledAction([this] { ++cancelled; });
        const int before = cancelled;
        api.on("POST", "//accounts/sso/sina/", reply);
        sinaAnswers();
        ASSERT_TRUE(rltest::runUntil([&] { return cancelled == before + 1; }));
        EXPECT_FALSE(user());
    }
}

TEST_F(SignOn, FollowOfferCancelSendsNothingFollowPosts) {
    api.on("POST", "/accounts/sns/attention_rl/", Reply::json({{"followed", false}}));
    api.on("POST", "/accounts/follow_system_account/sina/", Reply::json({{"status", "ok"}}));
    hub->askForFollowSNSAccount("sina");
    ASSERT_TRUE(rltest::runUntil([] { return ui::AlertView::frontAlert() != nullptr; }));
    auto alert = ui::AlertView::frontAlert();
    alert->tapButtonAtIndex(alert->cancelButtonIndex);
    rltest::advance(0.5);
    EXPECT_EQ(api.requestCount("/accounts/follow_system_account/sina/"), 0u);
    // A cancelled offer isn't remembered: asking again brings up a new alert.
    hub->askForFollowSNSAccount("sina");
    ASSERT_TRUE(rltest::runUntil([] { return ui::AlertView::frontAlert() != nullptr; }));
    alert = ui::AlertView::frontAlert();
    alert->tapButtonAtIndex(alert->firstOtherButtonIndex());
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/follow_system_account/sina/") == 1; }));
}

}  // namespace
}  // namespace launchtest
