/*
 * Runs one web address as a tab's content. loadPage starts the tab's own address, and the finish
 * and fail callbacks then settle what is on view. lastLoadFailed_ carries a failure over to the
 * next appearance, tab touch or user change, which then calls loadPage. reloadOnFirstPage_ links a
 * user change to the finish callback that follows the jump to the first page.
 */
#include "app/feed/RLFeedVacationViewController.h"

#include "app/net/OstraAPIBase.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

void RLFeedVacationViewController::registerClass() {
    RLWebViewController::registerClass();
    static const bool done = [] {
        // The browser's own tree: a web view filling the view.
        ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
            const auto size = ui::Screen::mainScreen().bounds().size;
            auto view = ui::View::create(ui::Rect(0, 0, size.width, size.height - 64));
            auto web = ui::WebView::create(view->bounds());
            web->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
            view->addSubview(web);
            // An owner of another type still gets the view tree but no webView set, so the methods
            // below test webView before using it.
            if (auto screen = nibOwner<RLFeedVacationViewController>(owner)) screen->webView = web;
            return {ui::Value(view)};
        });
        shell::registerOlderScreen<RLFeedVacationViewController>(kClassName);
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLFeedVacationViewController> RLFeedVacationViewController::initWithDefaultView() {
    registerClass();
    return initWithNibName<RLFeedVacationViewController>(kNibName);
}

std::string RLFeedVacationViewController::pageURL() { return ostraWebBase() + "/tp/list/"; }

void RLFeedVacationViewController::viewDidLoad() {
    RLWebViewController::viewDidLoad();
    auto item = navigationItem();
    // Cleared after the base's viewDidLoad, so nothing it put there stays; updateBackButton reads
    // an empty left slot as "no back button shown".
    item->setLeftBarButtonItem(nullptr);
    item->setTitleView(nullptr);
    setOstraTitle(core::localized("PRODUCTS_TITLE"));
    view()->layer()->zPosition = 5;
    (void)setUrl(pageURL());
    loadPage();
}

void RLFeedVacationViewController::viewWillAppear(bool animated) {
    RLWebViewController::viewWillAppear(animated);
    // On the first appearance viewDidLoad has already started the load and the flag is normally
    // false, so the page is not requested twice.
    if (lastLoadFailed_) loadPage();
}

void RLFeedVacationViewController::loadPage() {
    RL_ASSERT_MAIN_THREAD();
    outside::Analytics::event(kLoadEvent);
    // Cleared before the request starts, so that a failure of this very load can set it again.
    lastLoadFailed_ = false;
    forgetFailedLoad();
    if (!webView) return;
    (void)showLoadingIndicator();
    webView->setHidden(true);
    webView->loadRequest(
        ui::WebRequest::requestWithURL(url(), ui::URLRequestCachePolicy::ReturnCacheDataElseLoad, kLoadTimeout));
}

void RLFeedVacationViewController::retryFailedLoad() {
    RL_ASSERT_MAIN_THREAD();
    const std::string failed = webView ? webView->failedRequest().url : std::string();
    // An empty address means no web view or no recorded failure; both count as the tab's own page.
    if (failed.empty() || failed == url()) {
        loadPage();
        return;
    }
    // This path skips loadPage, so the flag is cleared here; left set, the next appearance would
    // replace the retried link with the tab's page.
    lastLoadFailed_ = false;
    RLWebViewController::retryFailedLoad();
}

void RLFeedVacationViewController::webViewDidFinishLoad(ui::WebView&) {
    forgetFailedLoad();
    if (webView) webView->setHidden(false);
    hideWVProgressHUD();
    hideLoadingIndicator();
    updateBackButton();
    if (reloadOnFirstPage_ && webView && !webView->canGoBack()) {
        // Cleared before reload, because the reload ends in this callback again, still on the
        // first page, and would otherwise reload without end.
        reloadOnFirstPage_ = false;
        webView->reload();
    }
}

void RLFeedVacationViewController::signedInUserChanged() {
    RL_ASSERT_MAIN_THREAD();
    if (!webView) return;
    if (lastLoadFailed_ || webView->currentUrl().empty()) {
        loadPage();
    } else if (webView->canGoBack()) {
        // Set before the jump so that the finish callback finds it; pages finishing while the web
        // view can still go back leave it set.
        reloadOnFirstPage_ = true;
        webView->goToFirst();
    } else {
        webView->reload();
    }
}

void RLFeedVacationViewController::webViewDidFailLoadWithError(ui::WebView& web, const core::Error& error) {
    RLWebViewController::webViewDidFailLoadWithError(web, error);
    // A newer load (a link, going back) replacing this one is no failure of the tab's page.
    if (error.domain == ui::kWebViewErrorDomain && error.code == ui::kWebViewCancelled) return;
    lastLoadFailed_ = true;
    updateBackButton();
}

void RLFeedVacationViewController::updateBackButton() {
    const bool back = webView && webView->canGoBack();
    auto item = navigationItem();
    // Compares the wanted state with the one shown: going from the second page to the third
    // changes nothing, so the bar is neither rebuilt nor notified.
    if (back == (item->leftBarButtonItem() != nullptr)) return;
    if (back)
        configBackButton();
    else
        item->setLeftBarButtonItem(nullptr);
    navigationItemDidChange();
}

void RLFeedVacationViewController::vBack() {
    RL_ASSERT_MAIN_THREAD();
    if (webView && webView->canGoBack()) webView->goBack();
}

void RLFeedVacationViewController::viewDidShown() {
    RL_ASSERT_MAIN_THREAD();
    // Failure is tested before history, so a failed link deeper in the history also leads to the
    // tab's own page.
    if (lastLoadFailed_)
        loadPage();
    else if (webView && webView->canGoBack())
        webView->goToFirst();
    else
        scrollViewSrollToTop();
}

void RLFeedVacationViewController::scrollViewSrollToTop() {
    if (webView) webView->scrollView()->setContentOffset(ui::Point(0, 0), true);
}
