#pragma once
// The fifth tab of the phone's root screen: the service's travel-products
// page ("<web base>/tp/list/") in the in-app browser, whose page-to-app
// commands it keeps. Nothing is read from the page (no title, share or
// favourite values): the tab's title is the localized "PRODUCTS_TITLE".
//
// The page loads when the view has loaded, with a 30-s time-out and the
// cached copy when there is one; coming back to the tab does not load it
// again, except after a load that failed, which is tried again at the next
// appearance or when the tab is touched again; meanwhile the page says it
// failed, with a button that tries again (the browser's note).
// While a load runs the web view is hidden behind the loading indicator.
//
// A way back: on any page but the tab's first (the web view can go back in
// its history) the left bar slot holds the back button, whose tap goes one
// page back; the root screen's bar shows it. Touching the tab again while
// it is on view goes back to the first page, or on the first page scrolls
// it to the top. A change of the signed-in user takes the tab back to its
// first page and loads it again from the server (the deals of a signed-in
// user differ; the history's pages were the other user's).
//
// Main loop only. Made by initWithDefaultView (nib
// "RLFeedVacationViewController") or by class name.
#include <memory>
#include <string>

#include "app/shell/RLTabBarController.h"
#include "app/shell/RLWebViewController.h"

class RLFeedVacationViewController : public RLWebViewController, public RLTabBarStatusBarProtocol {
public:
    static constexpr const char* kClassName = "RLFeedVacationViewController";
    static constexpr const char* kNibName = "RLFeedVacationViewController";
    static constexpr const char* kLoadEvent = "逛逛页面加载|度假";

    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLFeedVacationViewController> initWithDefaultView();
    // Registers the nib and the class; once per process.
    static void registerClass();
    // "<web base>/tp/list/".
    static std::string pageURL();

    // Starts loading the page (the browser's loadData reads page values;
    // here it means loading).
    void loadPage();
    // Whether the last load failed (and the next appearance loads again).
    bool lastLoadFailed() const { return lastLoadFailed_; }
    // The page to its top, animated.
    void scrollViewSrollToTop() override;

    // One page back; nothing on the first page.
    void vBack() override;
    void signedInUserChanged() override;
    // The tab touched again while on view: a failed page again, else as below.
    void viewDidShown() override;
    // The tab's own page that failed loads as at first; a link of it that
    // failed loads again where it led.
    void retryFailedLoad() override;
    // The back button while the web view can go back, else none.
    void updateBackButton();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const core::Error& error) override;

private:
    bool lastLoadFailed_ = false;
    // Going to the first page, which then loads again.
    bool reloadOnFirstPage_ = false;
};
