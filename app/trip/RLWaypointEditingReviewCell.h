#pragma once
// The row of one tip among the waypoints of a day in the phone trip editor:
// the tip's text (at most 3 lines), its star rating, its place pill (at most
// 125 wide) and its upload mark (turning "syncing.png" while it uploads,
// none while it waits, "synced.png" once uploaded), with the time-line bar
// to the next row. Always 130 high. Built in code (the scene's prototype
// "RLWaypointEditingReviewCell"). Main loop only.
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class HXFloatRatingView;
class RLLocationLabel;
class RLReview;

class RLWaypointEditingReviewCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "RLWaypointEditingReviewCell";
    static constexpr double kHeight = 130;
    static constexpr double kPOIMaxWidth = 125;
    static constexpr int kContentLines = 3;

    RLWaypointEditingReviewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    // initWithStyle:reuseIdentifier: the cell with its parts, then awakeFromNib.
    static std::shared_ptr<RLWaypointEditingReviewCell> create(const std::string& reuseIdentifier = kIdentifier);
    std::string className() const override { return kIdentifier; }

    // Clips, no selection look, the text in the system font of 14, RGB 92.
    void awakeFromNib();
    void updateUI(const std::shared_ptr<RLReview>& tip);
    void updateBottombar(bool show);
    // Tips carry no photo: nothing.
    void setUploadProgress(float progress) { (void)progress; }
    static double heightWithDate(const std::shared_ptr<RLReview>& tip) {
        (void)tip;
        return kHeight;
    }

    // Outlets.
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<HXFloatRatingView> reviewView;
    std::shared_ptr<RLLocationLabel> poiView;
    // The place pill's width (follows the pill after updateUI).
    double POILabelWidthConstraint = 0;
    std::shared_ptr<ui::ImageView> syncIdentifier;
    std::shared_ptr<ui::ImageView> bar;

private:
    void build();
};
