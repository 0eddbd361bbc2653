#pragma once
// Passwords and sessions. Passwords are stored as PBKDF2-HMAC-SHA256 of the
// password with a random 16-byte salt (hex texts); a session is a random
// 32-byte token handed out as the "sessionid" cookie (HttpOnly, Path=/,
// two weeks), kept in the store with its expiry.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace standin {

class Store;

inline constexpr double kSessionSeconds = 14 * 24 * 3600;
// The longest password taken (the app's fields hold 40 characters).
inline constexpr size_t kMaxPasswordBytes = 128;
// The shortest password a new account takes, in characters (UTF-16 units,
// as the app counts them; its sign-up field says so).
inline constexpr size_t kMinPasswordCharacters = 6;

// A user name the service takes: letters, digits, "_", "-", "." and any
// non-ASCII letter; 2 to 30 bytes.
bool validName(const std::string& name);

// Why a new password (at sign-up or a change) is refused, in the service's
// English (answers say it in the app's language); nullopt when it is taken.
// Not empty is each route's own check.
[[nodiscard]] std::optional<std::string> newPasswordProblem(const std::string& password);

std::string newSalt();
std::string passwordHash(const std::string& password, const std::string& salt);
// Compares in constant time.
bool passwordMatches(const std::string& password, const std::string& salt, const std::string& hash);

// A new session of the user; answers its token.
std::string startSession(Store& store, uint64_t user);
// The "Set-Cookie" value for a token (an empty token ends the cookie).
std::string sessionCookie(const std::string& token, double expires);

// Failed password checks (sign-in, password change), so that guessing
// takes time as at a real service. An account (by its id, or a name no
// account has) may fail kFreeFailures times, a client address (a sweep
// over many names) kFreeAddressFailures times; then each try must wait,
// 1 s after the first failure beyond, doubling with each further one up to
// kLongestWait. Failures older than kFailureMemory are forgotten; a
// success forgets the account's. Kept in memory: a restart forgets them.
// Thread-safe.
class PasswordGuard {
public:
    static constexpr int kFreeFailures = 5;
    static constexpr int kFreeAddressFailures = 30;
    static constexpr double kLongestWait = 300;
    static constexpr double kFailureMemory = 15 * 60;

    // The seconds a try of `account` from `address` must still wait (0: none).
    double waitFor(const std::string& account, const std::string& address, double now);
    void failed(const std::string& account, const std::string& address, double now);
    void succeeded(const std::string& account);

private:
    struct Failures {
        int count = 0;
        double last = 0, until = 0;
    };
    static void count(Failures& f, int free, double now);
    std::mutex mutex_;
    std::map<std::string, Failures> accounts_, addresses_;
};

}  // namespace standin
