#pragma once
// Shared by the notification screens' tests: a fresh app home and fixture
// server, a phone window whose navigation stack has a plain first screen, a
// signed-in viewer, and notifications, users and answers built from short
// descriptions.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/notification/InboxClasses.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/photo/PhotoClasses.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Queues.h"
#include "platform/http/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/Fingers.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace inboxtest {

using Reply = rltest::ApiFixture::Reply;

constexpr uint64_t kViewerId = 1;
constexpr uint64_t kSenderId = 2;

inline Json userJson(uint64_t id, int relation = -1) {
    Json user = {{"id", id}, {"name", "user" + std::to_string(id)}};
    if (relation >= 0) user["relationship"] = relation;
    return user;
}

// A notification of the inbox's answer: id, type and what the type carries.
inline Json notificationJson(uint64_t id, int type, Json extra = Json::object()) {
    Json n = {{"id", id}, {"type", type}, {"date_added", 1401696000 + id * 60}, {"from_user", userJson(kSenderId)}};
    for (auto& [key, value] : extra.items()) n[key] = value;
    return n;
}

inline std::shared_ptr<OstraNotificationInfo> notification(int type, Json extra = Json::object(), uint64_t id = 7) {
    return OstraNotificationInfo::notificationFromDict(notificationJson(id, type, std::move(extra)));
}

class InboxTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<ui::ViewController> first;

    InboxTest() {
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        shell::registerShellClasses();
        registerPhotoClasses();
        registerInboxClasses();
        ui::Screen::mainScreen().usePhone(true);
        (void)ui::Application::sharedApplication()->launch(Json::object());
        window = ui::Window::create();
        window->setBackgroundColor(ui::Color::white());
        window->makeKeyAndVisible();
        first = std::make_shared<RLViewController>();
        nav = RLNavigationController::create(first);
        window->setRootViewController(nav);
        OstraModel::sharedInstance()->rootNavigationController = nav;
        OstraModel::sharedInstance()->setCurrentUserInfo(OstraUserInfo::userInfoFromDict(userJson(kViewerId)));
        rltest::drain();
    }
    // Fixtures built on this one keep what their server handlers read in
    // members that die before `api` does: the server stops first, so no
    // request the screens still send can reach a handler after that.
    void TearDown() override { api.stop(); }
    ~InboxTest() override { settle(); }

    void settle() {
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        XJImageCache::sharedImageCache()->ioQueue->waitIdle();
        core::waitGlobalIdle();
        rltest::drain();
        // Laid out as the next frame on a screen would.
        if (window) window->layoutIfNeeded();
    }

    // Until every request of the screen was answered and handed over.
    // A request leaves the list when its answer is handed over, before the
    // parse queue has read it and called the screen back: wait for that too.
    static ::testing::AssertionResult answered(const std::shared_ptr<OstraViewControllerBase>& screen) {
        auto result =
            rltest::runUntil([&] { return !screen->accessor() || screen->accessor()->transportRequests().empty(); });
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        rltest::drain();
        return result;
    }

    // Pushes `screen` and waits until it has loaded.
    template <class Screen>
    void show(const std::shared_ptr<Screen>& screen) {
        nav->pushViewController(screen, false);
        rltest::drain();
        window->layoutIfNeeded();
        EXPECT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }));
        EXPECT_TRUE(answered(screen));
        rltest::drain();
        window->layoutIfNeeded();
    }

    // Lets the transitions on screen end (pushes and pops are animated).
    static void finishTransitions() {
        rltest::drain();
        rltest::advance(1.0);
        rltest::drain();
    }
    // Pops back to the first screen.
    void leave() {
        finishTransitions();
        (void)nav->popToRootViewControllerAnimated(false);
        finishTransitions();
    }
};

}  // namespace inboxtest
