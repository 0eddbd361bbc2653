#pragma once
// The code-built place row of a user's want-to-go list and of the points of
// interest of a place page: a 91-point cover on a white card, the type icon,
// the name, a second line (the parent place, a given text or the distance)
// and the been-here and want-to-go counts. 103.5 points high in the lists.
//
// A reused row cancels its cover's running load before it shows another
// place; a place type (or point-of-interest category) outside the known
// ones shows the unknown icon and the sight placeholder rather than what
// the row showed last.
//
// Main loop only. Make rows with create().
#include <memory>
#include <string>

#include "platform/ui/TableView.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class OstraPlace;

class OstraWishCell : public ui::TableViewCell {
public:
    static constexpr const char* kClassName = "OstraWishCell";
    static constexpr double kHeight = 103.5;

    OstraWishCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    static std::shared_ptr<OstraWishCell> create(const std::string& reuseIdentifier);
    std::string className() const override { return kClassName; }

    // The icon and cover placeholder of a place, by place type and, for a
    // point of interest, its category.
    struct TypeLook {
        const char* icon;
        const char* cover;
        double iconWidth, iconHeight;
        double iconYShift;   // province: 2 up
        double nameOffset;   // the name's left edge right of the icon's
    };
    static TypeLook lookOf(const OstraPlace& place);

    void setPlace(const std::shared_ptr<OstraPlace>& place);
    // setPlace, then the second line shows `parentName`.
    void setPlace(const std::shared_ptr<OstraPlace>& place, const std::string& parentName);
    const std::shared_ptr<OstraPlace>& place() const { return place_; }
    // Set once after creation.
    void setShowDistanceOnly(bool on) { showDistanceOnly_ = on; }
    void setShowPlaceIcon(bool on) { showPlaceIcon_ = on; }

    // 1 and more: "%.1f"; below 1: one significant digit ("0.3").
    static std::string distanceStringFromCGFloat(double km);

    std::shared_ptr<ui::ImageView> coverImageView;
    std::shared_ptr<ui::ImageView> placeIcon;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> parentPlaceNameLabel;
    std::shared_ptr<ui::ImageView> grayFlag;
    std::shared_ptr<ui::ImageView> grayHeart;
    std::shared_ptr<ui::Label> goneLabel;
    std::shared_ptr<ui::Label> wishLabel;
    std::shared_ptr<ui::ImageView> accessory;

private:
    void build();
    void placeCounts();

    std::shared_ptr<OstraPlace> place_;
    bool showDistanceOnly_ = false;
    bool showPlaceIcon_ = true;
    // Other interface languages than Chinese put the two text lines 4 lower.
    double textShift_ = 0;
};
