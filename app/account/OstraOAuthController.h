#pragma once
// Binding a social network ("sina", "tencent", "qq") to the signed-in user
// through the service's web pages: the connect page of the network shows in
// a web view (loaded again each time the screen is shown); when the page
// flow reaches an address with "/statuses/success/" the user's network
// setting (snsSetting) becomes 1 (only while someone is signed in), and the
// screen closes; "/statuses/failure/" closes it too. Neither address is
// loaded.
//
// Closing runs the finish hook and then exactly one of the caller's blocks,
// once, whichever way the screen closes (success, failure, back):
// loggedInAction when the network is bound now, else cancelledAction. With
// showHotUsers (the default) a success also opens the recommended-users
// guide a second later (sina and tencent only).
//
// Other networks keep the default page "accounts/connect_sina/" and no title.
// Subclasses (the web sign-in) change the page and its decisions.
//
// Main loop only. Made by initWithDefaultView (nib "OstraOAuthView").
#include <functional>
#include <memory>
#include <string>

#include "app/shell/OstraViewControllerBase.h"
#include "platform/ui/WebView.h"

class OstraOAuthController : public OstraViewControllerBase, public ui::WebViewDelegate {
public:
    static constexpr const char* kClassName = "OstraOAuthController";
    static constexpr const char* kNibName = "OstraOAuthView";
    static constexpr const char* kSuccessMarker = "/statuses/success/";
    static constexpr const char* kFailureMarker = "/statuses/failure/";
    static constexpr const char* kDefaultPath = "accounts/connect_sina/";

    static std::shared_ptr<OstraOAuthController> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::WebView> webView;
    // Page loads in flight; the progress overlay shows while above 0.
    int loadRef = 0;
    // The page's path on the API base.
    std::string urlStr = kDefaultPath;
    std::string snsName;
    std::function<void()> loggedInAction;
    std::function<void()> cancelledAction;
    bool showHotUsers = true;

    void setSnsName(const std::string& name) { snsName = name; }
    // Sets the network and pushes the screen on the visible stack.
    void showLinkingToSNS(const std::string& name);
    // Runs before the blocks when the screen closes.
    void addFinishHook(std::function<void()> hook) { finishHook_ = std::move(hook); }
    // The finish hook, then loggedInAction or cancelledAction; once only.
    void callFinishHooks();
    // Pops (animated), stops the page, then callFinishHooks.
    void vBack() override;

    // The binding page and title of a network (nullopt: keep the default).
    static std::optional<std::string> bindingPath(const std::string& network);
    static std::string title(const std::string& network);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const ui::WebRequest& request,
                                           ui::WebViewNavigationType navigationType,
                                           const ui::WebNavigationSource& source) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const core::Error& error) override;

protected:
    // What the screen does at the success and failure addresses.
    virtual void reachedSuccess();
    virtual void reachedFailure() { vBack(); }
    void loadEnded();

private:
    std::function<void()> finishHook_;
    bool finished_ = false;
};
