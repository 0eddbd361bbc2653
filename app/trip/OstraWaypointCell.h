#pragma once
// A waypoint row of the trip page: a white card with the waypoint's photo
// (centred, at its display size, tappable), its text, its time in its own
// zone and its place, like and comment counters floating over the photo, and
// under the card a strip that continues the trip's time line.
//
// Heights (heightForWaypoint): with a photo, photo height + text height + 4
// (-3 without text) + 63; without one, text height + 73 (the text measured
// in the system font of 14 at 270 wide).
//
// A waypoint not yet uploaded (remote id 0) shows no counters and its card
// opens nothing. In local preview mode (the current trip's preview) nothing
// is sent or opened, and a photo held on the device sets the waypoint's
// display size to half the picture's.
//
// Taps: the like counter likes or unlikes (a failure toasts
// ERROR_NETWORK_FAIL), the comment counter and the card open the waypoint's
// comments ("OstraCommentsViewController", keys "waypoint" and
// "showCommentsAtBegining", by class name), the place shows the waypoint's
// location, the photo starts the page's photo browser in gallery mode.
//
// Make it with create(). Main loop only.
#include <memory>
#include <string>

#include "app/feed/OstraLikeCommentView.h"
#include "app/net/OstraLikeWaypointBusinessRequest.h"
#include "app/widgets/OstraImageLabel.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui
class OstraLabel;
class OstraPhotoView;
class OstraWaypoint;
class RLLocationLabel;

class OstraWaypointCell : public ui::TableViewCell,
                          public OstraImageLabelDelegate,
                          public OstraLikeWaypointBusinessRequestDelegate,
                          public OstraLikeCommentViewDelegate {
public:
    static constexpr double kWidth = 320;
    static constexpr double kTextWidth = 270;
    static constexpr double kShadowHeight = 18;

    OstraWaypointCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~OstraWaypointCell() override;
    // Built (initWithStyle).
    static std::shared_ptr<OstraWaypointCell> create(const std::string& reuseIdentifier);
    std::string className() const override { return "OstraWaypointCell"; }

    static double heightForWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint);
    // The text's height in the row's font at 270 wide (0 for none).
    static double textHeight(const std::string& text);

    const std::shared_ptr<OstraWaypoint>& waypoint() const { return waypoint_; }
    // Lays the row out for the waypoint.
    void setWaypoint(std::shared_ptr<OstraWaypoint> waypoint);
    // Shows or hides the time-line strip under the card.
    void hasTimeLine(bool show);
    bool localPreviewMode() const { return localPreviewMode_; }
    void setLocalPreviewMode(bool mode) { localPreviewMode_ = mode; }
    void setClickPhotoGoToGalleryMode(bool mode);
    // The counters from the waypoint, placed over the photo's bottom right.
    void renderFloatButton();

    // Taps.
    void showLocationOnMap();
    void commentButtonClicked() override;
    void commentButtonClicked2();
    void likeButtonClicked() override;
    void imageLabelClicked(OstraImageLabel& label) override;
    void likeWaypointBusinessRequestFinished(std::shared_ptr<OstraLikeWaypointBusinessRequest> request,
                                             bool succeed) override;

    // The parts (for the page and tests).
    const std::shared_ptr<ui::View>& card() const { return backgroundView_; }
    const std::shared_ptr<OstraLabel>& label() const { return label_; }
    const std::shared_ptr<OstraPhotoView>& photo() const { return photo_; }
    const std::shared_ptr<ui::ImageView>& photoCover() const { return photoCover_; }
    const std::shared_ptr<RLLocationLabel>& locationLabel() const { return locationLabel_; }
    const std::shared_ptr<ui::Button>& locationLabelButton() const { return locationLabelButton_; }
    const std::shared_ptr<OstraTimeLabel>& dateLabel() const { return dateLabel_; }
    const std::shared_ptr<ui::Button>& hiddenButton() const { return hiddenButton_; }
    const std::shared_ptr<ui::ImageView>& shadow() const { return shadow_; }
    const std::shared_ptr<OstraLikeCommentView>& likeCommentView() const { return likeCommentView_; }
    const std::shared_ptr<ui::View>& shadowBar() const { return shadowBar_; }

private:
    void initWithStyle();
    void openComments(bool commentsFirst);

    std::shared_ptr<OstraWaypoint> waypoint_;
    std::shared_ptr<ui::View> backgroundView_;
    std::shared_ptr<OstraLabel> label_;
    std::shared_ptr<OstraPhotoView> photo_;
    std::shared_ptr<ui::ImageView> photoCover_;
    std::shared_ptr<RLLocationLabel> locationLabel_;
    std::shared_ptr<ui::Button> locationLabelButton_;
    std::shared_ptr<OstraTimeLabel> dateLabel_;
    std::shared_ptr<ui::Button> hiddenButton_;
    std::shared_ptr<ui::ImageView> shadow_;
    std::shared_ptr<OstraLikeCommentView> likeCommentView_;
    std::shared_ptr<OstraLikeWaypointBusinessRequest> likeWaypointBR_;
    std::shared_ptr<ui::View> shadowBar_;
    bool localPreviewMode_ = false;
    bool clickPhotoGoToGalleryMode_ = false;
};
