// The photo library `make run` draws for the device: the fixed library's
// photos, places and order, taken in the last days instead of in 2014, so a
// first trip of them spans days.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "platform/graphics/Exif.h"
#include "tests/support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// One photo as its file tells it. The moment is held twice, as local wall time and as UTC, and the
// file's own time stands beside them, so the test can see whether all three moved together.
struct LibraryPhoto {
    std::string local;  // EXIF "yyyy:MM:dd HH:mm:ss"
    system_clock::time_point taken;  // the GPS stamp, UTC
    system_clock::time_point fileTime;
    double latitude = 0, longitude = 0;
};

// Every photo of a library by album/name.
std::map<std::string, LibraryPhoto> readLibrary(const fs::path& root) {
    std::map<std::string, LibraryPhoto> photos;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        auto exif = gfx::Exif::read(entry.path());
        // The reads below dereference each of these optionals. A photo lacking one fails the test
        // but is skipped, so the rest of the library is still read.
        if (!exif.ok() || !exif->dateTimeOriginal || !exif->gps || !exif->gps->dateStamp || !exif->gps->timeStamp) {
            ADD_FAILURE() << entry.path() << " has no date or no position";
            continue;
        }
        LibraryPhoto p;
        p.local = *exif->dateTimeOriginal;
        std::tm tm{};
        // The first eight characters are "HH:mm:ss". A stamp such as "10:20:30.00" loses its
        // fraction, which the format below does not read.
        const std::string stamp = *exif->gps->dateStamp + " " + exif->gps->timeStamp->substr(0, 8);
        EXPECT_TRUE(strptime(stamp.c_str(), "%Y:%m:%d %H:%M:%S", &tm)) << stamp;
        // timegm reads the fields as UTC. mktime would take them in the host's zone and shift the
        // moment by its offset.
        p.taken = system_clock::from_time_t(timegm(&tm));
        // File times count on a clock of their own, so they go through to_sys before they can be
        // compared with system_clock times.
        p.fileTime = std::chrono::time_point_cast<system_clock::duration>(
            fs::file_time_type::clock::to_sys(fs::last_write_time(entry.path())));
        p.latitude = exif->gps->latitude;
        p.longitude = exif->gps->longitude;
        // Keyed relative to the root, a photo has the same name in both libraries and can be
        // looked up across them.
        photos[fs::relative(entry.path(), root).string()] = p;
    }
    return photos;
}

// Reads the date and leaves the time of day unread. Whole days subtract cleanly across months:
// "2014:10:12 23:30:00" less "2014:09:30 08:00:00" is 12 days.
std::chrono::sys_days localDay(const std::string& exifDate) {
    int y = 0;
    unsigned m = 0, d = 0;
    EXPECT_EQ(std::sscanf(exifDate.c_str(), "%d:%u:%u", &y, &m, &d), 3) << exifDate;
    return std::chrono::sys_days{std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d}};
}

TEST(RecentSampleLibrary, HoldsTheFixedPhotosTakenInTheLastDays) {
    rltest::TempHome home;
    const fs::path drawn = home.root() / "Pictures";
    const std::string command = std::string("'") + RL_GEN_SAMPLE_LIBRARY + "' --recent '" + drawn.string() + "'";
    // Noted ahead of the drawing, so the checks below don't depend on how long the drawing takes.
    const auto before = system_clock::now();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const auto fixed = readLibrary(RL_SAMPLE_LIBRARY_DIR);
    const auto recent = readLibrary(drawn);
    // An empty fixed library would let the loop below pass without checking a photo.
    ASSERT_FALSE(fixed.empty());
    // Equal sizes, with each fixed name found below, mean the drawn library holds no extra photo.
    ASSERT_EQ(recent.size(), fixed.size());
    // One whole-day move per album: its times of day and the days between its photos stay.
    std::map<std::string, std::chrono::days> moveOfAlbum;
    auto newest = system_clock::time_point::min(), oldest = system_clock::time_point::max();
    for (const auto& [name, was] : fixed) {
        const auto found = recent.find(name);
        ASSERT_NE(found, recent.end()) << name;
        const LibraryPhoto& now = found->second;
        EXPECT_EQ(now.latitude, was.latitude) << name;
        EXPECT_EQ(now.longitude, was.longitude) << name;
        // The date fills ten characters, so what is compared is " 23:30:00" of "2014:10:12
        // 23:30:00".
        EXPECT_EQ(now.local.substr(10), was.local.substr(10)) << name << ": the time of day";
        const auto move = localDay(now.local) - localDay(was.local);
        const std::string album = fs::path(name).parent_path().string();
        // emplace inserts for an album's first photo and otherwise returns the entry already
        // there, so later photos are held to the first one's move.
        const auto at = moveOfAlbum.emplace(album, move).first;
        EXPECT_EQ(at->second, move) << name << " moved otherwise than its album";
        EXPECT_EQ(now.taken - was.taken, move) << name << ": the moment moves with the local time";
        // The library lists photos by their file times: the time they were taken.
        EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(now.fileTime), now.taken) << name;
        EXPECT_LE(now.taken, before) << name << " taken in the future";
        newest = std::max(newest, now.taken);
        oldest = std::min(oldest, now.taken);
    }
    // With a single album, a move per album could not be told from one move for the whole library.
    EXPECT_GE(moveOfAlbum.size(), 2u);
    EXPECT_GE(newest, before - std::chrono::days{2}) << "the newest photo is of the last days";
    EXPECT_LE(newest - oldest, std::chrono::days{14}) << "the library spans days, not years";
}

TEST(RecentSampleLibrary, AWrongCallDrawsNothing) {
    rltest::TempHome home;
    const fs::path drawn = home.root() / "Pictures";
    for (const std::string& args : {std::string(""), " --soon '" + drawn.string() + "'",
                                   " --recent '" + drawn.string() + "' extra"}) {
        const std::string command = std::string("'") + RL_GEN_SAMPLE_LIBRARY + "'" + args + " 2>/dev/null";
        const int status = std::system(command.c_str());
        // system() returns a wait status, whose exit code has a meaning only after a normal exit.
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), 2) << args;
        // Nothing here creates the folder beforehand, so its presence would mean the refused call
        // had begun to draw.
        EXPECT_FALSE(fs::exists(drawn)) << args;
    }
}

}  // namespace
