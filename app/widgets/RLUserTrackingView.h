#pragma once
// The button of the offline route map that cycles the map's user-tracking
// mode: none -> follow -> follow with heading (with a compass, else back to
// none) -> none. While the map follows the user without a position fix, the
// button turns into a spinner on a dark background; when a fix arrives it
// turns back. It observes the map's tracking mode and its user location's
// fix, so changes made by the map itself (a drag stops following) show too.
//
// States: 0 searching (spinner), 1 button for none and follow, 2 button for
// follow with heading; it starts at 1. A change of state shrinks the button
// and spinner to nothing and grows them back (0.25 s each way), swapping
// what shows in between.
//
// The map view is not kept; observations end when the view gets another
// map view and when it is destroyed. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/geo/Listeners.h"
#include "platform/ui/View.h"

namespace geo {
class TileMapView;
class UserLocation;
}  // namespace geo
namespace ui {
class ActivityIndicator;
class Button;
class Control;
class ImageView;
}  // namespace ui

class RLUserTrackingView : public ui::View {
public:
    explicit RLUserTrackingView(const gfx::Rect& frame);
    ~RLUserTrackingView() override;
    // 66 x 50 at the origin, clear, observing `mapView`.
    static std::shared_ptr<RLUserTrackingView> initWithMapView(const std::shared_ptr<geo::TileMapView>& mapView);
    // As an interface file makes it: the parts, no map view yet.
    static std::shared_ptr<RLUserTrackingView> initWithCoder(const gfx::Rect& frame);
    std::string className() const override { return "RLUserTrackingView"; }

    std::shared_ptr<geo::TileMapView> mapView() const { return mapView_.lock(); }
    // A different map view: observes it instead of the old one.
    void setMapView(const std::shared_ptr<geo::TileMapView>& mapView);

    // The tap on the control or the button.
    void changeMode(const std::shared_ptr<ui::Control>& sender);
    void updateAppearance();
    void updateActionButtonImage();
    // "none", "follow" or "follow with heading".
    std::string currentUserTrackingMode() const;

    // Set when a tap starts following; the map screen clears it after the
    // next move and fits the map to its markers and the user.
    bool shouldAdjustZoomLevelAfterMove() const { return shouldAdjustZoomLevelAfterMove_; }
    void setShouldAdjustZoomLevelAfterMove(bool adjust) { shouldAdjustZoomLevelAfterMove_ = adjust; }

    int state() const { return state_; }
    const std::shared_ptr<ui::Control>& bgControl() const { return bgControl_; }
    const std::shared_ptr<ui::View>& bgContainerView() const { return bgContainerView_; }
    const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
    const std::shared_ptr<ui::Button>& actionButton() const { return actionButton_; }
    const std::shared_ptr<ui::ActivityIndicator>& activityView() const { return activityView_; }

private:
    void build();
    void stopObserving();
    // Shrinks button and spinner, runs `between`, grows them back.
    void shrinkAndGrow(std::function<void()> between);

    std::weak_ptr<geo::TileMapView> mapView_;
    std::weak_ptr<geo::UserLocation> observedLocation_;
    geo::ListenerToken modeToken_;
    geo::ListenerToken locationToken_;
    std::shared_ptr<ui::Control> bgControl_;
    std::shared_ptr<ui::View> bgContainerView_;
    std::shared_ptr<ui::ImageView> backgroundImageView_;
    std::shared_ptr<ui::Button> actionButton_;
    std::shared_ptr<ui::ActivityIndicator> activityView_;
    int state_ = 1;
    bool shouldAdjustZoomLevelAfterMove_ = false;
};
