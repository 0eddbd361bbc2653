#pragma once
// The shell tests' stage: a fresh app home, the fixture server as the API,
// an active application and a phone window whose RLNavigationController
// (the app state's root navigation controller) starts with an older screen
// that has nothing to load.
#include <memory>

#include <gtest/gtest.h>

#include "app/model/OstraModel.h"
#include "app/shell/RLNavigationController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/app/shell/SampleScreens.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace shelltest {

using shellsample::Log;
using shellsample::SampleNewerScreen;
using shellsample::SampleTripsController;
using shellsample::SampleTripTable;

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        shellsample::registerSamples();
        ui::Screen::mainScreen().usePhone();
        setOstraAPIBase(api.baseUrl());
        ui::Application::sharedApplication()->launch();
        root = SampleTripsController::initWithDefaultView();
        root->alwaysLoaded = true;
        nav = RLNavigationController::create(root);
        window = ui::Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        OstraModel::sharedInstance()->rootNavigationController = nav;
        rltest::drain();
    }

    // Pushes without animation and lets the start-up steps of newer screens run.
    void push(const std::shared_ptr<ui::ViewController>& screen) {
        ASSERT_TRUE(nav->pushViewController(screen, false));
        rltest::drain();
    }
    // Pops (always animated) and lets the transition end.
    void pop() {
        ASSERT_NE(nav->popViewControllerAnimated(false), nullptr);
        rltest::advance(ui::kNavigationTransitionDuration);
    }
    // A screen loading /sample/trips/, already pushed.
    std::shared_ptr<SampleTripsController> pushTrips() {
        auto screen = SampleTripsController::initWithDefaultView();
        push(screen);
        return screen;
    }

    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<SampleTripsController> root;
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<ui::Window> window;
};

}  // namespace shelltest
