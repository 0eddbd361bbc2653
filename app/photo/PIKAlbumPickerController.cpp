/*
 * Lists the photo albums of the library, largest first, and opens a grid for the one tapped.
 * Loading starts on a later turn of the main loop after viewDidLoad, and each album that arrives
 * is filtered, counted, sorted in and shown by reloading the table. assetGroups and counts_ run in
 * parallel, so they must change together: a row reads both at the same index. Button presses and
 * chosen assets go on to parent, which is held weakly, and are dropped once it is gone.
 */
#include "app/photo/PIKAlbumPickerController.h"

#include <algorithm>
#include <numeric>

#include "app/photo/PIKAssetTablePicker.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/media/AssetsGroup.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

std::shared_ptr<PIKImagePickerController> PIKAlbumPickerController::picker() const {
    // Null when the parent is gone or is of another type; the Cancel and Camera buttons then do
    // nothing.
    return std::dynamic_pointer_cast<PIKImagePickerController>(parent.lock());
}

void PIKAlbumPickerController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle(kLoadingTitle);
    // The buttons belong to this screen's navigation item, so a strong capture in their handlers
    // would keep the screen alive for good.
    std::weak_ptr<PIKAlbumPickerController> weak = sharedAs<PIKAlbumPickerController>();
    navigationItem()->setLeftBarButtonItem(
        ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Cancel, [weak](ui::BarButtonItem&) {
            if (auto s = weak.lock())
                if (auto p = s->picker()) p->cancelImagePicker();
        }));
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Camera, [weak](ui::BarButtonItem&) {
            if (auto s = weak.lock())
                if (auto p = s->picker()) p->takePhoto();
        }));
    // Newer systems style bars inside the picker through the app-wide appearance.
    if (core::Device::compareSystemVersion("7.0") < 0)
        if (auto nav = navigationController()) {
            auto bar = nav->navigationBar();
            bar->barTintColor = ui::Color::fromBytes(78, 199, 213);
            bar->setBackgroundImage(ui::imageNamed("navbar_blank.png"));
            bar->barStyle = ui::BarStyle::Black;
        }
    assetGroups.clear();
    counts_.clear();
    std::weak_ptr<PIKAlbumPickerController> later = weak;
    // Put off so that viewDidLoad can return and the loading title can appear before the albums
    // are read.
    core::dispatchMain([later] {
        if (auto s = later.lock()) s->preparePhotos();
    });
}

void PIKAlbumPickerController::preparePhotos() {
    // A library that is already set is used again. It is a member so that it lives on after this
    // method returns, while albums may still be arriving.
    if (!library) library = media::PhotoLibrary::create();
    std::weak_ptr<PIKAlbumPickerController> weak = sharedAs<PIKAlbumPickerController>();
    library->enumerateGroups(
        media::kAssetsGroupAll,
        [weak](std::shared_ptr<media::AssetsGroup> group, bool&) {
            // The end of the albums (no album) changes nothing.
            if (auto s = weak.lock(); s && group) s->albumArrived(group);
        },
        [weak](const core::Error& error) {
            if (auto s = weak.lock()) s->albumsFailed(error);
        });
}

void PIKAlbumPickerController::albumArrived(const std::shared_ptr<media::AssetsGroup>& group) {
    // The filter has to come before the count, because numberOfAssets counts only what the filter
    // lets through; otherwise videos would be included.
    group->setAssetsFilter(media::AssetsFilter::AllPhotos);
    assetGroups.push_back(group);
    counts_.push_back(group->numberOfAssets());
    // Most photos first; counted once per album, not per comparison.
    std::vector<size_t> order(assetGroups.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorts indices instead of the lists, so that both can be rebuilt in the same order. Counts 5
    // and 2 followed by a new 9 give the order 2, 0, 1 and the counts 9, 5, 2. The stable sort
    // leaves albums of equal size in order of arrival.
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return counts_[a] > counts_[b]; });
    std::vector<std::shared_ptr<media::AssetsGroup>> groups;
    std::vector<int> counts;
    for (size_t i : order) {
        groups.push_back(assetGroups[i]);
        counts.push_back(counts_[i]);
    }
    assetGroups = std::move(groups);
    counts_ = std::move(counts);
    tableView()->reloadData();
    setTitle(core::localized("SELECT_ALBUM"));
}

std::string PIKAlbumPickerController::albumErrorMessage(const core::Error& error) {
    // Only the two access refusals add a suggestion. Other errors pass an empty text, and the
    // trimming removes spaces this may leave at the ends.
    const bool refused =
        error.code == media::kAssetsLibraryAccessUserDeniedError || error.code == media::kAssetsLibraryAccessGloballyDeniedError;
    const std::string suggestion = refused ? core::localized("ALBUM_ACCESS_SUGGESTION") : std::string();
    return core::trimSpacesAndTabs(core::localizedFormat("ALBUM_ERROR_FORMAT", error.message, suggestion));
}

// Albums that arrived before the error stay in the list.
void PIKAlbumPickerController::albumsFailed(const core::Error& error) {
    loadError_ = error;
    ui::AlertView::create(core::localized("ERROR_ALERT_TITLE"), albumErrorMessage(error), nullptr, core::localized("OK"))->show();
    core::logWarning("PIKAlbumPickerController", "A problem occured " + error.description());
}

void PIKAlbumPickerController::selectedAssets(const PIKAssetList& assets) {
    if (auto p = parent.lock()) p->selectedAssets(assets);
}

int PIKAlbumPickerController::numberOfRowsInSection(ui::TableView&, int) { return int(assetGroups.size()); }

std::shared_ptr<ui::TableViewCell> PIKAlbumPickerController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, kCellIdentifier);
    const size_t row = size_t(indexPath.row);
    if (row >= assetGroups.size()) return cell;
    const auto& group = assetGroups[row];
    // Uses the count stored on arrival, so scrolling does not count the album again.
    cell->textLabel()->setText(core::format("%s (%d)", group->name().c_str(), counts_[row]));
    gfx::Image poster = group->posterImage();
    // A missing poster has to clear the image, since a reused cell still holds that of its
    // previous album.
    cell->imageView()->setImage(poster.empty() ? nullptr : std::make_shared<const gfx::Image>(std::move(poster)));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void PIKAlbumPickerController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (size_t(indexPath.row) >= assetGroups.size()) return;
    auto grid = PIKAssetTablePicker::create();
    // Makes this screen the grid's parent, so a selection can travel from the grid through
    // selectedAssets to the picker.
    grid->parent = sharedAs<PIKAlbumPickerController>();
    grid->assetGroup = assetGroups[size_t(indexPath.row)];
    // The grid shares the album object with this list, and the filter is part of that object's
    // state, so it is set again before the grid is shown.
    grid->assetGroup->setAssetsFilter(media::AssetsFilter::AllPhotos);
    if (auto nav = navigationController()) nav->pushViewController(grid, true);
}
