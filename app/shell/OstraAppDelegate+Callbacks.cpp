// The app delegate's second half: URLs from other apps, WeChat's answers,
// pushes while running, the status-bar text window, the status-bar tap and
// the user-name change view.
#include <algorithm>
#include <cmath>

#include "app/net/OstraAppKeys.h"
#include "app/net/OstraServicesHooks.h"
#include "app/shell/AppNotifications.h"
#include "app/shell/OstraAppDelegate.h"
#include "app/shell/ShellHooks.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Url.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/outside/QQ.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBarTextWindow.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kStatusBarHeight = 20;
// The spinner's leftmost position: short texts leave it here, so it does not jump about while a
// brief text changes.
constexpr double kSpinnerMinimumX = 152;
constexpr double kNameViewFadeSeconds = 0.25;
// Above the first launch's guides on the window (they sit at 10): the name
// must be chosen or the step closed before anything else is touched.
constexpr double kNameViewZPosition = 999;

}  // namespace

// ---- URLs ----

bool OstraAppDelegate::urlHasScheme(const std::string& url, const std::string& scheme) {
    // Text that does not parse as a URL matches no scheme and gives false.
    auto parsed = core::Url::fromString(url);
    return parsed && parsed->isScheme(scheme);
}

bool OstraAppDelegate::applicationOpenURL(ui::Application& app, const std::string& url,
                                          const std::string& sourceApplication, const ui::Value& annotation) {
    (void)app, (void)sourceApplication, (void)annotation;
    // The source application and annotation play no part; the URL's scheme alone decides who gets
    // it.
    return dispatchURL(url);
}

// Gives true when a service or the router took the URL. Unparsable text, an empty scheme and an
// unknown scheme all give false.
bool OstraAppDelegate::dispatchURL(const std::string& url) {
    RL_ASSERT_MAIN_THREAD();
    auto parsed = core::Url::fromString(url);
    if (!parsed || parsed->scheme().empty()) return false;
    // Each service answers on its own scheme; the app's own links come last.
    if (parsed->isScheme(kOstraWeChatAppId))
        return outside::WXApi::handleOpenURL(*parsed, std::static_pointer_cast<OstraAppDelegate>(shared_from_this()));
    auto& hub = OstraServicesHooks::shared();
    // An unfilled slot counts as not handled: the test before the call keeps an empty
    // std::function from being invoked, which would throw.
    if (parsed->isScheme(kOstraTencentWeiboScheme)) return hub.handleTencentWeiboURL && hub.handleTencentWeiboURL(url);
    if (parsed->isScheme(kOstraSinaWeiboScheme)) return hub.handleSinaWeiboURL && hub.handleSinaWeiboURL(url);
    // Sign-on and sharing use the same QQ scheme. The sharing interface sees the URL only if the
    // sign-on side returns false.
    if (parsed->isScheme(kOstraQQScheme))
        return outside::TencentOAuth::handleOpenURL(*parsed) || outside::QQApiInterface::handleOpenURL(*parsed);
    if (parsed->isScheme(kOstraURLScheme)) return ShellHooks::shared().routerOpenURL(url);
    return false;
}

// The delegate passed to WXApi in dispatchURL gets its answers here. The concrete type picks the
// path: payments go to the shell's hook, shares become a notification, and other responses are
// ignored.
void OstraAppDelegate::onResp(const outside::BaseResp& resp) {
    if (auto* pay = dynamic_cast<const outside::PayResp*>(&resp)) {
        ShellHooks::shared().payResponse(*pay);
        return;
    }
    if (auto* sent = dynamic_cast<const outside::SendMessageToWXResp*>(&resp)) {
        // The response arrives by reference, so observers get a shared copy that they may keep
        // after this call returns.
        auto copy = std::make_shared<outside::SendMessageToWXResp>(*sent);
        core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_SHARE_RESULT, copy,
                                                        core::UserInfo(Json{{"type", "weixin"}}));
    }
}

void OstraAppDelegate::applicationDidReceiveRemoteNotification(ui::Application& app, const Json& userInfo) {
    (void)app;
    ShellHooks::shared().routerHandleNotification(userInfo);
}

// ---- The status-bar text window ----

void OstraAppDelegate::buildStatusBarWindow() {
    // The text methods do nothing until this window exists, so it has to be built before the first
    // text is to appear.
    statusBarWindow = ui::Window::create(ui::Rect(0, 0, 320, kStatusBarHeight));
    statusBarWindow->windowLevel = ui::WindowLevelStatusBar;
    // Before 7.0 the label starts 3 points in and is 317 wide, so its right edge still ends at
    // 320.
    bool before7 = core::Device::compareSystemVersion("7.0") < 0;
    statusBarLabel =
        ui::Label::create(before7 ? ui::Rect(3, 0, 317, kStatusBarHeight) : ui::Rect(0, 0, 320, kStatusBarHeight));
    statusBarLabel->setFont(gfx::Font::systemFontOfSize(12));
    statusBarLabel->setBackgroundColor(ui::Color::black());
    statusBarLabel->textColor = ui::Color::white();
    statusBarLabel->textAlignment = gfx::TextAlignment::Left;
    auto spinner = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::White);
    spinner->setFrame(ui::Rect(144, 0, 20, 20));
    spinner->startAnimating();
    statusBarWindow->addSubview(statusBarLabel);
    statusBarWindow->addSubview(spinner);
    // Held weakly, as the window's subview list keeps the spinner alive; showStatusBarText locks
    // it before use.
    statusBarIndicator = spinner;
    // The commands' progress texts come here too.
    std::weak_ptr<OstraAppDelegate> weak = std::static_pointer_cast<OstraAppDelegate>(shared_from_this());
    // The presenter sits in a shared object, so it holds the delegate weakly and does not extend
    // its life. A missing text hides the window, while an empty string still shows it.
    ui::StatusBarTextWindow::shared().setPresenter([weak](const std::optional<std::string>& text) {
        auto self = weak.lock();
        if (!self) return;
        if (text)
            self->displayTextInStatusBar(*text);
        else
            self->hideTextInStatusBar();
    });
}

void OstraAppDelegate::displayTextInStatusBar(const std::optional<std::string>& text) {
    std::weak_ptr<OstraAppDelegate> weak = std::static_pointer_cast<OstraAppDelegate>(shared_from_this());
    // The window is touched in a later turn of the main loop, not inside this call. The text is
    // captured by value and the delegate weakly, since either could be gone by then.
    core::dispatchMain([weak, text] {
        auto self = weak.lock();
        // A missing text is shown as an empty one here; it does not hide the window.
        if (self) self->showStatusBarText(text.value_or(""));
    });
}

void OstraAppDelegate::showStatusBarText(const std::string& text) {
    if (!statusBarWindow || !statusBarLabel) return;
    statusBarLabel->setText(text);
    double width = text.empty() ? 0 : gfx::TextMeasurer::current().lineWidth(text, *statusBarLabel->font());
    if (auto spinner = statusBarIndicator.lock()) {
        // The spinner sits 10 points after the text but never left of 152: a text 100 wide gives
        // 110 and so 152, one 200 wide gives 210.
        spinner->setFrame(ui::Rect(std::max(width + 10, kSpinnerMinimumX), 0, 20, 20));
        spinner->setTransform(ui::AffineTransform::scale(0.75, 0.75));
    }
    statusBarWindow->show();
}

void OstraAppDelegate::hideTextInStatusBar() {
    std::weak_ptr<OstraAppDelegate> weak = std::static_pointer_cast<OstraAppDelegate>(shared_from_this());
    // Hiding is deferred through dispatchMain just as showing is, so neither overtakes the other
    // by running directly.
    core::dispatchMain([weak] {
        auto self = weak.lock();
        if (!self || !self->statusBarWindow) return;
        self->statusBarLabel->setText("");
        self->statusBarWindow->hide();
    });
}

void OstraAppDelegate::setAccuProgressCount(int64_t done, int64_t total) {
    // The localized format receives the done count first and the total second, both as 64-bit
    // integers.
    displayTextInStatusBar(core::format(core::localized("TRIP_DOWNLOAD_PROGRESS_NUMBER"), done, total));
}

// Sizes come in bytes and reach the localized format as doubles, so 2500000 is passed as 2.5.
void OstraAppDelegate::setAccuReceivedSize(int64_t received, int64_t total) {
    // Decimal megabytes.
    displayTextInStatusBar(core::format(core::localized("ROUTE_DOWNLOAD_PROGRESS_SIZE"),
                                        static_cast<double>(received) / 1000000.0,
                                        static_cast<double>(total) / 1000000.0));
}

void OstraAppDelegate::willChangeStatusBarOrientation(ui::InterfaceOrientation orientation) {
    if (!statusBarWindow) return;
    // Rotates first, reads where the frame's top landed, then adds a shift that brings it to 0. A
    // 320 by 20 window turned about its centre at (160, 10) has its top at 10 - 160 = -150, so it
    // moves down by 150.
    auto turned = [&](double radians) {
        statusBarWindow->setTransform(ui::AffineTransform::rotation(radians));
        double y = statusBarWindow->frame().y();
        statusBarWindow->setTransform(
            ui::AffineTransform::rotation(radians).concat(ui::AffineTransform::translation(0, -y)));
    };
    switch (orientation) {
    case ui::InterfaceOrientation::Portrait:
        statusBarWindow->setTransform(ui::AffineTransform::identity());
        break;
    case ui::InterfaceOrientation::PortraitUpsideDown:
        // A half turn covers the same rectangle, so no shift is needed as in the landscape cases.
        statusBarWindow->setTransform(ui::AffineTransform::rotation(-M_PI));
        break;
    case ui::InterfaceOrientation::LandscapeRight:
        turned(M_PI / 2);
        break;
    case ui::InterfaceOrientation::LandscapeLeft:
        turned(-M_PI / 2);
        break;
    default:
        break;
    }
}

void OstraAppDelegate::willChangeStatusBarFrame(const ui::Rect& frame) {
    if (statusBarWindow) statusBarWindow->setFrame(frame);
}

void OstraAppDelegate::applicationDidChangeStatusBarOrientation(ui::Application& app, ui::InterfaceOrientation old) {
    (void)old;
    // The callback supplies the old orientation, so the current one is read from the application.
    willChangeStatusBarOrientation(app.statusBarOrientation());
}

void OstraAppDelegate::applicationDidChangeStatusBarFrame(ui::Application& app, const ui::Rect& oldFrame) {
    (void)oldFrame;
    ui::Rect frame = app.statusBarFrame();
    // An empty frame is skipped, so the text window keeps its last usable size.
    if (!frame.isEmpty()) willChangeStatusBarFrame(frame);
}

// ---- The status-bar tap ----

void OstraAppDelegate::touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event* event) {
    ui::ApplicationDelegate::touchesBegan(touches, event);
    // The event's full list of touches is preferred; the passed ones serve when there is no event.
    // Only the first touch is examined.
    const std::vector<ui::Touch>& all = event ? event->touches : touches;
    if (all.empty()) return;
    const ui::Touch& touch = all.front();
    ui::Point at = touch.windowLocation;
    // Converted to the main window's coordinates when there is one, since the strip is measured
    // from that window's top.
    if (auto mainWindow = window()) at = touch.locationInView(mainWindow);
    // Both bounds are exclusive: a touch at 19.5 counts, one at exactly 0 or 20 does not.
    if (at.y > 0 && at.y < kStatusBarHeight) statusBarTouchedAction();
}

void OstraAppDelegate::statusBarTouchedAction() {
    core::NotificationCenter::defaultCenter()->post(V_StatusBar_Tapped_Notification);
}

// ---- The user-name change view ----

void OstraAppDelegate::showUpdateNameView(bool show) {
    RL_ASSERT_MAIN_THREAD();
    auto mainWindow = window();
    if (!updateNameVC || !mainWindow) return;
    auto nameView = updateNameVC->view();
    // The view goes straight onto the window, outside any container: its
    // appearance is passed on by hand so that the screen counts as shown.
    std::weak_ptr<ui::ViewController> weakScreen = updateNameVC;
    if (show) {
        // Made transparent before it joins the window, so it does not flash at full strength ahead
        // of the fade.
        nameView->setAlpha(0);
        nameView->layer()->zPosition = kNameViewZPosition;
        // Opens the transition that the completion block closes with endAppearanceTransition; the
        // two must stay paired.
        updateNameVC->beginAppearanceTransition(true, true);
        mainWindow->addSubview(nameView);
        ui::View::animate(
            kNameViewFadeSeconds, [nameView] { nameView->setAlpha(1); },
            [weakScreen](bool) {
                auto screen = weakScreen.lock();
                if (!screen) return;
                screen->endAppearanceTransition();
                // The text field is looked up by its key "name". If the key yields no text field,
                // the screen still appears, just without the keyboard focus.
                auto field = ui::ClassRegistry::shared().valueForKey(screen, "name");
                if (auto text = field ? field->object<ui::TextField>() : nullptr) (void)text->becomeFirstResponder();
            });
    } else {
        updateNameVC->beginAppearanceTransition(false, true);
        ui::View::animate(
            kNameViewFadeSeconds, [nameView] { nameView->setAlpha(0); },
            [nameView, weakScreen](bool) {
                // The block holds the view itself, so it is removed even if its controller has
                // gone; the controller is held weakly and told only if it is still there.
                nameView->removeFromSuperview();
                if (auto screen = weakScreen.lock()) screen->endAppearanceTransition();
            });
    }
}
