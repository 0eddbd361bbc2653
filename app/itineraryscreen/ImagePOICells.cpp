/*
 * Builds the cells and the grid layout with which photos are bound to places. registerNibs stores
 * one builder for each collection cell, and the builder creates the subviews in code; the setters
 * then keep a photo or a place and repaint from it. The setters check their views for null, since
 * a cell constructed without its builder has none. The picker's row uses no nib: createWithTable
 * takes a queued row or builds a new one. registerNibs has to run before a collection loads these
 * cells.
 */
#include "app/itineraryscreen/ImagePOICells.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraPOI.h"
#include "platform/core/Format.h"
#include "platform/media/Asset.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

// Null stands for no picture: it is returned for a missing photo and also for a thumbnail without
// width, so an image view is cleared instead of being given an empty image.
ui::ImagePtr imagePoiThumbnail(const std::shared_ptr<media::Asset>& asset) {
    if (!asset) return nullptr;
    gfx::Image thumb = asset->thumbnail();
    if (thumb.width() <= 0) return nullptr;
    return std::make_shared<const gfx::Image>(std::move(thumb));
}

ui::ImagePtr imagePoiIcon(const std::optional<std::string>& name) {
    return name ? ui::imageNamed(*name) : nullptr;
}

// T supplies kClassName, size() and a constructor from a frame, and build fills in the subviews.
// Each run of the stored lambda makes a new cell, so no two cells share views.
template <class T, class Build>
void registerImagePoiCellNib(Build build) {
    ui::Nib::registerNib(T::kClassName, [build](const ui::Value&) -> std::vector<ui::Value> {
        const ui::Size size = T::size();
        auto cell = std::make_shared<T>(ui::Rect{0, 0, size.width, size.height});
        build(*cell);
        // Handed over as the base cell pointer, so the value has the same type whichever class T
        // is.
        return {ui::Value(std::static_pointer_cast<ui::CollectionViewCell>(cell))};
    });
}

}  // namespace

namespace imagepoi {

void registerNibs() {
    registerImagePoiCellNib<RLAssetCollectionViewCell>([](RLAssetCollectionViewCell& cell) {
        auto content = cell.contentView();
        cell.thumbNailView = ui::ImageView::create({0, 0, 75, 75});
        cell.thumbNailView->setContentMode(gfx::ContentMode::ScaleAspectFill);
        cell.thumbNailView->setClipsToBounds(true);
        cell.selectedOverlayView = ui::View::create({0, 0, 75, 75});
        // An alpha of 110 out of 255 is about 43 percent, so the photo stays visible through the
        // tint.
        cell.selectedOverlayView->setBackgroundColor(gfx::Color::fromBytes(74, 189, 204, 110));
        cell.selectedOverlayView->layer()->borderWidth = 3;
        cell.selectedOverlayView->layer()->borderColor = gfx::Color::fromBytes(74, 189, 204);
        cell.selectedOverlayView->setHidden(true);
        // The overlay is added after the photo and so lies over it.
        content->addSubview(cell.thumbNailView);
        content->addSubview(cell.selectedOverlayView);
    });
    registerImagePoiCellNib<RLPOICollectionViewCell>([](RLPOICollectionViewCell& cell) {
        auto content = cell.contentView();
        content->setBackgroundColor(gfx::Color::white());
        // The default picture and the photo container share the same 90 x 80 area. The container
        // lies on top and is hidden while there are no photos, which lets the place's icon show.
        cell.imgDefaultBGView = ui::ImageView::create({0, 0, 90, 80});
        cell.imgDefaultBGView->setContentMode(gfx::ContentMode::Center);
        cell.imgDefaultBGView->setBackgroundColor(gfx::Color::fromBytes(238, 238, 238));
        cell.containerView = ui::View::create({0, 0, 90, 80});
        cell.imgImageBGView = ui::ImageView::create({0, 0, 90, 80});
        cell.imgImageBGView->setContentMode(gfx::ContentMode::ScaleAspectFill);
        cell.imgImageBGView->setClipsToBounds(true);
        // The badge ends at x 86 and y 76, which leaves 4 points to the right and bottom edges of
        // the 90 x 80 picture.
        cell.lblCount = ui::Label::create({60, 52, 26, 24});
        cell.lblCount->textAlignment = gfx::TextAlignment::Center;
        cell.lblCount->textColor = gfx::Color::white();
        cell.lblCount->setBackgroundColor(gfx::Color::fromBytes(0, 0, 0, 140));
        cell.lblCount->setFont(Gotham::defaultBoldWithSize(13));
        cell.containerView->addSubview(cell.imgImageBGView);
        cell.containerView->addSubview(cell.lblCount);
        cell.imgIconView = ui::ImageView::create({4, 4, 20, 20});
        cell.imgIconView->setContentMode(gfx::ContentMode::Center);
        cell.imgIconView->setBackgroundColor(gfx::Color::fromBytes(74, 189, 204));
        // Two lines under the 80-pt picture; a longer name ends in an ellipsis,
        // as the tile keeps its size.
        cell.lblPoiName = ui::Label::create({4, 80, 82, 30});
        cell.lblPoiName->setFont(Gotham::defaultWithSize(12));
        cell.lblPoiName->textColor = gfx::Color::fromBytes(80, 80, 80);
        cell.lblPoiName->numberOfLines = 2;
        cell.lblPoiName->fit = ui::LabelFit::MayShortenContent;
        // The order is the stacking order: the container covers the default picture, and the small
        // icon comes last so that it stays visible over a photo.
        for (const auto& v : std::vector<std::shared_ptr<ui::View>>{cell.imgDefaultBGView, cell.containerView,
                                                                    cell.lblPoiName, cell.imgIconView})
            content->addSubview(v);
        cell.layer()->borderWidth = 1;
        cell.layer()->borderColor = gfx::Color::fromBytes(201, 201, 201);
        // Run once with neither place nor photos, so a new cell starts with its container hidden,
        // no icons and an empty name.
        cell.updateUI();
    });
    registerImagePoiCellNib<RLPOISelectedImgCell>([](RLPOISelectedImgCell& cell) {
        auto content = cell.contentView();
        cell.imgView = ui::ImageView::create({5, 5, 85, 85});
        cell.imgView->setContentMode(gfx::ContentMode::ScaleAspectFill);
        cell.imgView->setClipsToBounds(true);
        // The button spans x 67 to 95 and y 0 to 28, over the photo's top right corner and out to
        // the cell's own edge.
        cell.delButton = ui::Button::create({67, 0, 28, 28});
        cell.delButton->setImage(ui::imageNamed("delete.png"));
        cell.delButton->accessibilityLabel = "delete";
        content->addSubview(cell.imgView);
        content->addSubview(cell.delButton);
        // The cell owns the button and the button keeps the action, so a strong pointer in it
        // would form a cycle and the cell would never be freed. sharedAs needs a cell already held
        // by a shared_ptr, as registerImagePoiCellNib provides.
        std::weak_ptr<RLPOISelectedImgCell> weak = cell.sharedAs<RLPOISelectedImgCell>();
        (void)cell.delButton->addAction(
            [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
                if (auto c = weak.lock()) c->onDelButton();
            },
            ui::ControlEventTouchUpInside);
    });
}

}  // namespace imagepoi

// ---- Photo grid ----

void RLPhotoGridLayout::prepareLayout() {
    // The base pass must come first: the loop below takes the rows' y and the photos' widths from
    // it and changes only x.
    ui::CollectionViewFlowLayout::prepareLayout();
    auto view = collectionView();
    if (!view || scrollDirection() != ui::CollectionViewScrollDirection::Vertical) return;
    const double gap = minimumInteritemSpacing();
    for (int section = 0; section < view->numberOfSections(); ++section) {
        double x = sectionInset().left, rowY = -1;
        for (int item = 0; item < view->numberOfItemsInSection(section); ++item) {
            auto attributes = layoutAttributesForItemAtIndexPath({section, item});
            if (!attributes) continue;
            // A reference, so the new x is written into the attributes and not into a copy of the
            // frame.
            ui::Rect& frame = attributes->frame;
            // Photos belong to one row only when their y is exactly equal, which suits a grid of
            // equal heights. With an inset of 4, a gap of 4 and 75-wide photos, x runs 4, 83, 162
            // and goes back to 4 at the next y.
            if (frame.y() != rowY) {  // a new row
                rowY = frame.y();
                x = sectionInset().left;
            }
            frame.origin.x = x;
            x += frame.width() + gap;
        }
    }
}

// ---- Unbound photo ----

void RLAssetCollectionViewCell::setAsset(std::shared_ptr<media::Asset> asset) {
    asset_ = std::move(asset);
    if (thumbNailView) thumbNailView->setImage(imagePoiThumbnail(asset_));
}

void RLAssetCollectionViewCell::setPhotoSelected(bool selected) {
    // The state is kept apart from the overlay, so isPhotoSelected answers correctly even while
    // the cell has no views.
    photoSelected_ = selected;
    if (selectedOverlayView) selectedOverlayView->setHidden(!selected);
}

// ---- Place ----

void RLPOICollectionViewCell::setSelectedPOI(std::shared_ptr<OstraPOI> poi) {
    poi_ = std::move(poi);
    updateUI();
}

// Replaces the whole list as given; unlike addAsset it drops neither nulls nor repeats.
void RLPOICollectionViewCell::setAssets(ImagePOIAssetList assets) {
    assets_ = std::move(assets);
    updateUI();
}

// Photos are compared by pointer, so two objects for one picture count as two. The held list is
// searched again for each photo, so repeats within the argument are caught too: A, B held and B,
// C, C given leave A, B, C. Nulls are skipped.
void RLPOICollectionViewCell::addAsset(const ImagePOIAssetList& assets) {
    for (const auto& asset : assets)
        if (asset && std::find(assets_.begin(), assets_.end(), asset) == assets_.end()) assets_.push_back(asset);
    updateUI();
}

void RLPOICollectionViewCell::updateUI() {
    const bool photos = !assets_.empty();
    if (containerView) containerView->setHidden(!photos);
    // Without photos the count and picture keep their old content, which does not show because the
    // container is hidden.
    if (photos) {
        if (lblCount) lblCount->setText(core::format("%d", static_cast<int>(assets_.size())));
        // The last photo stands for the rest, so one just appended by addAsset becomes the
        // picture.
        if (imgImageBGView) imgImageBGView->setImage(imagePoiThumbnail(assets_.back()));
    }
    if (lblPoiName) lblPoiName->setText(poi_ ? poi_->name : "");
    if (imgDefaultBGView) imgDefaultBGView->setImage(poi_ ? imagePoiIcon(poi_->bigGraryIconImage()) : nullptr);
    if (imgIconView) imgIconView->setImage(poi_ ? imagePoiIcon(poi_->smallWhiteIconImge()) : nullptr);
}

// ---- Bound photo ----

RLPOISelectedImgCell::~RLPOISelectedImgCell() { onAssetDeleted = nullptr; }

void RLPOISelectedImgCell::setSelectedAsset(std::shared_ptr<media::Asset> asset) {
    asset_ = std::move(asset);
    if (imgView) imgView->setImage(imagePoiThumbnail(asset_));
}

void RLPOISelectedImgCell::onDelButton() {
    // One configuration removes at most one photo, however often it is tapped.
    auto block = std::exchange(onAssetDeleted, nullptr);
    // onAssetDeleted is already empty here, so a block that configures the cell again can store a
    // new one without losing it afterwards.
    if (block) block(asset_);
}

// ---- Place row of the picker ----

RLImagePOIListCell::RLImagePOIListCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<RLImagePOIListCell> RLImagePOIListCell::createWithTable(ui::TableView& table) {
    // The cast gives null both for an empty queue and for a row of another class, and either leads
    // to a new row. A reused row still shows its former place until setPoi is called.
    if (auto reused = std::dynamic_pointer_cast<RLImagePOIListCell>(table.dequeueReusableCellWithIdentifier(kClassName)))
        return reused;
    auto cell = std::make_shared<RLImagePOIListCell>(kClassName);
    // Only a new row is built; running this on a reused one would add a second set of views.
    cell->build();
    return cell;
}

void RLImagePOIListCell::build() {
    setFrame({0, 0, 320, height()});
    auto content = contentView();
    // The card leaves 10 points on each side of the 320 width, and 4 above and below in the
    // 55-high row.
    imgBGView = ui::View::create({10, 4, 300, 47});
    imgBGView->setBackgroundColor(gfx::Color::white());
    imgBGView->layer()->borderWidth = 1;
    imgIconView = ui::ImageView::create({20, 14, 26, 26});
    imgIconView->setContentMode(gfx::ContentMode::Center);
    lblName = ui::Label::create({56, 8, 244, 20});
    lblName->setFont(Gotham::defaultWithSize(15));
    lblName->textColor = gfx::Color::fromBytes(60, 60, 60);
    lblAddress = ui::Label::create({56, 28, 244, 18});
    lblAddress->setFont(Gotham::defaultWithSize(12));
    lblAddress->textColor = gfx::Color::fromBytes(150, 150, 150);
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{imgBGView, imgIconView, lblName, lblAddress})
        content->addSubview(v);
}

// Each view that depends on the place is written, with null or "" when there is nothing to show,
// so a reused row keeps nothing of its former place.
void RLImagePOIListCell::setPoi(std::shared_ptr<OstraPOI> poi) {
    poi_ = std::move(poi);
    if (imgBGView) imgBGView->layer()->borderColor = gfx::Color::fromBytes(211, 211, 211);
    if (imgIconView) imgIconView->setImage(poi_ ? imagePoiIcon(poi_->searchIconImage()) : nullptr);
    if (lblAddress) lblAddress->setText(poi_ ? poi_->address.value_or("") : "");
    if (lblName) lblName->setText(poi_ ? poi_->name : "");
}
