#pragma once
// The views of the tablet trip page: its table header (owner, name, dates,
// counters over a 260-point map that expands to the page's height), the
// date row that opens each day (88 high) and the waypoint rows in three
// kinds (photo and text, photo only, text only) with their like, comment
// and share buttons over a dashed place strip.
//
// Row sizes: a photo fits a 692-point square (aspect fit, sides rounded
// down; no photo answers the whole square); the row's container is the
// larger of 380 and the photo's width. Heights (rounded down; L = 0 with a
// place text, -41 without): photo and text = photo + 232 + (text - 28) + L
// with the text in 18-point type at the photo's width; photo only = photo +
// 193 + L; text only = text + 180 + L with the text in 36-point type 692
// wide. Texts are measured tightly with 5 points of padding.
//
// Rows listen for VNOTIFICATION_WAYPOINT_COMMENTS_COUNT_CHANGED and redraw
// their buttons only when its object is their own waypoint (the same
// object). Their buttons call the page's onLikeWaypoint / onCommentWaypoint
// / onShareWaypoint with the button.
//
// Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "app/shell/RLTableViewCell.h"
#include "platform/core/Date.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

class OstraTrip;
class OstraWaypoint;
namespace core {
struct Notification;
}
namespace ui {
class Button;
class ImageView;
class Label;
}

inline constexpr const char* VNOTIFICATION_WAYPOINT_COMMENTS_COUNT_CHANGED = "VNOTIFICATION_WAYPOINT_COMMENTS_COUNT_CHANGED";

class RLPadTripInfoHeader : public ui::View {
public:
    static constexpr double kMapHeight = 260;
    static constexpr double kInfoHeight = 200;
    explicit RLPadTripInfoHeader(const ui::Rect& frame) : ui::View(frame) {}
    static std::shared_ptr<RLPadTripInfoHeader> create(double width);
    std::string className() const override { return "RLPadTripInfoHeader"; }

    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<ui::View> mapContainerView, mapEmbedView, mapCover, mapShadow;
    std::shared_ptr<ui::Button> expandButton, editButton;
    std::shared_ptr<ui::View> avatarBorderView, userNameContainerView, tripInfoContainerView;
    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> userNameLabel, tripNameLabel, tripStartDateLabel, tripDurationLabel, tripMileageLabel,
        tripViewCountLabel, tripFavoriteCountLabel;

    void setTrip(const std::shared_ptr<OstraTrip>& value) { trip = value; }
    // Hidden while the trip has no owner (known by its id only).
    void updateUI();
    void layoutUI();
    // The replay's view fills the map area.
    void addMapView(const std::shared_ptr<ui::View>& mapView);
    // Run inside the page's animation: the map area alone takes the
    // superview's height, or goes back to 260 points.
    void expandingMapView();
    void foldingMapView();
    bool isExpanded() const { return expanded_; }

private:
    bool showsEditButton() const;
    bool expanded_ = false;
};

// Row 0 of a day: its number and date.
struct RLPadTripDateRow {
    long long dayIndex = 0;
    std::optional<core::Date> date;
};

class RLPadTripDateCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPadTripDateCell";
    static constexpr double kHeight = 88;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static double height() { return kHeight; }
    static void registerNib(double width);

    std::shared_ptr<ui::Label> dateLabel;
    // "<TRIP_DAY_ORDINAL of the day> - yyyy.MM.dd".
    static std::string textFor(const RLPadTripDateRow& row);
    void updateUI() override;
};

// The dashed place strip under a waypoint's text.
class RLPadTripWaypointLocationContainerView : public ui::View {
public:
    explicit RLPadTripWaypointLocationContainerView(const ui::Rect& frame) : ui::View(frame) {}
    std::string className() const override { return "RLPadTripWaypointLocationContainerView"; }
    void drawRect(gfx::Canvas& canvas, const ui::Rect& rect) override;
};

class RLPadTripWaypointCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPadTripWaypointCell";
    static constexpr double kPhotoBox = 692;
    static constexpr double kMinContainerWidth = 380;
    static constexpr double kNoLocationChange = -41;
    static constexpr double kMinButtonWidth = 66;
    using RLTableViewCell::RLTableViewCell;
    ~RLPadTripWaypointCell() override;
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> waypointImageView;
    std::shared_ptr<ui::Label> waypointTextLabel;
    std::shared_ptr<RLPadTripWaypointLocationContainerView> locationContainerView;
    std::shared_ptr<ui::Label> locationLabel, timeLabel;
    std::shared_ptr<ui::View> actionContainerView;
    std::shared_ptr<ui::Button> likeButton, commentButton, shareButton;

    std::shared_ptr<OstraWaypoint> waypoint() const;
    // The row class's name for a waypoint (photo and text, photo only, else text).
    static std::string cellClassWithData(const std::shared_ptr<OstraWaypoint>& waypoint);
    // The row height of the class cellClassWithData picks.
    static double heightWithData(const std::shared_ptr<OstraWaypoint>& waypoint);
    static gfx::Size photoSize(const std::shared_ptr<OstraWaypoint>& waypoint);
    // The tight height of `text` in the system font of `size`, `width` wide.
    static double textHeight(const std::string& text, double size, double width);
    // The three row nibs, for a table `width` wide.
    static void registerNibs(double width);

    void awakeFromNib() override;
    void updateCommentsCount(const core::Notification& notification);
    void updateUI() override;
    void updateUIButton();
    void layoutUI() override;
    void layoutSubviews() override;
    void layoutUIButton();
    void resizeActionButton(const std::shared_ptr<ui::Button>& button);
    // The note's type size of this row kind.
    virtual double textFontSize() const { return 18; }
};

class RLPadTripWaypointImageCell : public RLPadTripWaypointCell {
public:
    static constexpr const char* kClassName = "RLPadTripWaypointImageCell";
    using RLPadTripWaypointCell::RLPadTripWaypointCell;
    std::string className() const override { return kClassName; }
    void layoutUI() override;
};

class RLPadTripWaypointTextCell : public RLPadTripWaypointCell {
public:
    static constexpr const char* kClassName = "RLPadTripWaypointTextCell";
    using RLPadTripWaypointCell::RLPadTripWaypointCell;
    std::string className() const override { return kClassName; }
    void layoutUI() override;
    double textFontSize() const override { return 36; }
};
