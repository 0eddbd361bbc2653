#pragma once
// The tablet's web pages. RLPadWebViewController shows `url` in a real web
// view with the loading indicator while a page loads, and turns the page's
// "app:" links into app actions (RLPadLinkCommand): users, trips, waypoints
// and comment threads, other web pages and private messages are opened by
// push segues; sign-in, following, sharing, toasts, alerts and counter
// updates happen in place. A follow asked for while signed out opens the
// sign-in where the screen hosts it (else a toast says to sign in first) and
// is carried out once signed in, on the page loaded again; closing the
// sign-in without signing in drops it. Every "app:" link is refused as a page; it is obeyed only from
// the main frame of a page on the web or API host.
//
//   RLPadWebPageViewController    pushed full screen ("RLPadPushSegueToWeb"):
//                                 reads the page's title and share texts,
//                                 hosts the sign-in and share panels.
//   RLPadProductsViewController   the travel products ("/tp/list/" on the web
//                                 host), a tab of the root, which performs
//                                 its trip, user and web pushes.
//   RLPadUserWebViewController    a page in the user page's detail panel.
//   RLPadUserInboxViewController  the notification inbox ("/message/ipad/"),
//                                 its title and unread count from the page.
//
// Pages of the service are loaded with the signed-in session
// (OstraWebSession.h); when the signed-in user changes, a page of the
// service shown by any of these loads again. The inbox takes its unread
// count only from a page of the service read while a user is signed in, and
// only a count the page gives: a signed-out page never sets it.
//
// A page that fails to load (not one a newer load replaced) says so where it
// would show, with a button that loads it again (RLLoadFailureView); showing
// the screen again (its tab touched again included) loads a failed page
// again too. The note goes once a page has loaded.
//
// The products tab keeps a way back: on any page but its first a bar above
// the page holds a back button and the page's title, and touching the tab
// again while it is on view goes back to the first page.
//
// Main loop only. Made from their scenes (pad::makeScreen).
#include <map>
#include <memory>
#include <string>

#include "app/pad/RLPadAuthHost.h"
#include "app/pad/RLPadLinkCommand.h"
#include "app/shell/RLViewController.h"
#include "app/shell/WebPageScreen.h"
#include "platform/ui/WebView.h"

class OstraUserInfo;
class RLLoadFailureView;
class RLPadUserDetailsTitleView;
namespace ui {
class Button;
class Label;
}

class RLPadWebViewController : public RLViewController, public WebPageScreen, public ui::WebViewDelegate {
public:
    static constexpr const char* kClassName = "RLPadWebViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();

    std::weak_ptr<ui::WebView> webView;
    std::string url;
    void setUrl(const std::string& address) { url = address; }

    // The web view fills `frame` of the view.
    void addWebView(const ui::Rect& frame);
    void loadView() override;
    void viewDidLoad() override;
    void loadData() override;

    bool webViewShouldStartLoadWithRequest(ui::WebView& view, const ui::WebRequest& request,
                                           ui::WebViewNavigationType navigationType,
                                           const ui::WebNavigationSource& source) override;
    void webViewDidStartLoad(ui::WebView& view) override;
    void webViewDidFinishLoad(ui::WebView& view) override;
    void webViewDidFailLoadWithError(ui::WebView& view, const core::Error& error) override;

    // Carries out a command from a trusted page.
    virtual void onURLComponents(const RLPadLinkCommand& command);
    // The share link; only the full-screen page answers it.
    virtual bool answersShare() const { return false; }
    virtual void onShare() {}
    // A page variable as text ("" when the page does not define it).
    std::string pageVariable(const std::string& name);
    // Fits the page's viewport to the web view's width.
    void updateUIWeb();
    // Back through the page's history, else off the stack (animated).
    void goBackOrPop();
    // When the signed-in user is not the one the page was loaded for:
    // signedInUserChanged().
    void followSignedInUser();
    // Loads the page shown again when it is one of the service's.
    virtual void signedInUserChanged();
    // Follows the user and tells the page the relation ("app:follow:UID").
    void follow(uint64_t userId);
    void viewWillAppear(bool animated) override;
    // Whether the last load failed (its note shows).
    bool loadFailed() const { return loadFailed_; }
    // The note over the page and its page loaded again.
    void retryFailedLoad();
    // Over the page while it could not be loaded (made at the first failure).
    std::shared_ptr<RLLoadFailureView> failureView;

protected:
    // The signed-in user's id (0: nobody) the page was loaded for.
    uint64_t pageUserId = 0;
    // The user a signed-out "app:follow" asked for (0: none), followed after the sign-in.
    uint64_t pendingFollowUserId = 0;
    // A page loaded: the note goes.
    void forgetFailedLoad();

private:
    bool loadFailed_ = false;
    // The pending follow waits for the page the sign-in loads again.
    bool followOnLoad_ = false;

public:
    // The viewport script for a width.
    static std::string viewportScript(double width);
};

class RLPadWebPageViewController : public RLPadWebViewController, public RLPadAuthHost {
public:
    static constexpr const char* kClassName = "RLPadWebPageViewController";
    std::string className() const override { return kClassName; }

    std::string pageTitle;
    std::string campaignTitle;
    bool showShareButton = false;
    std::string shareSNSImageURL, shareSNSText, shareQQTitle, shareQQImageURL, shareQQSummary;
    std::string shareWXFriendTitle, shareWXFriendSummary, shareWXTimelineTitle, shareWXTimelineSummary, shareWXImageURL;
    std::weak_ptr<ui::Button> shareButton;
    std::weak_ptr<ui::Label> titleLabel;

    void loadView() override;
    void viewDidLoad() override;
    void updateUI() override;
    void loadHTMLData();
    void updateUINavBar();
    void onBack() override;
    bool answersShare() const override { return true; }
    void onShare() override;
    void showAuthView() override;
    void hideAuthView() override;
    void onDismissCoverView() override { hideAuthView(); }
    void didSignIn();
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;
    // The 14 share texts the share panel receives.
    std::map<std::string, std::string> shareData() const;
};

class RLPadProductsViewController : public RLPadWebViewController {
public:
    static constexpr const char* kClassName = "RLPadProductsViewController";
    std::string className() const override { return kClassName; }
    // A bar over the page, shown while the page can go back: the back
    // button and the page's title.
    std::weak_ptr<ui::View> backBar;
    std::weak_ptr<ui::Button> backButton;
    std::weak_ptr<ui::Label> backBarTitle;
    void loadView() override;
    void viewDidLoad() override;
    void updateUI() override;
    // One page back.
    void onBack() override;
    // The tab touched again: a failed page again, else the first page, else
    // the page's top.
    void viewDidShown() override;
    // Back to the first page, loaded again from the server.
    void signedInUserChanged() override;
    void webViewDidFinishLoad(ui::WebView& view) override;

private:
    bool reloadOnFirstPage_ = false;

public:
    // Trip, user and web pushes are the parent's.
    void performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override;
};

// The detail-pane pages: trip and user pushes go to the parent of their
// navigation controller (the user page).
class RLPadUserPaneWebViewController : public RLPadWebViewController {
public:
    std::shared_ptr<OstraUserInfo> user;
    std::weak_ptr<RLPadUserDetailsTitleView> titleView;
    void setUser(const std::shared_ptr<OstraUserInfo>& value) { user = value; }

    // A title view over the page (the web view below it).
    void loadView() override;
    void performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;
    // Closes the detail panel.
    void onDismiss();
    void onBack() override;
};

class RLPadUserWebViewController : public RLPadUserPaneWebViewController {
public:
    static constexpr const char* kClassName = "RLPadUserWebViewController";
    std::string className() const override { return kClassName; }
    void updateUI() override;
    void updateUIHeader();
    bool webViewShouldStartLoadWithRequest(ui::WebView& view, const ui::WebRequest& request,
                                           ui::WebViewNavigationType navigationType,
                                           const ui::WebNavigationSource& source) override;
};

class RLPadUserInboxViewController : public RLPadUserPaneWebViewController {
public:
    static constexpr const char* kClassName = "RLPadUserInboxViewController";
    std::string className() const override { return kClassName; }

    std::weak_ptr<ui::View> footerView;

    void loadView() override;
    void viewDidLoad() override;
    void configUI() override;
    void updateUI() override;
    // The page's "roamlight_notification_count" becomes the app state's
    // unread count (not while the page loads).
    void loadDataCount();
    void webViewDidFinishLoad(ui::WebView& view) override;
    void viewDidDisappear(bool animated) override;
    void onClearNotifications();
};
