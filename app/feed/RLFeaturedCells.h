#pragma once
// The featured page's cells, one class per element type, and its section
// header. Each is built in code, fills itself from `data` in updateUI
// (every label, picture and size it owns, so a reused cell shows only its
// new item: a missing cover or avatar shows the placeholder) and answers its
// size from its class. Taps on inner controls go to the featured screen
// (`viewController`), found through RLFeaturedCellActions.
//
// Sizes (width x height): banner 320 x 170, trip 300 x 165, photo
// 147 x 147, product 300 x 100, user 300 x 270, topic and club 300 x
// measured (sizeWithData).
//
// Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "app/shell/RLCollectionViewCell.h"
#include "platform/graphics/Font.h"
#include "platform/ui/LayoutConstraint.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class OstraTrip;
class OstraUserInfo;
class OstraWaypoint;
class RLBanner;
class RLPhotoGallery;
class RLProduct;
class RLToppicEvent;
class RLClubEvent;
struct RLFeaturedCarousel;

// What the cells ask of the screen they show in.
class RLFeaturedCellActions {
public:
    virtual ~RLFeaturedCellActions() = default;
    // A section header was tapped.
    virtual void onSectionHeader(const ui::IndexPath& indexPath) = 0;
    // Page `index` of a carousel was tapped.
    virtual void onBanners(const RLFeaturedCarousel& carousel, int index) = 0;
    // A trip's author was tapped.
    virtual void onUser(const std::shared_ptr<OstraTrip>& trip) = 0;
};

class RLFeaturedSectionHeader : public RLCollectionReusableView {
public:
    static constexpr const char* kClassName = "RLFeaturedSectionHeader";
    using RLCollectionReusableView::RLCollectionReusableView;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLFeaturedSectionHeader> create();

    std::shared_ptr<ui::Label> titleLabel;
    ui::IndexPath indexPath;
    void awakeFromNib();
    // `data` is the title text; none gives no text.
    void updateUI() override;
};

class RLFeaturedBannerCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLFeaturedBannerCell";
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLFeaturedBannerCell> create();
    static ui::Size size() { return {320, 170}; }

    std::shared_ptr<RLPhotoGallery> photoGallery;
    void awakeFromNib() override;
    // `data`: RLFeaturedCarousel.
    void updateUI() override;
};

// The badge of a trip: its picture and where it sits against the cover.
struct RLFeaturedTripBadge {
    const char* image = nullptr;
    double top = 0, right = 0, width = 0;
};

class RLFeaturedTripCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLFeaturedTripCell";
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLFeaturedTripCell> create();
    static ui::Size size() { return {300, 165}; }
    // Running before featured; an ended ordinary trip has none.
    static RLFeaturedTripBadge badgeFor(const OstraTrip& trip);

    std::shared_ptr<ui::ImageView> iconImage;
    std::shared_ptr<ui::Label> tripnameLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> cityLabel;
    std::shared_ptr<ui::ImageView> tripCoverImageView;
    std::shared_ptr<ui::ImageView> userImageView;
    std::shared_ptr<ui::Label> userNameLabel;
    // Darkens the cover's top under the author's white line, as the shade
    // at the bottom does under the name and dates.
    std::shared_ptr<ui::View> authorShade;
    std::shared_ptr<ui::LayoutConstraint> iconright, icontop, iconWidthConstraint;

    void awakeFromNib() override;
    void updateUI() override;
    void layoutSubviews() override;
    void onUser();
};

class RLFeaturedWaypointCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLFeaturedWaypointCell";
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLFeaturedWaypointCell> create();
    static ui::Size size() { return {147, 147}; }

    std::shared_ptr<ui::ImageView> photoImageView;
    std::shared_ptr<ui::Label> photoText;
    void updateUI() override;
};

class RLFeaturedProductCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLFeaturedProductCell";
    static constexpr double kMaxNameHeight = 36;
    static constexpr double kMaxPriceWidth = 150;
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLFeaturedProductCell> create();
    static ui::Size size() { return {300, 100}; }
    // The price label's width for a price text `textWidth` wide.
    static double priceWidthFor(double textWidth);

    // The flash-sale tag over the cover's corner: a red ground holding
    // iconLabel, as wide as its text.
    std::shared_ptr<ui::ImageView> iconImage;
    std::shared_ptr<ui::Label> iconLabel;
    std::shared_ptr<ui::ImageView> photoImage;
    std::shared_ptr<ui::Label> productNameLabel;
    std::shared_ptr<ui::Label> startCityLabel;
    std::shared_ptr<ui::Label> marketPriceLabel;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::LayoutConstraint> productNameConstraintHeight, priceLabelConstraintWidth;

    void updateUI() override;
    void layoutSubviews() override;
};

class RLFeaturedUserCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLFeaturedUserCell";
    static constexpr double kMaxTextWidth = 270;
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLFeaturedUserCell> create();
    static ui::Size size() { return {300, 270}; }
    // The text label's width for a description `textWidth` wide.
    static double textWidthFor(double textWidth);

    std::shared_ptr<ui::ImageView> coverImageView;
    std::shared_ptr<ui::ImageView> userHeaderImageView;
    std::shared_ptr<ui::Label> userNameLabel;
    std::shared_ptr<ui::Label> userInfoLabel;
    std::shared_ptr<ui::Button> userBtn;
    std::shared_ptr<ui::Label> userContentLabel;
    std::shared_ptr<ui::LayoutConstraint> userContentLabelWidthConstraint;

    void awakeFromNib() override;
    void updateUI() override;
    void layoutSubviews() override;
    // The button's title from the relation (signed out: "FOLLOW").
    void updateBtn();
    // Follow (1), the unfollow sheet (2), the sign-in prompt (signed out).
    void onRelation();
    std::shared_ptr<OstraUserInfo> user() const;
};

class RLFeaturedTopicCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLFeaturedTopicCell";
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLFeaturedTopicCell> create();
    // 300 x (h + 199) for content measuring h <= 50, else 300 x 249;
    // without content 300 x 270.
    static ui::Size sizeWithData(const ui::Value& data);
    static ui::Size sizeForContentHeight(std::optional<double> contentHeight);

    std::shared_ptr<ui::ImageView> photoImageView;
    std::shared_ptr<ui::Label> commentCountLabel, likeCountLabel, content;
    std::shared_ptr<ui::ImageView> commentImage, likeImage;
    std::shared_ptr<ui::LayoutConstraint> comCountLabelConstraintWidth, likeCountLabelConstraintWidth;

    void updateUI() override;
    void layoutSubviews() override;
};

class RLFeaturedClubCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLFeaturedClubCell";
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLFeaturedClubCell> create();
    // 300 x ((text height - 24) + (title height - 15) + 243), strict heights.
    static ui::Size sizeWithData(const ui::Value& data);

    std::shared_ptr<ui::ImageView> photoImageView;
    std::shared_ptr<ui::Label> personCountLabel, clubName, content;
    std::shared_ptr<ui::LayoutConstraint> titleConstraintHeight;

    void updateUI() override;
    void layoutSubviews() override;
};

namespace featuredcells {
// Every featured cell and the header, registered on `view` by class name.
void registerOn(const std::shared_ptr<ui::CollectionView>& view);
// The remote picture of `url` into `view` with `placeholder` showing first;
// without a URL the placeholder alone (and any earlier load stopped).
void loadImage(const std::shared_ptr<ui::ImageView>& view, const std::optional<std::string>& url,
               const char* placeholder);
// The cells' parts: a label, a clipped aspect-filling picture, and a
// constraint that only carries a constant.
std::shared_ptr<ui::Label> label(const ui::Rect& frame, const gfx::FontPtr& font, const gfx::Color& color);
std::shared_ptr<ui::ImageView> picture(const ui::Rect& frame);
std::shared_ptr<ui::LayoutConstraint> constant(const std::shared_ptr<ui::View>& view, ui::LayoutAttribute attribute,
                                               double value);
}  // namespace featuredcells
