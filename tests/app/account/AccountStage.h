#pragma once
// The account screens' stage: a fresh app home, the fixture server as the
// API and web site, an active phone application and a window whose root
// navigation controller (the app state's) shows a plain screen the
// account screens are presented over. The shell's and the account
// screens' classes are registered once per process; stand-ins for the
// screens they open by name (web sign-in, browser, sign-up) record what
// they were given.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/account/AccountScreens.h"
#include "app/model/OstraModel.h"
#include "app/net/OstraAPIBase.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace accounttest {

// A screen opened by class name, keeping the values it was handed.
class RecordingScreen : public ui::ViewController {
public:
    std::string snsName;
    std::string url;
};

inline void registerOnce() {
    static bool done = [] {
        shell::registerShellClasses();
        account::registerAccountScreens();
        auto& registry = ui::ClassRegistry::shared();
#ifdef RL_ACCOUNT_WEB_ENGINE
        // The web screens themselves run here; only the browser is a stand-in.
        const std::vector<const char*> standIns = {"RLWebViewController"};
#else
        // No web engine starts in these tests.
        const std::vector<const char*> standIns = {"OstraOauthLoginViewController", "RLWebViewController"};
#endif
        for (const char* name : standIns)
            registry.registerClass<RecordingScreen, ui::ViewController>(name)
                .property("snsName", &RecordingScreen::snsName)
                .property("url", &RecordingScreen::url);
        return true;
    }();
    (void)done;
}

class AccountStage : public ::testing::Test {
protected:
    void SetUp() override {
        registerOnce();
        ui::Screen::mainScreen().usePhone();
        setOstraAPIBase(api.baseUrl());
        setOstraWebBase(api.baseUrl());
        app->launch();
        root = std::make_shared<ui::ViewController>();
        nav = RLNavigationController::create(root);
        window = ui::Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        OstraModel::sharedInstance()->rootNavigationController = nav;
        rltest::drain();
    }
    // Presents `screen` over the root screen and lets it settle.
    void present(const std::shared_ptr<ui::ViewController>& screen) {
        ASSERT_TRUE(nav->presentViewController(screen, false));
        rltest::advance(0.5);
        window->layoutIfNeeded();
    }
    static void tap(const std::shared_ptr<ui::Button>& button) {
        ASSERT_TRUE(button);
        button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        rltest::drain();
    }
    std::shared_ptr<ui::ViewController> presented() const { return nav->presentedViewController(); }
    // The screen presented over the root, or the root of a presented stack.
    template <class T>
    std::shared_ptr<T> presentedAs(std::shared_ptr<ui::ViewController> from = nullptr) const {
        auto shown = from ? from->presentedViewController() : presented();
        if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(shown))
            return stack->viewControllers().empty() ? nullptr
                                                    : std::dynamic_pointer_cast<T>(stack->viewControllers().front());
        return std::dynamic_pointer_cast<T>(shown);
    }
    static size_t alertCount() { return ui::AlertView::shownAlerts().size(); }
    // Renders the window, checks that something was drawn, and keeps the
    // picture where RL_KEEP_PNG says.
    void renderWindow(const std::string& name) {
        auto png = home.root() / name;
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        if (const char* keep = std::getenv("RL_KEEP_PNG"))
            std::filesystem::copy_file(png, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<ui::Application> app = ui::Application::sharedApplication();
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<ui::Window> window;
};

}  // namespace accounttest
