#pragma once
// The place grid's cell and section header, shared by the destination tab,
// its places and cities lists and the place page.
//
// RLDestinationPlaceCell: `data` is an OstraPlace (anything else shows an
// empty cell); the name over the place's small cover, with the bundle's
// "place_holder_cell" until the cover arrives. 147 x 147 whatever the data.
//
// RLDestinationPlaceHeader: `data` is the element's "title" and "more" as a
// Json object ({"title": text or null, "more": bool}); the title (none for
// null) and the "more" mark only when "more" is true. A tap hands its
// `indexPath` to the owning screen's RLDestinationPlaceHeaderOwner
// (`viewController`, held weakly).
//
// Both are made by class name on a collection view (registerOn); main loop only.
#include <memory>
#include <string>

#include "app/shell/RLCollectionViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class RLDestinationPlaceHeaderOwner {
public:
    virtual ~RLDestinationPlaceHeaderOwner() = default;
    virtual void onSectionHeader(const ui::IndexPath& indexPath) = 0;
};

class RLDestinationPlaceCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceCell";
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPlaceCell> create();
    static ui::Size size() { return {147, 147}; }
    // This cell and RLDestinationPlaceHeader, by class name.
    static void registerOn(const std::shared_ptr<ui::CollectionView>& view);

    std::shared_ptr<ui::ImageView> coverImageView;
    std::shared_ptr<ui::Label> nameLabel;
    void updateUI() override;
};

class RLDestinationPlaceHeader : public RLCollectionReusableView {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceHeader";
    using RLCollectionReusableView::RLCollectionReusableView;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPlaceHeader> create();
    static ui::Size size() { return {320, 40}; }

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::ImageView> moreImageView;
    ui::IndexPath indexPath;
    // Adds the tap that reaches the owner.
    void awakeFromNib();
    void updateUI() override;
};
