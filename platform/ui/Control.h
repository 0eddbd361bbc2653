#pragma once
// Controls: views with a state (enabled, selected, highlighted) that send
// actions to targets for control events. Touches on a control are tracked
// by the control (touch down, drag inside/outside, up inside/outside,
// cancel) and do not travel further up the responder chain.
//
// Target–action: a target is kept weakly (actions of a target that is gone
// are skipped); actions run in the order they were added, on the main
// thread, synchronously from sendActionsForControlEvents.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

enum ControlEvent : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllTouchEvents = 0x00000FFF,
    ControlEventAllEditingEvents = 0x000F0000,
    ControlEventAllEvents = 0xFFFFFFFF,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using View::View;
    static std::shared_ptr<Control> create(const Rect& frame = {}) { return std::make_shared<Control>(frame); }
    std::string className() const override { return "Control"; }

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // Bits of ControlState.
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    ContentHorizontalAlignment contentHorizontalAlignment = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment contentVerticalAlignment = ContentVerticalAlignment::Center;

    // Called with the control that sent the action and the event (nullptr
    // when sent in code).
    using Action = std::function<void(const std::shared_ptr<Control>& sender, const Event* event)>;

    // `action` is a member function of T taking nothing, the sender (as
    // shared_ptr of Control or any class derived from or above it), or the
    // sender and the event.
    template <class T, class Method>
    void addTarget(const std::shared_ptr<T>& target, Method action, unsigned events) {
        addEntry(target, target.get(), actionKey(action), events, makeAction(std::weak_ptr<T>(target), action));
    }
    // Removes `events` for the pair; the other events stay.
    template <class T, class Method>
    void removeTarget(const std::shared_ptr<T>& target, Method action, unsigned events) {
        removeEntries(target.get(), actionKey(action), events);
    }
    // Removes `events` for every action of the target (nullptr: of all targets).
    void removeTarget(const void* target, unsigned events = ControlEventAllEvents) { removeEntries(target, {}, events); }
    // A block action with no target; the token removes it.
    int addAction(Action action, unsigned events);
    void removeAction(int token);

    // Runs the actions registered for any of `events`.
    void sendActionsForControlEvents(unsigned events, const Event* event = nullptr);
    // Live targets (blocks not counted), in order of first registration.
    std::vector<const void*> allTargets() const;
    // Events that have at least one live action.
    unsigned allControlEvents() const;
    bool hasActionsForEvents(unsigned events) const;

    // Tracking hooks for subclasses (sliders, switches); return false from
    // beginTracking to ignore the touch.
    virtual bool beginTracking(const Touch& touch, const Event* event);
    virtual bool continueTracking(const Touch& touch, const Event* event);
    virtual void endTracking(const Touch& touch, const Event* event);
    virtual void cancelTracking(const Event* event);

    void touchesBegan(const std::vector<Touch>& touches, const Event* event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event* event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event* event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event* event) override;

    // The hit insets (View::hitTestEdgeInsets) enlarge the touch area only
    // while the control is enabled and shown; otherwise its bounds count.
    bool pointInside(Point point, const Event* event) const override;

    // Test and runner convenience: a whole tap in the middle of the control
    // (down, up inside), as a finger would do it.
    void simulateTap();

protected:
    // A state bit changed; controls refresh their look here.
    virtual void stateDidChange() {}

private:
    struct Entry {
        std::weak_ptr<void> target;
        const void* targetId = nullptr;
        bool hasTarget = false;
        std::string key;
        unsigned events = 0;
        Action action;
        int token = 0;
    };

    template <class Method>
    static std::string actionKey(Method m) {
        std::string k(typeid(Method).name());
        k.push_back('#');
        k.append(reinterpret_cast<const char*>(&m), sizeof m);
        return k;
    }

    template <class Arg>
    static auto senderAs(const std::shared_ptr<Control>& sender) {
        using P = std::decay_t<Arg>;
        if constexpr (std::is_convertible_v<std::shared_ptr<Control>, P>)
            return P(sender);
        else
            return std::dynamic_pointer_cast<typename P::element_type>(sender);
    }

    template <class M>
    struct MethodTraits;
    template <class R, class C>
    struct MethodTraits<R (C::*)()> {
        static constexpr int arity = 0;
    };
    template <class R, class C, class A>
    struct MethodTraits<R (C::*)(A)> {
        static constexpr int arity = 1;
        using Arg = A;
    };
    template <class R, class C, class A, class B>
    struct MethodTraits<R (C::*)(A, B)> {
        static constexpr int arity = 2;
        using Arg = A;
    };
    template <class R, class C>
    struct MethodTraits<R (C::*)() const> : MethodTraits<R (C::*)()> {};
    template <class R, class C, class A>
    struct MethodTraits<R (C::*)(A) const> : MethodTraits<R (C::*)(A)> {};
    template <class R, class C, class A, class B>
    struct MethodTraits<R (C::*)(A, B) const> : MethodTraits<R (C::*)(A, B)> {};

    template <class T, class Method>
    static Action makeAction(std::weak_ptr<T> weak, Method m) {
        return [weak, m](const std::shared_ptr<Control>& sender, const Event* event) {
            auto t = weak.lock();
            if (!t) return;
            using Traits = MethodTraits<Method>;
            if constexpr (Traits::arity == 0)
                ((*t).*m)();
            else if constexpr (Traits::arity == 1)
                ((*t).*m)(senderAs<typename Traits::Arg>(sender));
            else
                ((*t).*m)(senderAs<typename Traits::Arg>(sender), event);
        };
    }

    void addEntry(std::weak_ptr<void> target, const void* id, std::string key, unsigned events, Action action);
    void removeEntries(const void* target, const std::string& key, unsigned events);
    bool alive(const Entry& e) const { return !e.hasTarget || !e.target.expired(); }
    void setStateBit(bool& bit, bool value);
    bool touchIsInside(const Touch& touch);

    std::vector<Entry> entries_;
    int nextToken_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};

// NSString-style text positions count UTF-16 code units; these helpers
// keep the app's length checks and replacements the same.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const TextRange&) const = default;
};
size_t utf16Length(const std::string& text);
// Replaces the UTF-16 range (clamped to the text) with `replacement`.
std::string replacingCharacters(const std::string& text, TextRange range, const std::string& replacement);
// The range of the last composed character (for a backspace).
TextRange lastCharacterRange(const std::string& text);
// Where a caret may stand: the edges of the composed characters, 0 and the
// length included, in order.
std::vector<size_t> caretStops(const std::string& text);

}  // namespace ui
