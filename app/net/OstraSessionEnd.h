#pragma once
// What a 401 of the API host does on both request stacks: the session is
// over. The first such answer signs the user out and says so once, naming
// the reason when the service gave one (the password changed on another
// device); answers to requests already on their way after that say nothing
// more. The stored session cookie goes with it, so what is asked next is
// asked as anyone. Each request keeps the epoch it was sent in: a 401 to a
// request of a session that already ended does nothing, so a user who signed
// in again in the meantime stays signed in, with their new cookie. Main loop
// only.
#include <cstdint>
#include <string>

#include "platform/core/Json.h"

namespace ostraSession {

// The service's code for a session ended on another device (its password changed).
inline constexpr int kEndedElsewhereErrorCode = 40101;
inline constexpr int kNoticeMilliseconds = 2000;
// The longer notice of a session ended elsewhere stays longer.
inline constexpr int kEndedElsewhereNoticeMilliseconds = 3500;

// What the user reads when `answer` (the 401's JSON, or null) ended the session.
[[nodiscard]] std::string endedText(const Json& answer);

// The sessions a 401 has ended so far; a request keeps it when it is sent.
[[nodiscard]] uint64_t currentEpoch();

// For a request sent in the current epoch: forgets the session cookie, then,
// while someone is signed in, signs out, posts VNOTIFICATION_AUTH_DID_SIGNOUT,
// shows the notice and begins a new epoch. A request of an earlier epoch:
// nothing.
void sessionEnded(const Json& answer, uint64_t sentInEpoch);

}  // namespace ostraSession
