/*
 * Turns the address of a navigation into a command value. The address is cut at every ":" and the
 * resulting parts are compared with fixed word lists; the first list that fits gives the kind.
 * Nothing is kept between calls, so the result depends on the address alone. Whoever carries the
 * command out reads its arguments by position in the parts, relying on the number of parts tested
 * here. An address that fits no list comes back with kind None and its parts still filled in.
 */
#include "app/shell/RLWebCommand.h"

#include <initializer_list>

namespace {

// The parts begin with these words.
bool startsWith(const std::vector<std::string>& parts, std::initializer_list<std::string_view> words) {
    // Has to come before the loop, which reads one part per word and has no bound of its own.
    if (parts.size() < words.size()) return false;
    size_t i = 0;
    for (std::string_view word : words)
        if (parts[i++] != word) return false;
    return true;
}

}  // namespace

// Gives at least one part: an empty address yields one empty text. "app::x" yields "app", "" and
// "x", and a ":" at the end adds an empty last part.
std::vector<std::string> RLWebCommand::split(std::string_view url) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t colon = url.find(':', start);
        if (colon == std::string_view::npos) {
            parts.emplace_back(url.substr(start));
            return parts;
        }
        parts.emplace_back(url.substr(start, colon - start));
        start = colon + 1;
    }
}

RLWebCommand RLWebCommand::parse(std::string_view url) {
    using Kind = RLWebCommandKind;
    RLWebCommand command;
    command.parts = split(url);
    const auto& p = command.parts;
    const size_t n = p.size();
    auto is = [&](size_t count, std::initializer_list<std::string_view> words) {
        return n == count && startsWith(p, words);
    };

    if (is(3, {"app", "jump", "adduser"}))
        command.kind = Kind::AddUser;
    else if (is(4, {"app", "jump", "user"}))
        command.kind = Kind::JumpUser;
    else if (is(4, {"app", "jump", "trip"}))
        command.kind = Kind::JumpTrip;
    else if (is(6, {"app", "jump", "trip"}) && p[4] == "waypoint")
        command.kind = Kind::JumpTripWaypoint;
    else if (is(3, {"app", "follow"}))
        command.kind = Kind::Follow;
    else if (is(7, {"app", "jump", "trip"}) && p[4] == "waypoint" && p[6] == "comment")
        command.kind = Kind::WaypointComments;
    else if (n >= 2 && p[0] == "safari") {
        command.kind = Kind::Safari;
        command.address = std::string(url.substr(url.find(':') + 1));
    } else if (is(5, {"app", "jump", "place"}))
        command.kind = Kind::Place;
    else if (is(6, {"app", "jump", "place"}))
        command.kind = Kind::PlaceWithParam;
    else if (is(2, {"app", "login"}))
        command.kind = Kind::Login;
    else if (is(3, {"app", "edit", "trip"}))
        command.kind = Kind::EditTrip;
    else if (is(3, {"app", "share_product_via_weixin"}))
        command.kind = Kind::ShareProductViaWeixin;
    else if (is(2, {"app", "share"}))
        command.kind = Kind::Share;
    else if (is(3, {"app", "notification"}))
        command.kind = Kind::Notification;
    else if (is(4, {"app", "transaction"}))
        command.kind = Kind::Transaction;
    else if (is(3, {"app", "alert"}))
        command.kind = Kind::Alert;
    else if (is(4, {"app", "bookmark", "state"}))
        command.kind = Kind::BookmarkState;
    else if (n >= 4 && startsWith(p, {"app", "jump", "webview"})) {
        // The whole rest, port and all ("http://host:8080/x" is three parts);
        // an address without a scheme is a web one.
        command.kind = Kind::JumpWebview;
        // Four parts need three colons after the fixed words, so the prefix is wholly there and
        // substr stays in range.
        command.address = std::string(url.substr(std::string_view("app:jump:webview:").size()));
        if (command.address.find("://") == std::string::npos) command.address = "http://" + command.address;
    }
    else if (n == 3 && p[1] == "load" && p[2] == "finish")
        command.kind = Kind::LoadFinish;
    return command;
}
