#pragma once
// One editors' choice photo: the waypoint comments screen (unchanged list,
// requests and actions) under a strip naming the photo's author and trip
// ("AT " + trip + " ON_THE_WAY"), titled "FEATURED_PHOTOS_EDITOR_CHOICE"
// at every appearance. A tap on the photo opens the trip page at this
// waypoint; the strip's info control opens the trip at its start, its
// avatar the author's profile (both by class name).
//
// Opening: initWithDefaultView then setWaypoint, or by class name
// ("RLFeaturedWaypointViewController") with "waypoint" or "data" (a
// waypoint; any other value is kept and shows nothing).
//
// Main loop only.
#include <memory>

#include "app/feed/OstraCommentsViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class RLFeaturedWaypointHeader : public ui::View {
public:
    static constexpr double kHeight = 61;
    using ui::View::View;
    std::string className() const override { return "RLFeaturedWaypointHeader"; }
    // The strip, its actions aimed at `owner`.
    static std::shared_ptr<RLFeaturedWaypointHeader> create(const std::shared_ptr<ui::ViewController>& owner);

    std::shared_ptr<OstraWaypoint> wayPoint;
    std::shared_ptr<ui::ImageView> imgAvatar;
    std::shared_ptr<ui::Label> lblName;
    std::shared_ptr<ui::Label> lblTripName;
    std::shared_ptr<ui::Button> infoButton;
    std::weak_ptr<ui::ViewController> viewController;

    void setWayPoint(std::shared_ptr<OstraWaypoint> waypoint);
    // An empty trip name leaves the trip line as it was.
    void updateUI();
    void onAvatar();
    // A waypoint as sender scrolls the trip page to the strip's waypoint.
    void onInfoView(const std::shared_ptr<OstraWaypoint>& sender);
};

class RLFeaturedWaypointViewController : public OstraCommentsViewController {
public:
    static constexpr const char* kClassName = "RLFeaturedWaypointViewController";
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLFeaturedWaypointViewController> initWithDefaultView();
    static std::shared_ptr<RLFeaturedWaypointViewController> create() { return initWithDefaultView(); }
    static void registerClass();

    std::shared_ptr<RLFeaturedWaypointHeader> header;
    ui::Value data;
    void setData(const ui::Value& value);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
