#pragma once
// The on-screen keyboard. It follows the first responder: when a text input
// (a responder that wantsKeyboard) becomes first responder the keyboard
// shows, when none is first responder any more it hides. Each change posts
// on the system notification centre, in the platform's order, will-change-
// frame and will-show (or will-hide) at once, then did-change-frame and
// did-show (or did-hide) once kAnimationDuration has passed on the loop's
// clock. The user info carries the begin and end frames (screen
// coordinates, as JSON rectangles), the duration and the curve. Moving from
// one text input to another keeps the keyboard up and posts nothing.
//
// Main thread only; reset between tests.
#include <memory>

#include "platform/core/Json.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Responder.h"

namespace ui {

inline constexpr const char* UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";

class Keyboard {
public:
    static constexpr double kAnimationDuration = 0.25;
    static constexpr int kAnimationCurve = 7;

    // Installs the first-responder observer on first use (again after a reset).
    static Keyboard& shared();

    bool isVisible() const { return visible_; }
    // Screen coordinates; below the screen while hidden.
    Rect frame() const;
    // The keyboard's height (default: 216 on the phone, 352 on the tablet).
    double height() const;
    void setHeight(double h) { height_ = h; }

    // A JSON rectangle as the keyboard notifications carry it.
    static Json rectJson(const Rect& r);
    static Rect rectFromJson(const Json& j);

private:
    Keyboard() = default;
    void install();
    void firstResponderChanged(const std::shared_ptr<Responder>& current);
    void show();
    void hide();
    void postChange(bool showing, const Rect& from, const Rect& to);

    bool installed_ = false;
    int token_ = 0;
    bool visible_ = false;
    double height_ = 0;
    uint64_t pendingHide_ = 0;
};

}  // namespace ui
