#pragma once
// One-time overlay tutorials (phone only): whether page N of a screen's
// overlay was shown (a flag per screen class and page in the user
// defaults, never cleared), whether the user is new to this installation,
// whether an overlay is on screen now (the app state holds back its
// unfinished-trip question meanwhile), and fading overlays in and out.
//
// Defaults keys: "DefaultsKeyHasInstalled" and "DefaultsKeyHasRegistered"
// only ever become true; pages use "<class>_HasDisplayedTutorialPage_<n>_Key".
//
// Main loop only. One instance per process (a process reset is a relaunch).
#include <memory>
#include <string>
#include <vector>

namespace ui {
class View;
class ViewController;
class Window;
}  // namespace ui

class RLTutorialManager : public std::enable_shared_from_this<RLTutorialManager> {
public:
    static constexpr const char* kHasInstalledKey = "DefaultsKeyHasInstalled";
    static constexpr const char* kHasRegisteredKey = "DefaultsKeyHasRegistered";
    static constexpr double kFadeSeconds = 0.5;

    // The one instance, made on first call: reads whether the app ran here
    // before (and records that it has now), and whether a user was ever
    // signed in (a user signed in now counts). Build the app state first.
    static std::shared_ptr<RLTutorialManager> shared();
    // The instance when one was made, without making it.
    static std::shared_ptr<RLTutorialManager> existing();

    bool hasInstalled() const { return hasInstalled_; }
    bool hasRegistered() const { return hasRegistered_; }
    bool isPlaying() const { return isPlaying_; }
    void setIsPlaying(bool playing) { isPlaying_ = playing; }

    // Always false on a tablet. With afterLogin: false for a user who was
    // signed in at an earlier launch and while nobody is signed in.
    // Otherwise: the page was not shown yet on that screen's class.
    bool shouldDisplayPage(int page, const std::shared_ptr<ui::ViewController>& controller, bool afterLogin = false);
    bool hasDisplayed(int page, const std::shared_ptr<ui::ViewController>& controller);
    // Records the page as shown and saves the defaults at once.
    void pageDisplayed(int page, const std::shared_ptr<ui::ViewController>& controller);
    // The defaults key of a page of a screen class.
    static std::string pageKey(const std::string& className, int page);

    // Adds the overlay to `host`, or, without one, to a new clear window at
    // (0, 0, 320, screen height) above the status bar, made key and visible;
    // the overlay fades from alpha 0 to 1 over 0.5 s. Every overlay shown
    // without a host has a window of its own.
    void displayTutorialView(const std::shared_ptr<ui::View>& overlay, const std::shared_ptr<ui::View>& host);
    // Fades the overlay out over 0.5 s, then removes it (and drops its own
    // window when it had one, even when another overlay came meanwhile).
    void dismissTutorialView(const std::shared_ptr<ui::View>& overlay);
    // The window of the overlay shown last without a host, while it is up.
    std::shared_ptr<ui::Window> overlayWindow() const;
    // Whether an overlay shown without a host is still up (fading out included).
    bool hasOverlayWindow() const { return overlayWindow() != nullptr; }
    // A screen opened in front of the overlays shown without a host: they
    // leave the screen unanswered (still counted by hasOverlayWindow, so
    // their screen asks nothing twice) and come back as they were.
    void setOverlaysAside(bool aside);
    // The overlays set aside go for good (their screen went meanwhile).
    void dropOverlaysAside();
    // Whether such an overlay is up and not set aside.
    bool overlayOnScreen() const;

    RLTutorialManager();

private:
    bool hasInstalled_ = false;
    bool hasRegistered_ = false;
    bool isPlaying_ = false;
    // The windows of the overlays shown without a host, oldest first.
    std::vector<std::shared_ptr<ui::Window>> overlayWindows_;
};
