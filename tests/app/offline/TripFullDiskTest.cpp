// A trip download on a real filesystem that is full: a tmpfs of 256 KiB
// mounted in a child process's own mount namespace (as root, or inside a
// user namespace of its own where the system allows that), filled to the
// last page by a file. The download fails and reports no completion; with
// the file gone it resumes and ends with every file of the trip. Where no
// such filesystem can be made the test says why and is skipped (the
// injected write failures of the downloader tests still hold).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/photo/XJImageCache.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "tests/app/offline/TripTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace {

using namespace triptest;

constexpr const char* kFullDiskSay = "full-disk: ";
constexpr const char* kFullDiskDir = "RL_FULL_DISK_DIR";
constexpr const char* kFullDiskApi = "RL_FULL_DISK_API";
constexpr const char* kFullDiskModel = "RL_FULL_DISK_MODEL";

bool writeProcFile(const char* path, const std::string& text) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// A small tmpfs at `dir`, seen by this process only. Must run before the
// process has a second thread.
bool mountSmallFilesystem(const std::string& dir, std::string& why) {
    if (::unshare(CLONE_NEWNS) != 0) {
        // Not allowed to mount here: a user namespace where this process is root of its own mounts.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            why = std::string("no mount namespace: ") + std::strerror(errno);
            return false;
        }
        if (!writeProcFile("/proc/self/setgroups", "deny") ||
            !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            why = std::string("no user mapping: ") + std::strerror(errno);
            return false;
        }
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0) {
        why = std::string("no tmpfs: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Fills the filesystem of `path` to its last byte with that file.
bool fillWith(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string chunk(4096, 'f');
    size_t size = chunk.size();
    for (;;) {
        ssize_t n = ::write(fd, chunk.data(), size);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == ENOSPC && size > 1) {
            size = 1;  // the last bytes of a page
            continue;
        }
        break;
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

std::string filesOfTrip(const std::filesystem::path& folder, const std::string& photo) {
    std::string present;
    for (const std::string& name : {std::string("data"), std::string("data_points"), std::string("data_journey"), photo})
        if (core::fileExists(folder / name)) present += (present.empty() ? "" : " ") + (name == photo ? "photo" : name);
    return present.empty() ? "none" : present;
}

TEST(DISABLED_FullDiskChildEntry, DownloadsOnAFullFilesystemThenWithRoom) {
    const char* dir = std::getenv(kFullDiskDir);
    const char* api = std::getenv(kFullDiskApi);
    const char* model = std::getenv(kFullDiskModel);
    if (!dir || !api || !model) GTEST_SKIP() << "run by FullDisk only";
    std::string why;
    if (!mountSmallFilesystem(dir, why)) {
        rltest::childSay(kFullDiskSay, "no filesystem: " + why);
        return;
    }
    core::RunLoop::main().useVirtualClock();
    core::resetProcessState();
    core::AppHome::setRoot(dir);
    setOstraAPIBase(api);
    auto trip = OstraTrip::travelInfoFromDict(nlohmann::json::parse(model));
    trip->travelId = 77;
    const auto folder = core::AppHome::documents() / "Offline/Trips/77";
    const std::string photo = XJImageCache::cachedFileNameForKey(std::string(api) + "/media/photo0.jpg");
    const auto filler = std::filesystem::path(dir) / "filler";
    ASSERT_TRUE(fillWith(filler));

    startFreshDownload(trip);
    ASSERT_TRUE(runTripDownload(trip));
    rltest::childSay(kFullDiskSay, "full: status " + std::to_string(tripStore().downloadStatusOfTrip(*trip)) +
                                       ", completions " + std::to_string(tripToastsWith("DOWNLOAD_SUCCEEDED")) +
                                       ", files " + filesOfTrip(folder, photo));

    ASSERT_TRUE(core::removeItem(filler).ok());
    tripStore().startDownloadTrip(trip);
    ASSERT_TRUE(runTripDownload(trip));
    rltest::childSay(kFullDiskSay, "room: status " + std::to_string(tripStore().downloadStatusOfTrip(*trip)) +
                                       ", completions " + std::to_string(tripToastsWith("DOWNLOAD_SUCCEEDED")) +
                                       ", files " + filesOfTrip(folder, photo));
}

TEST(FullDisk, ATripDownloadOnAFullFilesystemFailsAndResumesWholeWithRoom) {
    rltest::TempHome home;
    rltest::ApiFixture server;
    ServedTrip served;
    TripServer trips(server);
    trips.serve(served);
    const auto small = home.root() / "small";
    ASSERT_TRUE(core::createDirectories(small).ok());
    rltest::ChildProcess child("DISABLED_FullDiskChildEntry.*", kFullDiskSay,
                               {{kFullDiskDir, small.string()},
                                {kFullDiskApi, server.baseUrl()},
                                {kFullDiskModel, trips.model(served).dump()}});
    ASSERT_TRUE(child.started());
    auto full = child.next(60);
    ASSERT_TRUE(full) << "the child ended early";
    if (full->rfind("no filesystem", 0) == 0) {
        EXPECT_EQ(child.wait(), 0);
        GTEST_SKIP() << *full;
    }
    EXPECT_EQ(*full, "full: status 2, completions 0, files none");
    EXPECT_EQ(child.next(60), "room: status 3, completions 1, files data data_points data_journey photo");
    EXPECT_EQ(child.wait(), 0);
}

}  // namespace
