#pragma once
// Passwords and sessions. Passwords are stored as PBKDF2-HMAC-SHA256 of the
// password with a random 16-byte salt (hex texts); a session is a random
// 32-byte token handed out as the "sessionid" cookie (HttpOnly, Path=/,
// two weeks), kept in the store with its expiry.
#include <cstdint>
#include <string>

namespace standin {

class Store;

inline constexpr double kSessionSeconds = 14 * 24 * 3600;

// A user name the service takes: letters, digits, "_", "-", "." and any
// non-ASCII letter; 2 to 30 bytes.
bool validName(const std::string& name);

std::string newSalt();
std::string passwordHash(const std::string& password, const std::string& salt);
// Compares in constant time.
bool passwordMatches(const std::string& password, const std::string& salt, const std::string& hash);

// A new session of the user; answers its token.
std::string startSession(Store& store, uint64_t user);
// The "Set-Cookie" value for a token (an empty token ends the cookie).
std::string sessionCookie(const std::string& token, double expires);

}  // namespace standin
