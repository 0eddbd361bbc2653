/*
 * Opens a regular file, remembers its stamp, and serves byte ranges and an MD5 digest from the one
 * descriptor it holds until destroyed. The stamp taken at opening sets the reported size and is
 * also the key under which a finished digest is remembered. Digests are shared by all open files
 * of the process, so a second OpenFile on an unchanged file finds the digest already made.
 */
#include "tools/roamlight-api/OpenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace standin {

namespace {

constexpr size_t kSlice = 64 * 1024;

// Every field takes part, so a file rewritten in place at the same size still gets a new key
// through its times.
auto stampKey(const core::FileStamp& s) { return std::tuple(s.device, s.inode, s.size, s.modifiedNs, s.changedNs); }
using StampKey = decltype(stampKey(core::FileStamp{}));

// The digests of the versions served lately. One lock for reading and
// making them: the many requests of a version at once read it through once.
std::mutex g_digestsMutex;
std::map<StampKey, std::string> g_digests;  // under g_digestsMutex
constexpr size_t kDigestsKept = 4096;

}  // namespace

std::shared_ptr<OpenFile> OpenFile::open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // The check is made on the descriptor, not the path, so it describes the very file that will
    // be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    core::FileStamp stamp;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return std::shared_ptr<OpenFile>(new OpenFile(fd, stamp));
}

OpenFile::~OpenFile() { ::close(fd_); }

long long OpenFile::read(uint64_t offset, size_t length, char* out) const {
    size_t done = 0;
    while (done < length) {
        // pread takes its own offset and leaves the descriptor's position alone, so readers
        // sharing this object do not disturb each other. A short read loops on; end of file
        // returns the smaller count.
        const ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long long>(done);
}

std::string OpenFile::digest() const {
    std::lock_guard lock(g_digestsMutex);
    const StampKey key = stampKey(stamp_);
    if (auto found = g_digests.find(key); found != g_digests.end()) return found->second;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return {};
    std::vector<char> slice(kSlice);
    for (uint64_t at = 0; at < stamp_.size;) {
        const long long n = read(at, slice.size(), slice.data());
        if (n <= 0) return {};  // cut short under us: no tag rather than a wrong one
        if (EVP_DigestUpdate(ctx.get(), slice.data(), static_cast<size_t>(n)) != 1) return {};
        at += static_cast<uint64_t>(n);
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int mdLength = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &mdLength) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < mdLength; ++i) {
        hex += kHex[md[i] >> 4];
        hex += kHex[md[i] & 15];
    }
    // The whole map is dropped at 4096 entries; digests still wanted are simply computed again.
    if (g_digests.size() >= kDigestsKept) g_digests.clear();
    g_digests.emplace(key, hex);
    return hex;
}

}  // namespace standin
