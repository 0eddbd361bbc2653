#pragma once
// The row of one waypoint of the current trip in the phone trip editor: a
// square photo on the left (none for a text), the text, the time, the place
// and the upload state (an icon that turns while the waypoint uploads, a
// thin bar under the photo, a mark once it is uploaded). A text shows what
// fits of it: three lines without a place, two with one, the time and the
// place following under the text. A tap on the photo opens it full screen.
// Main loop only.
#include <memory>

#include "platform/ui/TableViewCell.h"

class OstraLabel;
class OstraTimeLabel;
class OstraWaypoint;
class RLLocationLabel;
class RLProgressBar;
namespace ui {
class Button;
class ImageView;
}  // namespace ui

class OstraWaypointEditingCell : public ui::TableViewCell {
public:
    static constexpr double kCardHeight = 92;
    // The most the text takes above the time when there is a place (two lines).
    static constexpr double kTextWithPlaceHeight = 36;

    OstraWaypointEditingCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    // initWithStyle:reuseIdentifier: the cell with its parts.
    static std::shared_ptr<OstraWaypointEditingCell> create(const std::string& reuseIdentifier);
    std::string className() const override { return "OstraWaypointEditingCell"; }

    // Keeps the waypoint and lays the row out.
    void setWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint);
    const std::shared_ptr<OstraWaypoint>& waypoint() const { return waypoint_; }
    void setUploadProgress(float progress);
    // An extra view at the card's right edge (x 287), centred on it.
    void showView(const std::shared_ptr<ui::View>& view);
    void clickPhoto();
    void renderPoiViewAtX(double x, double y, double width);
    // 106 with a bottom bar, 92 without.
    static double heightWithBottombar(bool withBottomBar) { return withBottomBar ? 106 : 92; }

    std::shared_ptr<ui::View> background;
    std::shared_ptr<OstraLabel> content;
    std::shared_ptr<OstraTimeLabel> timeLabel;
    std::shared_ptr<ui::ImageView> photo;
    std::shared_ptr<ui::ImageView> syncIdentifier;
    std::shared_ptr<RLProgressBar> syncBar;
    std::shared_ptr<ui::Button> photoButton;
    std::shared_ptr<ui::View> accessoryView_;
    std::shared_ptr<RLLocationLabel> poiView;
    std::shared_ptr<ui::ImageView> shadow;

private:
    void build();
    std::shared_ptr<OstraWaypoint> waypoint_;
};
