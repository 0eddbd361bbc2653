// A web page's share on the tablet: the target choice and the composer in
// the frame's side panel, the posts they make through the share service,
// what the WeChat and QQ stand-ins were handed, and the events recorded.
#include <memory>
#include <string>

#include "app/net/OstraAppKeys.h"
#include "app/notification/RLPadOAuthConnectViewController.h"
#include "app/pad/RLPadNavigationController.h"
#include "app/pad/RLPadShareViewControllers.h"
#include "app/widgets/RLGrowingTextView.h"
#include "platform/core/Bundle.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/QQ.h"
#include "platform/outside/TencentWeibo.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "tests/app/pad/PadTestSupport.h"
#include "tests/app/pad/ShareTestSupport.h"

namespace {

using padtest::Reply;
using padtest::SharePanelStage;

// The titles and summaries differ per channel so that an expectation shows which key a screen
// read: "Spring" can only come from campaign_title, "Friends title" from wx_friend_title.
// share_text and sns_text are equal, so a check for "Come along" does not tell those two apart.
// Tests that need other data change their own copy.
Json pageData() {
    return {{"share_title", "Spring sale"}, {"share_text", "Come along"}, {"share_url", "http://web.test/share/"},
            {"campaign_title", "Spring"}, {"sns_text", "Come along"}, {"sns_image", "http://img.test/p.jpg"},
            {"qq_title", "QQ title"}, {"qq_image", "http://img.test/q.jpg"}, {"qq_summary", "QQ summary"},
            {"wx_friend_title", "Friends title"}, {"wx_friend_summary", "Friends summary"},
            {"wx_timeline_title", "Moments title"}, {"wx_timeline_summary", "Moments summary"},
            {"wx_image", "http://127.0.0.1:9/w.jpg"}};
}

// Each helper returns the screen it opened, while the panel's stack is read again through panel()
// because every opening may replace it. Screens are put in the panel by the base class, which
// first hides a panel still shown, so a test may open several in a row.
class SharePanelTest : public SharePanelStage {
protected:
    void SetUp() override {
        SharePanelStage::SetUp();
        outside::WXApi::registerApp(kOstraWeChatAppId);
    }
    // The page's target choice in the root's panel, with `data`.
    std::shared_ptr<RLPadShareSelectViewController> openSelect(const Json& data = pageData()) {
        auto select = pad::makeScreen<RLPadShareSelectViewController>();
        // The data goes in before the screen is placed in the panel, since openInPanel settles and
        // lays out the window and the screen would do both without it.
        select->shareData = data;
        openInPanel(select);
        return select;
    }
    // The composer pushed by a finger on the choice's Sina Weibo row.
    std::shared_ptr<RLPadShareComposeViewController> openComposer(const Json& data = pageData()) {
        // Goes through the choice rather than making a composer directly, so the composer gets its
        // data and network from the segue. The checks are EXPECTs because ASSERT macros cannot be
        // used in a function that returns a value; the result is null when something else is on
        // top of the stack.
        auto select = openSelect(data);
        EXPECT_TRUE(tapTarget(select, "SHARE_SINA_WEIBO"));
        settle(0.5);
        auto composer = std::dynamic_pointer_cast<RLPadShareComposeViewController>(panel()->topViewController());
        EXPECT_TRUE(composer) << "the composer on the panel's stack";
        return composer;
    }
    // Returns a fresh vector of the page-share events recorded so far, so a test calls it again
    // after each action instead of keeping an earlier result.
    static std::vector<outside::AnalyticsRecord> pageEvents() { return outside::Analytics::events(padshare::kPageShareEvent); }
};

TEST_F(SharePanelTest, TheChoiceShowsThePageInThePanelAndItsSeguesGiveTheComposerItsNetwork) {
    auto select = openSelect();
    EXPECT_TRUE(root->isLeftPanelShown());
    // The heading takes campaign_title ("Spring"), not share_title ("Spring sale").
    EXPECT_EQ(select->titleLabel.lock()->text(), core::localized("SHARE") + " Spring");
    EXPECT_EQ(select->view()->frame().width(), 320);
    struct Case {
        const char* identifier;
        RLShareNetwork expected;
    };
    for (const auto& c : {Case{padshare::kSegueComposeSina, RLShareNetwork::Sina},
                          Case{padshare::kSegueComposeQzone, RLShareNetwork::QQ},
                          Case{padshare::kSegueComposeTencent, RLShareNetwork::Tencent}}) {
        SCOPED_TRACE(c.identifier);
        // A new choice for each case, because the segue before it left its composer on top of the
        // panel's stack.
        select = openSelect();
        // The segue is run by its identifier, without a finger, so what is tested is the mapping
        // from identifier to shareType and the handing on of the data.
        select->performSegueWithIdentifier(c.identifier, ui::Value());
        settle(0.5);
        auto composer = std::dynamic_pointer_cast<RLPadShareComposeViewController>(panel()->topViewController());
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->shareType, c.expected);
        EXPECT_EQ(composer->shareData, pageData());
    }
    // Other endings: Sina Weibo.
    for (const char* identifier : {"RLPadShareSegueComposeWeixin", "RLPadShareSegueCompose", "Tencent.Other"})
        EXPECT_EQ(padshare::networkOfSegue(identifier), RLShareNetwork::Sina) << identifier;
    // The opener runs once per language and leaves two pictures, en_share_select.png and
    // zh-Hans_share_select.png; renderPanel sets English again afterwards.
    renderPanel("share_select.png", [&] { openSelect(); });
}

TEST_F(SharePanelTest, WeChatHandOversCloseThePanelAndRecordTheirChannel) {
    struct Case {
        RLShareNetwork type;
        const char* channel;
        const char* title;
        int scene;
    };
    // Friend and timeline differ in the texts they read and in the scene number: the friend
    // message carries scene 0 and wx_friend_title, the timeline message scene 1 and
    // wx_timeline_title.
    for (const auto& c : {Case{RLShareNetwork::WeixinFriend, "微信好友", "Friends title", 0},
                          Case{RLShareNetwork::WeixinTimeline, "微信朋友圈", "Moments title", 1}}) {
        SCOPED_TRACE(c.channel);
        // Both counts are taken before the tap because the second case runs with the first case's
        // message and event already recorded; only a growth of exactly one belongs to this case.
        const size_t sent = outside::WeChatApp::sentMessages().size();
        const size_t events = pageEvents().size();
        auto select = openSelect();
        ASSERT_TRUE(tapTarget(select, c.type == RLShareNetwork::WeixinFriend ? "WEIXIN_FRIEND" : "WEIXIN_TIMELINE"));
        settle();
        EXPECT_FALSE(root->isLeftPanelShown());
        EXPECT_FALSE(indicatorShown(select));
        ASSERT_EQ(pageEvents().size(), events + 1);
        // Copied, not bound by reference: pageEvents() returns a temporary vector, and a reference
        // into it would dangle after this statement.
        const auto event = pageEvents().back();
        EXPECT_EQ(event.label.value_or(""), "Spring");
        EXPECT_EQ(core::stringValue(event.parameters, padshare::kChannelKey), c.channel);
        EXPECT_EQ(core::stringValue(event.parameters, padshare::kSourceKey), "iPad");
        ASSERT_TRUE(rltest::runUntil([&] { return outside::WeChatApp::sentMessages().size() == sent + 1; }, 10,
                                     "the WeChat message"));
        const auto message = outside::WeChatApp::sentMessages().back();
        EXPECT_EQ(message.scene, c.scene);
        EXPECT_EQ(message.message.title, c.title);
        ASSERT_TRUE(message.message.mediaObject);
        EXPECT_EQ(message.message.mediaObject->webpageUrl, "http://web.test/share/");
    }
}

TEST_F(SharePanelTest, QZoneUsesThePagesWeChatTexts) {
    auto select = openSelect();
    ASSERT_TRUE(tapTarget(select, "SHARE_QZONE"));
    settle();
    ASSERT_EQ(outside::QQApp::qzoneShares().size(), 1u);
    const auto news = outside::QQApp::qzoneShares().back();
    // The expected values are those of the wx_ keys; the data also holds qq_title, qq_summary and
    // qq_image with other values, so reading those would fail here.
    EXPECT_EQ(news.title, "Friends title");
    EXPECT_EQ(news.description, "Friends summary");
    EXPECT_EQ(news.previewImageUrl, "http://127.0.0.1:9/w.jpg");
    EXPECT_EQ(news.url, "http://web.test/share/");
    EXPECT_FALSE(root->isLeftPanelShown());
    ASSERT_EQ(pageEvents().size(), 1u);
    EXPECT_EQ(core::stringValue(pageEvents().back().parameters, padshare::kChannelKey), "QQ空间");
}

TEST_F(SharePanelTest, AHandOverThatCannotHappenAlertsAndKeepsThePanel) {
    Json withoutWeixinTitle = pageData();
    // Removing this one key stops both hand-overs, because the QZone share takes its title from
    // the same key as the WeChat friend message.
    withoutWeixinTitle.erase("wx_friend_title");
    struct Case {
        const char* what;
        bool weixinInstalled;
        bool qqInstalled;
        Json data;
        bool weixin;
        const char* alertKey;
    };
    // The first two cases take an app away, the last two leave both installed and break the data
    // instead. Both causes lead to the same alert for a channel, so alertKey follows the tapped
    // row and not the cause.
    for (const auto& c : {Case{"no WeChat", false, true, pageData(), true, "NO_WEIXIN_INSTALLED"},
                          Case{"no QQ", true, false, pageData(), false, "NO_QQ_INSTALLED"},
                          Case{"a page that makes no WeChat message", true, true, withoutWeixinTitle, true,
                               "NO_WEIXIN_INSTALLED"},
                          Case{"a page that makes no QZone message", true, true, withoutWeixinTitle, false,
                               "NO_QQ_INSTALLED"}}) {
        SCOPED_TRACE(c.what);
        // Both apps are set in every case, since a value set by the case before would otherwise
        // still apply.
        outside::WeChatApp::setInstalled(c.weixinInstalled);
        outside::QQApp::setInstalled(c.qqInstalled);
        auto select = openSelect(c.data);
        const size_t sent = outside::WeChatApp::sentMessages().size();
        ASSERT_TRUE(tapTarget(select, c.weixin ? "WEIXIN_FRIEND" : "SHARE_QZONE"));
        settle();
        EXPECT_TRUE(root->isLeftPanelShown()) << "the panel stays";
        auto alert = ui::AlertView::visibleAlerts().empty() ? nullptr : ui::AlertView::visibleAlerts().back();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message.value_or(""), core::localized(c.alertKey));
        // The alert is dismissed before the remaining checks, which also shows that closing it
        // records no event and sends nothing, and leaves no old alert for the next case to find.
        ASSERT_TRUE(padtest::tapAlertButton(alert, 0));
        settle();
        EXPECT_TRUE(pageEvents().empty()) << "no success event";
        EXPECT_TRUE(outside::QQApp::qzoneShares().empty());
        EXPECT_EQ(outside::WeChatApp::sentMessages().size(), sent);
        root->hideLeftPanel(false);
        settle();
    }
}

TEST_F(SharePanelTest, TheComposerTakesItsTitleTextAndTogglesFromTheDataAndTheLinks) {
    // Three different answers, yes, no and yes, so that each toggle is seen to follow its own key.
    // The sign-in comes before the composer opens, which reads the links then.
    signIn(Json{{"sina", true}, {"qq", false}, {"tencent", true}});
    auto composer = openComposer();
    EXPECT_EQ(composer->titleLabel.lock()->text(), core::localized("SHARE") + " Spring");
    EXPECT_EQ(composer->inputView.lock()->text(), "Come along");
    EXPECT_TRUE(composer->sinaButton.lock()->isSelected());
    EXPECT_FALSE(composer->qzoneButton.lock()->isSelected());
    EXPECT_TRUE(composer->tencentButton.lock()->isSelected());
    EXPECT_TRUE(composer->sendButton.lock()->isEnabled());
    // The buttons sit under the input, which holds 1 to 6 lines.
    auto input = composer->inputView.lock();
    EXPECT_EQ(input->minNumberOfLines(), 1);
    EXPECT_EQ(input->maxNumberOfLines(), 6);
    // The row is placed from the input's lower edge: an input ending at 200 puts the buttons at
    // 210, so they must move when the input grows by a line.
    EXPECT_EQ(composer->buttonContainerView.lock()->frame().minY(), input->frame().maxY() + 10);
    renderPanel("share_compose.png", [&] { openComposer(); });
}

TEST_F(SharePanelTest, SendNeedsATextAndWithoutANetworkSaysWhereToLinkOne) {
    struct Case {
        const char* what;
        Json links;
        const char* text;
        bool enabled;
    };
    // Whether Send is enabled depends on the text alone: linked networks do not enable it for an
    // empty text, and a missing network does not disable it. The missing network is dealt with
    // only after the tap.
    for (const auto& c : {Case{"empty text, networks on", Json{{"sina", true}, {"tencent", true}}, "", false},
                          Case{"text, no network", Json::object(), "Hello", true},
                          Case{"text and a network", Json{{"qq", true}}, "Hello", true}}) {
        SCOPED_TRACE(c.what);
        signIn(c.links);
        Json data = pageData();
        data["share_text"] = c.text;
        auto composer = openComposer(data);
        EXPECT_EQ(composer->sendButton.lock()->isEnabled(), c.enabled);
        EXPECT_TRUE(composer->noticeLabel.lock()->isHidden()) << "nothing to say before Send";
        root->hideLeftPanel(false);
        settle();
    }
    // Send with no network linked posts nothing and says, under the
    // networks' buttons, that one must be linked there.
    signIn(Json::object());
    auto unlinked = openComposer();
    ASSERT_TRUE(padtest::tapControl(unlinked->sendButton.lock(), "Send button"));
    settle(1);
    auto notice = unlinked->noticeLabel.lock();
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->text(), core::localized("PAD_SHARE_NO_NETWORK"));
    auto row = unlinked->buttonContainerView.lock();
    EXPECT_GE(notice->frame().minY(), row->frame().maxY()) << "under the buttons it names";
    // sizeThatFits with a practically unlimited height gives what the whole text needs at the
    // label's width; a lower frame would cut it off. The check after it makes sure the scroll
    // view's content reaches down to the notice.
    EXPECT_GE(notice->frame().height(), notice->sizeThatFits({notice->frame().width(), 1e6}).height) << "whole";
    EXPECT_GE(unlinked->scrollView.lock()->contentSize().height, notice->frame().maxY()) << "within reach";
    EXPECT_EQ(api.requestCount("/accounts/share_to_sns/"), 0u);
    root->hideLeftPanel(false);
    settle();
    // Typing and clearing the text flips it.
    signIn(Json{{"sina", true}});
    Json empty = pageData();
    empty["share_text"] = "";
    auto composer = openComposer(empty);
    auto text = composer->inputView.lock()->internalTextView();
    // The text is typed through the inner text view, as a keyboard would do it, so the change
    // notice that updates Send is tested too. "Hi" has two characters, hence two deletions before
    // the text is empty.
    text->becomeFirstResponder();
    text->insertText("Hi");
    EXPECT_TRUE(composer->sendButton.lock()->isEnabled());
    text->deleteBackward();
    text->deleteBackward();
    EXPECT_FALSE(composer->sendButton.lock()->isEnabled());
}

TEST_F(SharePanelTest, QZoneAndTencentPostTogetherAndOnlyTencentIsRecorded) {
    signIn(Json{{"qq", true}, {"tencent", true}});
    api.on("POST", "/accounts/share_to_sns/", Reply::json({{"status", "ok"}}));
    auto composer = openComposer();
    ASSERT_TRUE(padtest::tapControl(composer->sendButton.lock(), "Send button"));
    // The panel closing is the sign that the post succeeded, so the request and the event are read
    // only after it.
    ASSERT_TRUE(rltest::runUntil([&] { return !root->isLeftPanelShown(); }, 10, "the panel closing"));
    auto sent = api.requestsTo("/accounts/share_to_sns/");
    ASSERT_EQ(sent.size(), 1u);
    // Two linked networks make one request, their names joined by a comma, and not one request
    // each.
    EXPECT_EQ(sent[0].formValue("share_to").value_or(""), "qq,tencent");
    EXPECT_EQ(sent[0].formValue("text").value_or(""), "Come along");
    EXPECT_EQ(sent[0].formValue("photo").value_or(""), "http://img.test/p.jpg");
    // One event for two networks: the post to QZone leaves none, and the only one carries
    // Tencent's channel.
    ASSERT_EQ(pageEvents().size(), 1u);
    EXPECT_EQ(pageEvents()[0].label.value_or(""), "Spring");
    EXPECT_EQ(core::stringValue(pageEvents()[0].parameters, padshare::kChannelKey), "腾讯微博");
    EXPECT_EQ(core::stringValue(pageEvents()[0].parameters, padshare::kSourceKey), "iPad");
}

TEST_F(SharePanelTest, AFailedPostKeepsTheComposerItsTextAndItsToggles) {
    signIn(Json{{"sina", true}});
    api.on("POST", "/accounts/share_to_sns/", Reply::json({{"prompt", "Try later"}}, 500));
    auto composer = openComposer();
    // Words that differ from share_text, so that a composer refilled from the page's data after
    // the failure would be noticed.
    composer->inputView.lock()->setText("My own words");
    ASSERT_TRUE(padtest::tapControl(composer->sendButton.lock(), "Send button"));
    EXPECT_TRUE(indicatorShown(composer));
    // First the request, then the indicator: once the server has seen the post, the indicator's
    // going can be put down to the reply. The settle after both gives a late closing of the panel
    // time to show.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/share_to_sns/") == 1; }, 10));
    ASSERT_TRUE(rltest::runUntil([&] { return !indicatorShown(composer); }, 10, "the failure hiding the indicator"));
    settle(1);
    EXPECT_TRUE(root->isLeftPanelShown());
    EXPECT_EQ(panel()->topViewController(), composer);
    EXPECT_EQ(composer->inputView.lock()->text(), "My own words");
    EXPECT_TRUE(composer->sinaButton.lock()->isSelected());
    EXPECT_TRUE(pageEvents().empty());
    EXPECT_FALSE(composer->noticeLabel.lock()->isHidden());
    EXPECT_EQ(composer->noticeLabel.lock()->text(), core::localized("ERROR_SHARE_FAILED")) << "the failure is said";
}

TEST_F(SharePanelTest, BadShareDataReadsAsEmptyAndPostsNothingButNeverHangs) {
    signIn(Json{{"sina", true}});
    struct Case {
        const char* what;
        Json data;
    };
    // The kinds are a bare string, an object without keys, and an object whose values are a number
    // and a null. All three give a heading that ends in the blank after the word for sharing, and
    // an empty input.
    for (const auto& c : {Case{"not an object", Json("just text")}, Case{"no keys", Json::object()},
                          Case{"texts of the wrong kind", Json{{"campaign_title", 7}, {"share_text", nullptr}}}}) {
        SCOPED_TRACE(c.what);
        auto composer = openComposer(c.data);
        EXPECT_EQ(composer->titleLabel.lock()->text(), core::localized("SHARE") + " ");
        EXPECT_EQ(composer->inputView.lock()->text(), "");
        EXPECT_FALSE(composer->sendButton.lock()->isEnabled());
        // Sent once a text is typed: the data has no "sns_image", so nothing is
        // posted, the indicator goes and the panel stays.
        auto text = composer->inputView.lock()->internalTextView();
        text->becomeFirstResponder();
        text->insertText("Typed");
        ASSERT_TRUE(padtest::tapControl(composer->sendButton.lock(), "Send button"));
        settle(1);
        EXPECT_FALSE(indicatorShown(composer));
        EXPECT_TRUE(root->isLeftPanelShown());
        root->hideLeftPanel(false);
        settle();
    }
    // One count after the loop covers all three cases, since a post from any of them would raise
    // it above zero.
    EXPECT_EQ(api.requestCount("/accounts/share_to_sns/"), 0u);
}

TEST_F(SharePanelTest, ALinkedNetworkFlipsAtOnceAnUnlinkedOneOnlyAfterItsLink) {
    // The user is kept because the test later changes its links, standing in for what a finished
    // sign-in would have stored.
    auto user = signIn(Json{{"sina", true}});
    // Without the app the link goes through the web sign-in screen, which is what the test looks
    // for on the panel's stack.
    outside::TencentWeiboApp::setInstalled(false);
    auto composer = openComposer();
    auto sina = composer->sinaButton.lock();
    auto tencent = composer->tencentButton.lock();
    ASSERT_TRUE(padtest::tapControl(sina, "Sina Weibo toggle"));
    settle();
    EXPECT_FALSE(sina->isSelected()) << "a linked network flips off at once";
    EXPECT_EQ(panel()->topViewController(), composer) << "no sign-in screen";
    ASSERT_TRUE(padtest::tapControl(sina, "Sina Weibo toggle"));
    settle();
    EXPECT_TRUE(sina->isSelected());

    ASSERT_TRUE(padtest::tapControl(tencent, "Tencent Weibo toggle"));
    settle(0.5);
    auto signInScreen = std::dynamic_pointer_cast<RLPadOAuthConnectViewController>(panel()->topViewController());
    ASSERT_TRUE(signInScreen) << "the tablet's web sign-in, on the panel's stack";
    EXPECT_EQ(signInScreen->snsName, "tencent");
    EXPECT_FALSE(tencent->isSelected()) << "not before the link";
    // The link succeeds.
    user->snsSetting["tencent"] = 1;
    ASSERT_TRUE(signInScreen->loggedInAction);
    // Called by hand in place of a real sign-in, after the link is stored so that the callback
    // finds it. Nothing settles before the next check: the toggle has to flip within the call.
    signInScreen->loggedInAction();
    EXPECT_TRUE(tencent->isSelected());
}

TEST_F(SharePanelTest, TheCloseButtonsHideThePanel) {
    auto select = openSelect();
    ASSERT_TRUE(padtest::tapButton(select->view(), "close"));
    settle();
    EXPECT_FALSE(root->isLeftPanelShown());
    auto composer = openComposer();
    ASSERT_TRUE(padtest::tapButton(composer->view(), "close"));
    settle();
    EXPECT_FALSE(root->isLeftPanelShown());
    // The contents are reached through a weak pointer, so they must be released as well as hidden.
    // Keeping the result of panel() in a local here could hold the stack alive and fail the check.
    EXPECT_FALSE(root->leftPanelContentViewController.lock()) << "the contents are dropped";
}

}  // namespace
