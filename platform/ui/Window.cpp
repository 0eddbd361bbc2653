/*
 * Translates the device state held by core::Device into the toolkit's types, and runs a window's
 * life from showing and becoming key to swapping its root controller, passing on touches and
 * hiding. The visible_ flag ties the window code together: show and hide flip it, and a change of
 * root sends appearance transitions only while it is set. Showing, hiding and taking key status
 * are reported to the shared Application through shared_from_this, so a window must already be
 * owned by a shared_ptr when these are called.
 */
#include "platform/ui/Window.h"

#include "platform/core/Device.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"

namespace ui {

// ---- Screen ----

Screen& Screen::mainScreen() {
    static Screen s;
    return s;
}

UserInterfaceIdiom Screen::idiom() const {
    switch (core::Device::idiom()) {
        case core::Idiom::Phone: return UserInterfaceIdiom::Phone;
        case core::Idiom::Pad: return UserInterfaceIdiom::Pad;
        case core::Idiom::Unspecified: return UserInterfaceIdiom::Unspecified;
    }
    return UserInterfaceIdiom::Phone;
}

Rect Screen::bounds() const {
    auto s = core::Device::screenSize();
    return {0, 0, s.width, s.height};
}

double Screen::scale() const { return core::Device::screenScale(); }

void Screen::usePhone(bool tall, double scale) { configure(UserInterfaceIdiom::Phone, {320, tall ? 568.0 : 480.0}, scale); }

void Screen::usePad(double scale) { configure(UserInterfaceIdiom::Pad, {1024, 768}, scale); }

// Writes straight to core::Device, so later reads through any Screen call see the new values. A
// scale of zero or less is stored as 1.
void Screen::configure(UserInterfaceIdiom idiom, Size size, double scale) {
    core::Device::setIdiom(idiom == UserInterfaceIdiom::Pad     ? core::Idiom::Pad
                           : idiom == UserInterfaceIdiom::Phone ? core::Idiom::Phone
                                                                : core::Idiom::Unspecified);
    core::Device::setScreenSize({size.width, size.height});
    core::Device::setScreenScale(scale > 0 ? scale : 1);
}

// ---- Window ----

Window::Window(const Rect& frame) : View(frame) { setHidden(true); }

Window::~Window() = default;

std::shared_ptr<Window> Window::create(const Rect& frame) {
    Keyboard::shared();  // text inputs in this window get the keyboard
    Animation::install();
    return std::make_shared<Window>(frame);
}

std::shared_ptr<Window> Window::create() { return create(Screen::mainScreen().bounds()); }

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    RL_ASSERT_MAIN_THREAD();
    // Setting the current root again, or null when there is none, triggers no transitions and
    // leaves the view where it is.
    if (controller == root_) return;
    // This copy keeps the old controller alive through its callbacks, even when the window held
    // the last reference.
    auto old = root_;
    if (old) {
        if (visible_) old->beginAppearanceTransition(false, false);
        // A view that has since moved to another parent is left there.
        if (old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
        if (visible_) old->endAppearanceTransition();
    }
    // Replaced only now, so rootViewController() still answers the old root while that one
    // disappears.
    root_ = controller;
    if (root_) {
        auto v = root_->view();
        v->setFrame(bounds());
        v->autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight;
        insertSubview(v, 0);
        v->layoutIfNeeded();
        if (visible_) {
            root_->beginAppearanceTransition(true, false);
            root_->endAppearanceTransition();
        }
    }
    if (visible_) Application::sharedApplication()->updateStatusBarFromControllers();
}

void Window::makeKeyAndVisible() {
    RL_ASSERT_MAIN_THREAD();
    show();
    makeKeyWindow();
}

void Window::makeKeyWindow() {
    RL_ASSERT_MAIN_THREAD();
    Application::sharedApplication()->makeKey(std::static_pointer_cast<Window>(shared_from_this()));
}

bool Window::isKeyWindow() const { return Application::sharedApplication()->keyWindow().get() == this; }

void Window::show() {
    if (visible_) return;
    // Set before anything is called, so a nested show() returns at once.
    visible_ = true;
    setHidden(false);
    Application::sharedApplication()->windowDidShow(std::static_pointer_cast<Window>(shared_from_this()));
    // The root and what it presented appear when their views are in this window.
    auto shown = shownControllers();
    // Every controller begins before any ends: a root A presenting B gives begin A, begin B, end
    // A, end B. The list is a copy, so callbacks that change the presentation chain do not disturb
    // the loops.
    for (auto& vc : shown) {
        vc->view()->layoutIfNeeded();
        vc->beginAppearanceTransition(true, false);
    }
    for (auto& vc : shown) vc->endAppearanceTransition();
    if (root_) Application::sharedApplication()->updateStatusBarFromControllers();
}

std::vector<std::shared_ptr<ViewController>> Window::shownControllers() const {
    std::vector<std::shared_ptr<ViewController>> out;
    size_t guard = 0;
    // The guard ends a looping chain after 999 controllers. One whose view is elsewhere is
    // skipped, but those it presents are still examined.
    for (auto vc = root_; vc && ++guard < 1000; vc = vc->presentedViewController()) {
        if (vc->isViewLoaded() && vc->view()->window().get() == this) out.push_back(vc);
    }
    return out;
}

void Window::hide() {
    if (!visible_) return;
    auto self = std::static_pointer_cast<Window>(shared_from_this());  // the application may hold the last reference
    visible_ = false;
    setHidden(true);
    auto shown = shownControllers();
    // Front to back, the reverse of show(): with A presenting B, B begins first and also ends
    // first.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) (*it)->beginAppearanceTransition(false, false);
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) (*it)->endAppearanceTransition();
    Application::sharedApplication()->windowDidHide(self);
}

void Window::sendEvent(const Event& event) {
    Application::sharedApplication()->userActivity();
    deliverEvent(std::static_pointer_cast<View>(shared_from_this()), event);
}

// Follows the presentation chain without checking where the views are, unlike shownControllers().
// Null when there is no root.
std::shared_ptr<ViewController> Window::frontViewController() const {
    auto vc = root_;
    size_t guard = 0;
    while (vc && vc->presentedViewController() && ++guard < 1000) vc = vc->presentedViewController();
    return vc;
}

}  // namespace ui
