#pragma once
// Find friends: a name search for app users and four ways to friends -
// Sina Weibo and Tencent Weibo friends (the friends list at once when the
// account is linked; else single sign-on through the network's app, or its
// binding web page, and the list after it, signed on or not), an invitation
// page sent to a WeChat chat or the WeChat moments, and an invitation by
// text message (RLSMSShare). The settings of the signed-in user's links are
// fetched afresh when the screen loads. Opened from the own profile, and by
// the in-app browser's "adduser" command with the WeChat sheet shown once.
//
// An older screen (nib "RLUserAddViewController"). Main loop only.
#include <functional>
#include <memory>
#include <string>

#include "app/shell/OstraViewControllerBase.h"
#include "platform/outside/SmsComposer.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
}

// The text-message invitation: a composer when the device can send texts,
// nothing otherwise; the result toasts and reaches finishBlock (sent or
// failed; a cancel reaches nobody).
class RLSMSShare : public outside::MessageComposeDelegate, public std::enable_shared_from_this<RLSMSShare> {
public:
    std::function<void(bool sent)> finishBlock;
    void setFinishBlock(std::function<void(bool sent)> block) { finishBlock = std::move(block); }
    void sendSMS(const std::string& body, const std::shared_ptr<ui::ViewController>& from);
    void messageComposeViewControllerDidFinish(outside::SmsComposer& composer,
                                               outside::MessageComposeResult result) override;
};

class RLUserAddViewController : public OstraViewControllerBase, public ui::TextFieldDelegate {
public:
    static constexpr const char* kClassName = "RLUserAddViewController";
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLUserAddViewController> initWithDefaultView();
    static void registerNib();

    bool showWeixinActionSheet = false;
    std::shared_ptr<ui::TextField> searchField;
    std::shared_ptr<RLSMSShare> smsShare;
    std::shared_ptr<ui::Button> sinaButton, tencentButton, weixinButton, contactsButton;

    void onSinaWeibo();
    void onTencentWeibo();
    void onWeixin();
    void onAddressBook();
    bool isTextValid(const ui::TextField& field) const { return !field.text().empty(); }
    void loadUserSnsData();
    // "friends" or "friends_circle".
    void recordWeixinEvent(const std::string& kind);
    // The WeChat message of the invitation; scene 0 a chat, 1 the moments.
    static outside::SendMessageToWXReq weixinInvitation(int scene);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    void openFriends(const std::string& network);
};
