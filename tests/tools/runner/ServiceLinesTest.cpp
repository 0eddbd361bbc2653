// A script's `service stop` and `service start`: the runner as the user runs
// it asks the test, which runs the stand-in, to take it away and bring it back
// on the same port (the tours' outages).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"
#include "tests/tools/runner/RunnerEndToEnd.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace {

class RunnerServiceLines : public ::testing::Test {
protected:
    runnertest::RunnerRun run(const std::string& text, std::vector<std::string> more = {}) {
        auto script = home.root() / "script.txt";
        std::ofstream(script) << text;
        std::vector<std::string> arguments = {"--headless", "--home",   (home.root() / "app").string(),
                                              "--api",      api.baseUrl(), "--script", script.string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return runnertest::runRunner(home.root(), arguments);
    }
    rltest::TempHome home;
    standintest::StandIn api;
};

// Each line is carried out before the script goes on: while stopped the port
// refuses a connection, once started it takes one, the same port throughout.
TEST_F(RunnerServiceLines, StopAndStartTheStandInOnItsPortInTheScriptsOrder) {
    const int port = api.server().port();
    std::mutex lock;
    std::vector<std::string> changes;
    std::vector<bool> connected;
    standintest::StandInSwitch serviceSwitch(api, [&](const std::string& change) {
        standintest::RawClient client(port);
        std::lock_guard<std::mutex> guard(lock);
        changes.push_back(change);
        connected.push_back(client.connected());
    });
    auto r = run("service stop\nservice start\nservice stop\nservice start\nquit\n",
                 {"--service-control", std::to_string(serviceSwitch.childEnd())});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(changes, (std::vector<std::string>{"stop", "start", "stop", "start"}));
    EXPECT_EQ(connected, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(api.baseUrl(), "http://127.0.0.1:" + std::to_string(port));
}

// Without anyone to ask, or when the stand-in cannot start again, the line
// fails the run with a message that says why; the lines after it do not run.
TEST_F(RunnerServiceLines, ALineNobodyCanCarryOutFailsTheRunAndSaysWhy) {
    auto alone = run("service stop\nshot never.png\n", {"--shots", home.root().string()});
    EXPECT_NE(alone.exitCode, 0);
    EXPECT_NE(alone.err.find("--service-control"), std::string::npos) << alone.err;
    EXPECT_FALSE(std::filesystem::exists(home.root() / "never.png"));

    // Something else takes the port while the stand-in is away.
    const int port = api.server().port();
    int squatter = -1;
    standintest::StandInSwitch serviceSwitch(api, [&](const std::string& change) {
        if (change != "stop") return;
        squatter = ::socket(AF_INET, SOCK_STREAM, 0);
        // The app's closed connections may keep the port waiting a while.
        const int yes = 1;
        ::setsockopt(squatter, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(squatter, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(squatter, 1) != 0)
            ADD_FAILURE() << "the port " << port << " could not be taken";
    });
    auto blocked = run("service stop\nservice start\nshot never.png\n",
                       {"--service-control", std::to_string(serviceSwitch.childEnd()), "--shots", home.root().string()});
    EXPECT_NE(blocked.exitCode, 0);
    EXPECT_NE(blocked.err.find("service start"), std::string::npos) << blocked.err;
    EXPECT_FALSE(std::filesystem::exists(home.root() / "never.png"));
    if (squatter >= 0) ::close(squatter);
}

}  // namespace
