#pragma once
// A table cell with a place's photos, a been-here and a want-to-go button
// and their counts, toggling both marks. No screen shows it yet.
//
// showPlace fills it: counts ("%d" below 100000, else "%d万" of the ten
// thousands), the buttons' pictures by beenHere and inMyWishList, and the
// photos (the hot list's covers, a waypoint's photo or an address; else the
// place's cover; else the empty picture).
//
// The buttons ask a signed-out user to sign in and send nothing. Been here
// on a place the user recorded a waypoint at cannot be taken back: an alert
// says so and nothing is sent. A success shows the place again, records
// "我去过" or "我想去" ("打开" / "关闭") and toasts the change; a failure
// changes nothing. Main loop only.
#include <memory>
#include <string>

#include "app/shell/RLTableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class OstraPlace;
class RLPhotoGallery;

class RLDestinationPlaceOverviewHeaderCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceOverviewHeaderCell";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPlaceOverviewHeaderCell> create();
    static double height() { return 220; }
    // "%d" below 100000, else "%d万" of count / 10000.
    static std::string countText(int count);

    std::shared_ptr<OstraPlace> place;
    std::shared_ptr<RLPhotoGallery> photogallery;
    std::shared_ptr<ui::ImageView> emptyImageView;
    std::shared_ptr<ui::Button> beenButton, wishButton;
    std::shared_ptr<ui::Label> beenLabel, beenCountLabel, wishCountLabel, wishLabel;

    void setupUI();
    void showPlace(const std::shared_ptr<OstraPlace>& shown);
    void clickBeenHereButton();
    void clickWishButton();
};
