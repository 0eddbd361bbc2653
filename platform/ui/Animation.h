#pragma once
// Animations on the loop's clock. Nothing moves in between: changes apply
// at once, and what the platform reports at the end (completions with
// finished = true, did-stop handlers, layer animation delegates) happens
// once the loop's clock has advanced by delay + duration. Cancelled
// animations report finished = false at the time they are cancelled.
//
// View::animate goes through here once install() ran (Window::create and
// Application do it), so every view animation is counted and cancellable.
// Repeating animations never finish by themselves.
//
// Main thread only; reset between tests.
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace ui {

class BasicAnimation;

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(BasicAnimation& animation) { (void)animation; }
    virtual void animationDidStop(BasicAnimation& animation, bool finished) { (void)animation, (void)finished; }
};

// A keyed property animation of a layer ("transform.rotation.z",
// "transform.scale", "opacity", ...): it changes no value of the layer;
// presentationValue tells where it would be now.
class BasicAnimation {
public:
    static std::shared_ptr<BasicAnimation> animationWithKeyPath(const std::string& keyPath) {
        auto a = std::make_shared<BasicAnimation>();
        a->keyPath = keyPath;
        return a;
    }
    std::string keyPath;
    std::optional<double> fromValue;
    std::optional<double> toValue;
    std::optional<double> byValue;
    double duration = 0.25;
    double beginTime = 0;         // seconds after adding
    double repeatCount = 0;       // 0 and 1: once; HUGE_VAL: for ever
    bool autoreverses = false;
    bool cumulative = false;
    bool removedOnCompletion = true;
    std::string timingFunction = "default";
    std::weak_ptr<AnimationDelegate> delegate;
    // Called with the delegate's didStop (for block-style callers).
    std::function<void(bool finished)> onStop;

    // Seconds until it ends (infinity for an endless one).
    double totalDuration() const;
    bool isEndless() const { return std::isinf(repeatCount) || std::isinf(duration); }
    // The animated value `elapsed` seconds after it began (linear).
    double valueAt(double elapsed, double modelValue = 0) const;
};

// CATransaction: groups implicit animations; its completion runs after its
// duration (at once when actions are disabled).
class Transaction {
public:
    static void begin();
    static void commit();
    static void setAnimationDuration(double seconds);
    static double animationDuration();
    static void setDisableActions(bool disable);
    static bool disableActions();
    static void setCompletionBlock(std::function<void()> completion);
};

class Animation {
public:
    using Completion = std::function<void(bool finished)>;

    // Routes View::animate through here unless a driver is in place already.
    static void install();

    static void animate(double duration, double delay, unsigned options, const std::function<void()>& changes,
                        Completion completion = {});
    static void animate(double duration, const std::function<void()>& changes, Completion completion = {});
    static void animateWithSpring(double duration, double delay, double damping, double velocity, unsigned options,
                                  const std::function<void()>& changes, Completion completion = {});
    // Keyframes: the animations block adds keyframes, which apply at once.
    static void animateKeyframes(double duration, double delay, unsigned options,
                                 const std::function<void()>& animations, Completion completion = {});
    static void addKeyframe(double relativeStart, double relativeDuration, const std::function<void()>& changes);
    // A transition of one view's content (e.g. cross-dissolve).
    static void transitionWithView(const std::shared_ptr<View>& view, double duration, unsigned options,
                                   const std::function<void()>& changes, Completion completion = {});
    // Replaces `from` by `to` in from's superview (or, with
    // AnimationOptionShowHideTransitionViews, hides from and shows to).
    static void transitionFromView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to,
                                   double duration, unsigned options, Completion completion = {});
    static constexpr unsigned AnimationOptionShowHideTransitionViews = 1 << 8;
    static void performWithoutAnimation(const std::function<void()>& changes);

    // The older begin/commit style, with a did-stop handler (name, finished).
    static void beginAnimations(const std::string& name);
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(int curve);
    static void setAnimationRepeatCount(double count);
    static void setAnimationDidStopHandler(std::function<void(const std::string& name, bool finished)> handler);
    static void commitAnimations();

    // View animations begun and not yet ended.
    static size_t runningCount();
    // Ends every running view animation now (finished = false).
    static void cancelAll();

    // ---- Layer animations by key ----
    // Adding under a key that is in use replaces (and stops) the old one.
    static void addAnimation(const std::shared_ptr<Layer>& layer, const std::shared_ptr<BasicAnimation>& animation,
                             const std::string& key);
    static std::shared_ptr<BasicAnimation> animationForKey(const std::shared_ptr<Layer>& layer, const std::string& key);
    static void removeAnimationForKey(const std::shared_ptr<Layer>& layer, const std::string& key);
    static void removeAllAnimations(const std::shared_ptr<Layer>& layer);
    static std::vector<std::string> animationKeys(const std::shared_ptr<Layer>& layer);
    // The value of the first running animation of `keyPath` now, if any.
    static std::optional<double> presentationValue(const std::shared_ptr<Layer>& layer, const std::string& keyPath);
};

// The app's spinning and pulsing decorations: an endless rotation under `key`.
std::shared_ptr<BasicAnimation> addEndlessRotation(const std::shared_ptr<View>& view, double secondsPerTurn,
                                                   const std::string& key = "rotationAnimation");

}  // namespace ui
