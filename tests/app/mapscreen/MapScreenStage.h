#pragma once
// The map screens' stage: a fresh app home, the fixture server as the API,
// an active phone application and a window whose RLNavigationController
// (the app state's root navigation controller) starts with a plain screen.
// The shell's and the map screens' classes are registered once per process
// (the registry and nibs outlive test resets).
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/mapscreen/MapScreens.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace mapscreentest {

inline void registerOnce() {
    static bool done = [] {
        shell::registerShellClasses();
        mapscreen::registerMapScreens();
        return true;
    }();
    (void)done;
}

class MapScreenStage : public ::testing::Test {
protected:
    void SetUp() override {
        registerOnce();
        ui::Screen::mainScreen().usePhone();
        setOstraAPIBase(api.baseUrl());
        app->launch();
        root = std::make_shared<ui::ViewController>();
        nav = RLNavigationController::create(root);
        window = ui::Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        OstraModel::sharedInstance()->rootNavigationController = nav;
        rltest::drain();
    }
    void push(const std::shared_ptr<ui::ViewController>& screen) {
        ASSERT_TRUE(nav->pushViewController(screen, false));
        rltest::drain();
        window->layoutIfNeeded();
        rltest::drain();
    }
    void signIn(uint64_t id = 4242) {
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = id;
        user->userName = "mika";
        OstraModel::sharedInstance()->setCurrentUserInfo(user);
    }
    // Where a test draws its pictures: RL_MAP_PNG_DIR to keep them for a look,
    // else the temporary home.
    std::string pngPath(const std::string& name) const {
        const char* dir = std::getenv("RL_MAP_PNG_DIR");
        return dir ? std::string(dir) + "/" + name : (home.root() / name).string();
    }

    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<ui::Application> app = ui::Application::sharedApplication();
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<ui::Window> window;
};

}  // namespace mapscreentest
