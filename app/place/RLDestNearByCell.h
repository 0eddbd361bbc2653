#pragma once
// The grid cells of the nearby and around-me grids: a point's cover, its
// name and one extra text on a button, either its distance ("distance") or
// how many want to go or have been ("default"); any other filter changes
// nothing. RLDestNearByBannerCell is the same cell with the large cover
// (the around-me grid's first item of an odd count).
//
// Distance: below 1 km "%2.0fm" of the metres raised to a whole number,
// else "%2.0fkm" of the kilometres raised; no distance (below 0) hides it.
// Counts (wishes + visits): Chinese "%d" below 100000, else "%d万" of the
// ten-thousands; other languages "%d " below 10000, else "%dk " of the
// thousands; then the localised "LIKE"; none hides it.
//
// The shadow over the picture shows only once a cover arrived; a cover that
// arrives for a point the cell no longer shows is dropped.
//
// Registered by name ("RLDestNearByCell", "RLDestNearByBannerCell") with
// the keys "poi" then "filterBy", as the grids dequeue them under
// "DestNearByCell" and "DestNearByBannerCell". Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "app/shell/RLCollectionViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class OstraPlace;

class RLDestNearByCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLDestNearByCell";
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestNearByCell> create();
    static void registerClasses();

    std::shared_ptr<OstraPlace> poi;
    std::string filterBy;
    std::shared_ptr<ui::ImageView> imgPOI;
    std::shared_ptr<ui::Button> btnDistance;
    std::shared_ptr<ui::Label> lblName;
    std::shared_ptr<ui::ImageView> shadowImageView;

    virtual void setPoi(const std::shared_ptr<OstraPlace>& value);
    void setFilterBy(const std::string& value);
    // Hides or shows the shadow over the cover; without it (the pale
    // placeholder) the name and the extra text are dark, over it white.
    void setControlsHidden(bool hidden);
    void updateUI() override { layoutUI(); }

    // The distance text of `km`; nullopt for no distance (below 0).
    static std::optional<std::string> distanceFromKM(float km);
    // The count text of `count` wishes and visits ("" for none).
    static std::string likeText(int count, bool chinese);
    std::string like() const;

protected:
    void build(double coverHeight);
    // Loads `url` into the cover for the point held now.
    void loadCover(const std::optional<std::string>& url, const char* placeholder);
};

class RLDestNearByBannerCell : public RLDestNearByCell {
public:
    static constexpr const char* kClassName = "RLDestNearByBannerCell";
    using RLDestNearByCell::RLDestNearByCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestNearByBannerCell> create();
    void setPoi(const std::shared_ptr<OstraPlace>& value) override;
    void updateUI() override { layoutUI(); }
};
