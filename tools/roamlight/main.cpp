// The app runner (what `make run` starts): see Runner.h and usage().
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/model/OstraModel.h"
#include "app/shell/AppWiring.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "tools/roamlight/CheckExceptions.h"
#include "tools/roamlight/Runner.h"
#include "tools/roamlight/ScreenList.h"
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

// Script lines from stdin while the app keeps running, one after the other
// as a script runs them: a line waits until the one before it has ended
// (a `wait` lets the app run meanwhile, but never the next line).
// Shared by the reading thread and the tasks it posts, so either may outlive the other.
class InputLines : public std::enable_shared_from_this<InputLines> {
public:
    explicit InputLines(runner::Session& session) : session_(session) {}

    // From the reading thread.
    void add(std::string line) {
        {
            std::lock_guard lock(mutex_);
            lines_.push_back(std::move(line));
        }
        core::RunLoop::main().post([self = shared_from_this()] { self->drain(); });
    }
    void end() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        core::RunLoop::main().post([self = shared_from_this()] { self->drain(); });
    }

private:
    // Main loop. A drain asked for while a line runs (its wait lets posted
    // tasks run) returns at once; the running one goes on to the next line.
    void drain() {
        if (running_) return;
        running_ = true;
        while (!session_.finished()) {
            std::string line;
            {
                std::lock_guard lock(mutex_);
                if (lines_.empty()) break;
                line = std::move(lines_.front());
                lines_.pop_front();
            }
            runLine(line);
        }
        running_ = false;
        bool ended;
        {
            std::lock_guard lock(mutex_);
            ended = ended_ && lines_.empty();
        }
        if (ended || session_.finished()) core::RunLoop::main().stop();
    }

    void runLine(const std::string& line) {
        auto parsed = runner::parseLine(line, ++number_);
        if (!parsed) {
            std::cerr << parsed.error().message << "\n";
        } else {
            for (const auto& command : *parsed) {
                if (auto status = session_.run(command); !status) std::cerr << status.error().message << "\n";
                if (session_.finished()) break;
            }
        }
        if (isatty(STDIN_FILENO) && !session_.finished()) std::cout << "roamlight> " << std::flush;
    }

    runner::Session& session_;
    std::mutex mutex_;
    std::deque<std::string> lines_;
    bool ended_ = false;
    bool running_ = false;  // main loop only
    int number_ = 0;  // main loop only
};

int runFromInput(runner::Session& session) {
    bool prompt = isatty(STDIN_FILENO);
    if (prompt) {
        std::cout << "Headless (no display): type script lines, e.g. tree, tap \"Me\", shot screen.png, quit\n";
        std::cout << "roamlight> " << std::flush;
    }
    auto input = std::make_shared<InputLines>(session);
    std::thread([input] {
        std::string line;
        while (std::getline(std::cin, line)) input->add(line);
        input->end();
    }).detach();
    core::RunLoop::main().run();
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
    // The screens are known from their registrations, before anything starts.
    if (options->list || !options->openClass.empty()) shell::wireApp();
    if (!options->openClass.empty()) {
        if (auto why = runner::whyNotOpenable(options->openClass)) return fail(*why, 2);
    }
    if (!options->checkExceptions.empty()) {
        if (auto read = runner::readCheckExceptions(options->checkExceptions); !read)
            return fail(read.error().message, 2);
    }
    if (options->dryRun) return 0;
    if (options->list) {
        std::cout << runner::screenList();
        return 0;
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
    session.endChecks();
    if (code == 0 && session.checkFailed()) code = 1;
    ui::Application::sharedApplication()->terminate();
    return code;
}
