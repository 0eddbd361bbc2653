/*
 * Lets the user attach photos to places: a table of places stands on the left, and a grid shows
 * the selected place's photos in section 0 and those without a place in section 1. Places arrive
 * from the trip lookup in loadData and from the picker segue, and both paths go through addPlace.
 * Tapping an unbound photo runs bindAsset and a bound photo's button runs unbindAsset; each
 * changes the lists and the photo's own POI first, then has moveItem bring the grid in line and
 * finishMove refresh the place's row. The grid and table read their counts straight from these
 * lists, so a list has to change before its view is told. Done hands on the full photo list, with
 * each binding carried by the photo itself.
 */
#include "app/pad/RLPadImagePOIBinder.h"

#include <algorithm>

#include "app/category/NSString+Ostra.h"
#include "app/itinerary/ALAsset+POI.h"
#include "app/itineraryscreen/OstraTrip+POI.h"
#include "app/map/MarsCoordinate.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadGridLayout.h"
#include "app/pad/RLPadPOISearch.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Queues.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/media/Asset.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

// Used for the table, its cells and a plain row's container alike, so an unhighlighted container
// stands out by its border alone.
const gfx::Color kBinderRowBackground = gfx::Color::fromBytes(252, 248, 238);
const gfx::Color kBinderInk = gfx::Color::fromBytes(92, 92, 92);

// Gives null both for no asset and for a thumbnail without width, so callers pass the result
// straight to an image view and need no check of their own.
ui::ImagePtr binderThumbnail(const std::shared_ptr<media::Asset>& asset) {
    if (!asset) return nullptr;
    gfx::Image thumb = asset->thumbnail();
    if (thumb.width() <= 0) return nullptr;
    return std::make_shared<const gfx::Image>(std::move(thumb));
}

// Aspect fill lets a picture reach past the view's edges, so clipping is needed to keep it off the
// neighbouring cells. The background colour shows while there is no image. The frame is the
// content view's bounds at the moment of the call.
std::shared_ptr<ui::ImageView> binderPhotoView(ui::View& content) {
    auto view = ui::ImageView::create(content.bounds());
    view->setContentMode(gfx::ContentMode::ScaleAspectFill);
    view->setClipsToBounds(true);
    view->setBackgroundColor(gfx::Color::fromBytes(226, 222, 214));
    content.addSubview(view);
    return view;
}

// The unbound section's header: a line of text on the page background.
std::vector<ui::Value> loadUnbindedHeader(const ui::Value&) {
    // The height of 36 matches what referenceSizeForHeaderInSection gives section 1. The label
    // leaves 24 on each side (600 - 24 - 552 = 24), and its flexible width keeps those margins
    // when the grid is wider or narrower.
    auto header = std::make_shared<RLCollectionReusableView>(ui::Rect(0, 0, 600, 36));
    auto label = padlayout::addLabel(*header, {24, 8, 552, 24}, 15, true, kBinderInk);
    label->setText(core::localized("TRIP_EDIT_UNBINDED_IMAGES"));
    label->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    label->accessibilityIdentifier = "unbindedTitle";
    return {ui::Value(header)};
}

}  // namespace

// ---- Place row ----

RLPadImagePOIBinderPOICell::RLPadImagePOIBinderPOICell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : RLTableViewCell(style, std::move(reuseIdentifier)) {
    setFrame({0, 0, RLPadImagePOIBinderViewController::kPlaceTableWidth, kHeight});
    // The container shows the selection itself.
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto content = contentView();
    // Insets of 12 at the sides and 6 above and below leave 12 between the containers of
    // neighbouring rows.
    containerView = ui::View::create(ui::Rect(12, 6, RLPadImagePOIBinderViewController::kPlaceTableWidth - 24, kHeight - 12));
    containerView->layer()->borderWidth = 1;
    containerView->layer()->cornerRadius = 4;
    content->addSubview(containerView);
    typeImageView = ui::ImageView::create({10, 10, 32, 32});
    containerView->addSubview(typeImageView);
    // The texts start at 50: the type image ends at 10 + 32 = 42, and 8 is left between them.
    titleLabel = padlayout::addLabel(*containerView, {50, 6, kTitleWidth, 50}, 20, true, kBinderInk);
    titleLabel->numberOfLines = 2;
    countLabel = padlayout::addLabel(*containerView, {50, 58, kTitleWidth, 18}, 13, false, kBinderInk);
    // The row has no data yet, so place() is null and this draws the plain colours without a type
    // image.
    paint(false);
}

// Null until cellForRowAtIndexPath has put an RLPadBinderPlaceRow into data; updateUI and paint
// both allow for that.
std::shared_ptr<OstraPOI> RLPadImagePOIBinderPOICell::place() const {
    auto row = data.object<RLPadBinderPlaceRow>();
    return row ? row->place : nullptr;
}

// The number stored when the row was built, not a live count: it changes when the table reloads
// the row.
int RLPadImagePOIBinderPOICell::count() const {
    auto row = data.object<RLPadBinderPlaceRow>();
    return row ? row->count : 0;
}

void RLPadImagePOIBinderPOICell::updateUI() {
    auto shown = place();
    const std::string name = shown ? shown->name : std::string();
    const double height = gfx::TextMeasurer::current()
                              .sizeOfText(name, *titleLabel->font(), {kTitleWidth, 0}, gfx::LineBreakMode::WordWrap)
                              .height;
    titleLabel->setFont(gfx::Font::boldSystemFontOfSize(height > 70 ? 15 : 20));
    titleLabel->setText(name);
    countLabel->setText(Ostra::localizedCount("TRIP_EDIT_RELATION_IMAGE_PLURAL", count()));
    // Goes through setHighlighted so that paint runs with the new place's type image. Keeping the
    // present state means a refresh doesn't drop the look of a selected row.
    setHighlighted(isHighlighted() || isSelected());
    RLTableViewCell::updateUI();
}

// The base takes the new state first because setHighlighted asks isSelected(). In the other order,
// a row being deselected would still count as selected and keep its highlighted colours.
void RLPadImagePOIBinderPOICell::setSelected(bool selected, bool animated) {
    RLTableViewCell::setSelected(selected, animated);
    setHighlighted(selected, animated);
}

void RLPadImagePOIBinderPOICell::setHighlighted(bool highlighted, bool animated) {
    // A selected row stays drawn highlighted when the touch ends.
    highlighted = highlighted || isSelected();
    RLTableViewCell::setHighlighted(highlighted, animated);
    paint(highlighted);
}

// The image name is built from the place's type: type 2 draws image_binder_poi_2, or
// image_binder_poi_2_sl when highlighted. A new type therefore needs both images.
void RLPadImagePOIBinderPOICell::paint(bool highlighted) {
    auto shown = place();
    typeImageView->setImage(
        shown ? ui::imageNamed(core::format(highlighted ? "image_binder_poi_%d_sl" : "image_binder_poi_%d", shown->type))
              : nullptr);
    containerView->setBackgroundColor(highlighted ? gfx::Color::fromBytes(74, 189, 204) : kBinderRowBackground);
    containerView->layer()->borderColor = highlighted ? gfx::Color::fromBytes(46, 157, 171) : gfx::Color::fromBytes(201, 201, 201);
    titleLabel->textColor = highlighted ? gfx::Color::white() : kBinderInk;
    countLabel->textColor = highlighted ? gfx::Color::fromBytes(22, 131, 145) : gfx::Color::fromBytes(153, 153, 153);
    // The text colours are assigned directly to the labels, so the redraw is asked for here.
    titleLabel->setNeedsDisplay();
    countLabel->setNeedsDisplay();
}

// ---- Photo cells ----

namespace {

// The screen's kept thumbnail, else one decoded now.
ui::ImagePtr binderCellThumbnail(const RLCollectionViewCell& cell) {
    // The cell may have outlived its screen or belong to another controller. The cast then gives
    // null, and the thumbnail is decoded without being kept.
    auto photo = cell.data.object<media::Asset>();
    if (auto binder = std::dynamic_pointer_cast<RLPadImagePOIBinderViewController>(cell.viewController.lock()))
        return binder->thumbnailOf(photo);
    return binderThumbnail(photo);
}

}  // namespace

// Reads both data and viewController, so cellForItemAtIndexPath sets the two before calling it.
void RLPadImagePOIBinderUnbindedImageCell::updateUI() { imageView->setImage(binderCellThumbnail(*this)); }

// The cover stays up while either state holds: a selected cell keeps it when the touch ends.
void RLPadImagePOIBinderUnbindedImageCell::setHighlighted(bool highlighted) {
    RLPadPhotoCollectionViewCell::setHighlighted(highlighted);
    selectedCoverView->setHidden(!highlighted && !isSelected());
}

RLPadImagePOIBinderBindedImageCell::RLPadImagePOIBinderBindedImageCell()
    : RLCollectionViewCell(ui::Rect({0, 0}, size())) {
    imageView = binderPhotoView(*contentView());
    // The button fills a 36 by 36 touch area in the top right corner, while the insets of 6 draw
    // its image at 24 by 24.
    deleteButton = ui::Button::create({size().width - 36, 0, 36, 36});
    deleteButton->setImage(ui::imageNamed("delete.png"));
    deleteButton->imageEdgeInsets = {6, 6, 6, 6};
    deleteButton->accessibilityIdentifier = "unbind";
    contentView()->addSubview(deleteButton);
}

// Runs again each time the cell is reused. Removing the target first keeps one registration, where
// adding alone would pile them up and call onDelete several times for one tap.
void RLPadImagePOIBinderBindedImageCell::updateUI() {
    imageView->setImage(binderCellThumbnail(*this));
    deleteButton->removeTarget(this);
    deleteButton->addTarget(sharedAs<RLPadImagePOIBinderBindedImageCell>(), &RLPadImagePOIBinderBindedImageCell::onDelete,
                            ui::ControlEventTouchUpInside);
}

// Passes the photo and not an index path: the cell's position can have changed since it was
// filled, and unbindAsset looks up the current one.
void RLPadImagePOIBinderBindedImageCell::onDelete() {
    auto binder = std::dynamic_pointer_cast<RLPadImagePOIBinderViewController>(viewController.lock());
    auto photo = data.object<media::Asset>();
    if (binder && photo) binder->unbindAsset(photo);
}

// The height of 50 is the one referenceSizeForHeaderInSection gives section 0.
RLPadImagePOIBinderBindedHeader::RLPadImagePOIBinderBindedHeader() : RLCollectionReusableView(ui::Rect(0, 0, 600, 50)) {}

std::shared_ptr<RLPadImagePOIBinderBindedHeader> RLPadImagePOIBinderBindedHeader::create() {
    auto header = std::make_shared<RLPadImagePOIBinderBindedHeader>();
    header->titleLabel = padlayout::addLabel(*header, {24, 14, 552, 30}, 18, true, kBinderInk);
    header->titleLabel->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    return header;
}

void RLPadImagePOIBinderBindedHeader::setTitleWithPlace(const OstraPOI& place) {
    titleLabel->setText(core::localizedFormat("TRIP_EDIT_PLACE_RELATION_IMAGE", place.name));
}

// The title while no place is selected. The key is itself the Chinese text, asking the user to
// choose a place.
void RLPadImagePOIBinderBindedHeader::setTitleWithTip() { titleLabel->setText(core::localizedFormat("请选择地点")); }

// Both sections use this footer. It starts at the unbound section's height, and the tip image
// flexes both ways to follow whatever size the layout gives.
RLPadImagePOIBinderBindedFooter::RLPadImagePOIBinderBindedFooter()
    : RLCollectionReusableView(ui::Rect(0, 0, 600, RLPadImagePOIBinderViewController::kUnboundFooterHeight)) {}

std::shared_ptr<RLPadImagePOIBinderBindedFooter> RLPadImagePOIBinderBindedFooter::create() {
    auto footer = std::make_shared<RLPadImagePOIBinderBindedFooter>();
    footer->tipImage = ui::ImageView::create(footer->bounds());
    footer->tipImage->setContentMode(gfx::ContentMode::Center);
    footer->tipImage->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    footer->addSubview(footer->tipImage);
    return footer;
}

// An empty name clears the picture, which a reused footer needs if it showed the tip before.
void RLPadImagePOIBinderBindedFooter::setImageWithName(const std::string& name) {
    tipImage->setImage(name.empty() ? nullptr : ui::imageNamed(name));
}

// ---- Screen ----

std::string RLPadImagePOIBinderViewController::storyboardName() { return pad::kTripEditStoryboard; }

// The key of bindedAssets. Type and id count together, so the same id under two types stays two
// places, while separate objects for one place reach the same photo list.
RLPadImagePOIBinderViewController::PlaceKey RLPadImagePOIBinderViewController::keyOf(const OstraPOI& place) {
    return {place.type, place.id};
}

void RLPadImagePOIBinderViewController::loadView() {
    const auto size = ui::Screen::mainScreen().bounds().size;
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height));
    root->setBackgroundColor(padlayout::kPageBackground);
    root->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    setView(root);
    header.build(*root, true);
    header.rightButton->setTitle(core::localized("DONE"));
    header.rightButton->accessibilityIdentifier = "done";
    addPlaceButton = ui::Button::create({12, RLPadPickerHeader::kHeight + 8, kPlaceTableWidth - 24, 40});
    addPlaceButton->setBackgroundColor(padlayout::kAccent);
    addPlaceButton->setTitleColor(gfx::Color::white());
    addPlaceButton->setTitle(core::localized("TRIP_EDIT_IMAGES_ADD_LOCATION_BTN"));
    addPlaceButton->accessibilityIdentifier = "addPlace";
    root->addSubview(addPlaceButton);
    // The 56 are the add button's share: 8 above it, its height of 40 and 8 below.
    const double tableTop = RLPadPickerHeader::kHeight + 56;
    placeTableView = ui::TableView::create({0, tableTop, kPlaceTableWidth, size.height - tableTop});
    placeTableView->setBackgroundColor(kBinderRowBackground);
    // The table flexes in height alone and the grid in both directions, so the grid takes all the
    // extra width when the screen grows.
    placeTableView->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
    root->addSubview(placeTableView);
    // Added after the table so that it lies over the empty rows; updateTip hides it once there is
    // a place.
    tipImageView = ui::ImageView::create({0, tableTop + 40, kPlaceTableWidth, 200});
    tipImageView->setContentMode(gfx::ContentMode::Center);
    tipImageView->setImage(ui::imageNamed("trip_edit_relation_poi_tip"));
    root->addSubview(tipImageView);
    auto layout = RLPadGridLayout::create();
    layout->setMinimumLineSpacing(12);
    layout->setMinimumInteritemSpacing(12);
    assetCollectionView = ui::CollectionView::create(
        {kPlaceTableWidth, RLPadPickerHeader::kHeight, size.width - kPlaceTableWidth, size.height - RLPadPickerHeader::kHeight},
        layout);
    assetCollectionView->setBackgroundColor(padlayout::kPageBackground);
    assetCollectionView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    root->addSubview(assetCollectionView);
}

void RLPadImagePOIBinderViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    auto self = sharedAs<RLPadImagePOIBinderViewController>();
    header.titleLabel->setText(core::localized("TRIP_EDIT_IMAGES_SELECT_LOCATION_BTN"));
    header.backButton->addTarget(self, &RLPadImagePOIBinderViewController::onBack, ui::ControlEventTouchUpInside);
    header.rightButton->addTarget(self, &RLPadImagePOIBinderViewController::onDone, ui::ControlEventTouchUpInside);
    addPlaceButton->addTarget(self, &RLPadImagePOIBinderViewController::onAddPlace, ui::ControlEventTouchUpInside);
    using Unbound = RLPadImagePOIBinderUnbindedImageCell;
    using Bound = RLPadImagePOIBinderBindedImageCell;
    assetCollectionView->registerClass<Unbound>(Unbound::kClassName);
    assetCollectionView->registerClass<Bound>(Bound::kClassName);
    // Section 1's header comes from the nib that defineScenes registers, section 0's from the
    // factory below. viewForSupplementaryElementOfKind has to dequeue with these same identifiers.
    assetCollectionView->registerNibForSupplementaryView(kUnbindedHeaderNib, ui::CollectionElementKindSectionHeader,
                                                         kUnbindedHeaderNib);
    assetCollectionView->registerSupplementaryFactory(ui::CollectionElementKindSectionHeader,
                                                      RLPadImagePOIBinderBindedHeader::kClassName,
                                                      [] { return RLPadImagePOIBinderBindedHeader::create(); });
    assetCollectionView->registerSupplementaryFactory(ui::CollectionElementKindSectionFooter,
                                                      RLPadImagePOIBinderBindedFooter::kClassName,
                                                      [] { return RLPadImagePOIBinderBindedFooter::create(); });
    assetCollectionView->setDataSource(self);
    assetCollectionView->setDelegate(self);
    placeTableView->registerClass<RLPadImagePOIBinderPOICell>(RLPadImagePOIBinderPOICell::kClassName);
    placeTableView->setDataSource(self);
    placeTableView->setDelegate(self);
    places.clear();
    bindedAssets.clear();
    selectedPlace.reset();
    // A working copy: photos leave and rejoin unbindedAssets as they are bound and unbound, while
    // assets keeps the full set in its first order for onDone.
    unbindedAssets = assets;
    // Places bound on an earlier visit would come back on photos shown here
    // as unbound: every photo starts without one.
    for (const auto& photo : assets)
        if (photo) POI::setPOI(*photo, nullptr);
}

// Runs on each layout pass. The insets are set from the grid's value and not added to the table's
// own, so repeated passes don't let them grow: a grid inset of 0 gives 16 each time.
void RLPadImagePOIBinderViewController::viewDidLayoutSubviews() {
    RLViewController::viewDidLayoutSubviews();
    if (!placeTableView || !assetCollectionView) return;
    auto inset = placeTableView->contentInset();
    inset.top = assetCollectionView->contentInset().top + 16;
    inset.bottom = 16;
    placeTableView->setContentInset(inset);
}

// Works in three steps: a worker reads the photos' locations, the main queue sends them with the
// trip, and the answer adds places. The worker gets its own copy of the photo list, so binding
// photos meanwhile doesn't disturb its loop. The screen is held weakly throughout, so leaving it
// isn't delayed by a slow read.
void RLPadImagePOIBinderViewController::loadData() {
    std::shared_ptr<OstraTrip> trip;
    if (auto stack = padpick::pickerOf(*this)) trip = stack->trip;
    std::weak_ptr<RLPadImagePOIBinderViewController> weak = sharedAs<RLPadImagePOIBinderViewController>();
    // Each location is read from its photo's file: thousands of them would
    // hold the main loop for seconds, so they are read on a worker.
    core::dispatchGlobal([weak, trip, photos = unbindedAssets] {
        std::vector<geo::Location> locations;
        for (const auto& photo : photos) {
            // Photos without a location are left out, so the list can be shorter than the photos
            // or empty.
            auto at = photo ? photo->location() : std::nullopt;
            if (!at) continue;
            locations.emplace_back(geo::Coordinate{at->latitude, at->longitude}, at->horizontalAccuracy, at->timestamp);
        }
        core::dispatchMain([weak, trip, locations = std::move(locations)] {
            // If the screen has gone while the files were read, the lookup isn't started.
            if (!weak.lock()) return;
            OstraTripPOI::POIWithTripCompletion(locations, trip, [weak](std::vector<std::shared_ptr<OstraPOI>> answer) {
                auto self = weak.lock();
                if (!self) return;
                // Suggested places are added unselected, so an answer that arrives late doesn't
                // change what the user is looking at. addPlace drops those already listed and
                // asserts the main thread, so the answer has to arrive there.
                for (const auto& place : answer)
                    // A place without id or name cannot be told apart or shown.
                    if (place && place->id != 0 && !place->name.empty()) self->addPlace(place, false);
            });
        });
    });
}

// Keeps the most recently used thumbnails, up to kKeptThumbnails. thumbnailOrder_ runs from newest
// to oldest, and each map entry holds its image with its position in that list. The keys are raw
// pointers that don't own the photo, so photos must outlive their entries, as those held by assets
// do. A null image is kept too, so a failed decode isn't repeated for each redraw.
ui::ImagePtr RLPadImagePOIBinderViewController::thumbnailOf(const std::shared_ptr<media::Asset>& photo) {
    if (!photo) return nullptr;
    if (auto kept = thumbnails_.find(photo.get()); kept != thumbnails_.end()) {
        // Splicing moves the node to the front without copying it, so the iterator stored in the
        // map stays valid.
        thumbnailOrder_.splice(thumbnailOrder_.begin(), thumbnailOrder_, kept->second.second);
        return kept->second.first;
    }
    auto image = binderThumbnail(photo);
    // Pushed before the entry is written, because begin() has to be this photo's own node.
    thumbnailOrder_.push_front(photo.get());
    thumbnails_[photo.get()] = {image, thumbnailOrder_.begin()};
    // The new photo is at the front, so the one dropped from the back is the longest unused. The
    // map entry goes first, since back() is the key that finds it.
    if (thumbnails_.size() > kKeptThumbnails) {
        thumbnails_.erase(thumbnailOrder_.back());
        thumbnailOrder_.pop_back();
    }
    return image;
}

// Compares with isEqual and not by pointer, as the lookup and the picker can give separate objects
// for one place.
bool RLPadImagePOIBinderViewController::hasPlace(const OstraPOI& place) const {
    return std::any_of(places.begin(), places.end(), [&](const auto& p) { return p && p->isEqual(&place); });
}

// The row equals the index in places. No value means the place is not listed, as when it was
// deleted before finishMove's block ran.
std::optional<ui::IndexPath> RLPadImagePOIBinderViewController::indexPathForPlace(const OstraPOI& place) const {
    for (size_t i = 0; i < places.size(); ++i)
        if (places[i] && places[i]->isEqual(&place)) return ui::IndexPath{0, static_cast<int>(i)};
    return std::nullopt;
}

// Looks up without creating an entry, and gives a shared empty list for an unknown place. The
// reference leads into bindedAssets, so it must not be used after that place's entry is erased.
const RLPadAssetList& RLPadImagePOIBinderViewController::bindedAssetsOf(const OstraPOI& place) const {
    static const RLPadAssetList none;
    auto found = bindedAssets.find(keyOf(place));
    return found == bindedAssets.end() ? none : found->second;
}

// The one way into places, which keeps the list free of equal places. Choosing a place that is
// already listed returns early and leaves the selection as it is.
void RLPadImagePOIBinderViewController::addPlace(const std::shared_ptr<OstraPOI>& place, bool selected) {
    RL_ASSERT_MAIN_THREAD();
    if (!place || hasPlace(*place)) return;
    places.push_back(place);
    // Indexing creates the place's empty photo list.
    bindedAssets[keyOf(*place)];
    // Counted after the push: the first place gets row 0. The table is told last, when
    // numberOfRowsInSection already includes the new place.
    const ui::IndexPath row{0, static_cast<int>(places.size()) - 1};
    placeTableView->insertRowsAtIndexPaths({row}, ui::TableViewRowAnimation::Automatic);
    // Only the user's own place is brought into view: following every place
    // the server suggests left the list at its end, its first place cut
    // under the add button.
    if (selected) placeTableView->scrollToRowAtIndexPath(row, ui::TableViewScrollPosition::Bottom, true);
    if (selected) {
        // The delegate method is called by hand after the row is marked, so that selectedPlace is
        // set and section 0 reloads.
        placeTableView->selectRowAtIndexPath(row, true, ui::TableViewScrollPosition::None);
        didSelectRowAtIndexPath(*placeTableView, row);
    }
}

// Reloads the bound photos with their header and footer, and leaves the unbound section alone.
void RLPadImagePOIBinderViewController::reloadBoundSection() {
    if (assetCollectionView) assetCollectionView->reloadSections({0});
}

void RLPadImagePOIBinderViewController::selectPlace(const std::shared_ptr<OstraPOI>& place) {
    selectedPlace = place;
    reloadBoundSection();
}

// Does nothing unless the given place is the selected one. Should a new row's selection be
// reported before the old row's deselection, the late call then can't clear the new choice.
void RLPadImagePOIBinderViewController::deselectPlace(const std::shared_ptr<OstraPOI>& place) {
    if (!place || !selectedPlace || !selectedPlace->isEqual(place.get())) return;
    selectedPlace.reset();
    reloadBoundSection();
}

// Makes the block that runs when the grid's change has ended. The two sections use different cell
// classes, so a photo that moved between them has to be reloaded to get the right cell. The target
// is checked against the current count, since the lists can have changed during the animation. The
// place is held by the block and its row looked up afresh, so a place deleted meanwhile just ends
// the work.
std::function<void(bool)> RLPadImagePOIBinderViewController::finishMove(std::optional<ui::IndexPath> target,
                                                                        const std::shared_ptr<OstraPOI>& place) {
    std::weak_ptr<RLPadImagePOIBinderViewController> weak = sharedAs<RLPadImagePOIBinderViewController>();
    return [weak, target, place](bool) {
        auto self = weak.lock();
        if (!self) return;
        // Redrawn as a cell of its new section.
        if (target && target->item() < self->assetCollectionView->numberOfItemsInSection(target->section))
            self->assetCollectionView->reloadItemsAtIndexPaths({*target});
        auto row = self->indexPathForPlace(*place);
        if (!row) return;
        // The row is reloaded for its new photo count. The selection is noted first and put back
        // afterwards, without animation or scrolling.
        const bool wasSelected = self->placeTableView->indexPathForSelectedRow() == row;
        self->placeTableView->reloadRowsAtIndexPaths({*row}, ui::TableViewRowAnimation::None);
        if (wasSelected) self->placeTableView->selectRowAtIndexPath(*row, false, ui::TableViewScrollPosition::None);
    };
}

bool RLPadImagePOIBinderViewController::showsPlace(const OstraPOI& place) const {
    return selectedPlace && selectedPlace->isEqual(&place);
}

// Moves a photo from the unbound list to the end of the place's list. A photo that is not in
// unbindedAssets is left alone, so a second call for the same photo changes nothing.
void RLPadImagePOIBinderViewController::bindAsset(const std::shared_ptr<media::Asset>& given,
                                                  const std::shared_ptr<OstraPOI>& place) {
    // Callers pass elements of the lists changed below.
    const auto asset = given;
    if (!asset || !place) return;
    auto at = std::find(unbindedAssets.begin(), unbindedAssets.end(), asset);
    if (at == unbindedAssets.end()) return;
    POI::setPOI(*asset, place);
    auto& list = bindedAssets[keyOf(*place)];
    // Both positions are taken before the lists change. Binding the third unbound photo to a place
    // with five gives source {1, 2} and target {0, 5}.
    const ui::IndexPath source{1, static_cast<int>(at - unbindedAssets.begin())};
    const ui::IndexPath target{0, static_cast<int>(list.size())};
    unbindedAssets.erase(at);
    list.push_back(asset);
    moveItem(source, target, place);
}

// The reverse of bindAsset. The place is read from the photo itself, so this works for a place
// that is not the selected one. Nothing changes if the photo has no place or isn't in that place's
// list.
void RLPadImagePOIBinderViewController::unbindAsset(const std::shared_ptr<media::Asset>& given) {
    const auto asset = given;
    if (!asset) return;
    auto place = POI::POI(*asset);
    if (!place) return;
    auto entry = bindedAssets.find(keyOf(*place));
    if (entry == bindedAssets.end()) return;
    auto& list = entry->second;
    auto at = std::find(list.begin(), list.end(), asset);
    if (at == list.end()) return;
    POI::setPOI(*asset, nullptr);
    const ui::IndexPath source{0, static_cast<int>(at - list.begin())};
    // The photo joins the end of the unbound section, not its former position: with seven unbound
    // photos the target is {1, 7}.
    const ui::IndexPath target{1, static_cast<int>(unbindedAssets.size())};
    list.erase(at);
    unbindedAssets.push_back(asset);
    moveItem(source, target, place);
}

void RLPadImagePOIBinderViewController::moveItem(const ui::IndexPath& from, const ui::IndexPath& to,
                                                 const std::shared_ptr<OstraPOI>& place) {
    // Section 0 shows only the selected place's photos: for another place
    // the photo only leaves or joins the unbound section.
    const bool shown = showsPlace(*place);
    // The lists already hold the result, and the operations must add up to the same counts.
    // Binding to the shown place with 5 bound and 7 unbound photos is one move, leaving 6 and 6.
    // finishMove gets no target when the photo went to a place not on show, as there is no cell to
    // redraw.
    assetCollectionView->performBatchUpdates(
        [&] {
            if (shown)
                assetCollectionView->moveItemAtIndexPath(from, to);
            else if (from.section == 1)
                assetCollectionView->deleteItemsAtIndexPaths({from});
            else
                assetCollectionView->insertItemsAtIndexPaths({to});
        },
        finishMove(shown || to.section == 1 ? std::optional<ui::IndexPath>(to) : std::nullopt, place));
}

// Removes the place and returns its photos to the end of the unbound list, in the order they were
// bound. An index outside the list is ignored.
void RLPadImagePOIBinderViewController::deletePlaceAtIndexPath(const ui::IndexPath& path) {
    if (path.row < 0 || static_cast<size_t>(path.row) >= places.size()) return;
    // Held here because the erase below drops the list's own reference, and the place is still
    // needed for its key and for showsPlace.
    auto place = places[static_cast<size_t>(path.row)];
    places.erase(places.begin() + path.row);
    placeTableView->deleteRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Automatic);
    if (auto entry = bindedAssets.find(keyOf(*place)); entry != bindedAssets.end()) {
        for (const auto& photo : entry->second) {
            POI::setPOI(*photo, nullptr);
            unbindedAssets.push_back(photo);
        }
        bindedAssets.erase(entry);
    }
    if (showsPlace(*place)) {
        selectedPlace.reset();
        if (!places.empty()) {
            // The row that moves up into the gap is chosen, or the last one if the gap was at the
            // end. Deleting row 2 of three gives min(2, 1) = 1; deleting row 0 gives 0, the former
            // second place.
            const ui::IndexPath next{0, std::min(path.row, static_cast<int>(places.size()) - 1)};
            placeTableView->selectRowAtIndexPath(next, true, ui::TableViewScrollPosition::None);
            selectedPlace = places[static_cast<size_t>(next.row)];
        }
    }
    // Both sections may have changed, so the whole grid is reloaded. That is also why
    // selectedPlace was set directly above and not through selectPlace, which would reload section
    // 0 as well.
    assetCollectionView->reloadData();
    updateTip();
}

void RLPadImagePOIBinderViewController::updateTip() {
    if (tipImageView) tipImageView->setHidden(!places.empty());
}

void RLPadImagePOIBinderViewController::onAddPlace() { performSegueWithIdentifier(kSegueToPOIPicker, ui::Value()); }

// Hands over all the photos, bound or not. The receiver finds each one's place on the photo, where
// bindAsset put it.
void RLPadImagePOIBinderViewController::onDone() {
    if (auto stack = padpick::pickerOf(*this)) stack->didSelectAsset(assets);
}

void RLPadImagePOIBinderViewController::onBack() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void RLPadImagePOIBinderViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                        const ui::Value& sender) {
    RLViewController::prepareForSegue(segue, sender);
    if (segue->identifier() != kSegueToPOIPicker) return;
    std::weak_ptr<RLPadImagePOIBinderViewController> weak = sharedAs<RLPadImagePOIBinderViewController>();
    // The picker's answer comes back here and is added as the user's own choice, which scrolls to
    // its row and selects it. The weak reference keeps the picker from holding this screen alive.
    padedit::ChosenPlaceBlock finish = [weak](const std::shared_ptr<OstraPOI>& place) {
        if (auto self = weak.lock()) self->addPlace(place, true);
    };
    pad::handOver(segue->destinationViewController(), padedit::kKeyFinishBlock, ui::Value(finish));
    auto search = pad::topOf(segue->destinationViewController());
    // The search lists the trip's own places first.
    if (auto stack = padpick::pickerOf(*this); stack && stack->trip)
        pad::handOver(search, padedit::kKeyTrip, ui::Value(stack->trip));
    // Around the photos, as for a waypoint's place: the device may be far away.
    if (const geo::Coordinate at = photosPosition(); geo::CoordinateIsValid(at))
        pad::handOver(search, padedit::kKeyCoordinate, ui::Value(at));
}

// Takes the first usable position, looking at the unbound photos first and then at all of them.
// The second pass matters when the photos still unbound have no location or there are none left.
geo::Coordinate RLPadImagePOIBinderViewController::photosPosition() const {
    for (const RLPadAssetList* list : {&unbindedAssets, &assets})
        for (const auto& photo : *list)
            if (auto at = photo ? photo->location() : std::nullopt) {
                // The converted coordinate is the one checked, so a photo with an unusable
                // position is passed over and the search goes on.
                const geo::Coordinate c = MarsCoordinateFromWGS84({at->latitude, at->longitude});
                if (geo::CoordinateIsValid(c)) return c;
            }
    return geo::kCoordinateInvalid;
}

// ---- Grid ----

int RLPadImagePOIBinderViewController::numberOfItemsInSection(ui::CollectionView&, int section) {
    if (section == 1) return static_cast<int>(unbindedAssets.size());
    // With no place selected section 0 is empty. cellForItemAtIndexPath relies on this when it
    // dereferences selectedPlace.
    return selectedPlace ? static_cast<int>(bindedAssetsOf(*selectedPlace).size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> RLPadImagePOIBinderViewController::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& path) {
    const bool bound = path.section == 0;
    const RLPadAssetList& list = bound ? bindedAssetsOf(*selectedPlace) : unbindedAssets;
    const std::string identifier =
        bound ? RLPadImagePOIBinderBindedImageCell::kClassName : RLPadImagePOIBinderUnbindedImageCell::kClassName;
    auto cell = std::dynamic_pointer_cast<RLCollectionViewCell>(view.dequeueReusableCellWithReuseIdentifier(identifier, path));
    if (!cell) return nullptr;
    // Data and controller go in before updateUI, which needs both to find the thumbnail. Without
    // the controller, the cell would decode its picture outside the screen's cache.
    cell->data = list.at(static_cast<size_t>(path.item()));
    cell->setViewController(sharedAs<RLPadImagePOIBinderViewController>());
    cell->updateUI();
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> RLPadImagePOIBinderViewController::viewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, const ui::IndexPath& path) {
    if (kind == ui::CollectionElementKindSectionHeader) {
        if (path.section == 1) return view.dequeueReusableSupplementaryViewOfKind(kind, kUnbindedHeaderNib, path);
        auto header = std::dynamic_pointer_cast<RLPadImagePOIBinderBindedHeader>(
            view.dequeueReusableSupplementaryViewOfKind(kind, RLPadImagePOIBinderBindedHeader::kClassName, path));
        // Set at each dequeue, since a reused header may still carry another place's name.
        if (header && selectedPlace)
            header->setTitleWithPlace(*selectedPlace);
        else if (header)
            header->setTitleWithTip();
        return header;
    }
    auto footer = std::dynamic_pointer_cast<RLPadImagePOIBinderBindedFooter>(
        view.dequeueReusableSupplementaryViewOfKind(kind, RLPadImagePOIBinderBindedFooter::kClassName, path));
    // The tip belongs to section 1 once it has no photos left. The image is set for both sections
    // in each case, so a reused footer doesn't keep an earlier one.
    if (footer) footer->setImageWithName(path.section == 1 && unbindedAssets.empty() ? kFooterTipImage : "");
    return footer;
}

// Handles taps on unbound photos; those in section 0 are unbound by their own button. With no
// places the tap opens the picker, with none selected it shows a message, and otherwise it binds
// the photo to the selected place.
void RLPadImagePOIBinderViewController::didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) {
    if (path.section != 1) return;
    if (places.empty()) {
        view.deselectItemAtIndexPath(path, true);
        onAddPlace();
        return;
    }
    if (!selectedPlace) {
        view.deselectItemAtIndexPath(path, true);
        showToastWithMessage(core::localized("TRIP_EDIT_ERROR_RELATION"));
        return;
    }
    // The photo leaves the section: its selection must not stay behind on
    // whatever comes to this index path.
    view.deselectItemAtIndexPath(path, false);
    if (static_cast<size_t>(path.item()) < unbindedAssets.size())
        bindAsset(unbindedAssets[static_cast<size_t>(path.item())], selectedPlace);
}

std::optional<ui::EdgeInsets> RLPadImagePOIBinderViewController::insetForSectionAtIndex(ui::CollectionView&,
                                                                                      ui::CollectionViewLayout&,
                                                                                      int section) {
    // The larger bottom inset of section 0 sets its photos apart from the unbound header below.
    return section == 0 ? ui::EdgeInsets{18, 24, 45, 24} : ui::EdgeInsets{14, 24, 24, 24};
}

std::optional<ui::Size> RLPadImagePOIBinderViewController::referenceSizeForHeaderInSection(ui::CollectionView& view,
                                                                                          ui::CollectionViewLayout&,
                                                                                          int section) {
    return ui::Size{view.bounds().width(), section == 0 ? 50.0 : 36.0};
}

std::optional<ui::Size> RLPadImagePOIBinderViewController::referenceSizeForFooterInSection(ui::CollectionView& view,
                                                                                          ui::CollectionViewLayout&,
                                                                                          int section) {
    // A height of 0 means no footer. Section 0 gets one while it has no photos, which includes
    // having no selected place, and section 1 once each photo is bound.
    double height = 0;
    if (section == 0 && numberOfItemsInSection(view, 0) == 0) height = kBoundFooterHeight;
    if (section == 1 && unbindedAssets.empty()) height = kUnboundFooterHeight;
    return ui::Size{view.bounds().width(), height};
}

// ---- Place table ----

int RLPadImagePOIBinderViewController::numberOfRowsInSection(ui::TableView&, int) {
    // The table asks for its row count when rows are inserted or reloaded, so the tip follows
    // changes such as addPlace, which doesn't update it itself.
    updateTip();
    return static_cast<int>(places.size());
}

std::shared_ptr<ui::TableViewCell> RLPadImagePOIBinderViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                          const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<RLPadImagePOIBinderPOICell>(
        table.dequeueReusableCellWithIdentifier(RLPadImagePOIBinderPOICell::kClassName, path));
    if (!cell) return nullptr;
    auto place = places.at(static_cast<size_t>(path.row));
    // A snapshot made for this cell. Later binding doesn't reach the stored count, which is why
    // finishMove reloads the row.
    auto row = std::make_shared<RLPadBinderPlaceRow>();
    row->place = place;
    row->count = static_cast<int>(bindedAssetsOf(*place).size());
    cell->data = row;
    cell->updateUI();
    return cell;
}

void RLPadImagePOIBinderViewController::willDisplayCell(ui::TableView&, const std::shared_ptr<ui::TableViewCell>& cell,
                                                        const ui::IndexPath&) {
    if (cell) cell->setBackgroundColor(kBinderRowBackground);
}

void RLPadImagePOIBinderViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    // A negative row turns into a very large number in the cast, so this one comparison refuses
    // both ends.
    if (static_cast<size_t>(path.row) < places.size()) selectPlace(places[static_cast<size_t>(path.row)]);
}

void RLPadImagePOIBinderViewController::didDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    if (static_cast<size_t>(path.row) < places.size()) deselectPlace(places[static_cast<size_t>(path.row)]);
}

void RLPadImagePOIBinderViewController::willBeginEditingRowAtIndexPath(ui::TableView& table, const ui::IndexPath&) {
    // A row's Delete button opened: a held selection lets go, and the back
    // swipe waits until the button closes.
    if (auto selected = table.indexPathForSelectedRow(); selected && static_cast<size_t>(selected->row) < places.size())
        deselectPlace(places[static_cast<size_t>(selected->row)]);
    // Paired with didEndEditingRowAtIndexPath, which turns the swipe on again.
    setBackSwipeEnabled(false);
}

void RLPadImagePOIBinderViewController::didEndEditingRowAtIndexPath(ui::TableView&,
                                                                    const std::optional<ui::IndexPath>&) {
    setBackSwipeEnabled(true);
}

void RLPadImagePOIBinderViewController::setBackSwipeEnabled(bool enabled) {
    auto nav = std::dynamic_pointer_cast<RLNavigationController>(navigationController());
    // Does nothing outside an RLNavigationController or when it has no pop gesture.
    if (nav && nav->interactivePopGR) nav->interactivePopGR->enabled = enabled;
}

void RLPadImagePOIBinderViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                           const ui::IndexPath& path) {
    if (style == ui::TableViewCellEditingStyle::Delete) deletePlaceAtIndexPath(path);
}

// ---- Storyboard and registry ----

void padbinder::defineScenes(ui::Storyboard& board) {
    // The check keeps a repeated call from registering the nib again.
    if (!ui::Nib::exists(RLPadImagePOIBinderViewController::kUnbindedHeaderNib))
        ui::Nib::registerNib(RLPadImagePOIBinderViewController::kUnbindedHeaderNib, loadUnbindedHeader);
    using Binder = RLPadImagePOIBinderViewController;
    // prepareForSegue compares against the binder's own constant while the segue itself comes from
    // pad, so the two names have to agree. string_view makes this compare the text and not the
    // pointers, and a mismatch stops the build.
    static_assert(std::string_view(Binder::kSegueToPOIPicker) == std::string_view(pad::kSegueToPOIPicker));
    board.registerSegue(Binder::kClassName, Binder::kSegueToPOIPicker, pad::poiPickerSegue());
}

void padbinder::registerClasses() {
    // The photos come in under the key "assets". They have to be set before the view loads,
    // because viewDidLoad copies them into unbindedAssets.
    ui::ClassRegistry::shared()
        .registerClass<RLPadImagePOIBinderViewController, RLViewController>(RLPadImagePOIBinderViewController::kClassName)
        .receive<RLPadAssetList>("assets",
                                 [](RLPadImagePOIBinderViewController& self, RLPadAssetList photos) { self.assets = photos; });
}
