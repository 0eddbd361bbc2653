#pragma once
// The tablet's share screens of a web page, in the side panel of the page
// that opened them ("RLLeftPanel.EmbedSegueTripShare" embeds an
// RLPadNavigationController whose first screen is the target choice):
//
// RLPadShareSelectViewController, the target choice: WeChat chat (3),
// WeChat moments (4) and QZone (1) are handed straight to those apps through
// RLShareService; Sina Weibo and Tencent Weibo (and the server's QZone) push
// the composer by segues whose identifier ends with "Sina", "Qzone" or
// "Tencent" (the composer's shareType; any other ending gives 0). A hand-over
// that worked closes the panel and records "网页专题分享"; one that did not
// (the app missing, or a page that makes no message) keeps the panel open
// and alerts "NO_WEIXIN_INSTALLED" or "NO_QQ_INSTALLED".
//
// RLPadShareComposeViewController, the composer: the title "SHARE" and the
// page's "campaign_title", the text of "share_text", one toggle per server
// network (on when the signed-in user is linked to it; an unlinked one turns
// on only after a link through RLShareService::connect, whose web sign-in
// is pushed on the panel's stack). Send is enabled with a text. With no
// network on it posts nothing and a notice under the buttons says to touch a
// network's button to link it; otherwise it posts through
// RLShareService::share with "sns_image": success closes the panel and
// records the Sina and Tencent events, a failure (or data the service cannot
// post) hides the indicator, keeps everything and says the share failed in
// the notice. A network turned on clears the notice.
//
// Share data: the page's fourteen texts as a JSON object; anything else
// (missing keys, not an object) reads as empty texts.
//
// Closing: the parent of the panel's navigation controller (the tablet
// frame) hides its left panel. The trip and waypoint share screens
// (RLPadShareTripViewControllers.h) derive from these two.
//
// Main loop only. Made from their scenes (pad::makeScreen).
#include <memory>
#include <string>
#include <vector>

#include "app/notification/RLShareService.h"
#include "app/shell/RLViewController.h"
#include "app/widgets/RLGrowingTextView.h"
#include "platform/core/Json.h"

namespace ui {
class Button;
class Label;
class ScrollView;
}  // namespace ui

namespace padshare {
// The segues of the share screens.
inline constexpr const char* kSegueComposeSina = "RLPadShareSegueComposeSina";
inline constexpr const char* kSegueComposeQzone = "RLPadShareSegueComposeQzone";
inline constexpr const char* kSegueComposeTencent = "RLPadShareSegueComposeTencent";
inline constexpr const char* kSegueComposePhoto = "RLPadShareSegueComposePhoto";
// The web page's share event and its parameters.
inline constexpr const char* kPageShareEvent = "网页专题分享";
inline constexpr const char* kChannelKey = "分享渠道";
inline constexpr const char* kSourceKey = "分享来源";
inline constexpr const char* kSourcePad = "iPad";

// The composer's network from a segue identifier's ending.
RLShareNetwork networkOfSegue(const std::string& identifier);
// The share data's text under `key` ("" when missing, not a text, or the
// data is no object).
std::string dataText(const Json& data, const char* key);
// Closes the side panel `screen` sits in (asks the parent of its
// navigation controller); false when there is none.
bool closeSharePanelOf(const std::shared_ptr<ui::ViewController>& screen);
}  // namespace padshare

class RLPadShareComposeViewController : public RLViewController, public RLGrowingTextViewDelegate {
public:
    static constexpr const char* kClassName = "RLPadShareComposeViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();

    // Where the button row sits below the input's top before the input is
    // sized (it then moves by the input's height minus this).
    static constexpr double kButtonRowOffset = 100;
    static constexpr int kMinLines = 1;
    static constexpr int kMaxLines = 6;

    Json shareData = Json::object();
    // The network of the segue that opened the screen (nothing depends on it).
    RLShareNetwork shareType = RLShareNetwork::Sina;

    std::weak_ptr<ui::Label> titleLabel;
    std::weak_ptr<RLGrowingTextView> inputView;
    std::weak_ptr<ui::ScrollView> scrollView;
    std::weak_ptr<ui::View> buttonContainerView;
    std::weak_ptr<ui::Button> sinaButton;
    std::weak_ptr<ui::Button> qzoneButton;
    std::weak_ptr<ui::Button> tencentButton;
    std::weak_ptr<ui::Button> sendButton;
    // Why nothing was sent, under the buttons; hidden while there is nothing to say.
    std::weak_ptr<ui::Label> noticeLabel;

    ~RLPadShareComposeViewController() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadData() override {}
    bool shouldShowLoadingIndicator() override { return false; }

    // The input's lines, font, colour, insets and delegate; moves the
    // button row under it.
    virtual void configInputView();
    // Title, text and toggles from the data and the link settings.
    void updateUI() override;
    // Send: enabled with a text.
    void updateUISend();
    // The notice's text; "" hides it.
    void showNotice(const std::string& text);
    void onSNSButton(const std::shared_ptr<ui::Button>& sender);
    virtual void onSend();
    virtual void onDismiss();
    std::vector<RLShareNetwork> selectedShareTypes() const;
    void updateScrollViewContentSize();
    void scrollToBottom(bool animated);

    void keyboardWillShow(const core::Notification& notification) override;
    void keyboardWillHide(const core::Notification& notification) override;
    bool shouldDismissKeyboard(const ui::Touch& touch) override;
    void dismissKeyboard() override;

    // RLGrowingTextViewDelegate
    void growingTextViewDidChange(RLGrowingTextView& view) override;
    void growingTextViewDidEndEditing(RLGrowingTextView& view) override;
    void growingTextViewWillChangeHeight(RLGrowingTextView& view, double height) override;

protected:
    // The input's set-up with its line limits; the button row moves by the
    // input's height minus `rowOffset`.
    void configInput(int minLines, int maxLines, double rowOffset);
    // The input's text in code (the send rule runs again).
    void setInputText(const std::string& text);
    // After a successful post to `types` has closed the screen: the page's
    // events for Sina and Tencent Weibo.
    virtual void didShare(const std::vector<RLShareNetwork>& types);
    // Sends `data` with the input's text to the selected networks.
    void postShare(const RLShareData& data);
    // The view's height above which the scroll view sits.
    double scrollTop() const;
};

class RLPadShareSelectViewController : public RLViewController {
public:
    static constexpr const char* kClassName = "RLPadShareSelectViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();

    Json shareData = Json::object();
    std::weak_ptr<ui::Label> titleLabel;

    void loadView() override;
    void loadData() override {}
    bool shouldShowLoadingIndicator() override { return false; }
    // "SHARE" and what is shared.
    void updateUI() override;

    void onWeixin() { shareWeixin(RLShareNetwork::WeixinFriend); }
    void onWeixinTimeline() { shareWeixin(RLShareNetwork::WeixinTimeline); }
    void onQzone() { shareQzone(RLShareNetwork::QQ); }
    void onSina() { performSegueWithIdentifier(padshare::kSegueComposeSina, ui::Value()); }
    void onTencent() { performSegueWithIdentifier(padshare::kSegueComposeTencent, ui::Value()); }
    virtual void onDismiss();

    virtual void shareWeixin(RLShareNetwork type);
    virtual void shareQzone(RLShareNetwork type);
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;

protected:
    // What this screen shares with the apps (the page's texts here).
    virtual RLShareObject shareObject() const;
    // Whether a hand-over that worked records the page's event.
    virtual bool recordsShareEvent() const { return true; }
    // The title's second part.
    virtual std::string titleSubject() const;
    void handOver(RLShareNetwork type, bool weixin);
};
