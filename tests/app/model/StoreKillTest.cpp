// The current-trip store against a process killed while it saves: a child
// process (this test program, running the disabled child test below) records
// and saves points in a loop, and is killed at random points; each relaunch
// must find at least the points of the last save it acknowledged, and launch
// without a damaged file.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "platform/core/Files.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/http/Reachability.h"
#include "tests/support/TempHome.h"

extern char** environ;

namespace {

constexpr const char* kHomeVariable = "RL_STORE_CHILD_HOME";
constexpr const char* kModeVariable = "RL_STORE_CHILD_MODE";
constexpr const char* kSay = "store-child: ";
constexpr uint64_t kUser = 7;

// --- The child ---------------------------------------------------------------------

void say(const std::string& line) {
    std::printf("%s%s\n", kSay, line.c_str());
    std::fflush(stdout);
}

// Files a reader kept aside: a save was found damaged.
std::vector<std::string> keptAside(const core::fs::path& documents) {
    std::vector<std::string> found;
    for (const auto& folder : {documents, documents / "data"})
        for (const auto& name : core::listDirectory(folder))
            if (name.find(".broken-") != std::string::npos) found.push_back(name);
    return found;
}

TEST(DISABLED_StoreChildProcess, RecordsAndSaves) {
    const char* home = std::getenv(kHomeVariable);
    const char* mode = std::getenv(kModeVariable);
    if (!home || !mode) GTEST_SKIP() << "run by StoreKill only";
    core::RunLoop::main().useVirtualClock();
    core::resetProcessState();
    core::AppHome::setRoot(home);
    setOstraAPIBase("http://127.0.0.1:9");  // nothing listens: no server is needed
    http::Reachability::setForcedStatus(http::NetworkStatus::NotReachable);

    auto model = OstraModel::sharedInstance();
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = kUser;
    model->setCurrentUserInfo(user);
    model->userDidLogin();
    auto trip = model->currentTripInfo();
    if (!trip || model->lastTripsArchiveError || !keptAside(core::AppHome::documents()).empty()) {
        say("launch failed: " + (model->lastTripsArchiveError ? model->lastTripsArchiveError->description()
                                                              : std::string("a file was kept aside")));
        std::exit(1);
    }
    say("launched " + std::to_string(trip->points.size()));

    const std::string how = mode;
    auto add = [&] {
        auto point = std::make_shared<OstraWaypoint>();
        point->setType(OstraWaypointType::Text);
        point->note = "point " + std::to_string(trip->points.size());
        point->date = core::Date(1400000000.0 + static_cast<double>(trip->points.size()));
        model->currentTripModel->addNewPoint(point, true);
    };
    auto acknowledge = [&] {
        model->localCache->waitForBackgroundSaves();
        if (auto error = model->localCache->lastWriteError()) {
            say("save failed: " + error->description());
            std::exit(1);
        }
        say("saved " + std::to_string(trip->points.size()));
    };
    if (how == "exit-mid-pause") {
        add();
        acknowledge();
        add();  // asked: waits for the end of a loop turn this process never reaches
        say("asked " + std::to_string(trip->points.size()));
        std::exit(0);
    }
    // "loop": until killed (or a bound, should nobody kill it).
    for (int round = 0; round < 400; ++round) {
        for (int i = 0; i <= round % 3; ++i) add();
        if (round % 5 == 0) model->saveTripToDisk();  // the trip archive is written now and then too
        acknowledge();
    }
    std::exit(0);
}

// --- The parent ------------------------------------------------------------------------

class Child {
public:
    Child(const core::fs::path& home, const char* mode) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::vector<std::string> args = {"/proc/self/exe", "--gtest_also_run_disabled_tests",
                                         "--gtest_filter=DISABLED_StoreChildProcess.*"};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back(std::string(kHomeVariable) + "=" + home.string());
        env.push_back(std::string(kModeVariable) + "=" + mode);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (out_ >= 0) ::close(out_);
    }
    bool started() const { return pid_ > 0 && out_ >= 0; }

    // The child's next line of its own (gtest's lines are passed over);
    // nullopt when it ended or said nothing for 30 s.
    std::optional<std::string> next() {
        for (;;) {
            auto line = readLine();
            if (!line) return std::nullopt;
            if (line->rfind(kSay, 0) == 0) return line->substr(std::string(kSay).size());
        }
    }
    void killNow() { ::kill(pid_, SIGKILL); }
    // The exit status; -1 when killed by a signal.
    int wait() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::optional<std::string> readLine() {
        for (;;) {
            if (auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 30000) <= 0) return std::nullopt;
            char chunk[4096];
            ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

size_t numberAfter(const std::string& line, const std::string& word) {
    if (line.rfind(word + " ", 0) != 0) return static_cast<size_t>(-1);
    return static_cast<size_t>(std::stoul(line.substr(word.size() + 1)));
}

// The points in the store's file of the only trip that has one.
size_t savedPoints(const core::fs::path& documents) {
    for (const auto& name : core::listDirectory(documents / "data")) {
        auto points = core::KeyedUnarchiver::unarchiveArrayOfClassWithFile<OstraWaypoint>(documents / "data" / name);
        EXPECT_TRUE(points.ok()) << name << ": " << points.error().message;
        return points.ok() ? points->size() : 0;
    }
    return 0;
}

TEST(StoreKill, AKilledSaveNeverCostsAnAcknowledgedPointOrALaunch) {
    rltest::TempHome home;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    size_t acknowledged = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Child child(home.root(), "loop");
        ASSERT_TRUE(child.started());
        auto launched = child.next();
        ASSERT_TRUE(launched) << "the child ended before it launched";
        const size_t found = numberAfter(*launched, "launched");
        ASSERT_NE(found, static_cast<size_t>(-1)) << *launched;
        EXPECT_GE(found, acknowledged) << "points of an acknowledged save were lost";
        // Killed after a random number of acknowledged saves, while the next ones run.
        const int saves = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < saves; ++i) {
            auto line = child.next();
            ASSERT_TRUE(line) << "the child stopped saving";
            const size_t saved = numberAfter(*line, "saved");
            ASSERT_NE(saved, static_cast<size_t>(-1)) << *line;
            acknowledged = saved;
        }
        child.killNow();
        EXPECT_EQ(child.wait(), -1);
    }
    Child last(home.root(), "loop");
    ASSERT_TRUE(last.started());
    auto launched = last.next();
    ASSERT_TRUE(launched);
    EXPECT_GE(numberAfter(*launched, "launched"), acknowledged);
    last.killNow();
    last.wait();
    EXPECT_TRUE(keptAside(home.documents()).empty());
}

TEST(StoreKill, AProcessEndingWhileASaveWaitsStillSavesIt) {
    rltest::TempHome home;
    Child child(home.root(), "exit-mid-pause");
    ASSERT_TRUE(child.started());
    std::optional<std::string> line;
    size_t asked = 0;
    while ((line = child.next()))
        if (numberAfter(*line, "asked") != static_cast<size_t>(-1)) asked = numberAfter(*line, "asked");
    EXPECT_EQ(child.wait(), 0);
    ASSERT_EQ(asked, 2u);
    EXPECT_EQ(savedPoints(home.documents()), asked);
}

}  // namespace
