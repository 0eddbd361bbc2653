#pragma once
// A file answered from the disk: opened once, its bytes read as the answer
// is written (a range reads only its slice), never held whole. The file
// stays the version it was when opened: a file replaced meanwhile (written
// whole and renamed over it) is still read as it was, so its size, date and
// tag always describe the bytes sent.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/FileStamp.h"

namespace standin {

class OpenFile {
public:
    // nullptr when the file cannot be opened or is no regular file.
    static std::shared_ptr<OpenFile> open(const std::filesystem::path& path);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    uint64_t size() const { return stamp_.size; }
    double modifiedSeconds() const { return static_cast<double>(stamp_.modifiedNs) / 1e9; }
    // Up to `length` bytes from `offset` into `out`; the count read, -1 on failure.
    long long read(uint64_t offset, size_t length, char* out) const;
    // The lower-hex MD5 of the bytes, as Answer::file tags bytes it holds:
    // read through once per version of a file (remembered by its stamp), a
    // slice at a time.
    std::string digest() const;

private:
    OpenFile(int fd, core::FileStamp stamp) : fd_(fd), stamp_(stamp) {}
    int fd_;
    core::FileStamp stamp_;
};

}  // namespace standin
