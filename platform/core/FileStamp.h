#pragma once
// What tells one version of a file from another without reading it: its
// device, inode, size and modification and change times. A file replaced by
// writeAtomically (a new file renamed over it) always gets another stamp. A
// file rewritten in place to the same size within one tick of the file
// system's clock may keep its stamp: compare stamps only of files whose
// writers replace them whole.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace core {

struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// nullopt when the file is missing or cannot be examined.
std::optional<FileStamp> fileStamp(const std::filesystem::path& path);

}  // namespace core
