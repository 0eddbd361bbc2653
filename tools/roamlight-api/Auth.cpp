/*
 * Hashes and checks passwords, makes session tokens and their cookie text, and slows down repeated
 * failed tries. A stored hash can only be checked with the salt text it was made with, so the two
 * must be kept together. PasswordGuard refuses nothing itself: waitFor answers a delay, failed
 * records a miss and succeeded clears the account's misses, all under one mutex. The caller passes
 * the time in, so each call must use the same clock, in seconds.
 */
#include "tools/roamlight-api/Auth.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/core/ControlCharacters.h"
#include "platform/core/Strings.h"
#include "tools/roamlight-api/Service.h"
#include "tools/roamlight-api/Store.h"

namespace standin {

namespace {

// A stored hash doesn't record this number: after a change, passwordMatches would refuse every
// password hashed before it.
constexpr int kIterations = 20000;

std::string hex(const unsigned char* bytes, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string randomHex(size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    if (RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1) throw std::runtime_error("no random bytes");
    return hex(buffer.data(), bytes);
}

}  // namespace

// Answers 32 hex characters. passwordHash feeds this text itself to PBKDF2, not the 16 bytes it
// stands for.
std::string newSalt() { return randomHex(16); }

std::optional<std::string> newPasswordProblem(const std::string& password) {
    // A typed password holds no line break or NUL: such a one came from a
    // paste or a script and could never be typed again.
    if (core::hasControlCharacter(password))
        return "A password cannot hold control characters such as tabs or line breaks.";
    // Six zero-width spaces look like nothing at all: one character must show.
    if (!core::hasVisibleCharacter(password)) return "A password needs at least one visible character.";
    // Counted in UTF-16 units, while the upper bound below counts bytes: three emoji of two units
    // each reach 6 and take 12 bytes.
    if (core::utf16Length(password) < kMinPasswordCharacters) return "A password has 6 characters or more.";
    if (password.size() > kMaxPasswordBytes)
        return "A password can be at most " + std::to_string(kMaxPasswordBytes) + " bytes long.";
    return std::nullopt;
}

std::string passwordHash(const std::string& password, const std::string& salt) {
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          kIterations, EVP_sha256(), sizeof out, out) != 1)
        throw std::runtime_error("password hashing failed");
    return hex(out, sizeof out);
}

bool passwordMatches(const std::string& password, const std::string& salt, const std::string& hash) {
    std::string computed = passwordHash(password, salt);
    // The sizes are compared first because CRYPTO_memcmp reads hash.size() bytes from both sides.
    // A computed hash has 64 characters, so an empty stored one never matches.
    return computed.size() == hash.size() && CRYPTO_memcmp(computed.data(), hash.data(), hash.size()) == 0;
}

std::string startSession(Store& store, uint64_t user) {
    std::string token = randomHex(32);
    store.putSession(token, user, nowSeconds() + kSessionSeconds);
    return token;
}

std::string sessionCookie(const std::string& token, double expires) {
    return "sessionid=" + token + "; expires=" + httpDate(expires) + "; HttpOnly; Max-Age=" +
           std::to_string(token.empty() ? 0 : static_cast<long long>(kSessionSeconds)) + "; Path=/";
}

double PasswordGuard::waitFor(const std::string& account, const std::string& address, double now) {
    std::lock_guard lock(mutex_);
    double until = 0;
    // The longer of the two waits counts. Looking up with find keeps a mere question from adding
    // an entry.
    for (auto* table : {&accounts_, &addresses_})
        if (auto found = table->find(table == &accounts_ ? account : address); found != table->end())
            until = std::max(until, found->second.until);
    return std::max(0.0, until - now);
}

void PasswordGuard::count(Failures& f, int free, double now) {
    // The memory (900 s) outlasts the longest wait (300 s), so this reset never cuts a running
    // wait short.
    if (now - f.last > kFailureMemory) f = {};
    f.last = now;
    // With 5 free failures, the 6th waits 2^0 = 1 s, the 7th 2 s, the 14th 256 s, and the 15th is
    // capped from 512 to 300 s. The exponent stops at 20, far beyond the cap.
    if (++f.count > free) f.until = now + std::min(kLongestWait, std::ldexp(1.0, std::min(f.count - free - 1, 20)));
}

void PasswordGuard::failed(const std::string& account, const std::string& address, double now) {
    std::lock_guard lock(mutex_);
    // Forgotten failures leave no entry behind: a flood of names is bounded by the memory's span.
    for (auto* table : {&accounts_, &addresses_})
        std::erase_if(*table, [now](const auto& entry) { return now - entry.second.last > kFailureMemory; });
    count(accounts_[account], kFreeFailures, now);
    count(addresses_[address], kFreeAddressFailures, now);
}

void PasswordGuard::succeeded(const std::string& account) {
    std::lock_guard lock(mutex_);
    // The address keeps its count, so signing in to one account doesn't wipe out failures on other
    // names.
    accounts_.erase(account);
}

bool validName(const std::string& name) {
    if (name.size() < 2 || name.size() > 30) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        // std::isalnum is undefined for negative values, which a plain char may hold for bytes
        // from 0x80 up.
        auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || std::isalnum(u) || c == '_' || c == '-' || c == '.';
    });
}

}  // namespace standin
