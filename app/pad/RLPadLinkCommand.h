#pragma once
// The tablet web pages' link commands: an address whose first ":"-separated
// part is "app" names a command instead of a page. parse() reads the
// address only; the web screen decides whether the page may give commands
// (RLPadWebViewController) and carries them out.
//
// Kinds are recognised by their exact number of parts and fixed words, in
// the order of the enum. Ids must be positive decimal numbers, else the
// link is None (the refresh delta is a signed integer). The "web" form takes
// an address with exactly one ":" (so one with a port does nothing); the
// "webview" and "external" forms take any address. Anything else is None
// (refused all the same when it starts with "app").
//
// Any thread (it touches nothing shared).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class RLPadLinkKind {
    None,
    JumpUser,      // app:jump:user:ID
    Refresh,       // app:refresh:user:ID:following:DELTA (six parts, always stops here)
    JumpTrip,      // app:jump:trip:ID[:waypoint:WID][:comment]
    Web,           // app:web:ADDRESS (one ":" in the address)
    JumpWebview,   // app:jump:webview:ADDRESS...
    Message,       // app:message:UID
    External,      // app:external:ADDRESS...
    Login,         // app:login
    Share,         // app:share
    Notification,  // app:notification:KEY (percent-encoded)
    LoadFinish,    // app:load:finish
    Alert,         // app:alert:JSON (percent-encoded)
    Follow,        // app:follow:UID
};

struct RLPadLinkCommand {
    RLPadLinkKind kind = RLPadLinkKind::None;
    // JumpUser, Message, Follow: the user; JumpTrip: the trip and waypoint (0: none).
    uint64_t userId = 0;
    uint64_t tripId = 0;
    uint64_t waypointId = 0;
    bool tripComment = false;
    bool waypointComment = false;
    // Refresh: applies only to a "user" ... "following" link whose user id
    // reads as a positive id; the delta may be negative.
    std::optional<uint64_t> refreshUserId;
    int64_t followingDelta = 0;
    // Web, JumpWebview, External: the address; Notification: the decoded
    // key; Alert: the decoded JSON text.
    std::string text;

    static RLPadLinkCommand parse(std::string_view url);
    // Whether the first part of the address is "app".
    static bool isAppLink(std::string_view url);
};
