/*
 * Reads an album on a background queue and shows it as a grid whose photos can be ticked. The
 * finished list crosses to the main loop once and becomes pikAssets, from which the row count, the
 * cells and doneAction all work. Whether a photo is ticked is kept in its PIKAsset, shared by the
 * grid and the cell showing it, so the tick outlives cell reuse and reloads. The column count
 * turns a row number into a slice of that list, so it has to be current before the table reloads.
 */
#include "app/photo/PIKAssetTablePicker.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AssetsGroup.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

// --- PIKAsset --------------------------------------------------------------------------------

void PIKAsset::setSelected(bool selected) {
    // The flag is stored before the parent is told, so assetSelected already sees selected() as
    // true. Clearing it is silent.
    selected_ = selected;
    if (selected)
        if (auto p = parent.lock()) p->assetSelected(*this);
}

// --- PIKAssetCell ----------------------------------------------------------------------------

PIKAssetCell::PIKAssetCell(std::vector<std::shared_ptr<PIKAsset>> assets, const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    // This only sets capacity: the views themselves are made in setAssets, and a row of more than
    // four photos simply grows both arrays.
    imageViewArray.reserve(kFullRow);
    overlayViewArray.reserve(kFullRow);
    rowAssets_ = std::move(assets);
}

std::shared_ptr<PIKAssetCell> PIKAssetCell::initWithAssets(std::vector<std::shared_ptr<PIKAsset>> assets,
                                                           const std::string& reuseIdentifier) {
    // The cell starts empty because the tap handler needs a pointer to the finished shared cell,
    // which a constructor cannot give. The handler holds it weakly: the cell owns the recognizer,
    // so a strong capture would keep both alive for good.
    auto cell = std::make_shared<PIKAssetCell>(std::vector<std::shared_ptr<PIKAsset>>{}, reuseIdentifier);
    std::weak_ptr<PIKAssetCell> weak = cell;
    cell->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
        if (auto c = weak.lock()) c->cellTapped(r.locationInView(c));
    }));
    cell->setAssets(std::move(assets));
    return cell;
}

ui::Rect PIKAssetCell::thumbnailFrame(size_t i, size_t count, double width) {
    // A full row is centred; a shorter one starts at the left edge.
    double left = kNarrowRowLeft;
    // Four thumbnails take 4 x 75 + 3 x 4 = 312 points, so in a 320-point cell the row starts at
    // (320 - 312) / 2 = 4 and the frames begin at 4, 83, 162 and 241.
    if (count >= size_t(kFullRow)) {
        const double n = double(count);
        left = (width - (n * kThumbnailSize + (n - 1) * (kStep - kThumbnailSize))) / 2;
    }
    return {left + kStep * double(i), kTop, kThumbnailSize, kThumbnailSize};
}

void PIKAssetCell::setAssets(std::vector<std::shared_ptr<PIKAsset>> assets) {
    rowAssets_ = std::move(assets);
    auto content = contentView();
    // The loop runs over a copy, since removing a view changes the list of subviews. Taking every
    // image view out keeps a shorter row from showing leftovers of the longer row the cell held
    // before; the two arrays keep the views alive for the next use.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>(content->subviews()))
        if (std::dynamic_pointer_cast<ui::ImageView>(view)) view->removeFromSuperview();
    for (size_t i = 0; i < rowAssets_.size(); ++i) {
        // Views are made only when a row is longer than any this cell has held. Both arrays grow
        // together, so one index serves the thumbnail and its overlay.
        if (i >= imageViewArray.size()) {
            auto thumbnail = ui::ImageView::create();
            thumbnail->setContentMode(ui::ContentMode::ScaleAspectFill);
            thumbnail->setClipsToBounds(true);
            imageViewArray.push_back(thumbnail);
            overlayViewArray.push_back(ui::ImageView::withImage(ui::imageNamed("Overlay.png")));
        }
        const auto& asset = rowAssets_[i]->asset;
        gfx::Image small = asset ? asset->thumbnail() : gfx::Image();
        // A missing asset or an empty thumbnail clears the image, otherwise a reused cell would go
        // on showing the previous photo.
        imageViewArray[i]->setImage(small.empty() ? nullptr : std::make_shared<const gfx::Image>(std::move(small)));
        overlayViewArray[i]->setHidden(!rowAssets_[i]->selected());
    }
    placeThumbnails();
}

void PIKAssetCell::placeThumbnails() {
    auto content = contentView();
    const double width = bounds().size.width;
    for (size_t i = 0; i < rowAssets_.size(); ++i) {
        const ui::Rect frame = thumbnailFrame(i, rowAssets_.size(), width);
        imageViewArray[i]->setFrame(frame);
        overlayViewArray[i]->setFrame(frame);
        // The overlay goes in after its thumbnail so that it lies on top of it.
        content->addSubview(imageViewArray[i]);
        content->addSubview(overlayViewArray[i]);
    }
}

// The cell's width can change after setAssets, and the left edge of a full row depends on it, so
// the frames are worked out again at each layout.
void PIKAssetCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    placeThumbnails();
}

void PIKAssetCell::cellTapped(ui::Point point) {
    for (size_t i = 0; i < rowAssets_.size(); ++i) {
        // The hit test uses the same frames as the drawing. In a 320-point cell the first
        // thumbnail covers x from 4 to 79 and the second starts at 83, so a tap at x = 81 matches
        // neither.
        if (!thumbnailFrame(i, rowAssets_.size(), bounds().size.width).contains(point)) continue;
        auto& asset = rowAssets_[i];
        asset->setSelected(!asset->selected());
        overlayViewArray[i]->setHidden(!asset->selected());
        return;
    }
}

// --- PIKAssetTablePicker ---------------------------------------------------------------------

void PIKAssetTablePicker::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    auto table = tableView();
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    table->allowsSelection = false;
    setTitle(core::localized("PICK_PHOTOS"));
    // Weak, because the controller holds the navigation item and through it the button and this
    // handler.
    std::weak_ptr<PIKAssetTablePicker> weak = sharedAs<PIKAssetTablePicker>();
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withTitle(core::localized("DONE"), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
            if (auto s = weak.lock()) s->doneAction();
        }));
    preparePhotos();
}

void PIKAssetTablePicker::preparePhotos() {
    // Without an album the empty list is delivered at once, so isLoaded still becomes true.
    if (!assetGroup) return photosRead({});
    std::weak_ptr<PIKAssetTablePicker> weak = sharedAs<PIKAssetTablePicker>();
    // The weak pointers are made here, on the main loop, and the worker only copies them. It holds
    // the album strongly, so the album lasts until the read ends even if the grid is closed.
    std::weak_ptr<PIKAssetDelegate> parentOfAssets = sharedAs<PIKAssetTablePicker>();
    // The list is built apart and handed over whole: the grid never reads a list being filled.
    core::dispatchGlobal([weak, parentOfAssets, group = assetGroup] {
        core::logInfo("PIKAssetTablePicker", "enumerating photos");
        std::vector<std::shared_ptr<PIKAsset>> read;
        group->enumerateAssets([&](std::shared_ptr<media::Asset> asset, int, bool&) {
            // Empty entries are dropped here, so they take up no place in the grid.
            if (!asset) return;
            auto pik = PIKAsset::initWithAsset(std::move(asset));
            pik->parent = parentOfAssets;
            read.push_back(std::move(pik));
        });
        core::logInfo("PIKAssetTablePicker", "done enumerating photos");
        core::dispatchMain([weak, read = std::move(read)]() mutable {
            // If the grid has gone in the meantime, the list is simply discarded.
            if (auto s = weak.lock()) s->photosRead(std::move(read));
        });
    });
}

void PIKAssetTablePicker::photosRead(std::vector<std::shared_ptr<PIKAsset>> assets) {
    pikAssets = std::move(assets);
    loaded_ = true;
    auto table = tableView();
    // The newest photos are at the end: show them. Asking for the far end
    // before the reload (it clamps the offset to the last row) makes only
    // the rows in view there, not the first screen's thumbnails too.
    const int rows = numberOfRowsInSection(*table, 0);
    // Ten photos in 4 columns make 3 rows, so the offset asked for is 3 x 79 = 237, the full
    // height of the rows.
    table->setContentOffset({table->contentOffset().x, rows * kRowHeight});
    table->reloadData();
    // An empty album has no last row, and rows - 1 would be -1.
    if (rows > 0) table->scrollToRowAtIndexPath(ui::IndexPath::forRow(rows - 1, 0), ui::TableViewScrollPosition::Bottom, false);
}

void PIKAssetTablePicker::updateColumns() {
    // A width of 375 gives 375 / 80 = 4.69, so 4 columns. The minimum of 1 keeps
    // numberOfRowsInSection from dividing by zero when the view has no width yet.
    columns = std::max(1, int(std::floor(view()->bounds().size.width / kColumnWidth)));
}

void PIKAssetTablePicker::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    updateColumns();
}

void PIKAssetTablePicker::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) {
    ui::TableViewController::didRotateFromInterfaceOrientation(from);
    // This has to come before the reload, which counts and fills the rows with the new number of
    // columns.
    updateColumns();
    tableView()->reloadData();
}

int PIKAssetTablePicker::numberOfRowsInSection(ui::TableView&, int) {
    // The table or photosRead may ask for rows before viewWillAppear has set the columns.
    if (columns <= 0) updateColumns();
    // Rounds up so that a part-filled last row counts: 9 photos in 4 columns give (9 + 3) / 4 = 3
    // rows, and no photos give 0.
    return int((pikAssets.size() + size_t(columns) - 1) / size_t(columns));
}

std::vector<std::shared_ptr<PIKAsset>> PIKAssetTablePicker::assetsForIndexPath(const ui::IndexPath& indexPath) const {
    std::vector<std::shared_ptr<PIKAsset>> row;
    if (columns <= 0 || indexPath.row < 0) return row;
    // Row 2 of 4 columns starts at photo 8; with 10 photos it holds just photos 8 and 9.
    const size_t first = size_t(indexPath.row) * size_t(columns);
    for (size_t i = first; i < pikAssets.size() && i < first + size_t(columns); ++i) row.push_back(pikAssets[i]);
    return row;
}

std::shared_ptr<ui::TableViewCell> PIKAssetTablePicker::cellForRowAtIndexPath(ui::TableView& table,
                                                                            const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<PIKAssetCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) return PIKAssetCell::initWithAssets(assetsForIndexPath(indexPath), kCellIdentifier);
    cell->setAssets(assetsForIndexPath(indexPath));
    return cell;
}

void PIKAssetTablePicker::doneAction() {
    PIKAssetList selected;
    for (const auto& pik : pikAssets)
        if (pik->selected() && pik->asset) selected.push_back(pik->asset);
    // With nothing ticked the parent still gets a call, with an empty list.
    if (auto p = parent.lock()) p->selectedAssets(selected);
}
