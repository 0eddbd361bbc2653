// The tablet benchmarks' stage: a 1024 x 768 tablet window with the shell and
// tablet classes registered, the web API pointed at nothing (a screen's own
// first load fails at once and is left behind before timing).
#pragma once

#include <memory>

#include "app/net/OstraAPIBase.h"
#include "app/pad/PadStoryboards.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"

namespace rlbench {

inline std::shared_ptr<ui::Window> padWindow() {
    ui::Screen::mainScreen().usePad();
    setOstraAPIBase(rltest::kNoServer);
    ui::Application::sharedApplication()->launch();
    shell::registerShellClasses();
    pad::registerPadClasses();
    auto window = ui::Window::create();
    window->setRootViewController(RLNavigationController::create(ui::ViewController::create()));
    window->makeKeyAndVisible();
    return window;
}

}  // namespace rlbench
