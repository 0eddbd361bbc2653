// A first trip recorded while the web service goes away and comes back: the
// runner as the user runs it, against a stand-in of this test's own that the
// test stops and starts again (on the same port) at the points the script
// marks with its pictures.
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "tests/support/TempHome.h"
#include "tests/tools/runner/RunnerEndToEnd.h"
#include "tests/tools/standin/StandInTestSupport.h"

using runnertest::kToTheSwissAlbum;
using runnertest::RunnerRun;

namespace {

constexpr const char* kTripName = "Lakes and rails";
constexpr const char* kLakeText = "Morning on the lake.";
constexpr const char* kCoffeeText = "Coffee under the station roof.";

// What the stand-in holds of the demo user's trip named kTripName: each
// waypoint's text, how often, and whether every one of them has its photo.
struct ServerTrip {
    bool found = false;
    std::string trips;  // the names listed, for a failure's message
    std::map<std::string, int> texts;
    std::map<std::string, bool> withPhoto;
};

ServerTrip serverTrip(const std::string& baseUrl) {
    ServerTrip out;
    standintest::Client client(baseUrl);
    // The owner reads the trip whatever its privacy.
    const auto demoUser = standintest::demoUser();
    (void)client.signIn(demoUser.name, demoUser.password);
    const uint64_t demo = demoUser.id;
    uint64_t id = 0;
    const Json list = standintest::jsonOf(client.get("users/" + std::to_string(demo) + "/trips/"));
    for (const Json& trip : core::arrayValue(list, "trips")) {
        out.trips += core::stringValue(trip, "name") + "; ";
        if (core::stringValue(trip, "name") == kTripName) id = core::toId(core::field(trip, "id"));
    }
    if (id == 0) return out;
    out.found = true;
    const Json page = standintest::jsonOf(client.get("trips/" + std::to_string(id) + "/waypoints/"));
    for (const Json& day : core::arrayValue(page, "days"))
        for (const Json& point : core::arrayValue(day, "waypoints")) {
            const std::string text = core::stringValue(point, "text");
            ++out.texts[text];
            out.withPhoto[text] = !core::stringValue(point, "photo").empty();
        }
    return out;
}

class FirstTripOutage : public ::testing::Test {
protected:
    std::filesystem::path shot(const std::string& name) const { return home.root() / "shots" / name; }
    RunnerRun run(const std::string& text, const std::function<void()>& meanwhile = nullptr) {
        auto script = home.root() / "script.txt";
        std::ofstream(script) << text;
        return runnertest::runRunner(home.root(),
                                     {"--headless", "--home", (home.root() / "app").string(), "--api", base,
                                      "--script", script.string(), "--shots", (home.root() / "shots").string()},
                                     0, nullptr, "/dev/null", meanwhile);
    }

    rltest::TempHome home;
    standintest::StandIn api;
    const std::string base = api.baseUrl();
};

// The trip is named and its first photo sent; then the service stops. A text
// written meanwhile waits on the phone and goes once the service is back, the
// photo sent before is not sent again, and the next launch sends nothing more.
TEST_F(FirstTripOutage, AStandInStoppedHalfwayLosesNothingAndGetsNothingTwice) {
    runnertest::putSampleLibraryInto(home.root() / "app");
    const std::string script =
        kToTheSwissAlbum +
        // One photo, through the photo editor to the waypoint editor, with a text.
        "tap 0/0/2/0/0\ntap 0/1/1\nwait \"Add a description\"\nwait 1\n"
        "tap \"Add a description\"\ntype \"" + std::string(kLakeText) + "\"\ntap \"Done\"\n"
        // Done on the new trip asks for its name first.
        "wait \"Start the trip\"\ntap 0/0/3\ntype \"" + kTripName + "\"\nkey return\ntap \"Start the trip\"\n"
        "wait \"Moment uploaded\"\n"
        // The editor's last two hints (its settings, the trip kept on the
        // phone) come once the trip has started: later.
        "wait \"Settings\"\ntap \"Later\"\nwait \"Got it\"\ntap \"Later\"\nwait 1\n"
        "shot stop.png\nwait 3\n"
        // Written while the service is away: it stays on the phone.
        "tap \"Write something about this moment\"\nwait \"Hotel\"\n"
        "type \"" + kCoffeeText + "\"\ntap \"Done\"\n"
        // The device knows no position: saved without one.
        "wait \"Save without it\"\ntap \"Save without it\"\nwait \"upload now\"\nwait 3\n"
        "shot start.png\nwait 3\n"
        // The upload's toast may be gone before a busy machine looks: the
        // server's record below says what arrived.
        "tap \"upload now\"\nwait 15\nquit\n";
    bool stopped = false, startedAgain = false;
    // Taken at the stop: the text written after it must not be there yet.
    ServerTrip beforeStop;
    RunnerRun r = run(script, [&] {
        if (!stopped && std::filesystem::exists(shot("stop.png"))) {
            beforeStop = serverTrip(base);
            api.stop();
            stopped = true;
        }
        if (stopped && !startedAgain && std::filesystem::exists(shot("start.png"))) {
            api.startAgain();
            startedAgain = true;
        }
    });
    ASSERT_EQ(r.exitCode, 0) << r.err << "\n" << r.out;
    ASSERT_TRUE(stopped && startedAgain);
    // Before the stop the service had the photo, and only it.
    ASSERT_TRUE(beforeStop.found) << beforeStop.trips;
    EXPECT_EQ(beforeStop.texts, (std::map<std::string, int>{{kLakeText, 1}}));

    const ServerTrip after = serverTrip(base);
    ASSERT_TRUE(after.found) << after.trips;
    EXPECT_EQ(after.texts, (std::map<std::string, int>{{kLakeText, 1}, {kCoffeeText, 1}}));
    // The photo came with its waypoint; the text has none.
    EXPECT_EQ(after.withPhoto, (std::map<std::string, bool>{{kLakeText, true}, {kCoffeeText, false}}));

    // The next launch finds nothing left to send.
    RunnerRun again = run("wait 8\nquit\n");
    ASSERT_EQ(again.exitCode, 0) << again.err << "\n" << again.out;
    EXPECT_EQ(serverTrip(base).texts, after.texts);
}

}  // namespace
