// The current-trip store against a process killed while it saves: a child
// process (this test program, running the disabled child test below) records
// and saves points in a loop, and is killed at random points; each relaunch
// must find at least the points of the last save it acknowledged, and launch
// without a damaged file.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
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
#include "tests/support/ChildProcess.h"
#include "tests/support/TempHome.h"

namespace {

constexpr const char* kHomeVariable = "RL_STORE_CHILD_HOME";
constexpr const char* kModeVariable = "RL_STORE_CHILD_MODE";
constexpr const char* kSay = "store-child: ";
constexpr uint64_t kUser = 7;

// --- The child ---------------------------------------------------------------------

void say(const std::string& line) { rltest::childSay(kSay, line); }

// Files a reader kept aside: a save was found damaged.
std::vector<std::string> keptAside(const core::fs::path& documents) {
    std::vector<std::string> found;
    for (const auto& folder : {documents, documents / "data"})
        for (const auto& name : core::listDirectory(folder))
            if (name.find(".broken-") != std::string::npos) found.push_back(name);
    return found;
}

TEST(DISABLED_StoreKillChildEntry, RecordsAndSaves) {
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
    // "loop": until killed (or a bound, should nobody kill it); "journal-loop":
    // the same with every save after the first appended to the journal.
    if (how == "journal-loop") model->localCache->setJournalFrom(0);
    for (int round = 0; round < 400; ++round) {
        for (int i = 0; i <= round % 3; ++i) add();
        if (round % 5 == 0) model->saveTripToDisk();  // the trip archive is written now and then too
        acknowledge();
    }
    std::exit(0);
}

// --- The parent ------------------------------------------------------------------------

class Child : public rltest::ChildProcess {
public:
    Child(const core::fs::path& home, const char* mode)
        : ChildProcess("DISABLED_StoreKillChildEntry.*", kSay,
                       {{kHomeVariable, home.string()}, {kModeVariable, mode}}) {}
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

void killWhileSaving(const char* mode) {
    rltest::TempHome home;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    size_t acknowledged = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Child child(home.root(), mode);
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
        // A random moment of the saves that follow: the child is a real
        // process, its time is not the loop's.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        child.kill();
        EXPECT_EQ(child.wait(), -1);
    }
    Child last(home.root(), mode);
    ASSERT_TRUE(last.started());
    auto launched = last.next();
    ASSERT_TRUE(launched);
    EXPECT_GE(numberAfter(*launched, "launched"), acknowledged);
    last.kill();
    last.wait();
    EXPECT_TRUE(keptAside(home.documents()).empty());
}

TEST(StoreKill, AKilledSaveNeverCostsAnAcknowledgedPointOrALaunch) { killWhileSaving("loop"); }

TEST(StoreKill, AKilledJournalAppendNeverCostsAnAcknowledgedPointOrALaunch) { killWhileSaving("journal-loop"); }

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
