#pragma once
// What a 401 of the API host does on both request stacks: the session is
// over. The first such answer signs the user out and says so once, naming
// the reason when the service gave one (the password changed on another
// device); answers to requests already on their way after that say nothing
// more. The stored session cookie goes with it, so what is asked next is
// asked as anyone. Main loop only.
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

// Forgets the session cookie, then, while someone is signed in, signs out,
// posts VNOTIFICATION_AUTH_DID_SIGNOUT and shows the notice.
void sessionEnded(const Json& answer);

}  // namespace ostraSession
