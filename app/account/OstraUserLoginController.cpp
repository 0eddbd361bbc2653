/*
 * Signs a user in by password, or hands over to a network's app or a web page. The password path
 * runs from doLogin through a tagged request to succeedCallback, which stores the user and the
 * session before loginDone tells the model, closes the screen and calls the caller's blocks. For
 * an app sign-on the screen closes first and the service starts afterwards, while the web page
 * opens on top of it. The form can scroll only while a field is being edited, and doCloseKeyboard
 * brings it back to rest.
 */
#include "app/account/OstraUserLoginController.h"

#include "app/account/AccountForm.h"
#include "app/account/AccountScreenNames.h"
#include "app/account/DecorateFormField.h"
#include "app/account/OstraSignIn.h"
#include "app/account/OstraUserRegisterViewController.h"
#include "app/category/UIButton+Localization.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/shell/OstraServices.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

gfx::Color rgb(int r, int g, int b) { return gfx::Color::fromBytes(r, g, b); }

}  // namespace

std::shared_ptr<OstraUserLoginController> OstraUserLoginController::initWithDefaultView() {
    return initWithNibName<OstraUserLoginController>(kNibName);
}

void OstraUserLoginController::registerNib() {
    // The builder sets frames, keyboard types and actions; viewDidLoad later adds the fonts,
    // titles, colours and images. Without an owning screen the views are made but nothing is
    // connected.
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.width(), h = bounds.height();
        auto view = ui::View::create({0, 0, w, h});
        auto bg = ui::ImageView::create({0, 0, w, h});
        bg->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        bg->setContentMode(ui::ContentMode::ScaleAspectFill);
        auto sv = ui::ScrollView::create({0, 0, w, h});
        sv->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        auto back = ui::Button::create({8, 24, 44, 44});
        auto name = ui::TextField::create({41, 190, 253, 40});
        auto password = ui::TextField::create({41, 246, 253, 40});
        auto forget = ui::Button::create({0, 0, 40, 40});
        auto login = ui::Button::create({26, 306, 268, 44});
        auto reg = ui::Button::create({192, 56, 85, 15});
        auto recover = ui::Button::create({41, 360, 238, 24});
        auto withLabel = ui::Label::create({41, 386, 238, 18});
        auto sina = ui::Button::create({58, 408, 44, 44});
        auto tencent = ui::Button::create({138, 408, 44, 44});
        auto qq = ui::Button::create({218, 408, 44, 44});
        // What the picture buttons show, for whoever cannot see them.
        back->accessibilityLabel = "close";
        forget->accessibilityLabel = "forgot password";
        sina->accessibilityLabel = "Sina Weibo";
        tencent->accessibilityLabel = "Tencent Weibo";
        qq->accessibilityLabel = "QQ";
        name->keyboardType = ui::KeyboardType::EmailAddress;
        name->autocapitalizationType = ui::TextAutocapitalizationType::None;
        name->autocorrectionType = ui::TextAutocorrectionType::No;
        name->returnKeyType = ui::ReturnKeyType::Next;
        name->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
        password->secureTextEntry = true;
        password->returnKeyType = ui::ReturnKeyType::Go;
        // This button lives inside the password field, so it is not in the list added to the
        // scroll view below.
        password->setRightView(forget);
        // The button gives way while the password is being typed. The separate recover button runs
        // the same action and stays in view.
        password->rightViewMode = ui::TextFieldViewMode::UnlessEditing;
        withLabel->setText(core::localized("LOGIN_WITH_SOCIAL"));
        withLabel->setFont(gfx::Font::systemFontOfSize(12));
        withLabel->textColor = gfx::Color::white();
        withLabel->textAlignment = ui::TextAlignment::Center;
        // Added next to the scroll view and before it, so the picture lies behind the form and
        // stays still when the form scrolls.
        view->addSubview(bg);
        view->addSubview(sv);
        for (const auto& sub : std::vector<std::shared_ptr<ui::View>>{back, name, password, login, reg, recover,
                                                                      withLabel, sina, tencent, qq})
            sv->addSubview(sub);
        if (auto screen = nibOwner<OstraUserLoginController>(owner)) {
            screen->sv = sv;
            screen->bgView = bg;
            screen->backBtn = back;
            screen->login_username = name;
            screen->login_password = password;
            screen->loginBtn = login;
            screen->registerBtn = reg;
            screen->forgetPasswordBtn = forget;
            screen->recoverButton = recover;
            screen->sinaBtn = sina;
            screen->tencentBtn = tencent;
            screen->qqBtn = qq;
            using C = OstraUserLoginController;
            const unsigned up = ui::ControlEventTouchUpInside;
            back->addTarget(screen, &C::backBtnClicked, up);
            login->addTarget(screen, &C::doLogin, up);
            reg->addTarget(screen, &C::doSwitchRegister, up);
            forget->addTarget(screen, &C::onRecoverPassword, up);
            recover->addTarget(screen, &C::onRecoverPassword, up);
            sina->addTarget(screen, &C::doSinaLogin, up);
            tencent->addTarget(screen, &C::doTencentLogin, up);
            qq->addTarget(screen, &C::doQQLogin, up);
            // A tap on the background closes the keyboard.
            auto closer = ui::Button::create({0, 0, w, h});
            closer->addTarget(screen, &C::doCloseKeyboard, up);
            // Index 0 puts the full-size button behind the other controls, so it gets only the
            // taps they do not take. Further forward it would swallow taps meant for the fields.
            sv->insertSubview(closer, 0);
        }
        return {ui::Value(view)};
    });
}

void OstraUserLoginController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    showNavigationBar = false;
    // The text fields and the scroll view report back to this object, which moves the form and
    // starts the sign-in from the keyboard.
    auto self = sharedAs<OstraUserLoginController>();
    view()->setBackgroundColor(rgb(74, 189, 204));
    const bool chinese = OstraModel::sharedInstance()->chinese;

    if (login_username) {
        login_username->placeholder = core::localized("USERNAME/EMAIL");
        login_username->setFont(Gotham::gothamBookWithSize(14, false));
        login_username->setDelegate(self);
    }
    if (login_password) {
        login_password->placeholder = core::localized("PASSWORD");
        login_password->setFont(Gotham::gothamBookWithSize(14, false));
        login_password->setDelegate(self);
    }
    const double screenHeight = ui::Screen::mainScreen().bounds().height();
    if (sv) {
        // The extra 150 gives the form room to rise above the keyboard: on a screen 480 high the
        // content is 630 high.
        sv->setContentSize({320, screenHeight + 150});
        // Off until textFieldDidBeginEditing turns it on, so the resting form cannot be dragged.
        sv->scrollEnabled = false;
        sv->setDelegate(self);
    }
    if (loginBtn) {
        Localization::setLocalizedTitle(*loginBtn, "LOGIN");
        loginBtn->titleLabel()->setFont(Gotham::defaultWithSize(20));
        loginBtn->setTitleColor(rgb(46, 157, 171));
        loginBtn->setTitleColor(rgb(22, 131, 145), ui::ControlStateHighlighted);
        loginBtn->setBackgroundColor(gfx::Color::white());
    }
    if (registerBtn) {
        Localization::setLocalizedTitle(*registerBtn, "REGISTER");
        registerBtn->titleLabel()->setFont(Gotham::defaultWithSize(16));
        registerBtn->setTitleColor(gfx::Color::white());
        registerBtn->setTitleColor(rgb(22, 131, 145), ui::ControlStateHighlighted);
    }
    for (const auto& field : {login_username, login_password}) {
        if (!field) continue;
        Shadow::addBottomBorder(field);
        DecorateFormField(field);
    }
    if (registerBtn && recoverButton) {
        // The two frames end at almost the same right edge, 227 + 51 = 278 and 192 + 85 = 277, so
        // the shorter Chinese title stays aligned to the right.
        if (chinese) {
            registerBtn->setFrame({227, 56, 51, 15});
            // Opposite insets on two sides move the title without shrinking its space: 4 to the
            // right here, and 4 to the right and 4 down in the other branch.
            registerBtn->titleEdgeInsets = {0, 4, 0, -4};
            recoverButton->titleLabel()->setFont(gfx::Font::systemFontOfSize(16));
        } else {
            registerBtn->setFrame({192, 56, 85, 15});
            registerBtn->titleEdgeInsets = {4, 4, -4, -4};
            recoverButton->titleLabel()->setFont(gfx::Font::systemFontOfSize(14));
        }
    }
    if (recoverButton) {
        Localization::setLocalizedTitle(*recoverButton, "FORGET_PASSWORD");
        recoverButton->setTitleColor(gfx::Color::white());
        recoverButton->setTitleColor(rgb(22, 131, 145), ui::ControlStateHighlighted);
    }
    if (forgetPasswordBtn) forgetPasswordBtn->setImage(ui::imageNamed("account_forget_password.png"));
    if (backBtn) backBtn->setImage(ui::imageNamed("account_close.png"));
    if (sinaBtn) sinaBtn->setImage(ui::imageNamed("account_login_sina.png"));
    if (tencentBtn) tencentBtn->setImage(ui::imageNamed("account_login_tencent.png"));
    if (qqBtn) qqBtn->setImage(ui::imageNamed("account_login_qq.png"));

    // Separates the 480 high screen from the 568 high one, each with a background picture of its
    // own. The recover button moves from y 360 to 460 and keeps its size.
    if (screenHeight > 500) {
        if (recoverButton)
            recoverButton->setFrame({41, 460, recoverButton->frame().width(), recoverButton->frame().height()});
        if (bgView) bgView->setImage(NoCache::imageNamedWithoutCache("account_login-568h@2x.png"));
        // Called after the recover button has its new frame, so that frame is what the call finds
        // in the scroll view.
        if (sv) account::lowerFormOnTallScreen(*sv, backBtn);
    } else if (bgView) {
        bgView->setImage(NoCache::imageNamedWithoutCache("account_login@2x.png"));
    }
}

// What the user typed stays for when they come back from a page over the
// screen; a new sign-in is a new screen and starts empty.
void OstraUserLoginController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    // Closes the keyboard and returns the form to rest, but leaves the text in the fields alone.
    doCloseKeyboard();
}

// ---- Form ----

// While a field is edited the form rises just enough to show it and the sign-in
// button above the keyboard, the fields staying below the logo text.
void OstraUserLoginController::textFieldDidBeginEditing(ui::TextField& field) {
    if (!sv) return;
    // Turned on before the checks below, so the user can still scroll by hand when the lift cannot
    // be worked out.
    sv->scrollEnabled = true;
    if (!loginBtn || !login_username) return;
    // The edited field and the sign-in button are what has to stay visible, while the user name
    // field and the logo text limit how far the form may rise.
    const double lift = account::liftOverKeyboard(*sv, field, *loginBtn, *login_username, account::kLogoTextBottom,
                                                    account::kKeyboardGap);
    sv->setContentOffset({0, lift}, true);
}

bool OstraUserLoginController::textFieldShouldReturn(ui::TextField& field) {
    // The fields are told apart by address. Return in the name field moves on to the password, and
    // in the password field it submits the form just as the button does.
    if (login_username && &field == login_username.get()) {
        if (login_password) login_password->becomeFirstResponder();
    } else if (login_password && &field == login_password.get()) {
        doLogin();
    }
    return true;
}

void OstraUserLoginController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    account::keepFormFromPullingDown(scrollView);
}

void OstraUserLoginController::doCloseKeyboard() {
    // Ends editing for whichever field has the keyboard, so the callers need not know which one it
    // is.
    view()->endEditing(true);
    if (sv) account::scrollFormBack(*sv);
}

// ---- Password sign-in ----

void OstraUserLoginController::doLogin() {
    // Comes first so that the form is back at rest before the alert or the progress display
    // appears.
    doCloseKeyboard();
    // A missing field counts as empty and so ends in the alert below instead of a request.
    const std::string name = login_username ? login_username->text() : std::string();
    const std::string password = login_password ? login_password->text() : std::string();
    // One empty field is enough to stop. The text is not trimmed, so a name of one space passes
    // and is left for the server to judge.
    if (name.empty() || password.empty()) {
        RLAlertView::showWithTitle(core::localized("ALERT_DEFAULT_TITLE"),
                                   core::localized("ERROR_USERNAME_AND_PASSWSORD_EMPTY"), core::localized("GOT_IT"), {},
                                   nullptr, nullptr);
        return;
    }
    // Taken down again by loginDone, by the bad-answer branch of succeedCallback or by
    // failCallback; a new way out of the request has to do the same.
    showWVProgressHUD0();
    // The tag comes back with the request, and both callbacks use it to recognise this sign-in.
    account::startPasswordSignIn(*this, name, password, kLoginTag);
}

void OstraUserLoginController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                               std::shared_ptr<OstraResponse> response) {
    if (!request || request->tag != kLoginTag) return;
    auto user = signedInUserFromAnswer(response ? response->responseDictionary() : nullptr);
    // An answer can arrive without error and still hold no user. Nothing has been stored at this
    // point, and as loginDone is not reached, the progress display is hidden here.
    if (!user) {
        hideWVProgressHUD();
        core::logWarning("OstraUserLoginController", "the sign-in answer is no user");
        showAlert(core::localized("ERROR_LOGIN_FAIL"), core::localized("ERROR_NETWORK_FAIL"));
        return;
    }
    // Has to come before loginDone, which passes the model's current user to loginBlock.
    storeSignedInUser(user, request->cookies);
    loginDone();
}

void OstraUserLoginController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error*,
                                            std::shared_ptr<OstraResponse> response) {
    if (!request || request->tag != kLoginTag) return;
    hideWVProgressHUD();
    const Json* answer = response ? response->responseDictionary() : nullptr;
    // Only this error code leads to the alert with the server's own prompt and the offer to find
    // the password. For other failures this method just hides the progress display.
    if (!answer || core::intValue(*answer, "error_code") != 40011) return;
    // The alert stays up after this method returns, so its button must cope with a screen that has
    // closed meanwhile.
    std::weak_ptr<OstraUserLoginController> weak = sharedAs<OstraUserLoginController>();
    RLAlertView::showWithTitle(
        request->titleForErrorMsg, core::stringValue(*answer, "prompt"), core::localized("AUTH_LOGIN_AGAIN"),
        {core::localized("FIND_PASSWORD")},
        [weak](int, int) {
            if (auto self = weak.lock()) self->onRecoverPassword();
        },
        nullptr);
}

void OstraUserLoginController::loginDone() {
    hideWVProgressHUD();
    auto model = OstraModel::sharedInstance();
    // The model hears of the sign-in before the screen closes and before the blocks run, so both
    // see it as done.
    model->userDidLogin();
    // The blocks may release this screen: keep it until the end.
    auto self = sharedAs<OstraUserLoginController>();
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
    outside::Analytics::event("登陆成功");
    // Local copies keep the blocks alive while they run, even if one of them clears or replaces
    // the screen's fields.
    auto onLogin = loginBlock;
    auto onRoot = loginOnRootBlock;
    if (onLogin) onLogin(model->currentUserInfo());
    if (onRoot) onRoot();
    // Comes last, after both blocks have had their turn.
    if (model->shouldShowHotUsersForOldUsers()) model->showHotusersForOldUsers();
}

// ---- Other ways in ----

void OstraUserLoginController::doSwitchRegister() {
    auto screen = OstraUserRegisterViewController::initWithDefaultView();
    screen->loginBlock = loginBlock;
    screen->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
    presentViewController(screen, true);
}

// Reached from two buttons on the form and from the alert in failCallback.
void OstraUserLoginController::onRecoverPassword() {
    auto browser = shell::makeScreen(kWebScreenName, {{"url", ostraWebBase() + "/accounts/reset_password/"}});
    if (!browser) return;
    auto nav = RLNavigationController::create(browser);
    nav->navigationBar()->translucent = false;
    // Presented from whichever screen is visible now, which need not be this one when the call
    // comes from the alert.
    if (auto visible = OstraModel::sharedInstance()->visibleViewController()) visible->presentViewController(nav, true);
    outside::Analytics::event("找回密码");
}

void OstraUserLoginController::presentWebSignIn(const std::string& network) {
    auto screen = shell::makeScreen(kWebSignInScreenName, {{"snsName", network}});
    // A name for which no screen can be made ends the attempt quietly, with the form still in
    // place.
    if (!screen) return;
    auto nav = RLNavigationController::create(screen);
    nav->navigationBar()->translucent = false;
    presentViewController(nav, true);
}

// Runs the given step once the screen is out of the way, or at once if there is nothing to
// dismiss, so a sign-on is never lost for want of a presenter.
void OstraUserLoginController::dismissWithoutAnimation(std::function<void()> then) {
    auto presenter = presentingViewController();
    if (!presenter) {
        then();
        return;
    }
    // A false result is taken to mean that the dismissal did not start and will not call the
    // block, so it is called here instead.
    if (!presenter->dismissViewControllerAnimated(false, then)) then();
}

void OstraUserLoginController::doSinaLogin() {
    view()->endEditing(true);
    if (OstraServices::sharedInstance()->sinaweibo()->isInstalled()) {
        // The block captures nothing and looks the service up again, because this screen may be
        // gone by the time it runs.
        dismissWithoutAnimation([] { OstraServices::sharedInstance()->sinaweibo()->logIn(); });
        return;
    }
    presentWebSignIn("sina");
}

void OstraUserLoginController::doTencentLogin() {
    view()->endEditing(true);
    // Asks whether single sign-on is supported, where the Sina path asks whether the app is
    // installed; the steps after that are the same.
    if (outside::TencentWeiboEngine::isSSOSupported()) {
        dismissWithoutAnimation([] { OstraServices::sharedInstance()->tcweibo()->logIn(); });
        return;
    }
    presentWebSignIn("tencent");
}

// QQ has no app path here, so this screen stays presented beneath the web page.
void OstraUserLoginController::doQQLogin() {
    view()->endEditing(true);
    presentWebSignIn("qq");
}

void OstraUserLoginController::backBtnClicked() {
    // Leaving this way calls neither loginBlock nor loginOnRootBlock, so the caller gets no word
    // that the user gave up.
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
}
