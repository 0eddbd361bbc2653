// Playback of a trip map: the avatar travels the route point by point.
#include <algorithm>
#include <cmath>

#include "app/map/OstraAvatarAnnotation.h"
#include "app/map/OstraCustomAnnotationMap.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/ThreadCheck.h"

namespace {

// Speed on the screen, not on the ground: a leg of 400 screen points takes 5 seconds at any zoom.
constexpr double kPointsPerSecond = 80;
// At 80 points per second this is 40 points of screen: a photo or text stop nearer than that is
// jumped to.
constexpr double kJumpBelow = 0.5;  // seconds of movement
constexpr size_t kLookAhead = 200;
constexpr double kLookAheadMargin = 10;  // map points around what must show
constexpr double kPanDelay = 0.1;
constexpr double kTextPause = 4.0;
constexpr double kPanSide = 1000;  // metres
constexpr double kStepPanDuration = 0.75;
// Stands for "no such index" in the index methods below, so their callers must test for it before
// indexing waypoints_.
constexpr size_t npos = static_cast<size_t>(-1);

}  // namespace

size_t OstraCustomAnnotationMap::stopIndex() const {
    auto stop = stopWaypoint();
    if (!stop) return npos;
    // Playback asks at every step: on a long track the last answer (or the
    // point after it) is nearly always right, so the list is searched only
    // when the stop jumped.
    for (size_t guess : {stopIndexHint_, stopIndexHint_ + 1})
        if (guess < waypoints_.size() && waypoints_[guess] == stop) return stopIndexHint_ = guess;
    // Reached when the hint misses; a stop that is no longer in the list leaves the hint as it
    // was.
    auto it = std::find(waypoints_.begin(), waypoints_.end(), stop);
    if (it == waypoints_.end()) return npos;
    return stopIndexHint_ = static_cast<size_t>(it - waypoints_.begin());
}

// Index of the next waypoint that is not a track point, searched no further than limit. When none
// lies within reach the end of the search is returned, so the answer can be a track point: from
// stop 3 with limit 203 and nothing but track points between, it is 203.
size_t OstraCustomAnnotationMap::nextStopIndex(size_t limit) const {
    if (waypoints_.empty()) return npos;
    const size_t last = waypoints_.size() - 1;
    const size_t at = stopIndex();
    // Without a stop (or with one no longer listed) the search starts beyond the end.
    if (at == npos) return std::min(last, limit);
    // Nothing follows the last waypoint; past this check at + 1 is a valid index.
    if (at == last) return npos;
    // Long tracks hold thousands of points between two stops: look no further than asked.
    const size_t end = std::min(last, limit);
    for (size_t i = at + 1; i <= end; ++i)
        if (!waypoints_[i]->isTrackpoint()) return i;
    return end;
}

std::shared_ptr<OstraWaypoint> OstraCustomAnnotationMap::stopWaypoint() const {
    return avatarAnnotation_ ? avatarAnnotation_->waypointStopAt() : nullptr;
}

std::shared_ptr<OstraWaypoint> OstraCustomAnnotationMap::pointAfterStop() const {
    if (waypoints_.empty()) return nullptr;
    const size_t at = stopIndex();
    // No stop means playback has not begun, so the first waypoint comes next. A stop that has left
    // the list has no successor, and nullptr keeps playback from starting at a wrong place.
    if (at == npos) return stopWaypoint() ? nullptr : waypoints_.front();
    return at + 1 < waypoints_.size() ? waypoints_[at + 1] : nullptr;
}

bool OstraCustomAnnotationMap::hasNextPoint() const {
    auto last = waypoints_.empty() ? nullptr : waypoints_.back();
    // An empty list without a stop compares nullptr with nullptr and so has no next point. A stop
    // that is no longer listed passes this test, which is why play also checks the result of
    // pointAfterStop.
    return stopWaypoint() != last;
}

bool OstraCustomAnnotationMap::hasPreviousPoint() const {
    auto stop = stopWaypoint();
    return stop && !waypoints_.empty() && stop != waypoints_.front();
}

std::shared_ptr<OstraWaypoint> OstraCustomAnnotationMap::nextStopWaypoint() const {
    const size_t i = nextStopIndex();
    return i == npos ? nullptr : waypoints_[i];
}

// ---- Commands ---------------------------------------------------------------------------

void OstraCustomAnnotationMap::play() {
    RL_ASSERT_MAIN_THREAD();
    if (!hasNextPoint()) return;
    auto next = pointAfterStop();
    if (!next) return;
    playing = true;
    moveAvatarTo(next);
}

void OstraCustomAnnotationMap::replay() {
    // Clears the stop, so that play sets off with the first waypoint itself and its photo or note
    // is shown too.
    reset();
    play();
}

void OstraCustomAnnotationMap::stop() { stopMoveAvatar(); }

void OstraCustomAnnotationMap::stopMoveAvatar() {
    RL_ASSERT_MAIN_THREAD();
    // Cleared before the movement is completed, so that the delegate already finds playback off
    // when it hears avatarArrived, and then avatarDidStop.
    playing = false;
    completeAvatarCurrentMovement();
    if (auto d = delegateIfAny()) d->avatarDidStop();
}

void OstraCustomAnnotationMap::completeAvatarCurrentMovement() {
    if (avatarAnnotationView_) avatarAnnotationView_->setIsMoving(false);
    // The marker already stands where its annotation is: only the running
    // movement's arrival and every pending step are dropped.
    ++movement_;
    cancelDelayedSteps();
    auto stop = stopWaypoint();
    // Halting between stops would leave the avatar on a bare track point, so it is put on the next
    // photo, text or end waypoint at once.
    if (stop && stop->isTrackpoint()) {
        if (auto next = nextStopWaypoint()) showAvatarAtWaypoint(next);
    }
    if (auto d = delegateIfAny()) d->avatarArrived();
}

// ---- One movement -------------------------------------------------------------------------

void OstraCustomAnnotationMap::moveAvatarTo(const std::shared_ptr<OstraWaypoint>& target) {
    RL_ASSERT_MAIN_THREAD();
    // Also the way out for a map without an avatar: stop clears the playing flag that play has
    // just set and tells the delegate.
    if (!hasNextPoint() || !target || !avatarAnnotation_) {
        stop();
        return;
    }
    // Keep the part of the route ahead in view, looking at most 200 points ahead.
    const size_t from = stopIndex();
    // From index 10 the search ends at 210 at the latest, which bounds the loop below on long
    // tracks.
    const size_t ahead = nextStopIndex((from == npos ? 0 : from) + kLookAhead);
    if (ahead != npos && from != npos && ahead >= from) {
        const geo::MapRect visible = map_->visibleMapRect();
        geo::MapRect box = geo::MapRectForPoint(geo::MapPointForCoordinate(waypoints_[ahead]->properCoordinate()));
        bool outside = false;
        for (size_t i = from; i <= ahead; ++i) {
            const geo::MapPoint p = geo::MapPointForCoordinate(waypoints_[i]->properCoordinate());
            box = geo::MapRectUnion(box, geo::MapRectForPoint(p));
            if (!outside && !geo::MapRectContainsPoint(visible, p)) outside = true;
        }
        if (outside) {
            // A negative inset enlarges the rectangle, here by 10 map points on each side, so the
            // outermost points do not sit on the edge.
            geo::MapRect grown = geo::MapRectInset(box, -kLookAheadMargin, -kLookAheadMargin);
            // The route's own rectangle is always a valid region.
            map_->setRegion(regionForSystem(geo::CoordinateRegionForMapRect(grown)), false).ignore();
        }
    }

    auto self = sharedAs<OstraCustomAnnotationMap>();
    // Measured after the region was set, and set without animation: both points must be converted
    // at the zoom the avatar will travel in. A leg 300 across and 400 down is 500 points long and
    // takes 6.25 seconds.
    const gfx::Point from2d = map_->convertCoordinateToPoint(avatarAnnotation_->coordinate(), self);
    const gfx::Point to2d = map_->convertCoordinateToPoint(target->properCoordinate(), self);
    const double duration = std::hypot(to2d.x - from2d.x, to2d.y - from2d.y) / kPointsPerSecond;
    const auto selected = map_->selectedAnnotations();
    if (selected.size() == 1) map_->deselectAnnotation(selected.front(), true);

    // Track points are animated however short the leg, since jumping between them would make the
    // avatar stutter along the route.
    if (duration < kJumpBelow && !target->isTrackpoint()) {
        showAvatarAtWaypoint(target);
        avatarMovedAndScheduleNextMovementWithoutZoom();
        return;
    }
    // Each movement takes its own number; the completion compares it with the current one, so an
    // older movement's end cannot schedule a step.
    const uint64_t movement = ++movement_;
    std::weak_ptr<OstraCustomAnnotationMap> weak = self;
    ui::View::animate(
        duration, 0, ui::AnimationOptionCurveLinear | ui::AnimationOptionBeginFromCurrentState,
        [this, target] {
            if (avatarAnnotationView_) avatarAnnotationView_->setIsMoving(true);
            // The target becomes the stop as the movement starts, not when it arrives. That is why
            // completeAvatarCurrentMovement can drop the animation without setting a position for
            // it.
            avatarAnnotation_->setWaypointStopAt(target);
            avatarAnnotation_->setCoordinate(target->properCoordinate());
        },
        [weak, movement](bool finished) {
            auto view = weak.lock();
            // A movement cut short (completeAvatarCurrentMovement) arrives nowhere.
            if (!view || !finished || view->movement_ != movement) return;
            view->avatarMovedAndScheduleNextMovementWithoutZoom();
        });
}

void OstraCustomAnnotationMap::avatarMovedAndScheduleNextMovement() { avatarMovedAndScheduleNextMovementWithoutZoom(); }

void OstraCustomAnnotationMap::avatarMovedAndScheduleNextMovementWithoutZoom() {
    if (auto d = delegateIfAny()) d->avatarArrived();
    auto at = stopWaypoint();
    if (!at) return;
    // Playback is over, but the method goes on: the last waypoint is still selected and panned to
    // before the check of playing below ends the chain.
    if (!waypoints_.empty() && at == waypoints_.back()) {
        playing = false;
        if (auto d = delegateIfAny()) d->avatarDidStop();
    }
    double pause = 0;
    if (!at->isTrackpoint()) {
        if (avatarAnnotationView_) avatarAnnotationView_->setIsMoving(false);
        tryToSelectWaypoint(at);
        performAfterDelay(kPanDelay, [](OstraCustomAnnotationMap& view) { view.pantoAvatar(); });
        // A photo's callout moves playback on once the photo shows.
        if (at->hasPhoto()) return;
        pause = kTextPause;
    }
    if (!playing) return;
    if (!hasNextPoint()) return stop();
    auto next = pointAfterStop();
    // Track points pass with a pause of 0 but still go through the delayed steps, so that
    // cancelDelayedSteps can break the chain between any two movements.
    performAfterDelay(pause, [next](OstraCustomAnnotationMap& view) { view.moveAvatarTo(next); });
}

void OstraCustomAnnotationMap::pantoAvatar() { pantoAvatarWithoutZoom(); }

void OstraCustomAnnotationMap::pantoAvatarWithoutZoom() {
    if (!avatarAnnotation_) return;
    // An avatar without a valid position leaves the region as it is.
    map_->setRegion(squareRegion(avatarAnnotation_->coordinate(), kPanSide), true).ignore();
}

// ---- The user's steps -----------------------------------------------------------------------

void OstraCustomAnnotationMap::moveAvatarForwardWithAnimation() {
    RL_ASSERT_MAIN_THREAD();
    if (!avatarAnnotation_) return;
    if (playing) {
        // Must be read before stopMoveAvatar, which sets the view to resting.
        const bool wasMoving = avatarAnnotationView_ && avatarAnnotationView_->isMoving();
        stopMoveAvatar();
        // A movement under way was completed at once: that is the step.
        if (wasMoving) return;
        showAvatarAtWaypoint(nextStopWaypoint());
        // Playing is off by now, so this selects the new stop and pans to it without scheduling a
        // further movement.
        avatarMovedAndScheduleNextMovement();
        return;
    }
    if (!hasNextPoint()) return;
    auto target = stopWaypoint() ? nextStopWaypoint() : (waypoints_.empty() ? nullptr : waypoints_.front());
    if (target) panAndThenSelect(target, true);
}

void OstraCustomAnnotationMap::moveAvatarBackwardWithAnimation() {
    RL_ASSERT_MAIN_THREAD();
    if (!avatarAnnotation_ || waypoints_.empty()) return;
    // The fallback when no earlier stop is found, or when playback has not begun.
    std::shared_ptr<OstraWaypoint> target = waypoints_.front();
    const size_t at = stopIndex();
    if (at != npos) {
        // Walks from the waypoint before the stop down to 0. With the avatar at 7 and photos at 0
        // and 4 the target is 4; at index 0 the loop does not run.
        for (size_t i = at; i-- > 0;) {
            if (!waypoints_[i]->isTrackpoint()) {
                target = waypoints_[i];
                break;
            }
        }
    }
    // The target was chosen above on purpose: stopMoveAvatar may carry the avatar on to the next
    // stop, and a search from there would find a different waypoint.
    if (playing) {
        stopMoveAvatar();
        showAvatarAtWaypoint(target);
        avatarMovedAndScheduleNextMovement();
        return;
    }
    if (!hasPreviousPoint()) return;
    panAndThenSelect(target, false);
}

void OstraCustomAnnotationMap::panAndThenSelect(const std::shared_ptr<OstraWaypoint>& waypoint, bool changeZoomLevel) {
    if (!waypoint) return;
    std::weak_ptr<OstraCustomAnnotationMap> weak = sharedAs<OstraCustomAnnotationMap>();
    const geo::Coordinate at = waypoint->properCoordinate();
    ui::View::animate(
        kStepPanDuration, 0, ui::AnimationOptionNone,
        [this, at, changeZoomLevel] {
            // An invalid coordinate leaves the region as it is.
            if (changeZoomLevel) {
                map_->setRegion(squareRegion(at, kPanSide), true).ignore();
            } else {
                map_->setCenterCoordinate(at, true).ignore();
            }
        },
        [weak, waypoint](bool) {
            auto view = weak.lock();
            if (!view) return;
            bool moving = false;
            if (waypoint->isTrackpoint()) {
                for (const auto& a : view->map_->selectedAnnotations()) view->map_->deselectAnnotation(a, true);
                moving = true;
            }
            view->showAvatarAtWaypoint(waypoint);
            view->avatarMovedAndScheduleNextMovement();
            // Set last, because showAvatarAtWaypoint puts the view back to resting.
            if (view->avatarAnnotationView_) view->avatarAnnotationView_->setIsMoving(moving);
        });
}
