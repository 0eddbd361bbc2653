/*
 * Turns what stat reports about a path into a comparable stamp.
 */
#include "platform/core/FileStamp.h"

#include <sys/stat.h>

namespace core {

std::optional<FileStamp> fileStamp(const std::filesystem::path& path) {
    struct stat st {};
    // stat follows symbolic links, so a link gets its target's stamp; directories give nullopt.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    auto ns = [](const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                     static_cast<uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

}  // namespace core
