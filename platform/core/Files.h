#pragma once
// The app home (Documents, Library/Caches, Library/Preferences, tmp) and file
// helpers. Every file the app writes goes through writeAtomically: a
// temporary file in the same folder, flushed, then renamed over the target,
// so a reader sees the old file or the new one, never half of one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"

namespace core {

using Data = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

class AppHome {
public:
    // Sets the root and creates the standard folders under it.
    static void setRoot(const fs::path& root);
    static const fs::path& root();
    static fs::path documents();
    static fs::path library();
    static fs::path caches();
    static fs::path preferences();
    static fs::path tmp();
};

// Writes `bytes` whole or not at all; creates missing parent folders.
Status writeAtomically(const fs::path& path, const void* bytes, size_t size);
Status writeAtomically(const fs::path& path, const Data& data);
Status writeAtomically(const fs::path& path, const std::string& text);
// The same for a file made of pieces, written one after the other: a large
// file assembled from parts needs no buffer of its size first.
Status writeAtomically(const fs::path& path, std::span<const std::string_view> pieces);
// Appends `bytes` to an existing file and flushes it to the disk before
// returning. Not atomic: a process killed meanwhile may leave part of the
// bytes at the end, so only formats whose records carry their own length and
// checksum (a reader stops at a torn last record) append. A missing file is
// an error. The test hooks below apply as to writeAtomically (a simulated
// crash leaves half of the bytes appended).
Status appendDurably(const fs::path& path, const void* bytes, size_t size);

// Deletes the temporary files that writes of earlier processes left in
// `folder` (not below it) when they were killed mid-write: names
// "<file>.tmp-<pid>-<n>" with another pid than this process's, whose writes
// may still be running. Returns how many were deleted.
size_t removeLeftoverTemporaryFiles(const fs::path& folder);

// Test hook: when set, the next atomic write fails after writing part of its
// temporary file, as if the process died mid-write.
void simulateCrashOnNextWrite(bool enabled);
// Test hook: the next atomic write of `target` alone dies the same way, so
// writes of other files on other threads meanwhile are not the ones hit
// (nullopt: none).
void simulateCrashOnNextWriteOf(const std::optional<fs::path>& target);
// Test hook: while set, every atomic write fails as on a full disk (ENOSPC),
// leaving the target and no temporary file behind.
void simulateFullDisk(bool enabled);

// Test hook: reads of `path` fail, as for a file this user may not read
// (tests run as root, for whom permissions never refuse a read). nullopt
// ends it.
void simulateUnreadable(const std::optional<fs::path>& path);

// nullopt when the file is missing or cannot be read. The buffer is sized
// from the file's length, so a large file is not held twice while it grows.
std::optional<Data> readData(const fs::path& path);
std::optional<std::string> readText(const fs::path& path);

// A file read a piece at a time, for readers that need not hold a large
// file whole. The size is the one at opening; the app replaces files by
// renaming (writeAtomically), so an open file keeps its bytes.
class FileReader {
public:
    // nullopt when the file is missing or cannot be read (see simulateUnreadable).
    static std::optional<FileReader> open(const fs::path& path);
    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();

    uint64_t size() const { return size_; }
    // The `length` bytes at `offset` into `out` (resized to them); false on a
    // read error or when the file ends before them.
    [[nodiscard]] bool read(uint64_t offset, size_t length, std::string& out) const;

private:
    FileReader(int fd, uint64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    uint64_t size_ = 0;
};

bool fileExists(const fs::path& path);
bool isDirectory(const fs::path& path);
Status createDirectories(const fs::path& path);
Status removeItem(const fs::path& path);  // file or whole tree; missing is fine
Status moveItem(const fs::path& from, const fs::path& to);
std::vector<std::string> listDirectory(const fs::path& path);  // names, sorted
// Total size of the files below `path`, skipping hidden files and folders.
uint64_t directorySize(const fs::path& path);
std::optional<double> modificationDate(const fs::path& path);  // seconds since 1970, as stored
// Moves a broken file aside (name + ".broken-<n>") so it is kept, not lost.
std::optional<fs::path> keepAside(const fs::path& path);

}  // namespace core
