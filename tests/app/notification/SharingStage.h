#pragma once
// The share screens' stage: a fresh app home, the fixture server as API and
// web site, a phone window whose root navigation controller (the app
// state's) shows a plain screen, the shell's, account and share classes
// registered, and helpers for a signed-in user, trips, waypoints and what
// reached the fixture.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/account/AccountScreens.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraAppKeys.h"
#include "app/notification/SharingScreens.h"
#include "app/shell/OstraServices.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Device.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace sharingtest {

using Reply = rltest::ApiFixture::Reply;

inline void registerSharingOnce() {
    static bool done = [] {
        shell::registerShellClasses();
        account::registerAccountScreens();
        notification::registerSharingScreens();
        return true;
    }();
    (void)done;
}

class SharingStage : public ::testing::Test {
protected:
    void SetUp() override {
        registerSharingOnce();
        ui::Screen::mainScreen().usePhone();
        core::Device::setNetworkInterfaces(std::vector<core::InterfaceAddress>{});
        setOstraAPIBase(api.baseUrl());
        setOstraWebBase(api.baseUrl());
        app->launch();
        root = std::make_shared<ui::ViewController>();
        nav = RLNavigationController::create(root);
        window = ui::Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        OstraModel::sharedInstance()->rootNavigationController = nav;
        outside::WXApi::registerApp(kOstraWeChatAppId);
        api.on("POST", "/accounts/shared_to_wechat/", Reply::json({{"status", "ok"}}));
        rltest::drain();
    }

    std::shared_ptr<OstraUserInfo> signIn(const Json& sns = Json::object(), uint64_t id = 7) {
        auto user = OstraUserInfo::userInfoFromDict(Json{{"id", id}, {"username", "kim"}});
        user->snsSetting = sns;
        OstraModel::sharedInstance()->setCurrentUserInfo(user);
        return user;
    }
    // A trip on the server; `extra` adds or replaces fields of its answer.
    static std::shared_ptr<OstraTrip> trip(uint64_t id, Json extra = Json::object()) {
        Json dict = std::move(extra);
        dict["id"] = id;
        if (!dict.contains("name")) dict["name"] = "Coast";
        auto t = OstraTrip::travelInfoFromDict(dict);
        t->setIsCreatedInServer(true);
        return t;
    }
    // A waypoint of trip `tripId` with server id `remoteId`: a photo when
    // `photoUrl` is given, else a text.
    static std::shared_ptr<OstraWaypoint> waypoint(uint64_t tripId, uint64_t remoteId, const std::string& note,
                                                   const std::string& photoUrl = "") {
        auto w = std::make_shared<OstraWaypoint>();
        w->travelId = tripId;
        w->remoteId = remoteId;
        w->travelName = std::string("Coast");
        w->note = note;
        if (!photoUrl.empty()) {
            w->image_s = *core::Url::fromString(photoUrl);
            w->image_m = *core::Url::fromString(photoUrl);
            w->setType(OstraWaypointType::Photo);
        } else {
            w->setType(OstraWaypointType::Text);
        }
        return w;
    }
    ::testing::AssertionResult waitForRequests(const std::string& path, size_t count = 1) {
        return rltest::runUntil([&] { return api.requestCount(path) >= count; }, 10.0, path);
    }
    static bool toastShown(const std::string& text) {
        for (const auto& toast : ui::Toast::history())
            if (toast->text() == text) return true;
        return false;
    }
    static void tap(const std::shared_ptr<ui::Button>& button) {
        ASSERT_TRUE(button);
        ASSERT_TRUE(ui::sim::tap(button));
        rltest::drain();
    }
    // Renders the window, checks that something was drawn, and keeps the
    // picture where RL_KEEP_PNG says.
    void renderWindow(const std::string& name) {
        window->layoutIfNeeded();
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

}  // namespace sharingtest
