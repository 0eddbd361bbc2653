/*
 * Turns one address into a command value by splitting it once at its colons and testing the pieces
 * against one form after another, by verb and number of parts. The first form that matches settles
 * the answer. The result starts as None, so an early return before the kind is set refuses the
 * link. Forms that carry a free address cut it from the whole text, because the split pieces have
 * lost their colons.
 */
#include "app/pad/RLPadLinkCommand.h"

#include <charconv>

#include "app/category/NSNumber+idValue.h"
#include "platform/core/Strings.h"

namespace {

// Empty pieces are kept, so the part count is always the number of colons plus one: "app:login"
// gives 2, "app:login:" gives 3 and no longer matches the login form. An empty address gives one
// empty part.
std::vector<std::string> splitOnColons(std::string_view url) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t colon = url.find(':', start);
        parts.emplace_back(url.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return parts;
}

// Every occurrence of `prefix` removed from `text`.
std::string withoutEvery(std::string text, std::string_view prefix) {
    // The search resumes where the erased text stood, so a prefix repeated back to back goes too.
    // The prefix must not be empty, or the loop would never end.
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) text.erase(at, prefix.size());
    return text;
}

// The whole text has to be one decimal number that fits 64 bits: "-3" reads as -3, while "+3",
// "3x", an empty text and an overflowing number give nothing.
std::optional<int64_t> signedInteger(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

// Without a colon the whole address is compared, so a bare "app" counts as a link here although
// parse() gives None for it.
bool RLPadLinkCommand::isAppLink(std::string_view url) { return url.substr(0, url.find(':')) == "app"; }

RLPadLinkCommand RLPadLinkCommand::parse(std::string_view url) {
    RLPadLinkCommand command;
    const auto p = splitOnColons(url);
    const size_t n = p.size();
    if (n < 2 || p[0] != "app") return command;
    const std::string& verb = p[1];
    const std::string whole(url);
    auto id = [](const std::string& text) { return idValue::positiveId(text); };

    if (verb == "jump" && n == 4 && p[2] == "user") {
        if (auto user = id(p[3])) {
            command.kind = RLPadLinkKind::JumpUser;
            command.userId = *user;
        }
        return command;
    }
    if (verb == "refresh" && n == 6) {
        // The kind is set before the values are checked, so a six-part refresh link is still a
        // Refresh when its user or delta is unusable; refreshUserId then stays empty.
        command.kind = RLPadLinkKind::Refresh;
        auto delta = signedInteger(p[5]);
        if (p[2] == "user" && p[4] == "following" && delta) {
            command.refreshUserId = id(p[3]);
            command.followingDelta = *delta;
        }
        return command;
    }
    if (verb == "jump" && n >= 4 && p[2] == "trip") {
        // The part count and the fixed words together pick one of four shapes.
        // "app:jump:trip:12:waypoint:34:comment" has seven parts and gives trip 12, waypoint 34
        // and waypointComment alone.
        const bool plain = n == 4;
        const bool atWaypoint = n == 6 && p[4] == "waypoint";
        const bool tripComments = n == 5 && p[4] == "comment";
        const bool waypointComments = n == 7 && p[4] == "waypoint" && p[6] == "comment";
        if (!plain && !atWaypoint && !tripComments && !waypointComments) return command;
        auto trip = id(p[3]);
        std::optional<uint64_t> waypoint;
        if (atWaypoint || waypointComments) {
            waypoint = id(p[5]);
            // A bad waypoint id refuses the whole link instead of falling back to the trip.
            if (!waypoint) return command;
        }
        if (!trip) return command;
        command.kind = RLPadLinkKind::JumpTrip;
        command.tripId = *trip;
        command.waypointId = waypoint.value_or(0);
        command.tripComment = tripComments;
        command.waypointComment = waypointComments;
        return command;
    }
    if (verb == "web" && n == 4) {
        command.kind = RLPadLinkKind::Web;
        command.text = withoutEvery(whole, "app:web:");
        return command;
    }
    if (verb == "jump" && n >= 3 && p[2] == "webview") {
        command.text = withoutEvery(whole, "app:jump:webview:");
        // "app:jump:webview:" leaves no address behind and stays None.
        if (!command.text.empty()) command.kind = RLPadLinkKind::JumpWebview;
        return command;
    }
    if (verb == "follow" && n == 3) {
        if (auto user = id(p[2])) {
            command.kind = RLPadLinkKind::Follow;
            command.userId = *user;
        }
        return command;
    }
    if (verb == "message" && n == 3) {
        if (auto user = id(p[2])) {
            command.kind = RLPadLinkKind::Message;
            command.userId = *user;
        }
        return command;
    }
    if (verb == "external" && n >= 3) {
        command.kind = RLPadLinkKind::External;
        command.text = withoutEvery(whole, "app:external:");
        return command;
    }
    if (verb == "login" && n == 2) {
        command.kind = RLPadLinkKind::Login;
        return command;
    }
    if (verb == "share" && n == 2) {
        command.kind = RLPadLinkKind::Share;
        return command;
    }
    if ((verb == "notification" || verb == "alert") && n == 3) {
        auto decoded = core::percentDecode(p[2]);
        // Text that can't be decoded leaves the link at None.
        if (!decoded) return command;
        command.kind = verb == "alert" ? RLPadLinkKind::Alert : RLPadLinkKind::Notification;
        command.text = *decoded;
        return command;
    }
    if (verb == "load" && n == 3 && p[2] == "finish") command.kind = RLPadLinkKind::LoadFinish;
    return command;
}
