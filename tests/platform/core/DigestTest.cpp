#include <gtest/gtest.h>

#include <string>

#include "platform/core/Digest.h"

namespace {

// The standard CRC-32 check values, at every length around the eight-byte
// steps, and continued over pieces as the archive writer uses it.
TEST(Crc32, MatchesTheStandardCheckValuesAtEveryLength) {
    EXPECT_EQ(0u, core::crc32(""));
    EXPECT_EQ(0xCBF43926u, core::crc32("123456789"));
    EXPECT_EQ(0x414FA339u, core::crc32("The quick brown fox jumps over the lazy dog"));

    // Against the bitwise definition for lengths 0..40 and odd alignments.
    const std::string text = "\x01\xff{\"$archiver\":\"RLKeyedArchiver\",\"$version\":1,\"$top\":{}}\x80";
    auto bitwise = [](std::string_view bytes) {
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            crc ^= b;
            for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return ~crc;
    };
    for (size_t from = 0; from < 3; ++from)
        for (size_t length = 0; from + length <= text.size() && length <= 40; ++length) {
            const std::string_view piece = std::string_view(text).substr(from, length);
            EXPECT_EQ(bitwise(piece), core::crc32(piece)) << from << "+" << length;
        }

    const std::string_view whole(text);
    EXPECT_EQ(core::crc32(whole), core::crc32(whole.substr(13), core::crc32(whole.substr(0, 13))));
}

}  // namespace
