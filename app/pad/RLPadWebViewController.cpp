/*
 * Shows web pages inside the pad app and turns the app links those pages navigate to into native
 * actions. The base controller owns the loading: it requests url, passes each app link from
 * webViewShouldStartLoadWithRequest to onURLComponents, and ends a finished load in updateUI,
 * where subclasses read variables out of the page to fill titles, share data and the unread count.
 * pageUserId records whom the page was loaded for, so a change of the signed-in user is acted on
 * once, and pendingFollowUserId carries a follow asked for while signed out across the sign-in.
 * The subclasses differ in what surrounds the page and in who performs their pushes: a full-screen
 * page, a products list, and panes shown beside a user page.
 */
#include "app/pad/RLPadWebViewController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/OstraWebSession.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/RLAuthService.h"
#include "app/net/RLInterfaceManager.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadPushTargets.h"
#include "app/pad/RLPadUserDetailsTitleView.h"
#include "app/people/RLViewController+RLRelation.h"
#include "app/shell/RLWebViewController.h"
#include "app/widgets/RLLoadFailureView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Url.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"

namespace {

constexpr const char* kWebPadLog = "pad.web";
// 20 points above the buttons plus their height of 44; the full-screen header and the products bar
// share it.
constexpr double kPageHeaderHeight = 64;

// http and https only: a page never opens other schemes outside the app.
bool isOutsideWebAddress(const std::string& address) {
    // An address that does not parse fails the first test and is refused like any other scheme.
    auto url = core::Url::fromString(address);
    return url && (url->isScheme("http") || url->isScheme("https"));
}

// The parent of the screen's navigation controller (the user page for a
// detail pane).
std::shared_ptr<ui::ViewController> paneHost(const ui::ViewController& screen) {
    // Null when the screen has no navigation controller or that one has no parent; the callers
    // then do nothing.
    auto nav = screen.navigationController();
    return nav ? nav->parentViewController() : nullptr;
}

// The pushes that the products list and the user panes hand to the controller around them instead
// of performing them themselves.
bool isTripOrUserPush(const std::string& identifier) {
    return identifier == pad::kSegueToTrip || identifier == pad::kSegueToUser;
}

}  // namespace

// ---- Base ----

std::string RLPadWebViewController::storyboardName() { return pad::kMainStoryboard; }

// Gives a script that sets the page's existing viewport tag to this width, rounded to a whole
// number, with zooming fixed at 1: 703.6 gives "width=704px". It does not add a tag to a page.
std::string RLPadWebViewController::viewportScript(double width) {
    return "viewport = document.querySelector('meta[name=viewport]');viewport.setAttribute('content', 'width=" +
           std::to_string(static_cast<long>(std::lround(width))) +
           "px, initial-scale=1.0, maximum-scale=1.0, user-scalable=0');";
}

// The view hierarchy keeps the web view alive; webView is only a weak reference, hence the lock()
// and the null test wherever it is used.
void RLPadWebViewController::addWebView(const ui::Rect& frame) {
    auto web = ui::WebView::create(frame);
    web->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    view()->addSubview(web);
    webView = web;
}

void RLPadWebViewController::loadView() {
    RLViewController::loadView();
    view()->setBackgroundColor(padlayout::kPageBackground);
    addWebView(view()->bounds());
}

void RLPadWebViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    // Pages call the app with addresses of any scheme; they reach the delegate with their frame.
    ui::WebView::registerAppScheme("*");
    if (auto web = webView.lock()) web->setDelegate(sharedAs<RLPadWebViewController>());
    // The block holds the screen weakly, so it neither keeps the screen alive nor runs on one that
    // is gone.
    std::weak_ptr<RLPadWebViewController> weak = sharedAs<RLPadWebViewController>();
    core::NotificationCenter::defaultCenter()->addObserver(
        sharedAs<RLPadWebViewController>(),
        [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->followSignedInUser();
        },
        VNOTIFICATION_SIGNED_IN_USER_CHANGED);
}

// Loads nothing while url is empty, so a subclass with a fixed address has to set it before this
// is called.
void RLPadWebViewController::loadData() {
    auto web = webView.lock();
    if (!web || url.empty()) return;
    showLoadingIndicator();
    // Noted as the request goes out, so that followSignedInUser can tell a later user from the one
    // this load was made for.
    pageUserId = OstraModel::signedInUserId();
    web->loadRequest(ui::WebRequest::requestWithURL(url));
}

// May be called more than once for the same sign-in, and the comparison with pageUserId lets only
// the first call through: with pageUserId 7 and user 42, the first stores 42 and reloads, and the
// second finds them equal and returns.
void RLPadWebViewController::followSignedInUser() {
    RL_ASSERT_MAIN_THREAD();
    auto web = webView.lock();
    const uint64_t user = OstraModel::signedInUserId();
    if (!web || user == pageUserId) return;
    pageUserId = user;
    // Asked before signedInUserChanged, which may start a navigation and with it change the
    // current address.
    const bool reloads = isOstraServiceURL(web->currentUrl());
    signedInUserChanged();
    // A sign-out gets this far too; there is nobody to follow as then, so the id is left where it
    // is.
    if (!pendingFollowUserId || !RLAuthService::shared()->isSignedIn()) return;
    // The follow asked for signed out: on the page loaded again, so its answer lands there.
    if (reloads)
        followOnLoad_ = true;
    else
        follow(std::exchange(pendingFollowUserId, 0));
}

void RLPadWebViewController::signedInUserChanged() {
    auto web = webView.lock();
    // Another host's page knows nothing of our session.
    if (web && isOstraServiceURL(web->currentUrl())) web->reload();
}

// Returning false keeps the web view from loading the address. An app link is a command, so it is
// either carried out here, before this returns, or logged, and in both cases the page stays where
// it is.
bool RLPadWebViewController::webViewShouldStartLoadWithRequest(ui::WebView&, const ui::WebRequest& request,
                                                               ui::WebViewNavigationType,
                                                               const ui::WebNavigationSource& source) {
    RL_ASSERT_MAIN_THREAD();
    if (!RLPadLinkCommand::isAppLink(request.url)) return true;
    // The decision rests on where the link came from, not on what it asks for.
    if (RLWebViewController::isTrustedSource(source))
        onURLComponents(RLPadLinkCommand::parse(request.url));
    else
        core::logWarning(kWebPadLog, "an app link from a page that may not give any: " + request.url + " (from " +
                                         (source.documentOrigin.empty() ? std::string("nowhere") : source.documentOrigin) +
                                         ")");
    return false;
}

void RLPadWebViewController::webViewDidStartLoad(ui::WebView&) { showLoadingIndicator(); }

void RLPadWebViewController::webViewDidFinishLoad(ui::WebView&) {
    forgetFailedLoad();
    updateUI();
    // Comes after updateUI, and clears the flag and the id as it reads them, so one request is
    // followed once and later loads do not repeat it. The id is tested again because hideAuthView
    // may have set it to 0 in the meantime.
    if (std::exchange(followOnLoad_, false) && pendingFollowUserId) follow(std::exchange(pendingFollowUserId, 0));
}

// Sends the follow and tells the page how it ended. Success and failure share one block, because
// the page is given whatever relation user holds by then: a relation of 2 calls
// changeFriendshipCallback(1, 2). The typeof test makes the call do nothing on a page without that
// function.
void RLPadWebViewController::follow(uint64_t userId) {
    RL_ASSERT_MAIN_THREAD();
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = userId;
    user->setRelation(1);
    showLoadingIndicator();
    std::weak_ptr<RLPadWebViewController> weak = sharedAs<RLPadWebViewController>();
    // Captures user by value so that the object outlives this method and its relation can be read
    // when the answer comes.
    auto answered = [weak, user] {
        auto self = weak.lock();
        if (!self) return;
        self->hideLoadingIndicator();
        // The page shows the relation the service now holds.
        if (auto web = self->webView.lock())
            web->stringByEvaluatingJavaScriptFromString(
                core::format("if (typeof changeFriendshipCallback == 'function') changeFriendshipCallback(1, %d);",
                             user->relation()));
    };
    user->followWithBlock(answered, answered);
}

// Clearing loadFailed_ also turns later retryFailedLoad calls into no-ops until the next failure.
// failureView itself is kept and handed to showPageFailure again next time.
void RLPadWebViewController::forgetFailedLoad() {
    loadFailed_ = false;
    if (failureView) failureView->removeFromSuperview();
}

// The early return for a cancelled load also leaves the loading indicator running, as it now
// belongs to the load that took over.
void RLPadWebViewController::webViewDidFailLoadWithError(ui::WebView&, const core::Error& error) {
    // A newer load replacing this one is no failure to report.
    if (error.domain == ui::kWebViewErrorDomain && error.code == ui::kWebViewCancelled) return;
    core::logInfo(kWebPadLog, "the page did not load: " + error.message);
    hideLoadingIndicator();
    // This flag is what lets retryFailedLoad act, whether it is called from the block below, from
    // viewWillAppear or from viewDidShown of the products list.
    loadFailed_ = true;
    std::weak_ptr<RLPadWebViewController> weak = sharedAs<RLPadWebViewController>();
    RLLoadFailureView::showPageFailure(failureView, webView.lock(), [weak] {
        if (auto self = weak.lock()) self->retryFailedLoad();
    });
}

// Can be called at any time: without an outstanding failure it returns at once, which is why
// viewWillAppear calls it without asking first.
void RLPadWebViewController::retryFailedLoad() {
    RL_ASSERT_MAIN_THREAD();
    auto web = webView.lock();
    if (!web || !loadFailed_) return;
    forgetFailedLoad();
    showLoadingIndicator();
    // The repeated request goes out for whoever is signed in now, who need not be the user of the
    // failed one.
    pageUserId = OstraModel::signedInUserId();
    // The page that failed (a link of the page as much as the last one
    // asked for), else the screen's own.
    if (!web->failedRequest().url.empty())
        web->loadRequest(web->failedRequest());
    else
        loadData();
}

void RLPadWebViewController::viewWillAppear(bool animated) {
    RLViewController::viewWillAppear(animated);
    retryFailedLoad();
}

// Evaluates name in the page and gives its value as text: 3 becomes "3", true becomes "true",
// while undefined, null and a missing web view all give an empty string. The name goes into the
// script as written, so a dotted path such as document.title works as well as a plain variable.
std::string RLPadWebViewController::pageVariable(const std::string& name) {
    auto web = webView.lock();
    if (!web) return {};
    // A variable the page does not define reads as empty, not as an error.
    return web->stringByEvaluatingJavaScriptFromString("(typeof " + name + " === 'undefined' || " + name +
                                                        " === null) ? '' : String(" + name + ")");
}

// Takes the width the frame has at this moment, so a caller that also moves the web view has to do
// that first, as the products list does.
void RLPadWebViewController::updateUIWeb() {
    if (auto web = webView.lock()) web->stringByEvaluatingJavaScriptFromString(viewportScript(web->frame().width()));
}

// The page's own history goes first: after one followed link, the first tap returns to the earlier
// page and the second leaves the screen.
void RLPadWebViewController::goBackOrPop() {
    auto web = webView.lock();
    if (web && web->canGoBack()) {
        web->goBack();
        return;
    }
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Carries out one parsed app link. The users, trips and waypoints made here hold nothing but the
// ids from the link. Pushes go through performSegueWithIdentifier, which the products list and the
// user panes override, so the same link may be performed by another controller there.
void RLPadWebViewController::onURLComponents(const RLPadLinkCommand& command) {
    using Kind = RLPadLinkKind;
    auto self = sharedAs<RLPadWebViewController>();
    switch (command.kind) {
    case Kind::None:
        return;
    case Kind::JumpUser: {
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = command.userId;
        performSegueWithIdentifier(pad::kSegueToUser, ui::Value(user));
        return;
    }
    case Kind::Refresh: {
        auto me = OstraModel::sharedInstance()->currentUserInfo();
        // Only a link that names the signed-in user counts; one without an id or for somebody else
        // is ignored. The delta is added to the count held, not put in its place: 12 with a delta
        // of -1 becomes 11, and the observers are then told.
        if (!me || !command.refreshUserId || me->userId != *command.refreshUserId) return;
        me->followingCount += static_cast<int>(command.followingDelta);
        core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_FOLLOWING_COUNT_CHANGED, me);
        return;
    }
    case Kind::JumpTrip: {
        auto target = std::make_shared<RLPadTripTarget>();
        target->trip = std::make_shared<OstraTrip>();
        target->trip->travelId = command.tripId;
        // Id 0 stands for a link to the trip alone; target->waypoint then stays null.
        if (command.waypointId != 0) {
            target->waypoint = std::make_shared<OstraWaypoint>();
            target->waypoint->travelId = command.tripId;
            target->waypoint->remoteId = command.waypointId;
        }
        target->showTripComment = command.tripComment;
        target->showWaypointComment = command.waypointComment;
        performSegueWithIdentifier(pad::kSegueToTrip, ui::Value(target));
        return;
    }
    case Kind::Web:
    case Kind::JumpWebview:
        // Both kinds open a further web screen, with the link's text as the sender; this screen's
        // page is left as it is.
        performSegueWithIdentifier(pad::kSegueToWeb, ui::Value(command.text));
        return;
    case Kind::Message: {
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = command.userId;
        performSegueWithIdentifier(pad::kSegueToPM, ui::Value(user));
        return;
    }
    case Kind::External:
        if (isOutsideWebAddress(command.text))
            (void)ui::Application::sharedApplication()->openURL(command.text);
        else
            core::logWarning(kWebPadLog, "not opening outside the app: " + command.text);
        return;
    case Kind::Login:
        pad::showAuthViewOn(self);
        return;
    case Kind::Follow:
        // Three outcomes: signed in, the follow goes out at once; signed out with the sign-in view
        // on screen, the id waits for followSignedInUser; if that view could not be shown, the
        // user gets a message and nothing is kept.
        if (RLAuthService::shared()->isSignedIn()) {
            follow(command.userId);
        } else if (pad::showAuthViewOn(self)) {
            // Followed once the user has signed in.
            pendingFollowUserId = command.userId;
        } else {
            ui::Toast::show(core::localized("PAD_FOLLOW_SIGN_IN_FIRST"), ui::ToastPosition::Center, 2000);
        }
        return;
    case Kind::Share:
        if (answersShare()) onShare();
        return;
    case Kind::Notification:
        // The command's text is a key for core::localized, not the words to show.
        ui::Toast::show(core::localized(command.text), ui::ToastPosition::Center, 2000);
        return;
    case Kind::LoadFinish:
        // A page that sets its variables late can ask this way to have them read again, since
        // updateUI is where the subclasses read them.
        updateUI();
        return;
    case Kind::Alert:
        if (auto web = webView.lock()) (void)RLWebViewController::showalertFromWeb(web, command.text);
        return;
    }
}

// ---- Full-screen page ----

void RLPadWebPageViewController::loadView() {
    // Calls RLViewController directly, because the base's loadView would add a web view over the
    // whole view; here it starts below the header instead.
    RLViewController::loadView();
    auto root = view();
    root->setBackgroundColor(padlayout::kPageBackground);
    const double width = root->bounds().width();
    auto header = ui::View::create(ui::Rect(0, 0, width, kPageHeaderHeight));
    header->setBackgroundColor(padlayout::kAccent);
    header->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    auto back = ui::Button::create(ui::Rect(8, 20, 44, 44));
    back->accessibilityLabel = "back";
    back->setImage(ui::imageNamed("navbar_back"));
    back->addTarget(sharedAs<RLPadWebPageViewController>(), &RLPadWebPageViewController::onBack,
                    ui::ControlEventTouchUpInside);
    header->addSubview(back);
    // 64 points stay free on both sides. That clears the back button, which ends at 52, and the
    // share button, which starts at width - 60, and keeps the title centred.
    auto title = ui::Label::create(ui::Rect(64, 20, width - 128, 44));
    title->setFont(gfx::Font::boldSystemFontOfSize(18));
    title->textColor = gfx::Color::white();
    title->textAlignment = gfx::TextAlignment::Center;
    title->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    header->addSubview(title);
    titleLabel = title;
    auto share = ui::Button::create(ui::Rect(width - 60, 20, 52, 44));
    share->accessibilityLabel = "share";
    share->setTitle(core::localized("SHARE"));
    share->setTitleColor(gfx::Color::white());
    share->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    // Stays hidden until updateUINavBar finds that the page asked for sharing.
    share->setHidden(true);
    share->addTarget(sharedAs<RLPadWebPageViewController>(), &RLPadWebPageViewController::onShare,
                     ui::ControlEventTouchUpInside);
    header->addSubview(share);
    shareButton = share;
    addWebView(ui::Rect(0, kPageHeaderHeight, width, root->bounds().height() - kPageHeaderHeight));
    root->addSubview(header);
    leftPanelEmbedView = padlayout::addLeftPanelContainer(root, 0);
}

void RLPadWebPageViewController::viewDidLoad() {
    RLPadWebViewController::viewDidLoad();
    std::weak_ptr<RLPadWebPageViewController> weak = sharedAs<RLPadWebPageViewController>();
    core::NotificationCenter::defaultCenter()->addObserver(
        sharedAs<RLPadWebPageViewController>(),
        [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->didSignIn();
        },
        VNOTIFICATION_AUTH_DID_SIGNIN);
}

void RLPadWebPageViewController::updateUI() {
    RLPadWebViewController::updateUI();
    // Has to come before updateUINavBar, which shows the title and the share flag read here.
    loadHTMLData();
    updateUIWeb();
    updateUINavBar();
}

// Each field is read again on every update, so a variable the current page lacks empties its field
// and nothing is carried over from the page before.
void RLPadWebPageViewController::loadHTMLData() {
    pageTitle = pageVariable("roamlight_banner_title");
    campaignTitle = pageVariable("activity_name");
    // A JavaScript true arrives as "true". For other text atof decides by the leading number: "1"
    // and "0.5" show the button, while "0", "no" and an empty text give 0 and hide it.
    const std::string flag = pageVariable("shr_flag");
    // The page's truth value of the text: a number other than 0, or "true"/"yes".
    showShareButton = flag == "true" || flag == "yes" || flag == "YES" || std::atof(flag.c_str()) != 0;
    shareSNSImageURL = pageVariable("shr_photo");
    shareSNSText = pageVariable("shr_text");
    shareQQTitle = pageVariable("shr_title");
    shareQQImageURL = pageVariable("shr_image");
    shareQQSummary = pageVariable("shr_summary");
    shareWXFriendTitle = pageVariable("shr_wechat_title_friend");
    shareWXFriendSummary = pageVariable("shr_wechat_summary_friend");
    shareWXTimelineTitle = pageVariable("shr_wechat_title_circle");
    shareWXTimelineSummary = pageVariable("shr_wechat_summary_circle");
    shareWXImageURL = pageVariable("shr_wechat_image");
}

void RLPadWebPageViewController::updateUINavBar() {
    if (auto share = shareButton.lock()) share->setHidden(!showShareButton);
    if (auto title = titleLabel.lock()) title->setText(pageTitle);
}

void RLPadWebPageViewController::onBack() { goBackOrPop(); }

// Called by the header button and by a Share link. Signed out, it opens the sign-in panel instead,
// and nothing here remembers that a share was wanted.
void RLPadWebPageViewController::onShare() {
    if (RLAuthService::shared()->isSignedIn())
        toggleLeftPanel(pad::kSegueTripShare);
    else
        showAuthView();
}

void RLPadWebPageViewController::showAuthView() { showLeftPanel(pad::kSegueAuth); }

// When the panel closes after a successful sign-in the pending id is kept, since
// followSignedInUser may still have to use it.
void RLPadWebPageViewController::hideAuthView() {
    // Closed without signing in: the follow it was opened for is dropped.
    if (!RLAuthService::shared()->isSignedIn()) pendingFollowUserId = 0;
    hideLeftPanel();
}

void RLPadWebPageViewController::didSignIn() {
    // Loaded again once: the change of user may have reloaded it already.
    followSignedInUser();
}

// Built from the fields as loadHTMLData last left them. share_url is the screen's own url, which
// differs from the page on view once the user has followed a link, and share_text and sns_text
// carry the same text.
std::map<std::string, std::string> RLPadWebPageViewController::shareData() const {
    return {
        {"share_title", pageTitle},
        {"share_text", shareSNSText},
        {"share_url", url},
        {"campaign_title", campaignTitle},
        {"sns_text", shareSNSText},
        {"sns_image", shareSNSImageURL},
        {"qq_title", shareQQTitle},
        {"qq_image", shareQQImageURL},
        {"qq_summary", shareQQSummary},
        {"wx_friend_title", shareWXFriendTitle},
        {"wx_friend_summary", shareWXFriendSummary},
        {"wx_timeline_title", shareWXTimelineTitle},
        {"wx_timeline_summary", shareWXTimelineSummary},
        {"wx_image", shareWXImageURL},
    };
}

void RLPadWebPageViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                 const ui::Value& sender) {
    RLPadWebViewController::prepareForSegue(segue, sender);
    // The share panel gets the page's data; other segues are pushes and take the common path
    // below.
    if (segue->identifier() == pad::kSegueTripShare) {
        Json data = Json::object();
        for (const auto& [key, value] : shareData()) data[key] = value;
        pad::handOver(pad::topOf(segue->destinationViewController()), "shareData", ui::Value(data));
        return;
    }
    pad::preparePushSegue(segue, sender);
}

// ---- Products ----

void RLPadProductsViewController::loadView() {
    RLPadWebViewController::loadView();
    auto root = view();
    const double width = root->bounds().width();
    auto bar = ui::View::create(ui::Rect(0, 0, width, kPageHeaderHeight));
    bar->setBackgroundColor(padlayout::kAccent);
    bar->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    // The bar lies over the top of the web view, which the base has made as large as the whole
    // view, so it stays hidden until updateUI makes room for it.
    bar->setHidden(true);
    auto back = ui::Button::create(ui::Rect(8, 20, 44, 44));
    back->accessibilityLabel = "back";
    back->setImage(ui::imageNamed("navbar_back"));
    back->addTarget(sharedAs<RLPadProductsViewController>(), &RLPadProductsViewController::onBack,
                    ui::ControlEventTouchUpInside);
    bar->addSubview(back);
    auto title = ui::Label::create(ui::Rect(64, 20, width - 128, 44));
    title->setFont(gfx::Font::boldSystemFontOfSize(18));
    title->textColor = gfx::Color::white();
    title->textAlignment = gfx::TextAlignment::Center;
    title->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    bar->addSubview(title);
    root->addSubview(bar);
    backBar = bar;
    backButton = back;
    backBarTitle = title;
}

void RLPadProductsViewController::viewDidLoad() {
    RLPadWebViewController::viewDidLoad();
    // loadData does nothing until this is set.
    url = ostraWebBase() + "/tp/list/";
}

void RLPadProductsViewController::updateUI() {
    RLPadWebViewController::updateUI();
    auto web = webView.lock();
    auto bar = backBar.lock();
    if (web && bar) {
        // The page below the bar while there is a way back, else the whole view.
        const bool back = web->canGoBack();
        bar->setHidden(!back);
        const auto bounds = view()->bounds();
        // On a view 1024 by 768, a page with history gets 704 points of height from y 64, and the
        // first page gets all 768 from y 0.
        const double top = back ? kPageHeaderHeight : 0;
        web->setFrame(ui::Rect(0, top, bounds.width(), bounds.height() - top));
        if (auto title = backBarTitle.lock()) title->setText(back ? pageVariable("document.title") : std::string());
    }
    updateUIWeb();
}

// Stays within the page's history and, unlike goBackOrPop, never pops the screen. The first page
// needs no such way out, as updateUI hides the bar there.
void RLPadProductsViewController::onBack() {
    if (auto web = webView.lock(); web && web->canGoBack()) web->goBack();
}

// Takes the list back to its first page for the new user instead of reloading the page that
// happens to be open. What that needs depends on how far the web view is: no address yet, a page
// further in, or the first page already.
void RLPadProductsViewController::signedInUserChanged() {
    auto web = webView.lock();
    if (!web) return;
    if (web->currentUrl().empty()) {
        // The first load, under way with the cookies it started with, starts again; one to come takes the new ones.
        if (web->isLoading()) loadData();
    } else if (web->canGoBack()) {
        // Only a mark for webViewDidFinishLoad: a reload() at this point would act on the page
        // being left.
        reloadOnFirstPage_ = true;
        web->goToFirst();
    } else {
        web->reload();
    }
}

void RLPadProductsViewController::webViewDidFinishLoad(ui::WebView& view) {
    RLPadWebViewController::webViewDidFinishLoad(view);
    // While there is still a way back, the load that finished was not the first page, so the mark
    // waits for a later one.
    if (reloadOnFirstPage_ && !view.canGoBack()) {
        // Cleared before the reload, or the end of that reload would start another one, without
        // end.
        reloadOnFirstPage_ = false;
        view.reload();
    }
}

// Does one thing, in this order of preference: repeats a failed load, returns to the first page,
// or, when already there, scrolls to the top.
void RLPadProductsViewController::viewDidShown() {
    auto web = webView.lock();
    if (!web) return;
    if (loadFailed())
        retryFailedLoad();
    else if (web->canGoBack())
        web->goToFirst();
    else
        web->scrollView()->setContentOffset(ui::Point(0, 0), true);
}

// Trips, users and further web pages are pushed by the controller that contains the list; without
// a parent the push is dropped. The user panes differ in performing web pushes themselves.
void RLPadProductsViewController::performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) {
    if (isTripOrUserPush(identifier) || identifier == pad::kSegueToWeb) {
        if (auto parent = parentViewController()) parent->performSegueWithIdentifier(identifier, sender);
        return;
    }
    RLPadWebViewController::performSegueWithIdentifier(identifier, sender);
}

// ---- Detail panes ----

void RLPadUserPaneWebViewController::loadView() {
    // Leaves out the base's loadView for the same reason as the full-screen page: the web view has
    // to start below the title view.
    RLViewController::loadView();
    auto root = view();
    root->setBackgroundColor(padlayout::kPanelBackground);
    const double width = root->bounds().width();
    auto title = RLPadUserDetailsTitleView::create(width);
    // The title view sits in this screen's own view, so a strong reference in its handlers would
    // keep the screen alive through its own subview.
    std::weak_ptr<RLPadUserPaneWebViewController> weak = sharedAs<RLPadUserPaneWebViewController>();
    title->onBack = [weak] {
        if (auto self = weak.lock()) self->onBack();
    };
    title->onClose = [weak] {
        if (auto self = weak.lock()) self->onDismiss();
    };
    root->addSubview(title);
    titleView = title;
    addWebView(ui::Rect(0, RLPadUserDetailsTitleView::kHeight, width,
                        root->bounds().height() - RLPadUserDetailsTitleView::kHeight));
}

// Trips and users are performed by the host around the pane's navigation controller and dropped
// when there is none. Other segues are performed by the pane itself and pass through
// prepareForSegue below.
void RLPadUserPaneWebViewController::performSegueWithIdentifier(const std::string& identifier,
                                                                const ui::Value& sender) {
    if (isTripOrUserPush(identifier)) {
        if (auto host = paneHost(*this)) host->performSegueWithIdentifier(identifier, sender);
        return;
    }
    RLPadWebViewController::performSegueWithIdentifier(identifier, sender);
}

void RLPadUserPaneWebViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                     const ui::Value& sender) {
    RLPadWebViewController::prepareForSegue(segue, sender);
    if (segue->identifier() == pad::kSegueToWeb) {
        pad::preparePushSegue(segue, sender);
    } else if (segue->identifier() == pad::kSegueToPM) {
        // The chat needs both sides: the pane's own user, and as userChatTo the sender, which for
        // a Message link is the user made in onURLComponents.
        auto destination = pad::topOf(segue->destinationViewController());
        pad::handOver(destination, "user", ui::Value(user));
        pad::handOver(destination, "userChatTo", sender);
    }
}

// The pane does not close itself; it asks the host to hide its left panel, and does nothing if the
// host is not an RLViewController.
void RLPadUserPaneWebViewController::onDismiss() {
    if (auto host = std::dynamic_pointer_cast<RLViewController>(paneHost(*this))) host->hideLeftPanel();
}

void RLPadUserPaneWebViewController::onBack() { goBackOrPop(); }

void RLPadUserWebViewController::updateUI() {
    RLPadUserPaneWebViewController::updateUI();
    updateUIWeb();
    updateUIHeader();
}

// The page's own banner title wins, and document.title fills in when that is empty.
void RLPadUserWebViewController::updateUIHeader() {
    auto title = titleView.lock();
    if (!title) return;
    std::string text = pageVariable("roamlight_banner_title");
    if (text.empty()) text = pageVariable("document.title");
    // Back goes through the page's history first, so it shows on a stack's first page too.
    title->setBackButtonHidden(!std::dynamic_pointer_cast<ui::NavigationController>(parentViewController()));
    title->setTitle(text);
    title->updateUI();
}

// Refreshes the header and the viewport as a load begins as well as when it ends; the new page is
// not there yet at this point. An app link returns false and leaves the header alone.
bool RLPadUserWebViewController::webViewShouldStartLoadWithRequest(ui::WebView& view, const ui::WebRequest& request,
                                                                   ui::WebViewNavigationType navigationType,
                                                                   const ui::WebNavigationSource& source) {
    bool allowed = RLPadUserPaneWebViewController::webViewShouldStartLoadWithRequest(view, request, navigationType, source);
    if (allowed) updateUI();
    return allowed;
}

// ---- Inbox ----

void RLPadUserInboxViewController::loadView() {
    RLPadUserPaneWebViewController::loadView();
    auto root = view();
    const auto bounds = root->bounds();
    // 6 points above and below the button of 44 make the 56, which is also what the web view gives
    // up further down.
    auto footer = ui::View::create(ui::Rect(0, bounds.height() - 56, bounds.width(), 56));
    footer->setBackgroundColor(padlayout::kPanelBackground);
    footer->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin;
    auto clear = ui::Button::create(ui::Rect(16, 6, bounds.width() - 32, 44));
    clear->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    clear->setTitle(core::localized("PAD_CLEAR_NOTIFICATIONS"));
    clear->setTitleColor(padlayout::kAccent);
    clear->addTarget(sharedAs<RLPadUserInboxViewController>(), &RLPadUserInboxViewController::onClearNotifications,
                     ui::ControlEventTouchUpInside);
    footer->addSubview(clear);
    root->addSubview(footer);
    footerView = footer;
    // With its flexible height the web view keeps this gap for the footer when the pane is resized
    // later.
    if (auto web = webView.lock()) {
        auto frame = web->frame();
        frame.size.height -= 56;
        web->setFrame(frame);
    }
    // The empty state: what shows while there is nothing unread.
    // The view has the screen's size until the pane sizes it: the label follows.
    auto empty = ui::Label::create(ui::Rect(20, bounds.height() / 2 - 30, bounds.width() - 40, 60));
    empty->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin |
                              ui::ViewAutoresizingFlexibleBottomMargin;
    empty->numberOfLines = 0;
    empty->textAlignment = gfx::TextAlignment::Center;
    empty->textColor = gfx::Color::gray();
    empty->setText(core::localized("PAD_INBOX_EMPTY"));
    // At the very back, behind the web view, so it can only be seen once updateUI hides the page.
    root->insertSubview(empty, 0);
}

void RLPadUserInboxViewController::viewDidLoad() {
    RLPadUserPaneWebViewController::viewDidLoad();
    url = ostraWebBase() + "/message/ipad/";
}

// The state before the first load ends: just the page, with neither a title nor a clear button
// until updateUI knows the count.
void RLPadUserInboxViewController::configUI() {
    RLPadUserPaneWebViewController::configUI();
    if (auto title = titleView.lock()) title->setHidden(true);
    if (auto footer = footerView.lock()) footer->setHidden(true);
    if (auto web = webView.lock()) web->setHidden(false);
}

// Three states follow from the count and the sign-in. With 3 unread, the title carries the number
// and the page and footer show. With 0 and a user signed in, the title is the plain one, and the
// hidden page uncovers the empty label. With 0 and nobody signed in, the page stays on view
// without the footer.
void RLPadUserInboxViewController::updateUI() {
    RLPadUserPaneWebViewController::updateUI();
    auto title = titleView.lock();
    if (!title) return;
    title->setHidden(false);
    const unsigned count = OstraModel::sharedInstance()->notification_count();
    const bool unread = count != 0;
    title->setTitle(unread ? core::format(core::localized("PAD_USER_DETAILS_NOTIFICATION_TITLE"), count)
                           : core::localized("MESSAGE"));
    if (auto footer = footerView.lock()) footer->setHidden(!unread);
    // Signed out, the page itself says what to do (it asks for the sign-in).
    if (auto web = webView.lock()) web->setHidden(!unread && OstraModel::hasSignedInUser());
    title->updateUI();
}

void RLPadUserInboxViewController::loadDataCount() {
    auto web = webView.lock();
    // While a load is under way the page's variables may not be set yet, so the count is left for
    // a later call.
    if (!web || web->isLoading()) return;
    // Only the signed-in user's own page tells the count: a signed-out page,
    // another host's or one that says nothing leaves the badge as it is.
    if (!OstraModel::hasSignedInUser() || pageUserId != OstraModel::signedInUserId() ||
        !isOstraServiceURL(web->currentUrl()))
        return;
    const std::string text = pageVariable("roamlight_notification_count");
    // Takes plain digits only: "12" sets 12, while "-1", "3.5" and an empty text change nothing.
    // Nine digits reach at most 999999999, which a 32-bit unsigned holds, so neither stoul nor the
    // cast can overflow. The lambda takes unsigned char because isdigit must not be given a
    // negative value.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return;
    OstraModel::sharedInstance()->setNotification_count(static_cast<unsigned>(std::stoul(text)));
}

void RLPadUserInboxViewController::webViewDidFinishLoad(ui::WebView& view) {
    (void)view;
    forgetFailedLoad();
    // Stores the count in the model before updateUI reads it from there; the other way round, the
    // title would show the previous number.
    loadDataCount();
    updateUI();
}

void RLPadUserInboxViewController::viewDidDisappear(bool animated) {
    RLPadUserPaneWebViewController::viewDidDisappear(animated);
    // The page may have changed its count since it loaded, so it is read once more as the pane
    // goes away.
    loadDataCount();
    updateUI();
}

// The count is not set to 0 here. The service clears the notifications, the page is loaded again,
// and loadDataCount takes the new number from it when that load ends. On failure the page and the
// count stay as they are.
void RLPadUserInboxViewController::onClearNotifications() {
    std::weak_ptr<RLPadUserInboxViewController> weak = sharedAs<RLPadUserInboxViewController>();
    RLInterfaceManager::shared()->post(
        "accounts/clear_notifications/", Json::object(),
        [weak](const auto&, Json&) {
            auto self = weak.lock();
            if (!self) return;
            if (auto web = self->webView.lock()) web->reload();
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            // The error passed on is a pointer into this block's argument, or null when there is
            // none, so it is valid only during the call.
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}
