#pragma once
// The tablet's web sign-in that links a network: the phone's screen
// (OstraOAuthController) that never opens the recommended users after a link,
// whatever the caller set, and shows the phone-sized sign-in page at phone
// width without zoom once each page has loaded. Main loop only.
#include <memory>

#include "app/account/OstraOAuthController.h"

class RLPadOAuthConnectViewController : public OstraOAuthController {
public:
    static constexpr const char* kClassName = "RLPadOAuthConnectViewController";
    // Sets the page's viewport meta element.
    static constexpr const char* kViewportScript =
        "(function(){var m=document.querySelector('meta[name=viewport]');"
        "if(m){m.setAttribute('content','width=320px; initial-scale=1.0; maximum-scale=1.0; user-scalable=0;');}"
        "})();";

    static std::shared_ptr<RLPadOAuthConnectViewController> initWithDefaultView() {
        return initWithNibName<RLPadOAuthConnectViewController>(kNibName);
    }
    std::string className() const override { return kClassName; }

    void viewDidLoad() override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
};
