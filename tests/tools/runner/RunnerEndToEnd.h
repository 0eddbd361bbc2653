#pragma once
// The runner program run as the user runs it, headless, with a script,
// against the stand-in web API started in the test process on a free port:
// the fixture the runner's end-to-end suites share.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/CopyWithTimes.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Server.h"
#include "tools/roamlight-api/Store.h"

extern char** environ;

namespace runnertest {

inline constexpr int kRunnerHang = 600;  // seconds

struct RunnerRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the runner with `arguments`, its output into files and `input` as
// its standard input; sent `signal` once `until` holds (checked every 20 ms).
// The wait ends with the runner: a sanitized run on a busy machine can take
// minutes. Only a run past kRunnerHang is killed, and that fails the test. `meanwhile` runs every 20 ms while it runs
// (a test acting beside the app: the stand-in stopped and started again).
inline RunnerRun runRunner(const std::filesystem::path& folder, std::vector<std::string> arguments, int signal = 0,
                    const std::function<bool()>& until = nullptr, const std::filesystem::path& input = "/dev/null",
                    const std::function<void()>& meanwhile = nullptr) {
    std::vector<std::string> all = {RL_RUNNER_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto outPath = folder / "stdout.txt", errPath = folder / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    RunnerRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        run.err = "could not start the runner";
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunnerHang);
    int status = 0;
    bool signalled = false;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (meanwhile) meanwhile();
        if (signal && !signalled && until && until()) {
            kill(pid, signal);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the runner was still running " << kRunnerHang << " s after its start: a hang; killed";
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

// The drawn sample albums in the photo library of the app home `app`, as
// `make run` puts them there (with their times: the albums list photos by date).
inline void putSampleLibraryInto(const std::filesystem::path& app) {
    const std::error_code error = rltest::copyWithTimes(RL_SAMPLE_LIBRARY_DIR, app / "Pictures");
    ASSERT_FALSE(error) << error.message();
}

// From the first launch's tour to the trip editor, signed in as the demo user.
// A new home's first launch: through the first-run tutorial; the start
// overlay comes up over the tabs.
inline const std::string kThroughTheTutorial = "wait 1\nswipe left\nswipe left\nswipe left\ntap \"Start\"\nwait \"New\"\n";
inline const std::string kSignInScript = kThroughTheTutorial +
                                  "tap \"Start a trip\"\nwait \"Sign in\"\n"
                                  "tap \"User name or e-mail\"\ntype \"demo\"\ntap \"Password\"\ntype \"roamlight\"\n"
                                  "tap \"Sign in\"\n"
                                  // The guide to users to follow comes first and goes by its back
                                  // button; the demo user's unfinished trip is offered after it,
                                  // before a new one starts.
                                  "wait \"Follow your friends\"\ntap \"back\"\n"
                                  "wait \"Not now\"\ntap \"Not now\"\nwait \"Record track\"\n";
// Signed in, in the trip editor: its first-photo hint's "Add a photo" offers
// the library (no other hint comes over the sheet), whose Switzerland album's
// grid shows; its Done is the bar's right button (0/1/1).
inline const std::string kToTheSwissAlbum = kSignInScript +
                                            "wait \"Add a photo\"\ntap \"Add a photo\"\n"
                                            "wait 1\ntap \"Choose from library\"\nwait \"Switzerland (9)\"\n"
                                            "tap \"Switzerland (9)\"\nwait 1\n";

class RunnerEndToEnd : public ::testing::Test {
protected:
    // One seeded stand-in for the suite: no test changes its data.
    static void SetUpTestSuite() {
        try {
            api = new standintest::StandIn();
            server = &api->server();
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
    }
    static void TearDownTestSuite() {
        server = nullptr;
        delete api;
        api = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server); }
    // The id of the demo user's seeded Swiss trip, "" when it is missing.
    static std::string swissTripId() {
        standintest::Client client(server->baseUrl());
        Json trips = standintest::jsonOf(client.get("users/1/trips/"));
        for (const Json& trip : core::arrayValue(trips, "trips"))
            if (core::stringValue(trip, "name") == "Swiss rails and lakes")
                return std::to_string(core::toId(core::field(trip, "id")));
        return "";
    }
    std::filesystem::path script(const std::string& text) {
        auto path = home.root() / "script.txt";
        std::ofstream(path) << text;
        return path;
    }
    RunnerRun run(const std::string& text, std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {
            "--headless",          "--home",  (home.root() / "app").string(),  "--api", server->baseUrl(), "--script",
            script(text).string(), "--shots", (home.root() / "shots").string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return runRunner(home.root(), arguments);
    }
    // The same lines piped into the runner's standard input, all at once.
    RunnerRun runPiped(const std::string& text) {
        auto input = home.root() / "input.txt";
        std::ofstream(input) << text;
        return runRunner(home.root(),
                         {"--headless", "--home", (home.root() / "app").string(), "--api", server->baseUrl(), "--shots",
                          (home.root() / "shots").string()},
                         0, nullptr, input);
    }
    void putSampleLibrary() { putSampleLibraryInto(home.root() / "app"); }
    // Damages the preferences a launch left, as a full disk would: the next
    // launch keeps them aside and tells the user in an alert.
    void damagePreferences() {
        auto file = home.root() / "app/Library/Preferences/roamlight.json";
        ASSERT_TRUE(std::filesystem::exists(file));
        std::ofstream(file, std::ios::trunc) << "{\"currentuser\": {\"$data\": \"YnBs";
    }

    rltest::TempHome home;
    static inline standintest::StandIn* api = nullptr;
    static inline standin::Server* server = nullptr;
};

}  // namespace runnertest
