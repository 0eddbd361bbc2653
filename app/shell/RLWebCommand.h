#pragma once
// The command language of the service's pages. A page drives the app by
// navigating to an address that, split on ":", names a command instead of a
// page ("app:jump:trip:42"); the in-app browser refuses such a navigation
// and carries the command out (RLWebViewController). parse() only reads the
// address: it decides nothing about where the page came from.
//
// A command is recognised by its exact number of parts and its fixed words,
// tested in the order of the kinds below; the parts are not percent-decoded.
// Two kinds differ from that rule: Safari splits off only its first part
// (so an address with ":" in it stays whole), and JumpWebview takes four
// parts or more. LoadFinish ignores its first part ("x:load:finish").
// Anything else is None; the browser then refuses it when its first part is
// "app" and lets every other address load.
//
// Any thread (it touches nothing shared).
#include <string>
#include <string_view>
#include <vector>

enum class RLWebCommandKind : int {
    None = 0,
    AddUser = 1,  // app:jump:adduser
    JumpUser = 2,  // app:jump:user:ID
    JumpTrip = 3,  // app:jump:trip:ID
    JumpTripWaypoint = 4,  // app:jump:trip:ID:waypoint:WID
    Follow = 5,  // app:follow:UID
    WaypointComments = 6,  // app:jump:trip:ID:waypoint:WID:comment
    Safari = 7,  // safari:ADDRESS
    Place = 8,  // app:jump:place:PATH:VIEW
    PlaceWithParam = 9,  // app:jump:place:PATH:VIEW:PARAM
    Login = 10,  // app:login
    EditTrip = 11,  // app:edit:trip
    ShareProductViaWeixin = 12,  // app:share_product_via_weixin:SCRIPT
    Share = 13,  // app:share
    Notification = 14,  // app:notification:KEY
    Transaction = 15,  // app:transaction:METHOD:ORDER
    Alert = 16,  // app:alert:JSON
    BookmarkState = 17,  // app:bookmark:state:STATE
    JumpWebview = 18,  // app:jump:webview:ADDRESS...
    LoadFinish = 19,  // <anything>:load:finish
};

struct RLWebCommand {
    RLWebCommandKind kind = RLWebCommandKind::None;
    // The address split on ":", empty parts kept.
    std::vector<std::string> parts;
    // Safari: the address after "safari:", as the page wrote it; JumpWebview:
    // the address after "app:jump:webview:" ("http://" before one without a scheme).
    std::string address;

    static RLWebCommand parse(std::string_view url);
    // The first part is "app": an address that no command matched is refused.
    bool isAppAddress() const { return !parts.empty() && parts[0] == "app"; }
    // The address split on ":" (what parse starts with).
    static std::vector<std::string> split(std::string_view url);
};
