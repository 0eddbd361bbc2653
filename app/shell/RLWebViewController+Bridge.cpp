// The browser's side of the page bridge: which navigations are commands,
// whose commands are obeyed, and what each does.
#include "app/category/NSNumber+idValue.h"
#include "app/category/NSString+WeiXin.h"
#include "app/category/UIImage+WeiXin.h"
#include "app/destination/RLDestinationSections.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraResponse.h"
#include "app/place/RLDestinationPOIViewController.h"
#include "app/shell/RLWebCommand.h"
#include "app/shell/RLWebViewController.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellHooks.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Url.h"
#include "platform/graphics/Image.h"
#include "platform/http/Transport.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"

namespace {

constexpr const char* kBridgeLog = "RLWebViewController";
// The answers to both requests arrive in the same succeedCallback and failCallback; the tag is
// what tells them apart there.
constexpr int kCommentsRequestTag = 1;
constexpr int kPlaceRequestTag = 2;
// A product's picture is worth a short wait only: the share goes without it.
constexpr double kThumbnailTimeout = 5;
// Counted in UTF-16 units, not bytes.
constexpr size_t kWeixinDescriptionLimit = 1024;

bool isHttpAddress(const std::string& address) {
    auto url = core::Url::fromString(address);
    return url && (url->isScheme("http") || url->isScheme("https")) && !url->host().empty();
}

// A language block of a page alert: its texts, or empty ones.
std::string textIn(const Json& block, const char* key) {
    // The type is tested before get, so a number or an object where a text belongs reads as an
    // empty text.
    const Json* value = core::field(block, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace

// Accepts dotted script names only, because callers run the text as script or put it before
// "(true);". atStart is true where a segment has no character yet: "shop.item2" passes, while
// ".a", "a..b" and "2a" fail inside the loop. Brackets, spaces, quotes and non-ASCII bytes fail
// too.
bool RLWebViewController::isPlainScriptName(const std::string& name) {
    if (name.empty() || name.size() > 200) return false;
    bool atStart = true;
    for (char c : name) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
        bool digit = c >= '0' && c <= '9';
        if (c == '.') {
            if (atStart) return false;
            atStart = true;
        } else if (letter || (digit && !atStart)) {
            atStart = false;
        } else {
            return false;
        }
    }
    // Still at a start here means that the name ended in a dot, as "shop." does.
    return !atStart;
}

// Judges the document that asks, not the address it asks for. All three conditions must hold: an
// inner frame is turned down whatever its origin, and so is a page that has none.
bool RLWebViewController::isTrustedSource(const ui::WebNavigationSource& source) {
    return source.frame == ui::WebFrame::Main && !source.documentOrigin.empty() &&
           isOstraServiceURL(source.documentOrigin);
}

// Goes by way of the section id: the page's word gives the id, and the id gives the type from
// which showPlacePage picks a screen class.
int RLWebViewController::pageTypeForViewName(const std::string& view) {
    return RLDestinationPageTypeForSectionId(RLDestinationSectionIdForName(view));
}

// Decides each navigation: false stops the load, true lets it go on. A command from an accepted
// source is run and its navigation stopped. From another source it is only logged and then treated
// as a plain address, so "app:login" is stopped while "x:load:finish" is left to the web view.
bool RLWebViewController::webViewShouldStartLoadWithRequest(ui::WebView&, const ui::WebRequest& request,
                                                            ui::WebViewNavigationType,
                                                            const ui::WebNavigationSource& source) {
    RL_ASSERT_MAIN_THREAD();
    auto command = RLWebCommand::parse(request.url);
    if (command.kind != RLWebCommandKind::None) {
        if (isTrustedSource(source)) {
            runCommand(command);
            return false;
        }
        core::logWarning(kBridgeLog,
                         "a command from a page that may not give any: " + request.url + " (from " +
                             (source.documentOrigin.empty() ? std::string("nowhere") : source.documentOrigin) +
                             (source.frame == ui::WebFrame::Main ? ")" : ", an inner frame)"));
    }
    return !command.isAppAddress();
}

// Reads the parts by fixed index without testing the size, which holds only for a command made by
// RLWebCommand::parse: each kind there implies its number of parts. A new kind needs the same
// agreement. The source of the command is not looked at here; the caller has to do that first.
void RLWebViewController::runCommand(const RLWebCommand& command) {
    using Kind = RLWebCommandKind;
    const auto& p = command.parts;
    auto self = sharedAs<RLWebViewController>();
    switch (command.kind) {
    case Kind::None:
        return;
    case Kind::AddUser:
        shell::showOnVisibleStack(shell::makeScreen("RLUserAddViewController", {{"showWeixinActionSheet", true}}));
        return;
    case Kind::JumpUser:
        if (auto id = idValue::positiveId(p[3])) shell::showUserPage(*id);
        return;
    case Kind::JumpTrip:
        if (auto id = idValue::positiveId(p[3])) shell::showTripPage(*id, 0);
        return;
    case Kind::JumpTripWaypoint: {
        auto trip = idValue::positiveId(p[3]);
        auto waypoint = idValue::positiveId(p[5]);
        // Both ids must be good. A bad waypoint id does not fall back to opening the trip alone.
        if (trip && waypoint) shell::showTripPage(*trip, *waypoint);
        return;
    }
    case Kind::Follow:
        if (auto id = idValue::positiveId(p[2])) follow(*id);
        return;
    case Kind::WaypointComments:
        jumpToTripCommentWithTrip(p[3], p[5]);
        return;
    case Kind::Safari:
        openOutside(command.address);
        return;
    case Kind::Place:
        // The address has the path before the view, but the method takes the view first:
        // "app:jump:place:PATH:VIEW" puts PATH in p[3] and VIEW in p[4].
        jumpToDestinationViewName(p[4], p[3]);
        return;
    case Kind::PlaceWithParam:
        jumpToDestinationViewName(p[4], p[3], p[5]);
        return;
    case Kind::Login:
        checkIfUserLogin = true;
        showLoginPrompt();
        return;
    case Kind::EditTrip: {
        // The stack is tested for being empty before front() is called, and the cast gives nullptr
        // when the bottom screen is of another class; both cases end in the log line.
        auto nav = OstraModel::sharedInstance()->rootNavigationController;
        auto root = nav && !nav->viewControllers().empty()
                        ? std::dynamic_pointer_cast<RootViewController>(nav->viewControllers().front())
                        : nullptr;
        if (root)
            root->showCurrentTrip();
        else
            core::logWarning(kBridgeLog, "no root screen to edit the current trip from");
        return;
    }
    case Kind::ShareProductViaWeixin:
        shareProductViaWeixin(p[2]);
        return;
    case Kind::Share:
        share();
        return;
    case Kind::Notification: {
        // parse leaves the parts undecoded, so it is done here. A text that cannot be decoded
        // shows nothing.
        auto key = core::percentDecode(p[2]);
        if (key) ui::Toast::show(core::localized(*key), ui::ToastPosition::Center, 2000);
        return;
    }
    case Kind::Transaction: {
        // Held weakly, as the transaction may report back after the browser has been closed; the
        // callback then does nothing.
        std::weak_ptr<RLWebViewController> weak = self;
        ShellHooks::shared().beginTransaction(
            p[3], p[2],
            [weak] {
                if (auto browser = weak.lock()) {
                    browser->configCancelButton();
                    browser->showCancelButton = true;
                }
            },
            [] {});
        return;
    }
    case Kind::Alert: {
        // The JSON has to arrive percent-encoded, its colons included: a bare ":" would make more
        // than three parts, and parse would no longer see an alert.
        auto json = core::percentDecode(p[2]);
        if (json) (void)showalertFromWeb(webView, *json);
        return;
    }
    case Kind::BookmarkState:
        // Any state other than "0" or "1" leaves the flag as it was; the button is set from the
        // flag in each case.
        if (p[3] == "0")
            isFavorite = false;
        else if (p[3] == "1")
            isFavorite = true;
        if (favoritesButton) favoritesButton->setSelected(isFavorite);
        return;
    case Kind::JumpWebview:
        showFromNewWebviewWithUrl(command.address);
        return;
    case Kind::LoadFinish:
        if (webView) OstraProgressHUD::hideProgresssHUD(webView);
        hideLoadingIndicator();
        loadData();
        return;
    }
}

// The address is the page's own text, so the scheme is tested before the system gets it: other
// schemes could start other apps.
void RLWebViewController::openOutside(const std::string& address) {
    if (!isHttpAddress(address)) {
        core::logWarning(kBridgeLog, "only web addresses open outside the app: " + address);
        return;
    }
    if (!ui::Application::sharedApplication()->openURL(address)) core::logInfo(kBridgeLog, "nothing opened " + address);
}

void RLWebViewController::showFromNewWebviewWithUrl(const std::string& url) {
    auto browser = initWithDefaultView();
    // The address is set before the browser is shown, so a refused one never puts an empty browser
    // on the stack.
    if (!browser->setUrl(url)) {
        core::logWarning(kBridgeLog, "not an address to browse: " + url);
        return;
    }
    browser->showInNavigationStackAnimated(true);
}

// ---- Follow ----

void RLWebViewController::follow(uint64_t userId) {
    // A user object made for this one request, with nothing but the id and the relation set here.
    // Both callbacks hold it, which keeps it alive until the answer, and changeRelation reads the
    // relation back from it.
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = userId;
    user->setRelation(1);
    (void)showLoadingIndicator();
    // The browser is held weakly, unlike the user: a pending follow must not keep a closed browser
    // alive.
    std::weak_ptr<RLWebViewController> weak = sharedAs<RLWebViewController>();
    user->followWithBlock(
        [weak, user] {
            if (auto self = weak.lock()) self->changeRelation(user, true);
        },
        [weak, user] {
            if (auto self = weak.lock()) self->changeRelation(user, false);
        });
}

// Common end of both outcomes: takes the indicator down and tells the page. The second argument
// comes from the user object as it stands at that moment, not from the flag; relation 1 runs
// "changeFriendshipCallback(1, 1);".
void RLWebViewController::changeRelation(const std::shared_ptr<OstraUserInfo>& user, bool succeeded) {
    (void)succeeded;
    hideLoadingIndicator();
    evaluate(core::format("changeFriendshipCallback(1, %d);", user ? user->relation() : 1));
}

// ---- Comments of a waypoint, place pages ----

void RLWebViewController::jumpToTripCommentWithTrip(const std::string& tripId, const std::string& waypointId) {
    // The ids are parsed to numbers and printed again, so none of the page's own text gets into
    // the request path. Ids 12 and 34 ask for "/trips/12/waypoints/34/" under the API base, and
    // succeedCallback opens the comments from the answer.
    auto trip = idValue::positiveId(tripId);
    auto waypoint = idValue::positiveId(waypointId);
    if (!trip || !waypoint) {
        core::logWarning(kBridgeLog, "no waypoint to open the comments of: " + tripId + "/" + waypointId);
        return;
    }
    (void)showLoadingIndicator();
    auto request = requestWithUrl(core::format("%@/trips/%llu/waypoints/%llu/", ostraAPIBase(),
                                               static_cast<unsigned long long>(*trip),
                                               static_cast<unsigned long long>(*waypoint)));
    // Set before the request starts, since the callbacks have only the tag to go by.
    request->tag = kCommentsRequestTag;
    startAsyncRequest(request);
}

void RLWebViewController::jumpToDestinationViewName(const std::string& view, const std::string& path,
                                                    const std::optional<std::string>& param) {
    // The page names an API path of the destination pages; nothing else.
    if (path.empty() || path.find("://") != std::string::npos || path.find("..") != std::string::npos) {
        core::logWarning(kBridgeLog, "not a place path: " + path);
        return;
    }
    // One leading "/" is dropped because the format below adds its own: "/places/9" and "places/9"
    // ask for the same address.
    std::string trimmed = path.front() == '/' ? path.substr(1) : path;
    (void)showLoadingIndicator();
    // The request does not carry the view and the parameter, so they wait here for the answer.
    // succeedCallback takes them out to choose the screen; failCallback drops them.
    pendingPlace_ = PendingPlace{view, param};
    auto request = requestWithUrl(core::format("%@/%@", ostraAPIBase(), trimmed));
    request->tag = kPlaceRequestTag;
    startAsyncRequest(request);
}

// Receives the answers of both requests this part of the browser starts. The indicator goes down
// before the answer is examined, so an unusable answer does not leave it turning.
void RLWebViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                          std::shared_ptr<OstraResponse> response) {
    if (!request) return;
    hideLoadingIndicator();
    const Json* answer = response ? response->responseDictionary() : nullptr;
    if (!answer || !answer->is_object()) {
        core::logWarning(kBridgeLog, "the answer is not an object");
        return;
    }
    if (request->tag == kCommentsRequestTag) {
        auto waypoint = OstraWaypoint::waypointFromDict(*answer);
        shell::showOnVisibleStack(shell::makeScreen("OstraRootCommentsViewController",
                                                    {{"scrollToTargetComment", false}, {"waypoint", waypoint}}));
    } else if (request->tag == kPlaceRequestTag && pendingPlace_) {
        // Moved out before the reset, which destroys what the optional holds; the slot is then
        // already empty when the place page is built.
        auto pending = std::move(*pendingPlace_);
        pendingPlace_.reset();
        showPlacePage(*answer, pending.view, pending.param);
    }
}

void RLWebViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error*,
                                       std::shared_ptr<OstraResponse>) {
    hideLoadingIndicator();
    // Only a failed place request clears the slot. When the comments request fails, a place
    // request still on its way keeps its view and parameter.
    if (request && request->tag == kPlaceRequestTag) pendingPlace_.reset();
}

// Makes the screen from two things: whether the answer is a point of interest, which picks one of
// two class tables, and the type of the view's name, which picks the class in that table. A type
// without a class opens nothing.
void RLWebViewController::showPlacePage(const Json& answer, const std::string& view,
                                        const std::optional<std::string>& param) {
    auto place = OstraPlace::placeDetailFromDict(answer);
    if (!place) {
        core::logWarning(kBridgeLog, "the place answer holds no place");
        return;
    }
    int type = pageTypeForViewName(view);
    std::shared_ptr<ui::ViewController> screen;
    if (place->isPOI()) {
        const auto poiScreen = RLDestinationPOIViewController::classForType(type);
        if (!poiScreen) return;
        const std::string& className = *poiScreen;
        screen = shell::makeScreen(className, {{"data", place}});
        // The comma joins both settings into one statement under this if. With a semicolon in its
        // place the second would run for every class, and for a null screen too.
        if (screen && className == "RLPhoneDestinationPOITabCollectionViewController")
            core::logIfFailed(ui::ClassRegistry::shared().setValueForKey(screen, "selectedSubItemIndex", 0), kBridgeLog,
                              "selectedSubItemIndex"),
                core::logIfFailed(
                    ui::ClassRegistry::shared().setValueForKey(screen, "hasActivity", place->hasExperience), kBridgeLog,
                    "hasActivity");
        // The parameter is used for the review list alone; other pages open as if it had not been
        // given.
        if (screen && param && className == "RLDestinationReviewListViewController")
            core::logIfFailed(ui::ClassRegistry::shared().setValueForKey(screen, "reviewID", *param), kBridgeLog,
                              "reviewID");
    } else {
        auto placeScreen = RLDestinationPlaceClassForType(type);
        if (!placeScreen) return;
        const std::string& className = *placeScreen;
        // This type gets an address as its data where the other place pages get the place object.
        if (type == 5) {
            // The experience page: the address of the place's first tool of that type.
            std::optional<std::string> address;
            for (const auto& tool : core::arrayValue(answer, "tools")) {
                if (!tool.is_object() || core::intValue(tool, "type") != 5) continue;
                std::string link = core::stringValue(tool, "url");
                if (link.empty()) continue;
                address = link;
                break;
            }
            // Without such a tool the page is still made, but with no data set.
            screen = address ? shell::makeScreen(className, {{"data", *address}}) : shell::makeScreen(className, {});
        } else {
            screen = shell::makeScreen(className, {{"data", place}});
        }
    }
    if (!screen) return;
    // Goes on the browser's own navigation stack, so going back returns to the page; the comments
    // screen goes through showOnVisibleStack instead.
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

// ---- Page alerts ----

bool RLWebViewController::showalertFromWeb(const std::shared_ptr<ui::WebView>& webView, const std::string& json) {
    // Returns true once the alert has been handed to RLAlertView and false when the JSON cannot be
    // used. What the user chose reaches the page later, through the callbacks.
    RL_ASSERT_MAIN_THREAD();
    auto parsed = core::parseJson(json);
    if (!parsed.ok() || !parsed.value().is_object()) {
        core::logWarning(kBridgeLog, "a page alert that is not a JSON object");
        return false;
    }
    const Json& alert = parsed.value();
    bool chinese = OstraModel::sharedInstance()->chinese;
    // The fallback runs one way: without "en" the "zhcn" block is used, but a Chinese app does not
    // turn to "en". An "en" that is present but is a text instead of an object is not replaced
    // either and ends in the refusal below.
    const Json* block = chinese ? core::field(alert, "zhcn") : core::field(alert, "en");
    if (!chinese && !block) block = core::field(alert, "zhcn");
    if (!block || !block->is_object()) {
        core::logWarning(kBridgeLog, "a page alert without a language block");
        return false;
    }
    std::string title = textIn(*block, "title");
    std::string message = textIn(*block, "message");
    std::string cancel = textIn(*block, "cancel");
    // Optional instead of a plain text, so that a missing "confirm" can be told from an empty one:
    // "" still counts as a button and keeps the default one from being added.
    std::optional<std::string> confirm;
    if (const Json* value = core::field(*block, "confirm"); value && value->is_string())
        confirm = value->get<std::string>();
    std::string callbackUrl = textIn(*block, "callback_url");
    std::string callbackMethod = textIn(*block, "callback_method");
    // The name is later joined to "(true);" or "(false);" and run in the page, so anything but a
    // dotted name is dropped. The alert itself still appears, just without its script callback.
    if (!callbackMethod.empty() && !isPlainScriptName(callbackMethod)) {
        core::logWarning(kBridgeLog, "a page alert's callback is not a plain name: " + callbackMethod);
        callbackMethod.clear();
    }
    if (cancel.empty() && !confirm) {
        // No button at all would leave an alert nobody can close.
        confirm = core::localized("GOT_IT");
    }
    std::vector<std::string> others;
    if (confirm) others.push_back(*confirm);
    // The alert can outlast the page, so both callbacks hold the web view weakly and skip the
    // script when it is gone.
    std::weak_ptr<ui::WebView> page = webView;
    RLAlertView::showWithTitle(
        title.empty() ? std::nullopt : std::optional<std::string>(title),
        message.empty() ? std::nullopt : std::optional<std::string>(message),
        cancel.empty() ? std::nullopt : std::optional<std::string>(cancel), others,
        [page, callbackMethod, callbackUrl](int, int) {
            // The script runs before the address is opened. The two are independent: a page that
            // is gone, or one that named no method, does not stop the address from opening.
            if (!callbackMethod.empty())
                if (auto web = page.lock()) web->stringByEvaluatingJavaScriptFromString(callbackMethod + "(true);");
            if (callbackUrl.empty()) return;
            if (isHttpAddress(callbackUrl))
                (void)ui::Application::sharedApplication()->openURL(callbackUrl);
            else
                core::logWarning(kBridgeLog, "only web addresses open outside the app: " + callbackUrl);
        },
        [page, callbackMethod] {
            // This callback only reports false to the page; the callback address is not opened
            // from here.
            if (callbackMethod.empty()) return;
            if (auto web = page.lock()) web->stringByEvaluatingJavaScriptFromString(callbackMethod + "(false);");
        });
    return true;
}

// ---- A travel product to WeChat ----

void RLWebViewController::shareProductViaWeixin(const std::string& script) {
    // Tested before evaluate runs the text in the page. The result is expected to be the product
    // as JSON text, with its title, content, product_url and image_url.
    if (!isPlainScriptName(script)) {
        core::logWarning(kBridgeLog, "a product script that is not a plain name: " + script);
        return;
    }
    auto parsed = core::parseJson(evaluate(script));
    if (!parsed.ok() || !parsed.value().is_object()) {
        core::logWarning(kBridgeLog, "the page's product is not a JSON object");
        return;
    }
    // Asked before the message is built or a picture fetched; without a usable WeChat the user
    // gets an alert and nothing is sent.
    if (!outside::WXApi::isWXAppInstalled() || !outside::WXApi::isWXAppSupportApi()) {
        RLAlertView::showWithTitle(std::nullopt, core::localized("NO_WEIXIN_INSTALLED"), core::localized("GOT_IT"), {},
                                   nullptr, nullptr);
        return;
    }
    const Json& product = parsed.value();
    outside::SendMessageToWXReq request;
    request.bText = false;
    request.scene = outside::WXSceneSession;
    request.message.title = core::stringValue(product, "title");
    std::string content = core::stringValue(product, "content");
    // A description of exactly 1024 units goes out whole; one of 1025 is cut to 1023.
    request.message.description = core::utf16Length(content) <= kWeixinDescriptionLimit
                                      ? content
                                      : core::utf16Prefix(content, kWeixinDescriptionLimit - 1);
    request.message.mediaObject =
        outside::WXWebpageObject{WeiXin::stringByAppendingWeiXinQuery(core::stringValue(product, "product_url"))};

    // Captures nothing and takes the message by value, so the copy kept in the completion below
    // still works after this method has returned.
    auto send = [](outside::SendMessageToWXReq message) {
        if (!outside::WXApi::sendReq(message)) core::logInfo(kBridgeLog, "WeChat did not take the product");
        outside::Analytics::event("分享旅行产品", "微信好友");
    };
    std::string image = core::stringValue(product, "image_url");
    // Without a web address for the picture there is nothing to wait for, and the message goes at
    // once without a thumbnail.
    if (!isHttpAddress(image)) {
        send(std::move(request));
        return;
    }
    http::Request fetch;
    fetch.url = image;
    fetch.timeoutSeconds = kThumbnailTimeout;
    http::TransferCallbacks callbacks;
    // Mutable because the captured message gets its thumbnail here and is then moved out, which
    // makes the completion good for one call. It does not hold the browser, so closing the page
    // during the fetch does not stop the share.
    callbacks.completion = [request = std::move(request), send](http::Response response) mutable {
        // Each condition only guards the thumbnail. A failed transfer, a status such as 404, an
        // unreadable picture or a thumbnail that cannot be made all fall through to the send
        // below.
        if (!response.failed() && response.statusCode == 200) {
            auto picture = gfx::Image::decode(response.body);
            if (picture.ok())
                if (auto thumb = WeiXin::thumbnailData(picture.value())) request.message.thumbData = std::move(*thumb);
        }
        send(std::move(request));
    };
    (void)http::Transport::shared().start(std::move(fetch), std::move(callbacks));
}
