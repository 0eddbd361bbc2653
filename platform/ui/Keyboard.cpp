/*
 * Turns changes of first responder into keyboard show and hide notifications. One shared object
 * subscribes to the responder system and keeps the visible state, from which frame() works out
 * where the keyboard is. Showing happens at once, while hiding waits for the next turn of the main
 * loop and is dropped if a text input has taken over by then. Both end in postChange(), which
 * posts the "will" pair immediately and the "did" pair after the animation time.
 */
#include "platform/ui/Keyboard.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Window.h"

namespace ui {

Keyboard& Keyboard::shared() {
    static Keyboard* k = [] {
        auto* p = new Keyboard();
        core::registerResetHook([p] {
            // The responder's observers are cleared by the same reset.
            *p = Keyboard();
        });
        return p;
    }();
    // A reset assigns a fresh object in place, so references stay valid but installed_ is false
    // again and the observer must be added anew.
    if (!k->installed_) k->install();
    return *k;
}

void Keyboard::install() {
    installed_ = true;
    token_ = Responder::addFirstResponderObserver(
        [](const std::shared_ptr<Responder>&, const std::shared_ptr<Responder>& current) {
            Keyboard::shared().firstResponderChanged(current);
        });
}

double Keyboard::height() const {
    if (height_ > 0) return height_;
    return Screen::mainScreen().isPad() ? 352 : 216;
}

Rect Keyboard::frame() const {
    Rect s = Screen::mainScreen().bounds();
    double h = height();
    // With a height of 216 on a 320 x 480 screen, the frame starts at y = 264 when shown and at y
    // = 480 when hidden.
    return visible_ ? Rect(0, s.height() - h, s.width(), h) : Rect(0, s.height(), s.width(), h);
}

Json Keyboard::rectJson(const Rect& r) {
    return Json{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

Rect Keyboard::rectFromJson(const Json& j) {
    // A missing or non-numeric field reads as 0.
    auto num = [&](const char* k) {
        auto* v = core::field(j, k);
        return v && v->is_number() ? v->get<double>() : 0.0;
    };
    return Rect(num("x"), num("y"), num("width"), num("height"));
}

void Keyboard::firstResponderChanged(const std::shared_ptr<Responder>& current) {
    if (current && current->wantsKeyboard()) {
        // Cancelling the hide leaves visible_ true, so show() is skipped and nothing is posted.
        if (pendingHide_) core::RunLoop::main().cancel(pendingHide_), pendingHide_ = 0;
        if (!visible_) show();
        return;
    }
    if (!visible_ || pendingHide_) return;
    // Moving between two inputs resigns one before the next begins: decide
    // on the next turn whether the keyboard really goes.
    pendingHide_ = core::RunLoop::main().postAfter(0, [] {
        auto& k = Keyboard::shared();
        // Zero means no hide is waiting; without clearing it, later resignations would return
        // early and the keyboard would stay up.
        k.pendingHide_ = 0;
        auto now = Responder::currentFirstResponder();
        if (k.visible_ && !(now && now->wantsKeyboard())) k.hide();
    });
}

void Keyboard::show() {
    // frame() depends on visible_, so the starting frame has to be taken before the flag changes.
    Rect from = frame();
    visible_ = true;
    postChange(true, from, frame());
}

void Keyboard::hide() {
    Rect from = frame();
    visible_ = false;
    postChange(false, from, frame());
}

void Keyboard::postChange(bool showing, const Rect& from, const Rect& to) {
    Json info{{core::UIKeyboardFrameBeginUserInfoKey, rectJson(from)},
              {core::UIKeyboardFrameEndUserInfoKey, rectJson(to)},
              {core::UIKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
              {core::UIKeyboardAnimationCurveUserInfoKey, kAnimationCurve}};
    auto center = core::NotificationCenter::defaultCenter();
    center->post(core::UIKeyboardWillChangeFrameNotification, nullptr, core::UserInfo(info));
    center->post(showing ? core::UIKeyboardWillShowNotification : core::UIKeyboardWillHideNotification, nullptr,
                 core::UserInfo(info));
    // The values are captured by copy and nothing cancels this post, so a change that is reversed
    // within 0.25 s still gets its own "did" pair.
    core::RunLoop::main().postAfter(kAnimationDuration, [showing, info] {
        auto c = core::NotificationCenter::defaultCenter();
        c->post(UIKeyboardDidChangeFrameNotification, nullptr, core::UserInfo(info));
        c->post(showing ? core::UIKeyboardDidShowNotification : core::UIKeyboardDidHideNotification, nullptr,
                core::UserInfo(info));
    });
}

}  // namespace ui
