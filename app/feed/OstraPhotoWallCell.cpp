/*
 * Builds rows of three tappable photos and turns a tap into a notification. Each create() makes
 * the cell and then its views, and setWaypoints, which uses the outlets unchecked, may only follow
 * that. A tap runs click1 to click3, which look up the waypoint at that moment in the list
 * setWaypoints stored, and jumpToWaypoint posts it together with the owning list.
 */
#include "app/feed/OstraPhotoWallCell.h"

#include "app/category/UIImage+NoCache.h"
#include "app/model/OstraWaypoint.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

std::shared_ptr<OstraPhotoWallCell> OstraPhotoWallCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<OstraPhotoWallCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    // Building waits until the shared pointer exists, because buildPhotos asks the cell for one to
    // itself and a constructor could not supply it.
    cell->build();
    cell->buildPhotos(cell->contentView(), kPhotoSide, kPhotoX);
    return cell;
}

std::shared_ptr<OstraPhotoWallCell2> OstraPhotoWallCell2::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<OstraPhotoWallCell2>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->build();
    cell->buildPhotos(cell->contentView(), OstraPhotoWallCell::kPhotoSide, OstraPhotoWallCell::kPhotoX);
    // Must come second: each call overwrites imageViews and buttons, so the last set built is the
    // one that gets filled. The first set stays in the content view without pictures, its buttons
    // still switched off.
    cell->buildPhotos(cell, kPhotoSide, kPhotoX);
    return cell;
}

void OstraPhotoWallCell::build() {
    setBackgroundColor(gfx::Color::clear());
    selectionStyle = ui::TableViewCellSelectionStyle::None;
}

void OstraPhotoWallCell::buildPhotos(const std::shared_ptr<ui::View>& parent, double side,
                                     const std::array<double, 3>& x) {
    auto cover = NoCache::imageNamedWithoutCache("photo_tap_cover.png");
    auto self = sharedAs<OstraPhotoWallCell>();
    // The order ties button i to the method that opens waypoint i.
    void (OstraPhotoWallCell::*const clicks[3])() = {&OstraPhotoWallCell::click1, &OstraPhotoWallCell::click2,
                                                     &OstraPhotoWallCell::click3};
    for (size_t i = 0; i < 3; ++i) {
        const ui::Rect frame(x[i], 0, side, side);
        auto photo = ui::ImageView::create(frame);
        photo->setClipsToBounds(true);
        photo->setContentMode(ui::ContentMode::ScaleAspectFill);
        auto button = ui::Button::create(frame);
        button->setImage(cover, ui::ControlStateHighlighted);
        button->accessibilityLabel = "photo " + std::to_string(i + 1);
        // Off until setWaypoints finds a waypoint for this place.
        button->userInteractionEnabled = false;
        button->addTarget(self, clicks[i], ui::ControlEventTouchUpInside);
        parent->addSubview(photo);
        parent->addSubview(button);
        imageViews[i] = photo;
        buttons[i] = button;
    }
}

// With two waypoints, index 2 gives null instead of reading past the end.
std::shared_ptr<OstraWaypoint> OstraPhotoWallCell::waypointAt(size_t index) const {
    return index < waypoints_.size() ? waypoints_[index] : nullptr;
}

void OstraPhotoWallCell::setWaypoints(std::vector<std::shared_ptr<OstraWaypoint>> waypoints) {
    RL_ASSERT_MAIN_THREAD();
    waypoints_ = std::move(waypoints);
    // All three places are reset before any is filled, so a reused row given two waypoints keeps
    // nothing in its third. The cancel stops a download for the earlier waypoint from arriving
    // late.
    for (size_t i = 0; i < 3; ++i) {
        ZQNetworking::cancelImageRequestOperation(imageViews[i]);
        imageViews[i]->setImage(nullptr);
        buttons[i]->userInteractionEnabled = false;
    }
    auto placeholder = NoCache::imageNamedWithoutCache("place_holder_big.png");
    for (size_t i = 0; i < 3 && i < waypoints_.size(); ++i) {
        const auto& waypoint = waypoints_[i];
        if (!waypoint) continue;
        if (waypoint->image_s)
            ZQNetworking::setImageWithURL(imageViews[i], waypoint->image_s->absoluteString(), placeholder);
        else
            imageViews[i]->setImage(placeholder);
        buttons[i]->userInteractionEnabled = true;
    }
}

void OstraPhotoWallCell::jumpToWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) {
    RL_ASSERT_MAIN_THREAD();
    core::UserInfo info;
    // owner_ is an empty function until setUserLikeViewController is called, and calling it then
    // would throw; such a row sends an empty key.
    info.setObject("filterkey", owner_ ? owner_() : core::AnyObject());
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_USER_LIKE_PHOTO_GALLERY_START,
                                                    core::AnyObject(waypoint), info);
}
