#pragma once
// The phone sign-in screen: a user name or e-mail and a password, a
// register button (the sign-up screen), a reset-password link (the web
// site's page in the in-app browser) and three social-network buttons
// (Sina Weibo, Tencent Weibo, QQ) that sign on through the network's app
// when it can, else through the network's web sign-in.
//
// It is presented modally over the visible screen by the app state's
// sign-in prompt (OstraModel::showLoginPrompt), by the root screen's tabs
// that need a signed-in user and by the guest bar. Callers continue their
// action after sign-in through the blocks:
//   loginBlock        the signed-in user; after a sign-in here or a sign-up
//                     finished from here. Registry key "loginBlock" takes a
//                     LoginBlock or a std::function<void()>.
//   loginOnRootBlock  after a sign-in here (the root screen's).
// A success stores the user and the "sessionid" cookie (OstraSignIn.h),
// runs the model's sign-in steps (userDidLogin), closes the screen, then
// runs loginBlock and loginOnRootBlock, then the recommended-users guide
// when the model asks for it. Closing with the back button runs no block.
//
// Failures: empty fields show an alert and send nothing (a password of
// spaces is sent as typed); error 40011 shows this screen's alert (sign in
// again / find password) and nothing else; other server errors show the
// request's alert (ERROR_LOGIN_FAIL with the server's prompt); an answer
// that is no user shows ERROR_LOGIN_FAIL. The typed texts stay after a
// failure, and when the screen shows again after what came over it (a link's
// page, the reset-password page, the sign-up) closes; the keyboard is down
// and the form laid back then.
//
// Main loop only. Made by initWithDefaultView (nib "OstraUserLoginView").
#include <functional>
#include <memory>
#include <string>

#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/SignInScreen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui
class OstraUserInfo;

class OstraUserLoginController : public OstraViewControllerBase,
                                 public SignInScreen,
                                 public ui::TextFieldDelegate,
                                 public ui::ScrollViewDelegate {
public:
    static constexpr const char* kClassName = "OstraUserLoginController";
    static constexpr const char* kNibName = "OstraUserLoginView";
    static constexpr int kLoginTag = 0;

    using LoginBlock = std::function<void(const std::shared_ptr<OstraUserInfo>& user)>;

    static std::shared_ptr<OstraUserLoginController> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return kClassName; }

    // ---- Outlets (the nib's) ----
    std::shared_ptr<ui::ScrollView> sv;
    std::shared_ptr<ui::Button> backBtn;
    std::shared_ptr<ui::TextField> login_username;
    std::shared_ptr<ui::TextField> login_password;
    std::shared_ptr<ui::Button> loginBtn;
    std::shared_ptr<ui::Button> registerBtn;
    std::shared_ptr<ui::Button> forgetPasswordBtn;
    std::shared_ptr<ui::Button> recoverButton;
    std::shared_ptr<ui::ImageView> bgView;
    std::shared_ptr<ui::Button> sinaBtn;
    std::shared_ptr<ui::Button> tencentBtn;
    std::shared_ptr<ui::Button> qqBtn;

    LoginBlock loginBlock;
    std::function<void()> loginOnRootBlock;

    // ---- Actions ----
    void doLogin();
    void doSwitchRegister();
    void doCloseKeyboard();
    void backBtnClicked();
    void onRecoverPassword();
    void doSinaLogin();
    void doTencentLogin();
    void doQQLogin();
    // The common end of a successful sign-in.
    void loginDone();

    // ---- Platform steps and callbacks ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

private:
    // The network's web sign-in in its own navigation stack over this screen.
    void presentWebSignIn(const std::string& network);
    // Closes the screen, then runs `then` (single sign-on starts after it).
    void dismissWithoutAnimation(std::function<void()> then);
};
