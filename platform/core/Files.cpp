/*
 * Keeps the app's folders under one root and carries out its file work: atomic and appending
 * writes, whole or piecewise reads, and helpers for directories. An atomic write lets
 * writeAllAndClose fill a temporary file before the rename, while an append hands it the existing
 * file directly. Reads begin in openForReading, from which readWhole loads everything at once and
 * FileReader keeps the descriptor for later pieces. The simulate functions set process-wide hooks,
 * held in atomics or behind mutexes, which these write and read paths consult.
 */
#include "platform/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string_view>
#include <utility>

namespace core {

namespace {
// A function-local static is built on first use, so the root can be set or read even while other
// globals are still being initialized.
fs::path& rootPath() {
    static fs::path p;
    return p;
}
// One-shot: the write that meets this flag clears it. gFullDisk below stays in force until it is
// switched off.
std::atomic<bool> gCrashNextWrite{false};
std::mutex gCrashTargetMutex;
std::optional<fs::path> gCrashTarget;
std::atomic<bool> gFullDisk{false};
// A write's temporary file: "<target>.tmp-<pid>-<n>".
constexpr const char* kTemporaryMark = ".tmp-";

// Reads errno, so it must run before a close or unlink can change it. With errno at 0 the code
// becomes -1 and the text that of EIO.
Error ioError(const std::string& what, const fs::path& path) {
    return Error("core.files", errno ? errno : -1, what + " " + path.string() + ": " + std::strerror(errno ? errno : EIO));
}
}  // namespace

void AppHome::setRoot(const fs::path& root) {
    rootPath() = root;
    std::error_code ec;
    for (auto sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"}) fs::create_directories(root / sub, ec);
}

const fs::path& AppHome::root() {
    // Falls back to a default only while no root is set. A non-empty XDG_DATA_HOME is the base as
    // it stands; otherwise ".local/share" is added to HOME, or to /tmp when HOME is unset.
    if (rootPath().empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        fs::path base = xdg && *xdg ? fs::path(xdg) : fs::path(home ? home : "/tmp") / ".local/share";
        setRoot(base / "roamlight");
    }
    return rootPath();
}

fs::path AppHome::documents() { return root() / "Documents"; }
fs::path AppHome::library() { return root() / "Library"; }
fs::path AppHome::caches() { return root() / "Library/Caches"; }
fs::path AppHome::preferences() { return root() / "Library/Preferences"; }
fs::path AppHome::tmp() { return root() / "tmp"; }

void simulateCrashOnNextWrite(bool enabled) { gCrashNextWrite = enabled; }
void simulateCrashOnNextWriteOf(const std::optional<fs::path>& target) {
    std::lock_guard lock(gCrashTargetMutex);
    gCrashTarget = target;
}
void simulateFullDisk(bool enabled) { gFullDisk = enabled; }

namespace {
// Writes all the pieces to `fd`, flushes them to the disk and closes it;
// `file` names it in errors. The test hooks apply: a full disk fails the
// write, a simulated crash (`crashed` set on entry, or the next-write hook)
// writes half and leaves `crashed` set.
Status writeAllAndClose(int fd, std::span<const std::string_view> pieces, const fs::path& file, bool& crashed) {
    // `left` counts the bytes still to write. Halving it for a simulated crash makes the normal
    // loop stop early: 9 bytes in all become 4. The descriptor is closed on each way out, so
    // callers must not close it again.
    size_t left = 0;
    for (const auto& piece : pieces) left += piece.size();
    // When the targeted hook already chose this write, the next-write flag is left armed for
    // another one. The exchange lets just one of several concurrent writes take it.
    if (!crashed) crashed = gCrashNextWrite.exchange(false);
    if (crashed) left /= 2;
    // Up to kBatch pieces a call; `done` bytes of the first of them are written already.
    constexpr size_t kBatch = 64;
    // `next` is the first piece not fully written. Both counters carry over between calls, because
    // writev may accept fewer bytes than asked.
    size_t next = 0, done = 0;
    while (left > 0) {
        iovec batch[kBatch];
        size_t count = 0, asked = 0;
        for (size_t i = next; i < pieces.size() && count < kBatch && asked < left; ++i) {
            const size_t skip = i == next ? done : 0;
            // Capped by `left` as well as by the piece, so a halved write ends in the middle of a
            // piece if need be.
            const size_t size = std::min(pieces[i].size() - skip, left - asked);
            // Empty pieces take no slot in the batch; the loop after the write steps over them
            // with a `rest` of 0.
            if (size == 0) continue;
            batch[count++] = {const_cast<char*>(pieces[i].data() + skip), size};
            asked += size;
        }
        ssize_t n = gFullDisk ? (errno = ENOSPC, -1) : ::writev(fd, batch, static_cast<int>(count));
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same batch is
            // built and tried again.
            if (errno == EINTR) continue;
            // The error is built before close, which could overwrite errno.
            Error e = ioError("cannot write", file);
            ::close(fd);
            return e;
        }
        left -= static_cast<size_t>(n);
        // Past what was written: whole pieces, then part of the next.
        for (auto written = static_cast<size_t>(n); written > 0;) {
            const size_t rest = pieces[next].size() - done;
            if (written < rest) {
                done += written;
                break;
            }
            written -= rest;
            ++next;
            done = 0;
        }
    }
    if (crashed) {
        ::close(fd);
        errno = EIO;
        return Error("core.files", EIO, "simulated crash while writing " + file.string());
    }
    // writev may leave the bytes in the system's cache, so a disk error can surface only here.
    // Callers rename or report success after this step.
    if (::fsync(fd) != 0) {
        Error e = ioError("cannot flush", file);
        ::close(fd);
        return e;
    }
    ::close(fd);
    return {};
}

Status writeAllAndClose(int fd, const void* bytes, size_t size, const fs::path& file, bool& crashed) {
    const std::string_view piece(static_cast<const char*>(bytes), size);
    return writeAllAndClose(fd, std::span(&piece, 1), file, crashed);
}

// Whether this write of `path` is the one simulateCrashOnNextWriteOf named
// (then the hook is spent).
bool crashTargeted(const fs::path& path) {
    std::lock_guard lock(gCrashTargetMutex);
    // Paths are compared as written, without looking at the disk: "a/./b" does not match "a/b".
    if (!gCrashTarget || *gCrashTarget != path) return false;
    gCrashTarget.reset();
    return true;
}
}  // namespace

Status writeAtomically(const fs::path& path, std::span<const std::string_view> pieces) {
    std::error_code ec;
    // The result is not checked here, since a folder that could not be made shows up as the
    // failure to create the temporary file.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    static std::atomic<unsigned> counter{0};
    fs::path tmp = path;
    // The process id keeps two processes apart and the counter two threads, so concurrent writes
    // of one target do not share a temporary file. removeLeftoverTemporaryFiles parses this name,
    // so both must change together.
    tmp += kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    errno = 0;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return ioError("cannot create", tmp);
    // Asked only after the file is open, so a write that fails earlier does not use up the hook.
    bool crashed = crashTargeted(path);
    if (auto written = writeAllAndClose(fd, pieces, tmp, crashed); !written) {
        // A simulated crash "dies" here: the temporary file stays, the target is untouched.
        if (!crashed) ::unlink(tmp.c_str());
        return written;
    }
    // Comes after the flush: renaming first could put a name on contents that have not reached the
    // disk. Within one folder, rename replaces the target in a single step.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        Error e = ioError("cannot replace", path);
        ::unlink(tmp.c_str());
        return e;
    }
    return {};
}

Status writeAtomically(const fs::path& path, const void* bytes, size_t size) {
    const std::string_view piece(static_cast<const char*>(bytes), size);
    return writeAtomically(path, std::span(&piece, 1));
}

Status appendDurably(const fs::path& path, const void* bytes, size_t size) {
    errno = 0;
    // There is no O_CREAT, so a missing file fails here, and O_APPEND puts each write at the
    // current end of the file.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return ioError("cannot open", path);
    bool crashed = false;
    return writeAllAndClose(fd, bytes, size, path, crashed);
}

Status writeAtomically(const fs::path& path, const Data& data) { return writeAtomically(path, data.data(), data.size()); }
Status writeAtomically(const fs::path& path, const std::string& text) {
    return writeAtomically(path, text.data(), text.size());
}

size_t removeLeftoverTemporaryFiles(const fs::path& folder) {
    // The closing "-" matters: for process 12 the prefix ".tmp-12-" does not match "a.tmp-123-0",
    // which belongs to another process.
    const std::string own = kTemporaryMark + std::to_string(::getpid()) + "-";
    size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The last mark counts, as the target's own name may contain the same text. A mark at
        // position 0 has no target name before it, so that file is left alone.
        const auto mark = name.rfind(kTemporaryMark);
        if (mark == std::string::npos || mark == 0 || name.compare(mark, own.size(), own) == 0) continue;
        // Only names the writer makes: digits, "-", digits after the mark.
        const std::string rest = name.substr(mark + std::strlen(kTemporaryMark));
        const auto dash = rest.find('-');
        const auto digits = [](std::string_view s) {
            return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        // "77-3" passes; "77-" fails on the empty second part and "77-3-4" on the dash inside
        // "3-4".
        if (dash == std::string::npos || !digits(std::string_view(rest).substr(0, dash)) ||
            !digits(std::string_view(rest).substr(dash + 1)))
            continue;
        // A separate error code, because the loop stops once `ec` is set; one file that cannot be
        // removed must not end the sweep.
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        if (fs::remove(it->path(), kind)) ++removed;
    }
    return removed;
}

namespace {
std::mutex gUnreadableMutex;
std::optional<fs::path> gUnreadable;
// Lets reads skip the mutex while no path is simulated as unreadable. It is updated under the same
// lock as gUnreadable, which is checked again once the lock is held.
std::atomic<bool> gAnyUnreadable{false};
}  // namespace

void simulateUnreadable(const std::optional<fs::path>& path) {
    std::lock_guard lock(gUnreadableMutex);
    gUnreadable = path;
    gAnyUnreadable = path.has_value();
}

namespace {
bool simulatedUnreadable(const fs::path& path) {
    if (!gAnyUnreadable) return false;
    std::lock_guard lock(gUnreadableMutex);
    if (!gUnreadable || *gUnreadable != path) return false;
    errno = EACCES;
    return true;
}

// The file opened for reading with what fstat says of it; -1 when it is
// missing, cannot be read or (simulatedUnreadable) must not be.
int openForReading(const fs::path& path, struct stat& st) {
    if (simulatedUnreadable(path)) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The whole file; the length it has at opening is only a hint, as files
// under /proc report none.
template <typename Bytes>
std::optional<Bytes> readWhole(const fs::path& path) {
    struct stat st {};
    const int fd = openForReading(path, st);
    if (fd < 0) return std::nullopt;
    // For a 100-byte file the buffer gets 101 bytes: one read can bring 100, and the next has room
    // for 1 and returns 0, the end.
    const size_t expected = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    Bytes out;
    // One byte more than expected, so the read that finds the end needs no growth.
    out.resize(expected + 1);
    size_t used = 0;
    bool bad = false;
    for (;;) {
        // Reached when the file is longer than its reported size. From a size of 0 the buffer
        // grows 1, 2, 4 and so on.
        if (used == out.size()) out.resize(out.size() * 2);
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) bad = true;
        if (n <= 0) break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    // A read error drops what was read so far, so callers do not take a part for the whole file.
    if (bad) return std::nullopt;
    out.resize(used);
    // Gives memory back only when the slack is worth a copy: for 80000 bytes read, the capacity
    // must exceed 94096.
    if (out.capacity() > used + used / 8 + 4096) out.shrink_to_fit();
    return out;
}
}  // namespace

std::optional<Data> readData(const fs::path& path) { return readWhole<Data>(path); }

std::optional<std::string> readText(const fs::path& path) { return readWhole<std::string>(path); }

std::optional<FileReader> FileReader::open(const fs::path& path) {
    struct stat st {};
    const int fd = openForReading(path, st);
    if (fd < 0) return std::nullopt;
    // Offsets and the recorded size make sense for a regular file only, so directories, pipes and
    // devices are turned away.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return FileReader(fd, static_cast<uint64_t>(st.st_size));
}

// The source is left with -1, so its destructor closes nothing and the descriptor has one owner.
FileReader::FileReader(FileReader&& other) noexcept : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        // The descriptor held until now is closed first; overwriting it would leak it.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
    }
    return *this;
}

FileReader::~FileReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileReader::read(uint64_t offset, size_t length, std::string& out) const {
    out.resize(length);
    size_t done = 0;
    while (done < length) {
        // pread takes its own offset and leaves the file position alone, so reads are independent
        // of one another and the method can be const.
        const ssize_t n = ::pread(fd_, out.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // 0 means the file ended early. `out` already has its full length by then, so its contents
        // are not to be used after false.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool fileExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool isDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

Status createDirectories(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // An error does not count if a directory is there all the same, which is what the caller
    // wanted.
    if (ec && !fs::is_directory(path)) return Error("core.files", ec.value(), ec.message() + ": " + path.string());
    return {};
}

Status removeItem(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) return Error("core.files", ec.value(), ec.message() + ": " + path.string());
    return {};
}

Status moveItem(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (to.has_parent_path()) fs::create_directories(to.parent_path(), ec);
    // Resets `ec`, so only the rename decides the result. An existing file at `to` is replaced,
    // and a move between file systems fails.
    fs::rename(from, to, ec);
    if (ec) return Error("core.files", ec.value(), ec.message() + ": " + from.string() + " -> " + to.string());
    return {};
}

std::vector<std::string> listDirectory(const fs::path& path) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder gives an empty list, and an error on the way ends the walk with the names
    // found so far.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

uint64_t directorySize(const fs::path& path) {
    uint64_t total = 0;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return fs::file_size(path, ec);
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            // Skipping the entry alone would still descend into it, so recursion is switched off
            // for a hidden folder before moving on.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec)) total += it->file_size(ec);
    }
    return total;
}

std::optional<double> modificationDate(const fs::path& path) {
    std::error_code ec;
    auto t = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    // Converted by the clock itself: measuring the offset between two now() calls made the
    // same file's date differ from call to call by microseconds.
    return std::chrono::duration<double>(fs::file_time_type::clock::to_sys(t).time_since_epoch()).count();
}

std::optional<fs::path> keepAside(const fs::path& path) {
    if (!fileExists(path)) return std::nullopt;
    // Takes the lowest free number: with ".broken-1" present the file becomes ".broken-2". After
    // 999 taken names it gives up and the file stays where it was.
    for (int i = 1; i < 1000; ++i) {
        fs::path aside = path;
        aside += ".broken-" + std::to_string(i);
        if (fileExists(aside)) continue;
        std::error_code ec;
        fs::rename(path, aside, ec);
        if (ec) return std::nullopt;
        return aside;
    }
    return std::nullopt;
}

}  // namespace core
