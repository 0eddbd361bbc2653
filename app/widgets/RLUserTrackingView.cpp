/*
 * Keeps a button and a spinner in step with the map's tracking mode and position fix. Taps, mode
 * changes and location changes all end in updateAppearance, which reads the map afresh and
 * compares the look it needs with state_. The parts are swapped in the middle of shrinkAndGrow,
 * while they are tiny. Listeners and animations hold weak references, so they do not keep the view
 * alive. build has to run before a map is set, because the updates use the parts it creates.
 */
#include "app/widgets/RLUserTrackingView.h"

#include "platform/geo/TileMapView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/core/ThreadCheck.h"

namespace {

constexpr double kHalfPulse = 0.25;
// Not quite zero, so the transform keeps an inverse; the 46-point button shrinks to 0.46 points.
constexpr double kShrunk = 0.01;

}  // namespace

// No parts are made here: build needs a shared pointer to this view, which does not exist during
// construction, so the two factories call build afterwards.
RLUserTrackingView::RLUserTrackingView(const gfx::Rect& frame) : ui::View(frame) {}

RLUserTrackingView::~RLUserTrackingView() { stopObserving(); }

std::shared_ptr<RLUserTrackingView> RLUserTrackingView::initWithMapView(
    const std::shared_ptr<geo::TileMapView>& mapView) {
    auto view = std::make_shared<RLUserTrackingView>(gfx::Rect{0, 0, 66, 50});
    view->setBackgroundColor(gfx::Color::clear());
    view->build();
    view->setMapView(mapView);
    return view;
}

std::shared_ptr<RLUserTrackingView> RLUserTrackingView::initWithCoder(const gfx::Rect& frame) {
    auto view = std::make_shared<RLUserTrackingView>(frame);
    view->build();
    return view;
}

// The 46 x 30 container sits centred in the 66 x 50 control: (66 - 46) / 2 = 10 and (50 - 30) / 2
// = 10, which leaves a 10-point margin on each side.
void RLUserTrackingView::build() {
    auto self = sharedAs<RLUserTrackingView>();
    bgControl_ = ui::Control::create({0, 0, 66, 50});
    bgControl_->addTarget(self, &RLUserTrackingView::changeMode, ui::ControlEventTouchUpInside);
    addSubview(bgControl_);

    bgContainerView_ = ui::View::create({10, 10, 46, 30});
    bgContainerView_->setBackgroundColor(gfx::Color::clear());
    bgContainerView_->userInteractionEnabled = false;
    bgControl_->addSubview(bgContainerView_);

    backgroundImageView_ = ui::ImageView::withImage(ui::imageNamed("user_tracking_bg"));
    backgroundImageView_->setContentMode(ui::ContentMode::Center);
    backgroundImageView_->setFrame({0, 0, 46, 30});
    backgroundImageView_->userInteractionEnabled = false;
    // Hidden to match the starting state_ of 1; updateAppearance shows it together with the
    // spinner.
    backgroundImageView_->setHidden(true);
    bgContainerView_->addSubview(backgroundImageView_);

    actionButton_ = ui::Button::create({0, 0, 46, 30});
    actionButton_->addTarget(self, &RLUserTrackingView::changeMode, ui::ControlEventTouchUpInside);
    bgContainerView_->addSubview(actionButton_);

    activityView_ = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::White);
    activityView_->setHidesWhenStopped(true);
    activityView_->userInteractionEnabled = false;
    activityView_->sizeToFit();
    // The centre is given in the container's own coordinates, so bounds are used rather than the
    // frame: 46 / 2 = 23 and 30 / 2 = 15.
    const gfx::Rect holder = bgContainerView_->bounds();
    activityView_->setCenter({holder.size.width / 2, holder.size.height / 2});
    bgContainerView_->addSubview(activityView_);
    updateActionButtonImage();
}

// Each token goes back to the object that issued it, if that object still lives; this is why the
// location is remembered apart from the map. Clearing the tokens makes a second call do nothing.
void RLUserTrackingView::stopObserving() {
    if (auto map = mapView_.lock(); map && modeToken_) map->removeUserTrackingModeListener(modeToken_);
    if (auto location = observedLocation_.lock(); location && locationToken_)
        location->removeLocationListener(locationToken_);
    modeToken_ = {};
    locationToken_ = {};
    observedLocation_.reset();
}

void RLUserTrackingView::setMapView(const std::shared_ptr<geo::TileMapView>& mapView) {
    RL_ASSERT_MAIN_THREAD();
    if (mapView == mapView_.lock()) return;
    // This must come before mapView_ is replaced, because stopObserving finds the old map through
    // it.
    stopObserving();
    mapView_ = mapView;
    if (mapView) {
        std::weak_ptr<RLUserTrackingView> weak = sharedAs<RLUserTrackingView>();
        modeToken_ = mapView->addUserTrackingModeListener([weak](geo::UserTrackingMode) {
            if (auto self = weak.lock()) self->updateAppearance();
        });
        if (const auto& location = mapView->userLocation()) {
            observedLocation_ = location;
            locationToken_ = location->addLocationListener([weak] {
                if (auto self = weak.lock()) self->updateAppearance();
            });
        }
    }
    updateAppearance();
}

void RLUserTrackingView::changeMode(const std::shared_ptr<ui::Control>&) {
    RL_ASSERT_MAIN_THREAD();
    auto map = mapView();
    // Without a map there is no mode to change, so a tap only refreshes the look.
    if (!map) return updateAppearance();
    switch (map->userTrackingMode()) {
    case geo::UserTrackingMode::Follow:
        shouldAdjustZoomLevelAfterMove_ = true;
        map->setUserTrackingMode(map->headingAvailable() ? geo::UserTrackingMode::FollowWithHeading
                                                         : geo::UserTrackingMode::None);
        break;
    case geo::UserTrackingMode::FollowWithHeading:
        map->setUserTrackingMode(geo::UserTrackingMode::None);
        break;
    case geo::UserTrackingMode::None:
        // Set before the mode, so code that runs in response to the mode change already finds the
        // flag.
        shouldAdjustZoomLevelAfterMove_ = true;
        map->setUserTrackingMode(geo::UserTrackingMode::Follow);
        // None and follow share state 1, so with a fix updateAppearance would only exchange the
        // image; this call gives the tap its animation.
        shrinkAndGrow(nullptr);
        break;
    }
    updateAppearance();
}

void RLUserTrackingView::updateAppearance() {
    auto map = mapView();
    const auto mode = map ? map->userTrackingMode() : geo::UserTrackingMode::None;
    const auto location = map && map->userLocation() ? map->userLocation()->location() : std::nullopt;
    // A coordinate of exactly 0, 0 counts as no fix, just like a missing location.
    const bool noFix = !location || (location->coordinate.latitude == 0 && location->coordinate.longitude == 0);
    std::weak_ptr<RLUserTrackingView> weak = sharedAs<RLUserTrackingView>();

    if (mode != geo::UserTrackingMode::None && noFix) {
        updateActionButtonImage();
        shrinkAndGrow([weak] {
            auto self = weak.lock();
            if (!self) return;
            self->actionButton_->setHidden(true);
            self->backgroundImageView_->setHidden(false);
            self->activityView_->startAnimating();
            // Chosen again here because the mode may have changed while the parts were shrinking.
            self->updateActionButtonImage();
        });
        state_ = 0;
        return;
    }
    // A missing fix does not matter in mode None, which ends here with target 1. From state_ 1,
    // follow with a fix also gives 1 and only exchanges the image, while follow with heading gives
    // 2 and animates.
    const int target = mode == geo::UserTrackingMode::FollowWithHeading ? 2 : 1;
    if (state_ == target) return updateActionButtonImage();
    shrinkAndGrow([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->updateActionButtonImage();
        self->actionButton_->setHidden(false);
        self->backgroundImageView_->setHidden(true);
        self->activityView_->stopAnimating();
    });
    // Stored without waiting for the swap, so a later update with the same target takes the short
    // return above instead of starting another animation.
    state_ = target;
}

void RLUserTrackingView::updateActionButtonImage() {
    auto map = mapView();
    const auto mode = map ? map->userTrackingMode() : geo::UserTrackingMode::None;
    const char* name = "user_tracking_none";
    if (mode == geo::UserTrackingMode::Follow) name = "user_tracking_following";
    if (mode == geo::UserTrackingMode::FollowWithHeading) name = "user_tracking_headfollowing";
    actionButton_->setBackgroundImage(ui::imageNamed(name), ui::ControlStateNormal);
    // Each mode needs a pair of images, for example user_tracking_following and
    // user_tracking_following_hl.
    actionButton_->setBackgroundImage(ui::imageNamed(std::string(name) + "_hl"), ui::ControlStateHighlighted);
}

std::string RLUserTrackingView::currentUserTrackingMode() const {
    auto map = mapView();
    // A missing map is read as None and therefore gives "none".
    switch (map ? map->userTrackingMode() : geo::UserTrackingMode::None) {
    case geo::UserTrackingMode::Follow:
        return "follow";
    case geo::UserTrackingMode::FollowWithHeading:
        return "follow with heading";
    case geo::UserTrackingMode::None:
        break;
    }
    return "none";
}

void RLUserTrackingView::shrinkAndGrow(std::function<void()> between) {
    std::weak_ptr<ui::Button> button = actionButton_;
    std::weak_ptr<ui::ActivityIndicator> spinner = activityView_;
    // Both parts get the same scale because the swap decides halfway which of them shows.
    auto setScale = [button, spinner](double scale) {
        const auto t = gfx::AffineTransform::scale(scale, scale);
        if (auto b = button.lock()) b->setTransform(t);
        if (auto s = spinner.lock()) s->setTransform(t);
    };
    // The second half starts from the completion of the first, so the swap falls between them. The
    // bool is ignored: whatever its value, the parts must grow back or they would stay at scale
    // 0.01. An empty `between` simply gives a shrink and a grow.
    ui::View::animate(
        kHalfPulse, 0, ui::AnimationOptionBeginFromCurrentState, [setScale] { setScale(kShrunk); },
        [setScale, between = std::move(between)](bool) {
            if (between) between();
            ui::View::animate(kHalfPulse, [setScale] { setScale(1); });
        });
}
