#pragma once
// A photo wall row: up to three waypoint photos side by side. It opens
// nothing itself: a tap on a photo posts
// VNOTIFICATION_USER_LIKE_PHOTO_GALLERY_START (object the tapped waypoint,
// userInfo "filterkey" the list that owns the row) on the system centre, so
// through the listener hub only that list reacts. A place without a
// waypoint shows nothing and takes no taps.
//
// OstraPhotoWallCell has 95-point photos at x 15, 112.5 and 210 in its
// content view; OstraPhotoWallCell2, which the lists use, builds those and
// then its own 104-point photos at x 0, 108 and 216 on the row itself, above
// them: those are the ones it fills and listens to (the outlets name them).
//
// Main loop only. Make rows with create().
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui
class OstraWaypoint;

// Posted when a photo of a photo wall row was tapped.
inline constexpr const char* VNOTIFICATION_USER_LIKE_PHOTO_GALLERY_START =
    "VNOTIFICATION_USER_LIKE_PHOTO_GALLERY_START";

class OstraPhotoWallCell : public ui::TableViewCell {
public:
    static constexpr double kPhotoSide = 95;
    static constexpr std::array<double, 3> kPhotoX{15, 112.5, 210};

    using ui::TableViewCell::TableViewCell;
    static std::shared_ptr<OstraPhotoWallCell> create(const std::string& reuseIdentifier);
    std::string className() const override { return "OstraPhotoWallCell"; }

    // The photos and their buttons (the ones the row fills).
    std::array<std::shared_ptr<ui::ImageView>, 3> imageViews;
    std::array<std::shared_ptr<ui::Button>, 3> buttons;

    const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints() const { return waypoints_; }
    // Shows the first three; places without a waypoint are emptied and take no taps.
    void setWaypoints(std::vector<std::shared_ptr<OstraWaypoint>> waypoints);
    // The owning list, kept weakly; sent as the filter key, so give the same
    // pointer (of the same type) the list registers its filter with.
    template <class T>
    void setUserLikeViewController(const std::shared_ptr<T>& list) {
        std::weak_ptr<T> weak = list;
        owner_ = [weak] { return core::AnyObject(weak.lock()); };
    }

    void click1() { jumpToWaypoint(waypointAt(0)); }
    void click2() { jumpToWaypoint(waypointAt(1)); }
    void click3() { jumpToWaypoint(waypointAt(2)); }
    // Posts the notification with `waypoint` (which may be none).
    void jumpToWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint);

protected:
    // Makes three photos with their buttons of `side` at `x` in `parent`
    // and makes them the row's own.
    void buildPhotos(const std::shared_ptr<ui::View>& parent, double side, const std::array<double, 3>& x);
    void build();
    std::shared_ptr<OstraWaypoint> waypointAt(size_t index) const;

private:
    std::vector<std::shared_ptr<OstraWaypoint>> waypoints_;
    std::function<core::AnyObject()> owner_;
};

class OstraPhotoWallCell2 : public OstraPhotoWallCell {
public:
    static constexpr double kPhotoSide = 104;
    static constexpr std::array<double, 3> kPhotoX{0, 108, 216};

    using OstraPhotoWallCell::OstraPhotoWallCell;
    static std::shared_ptr<OstraPhotoWallCell2> create(const std::string& reuseIdentifier);
    std::string className() const override { return "OstraPhotoWallCell2"; }
};
