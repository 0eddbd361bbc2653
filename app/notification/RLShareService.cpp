/*
 * Turns a trip, a waypoint or a web page's share texts into what each network accepts and starts
 * the delivery. The server route posts ids and network names and reports through the request's two
 * callbacks. The WeChat route builds a payload, waits for its thumbnail and then sends; the QZone
 * route builds and sends in one go. Linking either reuses an existing link, signs on through the
 * network's own app with the caller's blocks parked in the services hub, or hands a web sign-in
 * screen back to the caller. The only data held here is a constant name table and a random
 * generator.
 */
#include "app/notification/RLShareService.h"

#include <random>

#include "app/account/OstraOAuthController.h"
#include "app/category/NSString+Ostra.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/TripDates.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/RLInterfaceManager.h"
#include "app/notification/RLPadOAuthConnectViewController.h"
#include "app/notification/RLShareThumbnail.h"
#include "app/shell/OstraServices.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Url.h"
#include "platform/outside/QQ.h"
#include "platform/outside/TencentWeibo.h"
#include "platform/outside/WeChat.h"

namespace {

constexpr const char* kShareServiceLog = "RLShareService";

// A missing key and a value that is not a string both read as "", so a page with only some of its
// texts still makes a message.
std::string shareServiceText(const Json& page, const char* key) {
    const Json* value = core::field(page, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// A string under "wx_friend_title" is what marks a Json value as a share page. The moments scene
// needs it too, although its own title comes from another key. The object check comes first, so a
// null or array value is turned down before the field lookup.
bool shareServiceIsPage(const Json& page) {
    const Json* title = page.is_object() ? core::field(page, "wx_friend_title") : nullptr;
    return title && title->is_string();
}

// An empty note counts as no note, so the description falls back to the web host's name.
std::string shareServiceWaypointText(const OstraWaypoint& waypoint) {
    return waypoint.note && !waypoint.note->empty() ? *waypoint.note : RLShareService::webHostName();
}

// For example {Sina, Tencent} becomes "sina,tencent", the form the server post carries in
// "share_to".
std::string shareServiceJoinedTitles(const std::vector<RLShareNetwork>& to) {
    return core::join(RLShareService::typesToTitles(to), ",");
}

}  // namespace

// ---- Names ----

const std::vector<std::pair<RLShareNetwork, std::string>>& RLShareService::shareTypeTitle() {
    // The same strings go to the server in "share_to", look up the user's link state and name the
    // network to the sign-in screen, so changing one affects all three uses. The table is built on
    // the first call and lives until exit, which keeps the returned reference valid.
    static const std::vector<std::pair<RLShareNetwork, std::string>> table = {
        {RLShareNetwork::Sina, "sina"},
        {RLShareNetwork::QQ, "qq"},
        {RLShareNetwork::Tencent, "tencent"},
        {RLShareNetwork::WeixinFriend, "weixin_friend"},
        {RLShareNetwork::WeixinTimeline, "weixin_timeline"},
    };
    return table;
}

std::string RLShareService::typeToTitle(RLShareNetwork type) {
    for (const auto& [number, name] : shareTypeTitle())
        if (number == type) return name;
    return "";
}

// The result has one entry per input in the same order; a number outside the table keeps its place
// as "".
std::vector<std::string> RLShareService::typesToTitles(const std::vector<RLShareNetwork>& types) {
    std::vector<std::string> titles;
    titles.reserve(types.size());
    for (auto type : types) titles.push_back(typeToTitle(type));
    return titles;
}

// ---- Linking ----

bool RLShareService::isConnected(RLShareNetwork type) {
    // Only the server-side networks can be linked.
    if (type != RLShareNetwork::Sina && type != RLShareNetwork::QQ && type != RLShareNetwork::Tencent) return false;
    // There may be no current user, so the pointer is tested before the link state is asked for.
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    const std::string name = typeToTitle(type);
    return user && !name.empty() && user->connectedTo(name);
}

// The question differs per network: Weibo only has to be installed, Tencent Weibo must support
// single sign-on, while QQ and WeChat must be installed and also support the API.
bool RLShareService::isAppAvailable(RLShareNetwork type) {
    switch (type) {
    case RLShareNetwork::Sina:
        return OstraServices::sharedInstance()->sinaweibo()->isInstalled();
    case RLShareNetwork::QQ:
        return outside::QQApiInterface::isQQInstalled() && outside::QQApiInterface::isQQSupportApi();
    case RLShareNetwork::Tencent:
        return outside::TencentWeiboEngine::isSSOSupported();
    case RLShareNetwork::WeixinFriend:
    case RLShareNetwork::WeixinTimeline:
        return outside::WXApi::isWXAppInstalled() && outside::WXApi::isWXAppSupportApi();
    }
    // Reached only by a number cast to the enum from outside its five values.
    return false;
}

void RLShareService::appLogin(RLShareNetwork type) {
    RL_ASSERT_MAIN_THREAD();
    auto hub = OstraServices::sharedInstance();
    switch (type) {
    case RLShareNetwork::Sina:
        hub->sinaweibo()->logIn();
        return;
    case RLShareNetwork::QQ:
        hub->qqLogin();
        return;
    case RLShareNetwork::Tencent:
        hub->tcweibo()->logIn();
        return;
    case RLShareNetwork::WeixinFriend:
    case RLShareNetwork::WeixinTimeline:
        return;
    }
}

// The empty share data leaves showUsers false, so no recommended-users screen is asked for after
// the link.
void RLShareService::connect(RLShareNetwork type, OAuthBlock oauth, Block success, Block failure) {
    connect(type, RLShareData{}, std::move(oauth), std::move(success), std::move(failure));
}

void RLShareService::connect(RLShareNetwork type, const RLShareData& data, OAuthBlock oauth, Block success,
                             Block failure) {
    RL_ASSERT_MAIN_THREAD();
    if (isConnected(type)) {
        if (success) success();
        return;
    }
    if (isAppAvailable(type)) {
        auto hub = OstraServices::sharedInstance();
        // The hub reports the sign-on's outcome through these two actions, so both are set before
        // appLogin starts it.
        hub->setLoggedInAction(std::move(success));
        hub->setCancelledAction(std::move(failure));
        hub->showHotUserAfterConnect = data.showUsers;
        appLogin(type);
        return;
    }
    std::shared_ptr<OstraOAuthController> signIn;
    if (core::Device::isPad())
        signIn = RLPadOAuthConnectViewController::initWithDefaultView();
    else
        signIn = OstraOAuthController::initWithDefaultView();
    // The screen serves any network, so it has to be told the name before it is shown.
    signIn->setSnsName(typeToTitle(type));
    signIn->loggedInAction = std::move(success);
    signIn->showHotUsers = data.showUsers;
    // This method keeps no reference to the screen, so `oauth` has to show it or hold it.
    if (oauth) oauth(signIn);
}

// ---- Server-side share ----

void RLShareService::share(const std::string& text, const std::vector<RLShareNetwork>& to, const RLShareData& data,
                           Block success, Block failure) {
    RL_ASSERT_MAIN_THREAD();
    Json parameters = {{"share_to", shareServiceJoinedTitles(to)}, {"text", text}};
    std::string path;
    if (data.trip) {
        path = "accounts/share_to_sns/trip/";
        parameters["trip_id"] = data.trip->travelId;
        // Null entries are skipped. Waypoints with remote ids 12 and 34 go out as "12,34"; with no
        // photos chosen the parameter is still sent, empty.
        std::vector<std::string> ids;
        for (const auto& waypoint : data.waypoints)
            if (waypoint) ids.push_back(std::to_string(waypoint->remoteId));
        parameters["waypoints"] = core::join(ids, ",");
    } else if (data.waypoint) {
        path = "accounts/share_to_sns/waypoint/";
        parameters["waypoint_id"] = data.waypoint->remoteId;
    } else if (data.snsImage) {
        // The test is whether the optional is set, so even an empty image URL selects this branch.
        path = "accounts/share_to_sns/";
        parameters["photo"] = *data.snsImage;
    } else {
        core::logWarning(kShareServiceLog, "a share with neither trip, waypoint nor image: nothing sent");
        if (failure) failure();
        return;
    }
    // The answer's body is not read: a request that succeeds counts as shared. Each callback
    // captures only its own block, and an empty block is skipped.
    RLInterfaceManager::shared()->post(
        path, parameters, [success](const auto&, Json&) { if (success) success(); },
        [failure](const auto&...) {
            if (failure) failure();
        });
}

// ---- WeChat ----

std::optional<RLWeixinPayload> RLShareService::prepareForWeixin(int scene, const RLShareObject& object) {
    // Each branch asks for a type and, for the two model objects, a pointer that is not null. A
    // variant holding a null trip therefore falls through to nullopt instead of being
    // dereferenced.
    RLWeixinPayload payload;
    payload.scene = scene;
    if (auto trip = std::get_if<std::shared_ptr<OstraTrip>>(&object); trip && *trip) {
        payload.url = tripLink((*trip)->travelId);
        payload.title = (*trip)->name().value_or("");
        payload.description = tripSummary(**trip);
        // Without a cover the source stays unset, and the thumbnail loader then uses the icon.
        if ((*trip)->coverUrl) payload.thumbnailSource = (*trip)->coverUrl->absoluteString();
    } else if (auto waypoint = std::get_if<std::shared_ptr<OstraWaypoint>>(&object); waypoint && *waypoint) {
        payload.url = waypointLink((*waypoint)->travelId, (*waypoint)->remoteId);
        payload.title = (*waypoint)->travelName ? *(*waypoint)->travelName : std::string();
        payload.description = shareServiceWaypointText(**waypoint);
        if ((*waypoint)->image_m) payload.thumbnailSource = (*waypoint)->image_m->absoluteString();
    } else if (auto page = std::get_if<Json>(&object); page && shareServiceIsPage(*page)) {
        payload.url = shareServiceText(*page, "share_url");
        // Scene 1 (moments) and chat have their own title and summary; the link and the image are
        // common to both.
        payload.title = shareServiceText(*page, scene == 1 ? "wx_timeline_title" : "wx_friend_title");
        payload.description = shareServiceText(*page, scene == 1 ? "wx_timeline_summary" : "wx_friend_summary");
        // A page without an image gives "" here rather than nullopt; the loader treats both as no
        // URL.
        payload.thumbnailSource = shareServiceText(*page, "wx_image");
    } else {
        return std::nullopt;
    }
    // Only the description is limited: one of 1,200 characters keeps its first 1,000. The title
    // goes out whole.
    payload.description = cutToLength(payload.description, kWeixinDescriptionLimit);
    return payload;
}

void RLShareService::shareWeixin(int scene, const RLShareObject& object) {
    RL_ASSERT_MAIN_THREAD();
    auto payload = prepareForWeixin(scene, object);
    if (!payload) return;
    // The message leaves later, from the loader's callback, so the lambda owns a copy of the
    // payload. If no thumbnail could be made, the image stays empty and the message is sent all
    // the same.
    RLShareThumbnail::load(payload->thumbnailSource, RLThumbnailFallback::Icon, RLThumbnailFallback::Icon,
                           RLThumbnailFormat::PNG, [payload = *payload](std::optional<core::Data> image) mutable {
                               if (image) payload.image = std::move(*image);
                               shareWeixin(payload);
                           });
}

void RLShareService::shareWeixin(const RLWeixinPayload& payload) {
    RL_ASSERT_MAIN_THREAD();
    outside::SendMessageToWXReq request;
    // False marks the request as a media message, here a web page, rather than plain text.
    request.bText = false;
    request.scene = payload.scene;
    request.message.title = payload.title;
    request.message.description = payload.description;
    request.message.thumbData = payload.image;
    request.message.mediaObject = outside::WXWebpageObject{payload.url};
    if (!outside::WXApi::sendReq(request)) core::logWarning(kShareServiceLog, "WeChat did not take the message");
}

void RLShareService::shareWeixin(RLShareNetwork type, const RLShareObject& object, Block success, Block failure) {
    RL_ASSERT_MAIN_THREAD();
    // Scene 1 is moments; every other type maps to chat.
    const int scene = type == RLShareNetwork::WeixinTimeline ? 1 : 0;
    // An object that makes no message is a failure, not a share.
    if (!isAppAvailable(type) || !prepareForWeixin(scene, object)) {
        if (failure) failure();
        return;
    }
    // The payload tested above is dropped and built again inside this call. The sending waits for
    // the thumbnail, so `success` means the hand-over has started; a later refusal by WeChat
    // reaches only the log.
    shareWeixin(scene, object);
    if (success) success();
}

// ---- QZone ----

std::optional<RLQzoneNews> RLShareService::prepareForQzone(const RLShareObject& object) {
    RLQzoneNews news;
    if (auto trip = std::get_if<std::shared_ptr<OstraTrip>>(&object); trip && *trip) {
        news.url = tripLink((*trip)->travelId);
        // The title stays optional here, unlike WeChat's, where a missing trip name becomes "".
        news.title = (*trip)->name();
        news.description = tripSummary(**trip);
        if ((*trip)->coverUrl) news.previewImageUrl = (*trip)->coverUrl->absoluteString();
    } else if (auto waypoint = std::get_if<std::shared_ptr<OstraWaypoint>>(&object); waypoint && *waypoint) {
        news.url = waypointLink((*waypoint)->travelId, (*waypoint)->remoteId);
        news.title = (*waypoint)->travelName;
        news.description = shareServiceWaypointText(**waypoint);
        if ((*waypoint)->image_s) news.previewImageUrl = (*waypoint)->image_s->absoluteString();
    } else if (auto page = std::get_if<Json>(&object); page && shareServiceIsPage(*page)) {
        news.url = shareServiceText(*page, "share_url");
        // QZone has no texts of its own in a page, so it borrows those for a WeChat chat.
        news.title = shareServiceText(*page, "wx_friend_title");
        news.description = shareServiceText(*page, "wx_friend_summary");
        news.previewImageUrl = shareServiceText(*page, "wx_image");
    } else {
        return std::nullopt;
    }
    news.description = cutToLength(news.description, kQzoneDescriptionLimit);
    // shareQzone dereferences the title, so a message without one must not leave here. A title
    // that is set but empty passes.
    if (!news.title) return std::nullopt;
    return news;
}

bool RLShareService::shareQzone(const RLShareObject& object) {
    RL_ASSERT_MAIN_THREAD();
    auto news = prepareForQzone(object);
    if (!news) return false;
    OstraServices::sharedInstance()->qq();  // registers the app with QQ
    outside::QQApiNewsObject message{news->url, *news->title, news->description, news->previewImageUrl};
    // QQ answers at once with a code, so unlike WeChat's route this one can report a refusal to
    // its caller.
    const auto code = outside::QQApiInterface::sendReqToQZone(message);
    if (code != outside::EQQAPISENDSUCESS) core::logWarning(kShareServiceLog, "QQ did not take the message");
    return code == outside::EQQAPISENDSUCESS;
}

// The condition does the work: with QQ available, shareQzone(object) builds and sends the message
// inside the test. By the time `success` runs, the message has been handed over; without QQ
// nothing is built.
void RLShareService::shareQzone(RLShareNetwork type, const RLShareObject& object, Block success, Block failure) {
    RL_ASSERT_MAIN_THREAD();
    // A message that could not be built or handed over is a failure.
    if (!isAppAvailable(type) || !shareQzone(object)) {
        if (failure) failure();
        return;
    }
    if (success) success();
}

// ---- Texts and links ----

std::optional<std::string> RLShareService::textForSNSShareTrip(const std::shared_ptr<OstraTrip>& trip,
                                                               const std::shared_ptr<OstraWaypoint>& waypoint) {
    // Seeded once, on the first call, and advanced by later ones without a lock, which relies on
    // calls coming from one thread.
    static std::mt19937 generator{std::random_device{}()};
    // Both bounds are included, so the keys run from _0 to _4. Another text needs a wider range
    // here as well as its localized string.
    const int n = std::uniform_int_distribution<int>(0, 4)(generator);
    if (trip)
        return core::format(core::localized(core::format("SHARE_TRIP_SNS_TEXT_%d", n)), trip->name().value_or(""));
    if (waypoint) return core::localized(core::format("SHARE_WAYPOINT_SNS_TEXT_%d", n));
    return std::nullopt;
}

std::string RLShareService::tripSummary(OstraTrip& trip) {
    return Ostra::tripSummary(TripDates::startText(trip), trip.daysShown(), trip.cities);
}

std::string RLShareService::tripLink(uint64_t tripId) { return core::format("%@/trips/%llu/", ostraWebBase(), tripId); }

std::string RLShareService::waypointLink(uint64_t tripId, uint64_t waypointId) {
    // For trip 42 and waypoint 7 the link ends in "/trips/42/#wp7". The format supplies the slash
    // after the base.
    return core::format("%@/trips/%llu/#wp%llu", ostraWebBase(), tripId, waypointId);
}

// A base that does not parse as a URL gives "".
std::string RLShareService::webHostName() {
    auto url = core::Url::fromString(ostraWebBase());
    return url ? url->host() : std::string();
}

// Length is counted in UTF-16 units, not bytes: a common Chinese character is three bytes in UTF-8
// but counts as one, and an emoji outside the basic plane counts as two. A text of exactly `limit`
// units comes back unchanged.
std::string RLShareService::cutToLength(const std::string& text, size_t limit) {
    return core::utf16Length(text) > limit ? core::utf16Prefix(text, limit) : text;
}
