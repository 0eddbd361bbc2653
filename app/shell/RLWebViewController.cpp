// The browser's screen: loading, the page's variables, bar buttons, title
// pickers, sharing, favourites and leaving. The page's commands are in
// RLWebViewController+Bridge.cpp.
#include "app/shell/RLWebViewController.h"

#include <algorithm>
#include <cctype>

#include "app/category/NSNumber+idValue.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraWebSession.h"
#include "app/net/OstraAPIBase.h"
#include "app/widgets/RLLoadFailureView.h"
#include "app/net/OstraAppKeys.h"
#include "app/net/RLInterfaceManager.h"
#include "app/shell/AppNotifications.h"
#include "app/shell/RLViewControllerRouter.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellClasses.h"
#include "app/shell/WebBookmarks.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/RLAlertView.h"
#include "app/widgets/RLCompositeButton.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Url.h"
#include "platform/http/UrlParts.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kBrowserLog = "RLWebViewController";

// A page's decimal id, 0 for anything else.
uint64_t positiveId(const std::string& text) {
    // Nineteen digits is the longest text that can't overflow: 9999999999999999999 is still below
    // the 64-bit limit of 18446744073709551615, so stoull never throws for range. A 20-digit id,
    // "12a", "-5" and the empty text give 0, the same answer as "0" itself, so callers read 0 as
    // "no id".
    if (text.empty() || text.size() > 19 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    return std::stoull(text);
}

// One bookmark at a time: the button waits for the answer. A refusal or a
// failed request says so and leaves the bookmark as it was.
void sendTopicBookmark(const std::shared_ptr<RLWebViewController>& page, uint64_t topic, bool on) {
    // Both answers hold the screen weakly, so a slow request neither keeps a closed browser alive
    // nor touches it once it is gone.
    std::weak_ptr<RLWebViewController> weak = page;
    // Looks the button up when the answer comes instead of capturing it, because updateUI drops
    // and rebuilds the button and may have left none. The selected look is taken from isFavorite,
    // so whoever calls this must settle that field first.
    auto settle = [](RLWebViewController& self) {
        if (!self.favoritesButton) return;
        self.favoritesButton->setEnabled(true);
        self.favoritesButton->setSelected(self.isFavorite);
    };
    if (page->favoritesButton) page->favoritesButton->setEnabled(false);
    RLInterfaceManager::shared()->post(
        on ? "topics/bookmarks/add/" : "topics/bookmarks/delete/", Json{{"id", topic}},
        [weak, settle, on](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
            auto self = weak.lock();
            if (!self) return;
            // What the service answers wins over what was asked for; the requested state is only
            // handed in as the fallback. The toast below follows the same field, so the words and
            // the button agree.
            self->isFavorite = core::boolValue(json, "bookmarked", on);
            ++webbookmarks::topicChanges();
            settle(*self);
            ui::Toast::show(core::localized(self->isFavorite ? "INFO_BOOKMARK_TOPIC" : "INFO_CANCEL_BOOKMARK_TOPIC"),
                            ui::ToastPosition::Center, 2000);
        },
        [weak, settle, on](const std::optional<std::string>& message, const std::optional<core::Error>&) {
            // isFavorite is left untouched on this path, so settling puts the button back to the
            // state it had before the tap.
            auto self = weak.lock();
            if (!self) return;
            settle(*self);
            RLAlertView::showWithTitle(core::localized(on ? "ERROR_BOOKMARK_TOPIC_FAIL" : "ERROR_CANCEL_BOOKMARK_TOPIC_FAIL"),
                                       message.value_or(RLInterfaceManager::failureText()), core::localized("OK"), {},
                                       nullptr, nullptr);
        });
}

// The page's variables, in the order they are read.
struct TextVariable {
    // JavaScript evaluated in the loaded page; its text result is stored through the member
    // pointer beside it. A new page variable needs a field on the screen and a row here, and
    // loadData picks it up without further change.
    const char* expression;
    std::string RLWebViewController::*member;
};
// Each row is written on every loadData, whatever the page answers, so a value of the previous
// page does not survive into the next one.
const TextVariable kTextVariables[] = {
    {"roamlight_banner_title", &RLWebViewController::pageTitle},
    {"activity_name", &RLWebViewController::campaignTitle},
    {"shr_photo", &RLWebViewController::shareSNSImageURL},
    {"shr_text", &RLWebViewController::shareSNSText},
    {"shr_title", &RLWebViewController::shareQQTitle},
    {"shr_image", &RLWebViewController::shareQQImageURL},
    {"shr_summary", &RLWebViewController::shareQQSummary},
    {"shr_wechat_title_friend", &RLWebViewController::shareWXFriendTitle},
    {"shr_wechat_summary_friend", &RLWebViewController::shareWXFriendSummary},
    {"shr_wechat_title_circle", &RLWebViewController::shareWXTimelineTitle},
    {"shr_wechat_summary_circle", &RLWebViewController::shareWXTimelineSummary},
    {"shr_wechat_image", &RLWebViewController::shareWXImageURL},
    {"shr_url", &RLWebViewController::shareShrUrl},
};
struct FlagVariable {
    const char* expression;
    bool RLWebViewController::*member;
};
// The answers are text and go through core::boolValue. The first three decide which bar buttons
// updateUI makes; the last one makes vBack leave the screen even when the page has history to go
// back to.
const FlagVariable kFlagVariables[] = {
    {"shr_flag", &RLWebViewController::showShareButton},
    {"bookmark_flag", &RLWebViewController::showFavoritesButton},
    {"cnl_webview", &RLWebViewController::showCancelButton},
    {"disable_back", &RLWebViewController::popupASAP},
};

// A page list: the text parsed as JSON of the wanted kind, else none.
std::optional<Json> parsedList(const std::string& text, bool wantObject) {
    // Text that is empty, broken or of the wrong kind all comes out as "no list", so updateUI and
    // onTapTitle can treat a present value as an object (clubs) or an array (products) without
    // checking again.
    if (text.empty()) return std::nullopt;
    auto parsed = core::parseJson(text);
    if (!parsed.ok()) return std::nullopt;
    Json value = std::move(parsed).value();
    if (wantObject ? !value.is_object() : !value.is_array()) return std::nullopt;
    return value;
}

bool isWebAddress(const std::string& text) {
    auto url = core::Url::fromString(text);
    return url && (url->isScheme("http") || url->isScheme("https")) && !url->host().empty();
}

// The address a title picker's choice leads to: an absolute web address as
// it is, a path (or "?query", "../") of the page resolved against the page,
// as a link of the page is. Anything else (another scheme, a "//host" of
// its own, a path that leaves the page's host) is refused.
std::optional<std::string> chosenAddress(const std::string& link, const std::string& page) {
    // The order of the tests matters. A complete web address is accepted first, on whatever host;
    // only what is left is judged as a path of the page.
    if (link.empty()) return std::nullopt;
    if (isWebAddress(link)) return link;
    // A link that still parses as an address by itself here has another scheme. Backslashes are
    // refused because browsers read them as slashes in web addresses, so "/\host" would act like
    // "//host" and slip past the prefix test.
    if (core::Url::fromString(link) || link.rfind("//", 0) == 0 || link.find('\\') != std::string::npos ||
        http::hasLineBreakOrNul(link))
        return std::nullopt;
    // With a page at path /a/b, "../c" resolves to /c on the same host. The origin is compared on
    // the resolved result, not on the raw link, so it covers whatever the resolving made of it.
    auto resolved = http::resolveHttpUrl(page, link);
    if (!resolved || !http::sameOrigin(*resolved, page)) return std::nullopt;
    return resolved;
}

std::shared_ptr<ui::Button> imageButton(const ui::Rect& frame, const char* normal, const char* highlighted) {
    auto button = ui::Button::create(frame);
    button->setImage(ui::imageNamed(normal), ui::ControlStateNormal);
    button->setImage(ui::imageNamed(highlighted), ui::ControlStateHighlighted);
    return button;
}

}  // namespace

// ---- Making ----

void RLWebViewController::registerClass() {
    // The base lends its keys only once it is registered itself.
    if (!ui::ClassRegistry::shared().isRegistered("OstraViewControllerBase")) shell::registerShellClasses();
    // A function-local static runs its initialiser once per process, so registerClass may be
    // called before every creation without registering the nib or the keys twice.
    static const bool done = [] {
        // The builder runs for each screen made from the nib and fills the owner's webView and
        // titleView itself. For an owner of another class the views are still built, but nothing
        // is wired to them.
        ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
            const auto size = ui::Screen::mainScreen().bounds().size;
            auto view = ui::View::create(ui::Rect(0, 0, size.width, size.height - 64));
            auto web = ui::WebView::create(ui::Rect(0, 0, size.width, size.height - 64));
            view->addSubview(web);
            // The tappable title of the pickers: the label, then a small arrow.
            auto title = RLCompositeButton::create(ui::Rect(0, 0, 160, 44));
            auto label = ui::Label::create(ui::Rect(0, 0, 140, 44));
            // updateUI and sizeTitleView find the label by this tag, so it must stay on the label
            // that shows the picker's text.
            label->tag = kTitleLabelTag;
            label->setFont(gfx::Font::boldSystemFontOfSize(18));
            label->textColor = gfx::Color::white();
            label->setBackgroundColor(gfx::Color::clear());
            title->addSubview(label);
            // Must be added after the label: sizeTitleView moves the subview at index 1 and takes
            // it to be the arrow.
            auto arrow = ui::ImageView::withImage(ui::imageNamed("navbar_title_arrow"));
            arrow->setFrame(ui::Rect(144, 18, 12, 8));
            title->addSubview(arrow);
            if (auto screen = nibOwner<RLWebViewController>(owner)) {
                screen->webView = web;
                screen->titleView = title;
                title->addTarget(screen, &RLWebViewController::onTapTitle, ui::ControlEventTouchUpInside);
            }
            return {ui::Value(view)};
        });
        // These are the keys by which another screen can hand values to this one before it is
        // shown. Both "url" and "data" can end up setting the address that viewDidLoad loads.
        shell::registerOlderScreen<RLWebViewController>(kClassName)
            .receive<std::string>("url",
                                  [](RLWebViewController& self, std::string url) {
                                      // A refused address is only logged; the one set before, if
                                      // there was one, stays in place.
                                      if (!self.setUrl(url)) core::logWarning(kBrowserLog, "not an address: " + url);
                                  })
            .anyValue("data", [](RLWebViewController& self, const ui::Value& value) { self.setData(value); })
            .property("backAction", &RLWebViewController::backAction)
            .property("shareType", &RLWebViewController::shareType)
            .property("scrollsToBottom", &RLWebViewController::scrollsToBottom);
        RLClubSelectionDialog::registerNibs();
        return true;
    }();
    (void)done;
}

// Registration has to come first, since the nib is looked up by a name that registerClass makes
// known. The login check starts switched off, so the first appearance does not reload a page that
// viewDidLoad has just requested.
std::shared_ptr<RLWebViewController> RLWebViewController::initWithDefaultView() {
    registerClass();
    auto screen = initWithNibName<RLWebViewController>(kNibName);
    screen->checkIfUserLogin = false;
    return screen;
}

// Stores the address and loads nothing. viewDidLoad starts the load, so the address has to be set
// before the view is loaded. Text that does not parse leaves the earlier address as it was.
bool RLWebViewController::setUrl(const std::string& url) {
    if (!core::Url::fromString(url)) return false;
    url_ = url;
    return true;
}

// The value is kept whatever its type, then tried as text, as a Url and as a place. Text that is
// no address ends the search with url_ unchanged, and so does a place without a url.
void RLWebViewController::setData(const ui::Value& value) {
    data = value;
    if (auto text = value.get<std::string>()) {
        (void)setUrl(*text);
        return;
    }
    if (auto url = value.get<core::Url>()) {
        (void)setUrl(url->absoluteString());
        return;
    }
    // A place answers its page's address.
    if (auto place = value.object<OstraPlace>(); place && place->url) (void)setUrl(place->url->absoluteString());
}

// ---- Opening addresses ----

std::string RLWebViewController::toNativeURL(const std::string& url) {
    auto parsed = core::Url::fromString(url);
    if (!parsed) return url;
    // "/trips/123/" -> "trips", "123": whole components, so "/uploads" is not "/u".
    std::vector<std::string> parts;
    // Empty components are dropped, so leading, trailing and doubled slashes make no difference:
    // "/trips//123/" gives the same two parts as "/trips/123".
    for (auto& part : core::split(parsed->path(), "/"))
        if (!part.empty()) parts.push_back(part);
    // Gives nothing when the component is missing or is no positive id. A page such as
    // "/trips/new" therefore stays a web address instead of becoming a native one with a bad id.
    auto id = [&](size_t i) -> std::optional<std::string> {
        if (i >= parts.size() || !idValue::positiveId(parts[i])) return std::nullopt;
        return parts[i];
    };
    std::string scheme = kOstraURLScheme;
    if (!parts.empty() && parts[0] == "trips") {
        if (auto trip = id(1)) return core::format("%@://browsetrip/?tripid=%@", scheme, *trip);
    } else if (!parts.empty() && parts[0] == "u") {
        if (auto user = id(1)) return core::format("%@://userinfo/?userid=%@", scheme, *user);
    } else if (!parts.empty() && parts[0] == "scenic") {
        // Both ids are required: "/scenic/2/45" becomes destination/?name=&type=2&id=45, while
        // "/scenic/2" falls through and stays a web page.
        auto type = id(1), place = id(2);
        if (type && place) return core::format("%@://destination/?name=&type=%@&id=%@", scheme, *type, *place);
    }
    // No native screen matched, so the caller gets its own text back and openURL shows it in a
    // browser.
    return url;
}

bool RLWebViewController::openURL(const std::string& url, bool native) {
    RL_ASSERT_MAIN_THREAD();
    std::string address = native ? toNativeURL(url) : url;
    auto parsed = core::Url::fromString(address);
    if (!parsed) return false;
    // An address in the app's own scheme goes to the router even when native is false; that flag
    // only decides whether web addresses are translated first. Everything else that parses gets a
    // new browser on the visible stack, and false tells the caller that nothing was opened.
    if (parsed->isScheme(kOstraURLScheme)) return RLViewControllerRouter::applicationOpenURL(nullptr, address);
    auto browser = initWithDefaultView();
    if (!browser->setUrl(address)) return false;
    return shell::showOnVisibleStack(browser);
}

// ---- Platform steps ----

void RLWebViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // Every scheme a page may call the app with reaches the delegate with its frame.
    ui::WebView::registerAppScheme("*");
    if (!webView) {
        core::logWarning(kBrowserLog, "the nib gave no web view");
        return;
    }
    const auto size = ui::Screen::mainScreen().bounds().size;
    auto frame = webView->frame();
    // Keeps the nib's origin but takes the size from the screen as it is now.
    webView->setFrame(ui::Rect(frame.origin.x, frame.origin.y, size.width, size.height - 64));
    // The delegate is set before the request goes out, so the start, finish and failure of the
    // first load all reach this screen.
    webView->setDelegate(sharedAs<RLWebViewController>());
    updateUI();
    // Records which user the page is about to be loaded for. followSignedInUser compares against
    // it later to decide whether the page has gone stale.
    pageUserId_ = OstraModel::signedInUserId();
    if (!url_.empty())
        webView->loadRequest(
            ui::WebRequest::requestWithURL(url_, ui::URLRequestCachePolicy::ReloadRevalidatingCacheData, kLoadTimeout));
}

void RLWebViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    // Every appearance: the base drops observers when the screen is covered.
    observeShareResult();
    observeSignedInUser();
    // The flag asks for one check only and is cleared whatever the outcome. If it was set and
    // somebody is signed in, the page reloads without further questions; otherwise
    // followSignedInUser reloads only when the user differs from the one the page was loaded for,
    // which also catches a change made while this screen was covered.
    bool reload = checkIfUserLogin && OstraModel::sharedInstance()->currentUserInfo();
    checkIfUserLogin = false;
    if (reload)
        updateUIAfterLogin();
    else
        followSignedInUser();
}

void RLWebViewController::observeSignedInUser() {
    auto center = core::NotificationCenter::defaultCenter();
    // Removed before it is added, because this runs on every appearance; a second registration
    // would make one notification arrive twice.
    center->removeObserver(this, VNOTIFICATION_SIGNED_IN_USER_CHANGED);
    std::weak_ptr<RLWebViewController> weak = sharedAs<RLWebViewController>();
    center->addObserver(
        sharedAs<RLWebViewController>(),
        [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->followSignedInUser();
        },
        VNOTIFICATION_SIGNED_IN_USER_CHANGED);
}

void RLWebViewController::followSignedInUser() {
    RL_ASSERT_MAIN_THREAD();
    const uint64_t user = OstraModel::signedInUserId();
    if (user == pageUserId_ || !webView) return;
    // Updated before the reload, so another notification about the same user finds nothing to do.
    // With 5 recorded and 7 signed in, the first notice reloads and the next returns early.
    pageUserId_ = user;
    signedInUserChanged();
}

// Judged by the page on show and not by url_, since the reader may have followed a link to another
// host.
void RLWebViewController::signedInUserChanged() {
    // Another host's page knows nothing of our session.
    if (webView && isOstraServiceURL(webView->currentUrl())) webView->reload();
}

// The other methods test webView and titleView for null because both are gone after this point.
void RLWebViewController::viewDidUnload() {
    OstraViewControllerBase::viewDidUnload();
    webView.reset();
    titleView.reset();
}

void RLWebViewController::observeShareResult() {
    auto center = core::NotificationCenter::defaultCenter();
    // Registered twice, one share result would call the page's shareResultCallback twice.
    center->removeObserver(this, VNOTIFICATION_SHARE_RESULT);
    center->addObserver(sharedAs<RLWebViewController>(), &RLWebViewController::shareResult, VNOTIFICATION_SHARE_RESULT);
}

void RLWebViewController::webViewDidStartLoad(ui::WebView&) { (void)showLoadingIndicator(); }

void RLWebViewController::webViewDidFinishLoad(ui::WebView&) {
    // The failure view goes first, so it doesn't cover the page that has arrived. The variables
    // are read last and only from here on, because they exist once the page's scripts have run.
    forgetFailedLoad();
    hideLoadingIndicator();
    loadData();
}

void RLWebViewController::webViewDidFailLoadWithError(ui::WebView&, const core::Error& error) {
    // Comes before the test for a cancelled load, so that the indicator is hidden in that case
    // too; the load that took over shows it again when it starts.
    hideLoadingIndicator();
    core::logInfo(kBrowserLog, "the page did not load: " + error.message);
    // A newer load (a link, going back) replacing this one is no failure of the page.
    if (error.domain == ui::kWebViewErrorDomain && error.code == ui::kWebViewCancelled) return;
    loadFailed_ = true;
    forgetPageChrome();
    std::weak_ptr<RLWebViewController> weak = sharedAs<RLWebViewController>();
    // The handler holds the screen weakly, since the screen owns the failure view and a strong
    // capture could keep both alive.
    RLLoadFailureView::showPageFailure(loadFailureView, webView, [weak] {
        if (auto self = weak.lock()) self->retryFailedLoad();
    });
}

void RLWebViewController::forgetPageChrome() {
    // Only the title, the bar buttons and the pickers are cleared here. The sharing texts keep
    // their old values until the next loadData, which does not matter while the share button is
    // hidden.
    pageTitle.clear();
    showShareButton = false;
    showFavoritesButton = false;
    clubDictionary.reset();
    productArray.reset();
    updateUI();
    // With pageTitle empty, updateUI leaves the title alone, so it has to be put back here. A
    // screen called "Help" that a page renamed "Offers" reads "Help" again; a screen that never
    // had a title gets the localized text for a page that did not load.
    const std::string own = ownTitle_.value_or(ostraTitle());
    setOstraTitle(own.empty() ? core::localized("PAGE_NOT_LOADED_TITLE") : own);
}

void RLWebViewController::forgetFailedLoad() {
    loadFailed_ = false;
    if (loadFailureView) loadFailureView->removeFromSuperview();
}

void RLWebViewController::retryFailedLoad() {
    RL_ASSERT_MAIN_THREAD();
    forgetFailedLoad();
    if (!webView) return;
    // The retry runs under the current session, so the recorded user moves along with it.
    // Otherwise the next followSignedInUser could load the same page a second time.
    pageUserId_ = OstraModel::signedInUserId();
    // What failed: a link of the page as much as the screen's own address.
    const std::string address = webView->failedRequest().url.empty() ? url_ : webView->failedRequest().url;
    // Returns before the indicator is shown, because no load would follow to hide it again.
    if (address.empty()) return;
    (void)showLoadingIndicator();
    webView->loadRequest(
        ui::WebRequest::requestWithURL(address, ui::URLRequestCachePolicy::ReloadRevalidatingCacheData, kLoadTimeout));
}

// Without a web view the answer is an empty string. Callers read that as "the page said nothing":
// vBack asks no question, and the lists come out absent.
std::string RLWebViewController::evaluate(const std::string& script) {
    return webView ? webView->stringByEvaluatingJavaScriptFromString(script) : std::string();
}

// ---- The page's variables and the chrome ----

void RLWebViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    // Runs when a load finishes and also straight after a step back in the history. All the fields
    // are replaced before updateUI is called, so the bar is never built from a mix of two pages.
    for (const auto& v : kTextVariables) this->*v.member = evaluate(v.expression);
    for (const auto& v : kFlagVariables) this->*v.member = core::boolValue(evaluate(v.expression));
    clubDictionary = parsedList(evaluate("rlAppSchema.getClubActivityList()"), true);
    productArray = parsedList(evaluate("_roamlight_header_list"), false);
    updateUI();
}

void RLWebViewController::sizeTitleView() {
    if (!titleView) return;
    auto label = std::dynamic_pointer_cast<ui::Label>(titleView->viewWithTag(kTitleLabelTag));
    if (!label) return;
    // The label is as wide as its text, up to 200, with the arrow 4 further on. A text 90 wide
    // puts the arrow at 94 and makes the button 106 wide; one of 300 is cut to 200, with the arrow
    // at 204 and a width of 216.
    double width = std::min(label->sizeThatFits(ui::Size(200, 44)).width, 200.0);
    label->setFrame(ui::Rect(0, 0, width, 44));
    if (titleView->subviews().size() > 1) titleView->subviews()[1]->setFrame(ui::Rect(width + 4, 18, 12, 8));
    titleView->setFrame(ui::Rect(0, 0, width + 16, 44));
}

// Rebuilds the bar from the fields each time, so it can be called again after any change to them.
// It runs before the first page arrives, after each reading of the variables, after a failed load
// and after a club is chosen.
void RLWebViewController::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    auto item = navigationItem();
    if (!pageTitle.empty()) {
        // Taken once, just before the first page title replaces it, so that it keeps the screen's
        // own name and not that of an earlier page. forgetPageChrome goes back to it.
        if (!ownTitle_) ownTitle_ = ostraTitle();
        setOstraTitle(pageTitle);
    }

    std::vector<ui::BarButtonItemPtr> items;
    // Forgotten before the bar is rebuilt, so a bookmark answer arriving later can't settle a
    // button that is no longer shown.
    favoritesButton.reset();
    if (showShareButton) {
        auto button = imageButton(ui::Rect(0, 0, 20, 18), "navbar_share.png", "navbar_share_hl.png");
        button->accessibilityLabel = "share";
        button->addTarget(sharedAs<RLWebViewController>(), &RLWebViewController::share, ui::ControlEventTouchUpInside);
        auto barItem = ui::BarButtonItem::withCustomView(button);
        barItem->tag = kShareItemTag;
        items.push_back(barItem);
    }
    if (showFavoritesButton) {
        auto button = imageButton(ui::Rect(0, 0, 30, 18), "dest_place_like", "dest_place_like_hl");
        button->setImage(ui::imageNamed("dest_place_liked"), ui::ControlStateSelected);
        button->setImage(ui::imageNamed("dest_place_like_hl"), ui::ControlStateSelected | ui::ControlStateHighlighted);
        button->setSelected(isFavorite);
        button->accessibilityLabel = "favorites";
        button->addTarget(sharedAs<RLWebViewController>(), &RLWebViewController::favorites,
                          ui::ControlEventTouchUpInside);
        auto barItem = ui::BarButtonItem::withCustomView(button);
        barItem->tag = kFavoritesItemTag;
        favoritesButton = button;
        items.push_back(barItem);
    }
    // Share and favourites take the right side of the bar ahead of the cancel button: when either
    // is shown, the page's wish for a cancel button is dropped.
    if (!items.empty()) {
        item->setRightBarButtonItems(items);
        showCancelButton = false;
    } else {
        item->setRightBarButtonItem(nullptr);
    }
    if (showCancelButton) {
        configCancelButton();
        showCancelButton = false;
    }

    std::optional<std::string> pickerTitle;
    if (clubDictionary) {
        pickerTitle = core::stringValue(core::objectValue(*clubDictionary, "current"), "label");
    } else if (productArray) {
        // The first product marked as current names the picker; later ones with the same mark are
        // not looked at.
        for (const auto& product : *productArray)
            if (product.is_object() && core::boolValue(product, "is_current")) {
                pickerTitle = core::stringValue(product, "title");
                break;
            }
        // When no product is marked, the text already on the label is kept, so the picker still
        // appears and can be tapped.
        if (!pickerTitle && titleView)
            if (auto label = std::dynamic_pointer_cast<ui::Label>(titleView->viewWithTag(kTitleLabelTag)))
                pickerTitle = label->text();
    }
    if (pickerTitle && titleView) {
        // The plain title is blanked while the picker stands in its place; the branch below
        // restores it when the picker goes.
        item->setTitle("");
        item->setTitleView(titleView);
        if (auto label = std::dynamic_pointer_cast<ui::Label>(titleView->viewWithTag(kTitleLabelTag)))
            label->setText(*pickerTitle);
        sizeTitleView();
        // Filled in only when the right side is empty, so a real button is never displaced. An
        // earlier placeholder has been cleared above by then, so they do not pile up.
        if (!item->rightBarButtonItem()) {
            auto placeholder = ui::BarButtonItem::withCustomView(ui::View::create(ui::Rect(0, 0, 50, 10)));
            placeholder->enabled = false;
            item->setRightBarButtonItem(placeholder);
        }
    } else if (item->titleView() == titleView && titleView) {
        // Reached when the page offers no picker but an earlier one left ours in the bar. The
        // title was blanked for the picker and has to be written again.
        item->setTitleView(nullptr);
        item->setTitle(ostraTitle());
    }

    if (scrollsToBottom && webView) {
        scrollsToBottom = false;
        auto scroll = webView->scrollView();
        double bottom = scroll->contentSize().height - scroll->bounds().height();
        if (bottom > 0) scroll->setContentOffset(ui::Point(0, bottom), true);
    }
}

void RLWebViewController::configCancelButton() {
    auto button = OstraViewFactory::cancelButton();
    button->addTarget(sharedAs<OstraViewControllerBase>(), &OstraViewControllerBase::vHome,
                      ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

void RLWebViewController::share() {
    RL_ASSERT_MAIN_THREAD();
    Json page = Json::object();
    // Empty values are left out, so the sheet can tell a missing field by its absent key. The
    // nested SNS block is held to the same rule and is added only when the page gave an SNS text.
    auto put = [&](const char* key, const std::string& value) {
        if (!value.empty()) page[key] = value;
    };
    if (!shareSNSText.empty()) {
        page["share_sns_text"] = shareSNSText;
        Json sns = Json::object();
        auto snsPut = [&](const char* key, const std::string& value) {
            if (!value.empty()) sns[key] = value;
        };
        snsPut("sns_text", shareSNSText);
        snsPut("sns_image", shareSNSImageURL);
        snsPut("qq_title", shareQQTitle);
        snsPut("qq_image", shareQQImageURL);
        snsPut("qq_summary", shareQQSummary);
        snsPut("campaign_title", campaignTitle);
        page["share_sns_data"] = sns;
    }
    put("share_title", pageTitle);
    put("share_text", shareSNSText);
    // The address named by the page for sharing comes first. Failing that, it is the address this
    // screen was opened with, not that of a link followed since.
    put("share_url", !shareShrUrl.empty() ? shareShrUrl : url_);
    put("qq_title", shareQQTitle);
    put("qq_image", shareQQImageURL);
    put("qq_summary", shareQQSummary);
    put("wx_friend_title", shareWXFriendTitle);
    put("wx_friend_summary", shareWXFriendSummary);
    put("wx_timeline_title", shareWXTimelineTitle);
    put("wx_timeline_summary", shareWXTimelineSummary);
    put("wx_image", shareWXImageURL);
    put("campaign_title", campaignTitle);

    auto sheet = shell::makeScreen(kShareSheetClass);
    // The screen is made from a class name, so its type is known only at run time. If it is not a
    // share sheet, the collected data is logged and nothing is shown.
    auto shareSheet = std::dynamic_pointer_cast<RLWebPageShareSheet>(sheet);
    if (!shareSheet) {
        core::logWarning(
            kBrowserLog, std::string("no share sheet (") + kShareSheetClass + ") to share " + core::toCompactJson(page));
        return;
    }
    shareSheet->setSharedWebPage(page);
    shareSheet->showInViewController(navigationController());
}

// A topic's page names its topic ("bookmark_topic_id"): the bookmark goes
// to the service through the app's request stack and the button shows what
// the service answered; a page that names none keeps its own bookmarks.
void RLWebViewController::favorites() {
    RL_ASSERT_MAIN_THREAD();
    if (!OstraModel::sharedInstance()->currentUserInfo()) {
        showLoginPrompt();
        return;
    }
    // The typeof test keeps a page that never declares the variable from raising a script error.
    // String() turns a numeric id into text, which positiveId then checks; an absent or malformed
    // id gives 0 and leaves the bookmark to the page.
    const uint64_t topic = positiveId(evaluate("(typeof bookmark_topic_id === 'undefined') ? '' : String(bookmark_topic_id)"));
    if (topic == 0) {
        evaluate("rlAppSchema.toggleBookmark();");
        return;
    }
    sendTopicBookmark(sharedAs<RLWebViewController>(), topic, !isFavorite);
}

void RLWebViewController::onTapBack() {
    if (webView) webView->goBack();
}
void RLWebViewController::onTapForward() {
    if (webView) webView->goForward();
}
void RLWebViewController::onTapRefresh() {
    if (webView) webView->reload();
}

void RLWebViewController::onTapTitle() {
    RL_ASSERT_MAIN_THREAD();
    if (!titleView) return;
    // The selected state stands for "a picker is open", so a second tap closes the dialog instead
    // of opening another.
    if (titleView->isSelected()) {
        titleView->setSelected(false);
        if (currentDialog) currentDialog->dismiss();
        return;
    }
    std::shared_ptr<RLBaseDialog> dialog;
    // Clubs come before products, in the same order as in updateUI, so the dialog matches the
    // title that was tapped.
    if (clubDictionary) {
        auto clubs = RLClubSelectionDialog::create();
        if (clubs) {
            clubs->setData(*clubDictionary);
            clubs->delegate = std::static_pointer_cast<RLClubSelectionDialogDelegate>(sharedAs<RLWebViewController>());
        }
        dialog = clubs;
    } else if (productArray) {
        auto products = RLTravelProductSelectionDialog::create();
        if (products) {
            products->setProductList(*productArray);
            products->delegate =
                std::static_pointer_cast<RLTravelProductSelectionDialogDelegate>(sharedAs<RLWebViewController>());
        }
        dialog = products;
    }
    if (!dialog) return;
    // Set only once a dialog exists. Selected without one, the title would take the next tap as a
    // wish to close.
    titleView->setSelected(true);
    std::weak_ptr<RLCompositeButton> title = titleView;
    // Clears the mark however the dialog is closed, by a choice or by a tap outside as well as by
    // the title. The title is held weakly because the dialog may outlive the view it was opened
    // from.
    dialog->onDismiss = [title] {
        if (auto t = title.lock()) t->setSelected(false);
    };
    dialog->showInView(view());
    currentDialog = dialog;
}

void RLWebViewController::onSelectClub(const Json& club) {
    RL_ASSERT_MAIN_THREAD();
    // The list may have been dropped while the dialog was open, for instance by a failed load, so
    // an empty one is made to hold the choice.
    if (!clubDictionary) clubDictionary = Json::object();
    (*clubDictionary)["current"] = club;
    // The title shows the chosen club at once, before its page has loaded; loadData then replaces
    // the list with what the new page reports.
    updateUI();
    loadChosenPage(core::stringValue(club, "link"));
}

// Unlike a club, the choice is not noted here. The title changes when the new page marks its own
// current product.
void RLWebViewController::onSelectProduct(const Json& product) {
    RL_ASSERT_MAIN_THREAD();
    loadChosenPage(core::stringValue(product, "return_value"));
}

void RLWebViewController::loadChosenPage(const std::string& link) {
    if (!webView) return;
    // Relative links are resolved against the page on show, which may differ from the screen's
    // first address; url_ serves only while the web view has no address.
    const std::string page = webView->currentUrl().empty() ? url_ : webView->currentUrl();
    if (auto address = chosenAddress(link, page)) {
        webView->loadRequest(ui::WebRequest::requestWithURL(*address));
        return;
    }
    core::logWarning(kBrowserLog, "a title choice that leads nowhere the page may go: " + link);
    ui::Toast::show(core::localized("PAGE_LOAD_FAILED"));
}

void RLWebViewController::updateUIAfterLogin() {
    // Recorded before the reload, so the notice about the same sign-in does not load the page
    // again. The reload here does not depend on the page's host.
    pageUserId_ = OstraModel::signedInUserId();
    if (webView) webView->reload();
}

// ---- Leaving ----

void RLWebViewController::goBackInPage() {
    if (titleView && titleView->isSelected()) {
        titleView->setSelected(false);
        if (currentDialog) currentDialog->dismiss();
    }
    // Needs a web view with history; vBack tests both before it calls. An open picker is closed
    // first, because it lists the choices of the page being left.
    webView->goBack();
    loadData();
}

void RLWebViewController::leaveAfterConfirm() {
    // Tested afresh, since the view or its history may have changed while the question was on
    // screen. A confirmed "yes" goes one page back if it can, and only otherwise leaves the
    // screen.
    if (webView && webView->canGoBack()) {
        webView->goBack();
        loadData();
        return;
    }
    popupOrDissmiss();
}

void RLWebViewController::vBack() {
    RL_ASSERT_MAIN_THREAD();
    bool chinese = OstraModel::sharedInstance()->chinese;
    // The page is asked first, with a call such as roamlight_back("en"). Any text it returns is
    // shown as a question and nothing moves until the reader confirms; an empty answer lets the
    // step back go ahead.
    std::string question = evaluate(core::format("roamlight_back(\"%@\")", std::string(chinese ? "zh" : "en")));
    if (!question.empty()) {
        std::weak_ptr<RLWebViewController> weak = sharedAs<RLWebViewController>();
        RLAlertView::showWithTitle(
            std::nullopt, question, core::localized("CANCEL"), {core::localized("CONFIRM")},
            [weak](int, int) {
                if (auto self = weak.lock()) self->leaveAfterConfirm();
            },
            [] {});
        return;
    }
    if (!webView || !webView->canGoBack() || popupASAP) {
        popupOrDissmiss();
        return;
    }
    goBackInPage();
}

void RLWebViewController::popupOrDissmiss() {
    RL_ASSERT_MAIN_THREAD();
    if (backAction) {
        // Moved out and cleared before the call, so it runs once, and stays alive while it runs
        // even if it closes this screen or comes back to this method.
        auto action = std::move(backAction);
        backAction = nullptr;
        action();
        return;
    }
    auto nav = navigationController();
    // The root of a navigation stack can't be popped, so a presented stack holding only this
    // screen is dismissed as a whole. With two or more screens on it, the pop below returns to the
    // one before.
    if (nav && nav->presentingViewController() && nav->viewControllers().size() == 1) {
        nav->dismissViewControllerAnimated(true);
        return;
    }
    if (nav) nav->popViewControllerAnimated(true);
}

void RLWebViewController::vHome() {
    RL_ASSERT_MAIN_THREAD();
    auto nav = navigationController();
    // A presented stack is dismissed whole, however many screens it holds, unlike in
    // popupOrDissmiss. The notification is posted on this path only; a stack that was not
    // presented is left to the base class.
    if (nav && nav->presentingViewController()) {
        nav->dismissViewControllerAnimated(true);
        core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_BACK_FROM_HOME_BUTTON);
        outside::Analytics::event("返回主页面", Json{{"current_view_controller", screenClassName()},
                                                     {"navigation_stack_depth", nav->viewControllers().size()}});
        return;
    }
    OstraViewControllerBase::vHome();
}

// ---- Sharing's answer ----

void RLWebViewController::shareResult(const core::Notification& notification) {
    // Notifications that carry any other kind of object are ignored.
    auto response = notification.object.as<outside::SendMessageToWXResp>();
    if (!response) return;
    // Either sign is enough: a success code that comes with an error text still counts as a
    // failure.
    bool failed = response->errCode != outside::WXSuccess || !response->errStr.empty();
    if (failed)
        outside::Analytics::event("WEB页面分享失败",
                                  Json{{"wxResp", Json{{"errCode", response->errCode}, {"errStr", response->errStr}}},
                                       {"userInfo", notification.userInfo.values()},
                                       {"shareType", shareType}});
    // The first argument is 0 when shareType is 4 and 1 otherwise; the second is 1 for success and
    // 0 for failure. A successful share of type 4 calls shareResultCallback(0,1), a failed one of
    // type 2 calls shareResultCallback(1,0).
    evaluate(core::format("shareResultCallback(%@,%@);", std::string(shareType == 4 ? "0" : "1"),
                          std::string(failed ? "0" : "1")));
}
