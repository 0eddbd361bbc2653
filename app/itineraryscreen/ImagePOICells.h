#pragma once
// The cells of the photo-to-place binding:
//   RLAssetCollectionViewCell   an unbound photo (75 x 75) with a selection overlay
//   RLPOICollectionViewCell     a candidate place (90 x 110): icon, name and,
//                               with photos, their count over the last one
//   RLPOISelectedImgCell        a photo bound to a place, with a delete button
//                               whose block runs at most once per configuration
//   RLImagePOIListCell          a place row of the place picker (55 high)
//   RLPhotoGridLayout           the photo grids' layout, rows from the left
// The collection cells are built from nibs named after their classes
// (registerNibs, once) and registered on a collection with
// RLCollectionViewCell::registerCollectionView<T>. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/RLCollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/TableViewCell.h"

class OstraPOI;
namespace media {
class Asset;
}  // namespace media
namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
}  // namespace ui

using ImagePOIAssetList = std::vector<std::shared_ptr<media::Asset>>;

namespace imagepoi {
// The nibs of the collection cells below.
void registerNibs();
}  // namespace imagepoi

// A vertical grid of photos: each row starts at the left inset with the
// inter-item spacing between its photos, so a short last row (or a single
// row of two) stays beside the rows above instead of being spread out.
class RLPhotoGridLayout : public ui::CollectionViewFlowLayout {
public:
    static std::shared_ptr<RLPhotoGridLayout> create() { return std::make_shared<RLPhotoGridLayout>(); }
    void prepareLayout() override;
};

class RLAssetCollectionViewCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLAssetCollectionViewCell";
    static ui::Size size() { return {75, 75}; }
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }

    void setAsset(std::shared_ptr<media::Asset> asset);
    const std::shared_ptr<media::Asset>& asset() const { return asset_; }
    void setPhotoSelected(bool selected);
    bool isPhotoSelected() const { return photoSelected_; }

    std::shared_ptr<ui::ImageView> thumbNailView;
    std::shared_ptr<ui::View> selectedOverlayView;

private:
    std::shared_ptr<media::Asset> asset_;
    bool photoSelected_ = false;
};

class RLPOICollectionViewCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLPOICollectionViewCell";
    static ui::Size size() { return {90, 110}; }
    using RLCollectionViewCell::RLCollectionViewCell;
    std::string className() const override { return kClassName; }

    void setSelectedPOI(std::shared_ptr<OstraPOI> poi);
    const std::shared_ptr<OstraPOI>& selectedPOI() const { return poi_; }
    void setAssets(ImagePOIAssetList assets);
    const ImagePOIAssetList& assets() const { return assets_; }
    // Appends the photos the cell does not hold yet.
    void addAsset(const ImagePOIAssetList& assets);

    std::shared_ptr<ui::ImageView> imgDefaultBGView, imgImageBGView, imgIconView;
    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Label> lblCount, lblPoiName;

    void updateUI() override;

private:
    std::shared_ptr<OstraPOI> poi_;
    ImagePOIAssetList assets_;
};

class RLPOISelectedImgCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLPOISelectedImgCell";
    static ui::Size size() { return {95, 95}; }
    using RLCollectionViewCell::RLCollectionViewCell;
    ~RLPOISelectedImgCell() override;
    std::string className() const override { return kClassName; }

    void setSelectedAsset(std::shared_ptr<media::Asset> asset);
    const std::shared_ptr<media::Asset>& selectedAsset() const { return asset_; }
    std::function<void(const std::shared_ptr<media::Asset>&)> onAssetDeleted;
    // Runs the block once with the photo, then forgets it.
    void onDelButton();

    std::shared_ptr<ui::ImageView> imgView;
    std::shared_ptr<ui::Button> delButton;

private:
    std::shared_ptr<media::Asset> asset_;
};

class RLImagePOIListCell : public ui::TableViewCell {
public:
    static constexpr const char* kClassName = "RLImagePOIListCell";
    static double height() { return 55; }
    explicit RLImagePOIListCell(std::string reuseIdentifier);
    std::string className() const override { return kClassName; }
    // A reusable row of the table, else a new one.
    static std::shared_ptr<RLImagePOIListCell> createWithTable(ui::TableView& table);

    void setPoi(std::shared_ptr<OstraPOI> poi);
    const std::shared_ptr<OstraPOI>& poi() const { return poi_; }

    std::shared_ptr<ui::Label> lblName, lblAddress;
    std::shared_ptr<ui::ImageView> imgIconView;
    std::shared_ptr<ui::View> imgBGView;

private:
    void build();
    std::shared_ptr<OstraPOI> poi_;
};
