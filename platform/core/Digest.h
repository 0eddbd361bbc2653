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

}  // namespace core
