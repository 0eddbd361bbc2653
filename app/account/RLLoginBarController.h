#pragma once
// A guest bar for signed-out users: sign in, sign up, and sign in with Sina
// Weibo. Signing in or up presents that screen over the visible screen and
// hides the bar; the Sina Weibo button signs on through the Weibo app when
// it is installed (the bar stays, the app takes over) and otherwise
// presents the web sign-in and hides the bar. A signed-in user never sees
// it: it hides when it appears for one. No screen of the app shows the bar
// yet; the runner can open it.
//
// Main loop only. Made by initWithDefaultView (nib "RLLoginBarView").
#include <memory>
#include <string>

#include "app/shell/OstraViewControllerBase.h"

namespace ui {
class Button;
}

class RLLoginBarController : public OstraViewControllerBase {
public:
    static constexpr const char* kClassName = "RLLoginBarController";
    static constexpr const char* kNibName = "RLLoginBarView";
    static constexpr double kBarHeight = 60;

    static std::shared_ptr<RLLoginBarController> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::View> guestBar;
    std::shared_ptr<ui::Button> loginBtn;
    std::shared_ptr<ui::Button> signupBtn;
    std::shared_ptr<ui::Button> sinaBtn;

    void doLogin();
    void doSignup();
    void doSinaLogin();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // Presents `screen` (animated) from the app state's visible screen and
    // hides the bar; nothing for nullptr.
    void presentHidingBar(const std::shared_ptr<ui::ViewController>& screen);
};
