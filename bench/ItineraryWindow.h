// The stage of the itinerary screens' benchmarks: a fresh home, the app's
// screen classes registered, an active phone application and a shown
// window whose navigation controller starts with a plain screen. Answers are
// handed to the screens; nothing is fetched.
#pragma once

#include <memory>

#include "app/itineraryscreen/ItineraryScreens.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/TripClasses.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/TempHome.h"

namespace rlbench {

struct ItineraryWindow {
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<RLNavigationController> nav;

    ItineraryWindow() {
        core::RunLoop::main().useVirtualClock(1400000000);
        shell::registerShellClasses();
        registerTripClasses();
        itineraryscreen::registerItineraryScreens();
        ui::Screen::mainScreen().usePhone();
        ui::Application::sharedApplication()->launch();
        nav = RLNavigationController::create(ui::ViewController::create());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
};

}  // namespace rlbench
