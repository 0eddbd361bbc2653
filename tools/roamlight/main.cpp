// The app runner (what `make run` starts): see Runner.h and usage().
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/model/OstraModel.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "tools/roamlight/Runner.h"
#include "tools/roamlight/Script.h"
#include "tools/roamlight/SdlFrontend.h"

namespace {

int fail(const std::string& message, int code) {
    std::cerr << "roamlight: " << message << "\n";
    return code;
}

// Ctrl-C and termination end the run the way quitting does (the app saves).
void watchSignals() {
    static sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([] {
        int received = 0;
        if (sigwait(&signals, &received) != 0) return;
        runner::requestStop();
        core::RunLoop::main().post([] { core::RunLoop::main().stop(); });
    }).detach();
}

// Script lines from stdin while the app keeps running.
int runFromInput(runner::Session& session) {
    bool prompt = isatty(STDIN_FILENO);
    if (prompt) std::cout << "Headless (no display): type script lines, e.g. tree, tap \"Me\", shot screen.png, quit\n";
    auto& loop = core::RunLoop::main();
    runner::Session* target = &session;
    std::thread([prompt, target] {
        std::string line;
        int number = 0;
        if (prompt) std::cout << "roamlight> " << std::flush;
        while (std::getline(std::cin, line)) {
            ++number;
            core::RunLoop::main().post([target, line, number] {
                auto parsed = runner::parseLine(line, number);
                if (!parsed)
                    std::cerr << parsed.error().message << "\n";
                else
                    for (const auto& command : *parsed) {
                        if (auto status = target->run(command); !status) std::cerr << status.error().message << "\n";
                        if (target->finished()) core::RunLoop::main().stop();
                    }
            });
            if (prompt) core::RunLoop::main().post([] { std::cout << "roamlight> " << std::flush; });
        }
        core::RunLoop::main().post([] { core::RunLoop::main().stop(); });
    }).detach();
    loop.run();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto options = runner::parseArguments(arguments);
    if (!options) {
        std::cerr << runner::usage();
        return fail(options.error().message, 2);
    }
    if (options->help) {
        std::cout << runner::usage();
        return 0;
    }
    std::vector<runner::Command> script;
    if (!options->script.empty()) {
        std::ifstream in(options->script);
        if (!in) return fail("cannot read the script " + options->script.string(), 2);
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = runner::parseScript(text.str());
        if (!parsed) return fail(options->script.string() + ": " + parsed.error().message, 2);
        script = std::move(*parsed);
    }
    if (options->timeLaunch && options->bare) {
        // The baseline: the platform's application alone.
        ui::Application::sharedApplication()->launch();
        std::cout << "launched" << std::endl;
        return 0;
    }
    watchSignals();

    runner::Session session(*options, std::cout);
    if (auto status = session.start(); !status) return fail(status.error().message, 1);
    if (options->timeLaunch) {
        // The root screen appears during the launch itself (on the phone).
        auto model = OstraModel::existingInstance();
        auto nav = model ? model->rootNavigationController : nullptr;
        bool shown = nav && !nav->viewControllers().empty() && nav->viewControllers().front()->isViewLoaded();
        if (!shown) return fail("the launch put no root screen on view", 1);
        std::cout << "launched" << std::endl;
        return 0;
    }

    int code = 0;
    if (auto status = session.runAll(script); !status) code = fail(status.error().message, 1);
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    bool window = options->window.value_or(display);
    if (code == 0 && !session.finished()) {
        if (window) {
            if (auto status = runner::runWindow(session); !status) code = fail(status.error().message, 1);
        } else if (options->script.empty()) {
            code = runFromInput(session);
        }
    }
    ui::Application::sharedApplication()->terminate();
    return code;
}
