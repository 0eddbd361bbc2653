#include <gtest/gtest.h>

#include <string>

#include "platform/core/Digest.h"

namespace {

// The standard CRC-32 check values, at every length around the steps of 16
// and 64 bytes the folding path takes, and continued over pieces as the
// archive writer uses it.
TEST(Crc32, MatchesTheStandardCheckValuesAtEveryLength) {
    EXPECT_EQ(0u, core::crc32(""));
    EXPECT_EQ(0xCBF43926u, core::crc32("123456789"));
    EXPECT_EQ(0x414FA339u, core::crc32("The quick brown fox jumps over the lazy dog"));

    // Against the bitwise definition for lengths 0..300 and odd alignments.
    std::string text = "\x01\xff{\"$archiver\":\"RLKeyedArchiver\",\"$version\":1,\"$top\":{}}\x80";
    for (int i = 0; text.size() < 320; ++i) text += static_cast<char>(i * 37 + 11);
    auto bitwise = [](std::string_view bytes) {
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            crc ^= b;
            for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return ~crc;
    };
    for (size_t from = 0; from < 3; ++from)
        for (size_t length = 0; from + length <= text.size() && length <= 300; ++length) {
            const std::string_view piece = std::string_view(text).substr(from, length);
            EXPECT_EQ(bitwise(piece), core::crc32(piece)) << from << "+" << length;
        }

    const std::string_view whole(text);
    EXPECT_EQ(core::crc32(whole), core::crc32(whole.substr(13), core::crc32(whole.substr(0, 13))));
    EXPECT_EQ(bitwise(whole), core::crc32(whole.substr(100), core::crc32(whole.substr(0, 100))));

    // A long buffer (the folding path's main loop), whole and in two pieces.
    std::string big(1 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    const uint32_t expected = bitwise(big);
    EXPECT_EQ(expected, core::crc32(big));
    EXPECT_EQ(expected,
              core::crc32(std::string_view(big).substr(777), core::crc32(std::string_view(big).substr(0, 777))));
}

// The 128-bit digest: the reference vector of the rounds it is published
// for (key 0..15, empty message), the same value however the bytes are
// split, and any change of a bit or of the length changes it.
TEST(Digest128, MatchesTheReferenceAndDependsOnEveryBitNotOnTheSplit) {
    const auto reference = core::SipHash128<2, 4>().value();
    EXPECT_EQ(reference.low, 0xe6a825ba047f81a3ULL);
    EXPECT_EQ(reference.high, 0x930255c71472f66dULL);
    EXPECT_NE(core::Digest128().value(), (core::Digest128::Value{reference.low, reference.high}));

    std::string bytes;
    for (int i = 0; i < 40; ++i) bytes += static_cast<char>(i * 37 + 11);
    auto whole = [](std::string_view text) {
        core::Digest128 digest;
        digest.add(text);
        return digest.value();
    };
    const auto all = whole(bytes);
    for (size_t first = 0; first <= bytes.size(); ++first)
        for (size_t second = first; second <= bytes.size(); second += 3) {
            core::Digest128 pieces;
            pieces.add(std::string_view(bytes).substr(0, first));
            pieces.add(std::string_view(bytes).substr(first, second - first));
            pieces.add(std::string_view(bytes).substr(second));
            ASSERT_EQ(pieces.value(), all) << first << " " << second;
        }

    for (size_t bit = 0; bit < bytes.size() * 8; ++bit) {
        std::string flipped = bytes;
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        EXPECT_NE(whole(flipped), all) << bit;
    }
    for (size_t length = 0; length < 20; ++length)
        EXPECT_NE(whole(std::string(length, '\0')), whole(std::string(length + 1, '\0'))) << length;
}

}  // namespace
