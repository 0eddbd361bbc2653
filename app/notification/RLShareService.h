#pragma once
// The one place that knows the share networks and how a share reaches each:
// their numbers and names, linking the signed-in user to a network, the
// server-side share (the web API publishes to Sina Weibo, QZone and Tencent
// Weibo) and the app-side hand-overs to WeChat and to QZone. Class
// operations only; nothing is kept between calls.
//
// Networks: 0 "sina", 1 "qq" (QZone, published by the server), 2 "tencent",
// 3 "weixin_friend" (WeChat chat), 4 "weixin_timeline" (WeChat moments). Any
// other number has no name, is never available and starts nothing. The
// WeChat names never occur in a user's link settings, so 3 and 4 are never
// linked.
//
// Every block runs on the main loop, at most once, and exactly one of a
// call's two blocks runs except where a comment says otherwise.
//
// Threads: main loop only. The WeChat thumbnail is fitted and encoded on the
// global queue; the message is sent back on the main loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Json.h"

class OstraTrip;
class OstraWaypoint;
namespace ui {
class ViewController;
}

enum class RLShareNetwork : int { Sina = 0, QQ = 1, Tencent = 2, WeixinFriend = 3, WeixinTimeline = 4 };

// What a server-side share or a link carries (the share data).
struct RLShareData {
    std::shared_ptr<OstraTrip> trip;
    // The photos chosen for a trip share (may be empty).
    std::vector<std::shared_ptr<OstraWaypoint>> waypoints;
    std::shared_ptr<OstraWaypoint> waypoint;
    // The image URL of a web page's share.
    std::optional<std::string> snsImage;
    // Whether the recommended-users screen follows a successful link.
    bool showUsers = false;
};

// What a hand-over shares: a trip, a waypoint or a web page's share texts
// ("share_url", "wx_friend_title", "wx_friend_summary", "wx_timeline_title",
// "wx_timeline_summary", "wx_image").
using RLShareObject =
    std::variant<std::monostate, std::shared_ptr<OstraTrip>, std::shared_ptr<OstraWaypoint>, Json>;

// A WeChat web-page message before it is sent.
struct RLWeixinPayload {
    std::string url;
    std::string title;
    int scene = 0;  // 0 chat, 1 moments
    std::string description;
    // Where the thumbnail comes from (nullopt: the bundle icon).
    std::optional<std::string> thumbnailSource;
    // PNG of the 80 x 80 thumbnail, once made.
    core::Data image;
};

// A QZone news message before it is sent.
struct RLQzoneNews {
    std::string url;
    std::optional<std::string> title;
    std::string description;
    std::string previewImageUrl;
};

class RLShareService {
public:
    using Block = std::function<void()>;
    using OAuthBlock = std::function<void(const std::shared_ptr<ui::ViewController>& signIn)>;

    static constexpr size_t kWeixinDescriptionLimit = 1000;
    static constexpr size_t kQzoneDescriptionLimit = 500;

    // ---- Names ----
    // Number -> name of the five networks.
    static const std::vector<std::pair<RLShareNetwork, std::string>>& shareTypeTitle();
    // "" for a number outside the table.
    static std::string typeToTitle(RLShareNetwork type);
    static std::vector<std::string> typesToTitles(const std::vector<RLShareNetwork>& types);

    // ---- Linking ----
    // The signed-in user's link state under the network's name (NO signed out).
    static bool isConnected(RLShareNetwork type);
    // Whether the network's own app can sign on (or take the hand-over).
    static bool isAppAvailable(RLShareNetwork type);
    // Native sign-on through the services hub's client; its outcome reaches
    // the hub's logged-in or cancelled action. Nothing for 3, 4 and others.
    static void appLogin(RLShareNetwork type);
    // Linked already: `success` at once. App available: the hub's actions
    // become `success` and `failure` and the app signs on. Otherwise a web
    // sign-in screen (the tablet's own on a tablet) goes to `oauth` to be
    // shown; it runs `success` once linked, and `failure` is not given to it.
    // Without `oauth` nothing is shown and neither block runs.
    static void connect(RLShareNetwork type, const RLShareData& data, OAuthBlock oauth, Block success, Block failure);
    static void connect(RLShareNetwork type, OAuthBlock oauth, Block success, Block failure);

    // ---- Server-side share ----
    // POST through the newer client, decided by the first of "trip",
    // "waypoint", "sns_image" the data holds. Data holding none of them
    // sends nothing and runs `failure`, so a caller's indicator never waits
    // for an answer that cannot come.
    static void share(const std::string& text, const std::vector<RLShareNetwork>& to, const RLShareData& data,
                      Block success, Block failure);

    // ---- Hand-overs ----
    // Type 3 chat, 4 moments. WeChat available and the object buildable: the
    // hand-over starts and `success` runs at once; otherwise `failure`.
    static void shareWeixin(RLShareNetwork type, const RLShareObject& object, Block success, Block failure);
    // QZone (callers pass 1). QQ available and a message with a title
    // buildable: sent, then `success`; otherwise `failure`.
    static void shareQzone(RLShareNetwork type, const RLShareObject& object, Block success, Block failure);

    // The steps of the hand-overs.
    static void shareWeixin(int scene, const RLShareObject& object);
    static std::optional<RLWeixinPayload> prepareForWeixin(int scene, const RLShareObject& object);
    static void shareWeixin(const RLWeixinPayload& payload);
    static std::optional<RLQzoneNews> prepareForQzone(const RLShareObject& object);
    // True when a message was handed to QQ.
    static bool shareQzone(const RLShareObject& object);

    // ---- Texts and links ----
    // A random one of five default texts: the trip's (with its name), else
    // the waypoint's; nullopt with neither.
    static std::optional<std::string> textForSNSShareTrip(const std::shared_ptr<OstraTrip>& trip,
                                                          const std::shared_ptr<OstraWaypoint>& waypoint);
    // "%@ %d天 途经：%@": start date ("yyyy.MM.dd"), days, cities joined by " • ".
    static std::string tripSummary(OstraTrip& trip);
    // "<web base>/trips/<id>/" and "<web base>/trips/<id>/#wp<remote id>".
    static std::string tripLink(uint64_t tripId);
    static std::string waypointLink(uint64_t tripId, uint64_t waypointId);
    // The web host's domain name (a description for a waypoint without a note).
    static std::string webHostName();
    // The first `limit` characters when the text is longer (never splitting one).
    static std::string cutToLength(const std::string& text, size_t limit);
};
