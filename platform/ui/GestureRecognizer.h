#pragma once
// Gesture recognisers: tap (with a tap count, so double tap too), long
// press, pan (and the screen-edge pan), swipe and pinch. A recogniser is
// attached to a view (View::addGestureRecognizer) and sees the touches that
// begin in that view or its subviews before the view does.
//
// States follow the platform: discrete gestures go from possible to
// recognised (Ended) or failed; continuous ones go began -> changed ->
// ended/cancelled. Actions run on every begin, change and end (once for a
// discrete gesture). A recogniser that must wait for another one to fail
// (requireGestureRecognizerToFail) holds its recognition until the other
// fails (then it recognises) or recognises (then it fails); a single tap
// that requires a double tap to fail fires kTapWaitInterval after the tap,
// on the loop's clock. Recognising makes the other recognisers of the same
// touches fail unless a delegate allows both. A touch that begins on an
// enabled control (a text field aside) is not seen by the one-finger single
// tap recognisers of the views around the control: the control's action
// answers it.
//
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace ui {

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };
inline constexpr GestureRecognizerState GestureRecognizerStateRecognized = GestureRecognizerState::Ended;

// How long a tap recogniser waits for the next tap of a multi-tap.
inline constexpr double kTapWaitInterval = 0.35;

class GestureRecognizer;

// Every method is optional (defaults: begin, receive, no simultaneity).
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
        (void)recognizer;
        return true;
    }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) {
        (void)recognizer, (void)touch;
        return true;
    }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer& recognizer,
                                                                                    GestureRecognizer& other) {
        (void)recognizer, (void)other;
        return false;
    }
    virtual bool gestureRecognizerShouldRequireFailureOfGestureRecognizer(GestureRecognizer& recognizer,
                                                                         GestureRecognizer& other) {
        (void)recognizer, (void)other;
        return false;
    }
    virtual bool gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(GestureRecognizer& recognizer,
                                                                           GestureRecognizer& other) {
        (void)recognizer, (void)other;
        return false;
    }
};

class GestureRecognizer : public GestureRecognizerBase, public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer& recognizer)>;

    explicit GestureRecognizer(Action action = {});
    ~GestureRecognizer() override;
    virtual std::string className() const { return "GestureRecognizer"; }

    void addTarget(Action action);
    void removeAllTargets() { actions_.clear(); }
    GestureRecognizerState state() const { return state_; }
    std::weak_ptr<GestureRecognizerDelegate> delegate;
    bool cancelsTouchesInView = true;
    bool delaysTouchesBegan = false;
    bool delaysTouchesEnded = true;

    // This recogniser recognises only once `other` has failed.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);
    // The centroid of the current touches (after the gesture: where they
    // were last seen); `view` nullptr: the window.
    Point locationInView(const std::shared_ptr<View>& view) const;
    size_t numberOfTouches() const { return touches_.size(); }
    Point locationOfTouch(size_t index, const std::shared_ptr<View>& view) const;

    // ---- Input (from the window's event delivery) ----
    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);
    // Back to possible, forgetting the touches (after an ended sequence).
    virtual void reset();

    // True while this recogniser has touches down or waits (for more taps
    // or for another recogniser to fail).
    bool isTracking() const { return !touches_.empty() || waitingForTaps_ || pending_.has_value(); }
    bool isWaitingForFailure() const { return pending_.has_value(); }

    void didMoveToView(const std::shared_ptr<View>& view) override;

protected:
    // Moves to `s`: asks the delegate before beginning, waits for required
    // failures, fails others that cannot run together, runs the actions.
    void setState(GestureRecognizerState s);
    void updateTouches(const std::vector<Touch>& touches, bool removeEnded);
    Point centroidInWindow() const;
    bool waitingForTaps_ = false;
    std::vector<Touch> touches_;  // down now (window coordinates)
    Point lastCentroid_;          // where the touches were last seen

private:
    friend void deliverEvent(const std::shared_ptr<View>& root, const Event& event);
    friend class GestureArena;
    bool mustWaitFor(GestureRecognizer& other);
    bool canRunWith(GestureRecognizer& other);
    void enter(GestureRecognizerState s);

    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    std::vector<Action> actions_;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    std::optional<GestureRecognizerState> pending_;
    std::weak_ptr<View> window_;
    bool participated_ = false;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "TapGestureRecognizer"; }
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void reset() override;

private:
    Point start_;
    uint64_t timer_ = 0;
    int maxTouches_ = 0;
};

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "LongPressGestureRecognizer"; }
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
    int numberOfTouchesRequired = 1;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void reset() override;

private:
    Point start_;
    uint64_t timer_ = 0;
};

class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "PanGestureRecognizer"; }
    size_t minimumNumberOfTouches = 1;
    size_t maximumNumberOfTouches = 10;
    // Movement since the start, in `view`'s coordinates (nullptr: window).
    Point translationInView(const std::shared_ptr<View>& view) const;
    void setTranslation(Point translation, const std::shared_ptr<View>& view);
    // Points per second, from the last two movements.
    Point velocityInView(const std::shared_ptr<View>& view) const;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void reset() override;

protected:
    // Whether a pan starting at `windowPoint` may begin (edge pans narrow it).
    virtual bool acceptsStart(Point windowPoint) const {
        (void)windowPoint;
        return true;
    }
    // Whether the first movement past the threshold (`translation`, window
    // coordinates) begins the pan; false fails it (a scroll view moved
    // along an axis it cannot scroll).
    virtual bool acceptsMovement(Point translation) const {
        (void)translation;
        return true;
    }

private:
    Point start_;     // window coordinates
    Point previous_;  // window coordinates
    double previousTime_ = 0;
    Point velocity_;  // window points per second
};

// A pan that begins only near one edge of the window (the back swipe).
class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
public:
    using PanGestureRecognizer::PanGestureRecognizer;
    std::string className() const override { return "ScreenEdgePanGestureRecognizer"; }
    unsigned edges = 2;  // RectEdgeLeft
    double edgeWidth = 20;

protected:
    bool acceptsStart(Point windowPoint) const override;
};

enum SwipeDirection : unsigned { SwipeDirectionRight = 1, SwipeDirectionLeft = 2, SwipeDirectionUp = 4, SwipeDirectionDown = 8 };

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "SwipeGestureRecognizer"; }
    unsigned direction = SwipeDirectionRight;
    int numberOfTouchesRequired = 1;
    // The least travel along the swipe's axis.
    double minimumDistance = 30;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

private:
    Point start_;
};

class PinchGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "PinchGestureRecognizer"; }
    double scale() const { return scale_; }
    void setScale(double s) { scale_ = s; }
    double velocity() const { return velocity_; }
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void reset() override;

private:
    double spread() const;
    double startSpread_ = 0;
    double scale_ = 1;
    double velocity_ = 0;
    double lastTime_ = 0;
};

// Delivers one touch event to the tree under `root` (a window, or the top
// of a tree that is in no window): hit testing for touches that begin,
// recognisers along the hit view's superviews, then the view itself.
void deliverEvent(const std::shared_ptr<View>& root, const Event& event);

}  // namespace ui
