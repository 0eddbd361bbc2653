#pragma once
// The tablet editor's photo-picking flow, one modal navigation stack
// (scenes of "TripEditStoryboard~iPad"):
//
// RLPadImagePickerViewController: the stack, its root the album grid. It
// ends the flow: didSelectAsset dismisses it and, once the dismissal has
// ended, hands the photos (picked order) to finishBlock. A photo bound in
// the binder carries its place as the asset's place association
// (ALAsset+POI.h). The editor sets finishBlock, the blocks back runs and the
// trip the binder's places come from; the library it owns goes to the
// album grid, held weakly. Opened without a library (the runner), the stack
// keeps one of its own until the flow ends.
//
// RLPadAlbumPickerViewController: the library's albums that hold anything,
// in the library's order, the camera roll ("CAMERA_ROLL", saved photos)
// first. A refused library shows the "Error" alert with the enumeration's
// texts and leaves the grid empty. An album opens the photo grid
// ("RLPadPushSegueToPhotoPicker", sender the album's cell); back dismisses
// the stack and then runs finalizeAssetsLibrary and startTutorial, no
// finishBlock.
//
// RLPadPhotoPickerViewController: one album's photos (read on the global
// queue, shown once all are read), multiple selection, the count
// "TRIP_EDIT_SELECT_IMAGE_PLURAL" and Next enabled from one pick on. Select-all
// toggles every photo. Next with one photo finishes at once; with two or
// more pushes the binder ("RLPadPushSegueToImagePOIBinder") with the photos
// in the order picked (album order after select-all).
//
// Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/RLCollectionViewCell.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLViewController.h"
#include "platform/core/Error.h"
#include "platform/ui/CollectionViewFlowLayout.h"

class OstraTrip;
namespace media {
class Asset;
class AssetsGroup;
class PhotoLibrary;
}  // namespace media
namespace ui {
class Button;
class ImageView;
class Label;
class Storyboard;
}  // namespace ui

using RLPadAssetList = std::vector<std::shared_ptr<media::Asset>>;

class RLPadImagePickerViewController : public RLNavigationController {
public:
    static constexpr const char* kClassName = "RLPadImagePickerViewController";
    // The editor's modal segue to this stack.
    static constexpr const char* kSegueFromEditor = "RLPadModalSegueToImagePicker";
    std::string className() const override { return kClassName; }

    // The stack with its album grid, from the trip edit storyboard.
    static std::shared_ptr<RLPadImagePickerViewController> createFromStoryboard();

    std::function<void(const RLPadAssetList& assets)> finishBlock;
    // Back from the album grid, after the dismissal: the editor releases its
    // library, then starts its tutorial.
    std::function<void()> finalizeAssetsLibrary;
    std::function<void()> startTutorial;
    // Where the binder's trip places come from (the editor's trip).
    std::shared_ptr<OstraTrip> trip;

    // The album grid's library (held weakly there); without one the stack
    // opens the device library itself on first use.
    void setLibrary(const std::shared_ptr<media::PhotoLibrary>& library);
    std::shared_ptr<media::PhotoLibrary> library();

    // Dismisses, then finishBlock with `assets` when set (photos whose file
    // is gone left out).
    void didSelectAsset(const RLPadAssetList& assets);
    // Dismisses, then finalizeAssetsLibrary and startTutorial; no result.
    void cancelFlow();

private:
    std::weak_ptr<media::PhotoLibrary> library_;
    std::shared_ptr<media::PhotoLibrary> ownLibrary_;
};

// The header strip of the picker screens (the bar is hidden on the tablet):
// back on the left, a title, an optional button on the right.
struct RLPadPickerHeader {
    static constexpr double kHeight = 56;
    std::shared_ptr<ui::View> view;
    std::shared_ptr<ui::Button> backButton;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> rightButton;
    void build(ui::View& parent, bool withRightButton);
};

class RLPadAlbumCollectionViewCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLPadAlbumCollectionViewCell";
    static ui::Size size() { return {180, 226}; }
    RLPadAlbumCollectionViewCell();
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> titleLabel, countLabel;
    std::shared_ptr<media::AssetsGroup> group() const;
    // Poster, name; then the photo filter and the photo count ("%d").
    void updateUI() override;
};

class RLPadAlbumPickerViewController : public RLViewController,
                                       public ui::CollectionViewDataSource,
                                       public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kClassName = "RLPadAlbumPickerViewController";
    static constexpr const char* kSegueToPhotos = "RLPadPushSegueToPhotoPicker";
    static std::string storyboardName();
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::CollectionView> collectionView;
    RLPadPickerHeader header;
    std::weak_ptr<media::PhotoLibrary> library;
    std::vector<std::shared_ptr<media::AssetsGroup>> assetGroups;
    // Why the albums could not be read, once the library said so.
    const std::optional<core::Error>& loadError() const { return loadError_; }

    void loadView() override;
    void viewDidLoad() override;
    // Enumerates the albums (the base's loadData is not run).
    void loadData() override;
    void onBack() override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;

    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& path) override;
    void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override;
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                   const ui::IndexPath&) override {
        return RLPadAlbumCollectionViewCell::size();
    }

    // The enumeration's answers: an album (the final call without one is
    // not passed on), a failure.
    void albumArrived(const std::shared_ptr<media::AssetsGroup>& group);
    void albumsFailed(const core::Error& error);

private:
    std::optional<core::Error> loadError_;
};

class RLPadPhotoCollectionViewCell : public RLCollectionViewCell {
public:
    static constexpr const char* kClassName = "RLPadPhotoCollectionViewCell";
    static ui::Size size() { return {140, 140}; }
    // Cells of other grids (the binder's unbound photos) give their size.
    explicit RLPadPhotoCollectionViewCell(ui::Size cellSize = size());
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::View> selectedCoverView;
    std::shared_ptr<media::Asset> asset() const;
    void updateUI() override;
    // The cover shows exactly while the cell is selected.
    void setSelected(bool selected) override;
};

class RLPadPhotoPickerViewController : public RLViewController,
                                       public ui::CollectionViewDataSource,
                                       public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kClassName = "RLPadPhotoPickerViewController";
    static constexpr const char* kSegueToBinder = "RLPadPushSegueToImagePOIBinder";
    static std::string storyboardName();
    std::string className() const override { return kClassName; }

    std::shared_ptr<media::AssetsGroup> assetGroup;
    std::shared_ptr<ui::CollectionView> collectionView;
    RLPadPickerHeader header;
    std::shared_ptr<ui::Label> selectedCountLabel;
    std::shared_ptr<ui::Button> selectAllButton;
    // The header's right button.
    std::shared_ptr<ui::Button> nextButton;
    // The album's photos in album order (empty until all are read).
    RLPadAssetList assets;

    void loadView() override;
    void viewDidLoad() override;
    void loadData() override;
    void updateUI() override;
    void updateUISelectedCount();
    void selectAll();
    void onNext();
    void onBack() override;
    // The selected photos in the order the grid reports them (picked order).
    RLPadAssetList selectedAssets();
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;

    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& path) override;
    void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override;
    void didDeselectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override;
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                   const ui::IndexPath&) override {
        return RLPadPhotoCollectionViewCell::size();
    }

private:
    // Selected items, first picked first.
    std::vector<int> pickedOrder_;
};

namespace padpick {

// The flow's scenes and segues in the trip edit storyboard (the editor's
// segue to the stack included) and its classes in the registry.
void defineScenes(ui::Storyboard& tripEditBoard);
void registerClasses();
// The flow's stack that presents `screen` (nullptr when it is in none).
std::shared_ptr<RLPadImagePickerViewController> pickerOf(const ui::ViewController& screen);

}  // namespace padpick
