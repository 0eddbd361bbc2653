#pragma once
// The signed-in state as the newer screens see it. It keeps nothing itself:
// the user lives in the app state (OstraModelHooks' currentUserInfo), and
// the app state's sign-in step is OstraNetHooks' userDidLogin. Signing out
// is the app state's, or the client's on a 401 (RLInterfaceManager).
// Main loop only.
#include <memory>

#include "platform/core/Error.h"
#include "platform/core/Json.h"

// Posted (object nil) once a user from a sign-in answer has been stored.
inline constexpr const char* VNOTIFICATION_AUTH_DID_SIGNIN = "VNOTIFICATION_AUTH_DID_SIGNIN";

class RLAuthService {
public:
    // The one service, made on first call.
    static std::shared_ptr<RLAuthService> shared();
    // Makes the one service when none exists yet; nullptr otherwise.
    static std::shared_ptr<RLAuthService> allocate();
    RLAuthService(const RLAuthService&) = delete;
    RLAuthService& operator=(const RLAuthService&) = delete;

    // The app state has a current user.
    bool isSignedIn() const;
    // Takes the user dictionary of a sign-in or sign-up answer: makes it the
    // current user, runs the app state's sign-in step, then posts
    // VNOTIFICATION_AUTH_DID_SIGNIN. A value that is not a dictionary with
    // a user id is refused with an error, and nothing changes.
    core::Status signedIn(const Json& user);

private:
    RLAuthService() = default;
};
