#pragma once
// The responder chain: views and view controllers receive touches and can be
// the first responder (the object that gets typed text). Touches a responder
// does not handle go to its next responder.
//
// There is one first responder per process (the key window's); observers
// hear every change so that the keyboard can follow text inputs.
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace ui {

using gfx::AffineTransform;
using gfx::EdgeInsets;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

class View;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger. Locations are in window coordinates; locationInView converts.
struct Touch {
    TouchPhase phase = TouchPhase::Began;
    Point windowLocation;
    Point previousWindowLocation;
    int tapCount = 1;
    double timestamp = 0;
    std::weak_ptr<View> view;    // the view the touch began in (hit-test result)
    std::weak_ptr<View> window;  // root the locations refer to

    Point locationInView(const std::shared_ptr<View>& v) const;
    Point previousLocationInView(const std::shared_ptr<View>& v) const;
};

struct Event {
    double timestamp = 0;
    std::vector<Touch> touches;
};

class Responder : public std::enable_shared_from_this<Responder> {
public:
    virtual ~Responder();

    // The view's controller (for a controller's root view), else the
    // superview; a controller answers its view's superview. nullptr at the end.
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // True when this is now the first responder. The previous one must
    // agree to resign; otherwise nothing changes.
    virtual bool becomeFirstResponder();
    // True when this is no longer the first responder.
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Text inputs answer true so that the keyboard shows for them.
    virtual bool wantsKeyboard() const { return false; }

    static std::shared_ptr<Responder> currentFirstResponder();
    using FirstResponderObserver =
        std::function<void(const std::shared_ptr<Responder>& previous, const std::shared_ptr<Responder>& current)>;
    // Returns a token for removeFirstResponderObserver. Observers run after
    // the change, on the main thread.
    static int addFirstResponderObserver(FirstResponderObserver observer);
    static void removeFirstResponderObserver(int token);

    // Touch handling; the defaults forward to the next responder.
    virtual void touchesBegan(const std::vector<Touch>& touches, const Event* event);
    virtual void touchesMoved(const std::vector<Touch>& touches, const Event* event);
    virtual void touchesEnded(const std::vector<Touch>& touches, const Event* event);
    virtual void touchesCancelled(const std::vector<Touch>& touches, const Event* event);

    // shared_from_this() as a derived type (views and controllers share this base).
    template <class T>
    std::shared_ptr<T> sharedAs() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
    template <class T>
    std::shared_ptr<const T> sharedAs() const {
        return std::static_pointer_cast<const T>(shared_from_this());
    }
    template <class T>
    std::weak_ptr<T> weakAs() {
        return sharedAs<T>();
    }

protected:
    // Clears the first responder without asking it (it is going away).
    static void forgetFirstResponder(const Responder* r);
};

}  // namespace ui
