/*
 * Lays out the find-friends screen and carries out each way to a friend that it offers. The nib
 * builder makes the field and four buttons and ties them to the screen; viewDidLoad then fills in
 * the texts and asks the server for the account's links. Both Weibo buttons meet in openFriends,
 * which chooses between the friends list, sign-on through the network's app and the web binding.
 * Blocks that may run after the screen has closed hold it weakly and then open nothing. The WeChat
 * sheet sends and records an invitation, while RLSMSShare runs the text-message composer and
 * reports its result.
 */
#include "app/people/RLUserAddViewController.h"

#include "app/account/OstraOAuthController.h"
#include "app/category/NSString+WeiXin.h"
#include "app/category/UIImage+WeiXin.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/RLInterfaceManager.h"
#include "app/people/RLUserAddWeiboViewController.h"
#include "app/shell/OstraServices.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/RLActionSheet.h"
#include "platform/core/Bundle.h"
#include "platform/core/Queues.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/SinaWeibo.h"
#include "platform/outside/TencentWeibo.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"

namespace {

constexpr const char* kUserAddNib = "RLUserAddViewController";
// The text itself is the key given to core::localized, so editing it here also changes which entry
// is looked up.
constexpr const char* kUserAddInviteText = "离开生活的轨迹，探索美丽的世界。快来使用漫光旅行，一起发掘生活的精彩。";
// Differs from the invitation text above only by the missing final full stop, which makes it a
// separate key for core::localized. The two must not be merged into one constant.
constexpr const char* kUserAddMomentsTitle = "离开生活的轨迹，探索美丽的世界。快来使用漫光旅行，一起发掘生活的精彩";

// Only the top edge and the color vary. Callers step y by 56, the height of 44 plus a gap of 12: a
// button at 80 ends at 124 and the next starts at 136.
std::shared_ptr<ui::Button> userAddButton(double y, gfx::Color color) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(ui::Rect(20, y, 280, 44));
    button->setBackgroundColor(color);
    button->layer()->cornerRadius = 4;
    button->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(15));
    button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    return button;
}

// Every name but "sina" gives the Tencent list, so a third network would need its own branch here
// and in openFriends.
std::shared_ptr<ui::ViewController> friendsScreen(const std::string& network) {
    if (network == "sina") return RLUserAddWeiboSinaViewController::initWithDefaultView();
    return RLUserAddWeiboTencentViewController::initWithDefaultView();
}

}  // namespace

// ---- Text messages ----

void RLSMSShare::sendSMS(const std::string& body, const std::shared_ptr<ui::ViewController>& from) {
    // `from` is only tested for null; the composer presents itself. Where texts can't be sent the
    // call ends without a toast, and finishBlock is not called.
    if (!outside::SmsComposer::canSendText() || !from) return;
    auto composer = outside::SmsComposer::create();
    composer->body = body;
    // shared_from_this needs this object to be owned by a shared_ptr already, as the one made in
    // onAddressBook is. An instance on the stack would throw here.
    composer->messageComposeDelegate = shared_from_this();
    composer->present();
}

void RLSMSShare::messageComposeViewControllerDidFinish(outside::SmsComposer& composer,
                                                       outside::MessageComposeResult result) {
    // The composer is dismissed before the result is looked at, so a cancel closes it too. After
    // that, any result other than Sent counts as a failure, in the toast as well as in
    // finishBlock.
    composer.dismiss();
    if (result == outside::MessageComposeResult::Cancelled) return;
    const bool sent = result == outside::MessageComposeResult::Sent;
    ui::Toast::show(core::localized(sent ? "SEND_SMS_SUCCEED" : "SEND_SMS_FAILED"));
    if (finishBlock) finishBlock(sent);
}

// ---- The screen ----

void RLUserAddViewController::registerNib() {
    // The static initializer runs once per process, so repeated calls from initWithDefaultView
    // register the nib a single time.
    static const bool done = [] {
        ui::Nib::registerNib(kUserAddNib, [](const ui::Value& owner) -> std::vector<ui::Value> {
            auto view = ui::View::create(ui::Rect(0, 0, 320, 504));
            auto field = ui::TextField::create(ui::Rect(20, 20, 280, 36));
            field->setBackgroundColor(gfx::Color::white());
            field->layer()->cornerRadius = 4;
            // The text and the placeholder start clear of the rounded edge.
            auto inset = ui::View::create(ui::Rect(0, 0, 10, 36));
            inset->userInteractionEnabled = false;
            field->setLeftView(inset);
            field->leftViewMode = ui::TextFieldViewMode::Always;
            auto sina = userAddButton(80, gfx::RGB(230, 80, 70));
            auto tencent = userAddButton(136, gfx::RGB(60, 150, 210));
            auto weixin = userAddButton(192, gfx::RGB(80, 180, 80));
            auto contacts = userAddButton(248, gfx::RGB(240, 150, 60));
            for (const auto& v : std::vector<std::shared_ptr<ui::View>>{field, sina, tencent, weixin, contacts})
                view->addSubview(v);
            // For an owner of another class, or none, the view is still built, but its buttons
            // have no targets. For this screen the members must be filled here, because
            // viewDidLoad uses them without a null check.
            if (auto screen = nibOwner<RLUserAddViewController>(owner)) {
                screen->searchField = field;
                screen->sinaButton = sina;
                screen->tencentButton = tencent;
                screen->weixinButton = weixin;
                screen->contactsButton = contacts;
                field->setDelegate(screen);
                sina->addTarget(screen, &RLUserAddViewController::onSinaWeibo, ui::ControlEventTouchUpInside);
                tencent->addTarget(screen, &RLUserAddViewController::onTencentWeibo, ui::ControlEventTouchUpInside);
                weixin->addTarget(screen, &RLUserAddViewController::onWeixin, ui::ControlEventTouchUpInside);
                contacts->addTarget(screen, &RLUserAddViewController::onAddressBook, ui::ControlEventTouchUpInside);
            }
            return {ui::Value(view)};
        });
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLUserAddViewController> RLUserAddViewController::initWithDefaultView() {
    // The registration has to come first, since the next line asks for the nib by its name.
    registerNib();
    return initWithNibName<RLUserAddViewController>(kUserAddNib);
}

void RLUserAddViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    setOstraTitle(core::localized("USERINFO_ADD_FRIENDS_TITLE"));
    searchField->placeholder = core::localized("SEARCH_PLACEHOLDER_USERNAME");
    sinaButton->setTitle(core::localized("USERINFO_ADD_SINA"), ui::ControlStateNormal);
    tencentButton->setTitle(core::localized("USERINFO_ADD_TENCENT"), ui::ControlStateNormal);
    weixinButton->setTitle(core::localized("USERINFO_ADD_WEIXIN"), ui::ControlStateNormal);
    contactsButton->setTitle(core::localized("USERINFO_ADD_CONTACTS"), ui::ControlStateNormal);
    loadUserSnsData();
}

void RLUserAddViewController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    if (!showWeixinActionSheet) return;
    // Cleared before the sheet opens, so the sheet comes up once: a later appearance, such as
    // coming back from the friends list, finds the flag false.
    showWeixinActionSheet = false;
    onWeixin();
}

void RLUserAddViewController::loadUserSnsData() {
    // Neither block captures the screen, so the answer is still stored if the screen has closed.
    // The user is looked up when the answer arrives, not when the request is sent, and an answer
    // that is no JSON object leaves the old settings in place.
    RLInterfaceManager::shared()->get(
        "accounts/check_sync/", Json::object(), false,
        [](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
            auto me = OstraModel::sharedInstance()->currentUserInfo();
            if (me && json.is_object()) me->snsSetting = json;
        },
        [](const std::optional<std::string>&, const std::optional<core::Error>&) {
            ui::Toast::show(core::localized("ALERT_DEFAULT_TITLE"));
        });
}

void RLUserAddViewController::onSinaWeibo() { openFriends("sina"); }

void RLUserAddViewController::onTencentWeibo() { openFriends("tencent"); }

void RLUserAddViewController::openFriends(const std::string& network) {
    RL_ASSERT_MAIN_THREAD();
    auto me = OstraModel::sharedInstance()->currentUserInfo();
    // Without a signed-in user this falls through to the sign-on below, just as for an account
    // that is not linked.
    if (me && me->connectedTo(network)) {
        switchToController(friendsScreen(network), true);
        return;
    }
    auto hub = OstraServices::sharedInstance();
    const bool sso = network == "sina" ? hub->sinaweibo()->isInstalled() : outside::TencentWeiboEngine::isSSOSupported();
    // The hub is shared by the whole app and can outlive this screen. A strong pointer in its
    // actions would keep the screen alive after it has been closed.
    std::weak_ptr<RLUserAddViewController> weak = sharedAs<RLUserAddViewController>();
    if (sso) {
        // The list opens after the sign-on, whether it worked or not: the
        // list's own answer then tells.
        auto open = [weak, network] {
            auto self = weak.lock();
            if (!self) return;
            if (auto nav = self->navigationController()) nav->pushViewController(friendsScreen(network), true);
        };
        // Set before logIn, so that no outcome of this sign-on can meet actions that an earlier
        // caller left on the shared hub.
        hub->setLoggedInAction(open);
        hub->setCancelledAction(open);
        hub->showHotUserAfterConnect = false;
        if (network == "sina")
            hub->sinaweibo()->logIn();
        else
            hub->tcweibo()->logIn();
        return;
    }
    auto binding = OstraOAuthController::initWithDefaultView();
    binding->setSnsName(network);
    binding->showHotUsers = false;
    // The list is pushed half a second after the login rather than inside the callback. The weak
    // pointer is locked only when the delay is over, so a screen closed in between pushes nothing.
    binding->loggedInAction = [weak, network] {
        core::dispatchAfter(0.5, [weak, network] {
            auto self = weak.lock();
            if (!self) return;
            if (auto nav = self->navigationController()) nav->pushViewController(friendsScreen(network), true);
        });
    };
    if (auto nav = navigationController()) nav->pushViewController(binding, true);
}

outside::SendMessageToWXReq RLUserAddViewController::weixinInvitation(int scene) {
    outside::SendMessageToWXReq request;
    request.bText = false;
    request.scene = scene;
    request.message.title = core::localized("ROAMLIGHT_NAME");
    request.message.description = OstraServices::cutForWeixin(core::localized(kUserAddInviteText));
    request.message.mediaObject =
        outside::WXWebpageObject{WeiXin::stringByAppendingWeiXinQuery(OstraServices::downloadsWebPage())};
    // The moments get a title of their own in place of the app name, and the icon as thumbnail. If
    // the icon or its thumbnail data can't be had, the message goes out without a picture; a chat
    // message gets none in either case.
    if (scene == 1) {
        request.message.title = core::localized(kUserAddMomentsTitle);
        if (auto icon = ui::imageNamed("Icon"))
            if (auto data = WeiXin::thumbnailData(*icon)) request.message.thumbData = *data;
    }
    return request;
}

void RLUserAddViewController::onWeixin() {
    std::weak_ptr<RLUserAddViewController> weak = sharedAs<RLUserAddViewController>();
    const std::string moments = core::localized("WEIXIN_TIMELINE"), chat = core::localized("WEIXIN_FRIEND");
    RLActionSheet::showWithTitle(
        core::localized("INVITE_FRIEND"), view(), core::localized("CANCEL"), std::nullopt, {moments, chat},
        [weak](int index, RLActionSheet& sheet) {
            // The order of the two titles above fixes the meaning of the index. With a first index
            // of 1, a tap on 1 is the moments (scene 1, "friends_circle") and a tap on 2 is a chat
            // (scene 0, "friends"); any other index, such as cancel, does nothing.
            auto self = weak.lock();
            const int first = sheet.firstOtherButtonIndex();
            if (!self || (index != first && index != first + 1)) return;
            if (!outside::WXApi::isWXAppInstalled() || !outside::WXApi::isWXAppSupportApi()) {
                self->showAlert("", core::localized("NO_WEIXIN_INSTALLED"));
                return;
            }
            const bool timeline = index == first;
            outside::WXApi::sendReq(weixinInvitation(timeline ? 1 : 0));
            // Both records are made right after the request is handed to WeChat. They count
            // attempts, as the user may still give up there.
            self->trackEvent("邀请好友", timeline ? "微信时间轴" : "微信好友", Json());
            self->recordWeixinEvent(timeline ? "friends_circle" : "friends");
        },
        nullptr);
}

void RLUserAddViewController::recordWeixinEvent(const std::string& kind) {
    // An invitation to the moments, for example, posts activity=invite_friend and
    // arg1=friends_circle.
    auto request = requestWithUrl(ostraAPIBase() + "/analytics/activities/");
    request->setPostValue("invite_friend", "activity");
    request->setPostValue(kind, "arg1");
    request->tag = 9;
    startAsyncRequest(request);
}

void RLUserAddViewController::onAddressBook() {
    // Made at the first tap and then kept, so a finishBlock that was set on an existing smsShare
    // stays in force for later messages.
    if (!smsShare) smsShare = std::make_shared<RLSMSShare>();
    smsShare->sendSMS(core::localized("INVITE_USER"), sharedAs<RLUserAddViewController>());
}

bool RLUserAddViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    const std::string text = field.text();
    // The keyboard is already gone at this point, so return on an empty field just closes it. Only
    // the empty string is refused; a text of blanks is searched.
    if (!isTextValid(field)) return false;
    constexpr const char* search = "RLUserAddSearchViewController";
    std::shared_ptr<ui::ViewController> screen;
    // The search screen is reached by its registered name alone, which keeps this file free of its
    // header. Once registered, it receives the text under the key "doSearch".
    if (ui::ClassRegistry::shared().isRegistered(search))
        screen = shell::makeScreen(search, {{"doSearch", ui::Value(text)}});
    else
        screen = RLPlaceholderViewController::forClass(search, core::localized("USERINFO_ADD_FRIENDS_TITLE"));
    switchToController(screen, true);
    return true;
}
