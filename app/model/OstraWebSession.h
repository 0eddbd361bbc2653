#pragma once
// The signed-in session as the service's web pages see it. The web views
// carry the app's "sessionid" cookie (the one a sign-in answer set for the
// API host) to the service's web host and to the API host, by their host
// names, and only while a user is signed in: a page loaded after a sign-out
// is a signed-out page, although the cookie store keeps the cookie. No
// other cookie of the app goes to a page, and none to any other host.
//
// The app state installs the source when it is made and tells of every
// change of the signed-in user (setCurrentUserInfo), which also posts
// VNOTIFICATION_SIGNED_IN_USER_CHANGED when the user's id changes (a
// sign-in, a sign-out, another user), so that shown pages load again.
//
// Main loop only.
#include <vector>

namespace http {
struct Cookie;
}

// Posted (no object) when the signed-in user's id changed.
inline constexpr const char* VNOTIFICATION_SIGNED_IN_USER_CHANGED = "VNOTIFICATION_SIGNED_IN_USER_CHANGED";

namespace webSession {

// The cookies the pages carry: nothing when nobody is signed in or the
// store holds no live "sessionid" for the API host; else that cookie once
// for each service host (web base and API base), host-only, kept for the
// session, with the store's value and flags.
std::vector<http::Cookie> cookiesForPages(bool signedIn);
// Makes cookiesForPages of the current sign-in state the web views' cookie source.
void install();
// The signed-in user changed: the web views take the cookies now.
void changed();

}  // namespace webSession
