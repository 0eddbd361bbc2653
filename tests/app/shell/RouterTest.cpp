// The router of the app's own links and of push payloads: which screen opens
// (stand-ins registered under the real class names), with what values,
// which requests reach the fixture server, and the tablet's segues.
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraServicesHooks.h"
#include "app/net/RLInterfaceManager.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/shell/RLPushNotificationService.h"
#include "app/shell/RLViewControllerRouter.h"
#include "app/shell/ShellHooks.h"
#include "platform/core/Device.h"
#include "platform/outside/Analytics.h"
#include "tests/app/shell/FakeScreens.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace shelltest {
namespace {

using fakescreens::FakeScreenBase;
using Reply = rltest::ApiFixture::Reply;

// Each time: another suite may have registered the app's own classes.
void registerRouterScreens() {
    fakescreens::registerStandIn<fakescreens::FakeScreen<40>>("RLDestinationPOIViewController");
    fakescreens::registerStandIn<fakescreens::FakeScreen<41>>("RLFeaturedWaypointViewController");
    fakescreens::registerStandIn<fakescreens::FakeScreen<42>>("RLFeaturedPhotosViewController");
}

// The tablet root: hears segues and the pushes handed to it.
class RecordingRoot : public SampleNewerScreen, public ui::UndefinedKeyReceiver {
public:
    std::vector<std::pair<std::string, std::shared_ptr<OstraNotificationInfo>>> segues;
    // Copies of the payloads handed over under the "notification" key, in order of arrival.
    std::vector<Json> notifications;
    void performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override {
        // Only records: the base class is not called, so a segue leaves the navigation stack as it
        // was and tests judge it by this list.
        segues.emplace_back(identifier, sender.object<OstraNotificationInfo>());
    }
    bool setValueForUndefinedKey(const std::string& key, const ui::Value& value) override {
        // False tells the caller that the key is not handled here. For "notification" the answer
        // is true even when the value holds no Json; nothing is recorded then, so tests count the
        // entries.
        if (key != "notification") return false;
        if (auto json = value.get<Json>()) notifications.push_back(*json);
        return true;
    }
};

// Shared base of the phone, tablet and push service fixtures below. Tests open a link or payload,
// let the transition finish, then look at the top of nav.
class Router : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        fakescreens::registerFakeScreens();
        registerRouterScreens();
    }
    bool open(const std::string& url) {
        // The answer is taken before settling, so it says only that the link was accepted. A link
        // that needs a request can answer true and still open nothing, as the comment link for
        // waypoint 8 shows.
        bool answer = RLViewControllerRouter::applicationOpenURL(nullptr, url);
        settle();
        return answer;
    }
    void settle() {
        // Queued work runs first, because it may be what starts a push; then time moves on by one
        // transition so that push can end. In the reverse order a push started by the drain would
        // still be under way.
        rltest::drain();
        rltest::advance(ui::kNavigationTransitionDuration);
    }
    std::shared_ptr<FakeScreenBase> top() {
        return std::dynamic_pointer_cast<FakeScreenBase>(nav->topViewController());
    }
    std::string topClass() { return top() ? top()->className() : std::string(); }
    std::string className(const char* registered) {
        // Asks a fresh instance for its name, so the expected class comes from whatever is
        // registered under that name now and not from a fixed string.
        auto made = ui::ClassRegistry::shared().make<ui::ViewController>(registered);
        return made ? made->className() : std::string();
    }
    Json waypointAnswer(uint64_t tripId, uint64_t id) {
        // The ids in the body repeat those in the request path, as for trip 42 and waypoint 7.
        return {{"id", id}, {"trip_id", tripId}, {"type", 1}, {"note", "at the lake"}};
    }
};

TEST_F(Router, QueryBecomesTextArguments) {
    struct Case {
        const char* query;
        // Values stay text even when they look like numbers: "123" is expected, and the number 123
        // would not compare equal.
        Json expected;
    } cases[] = {
        {"tripid=123&waypointid=456", {{"tripid", "123"}, {"waypointid", "456"}}},
        {"flag&tripid=5", {{"tripid", "5"}}},  // a piece without "=" is ignored
        {"k=1&k=2", {{"k", "2"}}},  // a later key wins
        {"a=b=c", {{"a", "b"}}},  // parts after the second are dropped
        {"name=x%3Dy&city=%E5%8C%97", {{"name", "x=y"}, {"city", "北"}}},  // split before decoding
        {"", Json::object()},
    };
    for (const auto& c : cases) EXPECT_EQ(RLViewControllerRouter::argumentsOfQuery(c.query), c.expected) << c.query;
}

// The trip id arrives as a number and the waypoint as an object carrying both ids. Without
// waypointid the value must be absent altogether, not a waypoint with id 0.
TEST_F(Router, BrowseTripOpensTheTripAtItsWaypoint) {
    EXPECT_TRUE(open("roamlight://browsetrip?tripid=123&waypointid=456"));
    auto trip = top();
    ASSERT_TRUE(trip);
    EXPECT_EQ(trip->className(), className("OstraTripViewController"));
    EXPECT_EQ(trip->number<uint64_t>("tripId"), 123u);
    auto waypoint = trip->object<OstraWaypoint>("waypointScrollTo");
    ASSERT_TRUE(waypoint);
    EXPECT_EQ(waypoint->travelId, 123u);
    EXPECT_EQ(waypoint->remoteId, 456u);

    EXPECT_TRUE(open("roamlight://browsetrip?tripid=9"));
    EXPECT_EQ(top()->number<uint64_t>("tripId"), 9u);
    EXPECT_FALSE(top()->has("waypointScrollTo"));
}

// Ids must be whole positive numbers: 0, -3, "12abc" and a missing id are all refused. One bad id
// spoils the link, so tripid=5 with waypointid=x does not fall back to opening trip 5. Featured
// photos accept both ids or neither, and an unknown destination type or host is refused too.
TEST_F(Router, LinksWithoutUsableIdsOrHostsOpenNothing) {
    const char* refused[] = {
        "roamlight://browsetrip?tripid=0",
        "roamlight://browsetrip?tripid=12abc",
        "roamlight://browsetrip",
        "roamlight://browsetrip?tripid=5&waypointid=x",
        "roamlight://userinfo?userid=-3",
        "roamlight://userinfo",
        "roamlight://comment?waypointid=4",
        "roamlight://featured_photos?tripid=1",
        "roamlight://destination?type=77&id=1",
        "roamlight://main",
        "roamlight://somewhere?tripid=1",
        "not a url",
    };
    for (const char* url : refused) {
        EXPECT_FALSE(open(url)) << url;
        // All links share one navigation stack, so a screen opened by mistake would also fail the
        // links after it; the streamed url shows which came first.
        EXPECT_EQ(nav->topViewController(), root) << url;
    }
    // Counted once for the whole loop: refusal happens before any request is sent.
    EXPECT_EQ(api.requestCount(), 0u);
}

TEST_F(Router, UserAndPlaceLinks) {
    EXPECT_TRUE(open("roamlight://userinfo?userid=77"));
    // ASSERT rather than EXPECT, because the next line dereferences top().
    ASSERT_EQ(topClass(), className("RLUserViewController"));
    auto user = top()->object<OstraUserInfo>("userInfo");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userId, 77u);

    // The type picks the screen: 3 opens the place screen and 5 the POI screen, while 77 is among
    // the refused links above.
    EXPECT_TRUE(open("roamlight://destination?type=3&id=12&name=Hangzhou"));
    ASSERT_EQ(topClass(), className("RLDestinationPlaceViewController"));
    auto city = top()->object<OstraPlace>("data");
    ASSERT_TRUE(city);
    EXPECT_EQ(city->name, "Hangzhou");

    EXPECT_TRUE(open("roamlight://destination?type=5&id=8"));
    EXPECT_EQ(topClass(), className("RLDestinationPOIViewController"));
}

TEST_F(Router, CommentLinks) {
    // Only a trip: its comments, no request.
    EXPECT_TRUE(open("roamlight://comment?tripid=5"));
    ASSERT_EQ(topClass(), className("OstraTripCommentsViewController"));
    EXPECT_EQ(top()->object<OstraTrip>("trip")->travelId, 5u);
    EXPECT_EQ(api.requestCount(), 0u);

    // With a waypoint: fetched fresh first, then its comments.
    api.on("GET", "/trips/42/waypoints/7/", Reply::json(waypointAnswer(42, 7)));
    EXPECT_TRUE(open("roamlight://comment?tripid=42&waypointid=7"));
    // The screen appears only after the reply, later than open() returns, so the test waits for it
    // instead of checking at once.
    ASSERT_TRUE(rltest::runUntil([&] { return topClass() == className("OstraRootCommentsViewController"); }));
    auto waypoint = top()->object<OstraWaypoint>("waypoint");
    ASSERT_TRUE(waypoint);
    EXPECT_EQ(waypoint->remoteId, 7u);
    EXPECT_EQ(api.requestCount("/trips/42/waypoints/7/"), 1u);

    // A waypoint that cannot be fetched opens nothing.
    auto depth = nav->viewControllers().size();
    api.on("GET", "/trips/42/waypoints/8/", Reply::withStatus(404, "{}"));
    EXPECT_TRUE(open("roamlight://comment?tripid=42&waypointid=8"));
    // An operation leaves the client's list only after its blocks ran.
    ASSERT_TRUE(rltest::runUntil([&] {
        // Both conditions are needed: the request is counted before its reply has been dealt with,
        // and the list of operations could also be empty before the request starts.
        return api.requestCount("/trips/42/waypoints/8/") == 1 && RLInterfaceManager::shared()->operations().empty();
    }));
    // Gives a wrongly pushed screen the time to show up before the depth is compared.
    settle();
    EXPECT_EQ(nav->viewControllers().size(), depth);
}

TEST_F(Router, FeaturedPhotos) {
    // Without ids the photos screen opens at once; with a trip and a waypoint the waypoint is
    // fetched first and another screen opens.
    EXPECT_TRUE(open("roamlight://featured_photos"));
    EXPECT_EQ(topClass(), className("RLFeaturedPhotosViewController"));
    auto events = outside::Analytics::events(RLViewControllerRouter::kFeaturedEvent);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "图片");

    api.on("GET", "/trips/3/waypoints/4/", Reply::json(waypointAnswer(3, 4)));
    EXPECT_TRUE(open("roamlight://featured_photos?tripid=3&waypointid=4"));
    ASSERT_TRUE(rltest::runUntil([&] { return topClass() == className("RLFeaturedWaypointViewController"); }));
    // The log keeps the event of the first link, so the second one is found at index 1.
    events = outside::Analytics::events(RLViewControllerRouter::kFeaturedEvent);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].label, "更多");
}

TEST_F(Router, TheDelegateSlotReachesTheRouter) {
    // Goes in through the hook instead of open(), so it fails if the router is not installed in
    // that slot. It therefore has to settle by itself.
    EXPECT_TRUE(ShellHooks::shared().routerOpenURL("roamlight://userinfo?userid=6"));
    settle();
    EXPECT_EQ(topClass(), className("RLUserViewController"));
}

// ---- Pushes on the phone ----

class PhonePush : public Router {
protected:
    void openedFrom(const Json& payload) {
        // An inactive app makes the router treat the payload as a push the user opened. While the
        // app is active the same call takes the other path, tested in
        // WhileRunningOnlyTheConversationOnTopHears.
        ui::Application::sharedApplication()->resignActive();
        RLViewControllerRouter::applicationHandleNotification(nullptr, payload);
        settle();
    }
    std::vector<outside::AnalyticsRecord> pushEvents() {
        return outside::Analytics::events(RLViewControllerRouter::kPushEvent);
    }
};

// The order is trip_id, user_id, destination, html_url. Each payload holds two neighbours from
// that list, and the earlier one must win.
TEST_F(PhonePush, FirstKeyInPriorityDecides) {
    // Ids are accepted as text, here "31", and as numbers, like the 9 used below.
    openedFrom({{"trip_id", "31"}, {"user_id", 9}, {"aps", {{"alert", "new trip"}}}});
    ASSERT_EQ(topClass(), className("OstraTripViewController"));
    EXPECT_EQ(top()->number<uint64_t>("tripId"), 31u);
    EXPECT_EQ(nav->viewControllers().size(), 2u);  // the trip only
    auto events = pushEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "trip_id");
    // The text joins the id and the alert from "aps": 31 and "new trip" give "trip_id_iphone:31
    // 具体信息:new trip".
    EXPECT_EQ(events[0].parameters, (Json{{"trip_id", "trip_id_iphone:31 具体信息:new trip"}}));

    openedFrom({{"user_id", 9}, {"destination", {{"t", 3}, {"i", 2}}}});
    ASSERT_EQ(topClass(), className("RLUserViewController"));
    EXPECT_EQ(top()->object<OstraUserInfo>("userInfo")->userId, 9u);

    openedFrom({{"destination", {{"t", 3}, {"i", 2}}}, {"html_url", "http://example.com/"}});
    EXPECT_EQ(topClass(), className("RLDestinationPlaceViewController"));
}

TEST_F(PhonePush, WebAddresses) {
    // The literal text "<null>" counts as no address. Nothing opens, yet an event is still
    // recorded, without a label and with the class of the screen on top as its parameter.
    openedFrom({{"html_url", "<null>"}});
    EXPECT_EQ(nav->topViewController(), root);
    auto events = pushEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].label.has_value());
    EXPECT_EQ(events[0].parameters, (Json{{"类型", shell::classNameOf(root)}}));

    openedFrom({{"html_url", ""}});
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(PhonePush, BadIdsOpenNothing) {
    openedFrom({{"trip_id", "abc"}});
    openedFrom({{"user_id", 0}});
    openedFrom({{"trip_id", nullptr}});
    EXPECT_EQ(nav->topViewController(), root);
    // A push is recorded even when its id is unusable: three payloads, three events, no screen.
    EXPECT_EQ(pushEvents().size(), 3u);
}

TEST_F(PhonePush, WhileRunningOnlyTheConversationOnTopHears) {
    // Another screen on top: ignored, no event.
    RLViewControllerRouter::applicationHandleNotification(nullptr, {{"id", 5}, {"trip_id", 3}});
    settle();
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_TRUE(pushEvents().empty());

    auto feed = std::dynamic_pointer_cast<fakescreens::FakeUserFeed>(shell::makeScreen("OstraUserFeedViewController"));
    ASSERT_TRUE(feed);
    push(feed);
    // Without "id": nothing.
    RLViewControllerRouter::applicationHandleNotification(nullptr, {{"user_id", 12}});
    // Checked without settling: the feed has to be told during the call itself.
    EXPECT_EQ(feed->fetches, 0);

    RLViewControllerRouter::applicationHandleNotification(nullptr, {{"id", 5}, {"user_id", 12}});
    EXPECT_EQ(feed->fetches, 1);
    EXPECT_EQ(feed->switches, 1);
    // The feed now belongs to user 12 from the payload, after exactly one switch and one fetch.
    ASSERT_TRUE(feed->feedUser());
    EXPECT_EQ(feed->feedUser()->userId, 12u);
    EXPECT_TRUE(pushEvents().empty());
}

// ---- The tablet ----

class PadRouter : public Router {
protected:
    void SetUp() override {
        // The phone set-up runs first and its navigation stack is then replaced by one whose root
        // records segues and pushes.
        Router::SetUp();
        core::Device::setIdiom(core::Idiom::Pad);
        padRoot = std::make_shared<RecordingRoot>();
        nav = RLNavigationController::create(padRoot);
        window->setRootViewController(nav);
        // The fixture, the window and the shared model must all hold the new controller; one left
        // behind would still point at the phone's stack.
        OstraModel::sharedInstance()->rootNavigationController = nav;
        rltest::drain();
    }
    std::shared_ptr<RecordingRoot> padRoot;
};

TEST_F(PadRouter, LinksBecomeNotificationSegues) {
    EXPECT_TRUE(open("roamlight://browsetrip?tripid=123&waypointid=456"));
    ASSERT_EQ(padRoot->segues.size(), 1u);
    auto n = padRoot->segues[0].second;
    ASSERT_TRUE(n && n->waypointInfo);
    EXPECT_EQ(n->type, 9);
    EXPECT_TRUE(n->individualNotification);
    EXPECT_EQ(n->waypointInfo->travelId, 123u);
    EXPECT_EQ(n->waypointInfo->remoteId, 456u);
    // The performed identifier is compared with the one the notification works out for itself, so
    // the test holds no segue name of its own.
    EXPECT_EQ(padRoot->segues[0].first, *n->presentedSegueIdentifier());

    EXPECT_TRUE(open("roamlight://comment?tripid=5"));
    ASSERT_EQ(padRoot->segues.size(), 2u);
    n = padRoot->segues[1].second;
    EXPECT_EQ(n->type, 18);
    // The link carries no comment id, so this 1 does not come from the url.
    EXPECT_EQ(n->commentId, 1u);
    ASSERT_TRUE(n->tripInfo);
    EXPECT_EQ(n->tripInfo->travelId, 5u);

    // A place has no segue: nothing performed, still handled.
    EXPECT_TRUE(open("roamlight://destination?type=3&id=4"));
    EXPECT_EQ(padRoot->segues.size(), 2u);
    // Not on the tablet.
    EXPECT_FALSE(open("roamlight://featured_photos"));
    // Unusable ids are refused on the tablet just as on the phone.
    EXPECT_FALSE(open("roamlight://userinfo?userid=abc"));
}

TEST_F(PadRouter, OpenedPushGoesToTheRoot) {
    ui::Application::sharedApplication()->resignActive();
    RLViewControllerRouter::applicationHandleNotification(nullptr, {{"trip_id", 8}, {"aps", {{"alert", "hi"}}}});
    // The whole payload reaches the root as a value under "notification"; no segue is involved,
    // unlike for links.
    ASSERT_EQ(padRoot->notifications.size(), 1u);
    EXPECT_EQ(padRoot->notifications[0]["trip_id"], 8);
    auto events = outside::Analytics::events(RLViewControllerRouter::kPushEvent);
    ASSERT_EQ(events.size(), 1u);
    // Key and text differ from the phone's: here the key is "trip_id_ipad" and the text starts
    // with "trip_id:8", there they are "trip_id" and "trip_id_iphone:31".
    EXPECT_EQ(events[0].parameters, (Json{{"trip_id_ipad", "trip_id:8 具体信息:hi"}}));

    // With "id" no event; while active nothing at all.
    RLViewControllerRouter::applicationHandleNotification(nullptr, {{"id", 3}, {"trip_id", 8}});
    EXPECT_EQ(padRoot->notifications.size(), 2u);
    ui::Application::sharedApplication()->becomeActive();
    RLViewControllerRouter::applicationHandleNotification(nullptr, {{"trip_id", 8}});
    EXPECT_EQ(padRoot->notifications.size(), 2u);
    // Three payloads were sent: the first reached the root with an event, the second reached it
    // without one, and the third did neither.
    EXPECT_EQ(outside::Analytics::events(RLViewControllerRouter::kPushEvent).size(), 1u);
}

// ---- The tablet's push service ----

class RouterPushes : public Router {
protected:
    void SetUp() override {
        Router::SetUp();
        // Replaces the real hook with a recorder, so a test can tell how often a notification was
        // marked as read.
        OstraServicesHooks::shared().readNotification = [this](const std::shared_ptr<OstraNotificationInfo>& n) {
            marked.push_back(n);
        };
    }
    std::vector<RLPushNotificationService::Dispatch> handle(const Json& payload) {
        std::vector<RLPushNotificationService::Dispatch> results;
        // The callback refers to a local vector, so this helper suits only payloads answered
        // before the call returns. Tests that wait for a request keep their own vector alive
        // instead.
        RLPushNotificationService::handleNotification(payload, [&](const auto& r) { results.push_back(r); });
        return results;
    }
    std::vector<std::shared_ptr<OstraNotificationInfo>> marked;
};

TEST_F(RouterPushes, FetchesTheNotificationOnceFreshAndMarksItRead) {
    Json answer = {{"id", 7}, {"type", 1}, {"trip", {{"id", 4}, {"name", "Tibet"}}}, {"user", {{"id", 2}}}};
    // The header allows a cache to reuse the reply for an hour, so the second push would be
    // answered from it if the request did not bypass caching. The two counted requests below prove
    // that it does.
    api.on("GET", "/accounts/notifications/7/", Reply::json(answer).header("Cache-Control", "max-age=3600"));
    std::vector<RLPushNotificationService::Dispatch> results;
    auto collect = [&](const auto& r) { results.push_back(r); };

    // The id is sent as text here and as a number in the second push; both must lead to the same
    // path.
    RLPushNotificationService::handleNotification({{"id", "7"}}, collect);
    ASSERT_TRUE(rltest::runUntil([&] { return results.size() == 1; }));
    ASSERT_TRUE(results[0].notification);
    EXPECT_EQ(results[0].notification->notificationId, 7u);

    // A second push of the same notification: answered by the server again,
    // never twice from a cache.
    RLPushNotificationService::handleNotification({{"id", 7}}, collect);
    ASSERT_TRUE(rltest::runUntil([&] { return results.size() == 2; }));
    // Waiting stops at the second result, so one more drain lets a surplus callback arrive before
    // the count is checked.
    rltest::drain();
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(api.requestCount("/accounts/notifications/7/"), 2u);
    ASSERT_TRUE(results[0].notification->presentedSegueIdentifier());
    EXPECT_EQ(marked.size(), 2u);
}

TEST_F(RouterPushes, BroadcastsAndFailures) {
    // Without "id" the notification is built from the payload itself: one result at once, no
    // request and nothing marked as read.
    auto results = handle({{"trip_id", 4}});
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].notification && results[0].notification->tripInfo);
    EXPECT_EQ(results[0].notification->tripInfo->travelId, 4u);
    EXPECT_EQ(api.requestCount(), 0u);
    EXPECT_TRUE(marked.empty());

    // A payload with no known key does not even report a failure; the callback is never run.
    EXPECT_TRUE(handle({{"nothing", 1}}).empty());

    std::vector<RLPushNotificationService::Dispatch> failed;
    api.on("GET", "/accounts/notifications/9/", Reply::json({{"message", "gone"}}, 404));
    RLPushNotificationService::handleNotification({{"id", 9}}, [&](const auto& r) { failed.push_back(r); });
    // "x9" must fail as a whole and not be read as 9, which is why the path for 9 is counted only
    // once below.
    RLPushNotificationService::handleNotification({{"id", "x9"}}, [&](const auto& r) { failed.push_back(r); });
    // Waits for both failures together, so the test does not depend on which arrives first.
    ASSERT_TRUE(rltest::runUntil([&] { return failed.size() == 2; }));
    for (const auto& f : failed) {
        EXPECT_FALSE(f.notification);
        EXPECT_TRUE(f.failure.contains("error"));
        EXPECT_TRUE(f.failure.contains("errorMessage"));
    }
    EXPECT_EQ(api.requestCount("/accounts/notifications/9/"), 1u);
    // A notification that could not be fetched must stay unread.
    EXPECT_TRUE(marked.empty());
}

}  // namespace
}  // namespace shelltest
