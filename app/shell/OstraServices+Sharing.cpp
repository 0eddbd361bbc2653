// Sharing operations of the hub: mail of a trip image, passport and mileage
// shares, WeChat shares of a trip or of the app, the share-text screen for
// the Weibo networks, server-side posts and share reports.
#include <string>

#include "app/category/NSString+Ostra.h"
#include "app/category/NSString+WeiXin.h"
#include "app/category/UIImage+WeiXin.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/TripDates.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/people/OstraPassportInfo.h"
#include "app/shell/DialogTurn.h"
#include "app/shell/OstraServices.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/RLActionSheet.h"
#include "app/widgets/RLAlertView.h"
#include "app/widgets/RLCustomUIActionSheetViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/http/ImageDownloader.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kSharingLog = "OstraServices";

// nullptr when nobody is signed in. The delayed callbacks below ask again instead of keeping the
// first answer, since the user may sign out while a dialog waits.
std::shared_ptr<OstraUserInfo> signedInUser() { return OstraModel::sharedInstance()->currentUserInfo(); }

// A screen of another part, made by class name; nullptr (and a log line) when absent.
std::shared_ptr<ui::ViewController> makeScreen(const std::string& className) {
    auto& registry = ui::ClassRegistry::shared();
    if (!registry.isRegistered(className)) {
        core::logWarning(kSharingLog, "no " + className + " is registered: nothing to share with");
        return nullptr;
    }
    return registry.make<ui::ViewController>(className);
}

// A key the screen does not accept is logged and skipped; the caller still goes on to open the
// screen without that value.
void setValue(const std::shared_ptr<ui::ViewController>& screen, const std::string& key, const ui::Value& value) {
    if (auto status = ui::ClassRegistry::shared().setValueForKey(screen, key, value); !status)
        core::logWarning(kSharingLog, status.error().description());
}

void noWeixinAlert() {
    ui::AlertView::create(std::nullopt, core::localized("NO_WEIXIN_INSTALLED"), nullptr, core::localized("GOT_IT"))
        ->show();
}

// Both tests are needed: an installed WeChat can be too old to support the share API.
bool weixinReady() { return outside::WXApi::isWXAppInstalled() && outside::WXApi::isWXAppSupportApi(); }

// A POST of the older stack nobody listens to.
void firePost(const std::string& path, const Json& fields, const std::shared_ptr<OstraHTTPAccessor>& accessor) {
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(path));
    request->setPostDictionary(fields);
    request->isPost = true;
    accessor->startAsyncRequest(request);
}
}  // namespace

// ---- Web pages ----

std::string OstraServices::tripWebPage(uint64_t tripId) {
    // Trip 42 gives the web base followed by /trips/42/.
    return core::format("%@/trips/%llu/", ostraWebBase(), tripId);
}

std::string OstraServices::downloadsWebPage() { return ostraWebBase() + "/downloads/"; }

// ---- Mail ----

void OstraServices::shareImage(const std::optional<gfx::Image>& image, const std::string& title, const std::string& url,
                               int target, bool isPath) {
    RL_ASSERT_MAIN_THREAD();
    // Mail is target 1; another value leaves the call without effect.
    if (target != 1) return;
    auto model = OstraModel::sharedInstance();
    if (!outside::MailComposer::canSendMail()) {
        // Screens of the older base class show the alert themselves. With a different kind of
        // screen, or none visible, the cast gives nullptr and a plain alert is used.
        if (auto screen = std::dynamic_pointer_cast<OstraViewControllerBase>(model->visibleViewController()))
            screen->showAlert("", core::localized("NO_MAIL_ACCOUNT"));
        else
            ui::AlertView::create(std::nullopt, core::localized("NO_MAIL_ACCOUNT"), nullptr, core::localized("GOT_IT"))->show();
        return;
    }
    auto composer = outside::MailComposer::create();
    // shared_from_this needs the hub to be owned by a shared_ptr already.
    composer->mailComposeDelegate = std::static_pointer_cast<outside::MailComposeDelegate>(shared_from_this());
    composer->setSubject(title);
    if (image) {
        // A picture that cannot be encoded does not stop the mail: the composer opens without the
        // attachment.
        if (auto png = image->pngData(); png.ok())
            composer->addAttachmentData(*png, "image/png", "track.png");
        else
            core::logWarning(kSharingLog, "the shared image could not be made PNG: " + png.error().message);
    }
    if (isPath) {
        // Both languages take (title, url, title); each text shows what it needs.
        std::string body = core::format(core::localized("SHARE_EMAIL_MESSAGE"), title, url, title);
        composer->setMessageBody(body, true);
        // The tag is read back in mailComposeControllerDidFinish to choose the analytics event: 1
        // for a track screenshot, 0 for a plain trip share.
        composer->tag = 1;
    } else {
        composer->setMessageBody(core::format(core::localized("SHARE_EMAIL_MESSAGE_NOPATH"), url, url), true);
        composer->tag = 0;
    }
    // Holds the composer while it is on screen; mailComposeControllerDidFinish lets go of it.
    composer_ = composer;
    composer->present();
}

// A saved draft counts as a share just like a sent mail, a cancelled one closes without being
// counted, and a failed one returns before the clean-up, so composer_ stays set.
void OstraServices::mailComposeControllerDidFinish(outside::MailComposer& composer, outside::MailComposeResult result,
                                                   const std::optional<core::Error>& error) {
    RL_ASSERT_MAIN_THREAD();
    (void)error;
    switch (result) {
    case outside::MailComposeResult::Failed:
        return;  // the composer stays for another try
    case outside::MailComposeResult::Saved:
    case outside::MailComposeResult::Sent:
        outside::Analytics::event(composer.tag == 1 ? "旅程轨迹截屏分享" : "分享旅程", "邮件");
        break;
    case outside::MailComposeResult::Cancelled:
        break;
    }
    composer.dismiss();
    // Compares addresses so that a newer composer stored by a later shareImage is kept. This comes
    // after dismiss because the reset may release the last reference to the composer.
    if (composer_.get() == &composer) composer_.reset();
}

// ---- Server-side posts ----

void OstraServices::doSharePassportsIfPossible() {
    RL_ASSERT_MAIN_THREAD();
    auto user = signedInUser();
    if (!user || !user->connectedToSNS()) return;
    auto request = makeRequest("accounts/share_to_sns/passports/", kTagSharePassports);
    // Value first, then key: the field share_to receives sina.
    request->setPostValue("sina", "share_to");
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    start(request);
}

// The mileage twin of doSharePassportsIfPossible, with its own path and the tag shared with
// askForShareMileage.
void OstraServices::doShareMileagesIfPossible() {
    RL_ASSERT_MAIN_THREAD();
    auto user = signedInUser();
    if (!user || !user->connectedToSNS()) return;
    auto request = makeRequest("accounts/share_to_sns/places/", kTagShareMileage);
    request->setPostValue("sina", "share_to");
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    start(request);
}

void OstraServices::doShareNewMilage(const std::shared_ptr<OstraTrip>& trip) {
    RL_ASSERT_MAIN_THREAD();
    auto user = signedInUser();
    // The trip is tested here because its travelId is read below.
    if (!trip || !user || !user->connectedToSNS()) return;
    firePost("accounts/share_to_sns/trip_end/", {{"share_to", "sina"}, {"trip_id", trip->travelId}}, accessor_);
}

void OstraServices::doSharingWithFriendsOnWeibo() {
    RL_ASSERT_MAIN_THREAD();
    auto request = makeRequest("accounts/share_to_sns/", kTagShareApp);
    request->setPostValue(core::localized("SHARE_APP"), "text");
    request->setPostValue("sina", "share_to");
    start(request);
}

// Puts a cancel or retry question under the tag of the passport post, so the answer can be matched
// to that request. On a pad nothing is asked.
void OstraServices::askForSharePassports() {
    if (core::Device::isPad()) return;
    showAlert(kTagSharePassports, std::nullopt, core::localized("SHARE_PASSPORTS_MILEAGES_FAILED"), "CANCEL", "RETRY");
}

void OstraServices::askForShareMileage() {
    if (core::Device::isPad()) return;
    showAlert(kTagShareMileage, std::nullopt, core::localized("SHARE_PASSPORTS_MILEAGES_FAILED"), "CANCEL", "RETRY");
}

// ---- The share-text screen ----

void OstraServices::openShareText(const std::string& text, const std::string& postUrl, int shareType,
                                  const Json& shareData) {
    // The screen is known by class name alone, so its inputs are handed over by key, before it is
    // shown.
    auto screen = makeScreen("OstraShareTextViewController");
    if (!screen) return;
    setValue(screen, "defaultText", text);
    setValue(screen, "postUrl", postUrl);
    setValue(screen, "shareType", shareType);
    // A null shareData leaves the key untouched; showShareSheet passes null for a finished trip.
    if (!shareData.is_null()) setValue(screen, "shareData", shareData);
    // Screens of the older base class find their own navigation stack; the code after this branch
    // does it for the others.
    if (auto older = std::dynamic_pointer_cast<OstraViewControllerBase>(screen)) {
        older->showInNavigationStackAnimated(true);
        return;
    }
    auto model = OstraModel::sharedInstance();
    auto visible = model->visibleViewController();
    // The visible screen's own stack is preferred, so the back button returns to where the user
    // was. The root stack is the fallback, and with neither the screen is not shown.
    auto nav = visible ? visible->navigationController() : nullptr;
    if (!nav) nav = model->rootNavigationController;
    if (nav) nav->pushViewController(screen, true);
}

// Asks whether to share a newly earned passport and, on yes, opens the share-text screen with a
// prepared text. The callbacks hold the passport strongly, so it outlives the wait, but the hub
// weakly.
void OstraServices::shareNewPassport(const std::shared_ptr<OstraPassportInfo>& passport) {
    RL_ASSERT_MAIN_THREAD();
    if (!passport || !signedInUser()) return;
    // A passport without a destination or code goes on with an empty code, which is then also the
    // one posted.
    const std::string code = passport->destination && passport->destination->code ? *passport->destination->code : "";
    const bool area = OstraPassportInfo::isAreaCode(code);
    std::string message = core::format(
        core::localized(area ? "SHARE_NEW_PASSPORT_PROMPT_AREA" : "SHARE_NEW_PASSPORT_PROMPT_COUNTRY"), passport->name);
    std::weak_ptr<OstraServices> weak = weak_from_this();
    // Earned by an upload in the background: it waits for whatever dialog
    // or hint is up (the trip editor's hints) to go.
    DialogTurn::askWhenClear([weak, message, passport, code, area] {
        // The turn may come much later than the request, so the sign-in is tested again before
        // anything is shown.
        if (!signedInUser()) return;
        RLAlertView::showWithTitle(
            std::nullopt, message, core::localized("LATER"), {core::localized("SHARE_NOW")},
            [weak, passport, code, area](int index, int firstOther) {
                auto self = weak.lock();
                auto user = signedInUser();
                // firstOther is the index of SHARE_NOW, the one button besides LATER, so any other
                // index means no. The user is fetched afresh because the text needs the userId.
                if (!self || !user || index != firstOther) return;
                std::string text = core::format(core::localized("SHARE_NEW_PASSPORT_TEXT"),
                                                core::localized(area ? "PASSPORT_KIND_AREA" : "PASSPORT_KIND_COUNTRY"),
                                                passport->name, user->userId);
                // Share type 3 goes with the passport address; the trip shares in showShareSheet
                // use 2.
                self->openShareText(text, "accounts/share_to_sns/new_passport/", 3, Json{{"code", code}});
            },
            nullptr);
    });
}

// Offers WeChat timeline, WeChat friend or the Weibo networks, and passes the choice on. The flag
// finished selects the texts: true after a trip's end, false for new mileage. The trip must not be
// null, as the handler reads it unchecked; the callers here test it first.
void OstraServices::showShareSheet(const std::shared_ptr<OstraTrip>& trip, bool finished) {
    auto window = ui::Application::sharedApplication()->keyWindow();
    if (!window) return;
    std::weak_ptr<OstraServices> weak = weak_from_this();
    RLActionSheet::showWithTitle(
        core::localized("SHARE_TO"), window, core::localized("CANCEL"), std::nullopt,
        {core::localized("WEIXIN_TIMELINE"), core::localized("WEIXIN_FRIEND"), core::localized("SHARE_SNS_WEIBO_QQ")},
        [weak, trip, finished](int index, RLActionSheet&) {
            auto self = weak.lock();
            if (!self) return;
            const std::string name = trip->name().value_or("");
            if (index == 0 || index == 1) {
                // The rows and WeChat's scene numbers run in opposite order: row 0, the timeline,
                // is scene 1, and row 1, a friend's chat, is scene 0.
                const int scene = index == 0 ? 1 : 0;
                // A finished trip brings its own sentence as description; otherwise the shorter
                // overload builds one from date, days and cities.
                if (finished)
                    self->shareToWeixin(trip, scene, name, core::format(core::localized("SHARE_TRIP_%@_TEXT"), name));
                else
                    self->shareToWeixin(trip, scene);
            } else if (index == 2) {
                const std::string link = tripWebPage(trip->travelId);
                // The finished text takes the link as a format argument, while the mileage text
                // has it appended and also hands over the trip_id.
                if (finished)
                    self->openShareText(core::format(core::localized("SHARE_TRIP_%@_TEXT_URL"), name, link),
                                        "accounts/share_to_sns/trip_end/", 2, nullptr);
                else
                    self->openShareText(
                        core::localizedFormat("SHARE_TRIP_MILEAGE_TEXT", name, trip->mileage) +
                            link,
                        "accounts/share_to_sns/trip_end/", 2, Json{{"trip_id", trip->travelId}});
            }
        },
        nullptr);
}

void OstraServices::shareNewMilageWithTrip(const std::shared_ptr<OstraTrip>& trip) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip || !signedInUser()) return;
    // The upload's answer: after whatever dialog is up, unless a link has
    // opened another page meanwhile (the sheet is about this trip).
    std::weak_ptr<OstraServices> weak = weak_from_this();
    DialogTurn::askWhenClear(
        [weak, trip] {
            // The sign-in is tested again because the user may have signed out while the sheet
            // waited its turn.
            if (auto self = weak.lock(); self && signedInUser()) self->showShareSheet(trip, false);
        },
        DialogTurn::Asked::UnlessALinkOpens);
}

// Two steps, unlike shareNewMilageWithTrip: an alert asks first, and SHARE_NOW alone leads to the
// sheet, with finished set to true.
void OstraServices::shareFinishedTrip(const std::shared_ptr<OstraTrip>& trip) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip || !signedInUser()) return;
    std::weak_ptr<OstraServices> weak = weak_from_this();
    // The trip's end comes back from the server: after whatever dialog is up.
    DialogTurn::askWhenClear([weak, trip] {
        if (!signedInUser()) return;
        RLAlertView::showWithTitle(
            std::nullopt, core::format(core::localized("SHARE_TRIP_%@"), trip->name().value_or("")),
            core::localized("LATER"), {core::localized("SHARE_NOW")},
            [weak, trip](int index, int firstOther) {
                if (auto self = weak.lock(); self && index == firstOther) self->showShareSheet(trip, true);
            },
            nullptr);
    });
}

// ---- WeChat ----

std::string OstraServices::cutForWeixin(const std::string& text, size_t limit) {
    // Count characters, not bytes: a cut in the middle of one would send broken UTF-8.
    size_t characters = 0, cutAt = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 and
        // they are not counted. 漫 is E6 BC AB: E6 counts as one character, BC and AB are skipped.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // The index of the first byte after limit whole characters, hence a clean place to cut.
        if (characters == limit) cutAt = i;
        ++characters;
    }
    if (characters <= limit + 1 || cutAt == std::string::npos) return text;
    return text.substr(0, cutAt);
}

std::string OstraServices::weixinDescription(OstraTrip& trip) {
    std::string text = Ostra::tripSummary(TripDates::startText(trip), trip.daysShown(), trip.cities);
    return cutForWeixin(text);
}

void OstraServices::shareToWeixin(const std::shared_ptr<OstraTrip>& trip, int scene) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip) return;
    // The trip is dereferenced for the description, which is why the null test above cannot be
    // left to the longer overload.
    shareToWeixin(trip, scene, trip->name().value_or(""), weixinDescription(*trip));
}

// Sends at once when the trip has no cover. With a cover, a download and a timer race, and
// whichever ends first calls finish, which sends the message with or without the thumbnail.
void OstraServices::shareToWeixin(const std::shared_ptr<OstraTrip>& trip, int scene, const std::string& title,
                                  const std::string& description) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip) return;
    if (!weixinReady()) {
        noWeixinAlert();
        showShareSheet(trip, false);
        return;
    }
    if (!trip->coverUrl) {
        sendWeixinMessage(trip, scene, title, description, std::nullopt);
        return;
    }
    // The cover comes asynchronously; after a short wait the share goes without it.
    struct Pending {
        // Set by the first call of finish, so a late download or timer cannot send the trip a
        // second time.
        bool done = false;
        core::RunLoop::TaskId timeout = 0;
        std::shared_ptr<http::ImageDownloadOperation> download;
    };
    // Shared, because both callbacks outlive this function and must see the same state.
    auto pending = std::make_shared<Pending>();
    std::weak_ptr<OstraServices> weak = weak_from_this();
    auto finish = [weak, pending, trip, scene, title, description](std::optional<core::Data> thumbnail) {
        if (pending->done) return;
        pending->done = true;
        core::RunLoop::main().cancel(pending->timeout);
        // Empty if the answer arrives before download() has returned its operation, hence the
        // test.
        if (pending->download) pending->download->cancel();
        if (auto self = weak.lock()) self->sendWeixinMessage(trip, scene, title, description, std::move(thumbnail));
    };
    // Set before the download starts, so an answer given during the download call already finds a
    // timer to cancel.
    pending->timeout = core::RunLoop::main().postAfter(kThumbnailTimeout, [finish] { finish(std::nullopt); });
    pending->download = http::ImageDownloader::shared()->download(
        trip->coverUrl->absoluteString(), 0, nullptr,
        [finish](http::ImagePtr image, const std::optional<core::Error>& error, http::ImageCacheType) {
            if (!image) core::logInfo(kSharingLog, "no thumbnail for WeChat: " + (error ? error->message : ""));
            // A failed download ends the wait too: finish gets no thumbnail and the trip goes out
            // without waiting for the timer.
            finish(image ? WeiXin::thumbnailData(*image) : std::nullopt);
        });
}

void OstraServices::sendWeixinMessage(const std::shared_ptr<OstraTrip>& trip, int scene, const std::string& title,
                                      const std::string& description, std::optional<core::Data> thumbnail) {
    outside::SendMessageToWXReq request;
    // Not a text message: the content travels in message, with the trip's web page as its media
    // object.
    request.bText = false;
    request.scene = scene;
    request.message.title = title;
    request.message.description = description;
    if (thumbnail) request.message.thumbData = std::move(*thumbnail);
    request.message.mediaObject =
        outside::WXWebpageObject{WeiXin::stringByAppendingWeiXinQuery(tripWebPage(trip->travelId))};
    if (!outside::WXApi::sendReq(request)) core::logWarning(kSharingLog, "WeChat did not take the trip");
    // Scene 0 is a chat, so isSession is true for a friend and false for the timeline.
    reportShareToWeixin(trip->travelId, scene == 0);
    outside::Analytics::event("分享旅程", scene == 1 ? "微信时间轴" : "微信好友");
}

// Recommends the app itself, linking to the downloads page. Without a usable WeChat it explains
// why and brings back the choice of channels.
void OstraServices::shareToFriendsWeixin(int scene) {
    RL_ASSERT_MAIN_THREAD();
    if (!weixinReady()) {
        noWeixinAlert();
        selectForSharingWithFriends();
        return;
    }
    outside::SendMessageToWXReq request;
    request.bText = false;
    request.scene = scene;
    request.message.title = core::localized("ROAMLIGHT_NAME");
    // The Chinese sentence is itself the lookup key for the localized text.
    request.message.description =
        cutForWeixin(core::localized("离开生活的轨迹，探索美丽的世界。我在漫光旅行，等你一起发掘生活的精彩。"));
    request.message.mediaObject = outside::WXWebpageObject{WeiXin::stringByAppendingWeiXinQuery(downloadsWebPage())};
    // The timeline gets the slogan as title, replacing the app name set above, and the icon as
    // thumbnail. A missing or unconvertible icon just leaves the thumbnail out.
    if (scene == 1) {
        request.message.title = core::localized("离开生活的轨迹，探索美丽的世界。我在漫光旅行");
        if (auto icon = ui::imageNamed("Icon")) {
            if (auto data = WeiXin::thumbnailData(*icon)) request.message.thumbData = *data;
        }
    }
    if (!outside::WXApi::sendReq(request)) core::logWarning(kSharingLog, "WeChat did not take the app recommendation");
    outside::Analytics::event("推荐APP", scene == 1 ? "微信时间轴" : "微信好友");
    reportShareToWeixinFriends(scene == 1 ? "friends_circle" : "friends");
}

// Shows the channel chooser over the root navigation controller; without the chooser's class or
// that controller nothing happens.
void OstraServices::selectForSharingWithFriends() {
    RL_ASSERT_MAIN_THREAD();
    auto sheet = makeScreen("RLShareCustomUIActionSheetViewController");
    auto root = OstraModel::sharedInstance()->rootNavigationController;
    if (!sheet || !root) return;
    // Set before the sheet is shown, so that it already knows it is sharing the app with friends
    // when it appears.
    setValue(sheet, "sharedFriends", true);
    // A sheet of this class presents itself; another kind of screen is embedded by hand below.
    if (auto sliding = std::dynamic_pointer_cast<RLCustomUIActionSheetViewController>(sheet)) {
        sliding->showInViewController(root);
        return;
    }
    // Containment order: the child is added first, then its view, and
    // didMoveToParentViewController closes the move.
    root->addChildViewController(sheet);
    root->view()->addSubview(sheet->view());
    sheet->didMoveToParentViewController(root);
}

// Tells the server where a trip went: type "1" for a chat, "2" for the timeline.
void OstraServices::reportShareToWeixin(uint64_t tripId, bool isSession) {
    RL_ASSERT_MAIN_THREAD();
    firePost("accounts/shared_to_wechat/", {{"trip_id", tripId}, {"type", isSession ? "1" : "2"}}, accessor_);
}

// The channel is sent as arg1; shareToFriendsWeixin passes friends_circle for the timeline and
// friends for a chat.
void OstraServices::reportShareToWeixinFriends(const std::string& channel) {
    RL_ASSERT_MAIN_THREAD();
    firePost("analytics/activities/", {{"activity", "invite_friend"}, {"arg1", channel}}, accessor_);
}
