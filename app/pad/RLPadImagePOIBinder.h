#pragma once
// The tablet photo-to-place binder, pushed by the photo grid for two or
// more photos: candidate places in a table on the left, on the right a grid
// of two sections, the photos bound to the selected place (section 0) and
// the photos not bound yet (section 1).
//
// Candidates: the places near the photos' locations ("trips/pois/nearby/",
// the newer client's cached GET, so up to two answers) followed by the
// trip's own places; without a located photo nothing is asked. A place
// equal to a listed one (same id and type) is not added again, nor one
// without id or name. The table's row count shows the hint image while it
// has no place. Nothing is bound by itself: a tap on an unbound photo binds
// it to the selected place; with no place the tap opens the place search
// ("RLPadModalSegueToPOIPicker", whose finishBlock adds the chosen place
// and selects it; the search, and a new place made from it, start at
// photosPosition, not where the device is), with places but none selected it toasts
// "TRIP_EDIT_ERROR_RELATION". A bound photo's delete button unbinds it; a
// swipe deletes a place and appends its photos to the unbound ones in
// binding order. Done hands every photo, in picked order, to the stack's
// didSelectAsset; a bound photo carries its place as the asset's place
// association (ALAsset+POI.h), every other one carries none: the binder
// clears associations left from an earlier visit when it opens.
//
// Bound lists are keyed by the place's type and id, as places compare.
//
// Invariant: every photo of `assets` is in exactly one of `unbindedAssets`
// and the lists of `bindedAssets`.
//
// Main loop only.
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/pad/RLPadImagePicker.h"
#include "app/shell/RLCollectionViewCell.h"
#include "app/shell/RLTableViewCell.h"
#include "app/shell/RLViewController.h"
#include "platform/geo/Coordinate.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/TableView.h"

class OstraPOI;
namespace ui {
class Button;
class ImageView;
class Label;
class Storyboard;
}  // namespace ui

// A place row's data.
struct RLPadBinderPlaceRow {
    std::shared_ptr<OstraPOI> place;
    int count = 0;
};

class RLPadImagePOIBinderPOICell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPadImagePOIBinderPOICell";
    static constexpr double kHeight = 96;
    static constexpr double kTitleWidth = 192;
    RLPadImagePOIBinderPOICell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Label> titleLabel, countLabel;
    std::shared_ptr<ui::ImageView> typeImageView;
    // {"place": the place, "count": its bound photos}.
    std::shared_ptr<OstraPOI> place() const;
    int count() const;

    // Name (bold 15 when it needs more than 70 points in 192, else bold 20)
    // and "TRIP_EDIT_RELATION_IMAGE_PLURAL" with the count.
    void updateUI() override;
    void setSelected(bool selected, bool animated = false) override;
    // Colours and the type image "image_binder_poi_%d[_sl]".
    void setHighlighted(bool highlighted, bool animated = false) override;

private:
    void paint(bool highlighted);
};

// The photo grid's cell, its cover shown while highlighted too.
class RLPadImagePOIBinderUnbindedImageCell : public RLPadPhotoCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLPadImagePOIBinderUnbindedImageCell";
    static ui::Size size() { return {130, 130}; }
    RLPadImagePOIBinderUnbindedImageCell() : RLPadPhotoCollectionViewCell(size()) {}
    std::string className() const override { return kClassName; }
    void updateUI() override;
    void setHighlighted(bool highlighted) override;
};

class RLPadImagePOIBinderBindedImageCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLPadImagePOIBinderBindedImageCell";
    static ui::Size size() { return {130, 130}; }
    RLPadImagePOIBinderBindedImageCell();
    std::string className() const override { return kClassName; }
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Button> deleteButton;
    void updateUI() override;
    // Unbinds its photo in the screen that shows it.
    void onDelete();
};

class RLPadImagePOIBinderBindedHeader : public RLCollectionReusableView {
public:
    static constexpr const char* kClassName = "RLPadImagePOIBinderBindedHeader";
    RLPadImagePOIBinderBindedHeader();
    // With its title label (views are added once the object is shared).
    static std::shared_ptr<RLPadImagePOIBinderBindedHeader> create();
    std::string className() const override { return kClassName; }
    std::shared_ptr<ui::Label> titleLabel;
    // "TRIP_EDIT_PLACE_RELATION_IMAGE" with the place's name.
    void setTitleWithPlace(const OstraPOI& place);
    // The "请选择地点" hint.
    void setTitleWithTip();
};

class RLPadImagePOIBinderBindedFooter : public RLCollectionReusableView {
public:
    static constexpr const char* kClassName = "RLPadImagePOIBinderBindedFooter";
    RLPadImagePOIBinderBindedFooter();
    // With its image view.
    static std::shared_ptr<RLPadImagePOIBinderBindedFooter> create();
    std::string className() const override { return kClassName; }
    std::shared_ptr<ui::ImageView> tipImage;
    // Empty name: no image.
    void setImageWithName(const std::string& name);
};

class RLPadImagePOIBinderViewController : public RLViewController,
                                          public ui::CollectionViewDataSource,
                                          public ui::CollectionViewDelegateFlowLayout,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "RLPadImagePOIBinderViewController";
    static constexpr const char* kUnbindedHeaderNib = "RLPadImagePOIBinderUnbindedHeader";
    static constexpr const char* kSegueToPOIPicker = "RLPadModalSegueToPOIPicker";
    static constexpr const char* kPOIPickerScene = "RLPadAddPOINavigationController";
    static constexpr const char* kFooterTipImage = "trip_edit_relation_photo_tip";
    static constexpr double kPlaceTableWidth = 300;
    static constexpr double kUnboundFooterHeight = 253;
    static constexpr double kBoundFooterHeight = 126;
    static std::string storyboardName();
    std::string className() const override { return kClassName; }

    // (type, id): how places compare.
    using PlaceKey = std::pair<int, uint64_t>;
    static PlaceKey keyOf(const OstraPOI& place);
    // Where the place being looked for is: the first located photo still
    // without a place, else the first located photo of all, in the
    // waypoints' datum; invalid when no photo is located.
    geo::Coordinate photosPosition() const;

    // The picked photos, in picked order; never changed here.
    RLPadAssetList assets;
    std::vector<std::shared_ptr<OstraPOI>> places;
    std::shared_ptr<OstraPOI> selectedPlace;
    std::map<PlaceKey, RLPadAssetList> bindedAssets;
    RLPadAssetList unbindedAssets;

    std::shared_ptr<ui::CollectionView> assetCollectionView;
    std::shared_ptr<ui::TableView> placeTableView;
    std::shared_ptr<ui::ImageView> tipImageView;
    RLPadPickerHeader header;
    std::shared_ptr<ui::Button> addPlaceButton;

    // ---- Operations ----
    void loadData() override;
    void addPlace(const std::shared_ptr<OstraPOI>& place, bool selected);
    void selectPlace(const std::shared_ptr<OstraPOI>& place);
    void deselectPlace(const std::shared_ptr<OstraPOI>& place);
    void bindAsset(const std::shared_ptr<media::Asset>& asset, const std::shared_ptr<OstraPOI>& place);
    void unbindAsset(const std::shared_ptr<media::Asset>& asset);
    void deletePlaceAtIndexPath(const ui::IndexPath& path);
    std::optional<ui::IndexPath> indexPathForPlace(const OstraPOI& place) const;
    void onAddPlace();
    void onDone();
    void onBack() override;
    // The photos of a place (empty for an unknown one).
    const RLPadAssetList& bindedAssetsOf(const OstraPOI& place) const;
    // The photo's thumbnail for the cells: every move redraws cells, so the
    // last kKeptThumbnails used are kept rather than decoded again (the
    // photos are in `assets`, so the keys stay valid).
    static constexpr size_t kKeptThumbnails = 120;
    ui::ImagePtr thumbnailOf(const std::shared_ptr<media::Asset>& photo);

    // ---- Hooks ----
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;

    int numberOfSectionsInCollectionView(ui::CollectionView&) override { return 2; }
    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& path) override;
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView& view,
                                                                                  const std::string& kind,
                                                                                  const ui::IndexPath& path) override;
    void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override;
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                   const ui::IndexPath&) override {
        return RLPadImagePOIBinderUnbindedImageCell::size();
    }
    std::optional<ui::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&,
                                                         int section) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView& view, ui::CollectionViewLayout&,
                                                            int section) override;
    std::optional<ui::Size> referenceSizeForFooterInSection(ui::CollectionView& view, ui::CollectionViewLayout&,
                                                            int section) override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return RLPadImagePOIBinderPOICell::kHeight;
    }
    void willDisplayCell(ui::TableView& table, const std::shared_ptr<ui::TableViewCell>& cell,
                         const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didDeselectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& path) override;
    void willBeginEditingRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didEndEditingRowAtIndexPath(ui::TableView& table, const std::optional<ui::IndexPath>& path) override;

private:
    void setBackSwipeEnabled(bool enabled);
    bool hasPlace(const OstraPOI& place) const;
    bool showsPlace(const OstraPOI& place) const;
    // After a move between sections: redraw the item at `target` and the
    // place's row (selected again when it was).
    std::function<void(bool)> finishMove(std::optional<ui::IndexPath> target, const std::shared_ptr<OstraPOI>& place);
    // The grid's side of a bind or unbind (the lists already changed).
    void moveItem(const ui::IndexPath& from, const ui::IndexPath& to, const std::shared_ptr<OstraPOI>& place);
    void reloadBoundSection();
    void updateTip();

    std::list<const media::Asset*> thumbnailOrder_;  // most recent first
    std::unordered_map<const media::Asset*, std::pair<ui::ImagePtr, std::list<const media::Asset*>::iterator>>
        thumbnails_;
};

namespace padbinder {

// The binder's header nib, its segue to the place search and that scene
// (a titled placeholder until the search is registered).
void defineScenes(ui::Storyboard& tripEditBoard);
void registerClasses();

}  // namespace padbinder
