// The services hub: the 60-s unread-count check, the read mark, the version
// check and its prompt interval, trip removal, the trip cover, the hardware
// address of the device and the registrations, the one-time prompts.
#include <optional>
#include <vector>

#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/net/OstraServicesHooks.h"
#include "app/net/RLInterfaceManager.h"
#include "app/notification/OstraNotificationInfo.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/Reachability.h"
#include "platform/ui/Application.h"
#include "tests/app/shell/HubTestSupport.h"

namespace hubtest {
namespace {

using core::InterfaceAddress;

// Both answers are set up before anyone signs in, so the zero counts in the first half mean that
// nothing was asked, not that nothing could be answered.
TEST_F(HubTest, SignedOutTheTimerSendsNothingSignedInItAsksForCountAndLinks) {
    api.on("GET", "/accounts/notifications/v2/count/", Reply::json({{"notification_count", 7}}));
    api.on("GET", "/accounts/check_sync/", Reply::json({{"sina", true}, {"qq", false}}));
    // One second past the interval, so that a check would have fallen due.
    rltest::advance(OstraServices::kCheckInterval + 1);
    rltest::drain();
    EXPECT_EQ(api.requestCount("/accounts/notifications/v2/count/"), 0u);
    EXPECT_EQ(api.requestCount("/accounts/check_sync/"), 0u);

    auto user = signIn();
    // Forgets the requests so far, so that one sent while signing in cannot pass for the timer's.
    api.clearRequests();
    rltest::advance(OstraServices::kCheckInterval);
    ASSERT_TRUE(waitForRequests("/accounts/notifications/v2/count/"));
    // A request that was seen has not necessarily been answered, so the model's state is polled
    // and not read at once.
    ASSERT_TRUE(rltest::runUntil([&] { return OstraModel::sharedInstance()->notification_count() == 7; }));
    ASSERT_TRUE(rltest::runUntil([&] { return user->connectedTo("sina"); }));
    // "qq" came in the same answer as "sina", which has been applied by now, so false here does
    // not just mean too early.
    EXPECT_FALSE(user->connectedTo("qq"));
}

TEST_F(HubTest, CountAnswersOfTheWrongShapeLeaveTheCountAlone) {
    signIn();
    auto model = OstraModel::sharedInstance();
    // Handed to the reply dispatch directly: an answer that changes nothing
    // has no other sign of having arrived.
    auto deliver = [&](const Json& answer) {
        auto request = OstraJsonRequest::requestWithURL(ostraAPIURL("accounts/notifications/v2/count/"));
        // The tag is how the hub's reply dispatch recognises an answer to the count request.
        request->tag = OstraServices::kTagUnreadCount;
        const std::string body = answer.dump();
        auto response = OstraJsonResponse::responseWithStatusCode(200, core::Data(body.begin(), body.end()));
        // The body is parsed here, since this response did not come through a request that was
        // really sent.
        response->loadJSON();
        hub->requestDidSucceed(request, response);
    };
    // In turn: no key, null, a text that is no number, a negative number, an array as the value,
    // and an array in place of the whole object.
    for (const Json& answer : {Json::object(), Json{{"notification_count", nullptr}}, Json{{"notification_count", "many"}},
                               Json{{"notification_count", -2}}, Json{{"notification_count", Json::array()}},
                               Json::array({1})}) {
        // Set anew for each answer, so a change made by one cannot carry over into the next check.
        model->setNotification_count(3);
        deliver(answer);
        EXPECT_EQ(model->notification_count(), 3u) << answer.dump();
    }
    // A number sent as text is accepted: "12" gives 12, while "many" above left the 3 in place.
    deliver(Json{{"notification_count", "12"}});
    EXPECT_EQ(model->notification_count(), 12u);
    // Zero is a real count and replaces the 12, unlike a missing or null one.
    deliver(Json{{"notification_count", 0}});
    EXPECT_EQ(model->notification_count(), 0u);
}

TEST_F(HubTest, AFailedCountShowsNothing) {
    signIn();
    api.on("GET", "/accounts/notifications/v2/count/", Reply::dropped());
    // Compared with the length at the end, so toasts from before the check do not matter.
    const size_t toasts = ui::Toast::history().size();
    hub->checkNotification();
    ASSERT_TRUE(waitForRequests("/accounts/notifications/v2/count/"));
    // The absence of a toast proves something only once the failure has been handled; the extra
    // second leaves room for a delayed one.
    ASSERT_TRUE(answersHandled());
    rltest::advance(1);
    EXPECT_EQ(ui::Toast::history().size(), toasts);
}

TEST_F(HubTest, ReadMarkPostsTheIdAndNeverTakesTheCountBelowZero) {
    signIn();
    api.on("POST", "/accounts/read_notification/", Reply::json({{"status", "ok"}}));
    auto note = OstraNotificationInfo::notificationFromDict(Json{{"id", 4400}, {"type", 1}});
    ASSERT_TRUE(note);
    auto model = OstraModel::sharedInstance();
    // Starting from one, the first read mark brings the count to 0 and the second would take it
    // below.
    model->setNotification_count(1);
    hub->readNotification(note);
    ASSERT_TRUE(waitForRequests("/accounts/read_notification/"));
    ASSERT_TRUE(rltest::runUntil([&] { return model->notification_count() == 0; }));
    EXPECT_EQ(api.lastRequest().formValue("id"), std::optional<std::string>(std::to_string(note->notificationId)));
    hub->readNotification(note);
    // The second mark is still sent although the count is already 0: only the counting stops
    // there, not the posting.
    ASSERT_TRUE(waitForRequests("/accounts/read_notification/", 2));
    // The count is expected to stay as it is, so there is no change to wait for and the clock is
    // moved on instead.
    rltest::advance(0.5);
    EXPECT_EQ(model->notification_count(), 0u);
}

TEST_F(HubTest, PushSettingPostsOneFieldAndToastsOnFailure) {
    // The path starts with "/": the server has always been asked with two slashes.
    api.on("POST", "//accounts/update_push_notifications/", Reply::withStatus(500));
    hub->changeNotification("comment", false);
    ASSERT_TRUE(waitForRequests("//accounts/update_push_notifications/"));
    // The switch travels as text, false as "0", under the name of the setting itself.
    EXPECT_EQ(api.lastRequest().formValue("comment"), std::optional<std::string>("0"));
    ASSERT_TRUE(rltest::runUntil([&] { return toastShown(core::localized("ERROR_PUSHNOTIFICATION_SETTING_FAIL")); }));
}

// --- Version check ---

struct VersionCase {
    const char* name;
    Json answer;
    // Empty when no prompt has been shown before.
    std::optional<double> lastPromptHoursAgo;
    // Whether an alert is expected, which is also the value the hub must hand to
    // checkUpdateAction.
    bool alert;
};

class VersionCheck : public HubTest, public ::testing::WithParamInterface<VersionCase> {};

// Each case stores the date of the last prompt, runs one check and compares three results: the
// value given to the block, the number of alerts, and the stored date.
TEST_P(VersionCheck, ShowsThePromptOnlyWhenTheIntervalHasPassed) {
    const auto& c = GetParam();
    api.on("GET", "/check_version/", Reply::json(c.answer));
    auto defaults = core::UserDefaults::standardUserDefaults();
    std::optional<core::Date> last;
    // Hours become seconds back from now: 30 hours ago is now minus 108000 s.
    if (c.lastPromptHoursAgo) last = core::Date::now().dateByAddingTimeInterval(-*c.lastPromptHoursAgo * 3600);
    // Also set when empty, so that the never-prompted cases start without a date.
    defaults->setDate(last, OstraServices::kCheckUpgradeDateKey);
    std::optional<bool> result;
    hub->checkUpdateAction = [&](bool shown) { result = shown; };
    const size_t alerts = ui::AlertView::shownAlerts().size();
    hub->checkNewVersion();
    // The block is called with or without an alert, so it marks the end of the check, and the
    // counts below are read only after it.
    ASSERT_TRUE(rltest::runUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, c.alert);
    EXPECT_FALSE(hub->checkUpdateAction) << "one-shot";
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), alerts + (c.alert ? 1 : 0));
    auto request = api.lastRequest();
    EXPECT_TRUE(request.queryValue("version").has_value());
    auto stored = defaults->dateForKey(OstraServices::kCheckUpgradeDateKey);
    if (c.alert) {
        auto alert = lastAlert();
        EXPECT_EQ(alert->tag, OstraServices::kTagCheckVersion);
        EXPECT_EQ(alert->title, std::optional<std::string>(core::localized("HAS_NEW_VERSION")));
        ASSERT_TRUE(stored);
        // A date less than a minute old must have been written by this prompt; the one stored for
        // the 30-hour case would be far older.
        EXPECT_LT(core::Date::now().timeIntervalSinceDate(*stored), 60);
    } else {
        // Without an alert a date is neither added nor removed: the 10-hour case still has one,
        // the others still have none.
        EXPECT_EQ(stored.has_value(), last.has_value());
    }
}

// A prompt needs a positive duration and, if there was an earlier prompt, more hours since then
// than the duration. With 24, a prompt 10 hours ago gives no alert and one 30 hours ago does. A
// missing, null, zero or mistyped duration gives none even to someone never prompted, and neither
// does an answer that is no object.
INSTANTIATE_TEST_SUITE_P(
    Answers, VersionCheck,
    ::testing::Values(VersionCase{"NoDuration", Json{{"prompt", "New!"}}, std::nullopt, false},
                      VersionCase{"NullDuration", Json{{"duration", nullptr}}, std::nullopt, false},
                      VersionCase{"ZeroDuration", Json{{"duration", 0}}, std::nullopt, false},
                      VersionCase{"WrongType", Json{{"duration", Json::array()}}, std::nullopt, false},
                      VersionCase{"NeverPrompted", Json{{"duration", 24}, {"prompt", "New!"}}, std::nullopt, true},
                      VersionCase{"Prompted10hAgo", Json{{"duration", 24}}, 10.0, false},
                      VersionCase{"Prompted30hAgo", Json{{"duration", 24}, {"prompt", "New!"}}, 30.0, true},
                      VersionCase{"NotAnObject", Json::array({1, 2}), std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure must not use up the block: it stays in place uncalled, and the next check that gets an
// answer calls it.
TEST_F(HubTest, AFailedVersionCheckKeepsTheBlockForTheNextOne) {
    api.on("GET", "/check_version/", Reply::withStatus(503));
    int calls = 0;
    hub->checkUpdateAction = [&](bool) { ++calls; };
    hub->checkNewVersion();
    ASSERT_TRUE(waitForRequests("/check_version/"));
    ASSERT_TRUE(answersHandled());
    rltest::advance(1);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(hub->checkUpdateAction);
    // A duration of 0 shows no alert, yet it is an answer, and that is enough for the block to be
    // called.
    api.on("GET", "/check_version/", Reply::json({{"duration", 0}}));
    hub->checkNewVersion();
    ASSERT_TRUE(rltest::runUntil([&] { return calls == 1; }));
}

TEST_F(HubTest, TheTabletAsksItsOwnVersionPath) {
    // The screen is switched before the check, because the hub picks the path by the kind of
    // device.
    ui::Screen::mainScreen().usePad();
    api.on("GET", "/ipad/check_version/", Reply::json({{"duration", 0}}));
    hub->checkNewVersion();
    ASSERT_TRUE(waitForRequests("/ipad/check_version/"));
    // Read only after the tablet's request has arrived, so a phone request sent in its place would
    // have failed the wait above.
    EXPECT_EQ(api.requestCount("/check_version/"), 0u);
}

// --- Trip removal ---

struct Posted {
    // Counts the posts of one notification, while info holds only the last one's user info.
    int count = 0;
    core::UserInfo info;
};

// Listens for both outcomes of a removal, so a test can check that the expected one was posted and
// the other was not.
class Removal : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        auto center = core::NotificationCenter::defaultCenter();
        tokens.push_back(
            center->addObserverForName(V_REMOVE_TRAVEL_SUCCEED, nullptr, [this](const core::Notification& n) {
                ++succeeded.count;
                succeeded.info = n.userInfo;
            }));
        tokens.push_back(
            center->addObserverForName(V_REMOVE_TRAVEL_FAILED, nullptr, [this](const core::Notification& n) {
                ++failed.count;
                failed.info = n.userInfo;
            }));
    }
    void TearDown() override {
        // The observers hold a pointer to this fixture and have to go before it does. Doing it
        // ahead of the base's TearDown keeps anything posted there out of the counters.
        for (const auto& token : tokens) core::NotificationCenter::defaultCenter()->removeObserver(token);
        HubTest::TearDown();
    }
    Posted succeeded, failed;
    // A test may add its own observers here and TearDown removes them as well.
    std::vector<core::ObserverToken> tokens;
};

// A trip the server does not know has nothing to delete there, so success is posted without a
// request and without an id to name.
TEST_F(Removal, ALocalOnlyTripSucceedsWithoutUserInfoAndSendsNothing) {
    hub->removeTrip(trip(0, false));
    rltest::drain();
    EXPECT_EQ(succeeded.count, 1);
    EXPECT_TRUE(succeeded.info.empty());
    EXPECT_EQ(api.requestCount("/trips/delete/"), 0u);
}

TEST_F(Removal, AServerFailureKeepsTheTripAndNamesItInTheFilterKey) {
    api.on("POST", "/trips/delete/", Reply::json({{"prompt", "locked"}}, 403));
    hub->removeTrip(trip(812, true));
    ASSERT_TRUE(rltest::runUntil([&] { return failed.count == 1; }));
    EXPECT_EQ(succeeded.count, 0);
    // Checked for null first, because the next line dereferences it.
    ASSERT_NE(failed.info.value("filterkey"), nullptr);
    // The notification carries the id as a number, while the form below sends it as text.
    EXPECT_EQ(*failed.info.value("filterkey"), Json(812));
    EXPECT_EQ(api.lastRequest().formValue("id"), std::optional<std::string>("812"));
}

TEST_F(Removal, ServerSuccessClearsTheCurrentTripAndPostsItsId) {
    signIn();
    auto model = OstraModel::sharedInstance();
    auto current = trip(77, true);
    // The trip removed is also the model's current one, which is what makes the hub replace it.
    model->setCurrentTripInfo(current);
    api.on("POST", "/trips/delete/", Reply::json({{"status", "ok"}}));
    hub->removeTrip(current);
    ASSERT_TRUE(rltest::runUntil([&] { return succeeded.count == 1; }));
    ASSERT_NE(succeeded.info.value("filterkey"), nullptr);
    EXPECT_EQ(*succeeded.info.value("filterkey"), Json(77));
    // The phone keeps an empty trip in its place.
    ASSERT_TRUE(model->currentTripInfo());
    // An id of 0 tells the empty replacement from the trip 77 that was there.
    EXPECT_EQ(model->currentTripInfo()->travelId, 0u);
    EXPECT_EQ(failed.count, 0);
}

// Both removals are under way at once, so the hub has to keep each answer with its own trip. Mixed
// up, 813 would be reported as removed or 812 as refused.
TEST_F(Removal, TwoQuickRemovalsEachReportTheirOwnOutcome) {
    // Held by shared pointers copied into the observers, since these stay registered until
    // TearDown, when the locals of this test are gone.
    auto removed = std::make_shared<std::vector<Json>>(), refused = std::make_shared<std::vector<Json>>();
    auto center = core::NotificationCenter::defaultCenter();
    tokens.push_back(center->addObserverForName(
        V_REMOVE_TRAVEL_SUCCEED, nullptr,
        [removed](const core::Notification& n) { removed->push_back(*n.userInfo.value("filterkey")); }));
    tokens.push_back(center->addObserverForName(
        V_REMOVE_TRAVEL_FAILED, nullptr,
        [refused](const core::Notification& n) { refused->push_back(*n.userInfo.value("filterkey")); }));
    // The server removes the first while the second is asked for, and refuses the second.
    api.onSequence("POST", "/trips/delete/",
                   {Reply::json({{"status", "ok"}}).after(0.3), Reply::json({{"prompt", "locked"}}, 403)});
    hub->removeTrip(trip(812, true));
    // The replies are handed out in order, so the first request must have arrived before the
    // second is sent. The first answer's delay of 0.3 s keeps it open meanwhile.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/delete/") == 1; }));
    hub->removeTrip(trip(813, true));
    ASSERT_TRUE(rltest::runUntil([&] { return removed->size() + refused->size() == 2; }));
    // Lets a surplus notification arrive before the lists are compared exactly.
    rltest::drain();
    EXPECT_EQ(*removed, std::vector<Json>{Json(812)});
    EXPECT_EQ(*refused, std::vector<Json>{Json(813)});
    EXPECT_EQ(api.requestCount("/trips/delete/"), 2u);
}

TEST_F(HubTest, TheRemovalSlotReachesTheHub) {
    ASSERT_TRUE(OstraServicesHooks::shared().removeTrip);
    int posted = 0;
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        V_REMOVE_TRAVEL_SUCCEED, nullptr, [&](const core::Notification&) { ++posted; });
    // A local-only trip again, so the hub succeeds without a reply having been set up.
    OstraServicesHooks::shared().removeTrip(trip(0, false));
    rltest::drain();
    EXPECT_EQ(posted, 1);
    // The observer refers to a local variable and has to be removed before that goes out of scope.
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

// --- Trip cover ---

TEST_F(HubTest, ACoverOfTheCurrentTripMovesTheFlagSoExactlyOnePointIsTheCover) {
    signIn();
    auto model = OstraModel::sharedInstance();
    auto current = trip(55, true);
    // Read from the server, so synced.
    auto first = OstraWaypoint::waypointFromDict(Json{{"id", 900}, {"photo", "http://img.example/900.jpg"}});
    auto old = OstraWaypoint::waypointFromDict(Json{{"id", 901}, {"photo", "http://img.example/901.jpg"}});
    for (const auto& point : {first, old}) {
        // The link is made both ways, the trip's id on the point and the point in the trip's list,
        // so the hub can find the other points of the trip.
        point->travelId = 55;
        current->points.push_back(point);
    }
    // The second point starts as the cover, so the test sees the flag taken away as well as given.
    old->cover = true;
    model->setCurrentTripInfo(current);
    api.on("POST", "/trips/55/change_cover/", Reply::json({{"status", "ok"}}));
    hub->markPhotoAsCover(first);
    // Read straight after the call and before any wait: the flags move locally, without waiting
    // for the server.
    EXPECT_TRUE(first->cover);
    EXPECT_FALSE(old->cover);
    ASSERT_TRUE(waitForRequests("/trips/55/change_cover/"));
    EXPECT_EQ(api.lastRequest().formValue("waypoint_id"), std::optional<std::string>("900"));
    // The toast is the sign that the server's answer was handled, which the request alone does not
    // show.
    ASSERT_TRUE(rltest::runUntil([&] { return toastShown(core::localized("INFO_UPLOAD_COVER")); }));
}

// --- Device ---

InterfaceAddress v4(const std::string& name, bool up = true) {
    // Each entry gets the same address; the cases differ by name and state only. `up` fills two of
    // the fields, so an interface that is down is so in both.
    return {name, InterfaceAddress::Family::IPv4, "10.0.0.2", up, up, false};
}
// A link entry carries the hardware address as text and is up in each case.
InterfaceAddress link(const std::string& name, const std::string& mac) {
    return {name, InterfaceAddress::Family::Link, mac, true, true, false};
}

struct MacCase {
    const char* name;
    // The order matters, since the last usable address wins.
    std::vector<InterfaceAddress> list;
    std::string expected;
};

class MacAddress : public HubTest, public ::testing::WithParamInterface<MacCase> {};

TEST_P(MacAddress, FollowsTheInterfaceRule) {
    core::Device::setNetworkInterfaces(GetParam().list);
    EXPECT_EQ(OstraServices::macAddressFromInterfaces(), GetParam().expected);
}

// An address counts when its interface is named en..., is up with an IPv4 entry, and has a link
// entry that can be read. The fixed 02:00:00:00:00:00 is skipped without displacing a real one
// found earlier. The result is in capitals without colons, single digits padded: "0:1:2:3:4:5"
// becomes "000102030405". In LastWins both interfaces qualify and en1, listed later, gives
// "66778899AABB". The alias en0:1 does not make the address of en0 appear twice.
INSTANTIATE_TEST_SUITE_P(
    Interfaces, MacAddress,
    ::testing::Values(
        MacCase{"EnOnly",
                {v4("eth0"), link("eth0", "aa:bb:cc:dd:ee:01"), v4("en0"), link("en0", "a4:5e:60:0b:1c:2d")},
                "A45E600B1C2D"},
        MacCase{"FixedAddressSkipped",
                {v4("en0"), link("en0", "02:00:00:00:00:00"), v4("en1"), link("en1", "02:00:00:00:00:00")},
                ""},
        MacCase{"LastWins",
                {v4("en0"), v4("en1"), link("en0", "00:11:22:33:44:55"), link("en1", "66:77:88:99:aa:bb")},
                "66778899AABB"},
        MacCase{"FixedAfterRealKeepsReal",
                {v4("en0"), link("en0", "00:11:22:33:44:55"), v4("en1"), link("en1", "02:00:00:00:00:00")},
                "001122334455"},
        MacCase{"DownInterfaceIgnored", {v4("en0", false), link("en0", "00:11:22:33:44:55")}, ""},
        MacCase{"NoIPv4NoAddress", {link("en0", "00:11:22:33:44:55")}, ""},
        MacCase{"AliasCountsOnce", {v4("en0"), v4("en0:1"), link("en0", "0:1:2:3:4:5")}, "000102030405"},
        MacCase{"Malformed", {v4("en0"), link("en0", "zz:11:22:33:44")}, ""}, MacCase{"Nothing", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The list here is an error instead of an empty vector, and it must end in the same empty text.
TEST_F(HubTest, AnUnreadableInterfaceListGivesAnEmptyAddress) {
    core::Device::setNetworkInterfaces(
        core::Result<std::vector<InterfaceAddress>>(core::Error("ioctl", 1, "no permission")));
    EXPECT_EQ(OstraServices::macAddressFromInterfaces(), "");
}

TEST_F(HubTest, RegistrationsSendTheDeviceFields) {
    api.on("POST", "/add_device_token/", Reply::json({{"status", "ok"}}));
    api.on("POST", "/accounts/add_device_token/", Reply::json({{"status", "ok"}}));
    auto model = OstraModel::sharedInstance();
    // Without a token the push registration sends nothing.
    hub->registerForDeviceToken();
    hub->registerForDeviceID();
    ASSERT_TRUE(waitForRequests("/add_device_token/"));
    auto sent = api.lastRequest();
    // The device registration goes out without a token, and the field is then sent empty, not left
    // out.
    EXPECT_EQ(sent.formValue("token"), std::optional<std::string>(""));
    EXPECT_EQ(sent.formValue("uuid"), std::optional<std::string>(hub->advertisingIdentifier()));
    EXPECT_EQ(sent.formValue("mac_address"), std::optional<std::string>(""));
    // Only the presence is checked, as the value is not fixed by this test.
    EXPECT_TRUE(sent.formValue("newly_installed").has_value());
    model->deviceToken = "beef01";
    signIn();
    hub->registerForDeviceToken();
    ASSERT_TRUE(waitForRequests("/accounts/add_device_token/"));
    // Picked by path and not as the last request, so others sent around the sign-in do not matter.
    sent = api.requestsTo("/accounts/add_device_token/").back();
    EXPECT_EQ(sent.formValue("token"), std::optional<std::string>("beef01"));
    // The two registrations spell this field differently: "mac_address" for the device,
    // "macaddress" for the push token.
    EXPECT_TRUE(sent.formValue("macaddress").has_value());
    // Still one: registering the push token goes to the accounts path and does not repeat the
    // device registration.
    EXPECT_EQ(api.requestCount("/add_device_token/"), 1u);
}

// --- Prompts ---

TEST_F(HubTest, SharingWithFriendsIsAskedOnceAndOnlyOfSinaLinkedUsers) {
    // Nobody is signed in for this call, and the next one is made for a user linked to "qq" only.
    hub->askForSharingWithFriends();
    signIn(Json{{"qq", true}});
    hub->askForSharingWithFriends();
    const size_t before = ui::AlertView::shownAlerts().size();
    signIn(Json{{"sina", true}});
    hub->askForSharingWithFriends();
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), before + 1);
    auto alert = lastAlert();
    EXPECT_EQ(alert->tag, OstraServices::kTagShareApp);
    // The cancel button of this prompt is the final no, so the call after it must not add an
    // alert.
    alert->tapButtonAtIndex(alert->cancelButtonIndex);
    rltest::drain();
    hub->askForSharingWithFriends();
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), before + 1);
}

// A share needs the service: offline the question is not asked (and not
// used up); online it offers "Later", which puts it off to a later launch.
TEST_F(HubTest, SharingWithFriendsWaitsForTheNetworkAndLaterPutsItOff) {
    signIn(Json{{"sina", true}});
    auto defaults = core::UserDefaults::standardUserDefaults();
    auto manager = RLInterfaceManager::shared();
    http::Reachability::setForcedStatus(http::NetworkStatus::NotReachable);
    // The forced status has to reach the manager first, since its view of the network is what is
    // waited for here.
    ASSERT_TRUE(rltest::runUntil([&] { return !manager->isOnline(); }));
    const size_t before = ui::AlertView::shownAlerts().size();
    hub->askForSharingWithFriends();
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), before) << "asked without a network";
    EXPECT_FALSE(defaults->boolForKey(OstraServices::kShareFriendsKey)) << "an unasked question is not used up";

    http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
    ASSERT_TRUE(rltest::runUntil([&] { return manager->isOnline(); }));
    hub->askForSharingWithFriends();
    auto alert = lastAlert();
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), before + 1);
    EXPECT_EQ(alert->tag, OstraServices::kTagShareApp);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex), core::localized("NO_MORE_PROMPT"));
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->firstOtherButtonIndex()), core::localized("SHARE_NOW"));
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->firstOtherButtonIndex() + 1), core::localized("LATER"));
    // One past the first other button is "Later", as the titles checked above show.
    alert->tapButtonAtIndex(alert->firstOtherButtonIndex() + 1);
    rltest::drain();
    EXPECT_FALSE(defaults->boolForKey(OstraServices::kShareFriendsKey)) << "the next launch asks again";
    EXPECT_EQ(nav->topViewController(), std::static_pointer_cast<ui::ViewController>(root)) << "\"Later\" opens nothing";
    EXPECT_FALSE(nav->presentedViewController());
    // The stored key is still false, so what holds the question back now is something kept for
    // this run only.
    hub->askForSharingWithFriends();
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), before + 1) << "not again in this run";
}

TEST_F(HubTest, RatingComesBackAfterLaterAndNeverAfterRate) {
    hub->askForRating();
    auto alert = lastAlert();
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->tag, OstraServices::kTagRating);
    // Cancelling the rating prompt merely puts it off, unlike the sharing prompt, where it ends
    // the matter.
    alert->tapButtonAtIndex(alert->cancelButtonIndex);
    rltest::drain();
    hub->askForRating();
    // A different alert object shows that the question was really asked again, and that this is
    // not the one already answered.
    ASSERT_NE(lastAlert(), alert);
    alert = lastAlert();
    // Agreeing to rate sets the stored key, and from then on the question is not asked.
    alert->tapButtonAtIndex(alert->firstOtherButtonIndex());
    rltest::drain();
    EXPECT_TRUE(core::UserDefaults::standardUserDefaults()->boolForKey(OstraServices::kRateKey));
    const size_t shown = ui::AlertView::shownAlerts().size();
    hub->askForRating();
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), shown);
}

TEST_F(HubTest, SignUpOnTheTabletPostsTheAuthNotification) {
    // Switched to the tablet before the prompt, since both its text and the effect of its button
    // depend on the device.
    ui::Screen::mainScreen().usePad();
    int posted = 0;
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        VNOTIFICATION_AUTH_SHOW, nullptr, [&](const core::Notification&) { ++posted; });
    hub->askForSignUp();
    auto alert = lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, std::optional<std::string>(core::localized("IPAD_ASK_FOR_SIGN_UP")));
    // On the tablet agreeing posts the notification, and whoever listens for it shows the sign-up.
    alert->tapButtonAtIndex(alert->firstOtherButtonIndex());
    rltest::drain();
    EXPECT_EQ(posted, 1);
    // Removed here because the observer refers to the local counter.
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

}  // namespace
}  // namespace hubtest
