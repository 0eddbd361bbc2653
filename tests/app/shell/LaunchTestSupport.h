#pragma once
// The launch tests' stage: a fresh app home, the fixture server as the web
// API, recorders in the slots of the services hub and the router, and an
// app delegate that notes its launch steps. launch() runs the application's
// launch with options and lets the loop settle.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraModel.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraServicesHooks.h"
#include "app/shell/OstraAppDelegate.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ShellHooks.h"
#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace launchtest {

using Notes = std::vector<std::string>;

// Notes each launch step as it runs.
class NotingDelegate : public OstraAppDelegate {
public:
    std::shared_ptr<Notes> notes = std::make_shared<Notes>();
    // Runs right after the wiring (which installs the real hub's slots).
    std::function<void()> afterWiring;
    void initializeLibraries() override {
        notes->push_back("libraries");
        OstraAppDelegate::initializeLibraries();
        if (afterWiring) afterWiring();
    }
    void initializeApplication() override {
        notes->push_back("application");
        OstraAppDelegate::initializeApplication();
    }
    void initializeWindow() override {
        notes->push_back("window");
        OstraAppDelegate::initializeWindow();
    }
    void handleLaunchOptions(const Json& options) override {
        notes->push_back("options");
        OstraAppDelegate::handleLaunchOptions(options);
    }
};

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override { prepare(); }

    // The device, the web API and the recorders (again after a relaunch).
    void prepare() {
        if (pad)
            ui::Screen::mainScreen().usePad();
        else
            ui::Screen::mainScreen().usePhone();
        if (!systemVersion.empty()) core::Device::setSystemVersion(systemVersion);
        if (!languages.empty()) core::setPreferredLanguages(languages);
        setOstraAPIBase(api.baseUrl());
        installRecorders();
    }

    // Recorders in the slots of the hub and the router (the wiring of the
    // launch replaces the hub's; they go back in right after it).
    void installRecorders() {
        auto& hub = OstraServicesHooks::shared();
        hub.registerForDeviceID = [n = hubCalls] { n->push_back("registerForDeviceID"); };
        hub.fetchSplashImage = [n = hubCalls] { n->push_back("fetchSplashImage"); };
        hub.showSplashImage = [n = hubCalls] { n->push_back("showSplashImage"); };
        hub.checkNewVersion = [n = hubCalls] { n->push_back("checkNewVersion"); };
        ShellHooks::shared().routerHandleNotification = [p = pushes](const Json& payload) { p->push_back(payload); };
        ShellHooks::shared().routerOpenURL = [u = routedUrls](const std::string& url) {
            u->push_back(url);
            return true;
        };
    }

    // Registers the test's stand-in screens after the wiring, so they replace
    // the app's real ones of the same names on every launch.
    std::function<void()> standInScreens;

    // Launches with `options` (the delegate made now unless set) and settles.
    bool launch(const Json& options = Json::object()) {
        if (!delegate) delegate = std::make_shared<NotingDelegate>();
        if (!delegate->afterWiring)
            delegate->afterWiring = [this] {
                installRecorders();
                if (standInScreens) standInScreens();
            };
        app()->setDelegate(delegate);
        bool answer = app()->launch(options);
        rltest::drain();
        return answer;
    }
    // The app ends (it saves) and starts again over the same home: every
    // singleton and setting is made anew, the files stay.
    bool relaunch(const Json& options = Json::object()) {
        app()->terminate();
        core::RunLoop::main().reset();
        core::resetProcessState();
        core::AppHome::setRoot(home.root());
        prepare();
        delegate.reset();
        return launch(options);
    }
    std::shared_ptr<ui::Application> app() { return ui::Application::sharedApplication(); }
    std::shared_ptr<RootViewController> rootScreen() {
        auto nav = delegate ? delegate->navigationController : nullptr;
        if (!nav || nav->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<RootViewController>(nav->viewControllers().front());
    }
    size_t countOf(const std::string& call) const {
        return static_cast<size_t>(std::count(hubCalls->begin(), hubCalls->end(), call));
    }

    bool pad = false;
    std::string systemVersion;  // empty: the default
    std::vector<std::string> languages;  // the device's, again after a relaunch; empty: the default
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<NotingDelegate> delegate;
    std::shared_ptr<Notes> hubCalls = std::make_shared<Notes>();
    std::shared_ptr<std::vector<Json>> pushes = std::make_shared<std::vector<Json>>();
    std::shared_ptr<Notes> routedUrls = std::make_shared<Notes>();
};

}  // namespace launchtest
