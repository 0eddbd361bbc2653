#pragma once
// A tip row of the trip page: the tip's point of interest (category icon
// and name, a tap opens its page), its star rating and its text, on the
// card look of the waypoint rows, with the time-line strip ("bar") below.
// Height: 90 + the height of every line of the text (book face 14, 238
// wide, wrapped by character as the row draws it). Built from its nib ("RLWaypointReviewCell", made in code); the
// page registers it with registerTableView and sets `data` to the tip
// (an RLReview). Main loop only.
#include <memory>
#include <string>

#include "app/shell/RLTableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class HXFloatRatingView;
class RLReview;

class RLWaypointReviewCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLWaypointReviewCell";
    static constexpr double kTextWidth = 238;
    static constexpr double kBarHeight = 18;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }

    // The nib (made in code) and the class by name.
    static void registerNib();
    // The class rows of this data are made of: this one.
    static std::string cellClassWithData(const ui::Value& data) {
        (void)data;
        return kClassName;
    }
    static double heightWithDate(const std::shared_ptr<RLReview>& tip);

    void awakeFromNib() override;
    // Rating, place name and icon, text from the tip in `data`.
    void updateUI() override;
    void layoutUI() override;
    void updateBottombar(bool show);
    // Opens the place's page over the visible screen.
    void onPOIClick();

    // Outlets.
    std::shared_ptr<ui::View> card;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<HXFloatRatingView> reviewView;
    std::shared_ptr<ui::Label> poiLabelView;
    std::shared_ptr<ui::ImageView> poiImageView;
    std::shared_ptr<ui::ImageView> bar;
    std::shared_ptr<ui::Button> poiBtn;
};
