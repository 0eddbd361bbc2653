/*
 * Shows the photo-picking flow for a trip: an album grid, then the photo grid of the tapped album,
 * then, for two or more photos, the place binder pushed on top. The screens sit in one navigation
 * stack, which holds the finish and cancel blocks and the photo library; screens reach it through
 * padpick::pickerOf. Picked photos leave through didSelectAsset, while the album screen's back
 * button leaves through cancelFlow. The last part registers scenes, segues and the keyed values
 * through which the editor passes its library and blocks. UI state is touched on the main thread;
 * reading an album's photos runs on a background queue.
 */
#include "app/pad/RLPadImagePicker.h"

#include <algorithm>
#include <filesystem>

#include "app/category/NSString+Ostra.h"
#include "app/model/OstraTrip.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadImagePOIBinder.h"
#include "app/pad/RLPadTripEditLinks.h"
#include "app/pad/RLPadTripEditViewController.h"
#include "app/photo/PIKAlbumPickerController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Queues.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetsGroup.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

const gfx::Color kPickerHeaderInk = gfx::Color::fromBytes(92, 92, 92);
// The alpha of 0.45 lets the photo show through the cover, so a picked photo can still be
// recognised.
const gfx::Color kPickerCover = gfx::Color(74 / 255.0, 189 / 255.0, 204 / 255.0, 0.45);

// An image without width becomes a null pointer, so a cell shows an empty image view instead of an
// image of no size.
ui::ImagePtr padPickThumbnail(gfx::Image image) {
    if (image.width() <= 0) return nullptr;
    return std::make_shared<const gfx::Image>(std::move(image));
}

// Builds the grid shared by the album and photo screens. It fills the parent from top down to the
// bottom edge, so the parent must have its final or at least a non-zero size first; the flexible
// mask then follows later size changes. The one spacing value serves both between lines and
// between items.
std::shared_ptr<ui::CollectionView> padPickGrid(ui::View& parent, double top, ui::EdgeInsets insets, double spacing) {
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setSectionInset(insets);
    layout->setMinimumLineSpacing(spacing);
    layout->setMinimumInteritemSpacing(spacing);
    const auto b = parent.bounds();
    auto grid = ui::CollectionView::create({0, top, b.width(), b.height() - top}, layout);
    grid->setBackgroundColor(padlayout::kPageBackground);
    grid->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    parent.addSubview(grid);
    return grid;
}

// The root starts at the size of the main screen because the header, labels and grid compute their
// frames from its bounds while loadView runs, before any layout pass has sized it.
std::shared_ptr<ui::View> padPickRootView() {
    const auto size = ui::Screen::mainScreen().bounds().size;
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height));
    root->setBackgroundColor(padlayout::kPageBackground);
    root->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    return root;
}

}  // namespace

// ---- Header ----

void RLPadPickerHeader::build(ui::View& parent, bool withRightButton) {
    // Positions are worked out from this width once, and the masks take over afterwards. With a
    // width of 1024 the title spans 120 to 904, which leaves equal margins so its text is centred
    // on the screen, and the right button starts at 917.
    const double width = parent.bounds().width();
    view = ui::View::create(ui::Rect(0, 0, width, kHeight));
    view->setBackgroundColor(padlayout::kPanelBackground);
    view->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    backButton = ui::Button::create({7, 8, 100, 40});
    backButton->setTitle(core::localized("PAD_PICKER_BACK"));
    backButton->setTitleColor(padlayout::kAccent);
    backButton->accessibilityIdentifier = "back";
    view->addSubview(backButton);
    titleLabel = padlayout::addLabel(*view, {120, 8, width - 240, 40}, 20, true, kPickerHeaderInk);
    titleLabel->textAlignment = gfx::TextAlignment::Center;
    titleLabel->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    // Without a right button the member stays unset, so a screen that built its header with false
    // must not use it.
    if (withRightButton) {
        rightButton = ui::Button::create({width - 107, 8, 100, 40});
        rightButton->setTitleColor(padlayout::kAccent);
        rightButton->setTitleColor(gfx::Color::fromBytes(190, 190, 190), ui::ControlStateDisabled);
        // A flexible left margin keeps the button at its distance from the right edge when the
        // header widens.
        rightButton->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
        view->addSubview(rightButton);
    }
    parent.addSubview(view);
}

// ---- Stack ----

std::shared_ptr<RLPadImagePickerViewController> RLPadImagePickerViewController::createFromStoryboard() {
    // Goes through the trip edit storyboard, so the stack comes with its album screen already
    // inside. Gives null when the board is absent or the scene yields another type.
    auto board = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
    return board ? std::dynamic_pointer_cast<RLPadImagePickerViewController>(
                       board->instantiateViewControllerWithIdentifier(kClassName))
                 : nullptr;
}

// The library is held weakly here and by the album screen, so the caller has to keep it alive. It
// is also handed to the first screen when that is the album grid; with an empty stack it is just
// remembered, and the album screen asks library() when it loads.
void RLPadImagePickerViewController::setLibrary(const std::shared_ptr<media::PhotoLibrary>& library) {
    library_ = library;
    if (auto albums = viewControllers().empty()
                          ? nullptr
                          : std::dynamic_pointer_cast<RLPadAlbumPickerViewController>(viewControllers().front()))
        albums->library = library;
}

// Prefers the library it was given. If none was given, or its owner has released it, the stack
// makes its own on first use and keeps it until the flow ends, since the album screen's own
// reference is weak and would not hold it.
std::shared_ptr<media::PhotoLibrary> RLPadImagePickerViewController::library() {
    if (auto given = library_.lock()) return given;
    if (!ownLibrary_) ownLibrary_ = media::PhotoLibrary::create();
    return ownLibrary_;
}

// Ends the flow with photos. Picked order is kept for those whose file still exists; if none is
// left, finishBlock still runs, with an empty list.
void RLPadImagePickerViewController::didSelectAsset(const RLPadAssetList& assets) {
    RL_ASSERT_MAIN_THREAD();
    // A photo deleted meanwhile would become a waypoint without a picture.
    RLPadAssetList kept;
    // With an error code the existence check does not throw on a file system error; such a photo
    // counts as missing and is left out.
    std::error_code ec;
    for (const auto& asset : assets)
        if (asset && std::filesystem::exists(asset->path(), ec)) kept.push_back(asset);
    // The block may run after the dismissal animation, when the stack could already be gone, so it
    // holds the stack weakly and then does nothing.
    std::weak_ptr<RLPadImagePickerViewController> weak = sharedAs<RLPadImagePickerViewController>();
    auto finish = [weak, assets = std::move(kept)] {
        auto self = weak.lock();
        if (!self) return;
        self->ownLibrary_.reset();
        // The block is copied to a local before the call, so it stays alive even if the call
        // replaces the member or releases the stack's blocks.
        if (auto block = self->finishBlock) block(assets);
    };
    // When nothing can be dismissed, for instance because the stack was not presented, the result
    // is false and finish is run directly, so the caller gets its photos either way.
    if (!dismissViewControllerAnimated(true, finish)) finish();
}

// Ends the flow without photos: finishBlock is not called. After the dismissal the stack drops its
// own library, then has the editor finalize its library, and last starts the tutorial, so the
// tutorial begins once the picker is off the screen.
void RLPadImagePickerViewController::cancelFlow() {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<RLPadImagePickerViewController> weak = sharedAs<RLPadImagePickerViewController>();
    auto back = [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->ownLibrary_.reset();
        if (auto release = self->finalizeAssetsLibrary) release();
        if (auto tutorial = self->startTutorial) tutorial();
    };
    if (!dismissViewControllerAnimated(true, back)) back();
}

// Null when the screen is not inside a picker stack; callers have to check for it.
std::shared_ptr<RLPadImagePickerViewController> padpick::pickerOf(const ui::ViewController& screen) {
    return std::dynamic_pointer_cast<RLPadImagePickerViewController>(screen.navigationController());
}

// ---- Album grid ----

RLPadAlbumCollectionViewCell::RLPadAlbumCollectionViewCell() : RLCollectionViewCell(ui::Rect({0, 0}, size())) {
    // Image and labels share one centre line: the image spans 15 to 165 and the labels 10 to 170,
    // both centred on 90. Vertically the image ends at 160, the name at 190 and the count at 212.
    auto content = contentView();
    imageView = ui::ImageView::create({15, 10, 150, 150});
    imageView->setBackgroundColor(gfx::Color::fromBytes(226, 222, 214));
    imageView->setContentMode(gfx::ContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
    content->addSubview(imageView);
    titleLabel = padlayout::addLabel(*content, {10, 166, 160, 24}, 16, true, kPickerHeaderInk);
    titleLabel->textAlignment = gfx::TextAlignment::Center;
    countLabel = padlayout::addLabel(*content, {10, 192, 160, 20}, 14, false, gfx::Color::fromBytes(153, 153, 153));
    countLabel->textAlignment = gfx::TextAlignment::Center;
}

std::shared_ptr<media::AssetsGroup> RLPadAlbumCollectionViewCell::group() const { return data.object<media::AssetsGroup>(); }

void RLPadAlbumCollectionViewCell::updateUI() {
    auto shown = group();
    // Without an album the cell is left as it was, including whatever it showed before being
    // reused.
    if (!shown) return;
    imageView->setImage(padPickThumbnail(shown->posterImage()));
    titleLabel->setText(shown->name());
    // Photos only: an album of videos alone shows 0.
    shown->setAssetsFilter(media::AssetsFilter::AllPhotos);
    countLabel->setText(core::format("%d", shown->numberOfAssets()));
}

std::string RLPadAlbumPickerViewController::storyboardName() { return pad::kTripEditStoryboard; }

void RLPadAlbumPickerViewController::loadView() {
    auto root = padPickRootView();
    setView(root);
    header.build(*root, false);
    header.titleLabel->setText(core::localized("SELECT_ALBUM"));
    collectionView = padPickGrid(*root, RLPadPickerHeader::kHeight, {24, 24, 24, 24}, 16);
}

void RLPadAlbumPickerViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    auto self = sharedAs<RLPadAlbumPickerViewController>();
    assetGroups.clear();
    // Registration must come before the data source is set, because cellForItemAtIndexPath
    // dequeues by this class name.
    collectionView->registerClass<RLPadAlbumCollectionViewCell>(RLPadAlbumCollectionViewCell::kClassName);
    collectionView->setDataSource(self);
    collectionView->setDelegate(self);
    header.backButton->addTarget(self, &RLPadAlbumPickerViewController::onBack, ui::ControlEventTouchUpInside);
}

// Uses the library handed to this screen if it is still alive, else the stack's, which may create
// one. With neither, the grid stays empty and no error is shown. Albums come in one at a time
// through albumArrived.
void RLPadAlbumPickerViewController::loadData() {
    auto lib = library.lock();
    if (!lib) {
        if (auto stack = padpick::pickerOf(*this)) lib = stack->library();
    }
    if (!lib) return;
    std::weak_ptr<RLPadAlbumPickerViewController> weak = sharedAs<RLPadAlbumPickerViewController>();
    lib->enumerateGroups(
        media::kAssetsGroupAll,
        [weak](std::shared_ptr<media::AssetsGroup> group, bool&) {
            if (auto self = weak.lock(); self && group) self->albumArrived(group);
        },
        [weak](const core::Error& error) {
            if (auto self = weak.lock()) self->albumsFailed(error);
        });
}

// Adds one album and redraws the grid, so albums appear as they are found. Empty albums are left
// out. This check runs before the cell sets the photo filter, so an album holding just videos can
// still be listed.
void RLPadAlbumPickerViewController::albumArrived(const std::shared_ptr<media::AssetsGroup>& group) {
    if (group->numberOfAssets() == 0) return;
    // The name is lowered before the comparison, so the localized CAMERA_ROLL text has to be in
    // lower case to match: an album called Camera Roll matches camera roll. The saved photos album
    // that matches goes to the front; the others keep the order in which they arrive.
    std::string lower = group->name();
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (group->type() == media::kAssetsGroupSavedPhotos && lower == core::localized("CAMERA_ROLL"))
        assetGroups.insert(assetGroups.begin(), group);
    else
        assetGroups.push_back(group);
    collectionView->reloadData();
}

void RLPadAlbumPickerViewController::albumsFailed(const core::Error& error) {
    loadError_ = error;
    ui::AlertView::create(core::localized("ERROR_ALERT_TITLE"), PIKAlbumPickerController::albumErrorMessage(error), nullptr,
                          core::localized("OK"))
        ->show();
}

// This is the first screen of the stack, so back closes the whole flow instead of popping.
void RLPadAlbumPickerViewController::onBack() {
    if (auto stack = padpick::pickerOf(*this)) stack->cancelFlow();
}

void RLPadAlbumPickerViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                     const ui::Value& sender) {
    RLViewController::prepareForSegue(segue, sender);
    // The sender is the tapped cell, see didSelectItemAtIndexPath. Its album must be set here
    // because the photo screen reads the album's name in viewDidLoad and its photos in loadData.
    auto cell = sender.object<RLPadAlbumCollectionViewCell>();
    if (auto photos = std::dynamic_pointer_cast<RLPadPhotoPickerViewController>(segue->destinationViewController());
        photos && cell)
        photos->assetGroup = cell->group();
}

int RLPadAlbumPickerViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(assetGroups.size());
}

std::shared_ptr<ui::CollectionViewCell> RLPadAlbumPickerViewController::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                                              const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<RLPadAlbumCollectionViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(RLPadAlbumCollectionViewCell::kClassName, path));
    if (!cell) return nullptr;
    // The data has to be in place before updateUI, which reads the album from it. The index check
    // of at() throws if the grid asks for an item beyond the list.
    cell->data = assetGroups.at(static_cast<size_t>(path.item()));
    cell->setViewController(sharedAs<RLPadAlbumPickerViewController>());
    cell->updateUI();
    return cell;
}

void RLPadAlbumPickerViewController::didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) {
    // Deselected at once so the album is not still marked when the user comes back from its
    // photos.
    view.deselectItemAtIndexPath(path, true);
    // The cell itself travels as the segue's sender and carries the album. If the grid has no cell
    // for the path, no segue is performed.
    auto cell = std::dynamic_pointer_cast<RLPadAlbumCollectionViewCell>(view.cellForItemAtIndexPath(path));
    if (cell) performSegueWithIdentifier(kSegueToPhotos, cell);
}

// ---- Photo grid ----

RLPadPhotoCollectionViewCell::RLPadPhotoCollectionViewCell(ui::Size cellSize)
    : RLCollectionViewCell(ui::Rect({0, 0}, cellSize)) {
    auto content = contentView();
    imageView = ui::ImageView::create(content->bounds());
    imageView->setContentMode(gfx::ContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
    content->addSubview(imageView);
    // The cover is added after the image so that it lies above it, and starts hidden. Both take
    // the content's bounds, so the class works for other cell sizes too, such as the binder's 130
    // by 130 cells.
    selectedCoverView = ui::View::create(content->bounds());
    selectedCoverView->setBackgroundColor(kPickerCover);
    selectedCoverView->layer()->borderWidth = 4;
    selectedCoverView->layer()->borderColor = padlayout::kAccent;
    selectedCoverView->setHidden(true);
    content->addSubview(selectedCoverView);
}

std::shared_ptr<media::Asset> RLPadPhotoCollectionViewCell::asset() const { return data.object<media::Asset>(); }

void RLPadPhotoCollectionViewCell::updateUI() {
    auto shown = asset();
    // A missing photo sets a null image, which clears the picture a reused cell had before.
    imageView->setImage(shown ? padPickThumbnail(shown->thumbnail()) : nullptr);
}

void RLPadPhotoCollectionViewCell::setSelected(bool selected) {
    RLCollectionViewCell::setSelected(selected);
    selectedCoverView->setHidden(!selected);
}

std::string RLPadPhotoPickerViewController::storyboardName() { return pad::kTripEditStoryboard; }

void RLPadPhotoPickerViewController::loadView() {
    auto root = padPickRootView();
    setView(root);
    header.build(*root, true);
    nextButton = header.rightButton;
    nextButton->setTitle(core::localized("NEXT_STEP"));
    nextButton->accessibilityIdentifier = "next";
    const double width = root->bounds().width();
    // With a width of 1024 the count spans 694 to 894 and ends 23 points before the Next button.
    // Its text is right-aligned and its left margin flexible, so it stays beside that button.
    selectedCountLabel = padlayout::addLabel(*header.view, {width - 330, 8, 200, 40}, 15, false, kPickerHeaderInk);
    selectedCountLabel->textAlignment = gfx::TextAlignment::Right;
    selectedCountLabel->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    selectAllButton = ui::Button::create({112, 8, 120, 40});
    selectAllButton->setTitle(core::localized("SELECT_ALL"));
    selectAllButton->setTitle(core::localized("DESELECT_ALL"), ui::ControlStateSelected);
    selectAllButton->setTitleColor(padlayout::kAccent);
    selectAllButton->accessibilityIdentifier = "selectAll";
    header.view->addSubview(selectAllButton);
    collectionView = padPickGrid(*root, RLPadPickerHeader::kHeight, {12, 24, 24, 24}, 8);
}

void RLPadPhotoPickerViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    auto self = sharedAs<RLPadPhotoPickerViewController>();
    header.titleLabel->setText(assetGroup ? assetGroup->name() : std::string());
    collectionView->allowsMultipleSelection = true;
    collectionView->registerClass<RLPadPhotoCollectionViewCell>(RLPadPhotoCollectionViewCell::kClassName);
    collectionView->setDataSource(self);
    collectionView->setDelegate(self);
    header.backButton->addTarget(self, &RLPadPhotoPickerViewController::onBack, ui::ControlEventTouchUpInside);
    nextButton->addTarget(self, &RLPadPhotoPickerViewController::onNext, ui::ControlEventTouchUpInside);
    selectAllButton->addTarget(self, &RLPadPhotoPickerViewController::selectAll, ui::ControlEventTouchUpInside);
    assets.clear();
    // Nothing is picked yet, so this shows a count of 0 and disables Next before the photos
    // arrive.
    updateUISelectedCount();
}

// Reads the album on a background queue and hands the finished list to the main thread in one
// piece, so the grid does not see a half-read album. Without an album the grid is simply redrawn.
void RLPadPhotoPickerViewController::loadData() {
    RLViewController::loadData();
    if (!assetGroup) {
        updateUI();
        return;
    }
    std::weak_ptr<RLPadPhotoPickerViewController> weak = sharedAs<RLPadPhotoPickerViewController>();
    core::dispatchGlobal([weak, group = assetGroup] {
        RLPadAssetList read;
        // The list is captured by reference and moved away right after this call, so this relies
        // on enumerateAssets having delivered its last photo when it returns.
        group->enumerateAssets([&read](std::shared_ptr<media::Asset> asset, int, bool&) {
            if (asset) read.push_back(std::move(asset));
        });
        // The lambda is mutable so the list can be moved out of its capture instead of copied. The
        // screen is held weakly: if the user has gone back meanwhile, the result is dropped.
        core::dispatchMain([weak, read = std::move(read)]() mutable {
            auto self = weak.lock();
            if (!self) return;
            self->assets = std::move(read);
            self->updateUI();
        });
    });
}

void RLPadPhotoPickerViewController::updateUI() {
    RLViewController::updateUI();
    if (!collectionView) return;
    collectionView->reloadData();
    if (!assets.empty()) {
        // The layout must be brought up to date first, since the scroll needs the positions of the
        // newly loaded items. The grid then opens at the end of the album: with 40 photos it
        // scrolls to item 39.
        collectionView->layoutIfNeeded();
        collectionView->scrollToItemAtIndexPath({0, static_cast<int>(assets.size()) - 1},
                                                ui::CollectionViewScrollPositionBottom, false);
        updateUISelectedCount();
    }
}

// The count comes from the grid's selection, while the photos handed on come from pickedOrder_.
// Code that changes one has to change the other, or the label and the Next button will disagree
// with what is delivered.
void RLPadPhotoPickerViewController::updateUISelectedCount() {
    const int count = collectionView ? static_cast<int>(collectionView->indexPathsForSelectedItems().size()) : 0;
    selectedCountLabel->setText(Ostra::localizedCount("TRIP_EDIT_SELECT_IMAGE_PLURAL", count));
    nextButton->setEnabled(count > 0);
}

void RLPadPhotoPickerViewController::selectAll() {
    // The button's selected state is the memory of the toggle, and it also switches the title
    // between SELECT_ALL and DESELECT_ALL.
    selectAllButton->setSelected(!selectAllButton->isSelected());
    const bool on = selectAllButton->isSelected();
    const int items = collectionView->numberOfItemsInSection(0);
    // The grid keeps its selection as a set: deselect first so that the
    // picked order becomes album order.
    for (int i = 0; i < items; ++i) collectionView->deselectItemAtIndexPath({0, i}, true);
    if (on)
        for (int i = 0; i < items; ++i)
            collectionView->selectItemAtIndexPath(ui::IndexPath{0, i}, true, ui::CollectionViewScrollPositionNone);
    // Rebuilt from scratch after the grid calls, so the result does not depend on what they did to
    // it. For four photos it ends as 0, 1, 2, 3 when switched on and empty when switched off.
    pickedOrder_.clear();
    if (on)
        for (int i = 0; i < items; ++i) pickedOrder_.push_back(i);
    updateUISelectedCount();
}

// Turns the picked item numbers into photos in the order of the taps. Numbers outside the current
// list are skipped: with three photos loaded, an order of 2, 5, 0 gives the third photo and then
// the first.
RLPadAssetList RLPadPhotoPickerViewController::selectedAssets() {
    RLPadAssetList out;
    for (int item : pickedOrder_)
        if (item >= 0 && static_cast<size_t>(item) < assets.size()) out.push_back(assets[static_cast<size_t>(item)]);
    return out;
}

void RLPadPhotoPickerViewController::onNext() {
    auto picked = selectedAssets();
    if (picked.empty()) return;
    // A single photo goes straight to the stack and ends the flow, without the binder. Two or more
    // go on to the binder, which gets them in prepareForSegue.
    if (picked.size() == 1) {
        if (auto stack = padpick::pickerOf(*this)) stack->didSelectAsset(picked);
        return;
    }
    performSegueWithIdentifier(kSegueToBinder, ui::Value());
}

void RLPadPhotoPickerViewController::onBack() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void RLPadPhotoPickerViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                     const ui::Value& sender) {
    RLViewController::prepareForSegue(segue, sender);
    if (auto binder = std::dynamic_pointer_cast<RLPadImagePOIBinderViewController>(segue->destinationViewController()))
        binder->assets = selectedAssets();
}

int RLPadPhotoPickerViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(assets.size());
}

std::shared_ptr<ui::CollectionViewCell> RLPadPhotoPickerViewController::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                                              const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<RLPadPhotoCollectionViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(RLPadPhotoCollectionViewCell::kClassName, path));
    if (!cell) return nullptr;
    cell->data = assets.at(static_cast<size_t>(path.item()));
    cell->updateUI();
    return cell;
}

void RLPadPhotoPickerViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) {
    // Removing the item before appending it keeps the list free of duplicates and makes the latest
    // tap the last. Tapping 4, 1 and 7 gives 4, 1, 7; deselecting 4 leaves 1, 7; tapping it again
    // gives 1, 7, 4.
    pickedOrder_.erase(std::remove(pickedOrder_.begin(), pickedOrder_.end(), path.item()), pickedOrder_.end());
    pickedOrder_.push_back(path.item());
    updateUISelectedCount();
}

void RLPadPhotoPickerViewController::didDeselectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) {
    pickedOrder_.erase(std::remove(pickedOrder_.begin(), pickedOrder_.end(), path.item()), pickedOrder_.end());
    updateUISelectedCount();
}

// ---- Storyboard and registry ----

void padpick::defineScenes(ui::Storyboard& board) {
    board.registerScene(RLPadAlbumPickerViewController::kClassName,
                        [] { return std::make_shared<RLPadAlbumPickerViewController>(); });
    board.registerScene(RLPadPhotoPickerViewController::kClassName,
                        [] { return std::make_shared<RLPadPhotoPickerViewController>(); });
    board.registerScene(RLPadImagePOIBinderViewController::kClassName,
                        [] { return std::make_shared<RLPadImagePOIBinderViewController>(); });
    // Builds the stack with the album screen as its root, unless the class registry supplies the
    // object. The guard is a plain static flag, so this must stay on one thread.
    board.registerScene(RLPadImagePickerViewController::kClassName, []() -> std::shared_ptr<ui::ViewController> {
        // A class registered under the name (a stand-in in tests) is made
        // instead; the registry's own factory comes back here.
        static bool making = false;
        auto& registry = ui::ClassRegistry::shared();
        // The factory set in registerClasses calls createFromStoryboard, which instantiates this
        // same scene. On that second entry the flag is true, so the code falls through to build
        // the stack; without the flag the two would call each other without end.
        if (!making && registry.hasFactory(RLPadImagePickerViewController::kClassName)) {
            making = true;
            auto made = registry.make<ui::ViewController>(RLPadImagePickerViewController::kClassName);
            making = false;
            // When the registry makes nothing, the stack is built below after all.
            if (made) return made;
        }
        auto stack = std::make_shared<RLPadImagePickerViewController>();
        auto albums = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard)
                          ->instantiateViewControllerWithIdentifier(RLPadAlbumPickerViewController::kClassName);
        if (albums) stack->setViewControllers({albums}, false);
        return std::static_pointer_cast<ui::ViewController>(stack);
    });
    // The picker opens modally from the editor, while the later screens are pushed inside its
    // stack. That is why finishing dismisses the stack and the photo screen's back button pops.
    ui::SegueDefinition toPicker(ui::SegueKind::Modal, RLPadImagePickerViewController::kClassName);
    board.registerSegue(pad::kTripEditScene, RLPadImagePickerViewController::kSegueFromEditor, toPicker);
    board.registerSegue(RLPadAlbumPickerViewController::kClassName, RLPadAlbumPickerViewController::kSegueToPhotos,
                        ui::SegueDefinition(ui::SegueKind::Push, RLPadPhotoPickerViewController::kClassName));
    board.registerSegue(RLPadPhotoPickerViewController::kClassName, RLPadPhotoPickerViewController::kSegueToBinder,
                        ui::SegueDefinition(ui::SegueKind::Push, RLPadImagePOIBinderViewController::kClassName));
    padbinder::defineScenes(board);
}

// Registers the classes and the named values they accept. The stack's three keys are part of the
// same statement as its registration, so they are added only when that registration takes place.
void padpick::registerClasses() {
    auto& registry = ui::ClassRegistry::shared();
    using Stack = RLPadImagePickerViewController;
    // A class registered under the name already (a stand-in in tests) stays.
    if (!registry.isRegistered(Stack::kClassName))
        registry.registerClass<Stack, ui::NavigationController>(Stack::kClassName, [] { return Stack::createFromStoryboard(); })
        .receive<std::shared_ptr<media::PhotoLibrary>>(
            "library", [](Stack& self, std::shared_ptr<media::PhotoLibrary> library) { self.setLibrary(library); })
        .receive<std::shared_ptr<OstraTrip>>("trip", [](Stack& self, std::shared_ptr<OstraTrip> trip) { self.trip = trip; })
        .anyValue("finishBlock", [](Stack& self, const ui::Value& value) {
            // A value of another type is ignored and leaves the current finishBlock in place.
            if (auto block = value.get<std::function<void(const RLPadAssetList&)>>()) self.finishBlock = *block;
        });
    // The editor hands its keys to the stack's first screen, which passes
    // the blocks on to its stack.
    using Albums = RLPadAlbumPickerViewController;
    registry.registerClass<Albums, RLViewController>(Albums::kClassName)
        .receive<std::shared_ptr<media::PhotoLibrary>>(
            padedit::kKeyLibrary, [](Albums& self, std::shared_ptr<media::PhotoLibrary> library) { self.library = library; })
        .anyValue(padedit::kKeyFinishBlock,
                  [](Albums& self, const ui::Value& value) {
                      // The album screen has to be inside its stack before this key is set:
                      // without a stack, or with an empty block, the value is dropped. The
                      // editor's block type is wrapped in a lambda to fit the stack's finishBlock.
                      auto block = value.get<padedit::PickedAssetsBlock>();
                      auto stack = padpick::pickerOf(self);
                      if (block && *block && stack)
                          stack->finishBlock = [block = *block](const RLPadAssetList& assets) { block(assets); };
                  })
        .receive<std::weak_ptr<RLPadTripEditHost>>(padedit::kKeyEditor, [](Albums& self, std::weak_ptr<RLPadTripEditHost> host) {
            auto stack = padpick::pickerOf(self);
            if (!stack) return;
            // The blocks hold the editor weakly, so the stack does not keep it alive; once the
            // editor is gone they do nothing.
            stack->finalizeAssetsLibrary = [host] {
                if (auto editor = host.lock()) editor->finalizeAssetsLibrary();
            };
            stack->startTutorial = [host] {
                if (auto editor = host.lock()) editor->startTutorial();
            };
            // The binder's trip places are the editor's trip's.
            if (auto editor = std::dynamic_pointer_cast<RLPadTripEditViewController>(host.lock()))
                stack->trip = editor->trip();
        });
    registry.registerClass<RLPadPhotoPickerViewController, RLViewController>(RLPadPhotoPickerViewController::kClassName)
        .receive<std::shared_ptr<media::AssetsGroup>>(
            "assetGroup", [](RLPadPhotoPickerViewController& self, std::shared_ptr<media::AssetsGroup> group) {
                // Gives the photo screen its album by key, as an alternative to prepareForSegue;
                // it must be set before the view loads, when the title is read.
                self.assetGroup = group;
            });
    padbinder::registerClasses();
}
