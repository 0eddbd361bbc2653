/*
 * Plays a gesture by building touch events and delivering them one after another on the caller's
 * stack. The gesture functions turn their points into window coordinates once, before the first
 * touch, so a view that moves under the finger does not bend the path. Whether the start is
 * reachable is also noted up front, because the touches themselves may hide or move the view. An
 * unreachable start does not stop the gesture: the touches are still sent and go to whatever lies
 * there.
 */
#include "platform/ui/GestureSimulator.h"

#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/ui/Window.h"

namespace ui::sim {

namespace {

// Climbs to the topmost superview, which is the window for an attached view. The view must not be
// null.
std::shared_ptr<View> rootOf(const std::shared_ptr<View>& view) {
    auto root = view;
    while (auto s = root->superview()) root = s;
    return root;
}

void send(const std::shared_ptr<View>& root, std::vector<Touch> touches) {
    Event e;
    // Event and touches share the run loop's time, the clock that step() advances, so speeds
    // worked out from timestamps agree with timers.
    e.timestamp = core::RunLoop::main().now();
    for (auto& t : touches) t.timestamp = e.timestamp;
    e.touches = std::move(touches);
    if (auto w = std::dynamic_pointer_cast<Window>(root)) w->sendEvent(e);
    else deliverEvent(root, e);
}

Touch touch(TouchPhase phase, Point p, Point previous, int tapCount = 1) {
    Touch t;
    t.phase = phase;
    t.windowLocation = p;
    t.previousWindowLocation = previous;
    t.tapCount = tapCount;
    return t;
}

Point windowPoint(const std::shared_ptr<View>& view, std::optional<Point> at) {
    Point p = at ? *at : Point{view->bounds().midX(), view->bounds().midY()};
    return view->convertPointToView(p, nullptr);
}

void step(double seconds) { core::RunLoop::main().advance(seconds); }

}  // namespace

bool isHittable(const std::shared_ptr<View>& view, std::optional<Point> at) {
    if (!view) return false;
    auto root = rootOf(view);
    auto hit = root->hitTest(windowPoint(view, at), nullptr);
    // A subview counts as reaching the view, but an ancestor or a covering sibling does not.
    return hit && (hit == view || hit->isDescendantOfView(view));
}

bool tap(const std::shared_ptr<View>& view, std::optional<Point> at, int taps) {
    if (!view || taps < 1) return false;
    bool reached = isHittable(view, at);
    auto root = rootOf(view);
    Point p = windowPoint(view, at);
    for (int i = 1; i <= taps; ++i) {
        // The tap count rises with the pair: two taps send Began 1, Ended 1, Began 2, Ended 2.
        send(root, {touch(TouchPhase::Began, p, p, i)});
        send(root, {touch(TouchPhase::Ended, p, p, i)});
    }
    return reached;
}

bool doubleTap(const std::shared_ptr<View>& view, std::optional<Point> at) { return tap(view, at, 2); }

bool longPress(const std::shared_ptr<View>& view, double seconds, std::optional<Point> at) {
    if (!view) return false;
    bool reached = isHittable(view, at);
    auto root = rootOf(view);
    Point p = windowPoint(view, at);
    send(root, {touch(TouchPhase::Began, p, p)});
    // The finger is still down here, so the default 0.6 s passes a recogniser's default 0.5 s
    // minimum before Ended is sent.
    step(seconds);
    send(root, {touch(TouchPhase::Ended, p, p)});
    return reached;
}

bool pan(const std::shared_ptr<View>& view, Point from, Point to, double duration, int steps) {
    return drag(view, from, to, 0, duration, steps);
}

bool drag(const std::shared_ptr<View>& view, Point from, Point to, double hold, double duration, int steps) {
    if (!view) return false;
    // Guards the divisions by `steps` below.
    if (steps < 1) steps = 1;
    bool reached = isHittable(view, from);
    auto root = rootOf(view);
    Point a = view->convertPointToView(from, nullptr);
    Point b = view->convertPointToView(to, nullptr);
    send(root, {touch(TouchPhase::Began, a, a)});
    if (hold > 0) step(hold);
    Point prev = a;
    for (int i = 1; i <= steps; ++i) {
        // Time moves before the touch does, so the moves have distinct timestamps: 0.3 s in 6
        // steps puts them 0.05 s apart. The last fraction is exactly 1, which ends the stroke at
        // `to`.
        step(duration / steps);
        double f = static_cast<double>(i) / steps;
        Point p{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
        send(root, {touch(TouchPhase::Moved, p, prev)});
        prev = p;
    }
    send(root, {touch(TouchPhase::Ended, prev, prev)});
    return reached;
}

bool swipe(const std::shared_ptr<View>& view, unsigned direction, double distance, std::optional<Point> at) {
    if (!view) return false;
    Point c = at ? *at : Point{view->bounds().midX(), view->bounds().midY()};
    Point d{0, 0};
    if (direction & SwipeDirectionRight) d.x = distance;
    else if (direction & SwipeDirectionLeft) d.x = -distance;
    else if (direction & SwipeDirectionUp) d.y = -distance;
    else if (direction & SwipeDirectionDown) d.y = distance;
    // With the middle at x = 100, a stroke of 120 to the right runs from 40 to 160.
    Point from{c.x - d.x / 2, c.y - d.y / 2};
    Point to{c.x + d.x / 2, c.y + d.y / 2};
    // Tests the start of the stroke, not its middle; on a view narrower than `distance` a sideways
    // stroke starts outside the view.
    bool reached = isHittable(view, from);
    auto root = rootOf(view);
    Point a = view->convertPointToView(from, nullptr);
    Point b = view->convertPointToView(to, nullptr);
    Point m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    send(root, {touch(TouchPhase::Began, a, a)});
    send(root, {touch(TouchPhase::Moved, m, a)});
    send(root, {touch(TouchPhase::Moved, b, m)});
    send(root, {touch(TouchPhase::Ended, b, b)});
    return reached;
}

bool pinch(const std::shared_ptr<View>& view, double scale, double duration, int steps, std::optional<Point> at) {
    // Written as a negation so that NaN is refused too.
    if (!view || !(scale > 0)) return false;
    if (steps < 1) steps = 1;
    bool reached = isHittable(view, at);
    auto root = rootOf(view);
    Point c = windowPoint(view, at);
    double r0 = 40;
    auto pair = [&](double r) { return std::pair<Point, Point>{{c.x - r, c.y}, {c.x + r, c.y}}; };
    auto [a0, b0] = pair(r0);
    send(root, {touch(TouchPhase::Began, a0, a0), touch(TouchPhase::Began, b0, b0)});
    Point pa = a0, pb = b0;
    for (int i = 1; i <= steps; ++i) {
        step(duration / steps);
        // The radius grows linearly: scale 2 in 6 steps goes from 40 to about 46.7 and ends at 80,
        // twice the first spread.
        double r = r0 * (1 + (scale - 1) * static_cast<double>(i) / steps);
        auto [a, b] = pair(r);
        send(root, {touch(TouchPhase::Moved, a, pa), touch(TouchPhase::Moved, b, pb)});
        pa = a, pb = b;
    }
    send(root, {touch(TouchPhase::Ended, pa, pa), touch(TouchPhase::Ended, pb, pb)});
    return reached;
}

}  // namespace ui::sim
