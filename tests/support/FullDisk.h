#pragma once
// A disk that fills up in the middle of a download, through the atomic
// writes' test hook (core::simulateFullDisk): a fixture reply that fills it
// just before it answers, and a guard that frees it however the test ends.
#include "platform/core/Files.h"
#include "tests/support/ApiFixture.h"

namespace rltest {

struct FreeDiskAtEnd {
    FreeDiskAtEnd() = default;
    FreeDiskAtEnd(const FreeDiskAtEnd&) = delete;
    FreeDiskAtEnd& operator=(const FreeDiskAtEnd&) = delete;
    ~FreeDiskAtEnd() { core::simulateFullDisk(false); }
};

// `reply`, once the disk is full: whatever the answer makes the client
// write fails as on a full disk.
inline ApiFixture::Handler fillingTheDisk(ApiFixture::Reply reply) {
    return [reply](const RecordedRequest&) {
        core::simulateFullDisk(true);
        return reply;
    };
}

}  // namespace rltest
