/*
 * Builds and runs two screens, each from a nib laid out in code that fills the owner's outlets
 * before viewDidLoad uses them. The about screen shows the version and passes its link to the
 * system. The featured apps screen loads a web page and acts as the web view's delegate. There
 * loadRef ties the callbacks together: starts raise it, finishes and failures lower it through
 * loadEnded, and the progress overlay follows it.
 */
#include "app/account/OstraAboutUs.h"

#include "app/category/UIFont+Gotham.h"
#include "app/net/OstraAPIBase.h"
#include "app/widgets/RLLoadFailureView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

// ---- About ----

std::shared_ptr<OstraAboutUs> OstraAboutUs::initWithDefaultView() {
    auto screen = initWithNibName<OstraAboutUs>(kNibName);
    screen->setOstraTitle(core::localized("PROFILE_ABOUT_US"));
    return screen;
}

// The app's icon, the version under it, the site's link at the bottom.
void OstraAboutUs::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.width(), h = bounds.height() - 64;
        auto view = ui::View::create({0, 0, w, h});
        auto icon = ui::ImageView::create({w / 2 - 40, 60, 80, 80});
        icon->setImage(ui::imageNamed("Icon"));
        icon->setContentMode(ui::ContentMode::ScaleAspectFit);
        view->addSubview(icon);
        auto version = ui::Label::create({0, 150, w, 20});
        version->textAlignment = ui::TextAlignment::Center;
        view->addSubview(version);
        auto site = ui::Button::create({w / 2 - 100, h - 60, 200, 30});
        site->setTitle(core::localized("APP_WEBSITE"));
        site->setTitleColor(gfx::Color::fromBytes(74, 189, 204));
        view->addSubview(site);
        // The layout is built for any owner, but outlets and the button's action are connected
        // only when the owner is this class.
        if (auto screen = nibOwner<OstraAboutUs>(owner)) {
            screen->label = version;
            screen->siteButton = site;
            site->addTarget(screen, &OstraAboutUs::doClickURL, ui::ControlEventTouchUpInside);
        }
        return {ui::Value(view)};
    });
}

void OstraAboutUs::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // The label stays null when the nib had no matching owner, and then there is nothing to style.
    if (!label) return;
    label->setFont(Gotham::gothamBookWithSize(11, false));
    label->textColor = gfx::Color::fromBytes(153, 153, 153);
    // A short version of 2.1 shows as "V 2.1".
    label->setText(core::format("V %@", core::Bundle::shortVersion()));
}

void OstraAboutUs::doClickURL() {
    if (!ui::Application::sharedApplication()->openURL(ostraWebBase()))
        core::logWarning(kClassName, "cannot open " + ostraWebBase());
}

void OstraAboutUs::unload_and_dealoc() {
    OstraViewControllerBase::unload_and_dealoc();
    label.reset();
    siteButton.reset();
}

// ---- Featured apps ----

std::shared_ptr<OstraFeatureTravelAppViewController> OstraFeatureTravelAppViewController::initWithDefaultView() {
    return initWithNibName<OstraFeatureTravelAppViewController>(kNibName);
}

void OstraFeatureTravelAppViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.width(), h = bounds.height() - 64;
        auto view = ui::View::create({0, 0, w, h});
        auto web = ui::WebView::create({0, 0, w, h});
        web->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        view->addSubview(web);
        if (auto screen = nibOwner<OstraFeatureTravelAppViewController>(owner)) {
            // The delegate is set here, before viewDidLoad starts the first load, so that the
            // first start callback is counted.
            screen->webView = web;
            web->setDelegate(screen);
        }
        return {ui::Value(view)};
    });
}

void OstraFeatureTravelAppViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    setOstraTitle(core::localized("PROFILE_FEATURE_LIST"));
    // The count has to be 0 before the request below, because only a start that finds 0 shows the
    // overlay.
    loadRef = 0;
    if (webView) webView->loadRequest(ui::WebRequest::requestWithURL(core::format("%@/%@", ostraAPIBase(), kPagePath)));
}

void OstraFeatureTravelAppViewController::webViewDidStartLoad(ui::WebView&) {
    // Overlapping loads share one overlay. A page with one frame counts 0 to 1, which shows it,
    // then 1 to 2; the two ends count back to 1 and to 0, which hides it.
    if (loadRef == 0) showWVProgressHUD();
    ++loadRef;
}

void OstraFeatureTravelAppViewController::webViewDidFinishLoad(ui::WebView&) {
    // A load that finishes takes away the failure view left by an earlier one.
    if (loadFailureView) loadFailureView->removeFromSuperview();
    loadEnded();
}

void OstraFeatureTravelAppViewController::webViewDidFailLoadWithError(ui::WebView&, const core::Error& error) {
    // The count goes down before the cancelled case returns, because a cancelled load was started
    // too; skipping it would leave the overlay up for good.
    loadEnded();
    // A newer load replacing this one is no failure of the page.
    if (!webView || (error.domain == ui::kWebViewErrorDomain && error.code == ui::kWebViewCancelled)) return;
    // The failure view is made at the first failure and used again later; its message and place
    // are set each time below.
    if (!loadFailureView) {
        loadFailureView = RLLoadFailureView::create(webView->frame());
        // The screen owns the failure view, which owns this block, so a strong pointer here would
        // form a cycle and keep the screen alive.
        std::weak_ptr<OstraFeatureTravelAppViewController> weak = sharedAs<OstraFeatureTravelAppViewController>();
        loadFailureView->retryBlock = [weak] {
            auto self = weak.lock();
            if (!self || !self->webView) return;
            self->loadFailureView->removeFromSuperview();
            // Retries the request that the web view reports as failed, which need not be the page
            // first asked for in viewDidLoad.
            self->webView->loadRequest(self->webView->failedRequest());
        };
    }
    loadFailureView->setMessage(core::localized("PAGE_LOAD_FAILED"));
    loadFailureView->showOver(webView);
}

void OstraFeatureTravelAppViewController::loadEnded() {
    // An end without its start (the engine may report one) never goes below 0.
    if (loadRef <= 0) return;
    // Hides the overlay only on the step from 1 to 0, so an end that leaves other loads running
    // does not touch it.
    if (--loadRef == 0) hideWVProgressHUD();
}

void OstraFeatureTravelAppViewController::unload_and_dealoc() {
    OstraViewControllerBase::unload_and_dealoc();
    // The delegate is cleared before the pointer is dropped, so a web view that something else
    // still holds stops calling this screen.
    if (webView) webView->setDelegate(nullptr);
    webView.reset();
}
