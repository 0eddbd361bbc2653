// The command language of the service's pages: which address is which
// command, by its exact part count and fixed words.
#include <gtest/gtest.h>

#include "app/shell/RLWebCommand.h"

namespace {

using Kind = RLWebCommandKind;

// The number of parts decides together with the fixed words: app:jump:trip:42:waypoint:7 has six
// parts and is a waypoint, a seventh part "comment" makes it the comments, and any other seventh
// word makes it nothing.
TEST(WebCommand, RecognisesEachCommandByItsPartsOnly) {
    struct Case {
        const char* url;
        Kind kind;
    } cases[] = {
        {"app:jump:adduser", Kind::AddUser},
        {"app:jump:user:5", Kind::JumpUser},
        {"app:jump:trip:42", Kind::JumpTrip},
        {"app:jump:trip:42:waypoint:7", Kind::JumpTripWaypoint},
        {"app:follow:9", Kind::Follow},
        {"app:jump:trip:42:waypoint:7:comment", Kind::WaypointComments},
        {"safari:http://example.com/a", Kind::Safari},
        {"app:jump:place:destination/places/3/:overview", Kind::Place},
        {"app:jump:place:destination/places/3/:tips:88", Kind::PlaceWithParam},
        {"app:login", Kind::Login},
        {"app:edit:trip", Kind::EditTrip},
        {"app:share_product_via_weixin:getProduct()", Kind::ShareProductViaWeixin},
        {"app:share", Kind::Share},
        {"app:notification:SOME_KEY", Kind::Notification},
        {"app:transaction:alipay:ORDER1", Kind::Transaction},
        {"app:alert:%7B%7D", Kind::Alert},
        {"app:bookmark:state:1", Kind::BookmarkState},
        {"app:jump:webview:http://example.com/x", Kind::JumpWebview},
        {"app:jump:webview:example.com", Kind::JumpWebview},
        {"app:jump:webview:http://example.com:8080/x", Kind::JumpWebview},
        {"x:load:finish", Kind::LoadFinish},
        {"app:load:finish", Kind::LoadFinish},
        // Wrong counts or words: no command.
        {"app:open:x", Kind::None},
        {"app:jump:trip", Kind::None},
        {"app:jump:trip:42:waypoint", Kind::None},
        {"app:jump:trip:42:stop:7", Kind::None},
        {"app:jump:trip:42:waypoint:7:like", Kind::None},
        {"app:share:now", Kind::None},
        {"app:jump:webview", Kind::None},
        {"x:load:finish:now", Kind::None},
        {"http://example.com/", Kind::None},
        {"https://example.com/a", Kind::None},
        {"", Kind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(RLWebCommand::parse(c.url).kind, c.kind) << c.url;
}

TEST(WebCommand, SafariKeepsTheWholeAddress) {
    // This address holds three colons after the command's own, so splitting gives five parts. The
    // result must be all the text behind the first colon and not just the second part.
    auto command = RLWebCommand::parse("safari:https://example.com:8443/a?b=c:d");
    EXPECT_EQ(command.kind, Kind::Safari);
    EXPECT_EQ(command.address, "https://example.com:8443/a?b=c:d");
}

TEST(WebCommand, AJumpToAPageKeepsItsWholeAddressPortAndAll) {
    const std::pair<const char*, const char*> cases[] = {
        {"app:jump:webview:http://127.0.0.1:8080/pages/campaign/", "http://127.0.0.1:8080/pages/campaign/"},
        {"app:jump:webview:https://example.com/x?a=b:c", "https://example.com/x?a=b:c"},
        {"app:jump:webview:example.com/x", "http://example.com/x"},
    };
    for (const auto& [url, address] : cases) {
        auto command = RLWebCommand::parse(url);
        EXPECT_EQ(command.kind, Kind::JumpWebview) << url;
        EXPECT_EQ(command.address, address) << url;
    }
}

TEST(WebCommand, AppAddressesAreRecognisedForRefusal) {
    // The kind is None here, yet the address still belongs to the app because its first part is
    // exactly "app". A caller can thus tell an unknown command from an ordinary link. "apps" and a
    // host named app do not count.
    EXPECT_TRUE(RLWebCommand::parse("app:open:x").isAppAddress());
    EXPECT_FALSE(RLWebCommand::parse("apps:open:x").isAppAddress());
    EXPECT_FALSE(RLWebCommand::parse("http://app/").isAppAddress());
    // Empty parts are kept, also after a final colon. Dropping them would change the part count by
    // which commands are recognised.
    EXPECT_EQ(RLWebCommand::split("a::b:"), (std::vector<std::string>{"a", "", "b", ""}));
}

}  // namespace
