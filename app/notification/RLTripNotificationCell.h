#pragma once
// The row of a followed user's trip starting (type 8) or growing (type 9):
// the avatar, name and date, the action and the trip's name on one line,
// then either the one waypoint (its quoted note and its photo) or up to
// three photos of the waypoints added, with a badge counting them from 4.
// Built as the nib "RLTripNotificationCell"; redrawn by drawCell each time
// the factory hands it out. Main loop only.
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class OstraNotificationInfo;

class RLTripNotificationCell : public ui::TableViewCell {
public:
    static constexpr const char* kClassName = "RLTripNotificationCell";
    static constexpr double kTripNameRight = 310;
    static constexpr double kPhotoStride = 68;
    static constexpr double kBadgeRight = 202;

    using ui::TableViewCell::TableViewCell;
    std::string className() const override { return kClassName; }
    // The last top-level object of the nib (registered on first use).
    static std::shared_ptr<RLTripNotificationCell> create();
    static void registerNib();
    static std::string reuseIdentifier() { return kClassName; }
    // 140 with several waypoints; else 59, plus the note's height + 10 and
    // 135 for a photo when the notification has a waypoint.
    static double heightForNotification(const OstraNotificationInfo& notification);

    std::shared_ptr<OstraNotificationInfo> notification;
    void drawCell();

    std::shared_ptr<ui::ImageView> avatarView;
    std::shared_ptr<ui::Label> usernameLabel;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::Label> tripnameLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::View> singlePhotoContainer;
    std::shared_ptr<ui::ImageView> singlePhotoView;
    std::shared_ptr<ui::View> multiplePhotosContainer;
    std::shared_ptr<ui::ImageView> multiplePhoto1;
    std::shared_ptr<ui::ImageView> multiplePhoto2;
    std::shared_ptr<ui::ImageView> multiplePhoto3;
    std::shared_ptr<ui::View> updatedWaypointCountBackground;
    std::shared_ptr<ui::Label> updatedWaypointCountLabel;

private:
    void drawSingle();
    void drawMultiple();
};
