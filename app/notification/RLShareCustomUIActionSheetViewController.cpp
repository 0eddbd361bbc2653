/*
 * Offers a share sheet for whatever the caller set: a trip, a waypoint, a web page or the app
 * itself. viewDidLoad builds all the buttons and viewWillAppear hides those that do not fit the
 * content, so the content must be set before the sheet appears. The WeChat, Weibo and QZone
 * handlers look for a trip first, then a waypoint, then a page, so a trip wins if several are set.
 * Links and thumbnails may arrive later, so sending goes on in callbacks that hold the sheet or
 * copies of the values they need.
 */
#include "app/notification/RLShareCustomUIActionSheetViewController.h"

#include "app/category/NSString+WeiXin.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/RLInterfaceManager.h"
#include "app/notification/OstraShareTextViewController.h"
#include "app/notification/OstraShareTripViewController.h"
#include "app/notification/RLShareService.h"
#include "app/notification/RLShareThumbnail.h"
#include "app/photo/UIImage+Save.h"
#include "app/shell/OstraServices.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/http/ImageDownloader.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/QQ.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kShareSheetLog = "RLShareCustomUIActionSheetViewController";
constexpr double kShareSheetButtonHeight = 44;

void shareSheetGotIt(const std::string& message) {
    ui::AlertView::create(std::nullopt, message, nullptr, core::localized("GOT_IT"))->show();
}

void shareSheetToast(const std::string& key) { ui::Toast::show(core::localized(key), ui::ToastPosition::Center, 2000); }

// Falls back to the web host's name when the note is missing or empty, so that the description is
// not taken from an empty note.
std::string shareSheetNoteOrHost(const OstraWaypoint& waypoint) {
    return waypoint.note && !waypoint.note->empty() ? *waypoint.note : RLShareService::webHostName();
}

std::string shareSheetPageText(const Json& page, const char* key) { return RLModelValues::textOrEmpty(page, key); }

}  // namespace

std::shared_ptr<RLShareCustomUIActionSheetViewController> RLShareCustomUIActionSheetViewController::create() {
    return std::make_shared<RLShareCustomUIActionSheetViewController>();
}

void RLShareCustomUIActionSheetViewController::viewDidLoad() {
    RLCustomUIActionSheetViewController::viewDidLoad();
    const double w = ui::Screen::mainScreen().bounds().width();
    view()->setBackgroundColor(gfx::Color::black().withAlpha(0.4));
    using Action = void (RLShareCustomUIActionSheetViewController::*)();
    struct Row {
        const char* title;
        const char* label;
        Action action;
    };
    // The action pointer also decides which row fills emailBtn and savePhotoBtn below, so rows can
    // be reordered without touching those checks.
    const std::vector<Row> rows = {
        {"WEIXIN_TIMELINE", "WeChat Moments", &RLShareCustomUIActionSheetViewController::onWXTimeline},
        {"WEIXIN_FRIEND", "WeChat friends", &RLShareCustomUIActionSheetViewController::onWXFriend},
        {"SHARE_SINA_WEIBO", "Sina Weibo", &RLShareCustomUIActionSheetViewController::onWeibo},
        {"SHARE_TENCENT_WEIBO", "Tencent Weibo", &RLShareCustomUIActionSheetViewController::onTencentWeibo},
        {"SHARE_QZONE", "QZone", &RLShareCustomUIActionSheetViewController::onQzone},
        {"EMAIL", "E-mail", &RLShareCustomUIActionSheetViewController::onEmail},
        {"SAVE_PHOTO", "Save photo", &RLShareCustomUIActionSheetViewController::onSave},
        {"CANCEL", "Cancel", &RLShareCustomUIActionSheetViewController::slideOut},
    };
    auto panel = ui::View::create({0, 0, w, 0});
    panel->setBackgroundColor(gfx::RGB(251, 247, 237));
    auto title = ui::Label::create({0, 0, w, 40});
    title->setText(core::localized("SHARE_TO"));
    title->textAlignment = gfx::TextAlignment::Center;
    panel->addSubview(title);
    // Starts below the title, which is 40 high. Eight rows end at y 392, so the panel is 400 high;
    // each button is 40 high in a step of 44, which leaves a gap of 4.
    double y = 40;
    auto self = sharedAs<RLShareCustomUIActionSheetViewController>();
    for (const auto& row : rows) {
        auto button = ui::Button::create({20, y, w - 40, kShareSheetButtonHeight - 4});
        button->setTitle(core::localized(row.title));
        button->setTitleColor(gfx::RGB(51, 51, 51));
        button->setBackgroundColor(gfx::Color::white());
        button->accessibilityLabel = core::localized(row.title);
        button->addTarget(self, row.action, ui::ControlEventTouchUpInside);
        panel->addSubview(button);
        if (row.action == &RLShareCustomUIActionSheetViewController::onEmail) emailBtn = button;
        if (row.action == &RLShareCustomUIActionSheetViewController::onSave) savePhotoBtn = button;
        y += kShareSheetButtonHeight;
    }
    panel->setFrame({0, 0, w, y + 8});
    actionSheetView = panel;
}

void RLShareCustomUIActionSheetViewController::viewWillAppear(bool animated) {
    // E-mail needs a trip. Saving needs a waypoint with a photo and no trip, since a trip takes
    // precedence as the shared content.
    if (emailBtn) emailBtn->setHidden(!sharedTrip);
    if (savePhotoBtn) savePhotoBtn->setHidden(sharedTrip || !sharedWaypoint || !sharedWaypoint->hasPhoto());
    // The buttons that show close up, and the panel fits them.
    if (actionSheetView) {
        // Must start at the title's height and use the same step as viewDidLoad. With a trip only
        // the save row is hidden: seven rows end at 348 and the panel is 356 high. With a web page
        // alone both are hidden and it is 312 high. Each y is worked out afresh, not shifted, so
        // repeated appearances give the same layout.
        double y = 40;
        for (const auto& sub : actionSheetView->subviews()) {
            auto button = std::dynamic_pointer_cast<ui::Button>(sub);
            if (!button || button->isHidden()) continue;
            ui::Rect frame = button->frame();
            button->setFrame({frame.x(), y, frame.width(), frame.height()});
            y += kShareSheetButtonHeight;
        }
        ui::Rect panel = actionSheetView->frame();
        actionSheetView->setFrame({panel.x(), panel.y(), panel.width(), y + 8});
    }
    // Called last, so that the base class finds the panel at its final height.
    RLCustomUIActionSheetViewController::viewWillAppear(animated);
}

// Handlers call this before they slide out or send anything. A refusal shows a toast and leaves
// the sheet open, because they return ahead of slideOut(). Content without a trip passes.
bool RLShareCustomUIActionSheetViewController::isTripCanBeShared() {
    if (!sharedTrip || sharedTrip->privacy != 2) return true;
    shareSheetToast("SHARE_PRIVACY_LIMITED");
    return false;
}

// Needs sharedTrip. Calls done at once with the plain link unless the signed-in user owns the trip
// and its privacy is 1; then the server is asked for a private link and done runs from its answer.
// An empty url or a failed request falls back to the plain link. Callers must cope with both
// timings.
void RLShareCustomUIActionSheetViewController::tripLink(std::function<void(const std::string& link)> done) {
    const auto& trip = *sharedTrip;
    const std::string plain = RLShareService::tripLink(trip.travelId);
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    // False when nobody is signed in or the trip carries no user, so both cases share the plain
    // link.
    const bool own = user && trip.userInfo && trip.userInfo->userId == user->userId;
    if (trip.privacy != 1 || !own) {
        done(plain);
        return;
    }
    // Without the cached step the answer comes once, so the share goes once.
    auto keep = sharedAs<RLShareCustomUIActionSheetViewController>();
    RLInterfaceManager::shared()->get(
        core::format("trips/%llu/private_url/", trip.travelId), Json::object(), false,
        [keep, plain, done](const auto&, Json& answer) {
            const std::string url = RLModelValues::textOrEmpty(answer, "url");
            done(url.empty() ? plain : url);
        },
        [keep, plain, done](const auto&...) {
            core::logInfo(kShareSheetLog, "no private link: the plain link is shared");
            done(plain);
        });
}

// Length is counted in UTF-16 units, not bytes: a character such as 旅 counts 1, though it takes 3
// bytes in UTF-8. A text of exactly kWeixinLimit units stays whole; a longer one is cut to
// kWeixinCut units.
std::string RLShareCustomUIActionSheetViewController::weixinCut(const std::string& text) {
    return core::utf16Length(text) > kWeixinLimit ? core::utf16Prefix(text, kWeixinCut) : text;
}

// ---- WeChat ----

void RLShareCustomUIActionSheetViewController::onWXTimeline() {
    if (!isTripCanBeShared()) return;
    // Scene 1 is the timeline and 0 is friends; the page texts, statistics labels and reports
    // further down all choose by this number.
    shareToWeixinScene(1);
    slideOut();
}

void RLShareCustomUIActionSheetViewController::onWXFriend() {
    if (!isTripCanBeShared()) return;
    shareToWeixinScene(0);
    slideOut();
}

// Stops with an alert when WeChat is not installed or does not support the API, before any link is
// requested. After that the first content found is shared, and sharedFriends counts only when
// nothing else is set.
void RLShareCustomUIActionSheetViewController::shareToWeixinScene(int scene) {
    RL_ASSERT_MAIN_THREAD();
    if (!outside::WXApi::isWXAppInstalled() || !outside::WXApi::isWXAppSupportApi()) {
        shareSheetGotIt(core::localized("NO_WEIXIN_INSTALLED"));
        return;
    }
    if (sharedTrip) {
        // The link may come after the sheet has slid out. The capture keeps the sheet alive,
        // because shareTripToWeiChat reads sharedTrip from it.
        auto keep = sharedAs<RLShareCustomUIActionSheetViewController>();
        tripLink([keep, scene](const std::string& link) { keep->shareTripToWeiChat(scene, link); });
    } else if (sharedWaypoint) {
        shareWaypointToWeiChat(scene);
    } else if (sharedWebPage.is_object()) {
        sharePageToWeiChat(scene);
    } else if (sharedFriends) {
        OstraServices::sharedInstance()->shareToFriendsWeixin(scene);
    }
}

namespace {

// Sends a link card, not a text: the address goes into the media object, and the thumbnail stays
// unset when there is none. A request that WeChat does not take is only logged.
void shareSheetSendWeixin(int scene, const std::string& title, const std::string& description, const std::string& url,
                    const std::optional<core::Data>& thumbnail) {
    outside::SendMessageToWXReq request;
    request.bText = false;
    request.scene = scene;
    request.message.title = title;
    request.message.description = description;
    if (thumbnail) request.message.thumbData = *thumbnail;
    request.message.mediaObject = outside::WXWebpageObject{url};
    if (!outside::WXApi::sendReq(request)) core::logWarning(kShareSheetLog, "WeChat did not take the message");
}

const char* shareSheetWeixinLabel(int scene) { return scene == 1 ? "微信时间轴" : "微信好友"; }

}  // namespace

// Runs once tripLink has delivered the link. Title, description and address are worked out before
// the cover loads and are captured by value, so the thumbnail callback does not need the sheet;
// the trip is held as a shared pointer for its id.
void RLShareCustomUIActionSheetViewController::shareTripToWeiChat(int scene, const std::string& link) {
    auto trip = sharedTrip;
    std::optional<std::string> cover;
    if (trip->coverUrl) cover = trip->coverUrl->absoluteString();
    const std::string title = trip->name().value_or("");
    const std::string description = weixinCut(RLShareService::tripSummary(*trip));
    const std::string url = WeiXin::stringByAppendingWeiXinQuery(link);
    outside::Analytics::event("分享旅程", shareSheetWeixinLabel(scene));
    RLShareThumbnail::load(cover, RLThumbnailFallback::Icon, RLThumbnailFallback::None, RLThumbnailFormat::PNG,
                           [trip, scene, title, description, url](std::optional<core::Data> thumbnail) {
                               shareSheetSendWeixin(scene, title, description, url, thumbnail);
                               // The flag is true for friends (scene 0) and false for the
                               // timeline.
                               OstraServices::sharedInstance()->reportShareToWeixin(trip->travelId, scene == 0);
                           });
}

// A waypoint's link is built directly from travelId and remoteId, so no tripLink request comes
// first. Without a small image the loader gets no address, and without a travel name the title is
// empty.
void RLShareCustomUIActionSheetViewController::shareWaypointToWeiChat(int scene) {
    auto waypoint = sharedWaypoint;
    std::optional<std::string> small;
    if (waypoint->image_s) small = waypoint->image_s->absoluteString();
    const std::string title = waypoint->travelName ? *waypoint->travelName : std::string();
    const std::string description = weixinCut(shareSheetNoteOrHost(*waypoint));
    const std::string url =
        WeiXin::stringByAppendingWeiXinQuery(RLShareService::waypointLink(waypoint->travelId, waypoint->remoteId));
    const uint64_t tripId = waypoint->travelId;
    outside::Analytics::event("分享足迹", shareSheetWeixinLabel(scene));
    RLShareThumbnail::load(small, RLThumbnailFallback::None, RLThumbnailFallback::None, RLThumbnailFormat::PNG,
                           [scene, title, description, url, tripId](std::optional<core::Data> thumbnail) {
                               shareSheetSendWeixin(scene, title, description, url, thumbnail);
                               OstraServices::sharedInstance()->reportShareToWeixin(tripId, scene == 0);
                           });
}

// Both scenes use the same share_url and wx_image but have their own texts: scene 1 reads
// wx_timeline_title and wx_timeline_summary, scene 0 the wx_friend_ pair.
void RLShareCustomUIActionSheetViewController::sharePageToWeiChat(int scene) {
    const Json page = sharedWebPage;
    const std::string title = shareSheetPageText(page, scene == 1 ? "wx_timeline_title" : "wx_friend_title");
    const std::string description =
        weixinCut(shareSheetPageText(page, scene == 1 ? "wx_timeline_summary" : "wx_friend_summary"));
    const std::string url = shareSheetPageText(page, "share_url");
    // Only a browser that is the first child of the host gets the shareType, 4 for the timeline or
    // 3 for friends, and it gets it before the message is sent. Without such a browser the share
    // goes on unchanged.
    if (auto stack = host(); stack && !stack->childViewControllers().empty())
        if (auto browser = std::dynamic_pointer_cast<RLWebViewController>(stack->childViewControllers().front()))
            browser->shareType = scene == 1 ? 4 : 3;
    outside::Analytics::event("网页专题分享", shareSheetPageText(page, "campaign_title"),
                              Json{{"分享渠道", scene == 1 ? "微信朋友圈" : "微信好友"}, {"分享来源", "iPhone"}});
    std::optional<std::string> image = shareSheetPageText(page, "wx_image");
    RLShareThumbnail::load(image, RLThumbnailFallback::Icon, RLThumbnailFallback::Icon, RLThumbnailFormat::JPEG,
                           [scene, title, description, url](std::optional<core::Data> thumbnail) {
                               shareSheetSendWeixin(scene, title, description, url, thumbnail);
                           });
}

// ---- Weibo ----

void RLShareCustomUIActionSheetViewController::onWeibo() {
    if (!isTripCanBeShared()) return;
    // The sheet leaves before the composer opens; the WeChat handlers do it the other way round
    // and slide out after starting the share.
    slideOut();
    openWeiboComposer(true);
}

void RLShareCustomUIActionSheetViewController::onTencentWeibo() {
    if (!isTripCanBeShared()) return;
    slideOut();
    openWeiboComposer(false);
}

// Both Weibo buttons open the same composers for a trip, a waypoint or a page. The flag matters
// only when just sharedFriends is set: with false, nothing opens.
void RLShareCustomUIActionSheetViewController::openWeiboComposer(bool appRecommendation) {
    RL_ASSERT_MAIN_THREAD();
    auto model = OstraModel::sharedInstance();
    if (sharedTrip) {
        OstraShareTripViewController::initWithDefaultView()->showWithTrip(sharedTrip);
    } else if (sharedWaypoint) {
        auto visible = model->visibleViewController();
        // The host stands in as presenter when the model knows no visible controller.
        if (!visible) visible = host();
        OstraShareTripViewController::initWithDefaultView()->presentModalByViewController(visible, sharedWaypoint);
    } else if (sharedWebPage.is_object()) {
        shareTextToWeibo();
    } else if (sharedFriends && appRecommendation) {
        shareFriendsToWeibo();
    }
}

void RLShareCustomUIActionSheetViewController::shareTextToWeibo() {
    auto composer = OstraShareTextViewController::initWithDefaultView();
    composer->defaultText = shareSheetPageText(sharedWebPage, "share_text");
    composer->postUrl = "accounts/share_to_sns/";
    composer->shareType = 5;
    // The extra data is passed on only when it is an object; otherwise the composer keeps the
    // shareData it was created with.
    if (const Json* data = core::field(sharedWebPage, "share_sns_data"); data && data->is_object())
        composer->shareData = *data;
    composer->showInNavigationStackAnimated(true);
}

void RLShareCustomUIActionSheetViewController::shareFriendsToWeibo() {
    auto composer = OstraShareTextViewController::initWithDefaultView();
    composer->defaultText = core::localized("SHARE_APP");
    composer->postUrl = "accounts/share_to_sns/";
    // Posts to the same address as a page share, but with type 4 instead of 5 and without
    // shareData.
    composer->shareType = 4;
    composer->showInNavigationStackAnimated(true);
}

// ---- QZone ----

void RLShareCustomUIActionSheetViewController::onQzone() {
    RL_ASSERT_MAIN_THREAD();
    if (!isTripCanBeShared()) return;
    slideOut();
    // A page or the app goes out through RLShareService; trips and waypoints go straight to the QQ
    // interface below.
    if (!sharedTrip && !sharedWaypoint) {
        Json page;
        // Whatever is neither trip, waypoint nor page is shared as the app; sharedFriends is not
        // consulted here.
        const bool app = !sharedWebPage.is_object();
        if (app) {
            page = {{"wx_friend_title", core::localized("ROAMLIGHT_NAME")},
                    {"share_url", OstraServices::downloadsWebPage()},
                    {"wx_image", kAppIconURL},
                    {"wx_friend_summary",
                     core::localized("离开生活的轨迹，探索美丽的世界。我在漫光旅行，等你一起发掘生活的精彩。")}};
        } else {
            // The page's qq_ texts are stored under the wx_friend_ keys, so shareQzone gets the
            // same shape of page in both cases.
            page = {{"wx_friend_title", shareSheetPageText(sharedWebPage, "qq_title")},
                    {"share_url", shareSheetPageText(sharedWebPage, "share_url")},
                    {"wx_image", shareSheetPageText(sharedWebPage, "qq_image")},
                    {"wx_friend_summary", shareSheetPageText(sharedWebPage, "qq_summary")}};
        }
        // Copied out now because the callback does not hold the sheet.
        const std::string campaign = shareSheetPageText(sharedWebPage, "campaign_title");
        RLShareService::shareQzone(
            RLShareNetwork::QQ, page,
            [app, campaign] {
                // Sharing the app records no topic event; only a web page has a campaign to count.
                if (!app)
                    outside::Analytics::event("网页专题分享", campaign,
                                              Json{{"分享渠道", "QQ空间"}, {"分享来源", "iPhone"}});
            },
            [] { shareSheetToast("NO_QQ_INSTALLED"); });
        return;
    }
    // Checked before the trip's link is requested, so no request goes out when QQ cannot take the
    // share.
    if (!outside::QQApiInterface::isQQInstalled() || !outside::QQApiInterface::isQQSupportApi()) {
        shareSheetGotIt(core::localized("没有安装QQ客户端"));
        return;
    }
    OstraServices::sharedInstance()->qq();  // registers the app with QQ
    if (sharedTrip) {
        // slideOut() has already been called here, so the capture must keep the sheet and its
        // sharedTrip alive until the link arrives.
        auto keep = sharedAs<RLShareCustomUIActionSheetViewController>();
        tripLink([keep](const std::string& link) { keep->shareTripToQzoneWithUrl(link); });
        return;
    }
    const auto& waypoint = *sharedWaypoint;
    outside::QQApiNewsObject news;
    news.url = RLShareService::tripLink(waypoint.travelId);  // the trip page, no anchor
    news.title = waypoint.travelName ? *waypoint.travelName : std::string();
    news.description = weixinCut(shareSheetNoteOrHost(waypoint));
    if (waypoint.image_s) news.previewImageUrl = waypoint.image_s->absoluteString();
    if (outside::QQApiInterface::sendReqToQZone(news) != outside::EQQAPISENDSUCESS)
        core::logWarning(kShareSheetLog, "QQ did not take the waypoint");
    outside::Analytics::event("分享足迹", "QQ空间");
}

// Called from tripLink's answer, so sharedTrip must still be set. The summary is cut to
// kQzoneTripLimit, not with weixinCut as a waypoint's text is. QQ gets the cover's address, so no
// thumbnail has to load before sending.
void RLShareCustomUIActionSheetViewController::shareTripToQzoneWithUrl(const std::string& link) {
    auto& trip = *sharedTrip;
    outside::QQApiNewsObject news;
    news.url = link;
    news.title = trip.name().value_or("");
    news.description = RLShareService::cutToLength(RLShareService::tripSummary(trip), kQzoneTripLimit);
    if (trip.coverUrl) news.previewImageUrl = trip.coverUrl->absoluteString();
    if (outside::QQApiInterface::sendReqToQZone(news) != outside::EQQAPISENDSUCESS)
        core::logWarning(kShareSheetLog, "QQ did not take the trip");
    outside::Analytics::event("分享旅程", "QQ空间");
}

// ---- E-mail and save ----

std::string RLShareCustomUIActionSheetViewController::emailLink(const OstraTrip& trip, uint64_t signedInUserId) {
    // An id of 0 stands for nobody signed in and must not match a trip whose user id is 0 too.
    const bool own = signedInUserId != 0 && trip.userInfo && trip.userInfo->userId == signedInUserId;
    // For example, user 7 who owns trip 42 with privacy 1 gets /trips/42/ with user=7 and a key;
    // with privacy 0, or for another user, the link is the plain /trips/42.
    if (trip.privacy != 0 && own) {
        const std::string key =
            OstraModel::md5(core::format("%llu%llu%@", signedInUserId, trip.travelId, kPrivateLinkSalt));
        return core::format("%@/trips/%llu/?user=%llu&key=%@", ostraWebBase(), trip.travelId, signedInUserId, key);
    }
    return core::format("%@/trips/%llu", ostraWebBase(), trip.travelId);
}

void RLShareCustomUIActionSheetViewController::onEmail() {
    RL_ASSERT_MAIN_THREAD();
    if (!isTripCanBeShared()) return;
    slideOut();
    // viewWillAppear hides the button when there is no trip, but the lines below dereference it,
    // so it is checked here as well.
    if (!sharedTrip) return;
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    // The link is put together locally, so unlike tripLink this needs no request and the mail
    // share follows in the same call.
    const std::string link = emailLink(*sharedTrip, user ? user->userId : 0);
    OstraServices::sharedInstance()->shareImage(std::nullopt, sharedTrip->name().value_or(""), link, 1, false);
}

void RLShareCustomUIActionSheetViewController::onSave() {
    RL_ASSERT_MAIN_THREAD();
    slideOut();
    // hasPhoto() decides whether the button shows, but image_m is the address that gets loaded, so
    // it needs its own check.
    if (!sharedWaypoint || !sharedWaypoint->image_m) return;
    // The downloader decodes off the main loop; the album shows its own toasts.
    http::ImageDownloader::shared()
        ->download(sharedWaypoint->image_m->absoluteString(), 0, nullptr,
                   [](http::ImagePtr image, const std::optional<core::Error>& error, http::ImageCacheType) {
                       // The callback captures nothing, so the download can finish after the sheet
                       // is gone. The missing image, not the error, marks a failure; the error may
                       // be absent and then adds no text to the log.
                       if (!image) {
                           core::logWarning(kShareSheetLog,
                                            "the photo to save did not load: " + (error ? error->message : ""));
                           return;
                       }
                       Save::saveToAlbum(*image);
                       // Recorded only after the image has been handed to the album, so failed
                       // downloads are not counted.
                       outside::Analytics::event("保存足迹图片");
                   });
}
