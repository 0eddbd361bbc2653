#pragma once
// The application delegate: the launch, the life cycle and the ways other
// apps and the system hand work to the app.
//
// Launch (applicationDidFinishLaunchingWithOptions, always true), in order:
//   initializeLibraries   the app's parts are wired (shell::wireApp), the
//                         outside services started, the old image-cache
//                         folder moved once (its flag set first), the image
//                         cache limited to 100 MiB on disk and 20 images in
//                         memory, the newer HTTP client made; on the phone
//                         the photo editor prepared.
//   initializeApplication the app state, the hub's device registration, the
//                         font table, the tutorial manager, push
//                         registration (types before 8.0, settings from
//                         8.0), the "UserAgent" default from the web view's
//                         own agent (no engine is started).
//   initializeWindow      phone: a window whose RLNavigationController (bar
//                         hidden) holds the RootViewController, the bar look,
//                         the splash ad, the user-name change screen, the
//                         status-bar text window, the first-run tutorial
//                         once per installation, the recommended users for
//                         older users. Tablet: the window and bar look only
//                         (its root from the interface file, else
//                         "RLPadRootTabBarController" by name, else a placeholder).
//   handleLaunchOptions   a push that started the app sets the app state's
//                         jump flag and reaches the router once.
// Nothing at launch waits for the network.
//
// Life cycle: entering the background saves the app state and clears the
// icon badge; the foreground restores it (and fetches the next splash ad on
// the phone); becoming active checks the version and the sync; a memory
// warning drops the current trip's images in memory; termination saves.
//
// Callbacks: URLs are dispatched by their exact scheme, in any case
// (WeChat, Tencent Weibo, Sina Weibo, QQ, then the app's own, which goes to
// the router); WeChat answers arrive in onResp; pushes go to the router.
//
// Status-bar text (phone): one black line over the status bar with a
// spinner, shown and hidden from any thread (always on the next turn of the
// main loop, in call order); the commands' ui::StatusBarTextWindow texts
// come here too. On the tablet it does nothing. A tap on the status-bar
// area posts V_StatusBar_Tapped_Notification.
//
// Main loop only, except displayTextInStatusBar and hideTextInStatusBar.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/widgets/OstraStatusBarFlag.h"
#include "app/widgets/RLDownloadProgressProtocol.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/Application.h"

namespace ui {
class ActivityIndicator;
class Label;
class NavigationController;
class ViewController;
class Window;
}  // namespace ui

class OstraAppDelegate : public ui::ApplicationDelegate,
                         public OstraStatusBarFlagHolder,
                         public outside::WXApiDelegate,
                         public RLDownloadProgressProtocol {
public:
    // Defaults keys and the old image-cache folder.
    static constexpr const char* kUserAgentKey = "UserAgent";
    static constexpr const char* kUserAgentFormat = "%@ @Roamlight/%@/%@";
    static constexpr const char* kImageCacheMovedKey = "migrate_xj_image_cache.1";
    static constexpr const char* kOldImageCacheFolder = "ImageCache";
    static constexpr uint64_t kImageCacheDiskLimit = 104857600;
    static constexpr uint64_t kImageCacheMemoryLimit = 20;
    // The tablet's root screen, when no interface file gives the window one.
    static constexpr const char* kPadRootClassName = "RLPadRootTabBarController";
    // The photo editor's tools, in the app's order.
    static const std::vector<std::string>& photoEditorTools();

    // The application's delegate when it is an OstraAppDelegate.
    static std::shared_ptr<OstraAppDelegate> shared();
    OstraAppDelegate();
    ~OstraAppDelegate() override;

    std::shared_ptr<ui::NavigationController> navigationController;
    // Phone only (nullptr on the tablet).
    std::shared_ptr<ui::Window> statusBarWindow;
    std::shared_ptr<ui::Label> statusBarLabel;
    std::weak_ptr<ui::ActivityIndicator> statusBarIndicator;
    // The user-name change screen ("RLUpdateNameViewController"), when registered.
    std::shared_ptr<ui::ViewController> updateNameVC;

    bool statusBarNeedsHidden() const override { return statusBarNeedsHidden_; }
    void setStatusBarNeedsHidden(bool hidden) override { statusBarNeedsHidden_ = hidden; }

    // ---- Launch ----
    bool applicationDidFinishLaunchingWithOptions(ui::Application& app, const Json& options) override;
    virtual void initializeLibraries();
    virtual void migrateXJImageCacheDiskFolder();
    virtual void initializeApplication();
    virtual void initFont();
    virtual void initializeWindow();
    virtual void initializeWindowPhone();
    virtual void initializeWindowPad();
    virtual void handleLaunchOptions(const Json& options);

    // ---- Life cycle ----
    void applicationDidEnterBackground(ui::Application& app) override;
    void applicationWillEnterForeground(ui::Application& app) override;
    void applicationDidBecomeActive(ui::Application& app) override;
    void applicationWillTerminate(ui::Application& app) override;
    void applicationDidReceiveMemoryWarning(ui::Application& app) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application& app,
                                                                     const core::Data& deviceToken) override;
    // "<ab cd 12>" -> "abcd12": the angle brackets trimmed, blanks removed.
    static std::string deviceTokenText(const std::string& printedForm);

    // ---- Other apps and the system ----
    bool applicationOpenURL(ui::Application& app, const std::string& url, const std::string& sourceApplication,
                            const ui::Value& annotation) override;
    bool handleOpenURL(const std::string& url) { return dispatchURL(url); }
    // Whether the URL's scheme is `scheme`, ignoring case (false without one).
    static bool urlHasScheme(const std::string& url, const std::string& scheme);
    void onResp(const outside::BaseResp& resp) override;
    void applicationDidReceiveRemoteNotification(ui::Application& app, const Json& userInfo) override;

    // ---- Status-bar text ----
    void displayTextInStatusBar(const std::optional<std::string>& text) override;
    void hideTextInStatusBar() override;
    void setAccuProgressCount(int64_t done, int64_t total) override;
    void setAccuReceivedSize(int64_t received, int64_t total) override;
    void willChangeStatusBarOrientation(ui::InterfaceOrientation orientation);
    void willChangeStatusBarFrame(const ui::Rect& frame);
    void applicationDidChangeStatusBarOrientation(ui::Application& app, ui::InterfaceOrientation old) override;
    void applicationDidChangeStatusBarFrame(ui::Application& app, const ui::Rect& oldFrame) override;
    void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event* event) override;
    void statusBarTouchedAction();

    // Fades the user-name change screen in over the window (its "name"
    // field then takes the keyboard) or out, over 0.25 s.
    void showUpdateNameView(bool show);

private:
    bool dispatchURL(const std::string& url);
    // The status bar shown and the main window in the app's colour (made when none was given).
    std::shared_ptr<ui::Window> showStatusBarAndColourWindow();
    void buildStatusBarWindow();
    void showStatusBarText(const std::string& text);

    bool statusBarNeedsHidden_ = false;
};
