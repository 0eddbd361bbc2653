#pragma once
// Finger helpers for the control tests: touches at points of a view,
// delivered straight to the view as the event system would after hit testing.
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace uitest {

inline ui::Touch touchAt(const std::shared_ptr<ui::View>& view, ui::Point local, ui::TouchPhase phase, int taps = 1) {
    ui::Touch t;
    t.phase = phase;
    t.windowLocation = view->convertPointToView(local, nullptr);
    t.previousWindowLocation = t.windowLocation;
    t.tapCount = taps;
    t.view = view;
    return t;
}

inline void down(const std::shared_ptr<ui::View>& v, ui::Point p, int taps = 1) {
    v->touchesBegan({touchAt(v, p, ui::TouchPhase::Began, taps)}, nullptr);
}
inline void move(const std::shared_ptr<ui::View>& v, ui::Point p) { v->touchesMoved({touchAt(v, p, ui::TouchPhase::Moved)}, nullptr); }
inline void up(const std::shared_ptr<ui::View>& v, ui::Point p) { v->touchesEnded({touchAt(v, p, ui::TouchPhase::Ended)}, nullptr); }
inline void cancel(const std::shared_ptr<ui::View>& v) {
    v->touchesCancelled({touchAt(v, {0, 0}, ui::TouchPhase::Cancelled)}, nullptr);
}
// Down and up at the same point.
inline void tapAt(const std::shared_ptr<ui::View>& v, ui::Point p) {
    down(v, p);
    up(v, p);
}

}  // namespace uitest
