// The share service: network names, linking, the server-side share and its
// requests, the WeChat and QZone hand-overs (scene, texts, cuts, links,
// thumbnail fallback, objects that make no message) and the default texts.
#include <set>

#include "app/account/OstraOAuthController.h"
#include "app/notification/RLPadOAuthConnectViewController.h"
#include "app/notification/RLShareService.h"
#include "platform/core/Bundle.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Image.h"
#include "platform/outside/QQ.h"
#include "platform/outside/SinaWeibo.h"
#include "platform/outside/TencentWeibo.h"
#include "tests/app/notification/SharingStage.h"
#include "tests/support/ImageSamples.h"

namespace sharingtest {
namespace {

// The tests call RLShareService directly and then read what the simulated server and apps
// recorded. A share answers through a success block and a failure block, which the tests turn into
// counters. Answers and WeChat messages can arrive after the call has returned, so share() and
// waitForWeixin() run the loop until something is there to check. Server shares are judged by the
// form fields of the recorded POST, hand-overs by the logged message. Sign-in, canned replies and
// installed apps have to be set before the call that depends on them.
class ShareService : public SharingStage {
protected:
    // Counts instead of flags, so a block that runs twice before the wait ends shows as 2.
    struct Outcome {
        int successes = 0;
        int failures = 0;
    };
    // The block keeps a reference to the counter, so the counter has to live until the answer has
    // come. The tests declare counters before the call and wait in the same scope.
    RLShareService::Block count(int& counter) {
        return [&counter] { ++counter; };
    }
    // Posts a share and waits for its one answer.
    Outcome share(const std::vector<RLShareNetwork>& to, const RLShareData& data, const std::string& text = "hi") {
        Outcome outcome;
        RLShareService::share(text, to, data, count(outcome.successes), count(outcome.failures));
        // The sum ends the wait on either answer, so a failed share returns at once with failures
        // at 1. EXPECT is used because a fatal ASSERT needs a function that returns void.
        EXPECT_TRUE(rltest::runUntil([&] { return outcome.successes + outcome.failures > 0; }));
        return outcome;
    }
    // Here n is the total in the log, not the number of new messages: after a first message, a
    // second share has to wait for 2. The list comes back as a copy, so later messages do not
    // change it.
    std::vector<outside::SendMessageToWXReq> waitForWeixin(size_t n = 1) {
        EXPECT_TRUE(rltest::runUntil([&] { return outside::WeChatApp::sentMessages().size() >= n; }));
        return outside::WeChatApp::sentMessages();
    }
};

TEST_F(ShareService, NamesOfTheNetworks) {
    using N = RLShareNetwork;
    EXPECT_EQ(RLShareService::typesToTitles({N::Sina, N::QQ, N::Tencent, N::WeixinFriend, N::WeixinTimeline}),
              (std::vector<std::string>{"sina", "qq", "tencent", "weixin_friend", "weixin_timeline"}));
    // A value that has no title gives an empty string. ServerShare relies on the same result in
    // its row for an unknown network.
    EXPECT_EQ(RLShareService::typeToTitle(static_cast<N>(7)), "");
}

TEST_F(ShareService, WeChatIsNeverLinkedEvenWhenTheSettingsNameIt) {
    // Both WeChat entries are true here, so the two false answers below cannot come from reading
    // the settings alone. Sina and Tencent show that the settings do decide for the other
    // networks.
    signIn(Json{{"sina", true}, {"tencent", false}, {"weixin_friend", true}, {"weixin_timeline", true}});
    EXPECT_TRUE(RLShareService::isConnected(RLShareNetwork::Sina));
    EXPECT_FALSE(RLShareService::isConnected(RLShareNetwork::Tencent));
    EXPECT_FALSE(RLShareService::isConnected(RLShareNetwork::WeixinFriend));
    EXPECT_FALSE(RLShareService::isConnected(RLShareNetwork::WeixinTimeline));
    EXPECT_FALSE(RLShareService::isConnected(static_cast<RLShareNetwork>(7)));
}

// One row: the networks, which subjects are filled in (more than one may be), the path that must
// receive the post and the fields to compare. Fields not listed in a row are not checked.
struct ServerShareCase {
    const char* name;
    std::vector<RLShareNetwork> to;
    bool trip, waypoint, image;
    const char* path;
    rltest::Pairs fields;
};

class ServerShare : public ShareService, public ::testing::WithParamInterface<ServerShareCase> {};

// The order of precedence shows in TripBeforeImage: trip and snsImage are both set, and the post
// goes to the trip path with trip_id 31.
TEST_P(ServerShare, TheFirstSubjectDecidesThePathAndFields) {
    const auto& c = GetParam();
    signIn();
    api.on("POST", c.path, Reply::json({{"ok", true}}));
    RLShareData data;
    if (c.trip) data.trip = trip(31);
    // The second argument is the waypoint's own id, so the Waypoint row expects waypoint_id 502
    // and not the trip's 31.
    if (c.waypoint) data.waypoint = waypoint(31, 502, "note");
    if (c.image) data.snsImage = "http://img.example/sns.jpg";
    auto outcome = share(c.to, data, "hello");
    EXPECT_EQ(outcome.successes, 1);
    auto sent = api.requestsTo(c.path);
    // Fatal, because the lines below index sent[0]. It also catches a share that posts twice.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("text"), std::optional<std::string>("hello"));
    // formValue returns an optional, so an expected empty string is not the same as a missing
    // field: {"waypoints", ""} demands that the field is sent, with nothing in it.
    for (const auto& [key, value] : c.fields) EXPECT_EQ(sent[0].formValue(key), std::optional<std::string>(value)) << key;
}

using N = RLShareNetwork;
// The last argument turns the row's name into the test's suffix, so names must be unique and made
// of letters and digits. The row with network 7 still expects a success: share_to goes out empty.
INSTANTIATE_TEST_SUITE_P(
    Subjects, ServerShare,
    ::testing::Values(
        ServerShareCase{"TripWithoutPhotos", {N::Sina, N::Tencent}, true, false, false, "/accounts/share_to_sns/trip/",
                        {{"share_to", "sina,tencent"}, {"trip_id", "31"}, {"waypoints", ""}}},
        ServerShareCase{"UnknownNetworkHasNoName", {static_cast<N>(7)}, true, false, false,
                        "/accounts/share_to_sns/trip/", {{"share_to", ""}}},
        ServerShareCase{"TripBeforeImage", {N::QQ}, true, false, true, "/accounts/share_to_sns/trip/",
                        {{"share_to", "qq"}, {"trip_id", "31"}}},
        ServerShareCase{"Waypoint", {N::Sina}, false, true, false, "/accounts/share_to_sns/waypoint/",
                        {{"share_to", "sina"}, {"waypoint_id", "502"}}},
        ServerShareCase{"WebPageImage", {N::Tencent}, false, false, true, "/accounts/share_to_sns/",
                        {{"share_to", "tencent"}, {"photo", "http://img.example/sns.jpg"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareService, ChosenPhotosAreSentByServerId) {
    signIn();
    api.on("POST", "/accounts/share_to_sns/trip/", Reply::json({{"ok", true}}));
    RLShareData data;
    data.trip = trip(31);
    // The ids 11 and 12 differ from the trip id 31, so the joined value "11,12" shows both which
    // id is sent and that the order of the list is kept.
    data.waypoints = {waypoint(31, 11, "", "http://img.example/a.jpg"), waypoint(31, 12, "", "http://img.example/b.jpg")};
    share({N::Sina}, data);
    // share() has already waited for the server's answer, so the request is in the log by now.
    EXPECT_EQ(api.requestsTo("/accounts/share_to_sns/trip/")[0].formValue("waypoints"),
              std::optional<std::string>("11,12"));
}

TEST_F(ShareService, AFailedPostRunsTheFailureBlock) {
    signIn();
    // Status 500 has to lead to the failure block, once, and leave the success block alone.
    api.on("POST", "/accounts/share_to_sns/trip/", Reply::json({{"prompt", "no"}}, 500));
    RLShareData data;
    data.trip = trip(31);
    auto outcome = share({N::Sina}, data);
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_EQ(outcome.failures, 1);
}

TEST_F(ShareService, DataWithNothingToShareFailsAtOnceAndSendsNothing) {
    signIn();
    int successes = 0, failures = 0;
    // Called without the share() helper on purpose: the failure has to be counted before the call
    // returns, and a wait would hide a late one.
    RLShareService::share("hi", {N::Sina}, RLShareData{}, count(successes), count(failures));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    // Lets queued work run first, so that a request sent late would still be counted below.
    rltest::drain();
    EXPECT_EQ(api.requestCount(), 0u);
}

// ---- Linking ----

TEST_F(ShareService, ALinkedNetworkSucceedsAtOnceWithoutSignOn) {
    signIn(Json{{"sina", true}});
    int successes = 0, failures = 0, screens = 0;
    // Sina is linked already, so the success block runs inside the call. The screen block and the
    // failure block share one check, since neither may run.
    RLShareService::connect(
        N::Sina, [&](const auto&) { ++screens; }, count(successes), count(failures));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures + screens, 0);
    EXPECT_TRUE(outside::WeiboApp::logInRequests().empty());
}

TEST_F(ShareService, AnAvailableAppSignsOnWithTheBlocksOnTheHub) {
    signIn();
    int successes = 0, failures = 0, screens = 0;
    RLShareData data;
    // This flag must travel with the connect call and turn up on the hub as
    // showHotUserAfterConnect.
    data.showUsers = true;
    RLShareService::connect(
        N::Sina, data, [&](const auto&) { ++screens; }, count(successes), count(failures));
    // With the app at hand nothing is answered yet: the blocks wait on the shared hub for the app
    // to come back, which is why successes and failures are both still 0 at the end.
    auto hub = OstraServices::sharedInstance();
    EXPECT_EQ(outside::WeiboApp::logInRequests().size(), 1u);
    EXPECT_TRUE(hub->hasLoggedInAction());
    EXPECT_TRUE(hub->hasCancelledAction());
    EXPECT_TRUE(hub->showHotUserAfterConnect);
    EXPECT_EQ(screens, 0);
    EXPECT_EQ(successes + failures, 0);
}

// One row for each device kind: the exact class of the sign-in screen and the value of its
// showHotUsers once the view has loaded.
struct WebSignInCase {
    const char* name;
    bool pad;
    const char* className;
    bool recommendedUsersAfterLoad;
};

class WebSignIn : public ShareService, public ::testing::WithParamInterface<WebSignInCase> {};

TEST_P(WebSignIn, WithoutTheAppTheSignInScreenGoesToTheCaller) {
    const auto& c = GetParam();
    signIn();
    // The missing app is what sends connect() to the web screen. The Sina test above, where the
    // app is available, expects no screen at all.
    outside::TencentWeiboApp::setInstalled(false);
    // Set before connect(), which picks the screen's class by the idiom.
    if (c.pad) core::Device::setIdiom(core::Idiom::Pad);
    std::shared_ptr<ui::ViewController> shown;
    int successes = 0;
    RLShareData data;
    data.showUsers = true;
    RLShareService::connect(
        N::Tencent, data, [&](const auto& screen) { shown = screen; }, count(successes), nullptr);
    // The cast accepts subclasses, so the tablet screen has to be a kind of OstraOAuthController
    // too. The className check below then tells the two apart.
    auto signInScreen = std::dynamic_pointer_cast<OstraOAuthController>(shown);
    ASSERT_TRUE(signInScreen);
    EXPECT_EQ(signInScreen->className(), c.className);
    EXPECT_EQ(signInScreen->snsName, "tencent");
    // The flag is read only after loading, because the tablet row expects false there although
    // showUsers was passed as true.
    signInScreen->view();  // loads
    EXPECT_EQ(signInScreen->showHotUsers, c.recommendedUsersAfterLoad);
    ASSERT_TRUE(signInScreen->loggedInAction);
    // Runs the action by hand, as a finished sign-in would, to show that it leads to the caller's
    // success block.
    signInScreen->loggedInAction();
    EXPECT_EQ(successes, 1);
}

INSTANTIATE_TEST_SUITE_P(Idioms, WebSignIn,
                         ::testing::Values(WebSignInCase{"Phone", false, "OstraOAuthController", true},
                                           WebSignInCase{"Tablet", true, "RLPadOAuthConnectViewController", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Hand-overs ----

TEST_F(ShareService, WeChatChatIsSceneZeroAndMomentsSceneOne) {
    auto t = trip(31, Json{{"name", "Coast"}, {"cities", {"Nice", "Cannes"}}});
    int successes = 0, failures = 0;
    RLShareService::shareWeixin(N::WeixinFriend, t, count(successes), count(failures));
    // Waits for the chat message before the second share starts. Without this the two could be
    // logged in either order, and sent[0] might be the Moments one.
    waitForWeixin(1);
    RLShareService::shareWeixin(N::WeixinTimeline, t, count(successes), count(failures));
    auto sent = waitForWeixin(2);
    EXPECT_EQ(successes, 2);
    EXPECT_EQ(sent[0].scene, 0);
    EXPECT_EQ(sent[1].scene, 1);
    EXPECT_EQ(sent[0].message.title, "Coast");
    // The cities are joined with a bullet. A search is used because the description may hold more
    // than the cities.
    EXPECT_NE(sent[0].message.description.find("Nice • Cannes"), std::string::npos);
    ASSERT_TRUE(sent[0].message.mediaObject);
    EXPECT_EQ(sent[0].message.mediaObject->webpageUrl, api.baseUrl() + "/trips/31/");
    // No cover: the bundle icon, fitted into 80 x 80.
    auto thumb = gfx::Image::decode(sent[0].message.thumbData);
    ASSERT_TRUE(thumb.ok());
    EXPECT_EQ(thumb->pixelWidth(), 80);
    EXPECT_EQ(thumb->pixelHeight(), 80);
}

TEST_F(ShareService, AWaypointWithoutNoteIsDescribedByTheWebHostAndLinksToItsAnchor) {
    // An empty note and a photo address that does not answer set up both fallbacks at once: the
    // text and the thumbnail.
    auto w = waypoint(31, 502, "", rltest::kNoServer + std::string("/p.jpg"));
    // Both blocks may be null. With no counter to watch, the test waits for the message itself.
    RLShareService::shareWeixin(N::WeixinFriend, w, nullptr, nullptr);
    auto sent = waitForWeixin();
    EXPECT_EQ(sent[0].message.description, "127.0.0.1");
    EXPECT_EQ(sent[0].message.mediaObject->webpageUrl, api.baseUrl() + "/trips/31/#wp502");
    // The photo will not load: the icon stands in.
    EXPECT_FALSE(sent[0].message.thumbData.empty());
    // The QZone hand-over is checked without a wait: for a waypoint it has to be done when the
    // call returns.
    RLShareService::shareQzone(N::QQ, w, nullptr, nullptr);
    ASSERT_EQ(outside::QQApp::qzoneShares().size(), 1u);
    EXPECT_EQ(outside::QQApp::qzoneShares()[0].description, "127.0.0.1");
}

TEST_F(ShareService, LongDescriptionsAreCutWithoutSplittingACharacter) {
    // This character takes three bytes in UTF-8 and one UTF-16 unit, so the note has 3600 bytes
    // and 1200 units. A cut after 1000 units keeps 3000 bytes and whole characters. A cut after
    // 1000 bytes would keep 333 characters and one stray byte, which the UTF-8 check would catch.
    std::string note;
    for (int i = 0; i < 1200; ++i) note += "旅";
    auto w = waypoint(31, 502, note);
    RLShareService::shareWeixin(N::WeixinTimeline, w, nullptr, nullptr);
    auto sent = waitForWeixin();
    EXPECT_EQ(core::utf16Length(sent[0].message.description), 1000u);
    EXPECT_TRUE(core::isValidUtf8(sent[0].message.description));
    RLShareService::shareQzone(N::QQ, w, nullptr, nullptr);
    ASSERT_EQ(outside::QQApp::qzoneShares().size(), 1u);
    // QZone's limit is half of WeChat's: 500 units of the same note.
    EXPECT_EQ(core::utf16Length(outside::QQApp::qzoneShares()[0].description), 500u);
    EXPECT_TRUE(core::isValidUtf8(outside::QQApp::qzoneShares()[0].description));
}

TEST_F(ShareService, APageUsesTheTextsOfItsScene) {
    // Friend and Moments texts all differ, so a mix-up of the scenes shows. The QZone share at the
    // end has to use the friend title.
    Json page = {{"share_url", "http://pages.example/summer"},
                 {"wx_friend_title", "Friend title"},
                 {"wx_friend_summary", "Friend summary"},
                 {"wx_timeline_title", "Moments title"},
                 {"wx_timeline_summary", "Moments summary"},
                 {"wx_image", rltest::kNoServer + std::string("/i.jpg")}};
    RLShareService::shareWeixin(N::WeixinTimeline, page, nullptr, nullptr);
    auto sent = waitForWeixin();
    EXPECT_EQ(sent[0].message.title, "Moments title");
    EXPECT_EQ(sent[0].message.description, "Moments summary");
    EXPECT_EQ(sent[0].message.mediaObject->webpageUrl, "http://pages.example/summer");
    RLShareService::shareQzone(N::QQ, page, nullptr, nullptr);
    ASSERT_EQ(outside::QQApp::qzoneShares().size(), 1u);
    EXPECT_EQ(outside::QQApp::qzoneShares()[0].title, "Friend title");
}

// One row: the object to share and whether each app is installed. Both shares of a row have to
// fail.
struct UnshareableCase {
    const char* name;
    RLShareObject object;
    bool weixinInstalled, qqInstalled;
};

class Unshareable : public ShareService, public ::testing::WithParamInterface<UnshareableCase> {};

TEST_P(Unshareable, ReportsFailureAndSendsNothing) {
    const auto& c = GetParam();
    outside::WeChatApp::setInstalled(c.weixinInstalled);
    outside::QQApp::setInstalled(c.qqInstalled);
    int successes = 0, failures = 0;
    // Each of the two calls must report its own failure, which makes the expected count 2.
    RLShareService::shareWeixin(N::WeixinFriend, c.object, count(successes), count(failures));
    RLShareService::shareQzone(N::QQ, c.object, count(successes), count(failures));
    // Gives a late message time to arrive before the logs are checked for being empty.
    rltest::advance(1);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 2);
    EXPECT_TRUE(outside::WeChatApp::sentMessages().empty());
    EXPECT_TRUE(outside::QQApp::qzoneShares().empty());
}

// The rows keep the causes apart: the page without a title and the empty object fail with both
// apps installed, while AppsMissing has a title and can fail only for want of the apps.
INSTANTIATE_TEST_SUITE_P(
    Cases, Unshareable,
    ::testing::Values(UnshareableCase{"PageWithoutTitle", Json{{"share_url", "http://x"}}, true, true},
                      UnshareableCase{"NothingAtAll", RLShareObject{}, true, true},
                      UnshareableCase{"AppsMissing", Json{{"wx_friend_title", "T"}}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareService, DefaultTextsAreOneOfFive) {
    auto t = trip(31, Json{{"name", "Coast"}});
    std::set<std::string> tripTexts, waypointTexts;
    // Builds the full list of allowed texts. A trip text is itself a format that takes the trip's
    // name, while a waypoint text is used as it stands.
    for (int n = 0; n < 5; ++n) {
        tripTexts.insert(core::format(core::localized(core::format("SHARE_TRIP_SNS_TEXT_%d", n)), "Coast"));
        waypointTexts.insert(core::localized(core::format("SHARE_WAYPOINT_SNS_TEXT_%d", n)));
    }
    // The pick is random, so this loop checks only that each of 20 draws is one of the allowed
    // texts, not that all five turn up.
    for (int i = 0; i < 20; ++i) {
        auto text = RLShareService::textForSNSShareTrip(t, nullptr);
        ASSERT_TRUE(text);
        EXPECT_TRUE(tripTexts.count(*text)) << *text;
        EXPECT_NE(text->find("Coast"), std::string::npos);
        auto plain = RLShareService::textForSNSShareTrip(nullptr, waypoint(31, 1, "", "http://x/p.jpg"));
        ASSERT_TRUE(plain);
        EXPECT_TRUE(waypointTexts.count(*plain)) << *plain;
    }
    // With neither a trip nor a waypoint there is no text at all, rather than an empty one.
    EXPECT_FALSE(RLShareService::textForSNSShareTrip(nullptr, nullptr));
}

// Anyone may share anyone's trip or photo: no default text claims it as the
// sharer's own, in either language.
TEST_F(ShareService, DefaultTextsClaimNoOnesTrip) {
    const auto t = trip(31, Json{{"name", "Coast"}});
    const auto w = waypoint(31, 1, "", "http://x/p.jpg");
    for (const char* language : {"en", "zh-Hans"}) {
        core::setPreferredLanguages({language});
        // Five trip texts and five waypoint texts make 10, provided that no two are alike. The
        // loop stops as soon as all were drawn, and the limit of 1000 rounds keeps a missing or
        // doubled text from looping for ever.
        std::set<std::string> seen;
        // Random picks: until all five of each kind were seen.
        for (int i = 0; i < 1000 && seen.size() < 10; ++i)
            for (const auto& text : {RLShareService::textForSNSShareTrip(t, nullptr),
                                     RLShareService::textForSNSShareTrip(nullptr, w)})
                if (text) seen.insert(*text);
        EXPECT_EQ(seen.size(), 10u);
        for (const auto& text : seen) {
            SCOPED_TRACE(text);
            // The blank after "my" keeps the search from hitting the start of a longer word such
            // as "myth".
            for (const char* claim : {"my ", "My ", "I ", "我"}) EXPECT_EQ(text.find(claim), std::string::npos) << claim;
        }
    }
    // The loop ends on Chinese, so English is put back for whatever runs next.
    core::setPreferredLanguages({"en"});
}

}  // namespace
}  // namespace sharingtest
