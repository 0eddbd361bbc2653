/*
 * Lays out a bar with three buttons along the bottom of its view and sends each tap to a sign-in
 * or sign-up path. The builder set up by registerNib creates the views, stores them in the owner's
 * outlets and wires the taps; viewDidLoad then adds titles, colours and the image. Taps that open
 * a screen go through presentHidingBar, which also hides the bar, while viewWillAppear hides it
 * once the model has a current user. Nothing here shows the bar again after it is hidden.
 */
#include "app/account/RLLoginBarController.h"

#include "app/account/AccountScreenNames.h"
#include "app/account/OstraUserLoginController.h"
#include "app/account/OstraUserRegisterViewController.h"
#include "app/category/UIButton+Localization.h"
#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraModel.h"
#include "app/shell/OstraServices.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ScreenOpening.h"
#include "platform/ui/Button.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

std::shared_ptr<RLLoginBarController> RLLoginBarController::initWithDefaultView() {
    return initWithNibName<RLLoginBarController>(kNibName);
}

void RLLoginBarController::registerNib() {
    // The builder runs with the object that loads the nib as its owner. It returns the root view,
    // and the outlets are filled as a side effect.
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.width(), h = bounds.height() - 64;
        auto view = ui::View::create({0, 0, w, h});
        auto bar = ui::View::create({0, h - kBarHeight, w, kBarHeight});
        // The flexible top margin and width keep the bar at the bottom edge and at full width when
        // the parent view is resized.
        bar->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin;
        const double side = 10, gap = 8, sina = 44;
        // The two text buttons share what the margins, the gaps and the square button leave. With
        // w = 320, half is (320 - 20 - 16 - 44) / 2 = 120, so login spans 10 to 130, signup 138 to
        // 258 and weibo 266 to 310.
        const double half = (w - 2 * side - 2 * gap - sina) / 2;
        auto login = ui::Button::create({side, 8, half, 44});
        auto signup = ui::Button::create({side + half + gap, 8, half, 44});
        auto weibo = ui::Button::create({w - side - sina, 8, sina, 44});
        weibo->accessibilityLabel = "Sina Weibo";
        bar->addSubview(login);
        bar->addSubview(signup);
        bar->addSubview(weibo);
        view->addSubview(bar);
        // For an owner of another type the view is still returned, but no outlet is set and the
        // buttons have no target. That is why the other methods test the outlets before using
        // them.
        if (auto screen = nibOwner<RLLoginBarController>(owner)) {
            screen->guestBar = bar;
            screen->loginBtn = login;
            screen->signupBtn = signup;
            screen->sinaBtn = weibo;
            const unsigned up = ui::ControlEventTouchUpInside;
            login->addTarget(screen, &RLLoginBarController::doLogin, up);
            signup->addTarget(screen, &RLLoginBarController::doSignup, up);
            weibo->addTarget(screen, &RLLoginBarController::doSinaLogin, up);
        }
        return {ui::Value(view)};
    });
}

void RLLoginBarController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    const gfx::Color teal = gfx::Color::fromBytes(74, 189, 204);
    if (guestBar) guestBar->setBackgroundColor(gfx::Color::fromBytes(92, 92, 92));
    for (const auto& [button, key] : {std::pair{loginBtn, "LOGIN"}, std::pair{signupBtn, "REGISTER"}}) {
        if (!button) continue;
        Localization::setLocalizedTitle(*button, key);
        button->titleLabel()->setFont(Gotham::defaultWithSize(16));
        button->setTitleColor(gfx::Color::white());
        button->setBackgroundColor(teal);
    }
    if (sinaBtn) sinaBtn->setImage(ui::imageNamed("account_login_sina.png"));
}

void RLLoginBarController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    // A guest bar: a signed-in user has no use for it.
    if (guestBar && OstraModel::sharedInstance()->currentUserInfo()) guestBar->setHidden(true);
}

// A null screen returns before the bar is touched, so the user keeps the buttons when a screen
// could not be made.
void RLLoginBarController::presentHidingBar(const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen) return;
    if (auto visible = OstraModel::sharedInstance()->visibleViewController())
        visible->presentViewController(screen, true);
    if (guestBar) guestBar->setHidden(true);
}

void RLLoginBarController::doLogin() { presentHidingBar(OstraUserLoginController::initWithDefaultView()); }

void RLLoginBarController::doSignup() { presentHidingBar(OstraUserRegisterViewController::initWithDefaultView()); }

void RLLoginBarController::doSinaLogin() {
    auto weibo = OstraServices::sharedInstance()->sinaweibo();
    if (weibo->isInstalled()) {
        weibo->logIn();
        return;
    }
    // The web page is made by name, with the network passed as a parameter. When no screen comes
    // back the tap does nothing and the bar stays.
    auto web = shell::makeScreen(kWebSignInScreenName, {{"snsName", "sina"}});
    if (!web) return;
    auto nav = RLNavigationController::create(web);
    nav->navigationBar()->translucent = false;
    presentHidingBar(nav);
}
