#pragma once
// What every successful sign-in keeps (password, sign-up, a social
// network's status check, a new user name): the user read from the
// answer becomes the app state's current user, and the properties of the
// answer's "sessionid" cookie are written to the user defaults under
// "sessionid". An answer without that cookie leaves the stored value as it
// was. Main loop only.
#include <memory>
#include <vector>

#include "platform/core/Json.h"
#include "platform/http/Cookie.h"

class OstraUserInfo;

// The user of a sign-in answer: nullptr (and nothing stored) when the
// answer is not a user dictionary with an id, so a malformed answer never
// signs anybody in.
std::shared_ptr<OstraUserInfo> signedInUserFromAnswer(const Json* answer);

// Stores `user` as the current user and the "sessionid" cookie among
// `cookies` (the answer's) in the defaults.
void storeSignedInUser(const std::shared_ptr<OstraUserInfo>& user, const std::vector<http::Cookie>& cookies);

inline constexpr const char* kSessionIdDefaultsKey = "sessionid";
