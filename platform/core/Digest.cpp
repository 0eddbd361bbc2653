/*
 * Computes digests, checksums, Base64 and random values, leaning on OpenSSL for MD5, SHA-1 and
 * random bytes and on zlib for CRC-32. Long CRC inputs on capable x86-64 processors go through a
 * vector routine first, and zlib finishes the tail. SipHash128 is the one part with state: add()
 * gathers bytes into 8-byte blocks, and value() finishes on a copy, so a digest can be read
 * midway.
 */
#include "platform/core/Digest.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstdio>

namespace core {

namespace {
// OpenSSL reports the digest's length, so one routine serves both hashes. The high half of each
// byte comes first: 0xAF becomes "af".
std::string digestHex(const EVP_MD* md, std::string_view bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &len, md, nullptr);
    static const char* hex = "0123456789abcdef";
    std::string s;
    s.reserve(len * 2);
    for (unsigned i = 0; i < len; ++i) {
        s.push_back(hex[out[i] >> 4]);
        s.push_back(hex[out[i] & 15]);
    }
    return s;
}
const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

std::string md5Hex(std::string_view bytes) { return digestHex(EVP_md5(), bytes); }
std::string sha1Hex(std::string_view bytes) { return digestHex(EVP_sha1(), bytes); }

std::string base64Encode(std::string_view in) {
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes need 8.
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The casts keep bytes above 0x7F from spreading their sign over the group. "Man" is
        // 0x4D616E, cut into 19, 22, 5 and 46, hence "TWFu".
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
    }
    // One byte left gives two characters and "==", two give three and "=": "M" becomes "TQ==".
    if (i < in.size()) {
        uint32_t v = uint8_t(in[i]) << 16;
        if (i + 1 < in.size()) v |= uint8_t(in[i + 1]) << 8;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
    return base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Gathers 6 bits a character and emits a byte whenever 8 are waiting. Empty or blank text decodes
// to an empty vector, not nullopt.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    uint32_t acc = 0;
    int bits = 0, pad = 0, count = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=') { ++pad; ++count; continue; }
        else return std::nullopt;
        if (pad) return std::nullopt;  // data after padding
        ++count;
        // Bits already emitted drift off the top; at most 12 are waiting at once, so none that
        // matter are lost.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t((acc >> bits) & 0xff));
        }
    }
    // The count includes padding but no white space. Bits left over before the padding are dropped
    // unchecked, so "TR==" decodes like "TQ==".
    if (pad > 2 || (count % 4) != 0) return std::nullopt;
    return out;
}

uint32_t stableHash32(std::string_view bytes) {
    uint32_t h = 2166136261u;
    // Unsigned, so bytes above 0x7F hash alike whether or not plain char is signed.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

#if defined(__x86_64__)
namespace {
// CRC-32 by folding 64 bytes a step with carry-less multiplication, then a
// Barrett reduction (the method and constants of the bit-reflected CRC-32
// in Intel's paper "Fast CRC Computation for Generic Polynomials Using
// PCLMULQDQ"): about five times zlib's speed. `len` is at least 64 and a
// multiple of 16; `crc` and the result are the register, not inverted.
__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i x, __m128i k, __m128i next) {
    // 0x11 multiplies the two high halves and 0x00 the two low ones; both products are XORed into
    // the data that lies ahead.
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), next);
}

// Keeps four 16-byte lanes, merges them into one, then folds what is left 16 bytes at a time. For
// 112 bytes the wide loop does not run and the narrow one runs three times.
__attribute__((target("pclmul,sse4.1"))) uint32_t foldedCrc32(const unsigned char* buf, size_t len, uint32_t crc) {
    alignas(16) static const uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const uint64_t poly[] = {0x01db710641, 0x01f7011641};
    auto load = [](const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    // The running register enters by XOR into the first four bytes.
    __m128i x1 = _mm_xor_si128(load(buf), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(buf + 16), x3 = load(buf + 32), x4 = load(buf + 48);
    __m128i x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    buf += 64;
    len -= 64;
    for (; len >= 64; buf += 64, len -= 64) {
        x1 = fold(x1, x0, load(buf));
        x2 = fold(x2, x0, load(buf + 16));
        x3 = fold(x3, x0, load(buf + 32));
        x4 = fold(x4, x0, load(buf + 48));
    }
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    // Merges the lanes in data order, each step moving x1 over the next 16 bytes.
    x1 = fold(x1, x0, x2);
    x1 = fold(x1, x0, x3);
    x1 = fold(x1, x0, x4);
    for (; len >= 16; buf += 16, len -= 16) x1 = fold(x1, x0, load(buf));
    // 128 bits to 64, then to 32.
    x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
    // Keeps the low 32 bits of each 64-bit half.
    x3 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, x3), x0, 0x00), x2);
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, x3), x0, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, x3), x0, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, x2), 1));
}

// Must be true before foldedCrc32 is called: its instructions would fault on a processor without
// them. The answer is kept after the first call.
bool canFold() {
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}
}  // namespace
#endif

uint32_t crc32(std::string_view bytes, uint32_t crc) {
    // Archives of tens of megabytes are checked on every load and save.
    const auto* p = reinterpret_cast<const Bytef*>(bytes.data());
    size_t left = bytes.size();
#if defined(__x86_64__)
    if (left >= 64 && canFold()) {
        // Rounds down to a multiple of 16: of 100 bytes, 96 are folded and zlib takes 4.
        const size_t folded = left & ~size_t{15};
        // Callers and zlib hold the inverted register, so it is inverted on the way in and out.
        crc = ~foldedCrc32(p, folded, ~crc);
        p += folded;
        left -= folded;
    }
#endif
    // The rest (and all of it elsewhere): zlib's, the same CRC-32.
    return static_cast<uint32_t>(::crc32_z(crc, p, static_cast<z_size_t>(left)));
}

uint32_t randomUInt32() {
    uint32_t v = 0;
    RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v);
    return v;
}

uint32_t randomUniform(uint32_t upperBound) {
    if (upperBound == 0) return 0;
    // The largest usable multiple of upperBound; draws at or above it are repeated, since a plain
    // remainder would favour small results. For 10 the limit is 4294967290.
    uint32_t limit = UINT32_MAX - (UINT32_MAX % upperBound);
    uint32_t v;
    do v = randomUInt32();
    while (v >= limit);
    return v % upperBound;
}

std::string uuidString() {
    unsigned char b[16];
    RAND_bytes(b, sizeof b);
    // Sets the version digit to 4 and, in the next line, the variant bits to 10: 0xFF becomes 0x4F
    // and 0xBF.
    b[6] = (b[6] & 0x0f) | 0x40;
    b[8] = (b[8] & 0x3f) | 0x80;
    char s[37];
    std::snprintf(s, sizeof s, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3],
                  b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return s;
}

// --- Digest128 ------------------------------------------------------------------

namespace {

// b must be 1 to 63, as a shift by 64 is undefined.
constexpr uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void sipRound(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
}

// The key's two halves, bytes 0..15 read little-endian.
constexpr uint64_t kKey0 = 0x0706050403020100ULL, kKey1 = 0x0f0e0d0c0b0a0908ULL;

// Up to 8 bytes as a little-endian number.
uint64_t littleEndian(const unsigned char* p, size_t n) {
    unsigned char word[8] = {};
    std::memcpy(word, p, n);
    uint64_t m = 0;
    std::memcpy(&m, word, 8);
    if constexpr (std::endian::native == std::endian::big) m = __builtin_bswap64(m);
    return m;
}

}  // namespace

template <int C, int D>
SipHash128<C, D>::SipHash128()
    : v0_(kKey0 ^ 0x736f6d6570736575ULL),
      v1_(kKey1 ^ 0x646f72616e646f6dULL ^ 0xee),
      v2_(kKey0 ^ 0x6c7967656e657261ULL),
      v3_(kKey1 ^ 0x7465646279746573ULL) {}

template <int C, int D>
void SipHash128<C, D>::block(uint64_t m) {
    // The block goes into v3 before the rounds and into v0 after them; value() repeats this for
    // the last block.
    v3_ ^= m;
    for (int i = 0; i < C; ++i) sipRound(v0_, v1_, v2_, v3_);
    v0_ ^= m;
}

// Values come a few bytes at a time (a field's): each piece is merged into
// the open block whole rather than byte by byte.
template <int C, int D>
void SipHash128<C, D>::add(const void* bytes, size_t size) {
    // How the input is split does not matter: "ab" then "c" equals "abc", so boundaries between
    // fields leave no trace. With 5 bytes held, adding 4 completes a block with 3 and leaves 1 in
    // tail_.
    const auto* p = static_cast<const unsigned char*>(bytes);
    if (const size_t fill = length_ % 8; fill != 0 && size > 0) {
        const size_t n = std::min(size, 8 - fill);
        tail_ |= littleEndian(p, n) << (8 * fill);
        p += n;
        size -= n;
        length_ += n;
        if (length_ % 8 != 0) return;
        block(tail_);
        tail_ = 0;
    }
    for (; size >= 8; size -= 8, p += 8, length_ += 8) block(littleEndian(p, 8));
    if (size > 0) {
        // Plain assignment is right because length_ is a multiple of 8 here and tail_ holds
        // nothing.
        tail_ = littleEndian(p, size);
        length_ += size;
    }
}

template <int C, int D>
typename SipHash128<C, D>::Value SipHash128<C, D>::value() const {
    uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    // tail_ holds at most 7 bytes, so the top byte is free for the length modulo 256. It tells
    // inputs apart that differ only in trailing zero bytes.
    const uint64_t last = tail_ | (uint64_t(length_ & 0xff) << 56);
    v3 ^= last;
    for (int i = 0; i < C; ++i) sipRound(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xee;
    for (int i = 0; i < D; ++i) sipRound(v0, v1, v2, v3);
    Value out;
    out.low = v0 ^ v1 ^ v2 ^ v3;
    // Changes the state between the halves, so high is not simply low run further.
    v1 ^= 0xdd;
    for (int i = 0; i < D; ++i) sipRound(v0, v1, v2, v3);
    out.high = v0 ^ v1 ^ v2 ^ v3;
    return out;
}

// The member bodies are visible only here, so another pair of round counts needs its own line.
template class SipHash128<1, 3>;
template class SipHash128<2, 4>;

}  // namespace core
