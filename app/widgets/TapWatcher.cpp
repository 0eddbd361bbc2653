/*
 * Follows a touch from the first finger down to the last one up, for as long as the state is
 * Possible. touchesBegan notes where it began and on which view, and a second finger or a long
 * move fails it. touchesEnded queues the callback and then fails as well, and reset forgets the
 * view.
 */
#include "app/widgets/TapWatcher.h"

#include <algorithm>
#include <cmath>

#include "platform/core/RunLoop.h"

TapWatcher::TapWatcher(TapBlock onTap) : onTap_(std::move(onTap)) { cancelsTouchesInView = false; }

std::shared_ptr<TapWatcher> TapWatcher::create(TapBlock onTap) {
    auto watcher = std::make_shared<TapWatcher>(std::move(onTap));
    watcher->delegate = std::static_pointer_cast<ui::GestureRecognizerDelegate>(watcher);
    return watcher;
}

void TapWatcher::touchesBegan(const std::vector<ui::Touch>& touches) {
    ui::GestureRecognizer::touchesBegan(touches);
    // Equal sizes mean no earlier finger is down, so one that joins later (2 against 1) leaves the
    // start alone.
    if (touches_.size() == touches.size() && !touches.empty()) {
        start_ = centroidInWindow();
        touched_ = touches.front().view;
    }
    if (touches_.size() > 1 && state() == ui::GestureRecognizerState::Possible)
        setState(ui::GestureRecognizerState::Failed);
}

void TapWatcher::touchesMoved(const std::vector<ui::Touch>& touches) {
    ui::GestureRecognizer::touchesMoved(touches);
    const ui::Point at = centroidInWindow();
    // Straight-line distance: 6 across and 8 down is exactly 10 and still a tap.
    if (state() == ui::GestureRecognizerState::Possible && std::hypot(at.x - start_.x, at.y - start_.y) > kSlop)
        setState(ui::GestureRecognizerState::Failed);
}

void TapWatcher::touchesEnded(const std::vector<ui::Touch>& touches) {
    ui::GestureRecognizer::touchesEnded(touches);
    if (state() != ui::GestureRecognizerState::Possible) return;
    const bool allUp = std::all_of(touches.begin(), touches.end(), [](const ui::Touch& t) {
        return t.phase == ui::TouchPhase::Ended || t.phase == ui::TouchPhase::Cancelled;
    });
    if (!allUp) return;
    // After the tap's own answer: what the watcher's owner does next (the
    // keyboard going) moves the views under the finger, and the control
    // must take its tap where it was.
    std::weak_ptr<TapWatcher> weak = std::static_pointer_cast<TapWatcher>(shared_from_this());
    // A copy, since reset() clears touched_ and may come before the block runs; weak, so a view
    // gone by then arrives as null.
    std::weak_ptr<ui::View> touched = touched_;
    core::dispatchMain([weak, touched] {
        if (auto self = weak.lock(); self && self->onTap_) self->onTap_(touched.lock());
    });
    setState(ui::GestureRecognizerState::Failed);
}

void TapWatcher::reset() {
    ui::GestureRecognizer::reset();
    touched_.reset();
}

bool TapWatcher::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer& recognizer,
                                                                                     ui::GestureRecognizer&) {
    return &recognizer == this;
}
