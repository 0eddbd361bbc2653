#pragma once
// Two small screens of the settings lists:
//  - OstraAboutUs (nib "OstraAboutUs"): the app's version ("V <short
//    version>") and a link that opens the web site in the system browser;
//  - OstraFeatureTravelAppViewController (nib "OstraFeatureTravelAppView"):
//    the page "featured_apps/?src=app" of the API host. One progress overlay
//    shows from the first load start until every started load (frames,
//    redirects) has ended; a failed load only ends its count.
//
// Main loop only. Both made by initWithDefaultView.
#include <memory>
#include <string>

#include "app/shell/OstraViewControllerBase.h"
#include "platform/ui/WebView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class OstraAboutUs : public OstraViewControllerBase {
public:
    static constexpr const char* kClassName = "OstraAboutUs";
    static constexpr const char* kNibName = "OstraAboutUs";

    static std::shared_ptr<OstraAboutUs> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::Label> label;
    // The control that sends doClickURL.
    std::shared_ptr<ui::Button> siteButton;

    void doClickURL();
    void viewDidLoad() override;
    void unload_and_dealoc() override;
};

class RLLoadFailureView;

class OstraFeatureTravelAppViewController : public OstraViewControllerBase, public ui::WebViewDelegate {
public:
    static constexpr const char* kClassName = "OstraFeatureTravelAppViewController";
    static constexpr const char* kNibName = "OstraFeatureTravelAppView";
    static constexpr const char* kPagePath = "featured_apps/?src=app";

    static std::shared_ptr<OstraFeatureTravelAppViewController> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::WebView> webView;
    // Page loads in progress.
    int32_t loadRef = 0;
    // Over the page while it could not be loaded: why, and a retry.
    std::shared_ptr<RLLoadFailureView> loadFailureView;

    void viewDidLoad() override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const core::Error& error) override;
    void unload_and_dealoc() override;

private:
    void loadEnded();
};
