#pragma once
// The photo grid of one album in the multi-photo picker: rows of 75 x 75
// thumbnails, as many columns as 80-point steps fit the width (4 on a
// 320-point screen), every row 79 points high. A tap on a thumbnail flips
// its selection and its overlay; a tap between thumbnails does nothing.
// Done ("完成") hands the selected assets, in grid order, to the parent.
// There is no limit and no single-choice mode.
//
// The album's photos are read on a background queue into a list of its own
// and handed to the grid on the main loop, which then shows the newest
// (bottom) row. Only thumbnails are ever decoded; a cell keeps its
// thumbnail and overlay views across reuse.
//
// Main loop only, except the photo reading.
#include <memory>
#include <optional>
#include <vector>

#include "app/photo/PIKImagePickerController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"

namespace media {
class AssetsGroup;
}
namespace ui {
class ImageView;
}

// One photo of the grid.
class PIKAsset {
public:
    explicit PIKAsset(std::shared_ptr<media::Asset> asset) : asset(std::move(asset)) {}
    static std::shared_ptr<PIKAsset> initWithAsset(std::shared_ptr<media::Asset> asset) {
        return std::make_shared<PIKAsset>(std::move(asset));
    }
    const std::shared_ptr<media::Asset> asset;
    std::weak_ptr<PIKAssetDelegate> parent;
    bool selected() const { return selected_; }
    // Selecting tells the parent (assetSelected).
    void setSelected(bool selected);

private:
    bool selected_ = false;
};

// One row of the grid.
class PIKAssetCell : public ui::TableViewCell {
public:
    static constexpr double kThumbnailSize = 75;
    static constexpr double kStep = 79;  // thumbnail and gap
    static constexpr double kTop = 2;
    static constexpr double kNarrowRowLeft = 4;
    static constexpr int kFullRow = 4;

    PIKAssetCell(std::vector<std::shared_ptr<PIKAsset>> assets, const std::string& reuseIdentifier);
    // A cell for the row; a tap on it calls cellTapped.
    static std::shared_ptr<PIKAssetCell> initWithAssets(std::vector<std::shared_ptr<PIKAsset>> assets,
                                                        const std::string& reuseIdentifier);
    std::string className() const override { return "PIKAssetCell"; }

    const std::vector<std::shared_ptr<PIKAsset>>& rowAssets() const { return rowAssets_; }
    void setAssets(std::vector<std::shared_ptr<PIKAsset>> assets);
    // Flips the photo whose thumbnail holds the point (cell coordinates).
    void cellTapped(ui::Point point);
    void layoutSubviews() override;

    // Kept across reuse (room for 4 made at creation).
    std::vector<std::shared_ptr<ui::ImageView>> imageViewArray;
    std::vector<std::shared_ptr<ui::ImageView>> overlayViewArray;
    // Where thumbnail i of `count` lies in a cell `width` wide.
    static ui::Rect thumbnailFrame(size_t i, size_t count, double width);

private:
    void placeThumbnails();
    std::vector<std::shared_ptr<PIKAsset>> rowAssets_;
};

class PIKAssetTablePicker : public ui::TableViewController, public PIKAssetDelegate {
public:
    static constexpr double kRowHeight = 79;
    static constexpr double kColumnWidth = 80;
    static constexpr const char* kCellIdentifier = "PIKAssetCell";

    static std::shared_ptr<PIKAssetTablePicker> create() { return std::make_shared<PIKAssetTablePicker>(); }
    // The list starts below the bar (nothing of it hides under the bar).
    PIKAssetTablePicker() { edgesForExtendedLayout = ui::RectEdgeNone; }
    std::string className() const override { return "PIKAssetTablePicker"; }

    std::weak_ptr<PIKAssetSelectionDelegate> parent;
    std::shared_ptr<media::AssetsGroup> assetGroup;
    std::vector<std::shared_ptr<PIKAsset>> pikAssets;
    int columns = 0;
    // The photos have arrived from the background read.
    bool isLoaded() const { return loaded_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;
    bool shouldAutorotate() const override { return false; }

    // The photos of a row: from row x columns, at most `columns` of them.
    std::vector<std::shared_ptr<PIKAsset>> assetsForIndexPath(const ui::IndexPath& indexPath) const;
    // Hands the selected assets, in grid order, to the parent.
    void doneAction();

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }

private:
    void preparePhotos();
    void photosRead(std::vector<std::shared_ptr<PIKAsset>> assets);
    void updateColumns();
    bool loaded_ = false;
};
