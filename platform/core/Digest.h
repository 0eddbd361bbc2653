#pragma once
// Hashes and encodings (OpenSSL): MD5 for cache keys and file names, SHA-1,
// Base64, a stable 32-bit hash, and random numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

std::string md5Hex(std::string_view bytes);   // lower-case, 32 characters
std::string sha1Hex(std::string_view bytes);  // lower-case, 40 characters
std::string base64Encode(std::string_view bytes);
std::string base64Encode(const std::vector<std::uint8_t>& bytes);
// nullopt on characters outside the alphabet or a broken length; white space is skipped.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);
// FNV-1a: the same value on every run and machine.
uint32_t stableHash32(std::string_view bytes);
// CRC-32 (the IEEE polynomial, as zlib and PNG use it): catches every single
// flipped bit and every burst of up to 32. `crc` continues an earlier run.
uint32_t crc32(std::string_view bytes, uint32_t crc = 0);
uint32_t randomUInt32();
uint32_t randomUniform(uint32_t upperBound);  // 0 ..< upperBound (0 gives 0)
std::string uuidString();                     // upper-case 8-4-4-4-12

// A 128-bit digest of bytes fed in pieces (SipHash with its 128-bit output;
// C and D its rounds per block and at the end), for telling whether values
// changed without keeping a copy of them: two different inputs share a
// digest with odds of about 2^-128. Not for secrets or input chosen against
// it: the key is fixed (0, 1, ... 15). Digest128 uses 1 and 3 rounds, which
// is plenty for that and twice as fast as the reference's 2 and 4.
template <int C, int D>
class SipHash128 {
public:
    struct Value {
        uint64_t low = 0, high = 0;
        bool operator==(const Value&) const = default;
    };
    SipHash128();
    void add(const void* bytes, size_t size);
    void add(std::string_view bytes) { add(bytes.data(), bytes.size()); }
    // The digest of everything added so far (more may be added after).
    Value value() const;

private:
    void block(uint64_t m);
    uint64_t v0_, v1_, v2_, v3_;
    uint64_t tail_ = 0;   // bytes not yet in a block, little-endian
    size_t length_ = 0;   // bytes added
};
using Digest128 = SipHash128<1, 3>;
extern template class SipHash128<1, 3>;
extern template class SipHash128<2, 4>;

}  // namespace core
