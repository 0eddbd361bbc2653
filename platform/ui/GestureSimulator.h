#pragma once
// Simulated touches for tests and the runner's scripts. Each call builds
// the touch events a finger would make on `view` (points in the view's own
// coordinates, default its centre) and sends them through the view's window
// (or the top of its tree when it is in no window): hit testing, gesture
// recognisers, then the view that was hit. A call returns whether the touch
// landed on `view` or one of its subviews (false when the view is hidden,
// covered or takes no touches).
//
// tap, doubleTap and swipe do not move the clock. longPress, pan, drag and
// pinch move it (RunLoop::advance) while the fingers are down, so timers due
// in between fire as they would.
#include <memory>
#include <optional>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace ui::sim {

bool tap(const std::shared_ptr<View>& view, std::optional<Point> at = std::nullopt, int taps = 1);
bool doubleTap(const std::shared_ptr<View>& view, std::optional<Point> at = std::nullopt);
bool longPress(const std::shared_ptr<View>& view, double seconds = 0.6, std::optional<Point> at = std::nullopt);
bool pan(const std::shared_ptr<View>& view, Point from, Point to, double duration = 0.3, int steps = 6);
// A pan whose finger first rests `hold` seconds at `from`: long enough, a
// long press recogniser there begins before the finger moves (picking a
// thing up to carry it).
bool drag(const std::shared_ptr<View>& view, Point from, Point to, double hold, double duration = 0.3, int steps = 6);
// A quick stroke `distance` long whose middle is the view's centre (or `at`).
bool swipe(const std::shared_ptr<View>& view, unsigned direction, double distance = 120,
           std::optional<Point> at = std::nullopt);
// Two fingers about the view's centre (or `at`), spreading (scale > 1) or closing.
bool pinch(const std::shared_ptr<View>& view, double scale, double duration = 0.3, int steps = 6,
           std::optional<Point> at = std::nullopt);

// Whether a touch at `at` (view coordinates) would reach the view.
bool isHittable(const std::shared_ptr<View>& view, std::optional<Point> at = std::nullopt);

}  // namespace ui::sim
