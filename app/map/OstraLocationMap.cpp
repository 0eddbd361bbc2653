/*
 * Shows one position under a fixed pin, taken either from the device or from a given coordinate,
 * and offers an add-location button when there is none. startLocate asks the map for the device
 * position and may start a timer; the map then answers through updateMapWithLocation or
 * updateMapFailed, or the timer ends the wait. setCoordinate ends the following instead and places
 * the map itself. The pin's visibility is part of the state: coord reports a position only while
 * the pin shows, so code that hides or replaces the pin also decides what coord returns.
 */
#include "app/map/OstraLocationMap.h"

#include <cmath>

#include "app/map/OstraGMap.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/model/OstraWaypoint.h"
#include "app/widgets/OstraProgressHUD.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/geo/MapView.h"
#include "platform/geo/TileDrawing.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

// The app's own "no position" value is tested by latitude alone, beside the platform's range
// check.
bool isValid(geo::Coordinate c) { return geo::CoordinateIsValid(c) && c.latitude != kOstraInvalidCoordinate.latitude; }

}  // namespace

// prepare runs after make_shared because it hands out shared pointers to the view, which do not
// exist yet inside the constructor.
std::shared_ptr<OstraLocationMap> OstraLocationMap::create(const gfx::Rect& frame) {
    auto view = std::make_shared<OstraLocationMap>(frame);
    view->prepare();
    return view;
}

// The map can outlive this view when someone else holds it through map(), so its links back are
// cut here.
OstraLocationMap::~OstraLocationMap() {
    cancelTimeout();
    if (map_) {
        map_->setOwner(nullptr);
        map_->delegate.reset();
    }
}

void OstraLocationMap::prepare() {
    shouldShowPinAfterLocated = true;
    shouldFollowUserlocation = true;
    isLocated = false;
    const double w = bounds().width(), h = bounds().height();

    map_ = OstraGMap::create({0, 0, w, h});
    map_->setOwner(std::static_pointer_cast<OstraMapDelegate>(sharedAs<OstraLocationMap>()));
    map_->locateBtn()->setHidden(true);
    addSubview(map_);

    mapCover_ = ui::View::create(map_->frame());
    mapCover_->setBackgroundColor(gfx::Color::black());
    mapCover_->setAlpha(0.05);
    mapCover_->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    // In a view 320 by 200 the pin's frame starts at (144, 68), and 68 + 32 puts its bottom edge
    // at 100, half the height.
    pin_ = ui::ImageView::withImage(ui::imageNamed("map_pin.png"));
    // The pin's tip (its bottom centre) marks the view's centre.
    pin_->setFrame({(w - kPinSide) / 2, (h - kPinSide) / 2 - kPinSide / 2, kPinSide, kPinSide});
    map_->map()->userInteractionEnabled = false;

    backgroundButton_ = ui::Button::create(bounds());
    backgroundButton_->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    backgroundButton_->addTarget(sharedAs<OstraLocationMap>(), &OstraLocationMap::changeLocation,
                                 ui::ControlEventTouchUpInside);

    addLocationCover_ = ui::View::create(bounds());
    addLocationCover_->setBackgroundColor(gfx::Color::black());
    addLocationCover_->setAlpha(0.5);
    addLocationCover_->setHidden(true);
    addLocationBtn_ = ui::Button::create();
    addLocationBtn_->setImage(ui::imageNamed("map_add_location"));
    addLocationBtn_->setHidden(true);

    unknownLabel_ = ui::Label::create();
    unknownLabel_->setFont(gfx::Font::systemFontOfSize(13));
    unknownLabel_->textColor = ui::Color::white();
    unknownLabel_->textAlignment = gfx::TextAlignment::Center;
    unknownLabel_->setText(core::localized("LOCATION_UNKNOWN"));
    unknownLabel_->setHidden(true);

    // Later subviews lie on top: the transparent button covers map and pin, the veil covers that
    // button, and the add-location button and label come after the veil so that it does not darken
    // them.
    addSubview(mapCover_);
    addSubview(pin_);
    addSubview(backgroundButton_);
    addSubview(addLocationCover_);
    addSubview(addLocationBtn_);
    addSubview(unknownLabel_);
    onUpdate = [] {};
}

void OstraLocationMap::hideOverlays() { OstraProgressHUD::hideProgresssHUD(sharedAs<ui::View>()); }

void OstraLocationMap::startLocate() {
    RL_ASSERT_MAIN_THREAD();
    if (!isLocated) pin_->setHidden(true);
    hideOverlays();
    // The pin is hidden after a time-out as well, so timedOut_ is tested too; otherwise another
    // startLocate would lay the LOCATING overlay over the add-location state.
    if (shouldFollowUserlocation && pin_->isHidden() && !timedOut_) {
        OstraProgressHUD::showProgressHUD(sharedAs<ui::View>(),
                                          std::optional<std::string>(core::localized("LOCATING")));
        // A repeated start replaces the running timer, so at most one is pending and the wait
        // counts from the latest start.
        cancelTimeout();
        std::weak_ptr<OstraLocationMap> weak = sharedAs<OstraLocationMap>();
        timeout_ = core::RunLoop::main().postAfter(kLocateTimeout, [weak] {
            if (auto self = weak.lock()) {
                // The task has already run, so its number is dropped before anything can try to
                // cancel it.
                self->timeout_ = 0;
                self->locateTimedOut();
            }
        });
    }
    map_->showUserLocation(true);
}

void OstraLocationMap::stopLocate() {
    RL_ASSERT_MAIN_THREAD();
    cancelTimeout();
    hideOverlays();
    map_->showUserLocation(false);
}

// Besides stopping the timer this resets timeout_ to 0, which updateMapFailed reads as "not
// waiting".
void OstraLocationMap::cancelTimeout() {
    if (timeout_ != 0) core::RunLoop::main().cancel(timeout_);
    timeout_ = 0;
}

void OstraLocationMap::locateTimedOut() {
    RL_ASSERT_MAIN_THREAD();
    // A position that is already there, or one given by setCoordinate, is not covered by the veil.
    if (isLocated || !shouldFollowUserlocation) return;
    hideOverlays();
    // The add-location state, without stopping: the device is still asked.
    isLocated = true;
    timedOut_ = true;
    showAddLocationVeil();
    const double w = bounds().width(), h = bounds().height();
    // The line sits just above the button: in a view 200 high the button starts at 82, and the
    // label runs from 58 to 76.
    unknownLabel_->setFrame({10, (h - kAddButtonHeight) / 2 - 24, w - 20, 18});
    unknownLabel_->setHidden(false);
}

void OstraLocationMap::updateMapFailed() {
    RL_ASSERT_MAIN_THREAD();
    if (timeout_ == 0) return;  // not waiting for a first position
    cancelTimeout();
    locateTimedOut();
}

void OstraLocationMap::updateMapWithLocation(const std::shared_ptr<OstraGMapUserLocation>& userLocation) {
    RL_ASSERT_MAIN_THREAD();
    cancelTimeout();
    if (timedOut_) {
        // The fix that came after all takes the place of "no location known".
        timedOut_ = false;
        showAddBtn(false);
    }
    // After setCoordinate the map and the date stay as they are, yet the rest below still runs,
    // onUpdate included.
    if (shouldFollowUserlocation && userLocation) {
        locationUpdateDate = core::Date::now();
        map_->moveToCenter(userLocation->coordinate(), kSpanMeters);
    }
    isLocated = true;
    hideOverlays();
    if (shouldShowPinAfterLocated) pin_->setHidden(false);
    if (onUpdate) onUpdate();
}

// An invalid coordinate leaves following switched on and given_ unchanged; coord still reports
// nothing, because the pin is hidden.
void OstraLocationMap::setCoordinate(geo::Coordinate coordinate) {
    RL_ASSERT_MAIN_THREAD();
    if (!isValid(coordinate)) {
        showAddBtn(true);
        return;
    }
    isLocated = true;
    shouldFollowUserlocation = false;
    cancelTimeout();
    timedOut_ = false;
    hideOverlays();
    pin_->setHidden(false);
    given_ = coordinate;
    // The span starts at kSpanMeters and may widen up to kWidestSpanMeters to bring the nearest
    // city into view.
    map_->moveToCenter(coordinate,
                       static_cast<int>(std::lround(geo::spanShowingNearestCity(coordinate, kSpanMeters, kWidestSpanMeters))));
    locationUpdateDate = core::Date::now();
    showAddBtn(false);
}

// Rounding matters on a wide map: 100000 m across 320 points is about 312 m for each point. given_
// is used only while it lies less than one point from the tip, so once the map has moved away the
// coordinate is read from the screen.
geo::Coordinate OstraLocationMap::coord() const {
    if (!isLocated || pin_->isHidden()) return kOstraInvalidCoordinate;
    const gfx::Rect f = pin_->frame();
    const gfx::Point tip{f.x() + f.width() / 2, f.y() + f.height()};
    auto self = sharedAs<const ui::View>();
    // The tip still on the position given: that position exactly, not one
    // read back from the screen (a wide map would round it by many metres).
    if (isValid(given_)) {
        const gfx::Point at = map_->map()->convertCoordinateToPoint(given_, self);
        if (std::hypot(at.x - tip.x, at.y - tip.y) < 1) return given_;
    }
    return map_->map()->convertPointToCoordinate(tip, self);
}

// Showing also stops locating, unlike the time-out, which keeps asking the device. Hiding does not
// bring the pin back; updateMapWithLocation and setCoordinate do that themselves. The label goes
// either way, as it belongs to the time-out alone.
void OstraLocationMap::showAddBtn(bool show) {
    RL_ASSERT_MAIN_THREAD();
    unknownLabel_->setHidden(true);
    if (!show) {
        addLocationCover_->setHidden(true);
        addLocationBtn_->setHidden(true);
        return;
    }
    timedOut_ = false;
    stopLocate();
    isLocated = true;
    showAddLocationVeil();
}

// Frames are worked out at each showing, since prepare gives neither part an autoresizing mask.
void OstraLocationMap::showAddLocationVeil() {
    pin_->setHidden(true);
    const double w = bounds().width(), h = bounds().height();
    addLocationCover_->setFrame({0, 0, w, h});
    addLocationCover_->setHidden(false);
    addLocationBtn_->setFrame(
        {(w - kAddButtonWidth) / 2, (h - kAddButtonHeight) / 2, kAddButtonWidth, kAddButtonHeight});
    addLocationBtn_->setHidden(false);
}

void OstraLocationMap::setCustomPinImage(ui::ImagePtr image) {
    RL_ASSERT_MAIN_THREAD();
    if (!image) image = ui::imageNamed("map_pin.png");
    // Carried over to the new pin, because a pin that suddenly showed would make coord report a
    // position.
    const bool hidden = pin_->isHidden();
    pin_->removeFromSuperview();
    pin_ = ui::ImageView::withImage(image);
    const gfx::Size size = image ? gfx::Size{image->width(), image->height()} : gfx::Size{kPinSide, kPinSide};
    const double w = bounds().width(), h = bounds().height();
    // The bottom edge stays on the centre for any size: a picture 40 by 50 in a view 320 by 200
    // starts at (140, 50) and ends at 100.
    pin_->setFrame({(w - size.width) / 2, (h - size.height) / 2 - size.height / 2, size.width, size.height});
    pin_->setHidden(hidden);
    addSubview(pin_);
}
