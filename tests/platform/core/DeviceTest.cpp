/*
 * Checks what Device reports about the machine, where a figure is a default, a live one or a value
 * set by the test. The tests set a value through a static setter, read it back, and in places
 * clear it with nullopt or resetProcessState() to see the earlier source return. Memory and page
 * figures vary with the host, so the live ones are checked only for sane relations. The last two
 * tests cover unique strings and the process id, across threads and across a fork.
 */
#include <arpa/inet.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Device.h"
#include "platform/core/Reset.h"
#include "platform/core/Reset.h"
#include "tests/support/TempHome.h"

using core::Device;
using core::Idiom;
using core::InterfaceAddress;
using core::ScreenSize;

class DeviceTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(DeviceTest, DefaultsAreAPhoneOnSevenPointOne) {
    EXPECT_EQ(Device::idiom(), Idiom::Phone);
    EXPECT_FALSE(Device::isPad());
    EXPECT_EQ(Device::model(), "iPhone");
    EXPECT_EQ(Device::screenSize(), (ScreenSize{320, 568}));
    EXPECT_EQ(Device::screenScale(), 2.0);
    EXPECT_EQ(Device::systemName(), "iPhone OS");
    EXPECT_EQ(Device::systemVersion(), "7.1");
    // The default machine name is the host's own from uname, unlike the fixed model and system
    // strings above.
    utsname u{};
    ASSERT_EQ(::uname(&u), 0);
    EXPECT_EQ(Device::machineName(), std::string(u.machine));
}

TEST_F(DeviceTest, IdiomPicksItsScreenUnlessOneWasSet) {
    Device::setIdiom(Idiom::Pad);
    EXPECT_TRUE(Device::isPad());
    EXPECT_EQ(Device::model(), "iPad");
    EXPECT_EQ(Device::screenSize(), (ScreenSize{1024, 768}));

    Device::setIdiom(Idiom::Phone);
    Device::setScreenSize({320, 480});
    EXPECT_EQ(Device::screenSize(), (ScreenSize{320, 480}));
    Device::setIdiom(Idiom::Pad);  // an explicit screen stays
    EXPECT_EQ(Device::screenSize(), (ScreenSize{320, 480}));

    Device::setScreenScale(1);
    EXPECT_EQ(Device::screenScale(), 1.0);
    Device::setScreenScale(0);  // nonsense scale falls back to 1
    EXPECT_EQ(Device::screenScale(), 1.0);
}

// The set version is the left side: 10.0 against 8.0 is 1, though as text "10" sorts before "8".
// An extra part counts as higher, so 8.0.2 beats 8.0.
TEST_F(DeviceTest, SystemVersionComparesNumerically) {
    struct Case { const char* version; const char* other; int order; };
    const std::vector<Case> cases = {
        {"7.1", "8.0", -1}, {"8.0.2", "8.0", 1}, {"10.0", "8.0", 1}, {"6.0", "6.0", 0}, {"5.1.1", "6.0", -1},
    };
    for (const auto& c : cases) {
        Device::setSystemVersion(c.version);
        EXPECT_EQ(Device::compareSystemVersion(c.other), c.order) << c.version << " vs " << c.other;
    }
}

TEST_F(DeviceTest, ResetBringsEveryValueBack) {
    Device::setIdiom(Idiom::Pad);
    Device::setScreenSize({1, 2});
    Device::setScreenScale(3);
    Device::setSystemName("iOS");
    Device::setSystemVersion("8.1");
    Device::setMachineName("iPhone6,2");
    Device::setMemory(core::MemoryInfo{1, 2, 3});
    // An empty list is a set value, not the absence of one, so the non-empty list after the reset
    // has to come from the system.
    Device::setNetworkInterfaces(std::vector<InterfaceAddress>{});
    core::resetProcessState();
    EXPECT_EQ(Device::idiom(), Idiom::Phone);
    EXPECT_EQ(Device::screenSize(), (ScreenSize{320, 568}));
    EXPECT_EQ(Device::screenScale(), 2.0);
    EXPECT_EQ(Device::systemName(), "iPhone OS");
    EXPECT_EQ(Device::systemVersion(), "7.1");
    EXPECT_NE(Device::machineName(), "iPhone6,2");
    EXPECT_NE(Device::memory().physical, 1u);
    auto live = Device::networkInterfaces();
    ASSERT_TRUE(live.ok());
    EXPECT_FALSE(live->empty());
}

TEST_F(DeviceTest, InjectedInterfacesAnswerAddressLookups) {
    using F = InterfaceAddress::Family;
    // en0 appears under three families, so a lookup has to match both name and family: the IPv6
    // row is passed over by ipv4Address, and lo0 has no Link row, hence no MAC address.
    Device::setNetworkInterfaces(std::vector<InterfaceAddress>{
        {"lo0", F::IPv4, "127.0.0.1", true, true, true},
        {"en0", F::Link, "a4:5e:60:00:00:01", true, true, false},
        {"en0", F::IPv6, "fe80::1", true, true, false},
        {"en0", F::IPv4, "192.168.1.20", true, true, false},
        {"en0", F::IPv4, "10.0.0.7", true, true, false},
        {"pdp_ip0", F::IPv4, "100.64.1.2", true, true, false},
    });
    EXPECT_EQ(Device::ipv4Address("en0"), "10.0.0.7");  // the last one listed wins
    EXPECT_EQ(Device::ipv4Address("pdp_ip0"), "100.64.1.2");
    EXPECT_EQ(Device::ipv4Address("en1"), std::nullopt);
    EXPECT_EQ(Device::macAddress("en0"), "a4:5e:60:00:00:01");
    EXPECT_EQ(Device::macAddress("lo0"), std::nullopt);

    // The failure is stored in place of a list; the address lookup then turns it into nullopt and
    // does not pass the error on.
    Device::setNetworkInterfaces(core::Error("test", 5, "no permission"));
    EXPECT_FALSE(Device::networkInterfaces().ok());
    EXPECT_EQ(Device::ipv4Address("en0"), std::nullopt);
}

TEST_F(DeviceTest, LiveInterfacesIncludeTheLoopback) {
    auto list = Device::networkInterfaces();
    ASSERT_TRUE(list.ok()) << list.error().message;
    bool sawLoopback = false;
    for (const auto& a : *list) {
        EXPECT_FALSE(a.name.empty());
        if (a.family == InterfaceAddress::Family::IPv4) {
            in_addr parsed{};
            EXPECT_EQ(::inet_pton(AF_INET, a.address.c_str(), &parsed), 1) << a.address;
        }
        if (a.name == "lo" && a.family == InterfaceAddress::Family::IPv4) {
            sawLoopback = true;
            EXPECT_TRUE(a.loopback);
            EXPECT_TRUE(a.up);
        }
    }
    ASSERT_TRUE(sawLoopback);
    EXPECT_EQ(Device::ipv4Address("lo"), "127.0.0.1");
}

TEST_F(DeviceTest, MemoryFiguresAreLiveUnlessSet) {
    auto live = Device::memory();
    EXPECT_GT(live.physical, 0u);
    EXPECT_LE(live.free, live.physical);
    EXPECT_GT(live.used, 0u);
    Device::setMemory(core::MemoryInfo{512u << 20, 40u << 20, 90u << 20});
    EXPECT_EQ(Device::memory().free, 40u << 20);
    Device::setMemory(std::nullopt);
    // Only physical is compared, because free and used memory can move between the two calls.
    EXPECT_EQ(Device::memory().physical, live.physical);
}

TEST_F(DeviceTest, PageCountsAreLiveUnlessSet) {
    auto live = Device::vmStatistics();
    ASSERT_TRUE(live) << live.error().message;
    EXPECT_GT(live->pageSize, 0u);
    EXPECT_GT(live->activeCount + live->inactiveCount + live->wireCount, 0u);
    // Together they never claim more than the machine has.
    uint64_t pages = live->freeCount + live->activeCount + live->inactiveCount + live->wireCount;
    EXPECT_LE(pages * live->pageSize, Device::memory().physical);
    Device::setVmStatistics(core::Error("test", 5, "no statistics"));
    EXPECT_FALSE(Device::vmStatistics());
    core::VmStatistics fixed;
    fixed.freeCount = 7;
    Device::setVmStatistics(fixed);
    EXPECT_EQ(Device::vmStatistics()->freeCount, 7u);
    core::resetProcessState();
    EXPECT_TRUE(Device::vmStatistics()) << "a reset brings the live figures back";
}

TEST_F(DeviceTest, GloballyUniqueStringsNeverRepeatAcrossThreads) {
    // A UUID, the process id in decimal, then 16 hex digits, joined by hyphens; the one group
    // captures the process id.
    const std::regex shape("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}-([0-9]+)-[0-9A-F]{16}$");
    std::vector<std::vector<std::string>> perThread(4);
    std::vector<std::thread> threads;
    for (auto& bucket : perThread) {
        // Each thread fills its own bucket, so no lock is needed; perThread has its full size
        // before the first thread starts, which keeps the references valid.
        threads.emplace_back([&bucket] {
            for (int i = 0; i < 500; ++i) bucket.push_back(core::globallyUniqueString());
        });
    }
    for (auto& t : threads) t.join();
    std::set<std::string> seen;
    std::set<std::string> processParts;
    for (const auto& bucket : perThread) {
        for (const auto& id : bucket) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(id, m, shape)) << id;
            EXPECT_EQ(std::stoi(m[1]), static_cast<int>(::getpid()));
            // 32 hex digits and 4 hyphens make the UUID's 36 characters.
            processParts.insert(id.substr(0, 36));
            seen.insert(id);
        }
    }
    EXPECT_EQ(seen.size(), 2000u);
    EXPECT_EQ(processParts.size(), 1u);  // one process, one UUID
    EXPECT_EQ(core::processIdentifier(), static_cast<int>(::getpid()));
}

// The id is asked of the system once, yet a forked child (which keeps the
// parent's memory) names itself, so its unique strings differ from the parent's.
TEST_F(DeviceTest, AForkedChildHasItsOwnProcessIdentifier) {
    // Reading the id before the fork means the child inherits memory in which it has already been
    // obtained.
    ASSERT_EQ(core::processIdentifier(), static_cast<int>(::getpid()));
    const std::string parentId = core::globallyUniqueString();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string childId = core::globallyUniqueString();
        const bool own = core::processIdentifier() == static_cast<int>(::getpid()) &&
                         childId.find("-" + std::to_string(::getpid()) + "-") != std::string::npos;
        // The verdict leaves through the exit status. _exit ends the child at once, without
        // running exit handlers or returning into the test runner, which would go on with the
        // remaining tests in a second process.
        _exit(own ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS means something only after a normal exit, so a child killed by a signal stops
    // the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(parentId.find("-" + std::to_string(::getpid()) + "-"), std::string::npos);
}
