#pragma once
// The place page's cells and section views, built in code. Each takes one
// data object (`data`, set before updateUI) and fills every view it owns in
// updateUI, so a reused cell shows only its new item.
//
// RLDestinationPOICell (a place cell, 147 x 147): `data` an OstraPlace; a
// point of interest adds its stars and review count ("DESTINATION_NO_REVIEWS"
// for none, else "N_REVIEWS_PLURAL" with the count); a sight,
// which has neither, shows no stars and no review line.
// RLDestinationPlaceHeaderCell (screen width x 223): `data` the detailed
// place: name (the English name outside the Chinese interface when there is
// one), "N_BEEN_HERE_PLURAL" and "N_WANT_TO_GO_PLURAL" with the abbreviated
// counts; the photo count hidden below 100, abbreviated for en_US above 1000,
// the count shown as it is from 100 to 1000. Its texts fade out before they
// reach the page's floating bar (keepTextsClearOf).
// RLDestinationPlaceButtonCell (74 x 82): `data` a tool {"type", "url"}:
// the icon "dest_place_toolbar_icon_<type>"; a tool other than 2, 3 and 6
// without a usable url (missing, null, empty, "<null>") shows its
// highlighted picture "dest_place_toolbar_icon_hl_<type>" (unavailable).
// RLDestinationPlaceSectionHeader: `data` the title text.
// RLDestinationPlaceSectionFooter: `data` the footer text on its button; a
// touch up inside hands `indexPath` to the owning screen's
// RLDestinationPlaceFooterOwner. RLDestinationPlaceSectionGapFooter: the
// same without a button (a blank gap).
//
// registerPlacePageCells registers all of them (and the place cell) on a
// collection view by class name. Main loop only.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/destination/RLDestinationPlaceCell.h"

using Json = nlohmann::json;

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class HXFloatRatingView;

class RLDestinationPlaceFooterOwner {
public:
    virtual ~RLDestinationPlaceFooterOwner() = default;
    virtual void didSelectFooterAtIndexPath(const ui::IndexPath& indexPath) = 0;
};

// Whether a tool's "url" can be opened: present, a text, not empty, not "<null>".
bool RLDestinationToolHasURL(const Json& tool);

class RLDestinationPOICell : public RLDestinationPlaceCell {
public:
    static constexpr const char* kClassName = "RLDestinationPOICell";
    using RLDestinationPlaceCell::RLDestinationPlaceCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPOICell> create();

    std::shared_ptr<HXFloatRatingView> ratingView;
    std::shared_ptr<ui::Label> reviewLabel;
    void updateUI() override;
};

class RLDestinationPlaceHeaderCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceHeaderCell";
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPlaceHeaderCell> create();
    static ui::Size size();

    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> beenLabel;
    std::shared_ptr<ui::Label> wantLabel;
    std::shared_ptr<ui::ImageView> photoIcon;
    std::shared_ptr<ui::Label> photoCountLabel;
    void updateUI() override;
    // Scrolled up, the texts slide under the page's floating bar, whose lower
    // edge lies at `barBottom` (the cell's coordinates): each fades out over
    // the last kBarFade points before it, so none is drawn under the bar.
    static constexpr double kBarFade = 16;
    void keepTextsClearOf(double barBottom);
    // The counters open the users who have been there (tab 0) or want to go (tab 1).
    void openUsers(int tab);
};

class RLDestinationPlaceButtonCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceButtonCell";
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPlaceButtonCell> create();
    static ui::Size size() { return {74, 82}; }

    // The icon (touches go to the cell: the page selects the item).
    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> captionLabel;
    void updateUI() override;
};

class RLDestinationPlaceSectionHeader : public RLCollectionReusableView {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceSectionHeader";
    using RLCollectionReusableView::RLCollectionReusableView;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPlaceSectionHeader> create();

    std::shared_ptr<ui::Label> titleLabel;
    ui::IndexPath indexPath;
    void updateUI() override;
};

class RLDestinationPlaceSectionFooter : public RLCollectionReusableView {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceSectionFooter";
    using RLCollectionReusableView::RLCollectionReusableView;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPlaceSectionFooter> create();

    std::shared_ptr<ui::Button> titleButton;
    ui::IndexPath indexPath;
    // Wires the button to the owner.
    virtual void awakeFromNib();
    void updateUI() override;
    void onSectionFooter();
};

class RLDestinationPlaceSectionGapFooter : public RLDestinationPlaceSectionFooter {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceSectionGapFooter";
    using RLDestinationPlaceSectionFooter::RLDestinationPlaceSectionFooter;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPlaceSectionGapFooter> create();
    void awakeFromNib() override;
};

void registerPlacePageCells(const std::shared_ptr<ui::CollectionView>& view);
