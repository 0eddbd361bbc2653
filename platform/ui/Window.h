#pragma once
// Windows and the screen they cover.
//
// A window is the root of a view tree that is shown: it has a level (normal,
// status bar, alert; higher levels are in front), a root view controller
// whose view fills it, and it can be the key window (the one that receives
// typed text). Windows start hidden; makeKeyAndVisible shows one, makes it
// key and lets its root controller appear. Touches enter through sendEvent:
// hit testing, gesture recognisers, then the responder chain.
//
// Screen: the device's idiom and size (phone 320x480 or 320x568 portrait,
// tablet 1024x768 landscape) and scale, kept by core::Device and set by the
// runner and by tests.
//
// Main thread only.
#include <memory>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

enum class UserInterfaceIdiom { Unspecified = -1, Phone = 0, Pad = 1 };

inline constexpr double WindowLevelNormal = 0;
inline constexpr double WindowLevelStatusBar = 1000;
inline constexpr double WindowLevelAlert = 2000;

// A view of core::Device in the toolkit's terms (one source of truth).
class Screen {
public:
    static Screen& mainScreen();
    UserInterfaceIdiom idiom() const;
    Rect bounds() const;
    double scale() const;
    // The three devices the app runs on; scale 2 unless given.
    void usePhone(bool tall = true, double scale = 2);
    void usePad(double scale = 2);
    // Any other size (for a window of another shape in a test).
    void configure(UserInterfaceIdiom idiom, Size size, double scale);
    bool isPad() const { return idiom() == UserInterfaceIdiom::Pad; }

private:
    Screen() = default;
};

// The idiom of the current device (the platform's UI_USER_INTERFACE_IDIOM()).
inline UserInterfaceIdiom userInterfaceIdiom() { return Screen::mainScreen().idiom(); }

class Window : public View {
public:
    // Use create(): the window registers itself with the application.
    explicit Window(const Rect& frame);
    ~Window() override;
    // A hidden window covering `frame` (default: the whole screen).
    static std::shared_ptr<Window> create(const Rect& frame);
    static std::shared_ptr<Window> create();

    bool isWindow() const override { return true; }
    std::string className() const override { return "Window"; }

    double windowLevel = WindowLevelNormal;

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // The root's view fills the window. When the window is shown, the old
    // root disappears and the new one appears.
    void setRootViewController(const std::shared_ptr<ViewController>& controller);

    // Shows the window, makes it key and lets the root controller appear.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    // Shows or hides the window (the root controller appears or disappears).
    // Prefer these to setHidden on a window.
    void show();
    void hide();
    bool isVisible() const { return visible_; }
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}

    // Delivers one touch event: touches that begin are hit-tested to their
    // view; recognisers on that view and its superviews see them first.
    void sendEvent(const Event& event);

    // The controller whose view is in front: the root's deepest presented
    // controller, else the root.
    std::shared_ptr<ViewController> frontViewController() const;

private:
    // The root and the controllers presented over it whose views are in this window.
    std::vector<std::shared_ptr<ViewController>> shownControllers() const;
    std::shared_ptr<ViewController> root_;
    bool visible_ = false;
};

using WindowPtr = std::shared_ptr<Window>;

}  // namespace ui
