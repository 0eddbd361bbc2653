#pragma once
// The tablet tests' stage: a fresh app home, the fixture server as the API
// and web host, a 1024 x 768 landscape tablet window whose outer
// RLNavigationController holds the tablet root, the tablet classes
// registered, and stand-ins for the screens other work builds (the trip
// page, the hot-trips grid), which keep the keys they get.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/account/AccountScreens.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadRootTabBarController.h"
#include "app/pad/RLPadTabBar.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Queues.h"
#include "platform/http/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/app/shell/FakeScreens.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace padtest {

using Reply = rltest::ApiFixture::Reply;
using fakescreens::FakeScreen;
using fakescreens::FakeScreenBase;

// Stand-ins of the screens other work builds, by their scene names.
using TripPageStandIn = FakeScreen<70>;
using HotTripsStandIn = FakeScreen<72>;

inline Json userJson(uint64_t id, const std::string& name, int relation = 1) {
    return {{"id", id}, {"name", name}, {"relationship", relation}, {"followers_count", 43}, {"followings_count", 7}};
}

class PadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Screen::mainScreen().usePad();
        setOstraAPIBase(api.baseUrl());
        setOstraWebBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        ui::Application::sharedApplication()->launch();
        shell::registerShellClasses();
        account::registerAccountScreens();
        pad::registerPadClasses();
        fakescreens::registerStandIn<TripPageStandIn>(pad::kTripPageScene);
        fakescreens::registerStandIn<HotTripsStandIn>(pad::kHotTripsScene);
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        XJImageCache::sharedImageCache()->ioQueue->waitIdle();
        core::waitGlobalIdle();
        rltest::drain();
        http::Reachability::setForcedStatus(std::nullopt);
        // A request still under way (a search the test left) must not reach
        // a test's answers once its members are gone: the server stops while they live.
        api.stop();
    }

    // The tablet root in the window's outer stack, started.
    std::shared_ptr<RLPadRootTabBarController> startRoot() {
        root = pad::makeScreen<RLPadRootTabBarController>();
        if (!root) {
            ADD_FAILURE() << "the root scene";
            return nullptr;
        }
        nav = RLNavigationController::create(root);
        window->setRootViewController(nav);
        OstraModel::sharedInstance()->rootNavigationController = nav;
        rltest::drain();
        window->layoutIfNeeded();
        return root;
    }
    // A screen pushed on the outer stack without animation, started.
    void push(const std::shared_ptr<ui::ViewController>& screen) {
        if (!nav) {
            nav = RLNavigationController::create(screen);
            window->setRootViewController(nav);
            OstraModel::sharedInstance()->rootNavigationController = nav;
        } else {
            ASSERT_TRUE(nav->pushViewController(screen, false));
        }
        rltest::drain();
        window->layoutIfNeeded();
    }
    std::shared_ptr<OstraUserInfo> signIn(uint64_t id = 1, const std::string& name = "demo") {
        OstraModel::sharedInstance()->setCurrentUserInfo(OstraUserInfo::userInfoFromDict(userJson(id, name, 5)));
        return OstraModel::sharedInstance()->currentUserInfo();
    }
    std::shared_ptr<RLPadRootTabBar> bar() const {
        return root ? std::dynamic_pointer_cast<RLPadRootTabBar>(root->tabBar.lock()) : nullptr;
    }
    // A finger on the tab button (the bar acts on touch-down), lifted.
    void touchTab(int index) {
        auto b = bar();
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isValidIndex(index));
        ASSERT_TRUE(ui::sim::tap(b->items[static_cast<size_t>(index)])) << "tab " << index << " takes the finger";
        rltest::drain();
    }
    // Renders `view` to `name` in the home, checks something was drawn, and
    // keeps a copy where RL_KEEP_PNG says.
    void renderPng(const std::shared_ptr<ui::View>& view, const std::string& name) {
        const auto png = home.root() / name;
        ASSERT_TRUE(ui::renderToPng(view, png).ok());
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        if (const char* keep = std::getenv("RL_KEEP_PNG"))
            std::filesystem::copy_file(png, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // Lets slides, fades and delayed selections end, and lays the window out
    // as the next frame on a screen would.
    void settle(double seconds = 0.3) {
        rltest::advance(seconds);
        rltest::drain();
        if (window) window->layoutIfNeeded();
    }

    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RLPadRootTabBarController> root;
    std::shared_ptr<RLNavigationController> nav;
};

}  // namespace padtest
