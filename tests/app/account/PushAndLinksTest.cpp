// The push switches and the social-network links: what is read, what each
// flip writes, and how bad or failed answers leave the stored state.
#include "app/account/OstraNotificationManageViewController.h"
#include "app/account/OstraSNSSettingViewController.h"
#include "app/model/OstraTrip.h"
#include "app/shell/OstraServices.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/core/Bundle.h"
#include "platform/outside/SinaWeibo.h"
#include "platform/outside/TencentWeibo.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "tests/app/account/SettingsStage.h"

namespace {

using accounttest::SettingsStage;
using rltest::ApiFixture;

// Two kinds switched off, "end_trip" never set.
const Json kSixOn = {{"system_ad", true}, {"message", true},    {"comment", true}, {"like", true},
                     {"bookmark", false}, {"start_trip", true}, {"update_trip", false}, {"friend", true}};

// The tests open the screen with a chosen answer, flip switches by touch, and read the recorded
// requests to see what was written. The POST path is served for each of them, so a test that
// expects no write proves it by the empty list and not by a failed request.
class PushSwitches : public SettingsStage {
protected:
    // Both paths are served before the screen is pushed, because its appearance starts the
    // loading.
    std::shared_ptr<OstraNotificationManageViewController> open(const ApiFixture::Reply& answer) {
        api.on("GET", "/accounts/push_notifications/", answer);
        api.on("POST", "/accounts/update_push_notifications/", ApiFixture::Reply::json({{"ok", true}}));
        auto screen = OstraNotificationManageViewController::initWithDefaultView();
        push(screen);
        // The loading overlay goes with the answer, whatever it was.
        auto overlay = RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow);
        // The two conditions belong together. Before the request starts the overlay may not be up
        // yet, so its absence alone would end the wait too early.
        EXPECT_TRUE(rltest::runUntil([&] {
            return api.requestCount("/accounts/push_notifications/") > 0 && !overlay->isDescendantOfView(screen->view());
        }));
        rltest::drain();
        return screen;
    }
    // The tap goes through the gesture simulator, so a switch that cannot be touched fails here.
    // The second check shows that the control turns at once, without waiting for the server.
    static void flip(const std::shared_ptr<ui::Switch>& control) {
        const bool was = control->isOn();
        EXPECT_TRUE(ui::sim::tap(control)) << "the switch takes the finger";
        EXPECT_NE(control->isOn(), was);
    }
    // The hub's writes (its path keeps the leading "/" of its own table).
    std::vector<rltest::RecordedRequest> writes() const {
        std::vector<rltest::RecordedRequest> found;
        // Matching the end of the path finds the request with or without the extra slash in front.
        for (const auto& r : api.requests())
            if (r.path.ends_with("/accounts/update_push_notifications/")) found.push_back(r);
        return found;
    }
};

TEST_F(PushSwitches, TheAnswerSetsTheSwitchesAndWritesNothing) {
    auto screen = open(ApiFixture::Reply::json(kSixOn));
    renderWindow("settings_push.png");
    // The loaded answer is kept on the screen; the test of bad answers relies on this being empty
    // when nothing usable came.
    ASSERT_TRUE(screen->notificationSetting);
    const std::pair<std::shared_ptr<ui::Switch>, bool> expected[] = {
        {screen->featured, true},   {screen->pm, true},         {screen->comment, true},
        {screen->like, true},       {screen->bookmark, false},  {screen->tripstart, true},
        {screen->tripupdate, false}, {screen->friend_, true},   {screen->tripend, true}};
    // A kind never set is sent, so "end_trip" reads on.
    for (const auto& [control, on] : expected) EXPECT_EQ(control->isOn(), on) << control->tag;
    EXPECT_EQ(screen->featuredLabel->text(), core::localized("FEATURED_MESSAGE"));
    EXPECT_EQ(screen->tripendLabel->text(), core::localized("FINISH_TRIP_NOTIFICATION"));
    // Setting switches from the answer must not be taken for a flip, or opening the screen would
    // write settings back.
    EXPECT_TRUE(writes().empty());
}

// The tags follow the keys' table, not the order on screen.
TEST_F(PushSwitches, EachSwitchWritesItsOwnKey) {
    auto screen = open(ApiFixture::Reply::json(kSixOn));
    const std::pair<std::shared_ptr<ui::Switch>, const char*> cases[] = {
        {screen->friend_, "friend"},     {screen->bookmark, "bookmark"}, {screen->featured, "system_ad"},
        {screen->pm, "message"},         {screen->tripend, "end_trip"},  {screen->tripstart, "start_trip"}};
    for (const auto& [control, key] : cases) {
        SCOPED_TRACE(key);
        // The value sent is the opposite of the state before the tap. "friend" starts on and sends
        // "0", "bookmark" starts off and sends "1", and "end_trip", missing from the answer but
        // read as on, sends "0".
        const bool before = control->isOn();
        // Writes add up over the loop, so each round waits for exactly one more than it started
        // with.
        const size_t count = writes().size();
        flip(control);
        ASSERT_TRUE(rltest::runUntil([&] { return writes().size() == count + 1; }));
        const auto sent = writes().back();
        // A flip sends its own key alone, not the whole set of nine.
        ASSERT_EQ(sent.formFields.size(), 1u);
        EXPECT_EQ(sent.formFields[0].first, key);
        EXPECT_EQ(sent.formFields[0].second, before ? "0" : "1");
    }
}

TEST_F(PushSwitches, ASecondAppearanceRestoresTheLoadedAnswer) {
    auto screen = open(ApiFixture::Reply::json(kSixOn));
    // The flip changes the control but not the loaded answer, which still has "like" on. That
    // answer is what the screen applies when it appears again.
    flip(screen->like);
    EXPECT_FALSE(screen->like->isOn());
    // Pushing an empty screen on top and popping it makes the same instance disappear and
    // reappear.
    push(std::make_shared<ui::ViewController>());
    (void)nav->popViewControllerAnimated(false);
    rltest::advance(0.5);
    EXPECT_TRUE(screen->like->isOn());
    // One request in all: the second appearance uses the kept answer and does not load again.
    EXPECT_EQ(api.requestCount("/accounts/push_notifications/"), 1u);
}

TEST_F(PushSwitches, BadOrFailedAnswersLeaveTheSwitchesAsTheyWere) {
    // The three cases are valid JSON of the wrong shape, a text body, and a server error with a
    // prompt.
    const ApiFixture::Reply answers[] = {ApiFixture::Reply::json(Json::array({true})), ApiFixture::Reply::text("<null>"),
                                         ApiFixture::Reply::json({{"prompt", "Down for now."}}, 500)};
    for (const auto& answer : answers) {
        // open() waits for a request count above zero, which an earlier round's request would
        // already satisfy.
        api.clearRequests();
        auto screen = open(answer);
        EXPECT_FALSE(screen->notificationSetting);
        for (const auto& control : screen->switches()) EXPECT_FALSE(control->isOn());
        // With no answer at all a tag reads off, unlike a key that is missing from a good answer,
        // which reads on.
        EXPECT_FALSE(screen->isSwitchWithTagOn(0));
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(0.5);
    }
    // Null counts as missing and reads on, as a key never set does; false and 0
    // read off; tags outside the nine are neither read nor written.
    auto screen = open(ApiFixture::Reply::json(
        {{"system_ad", nullptr}, {"message", "<null>"}, {"comment", 1}, {"like", false}, {"bookmark", 0}}));
    // Tags run from 0 to 8, so 9 and -1 are the nearest values outside. Tag 9 reads off although a
    // missing key reads on, which shows that the range is checked before the key.
    const std::pair<int, bool> reads[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, false}, {8, true}, {9, false}};
    for (const auto& [tag, on] : reads) EXPECT_EQ(screen->isSwitchWithTagOn(tag), on) << tag;
    screen->changeSwitchWithTag(9, true);
    screen->changeSwitchWithTag(-1, true);
    rltest::drain();
    EXPECT_TRUE(writes().empty());
}

// ---- Social links ----

class SocialLinks : public SettingsStage {
protected:
    // The account, the current trip and the server all start with the three networks linked.
    // Opening the screen therefore changes nothing, and a later difference comes from the test's
    // own flip.
    void SetUp() override {
        SettingsStage::SetUp();
        me->snsSetting = {{"sina", true}, {"tencent", true}, {"qq", true}};
        trip = std::make_shared<OstraTrip>();
        trip->setConnectToSina(true);
        trip->setConnectToTencent(true);
        trip->setConnectToQQ(true);
        OstraModel::sharedInstance()->setCurrentTripInfo(trip);
        api.on("GET", "/accounts/check_sync/", ApiFixture::Reply::json(me->snsSetting));
    }
    std::shared_ptr<OstraSNSSettingViewController> open() {
        auto screen = OstraSNSSettingViewController::initWithDefaultView();
        push(screen);
        // The request is recorded before its answer has been handled, so the drain that follows
        // lets the screen take the answer in.
        EXPECT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/check_sync/") > 0; }));
        rltest::drain();
        return screen;
    }
    static void flip(const std::shared_ptr<ui::Switch>& control) {
        const bool was = control->isOn();
        EXPECT_TRUE(ui::sim::tap(control)) << "the switch takes the finger";
        EXPECT_NE(control->isOn(), was);
    }
    std::shared_ptr<OstraTrip> trip;
};

TEST_F(SocialLinks, UnlinkingSendsTheNetworksTypeAndTheTripFollows) {
    auto screen = open();
    renderWindow("settings_sns.png");
    EXPECT_TRUE(screen->sinaSwitch->isOn() && screen->tencentSwitdh->isOn() && screen->qqSwitch->isOn());
    EXPECT_EQ(screen->sina->text(), core::localized("SINA_CONNECT_TITLE"));
    // The type is the server's number for a network, not its place in this table: qq is 4, tencent
    // 2 and sina 0. The trip's flags are held as functions because plain values would be read
    // here, before the flip.
    const struct {
        std::shared_ptr<ui::Switch> control;
        const char* network;
        const char* type;
        std::function<bool()> tripFlag;
    } cases[] = {{screen->qqSwitch, "qq", "4", [&] { return trip->connectToQQ(); }},
                 {screen->tencentSwitdh, "tencent", "2", [&] { return trip->connectToTencent(); }},
                 {screen->sinaSwitch, "sina", "0", [&] { return trip->connectToSina(); }}};
    // The state carries over from round to round, since an answer describes all three networks.
    // The first has only qq off, the second qq and tencent, the third all three; starting afresh
    // each time would link the earlier ones again.
    Json state = me->snsSetting;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.network);
        state[c.network] = false;
        api.on("POST", "/accounts/remove_sync/", ApiFixture::Reply::json(state));
        const size_t before = api.requestCount("/accounts/remove_sync/");
        flip(c.control);
        // The stored state changes only with the answer, so this waits for the whole round trip
        // and not just for the sending.
        ASSERT_TRUE(rltest::runUntil([&] { return !me->connectedTo(c.network); }));
        ASSERT_EQ(api.requestCount("/accounts/remove_sync/"), before + 1);
        EXPECT_EQ(api.requestsTo("/accounts/remove_sync/").back().formValue("type").value_or(""), c.type);
        EXPECT_FALSE(c.control->isOn());
        EXPECT_FALSE(c.tripFlag());
    }
    // A still-linked answer keeps the trip's flag on.
    me->snsSetting["qq"] = true;
    trip->setConnectToQQ(true);
    api.on("POST", "/accounts/remove_sync/", ApiFixture::Reply::json(me->snsSetting));
    // The stored state was changed behind the screen's back, so the switch has to be brought back
    // on before the next flip can turn it off.
    screen->updateUI();
    flip(screen->qqSwitch);
    // The flip leaves the switch off, so seeing it on again means that the answer, which still
    // links qq, has been applied.
    ASSERT_TRUE(rltest::runUntil([&] { return screen->qqSwitch->isOn(); }));
    EXPECT_TRUE(trip->connectToQQ());
}

// The network stays linked, and the switch shows it.
TEST_F(SocialLinks, AFailedOrBadUnlinkPutsTheSwitchBack) {
    auto screen = open();
    const ApiFixture::Reply answers[] = {ApiFixture::Reply::json({{"prompt", "Try later."}, {"error_code", 50000}}, 500),
                                         ApiFixture::Reply::json(Json::array({false})), ApiFixture::Reply::text("<null>")};
    for (const auto& answer : answers) {
        api.on("POST", "/accounts/remove_sync/", answer);
        const size_t before = api.requestCount("/accounts/remove_sync/");
        flip(screen->sinaSwitch);
        // The switch is off while the request is under way; without this check, the wait for "on"
        // below could pass without anything having been put back.
        EXPECT_FALSE(screen->sinaSwitch->isOn());
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/remove_sync/") == before + 1; }));
        ASSERT_TRUE(rltest::runUntil([&] { return screen->sinaSwitch->isOn(); }));
        // Neither the account nor the trip may follow the finger: they stay linked until a good
        // answer says otherwise.
        EXPECT_TRUE(me->connectedTo("sina"));
        EXPECT_TRUE(trip->connectToSina());
        while (ui::AlertView::frontAlert()) ASSERT_TRUE(answerAlert(false));
    }
}

TEST_F(SocialLinks, ABadStateAnswerKeepsTheStoredState) {
    // Served before open(), so the screen's first load gets an array where an object is expected.
    api.on("GET", "/accounts/check_sync/", ApiFixture::Reply::json(Json::array({1, 2})));
    auto screen = open();
    EXPECT_TRUE(me->connectedTo("sina"));
    EXPECT_TRUE(screen->qqSwitch->isOn());
}

// Through the Weibo app: both of the hub's outcomes put the switch to the stored state.
TEST_F(SocialLinks, AnAppSignOnIsAskedWithBothOutcomesSet) {
    // Here nothing is linked, on the account or on the server, so a flip asks to link and not to
    // unlink.
    me->snsSetting = {{"sina", false}, {"tencent", false}, {"qq", false}};
    api.on("GET", "/accounts/check_sync/", ApiFixture::Reply::json(me->snsSetting));
    auto screen = open();
    EXPECT_FALSE(screen->sinaSwitch->isOn());
    auto hub = OstraServices::sharedInstance();
    // The sign-on list may already hold entries, so the test compares with the count before the
    // flip.
    const size_t asked = outside::WeiboApp::logInRequests().size();
    flip(screen->sinaSwitch);
    ASSERT_EQ(outside::WeiboApp::logInRequests().size(), asked + 1);
    EXPECT_TRUE(outside::WeiboApp::logInRequests().back().inApp);
    // While the sign-on is open the switch stays where the finger put it; one of the two outcomes
    // settles it later.
    EXPECT_TRUE(screen->sinaSwitch->isOn());
    EXPECT_TRUE(hub->hasLoggedInAction());
    EXPECT_TRUE(hub->hasCancelledAction());
    // The name view's end takes the logged-in action; run as the hub runs it, the switch shows the stored state.
    auto action = hub->takeLoggedInAction();
    ASSERT_TRUE(action);
    // No link was stored in between, so the action puts the switch back to off. It follows the
    // stored state and does not take a finished sign-on as proof of a link.
    action();
    EXPECT_FALSE(screen->sinaSwitch->isOn());
    EXPECT_EQ(api.requestCount("/accounts/remove_sync/"), 0u);
}

}  // namespace
