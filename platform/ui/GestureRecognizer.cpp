/*
 * Turns touch events into gesture state changes and into touch callbacks on the view that was hit.
 * deliverEvent() opens a sequence at the first touch that begins, gathers the recognisers of the
 * hit view and its ancestors, and feeds them the touches by phase before the view gets its share.
 * Recognisers judge the touches and call setState(), which settles conflicts with the others
 * through the shared GestureArena, then enter() stores the state, runs the actions and lets
 * waiting recognisers go on. A sequence ends when the touches of an event are all up, and finished
 * recognisers are then reset.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextField.h"

namespace ui {

namespace {

bool isFinal(GestureRecognizerState s) {
    return s == GestureRecognizerState::Ended || s == GestureRecognizerState::Failed ||
           s == GestureRecognizerState::Cancelled;
}

// Cancelled is left out, so a gesture that was called off does not beat those waiting for it.
bool hasRecognized(GestureRecognizerState s) {
    return s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed ||
           s == GestureRecognizerState::Ended;
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A one-finger single tap, which a control's own action answers.
bool isPlainTap(const GestureRecognizer& r) {
    auto tap = dynamic_cast<const TapGestureRecognizer*>(&r);
    return tap && tap->numberOfTapsRequired == 1 && tap->numberOfTouchesRequired == 1;
}

// An enabled control that answers a tap itself (a text field only starts editing).
bool keepsItsTaps(const View& v) {
    auto control = dynamic_cast<const Control*>(&v);
    return control && control->isEnabled() && !dynamic_cast<const TextField*>(&v);
}

// Window coordinates to a view's, as a vector (no translation).
Point vectorInView(Point v, const std::shared_ptr<View>& view) {
    // Converting the origin as well and subtracting it cancels the view's offset: for an unscaled
    // view at (100, 50), the vector (10, 0) gives (-90, -50) minus (-100, -50), again (10, 0).
    if (!view) return v;
    Point o = view->convertPointFromView({0, 0}, nullptr);
    Point p = view->convertPointFromView(v, nullptr);
    return {p.x - o.x, p.y - o.y};
}

}  // namespace

// The touches in flight and the recognisers that see them; recognisers
// waiting for others to fail.
class GestureArena {
public:
    // The arena is made once and stays at its address; the reset hook assigns a fresh one over it,
    // so references from here remain valid.
    static GestureArena& shared() {
        static GestureArena* a = [] {
            auto* p = new GestureArena();
            core::registerResetHook([p] { *p = GestureArena(); });
            return p;
        }();
        return *a;
    }

    std::weak_ptr<View> root;
    std::weak_ptr<View> hitView;
    // Innermost view first, as collected when the sequence started.
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
    // Recognisers with a pending_ state. They may stay here after their touch sequence has ended,
    // for instance while a double tap can still come.
    std::vector<std::weak_ptr<GestureRecognizer>> waiting;
    // True from the first touch that begins until an event whose touches are all up.
    bool active = false;
    // Once set, the hit view gets no more touches in this sequence.
    bool viewCancelled = false;

    // Holds strong references, so nothing in the list dies while callbacks run. Waiting
    // recognisers of an earlier sequence are added, without duplicates, because they still take
    // part in conflicts.
    std::vector<std::shared_ptr<GestureRecognizer>> participants() {
        std::vector<std::shared_ptr<GestureRecognizer>> out;
        for (auto& w : recognizers)
            if (auto r = w.lock()) out.push_back(r);
        for (auto& w : waiting)
            if (auto r = w.lock())
                if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
        return out;
    }

    // Called after any recogniser changed state: waiting recognisers whose
    // blockers are settled go on (or fail).
    void settle() {
        // Settling one recogniser can release or beat another that waits for it, so passes repeat
        // until one changes nothing.
        bool changed = true;
        while (changed) {
            changed = false;
            // A copy, since forget() and the actions run by enter() can change the waiting list
            // during the loop.
            auto list = waiting;
            for (auto& w : list) {
                auto r = w.lock();
                // pending_ may already be gone through a nested settle() or a reset(); such an
                // entry is skipped.
                if (!r || !r->pending_) continue;
                bool blocked = false, beaten = false;
                for (auto& other : participants()) {
                    if (other == r || !r->mustWaitFor(*other) || !other->participated_) continue;
                    // A blocker that recognised beats the waiter. One that is still possible and
                    // tracking holds it back, and one that failed does neither.
                    if (hasRecognized(other->state_)) beaten = true;
                    else if (other->state_ == GestureRecognizerState::Possible && other->isTracking()) blocked = true;
                }
                // Being beaten outweighs being blocked: the waiter then fails at once, whatever
                // the other blockers do.
                if (!beaten && blocked) continue;
                // The pending state is taken out before enter(), because enter() calls settle()
                // again and would otherwise find the same recogniser still waiting.
                auto target = *r->pending_;
                r->pending_.reset();
                forget(r);
                r->enter(beaten ? GestureRecognizerState::Failed : target);
                finishIfIdle(r);
                changed = true;
            }
        }
    }

    void wait(const std::shared_ptr<GestureRecognizer>& r) {
        for (auto& w : waiting)
            if (w.lock() == r) return;
        waiting.push_back(r);
    }
    // Also sweeps out entries whose recogniser no longer exists.
    void forget(const std::shared_ptr<GestureRecognizer>& r) {
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [&](const std::weak_ptr<GestureRecognizer>& w) {
                                         auto s = w.lock();
                                         return !s || s == r;
                                     }),
                      waiting.end());
    }
    // A recogniser that finished outside a touch sequence starts over.
    void finishIfIdle(const std::shared_ptr<GestureRecognizer>& r) {
        // Recognisers of the running sequence keep their final state until it ends, so they ignore
        // the remaining touches instead of starting again halfway.
        if (active) {
            for (auto& w : recognizers)
                if (w.lock() == r) return;  // reset when the sequence ends
        }
        if (isFinal(r->state_) && r->touches_.empty() && !r->waitingForTaps_ && !r->pending_) r->reset();
    }
};

// ---- GestureRecognizer ----

GestureRecognizer::GestureRecognizer(Action action) {
    if (action) actions_.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(Action action) {
    if (action) actions_.push_back(std::move(action));
}

// The other recogniser is held weakly, so the requirement does not keep it alive; once it is gone,
// nothing matches it in mustWaitFor().
void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
    if (!other || other.get() == this) return;
    requiredToFail_.push_back(other);
}

// Leaving its view drops a half-finished gesture without running actions.
void GestureRecognizer::didMoveToView(const std::shared_ptr<View>& view) {
    if (!view) reset();
}

// The wait can come from this recogniser's own list, from its delegate, or from the other's
// delegate; one of them is enough.
bool GestureRecognizer::mustWaitFor(GestureRecognizer& other) {
    for (auto& w : requiredToFail_)
        if (w.lock().get() == &other) return true;
    if (auto d = delegate.lock())
        if (d->gestureRecognizerShouldRequireFailureOfGestureRecognizer(*this, other)) return true;
    if (auto d = other.delegate.lock())
        if (d->gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(other, *this)) return true;
    return false;
}

// Two gestures exclude each other unless one of the two delegates allows both.
bool GestureRecognizer::canRunWith(GestureRecognizer& other) {
    if (auto d = delegate.lock())
        if (d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*this, other)) return true;
    if (auto d = other.delegate.lock())
        if (d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(other, *this)) return true;
    return false;
}

// Going from Possible to Began or Ended is the moment of recognition and has to pass the delegate
// and the other recognisers. Other changes go straight to enter().
void GestureRecognizer::setState(GestureRecognizerState s) {
    auto self = shared_from_this();
    auto& arena = GestureArena::shared();
    bool starting = state_ == GestureRecognizerState::Possible &&
                    (s == GestureRecognizerState::Began || s == GestureRecognizerState::Ended);
    if (!starting) {
        enter(s);
        return;
    }
    if (pending_) return;  // already waiting to recognise
    // Asked before any waiting starts; when settle() later enters the pending state, the delegate
    // is not asked again.
    if (auto d = delegate.lock()) {
        if (!d->gestureRecognizerShouldBegin(*this)) {
            enter(GestureRecognizerState::Failed);
            return;
        }
    }
    // Checks come first and change no other recogniser, so a gesture that fails or has to wait
    // here leaves its rivals untouched.
    auto others = arena.participants();
    bool blocked = false;
    for (auto& other : others) {
        if (other == self || !other->participated_) continue;
        if (mustWaitFor(*other)) {
            // The required failure can no longer happen, so this one fails.
            if (hasRecognized(other->state_)) {
                enter(GestureRecognizerState::Failed);
                return;
            }
            if (other->state_ == GestureRecognizerState::Possible && other->isTracking()) blocked = true;
        } else if ((other->state_ == GestureRecognizerState::Began || other->state_ == GestureRecognizerState::Changed) &&
                   !canRunWith(*other)) {
            // Someone else already owns these touches.
            enter(GestureRecognizerState::Failed);
            return;
        }
    }
    if (blocked) {
        // The state stays Possible while waiting. settle() enters the stored state later, or
        // Failed if a blocker recognises.
        pending_ = s;
        arena.wait(self);
        return;
    }
    // Recognising takes the touches from the others that are still possible.
    for (auto& other : others) {
        if (other == self || !other->participated_ || other->state_ != GestureRecognizerState::Possible) continue;
        // If that one is not pending yet, its own setState() finds this gesture recognised and
        // fails it there.
        if (other->mustWaitFor(*this)) continue;  // settle() fails it
        if (!canRunWith(*other)) {
            // Without clearing the pending state first, the settle() inside enter() could still
            // bring the loser to recognition.
            other->pending_.reset();
            arena.forget(other);
            other->enter(GestureRecognizerState::Failed);
        }
    }
    // Rivals are out before this recogniser's actions run.
    enter(s);
}

void GestureRecognizer::enter(GestureRecognizerState s) {
    // Keeps the recogniser alive if an action drops the last other reference to it.
    auto self = shared_from_this();
    state_ = s;
    // Possible and Failed are entered silently; handlers hear of a gesture from its recognition
    // on.
    if (s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed ||
        s == GestureRecognizerState::Ended || s == GestureRecognizerState::Cancelled) {
        // A copy, so that an action may add targets while the loop runs.
        auto actions = actions_;
        for (auto& a : actions) a(*this);
    }
    // Comes after the actions, so a waiter released or failed by this change acts later than the
    // gesture it waited for.
    GestureArena::shared().settle();
}

// Sets the state directly instead of through enter(), so no action runs. Targets, failure
// requirements and the last centroid survive.
void GestureRecognizer::reset() {
    state_ = GestureRecognizerState::Possible;
    touches_.clear();
    pending_.reset();
    waitingForTaps_ = false;
    participated_ = false;
}

// With removeEnded false a lifted touch stays listed, so the end of a gesture is still judged with
// that finger's position. deliverEvent() calls again with true to drop it.
void GestureRecognizer::updateTouches(const std::vector<Touch>& touches, bool removeEnded) {
    for (auto& t : touches) {
        // Touches are told apart by where they were last seen.
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& k) {
            // A finger stored at (10, 10) that moves to (15, 10) is found by its previous
            // location. The second comparison finds touches already updated by this event, as in
            // the removing pass.
            return k.windowLocation == t.previousWindowLocation || k.windowLocation == t.windowLocation;
        });
        bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
        if (it == touches_.end()) {
            if (!(ended && removeEnded)) touches_.push_back(t);
            else continue;
        } else if (ended && removeEnded) {
            touches_.erase(it);
        } else {
            *it = t;
        }
    }
    // Not updated once the list is empty, so the gesture's location stays readable after the last
    // finger has gone.
    if (!touches_.empty()) lastCentroid_ = centroidInWindow();
}

// The mean of the tracked touches: (0, 0) and (10, 20) give (5, 10). With none left it is the last
// known centroid.
Point GestureRecognizer::centroidInWindow() const {
    if (touches_.empty()) return lastCentroid_;
    Point c;
    for (auto& t : touches_) c = c + t.windowLocation;
    return {c.x / touches_.size(), c.y / touches_.size()};
}

// A null view asks for window coordinates.
Point GestureRecognizer::locationInView(const std::shared_ptr<View>& view) const {
    Point c = centroidInWindow();
    if (!view) return c;
    return view->convertPointFromView(c, nullptr);
}

Point GestureRecognizer::locationOfTouch(size_t index, const std::shared_ptr<View>& view) const {
    // An index past the tracked touches gives a default Point rather than an error.
    if (index >= touches_.size()) return {};
    Point p = touches_[index].windowLocation;
    return view ? view->convertPointFromView(p, nullptr) : p;
}

// The base handlers for began, moved and ended just track positions; subclasses call them first
// and then decide on the state.
void GestureRecognizer::touchesBegan(const std::vector<Touch>& touches) { updateTouches(touches, false); }
void GestureRecognizer::touchesMoved(const std::vector<Touch>& touches) { updateTouches(touches, false); }
void GestureRecognizer::touchesEnded(const std::vector<Touch>& touches) { updateTouches(touches, false); }
void GestureRecognizer::touchesCancelled(const std::vector<Touch>& touches) {
    updateTouches(touches, false);
    // A gesture already under way tells its handlers Cancelled; one not yet recognised fails
    // silently.
    if (state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Cancelled);
    else if (state_ == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

// ---- Tap ----

void TapGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    // The next tap has come in time, so the timer that would fail the recogniser is called off.
    if (timer_) core::RunLoop::main().cancel(timer_), timer_ = 0;
    waitingForTaps_ = false;
    GestureRecognizer::touchesBegan(touches);
    // True when the tracked touches are just those of this event, so a finger added later does not
    // move the start.
    if (touches_.size() == touches.size()) start_ = centroidInWindow();
    // Remembers the most fingers seen together; touchesEnded() compares this, as the count may
    // have dropped by then.
    maxTouches_ = std::max(maxTouches_, static_cast<int>(touches_.size()));
    if (maxTouches_ > numberOfTouchesRequired && state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    GestureRecognizer::touchesMoved(touches);
    // A finger that drifts more than 10 from its start is no longer tapping.
    if (state() == GestureRecognizerState::Possible && distance(centroidInWindow(), start_) > 10)
        setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    GestureRecognizer::touchesEnded(touches);
    if (state() != GestureRecognizerState::Possible || touches.empty()) return;
    bool allUp = std::all_of(touches.begin(), touches.end(),
                             [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled; });
    if (!allUp) return;
    // Too many fingers failed in touchesBegan() already, so this catches too few.
    if (maxTouches_ != numberOfTouchesRequired) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    // Each tap of a multiple tap counts its fingers afresh.
    maxTouches_ = 0;
    // When two taps are required, the first arrives with a count of 1 and waits below; the second
    // arrives with 2 and recognises.
    int count = touches.front().tapCount;
    if (count >= numberOfTapsRequired) {
        setState(GestureRecognizerStateRecognized);
        return;
    }
    // Wait for the next tap; none in time means failure.
    waitingForTaps_ = true;
    // Held weakly, so a running timer does not keep the recogniser alive.
    std::weak_ptr<GestureRecognizer> weak = shared_from_this();
    timer_ = core::RunLoop::main().postAfter(kTapWaitInterval, [weak] {
        auto r = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
        if (!r) return;
        // The timer has fired, so its id must not be cancelled later by touchesBegan() or reset().
        r->timer_ = 0;
        r->waitingForTaps_ = false;
        // Failing here is what releases a single tap that waits for this recogniser, through the
        // settle() in enter().
        if (r->state() == GestureRecognizerState::Possible) r->setState(GestureRecognizerState::Failed);
        // The touch sequence may be long over, with no deliverEvent() left to reset the
        // recogniser.
        GestureArena::shared().finishIfIdle(r);
    });
}

void TapGestureRecognizer::reset() {
    // A timer left running would fail the next gesture.
    if (timer_) core::RunLoop::main().cancel(timer_), timer_ = 0;
    maxTouches_ = 0;
    GestureRecognizer::reset();
}

// ---- Long press ----

void LongPressGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    GestureRecognizer::touchesBegan(touches);
    // Once the press has been recognised, further fingers neither fail it nor restart the timer.
    if (state() != GestureRecognizerState::Possible) return;
    if (static_cast<int>(touches_.size()) > numberOfTouchesRequired) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    // Each finger added while still possible restarts both the start point and the timer, so the
    // duration counts from the last one.
    start_ = centroidInWindow();
    if (timer_) core::RunLoop::main().cancel(timer_);
    std::weak_ptr<GestureRecognizer> weak = shared_from_this();
    timer_ = core::RunLoop::main().postAfter(minimumPressDuration, [weak] {
        auto r = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        if (!r) return;
        r->timer_ = 0;
        // The press may have failed or the finger may have been lifted since the timer was set.
        if (r->state() == GestureRecognizerState::Possible && !r->touches_.empty())
            r->setState(GestureRecognizerState::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    GestureRecognizer::touchesMoved(touches);
    if (state() == GestureRecognizerState::Possible) {
        // The movement limit holds before recognition; afterwards each move is reported as
        // Changed, however far it goes.
        if (distance(centroidInWindow(), start_) > allowableMovement) setState(GestureRecognizerState::Failed);
    } else if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    GestureRecognizer::touchesEnded(touches);
    // Cancelled before the state is judged, so a press that was too short cannot begin after the
    // finger is up.
    if (timer_) core::RunLoop::main().cancel(timer_), timer_ = 0;
    if (state() == GestureRecognizerState::Possible) setState(GestureRecognizerState::Failed);
    else if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Ended);
}

void LongPressGestureRecognizer::reset() {
    if (timer_) core::RunLoop::main().cancel(timer_), timer_ = 0;
    GestureRecognizer::reset();
}

// ---- Pan ----

void PanGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    // Read before the base call, which adds the new touches.
    bool first = touches_.empty();
    GestureRecognizer::touchesBegan(touches);
    if (first) {
        start_ = previous_ = centroidInWindow();
        previousTime_ = touches.empty() ? 0 : touches.front().timestamp;
        velocity_ = {};
        // Where the pan may start is checked once, at the first finger; the screen edge recogniser
        // narrows it through acceptsStart().
        if (state() == GestureRecognizerState::Possible && !acceptsStart(start_)) setState(GestureRecognizerState::Failed);
    }
    // An extra finger fails a pan that has not begun, but does not stop one that has.
    if (touches_.size() > maximumNumberOfTouches && state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    GestureRecognizer::touchesMoved(touches);
    if (isFinal(state()) || touches.empty()) return;
    Point now = centroidInWindow();
    double t = touches.front().timestamp;
    double dt = t - previousTime_;
    // Two events with the same timestamp would divide by zero, so the earlier velocity stays. From
    // x 100 at time 2.00 to x 105 at 2.01 gives 5 / 0.01 = 500.
    if (dt > 0) velocity_ = {(now.x - previous_.x) / dt, (now.y - previous_.y) / dt};
    // Has to follow the velocity, which needs the old position and time.
    previous_ = now;
    previousTime_ = t;
    if (state() == GestureRecognizerState::Possible) {
        // start_ stays where the finger came down, so the first translation includes the way to
        // the threshold: from x 50 to x 62 the pan begins with 12. A direction that
        // acceptsMovement() refuses fails the pan for good.
        if (touches_.size() >= minimumNumberOfTouches && distance(now, start_) > 10)
            setState(acceptsMovement({now.x - start_.x, now.y - start_.y}) ? GestureRecognizerState::Began
                                                                           : GestureRecognizerState::Failed);
    } else {
        setState(GestureRecognizerState::Changed);
    }
}

// The first finger lifted ends the pan, even if others are still down.
void PanGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    GestureRecognizer::touchesEnded(touches);
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Ended);
    else if (state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void PanGestureRecognizer::reset() {
    // Translation and velocity stay readable after the gesture ended.
    GestureRecognizer::reset();
}

Point PanGestureRecognizer::translationInView(const std::shared_ptr<View>& view) const {
    // After the end the touches are gone, and the position of the last move stands in for the
    // centroid.
    Point c = touches_.empty() ? previous_ : centroidInWindow();
    return vectorInView({c.x - start_.x, c.y - start_.y}, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const std::shared_ptr<View>& view) {
    // Back from the view's axes to the window's.
    Point w = translation;
    if (view) {
        // The reverse of vectorInView(): subtracting the converted origin again removes the view's
        // offset.
        Point o = view->convertPointToView({0, 0}, nullptr);
        Point p = view->convertPointToView(translation, nullptr);
        w = {p.x - o.x, p.y - o.y};
    }
    Point c = touches_.empty() ? previous_ : centroidInWindow();
    // Moves the start instead of storing a translation. With the centroid at (80, 40), setting (0,
    // 0) puts the start there, and later moves count from that point.
    start_ = {c.x - w.x, c.y - w.y};
}

Point PanGestureRecognizer::velocityInView(const std::shared_ptr<View>& view) const {
    return vectorInView(velocity_, view);
}

bool ScreenEdgePanGestureRecognizer::acceptsStart(Point p) const {
    auto v = view();
    auto w = v ? v->window() : nullptr;
    // The point is in window coordinates, so the window's bounds are preferred; the view's own
    // serve when it has no window.
    Rect b = w ? w->bounds() : (v ? v->bounds() : Rect());
    if ((edges & 2) && p.x - b.minX() <= edgeWidth) return true;   // left
    // The limit is inclusive: with bounds up to 320 and an edgeWidth of 20, a touch at 300 still
    // counts.
    if ((edges & 8) && b.maxX() - p.x <= edgeWidth) return true;   // right
    if ((edges & 1) && p.y - b.minY() <= edgeWidth) return true;   // top
    if ((edges & 4) && b.maxY() - p.y <= edgeWidth) return true;   // bottom
    return false;
}

// ---- Swipe ----

void SwipeGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    bool first = touches_.empty();
    GestureRecognizer::touchesBegan(touches);
    if (first) start_ = centroidInWindow();
}

void SwipeGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    // The number of tracked fingers before this event's update.
    size_t count = touches_.size();
    GestureRecognizer::touchesEnded(touches);
    if (state() != GestureRecognizerState::Possible) return;
    Point end = centroidInWindow();
    // One axis must both reach minimumDistance and exceed the other. With a minimum of 50, dx 60
    // and dy -20 is a swipe to the right, while an exact diagonal matches neither branch and
    // fails.
    double dx = end.x - start_.x, dy = end.y - start_.y;
    unsigned moved = 0;
    if (std::fabs(dx) >= minimumDistance && std::fabs(dx) > std::fabs(dy))
        moved = dx > 0 ? SwipeDirectionRight : SwipeDirectionLeft;
    else if (std::fabs(dy) >= minimumDistance && std::fabs(dy) > std::fabs(dx))
        moved = dy > 0 ? SwipeDirectionDown : SwipeDirectionUp;
    // direction is a bit mask, so one recogniser can accept several directions.
    if (moved && (direction & moved) && static_cast<int>(count) == numberOfTouchesRequired)
        setState(GestureRecognizerStateRecognized);
    else
        setState(GestureRecognizerState::Failed);
}

// ---- Pinch ----

double PinchGestureRecognizer::spread() const {
    // The first two tracked touches define the pinch; further fingers do not count.
    if (touches_.size() < 2) return 0;
    return distance(touches_[0].windowLocation, touches_[1].windowLocation);
}

void PinchGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    GestureRecognizer::touchesBegan(touches);
    // The reference distance is taken when the second finger arrives, and a third leaves it as it
    // is.
    if (touches_.size() == 2) {
        startSpread_ = spread();
        lastTime_ = touches.empty() ? 0 : touches.front().timestamp;
    }
}

void PinchGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    GestureRecognizer::touchesMoved(touches);
    // A zero start distance, from two touches at one spot or a missing second finger, would make
    // the scale a division by zero.
    if (touches_.size() < 2 || startSpread_ <= 0 || isFinal(state()) || touches.empty()) return;
    // Fingers first 100 apart and now 150 apart give a scale of 1.5.
    double s = spread() / startSpread_;
    double t = touches.front().timestamp;
    // Uses the scale of the earlier event, so it has to come before scale_ is updated.
    if (t > lastTime_) velocity_ = (s - scale_) / (t - lastTime_);
    lastTime_ = t;
    if (state() == GestureRecognizerState::Possible) {
        // Small changes of distance, up to 5 either way, do not start a pinch.
        if (std::fabs(spread() - startSpread_) > 5) {
            // Set before setState(), whose actions may read the scale.
            scale_ = s;
            setState(GestureRecognizerState::Began);
        }
    } else {
        scale_ = s;
        setState(GestureRecognizerState::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    GestureRecognizer::touchesEnded(touches);
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Ended);
    else if (state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

// Unlike a pan, a pinch gives up its scale and velocity on reset.
void PinchGestureRecognizer::reset() {
    startSpread_ = 0;
    scale_ = 1;
    velocity_ = 0;
    GestureRecognizer::reset();
}

// ---- Delivery ----

void deliverEvent(const std::shared_ptr<View>& root, const Event& input) {
    if (!root) return;
    auto& arena = GestureArena::shared();
    Event event = input;
    bool anyBegan = std::any_of(event.touches.begin(), event.touches.end(),
                                [](const Touch& t) { return t.phase == TouchPhase::Began; });
    // A sequence starts when none is running or when the touches come to another root, which
    // replaces the running one.
    if (!arena.active || arena.root.lock() != root) {
        if (!anyBegan) return;  // a stray move or end
        // anyBegan guarantees at least one touch here.
        Point p = event.touches.front().windowLocation;
        for (auto& t : event.touches)
            if (t.phase == TouchPhase::Began) {
                p = t.windowLocation;
                break;
            }
        auto hit = root->hitTest(p, &event);
        // Runs over the whole chain before the lists are read below, so recognisers that a view
        // adds at this point are collected too.
        for (auto v = hit; v; v = v->superview()) v->prepareGestureRecognizers();
        arena.active = true;
        arena.viewCancelled = false;
        arena.root = root;
        arena.hitView = hit;
        arena.recognizers.clear();
        // A copy with view and window filled in, for the delegates to judge; the event's own
        // touches get theirs later.
        Touch probe = event.touches.front();
        probe.view = hit;
        probe.window = root;
        // A single tap on an enabled control is the control's: the plain tap
        // recognisers of the views around it do not see it (a text field's
        // tap is not kept from them).
        bool controlBelow = false;
        for (auto v = hit; v; v = v->superview()) {
            for (auto& base : v->gestureRecognizers()) {
                auto r = std::dynamic_pointer_cast<GestureRecognizer>(base);
                if (!r || !r->enabled) continue;
                if (controlBelow && isPlainTap(*r)) continue;
                // Clears a final state left from earlier, so the recogniser can take part again;
                // one still waiting keeps its pending state.
                if (isFinal(r->state_) && !r->pending_) r->reset();
                if (auto d = r->delegate.lock())
                    if (!d->gestureRecognizerShouldReceiveTouch(*r, probe)) continue;
                arena.recognizers.push_back(r);
            }
            // Updated after this view's own recognisers, so a control's own plain tap still sees
            // the touch and just those of its ancestors are skipped.
            controlBelow = controlBelow || keepsItsTaps(*v);
        }
    }
    // Touches stay with the view hit at the start, even when the finger has moved off it.
    auto hit = arena.hitView.lock();
    for (auto& t : event.touches) {
        t.view = hit;
        t.window = root;
    }
    std::vector<Touch> began, moved, ended, cancelled;
    for (auto& t : event.touches) {
        switch (t.phase) {
            case TouchPhase::Began: began.push_back(t); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: moved.push_back(t); break;
            case TouchPhase::Ended: ended.push_back(t); break;
            case TouchPhase::Cancelled: cancelled.push_back(t); break;
        }
    }
    // Iterates over a copy, because actions run from the touch handlers could change the list.
    for (auto& w : std::vector<std::weak_ptr<GestureRecognizer>>(arena.recognizers)) {
        auto r = w.lock();
        // A waiting recogniser has already made its decision and gets no further touches.
        if (!r || !r->enabled || r->pending_) continue;
        if (isFinal(r->state_) && r->participated_) continue;
        r->participated_ = true;
        r->window_ = root;
        if (!began.empty()) r->touchesBegan(began);
        // The state is checked again before each phase, since the one before may have finished the
        // recogniser.
        if (!moved.empty() && !isFinal(r->state_)) r->touchesMoved(moved);
        if (!ended.empty() && !isFinal(r->state_)) r->touchesEnded(ended);
        if (!cancelled.empty() && !isFinal(r->state_)) r->touchesCancelled(cancelled);
        // The handlers kept the lifted touches for their final position; this pass removes them
        // from the tracked list.
        if (!ended.empty() || !cancelled.empty()) r->updateTouches(ended.empty() ? cancelled : ended, true);
    }
    // The view comes after the recognisers, so a gesture recognised by this very event can already
    // take the touches from it.
    if (hit && !arena.viewCancelled) {
        bool taken = false;
        for (auto& w : arena.recognizers) {
            auto r = w.lock();
            if (r && r->participated_ && hasRecognized(r->state_) && r->cancelsTouchesInView) taken = true;
        }
        if (taken) {
            arena.viewCancelled = true;
            // The phases are changed in a copy, because the check for the end of the sequence
            // still needs the real ones.
            std::vector<Touch> all = event.touches;
            for (auto& t : all) t.phase = TouchPhase::Cancelled;
            hit->touchesCancelled(all, &event);
        } else {
            if (!began.empty()) hit->touchesBegan(began, &event);
            if (!moved.empty()) hit->touchesMoved(moved, &event);
            if (!ended.empty()) hit->touchesEnded(ended, &event);
            if (!cancelled.empty()) hit->touchesCancelled(cancelled, &event);
        }
    }
    // A finger still listed as moved or stationary keeps the sequence open. An event without
    // touches ends it.
    bool allUp = std::all_of(event.touches.begin(), event.touches.end(), [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
    });
    if (allUp) {
        // Cleared along with the list before the loop, since finishIfIdle() leaves recognisers of
        // an active sequence alone.
        arena.active = false;
        auto list = arena.recognizers;
        arena.recognizers.clear();
        for (auto& w : list) {
            auto r = w.lock();
            if (!r) continue;
            // finishIfIdle() resets a recogniser only when it holds no touches.
            r->touches_.clear();
            // An undecided recogniser with nothing to wait for stops taking part unless it is
            // still tracking, so it does not hold back others later.
            if (r->state_ == GestureRecognizerState::Possible && !r->waitingForTaps_ && !r->pending_ &&
                r->participated_)
                r->participated_ = r->isTracking();
            arena.finishIfIdle(r);
        }
    }
}

}  // namespace ui
