// The featured page's header, banner, trip, photo and product cells, and
// what every featured cell shares.
#include "app/feed/RLFeaturedCells.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIFont+Gotham.h"
#include "app/feed/RLBanner.h"
#include "app/feed/RLFeaturedList.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLProduct.h"
#include "app/model/TripDates.h"
#include "app/photo/RLPhotoGallery.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/widgets/RLNumberFormatter.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NamedImages.h"

namespace {

const gfx::Color kFeaturedCellText = gfx::RGB(51, 51, 51);
const gfx::Color kFeaturedCellGrey = gfx::RGB(136, 136, 136);
const gfx::Color kFeaturedCellAccent = gfx::RGB(74, 189, 204);

// The featured screen a cell shows in, as the cells' action target.
std::shared_ptr<RLFeaturedCellActions> featuredActions(const std::weak_ptr<ui::ViewController>& controller) {
    // Gives null when the screen is gone or does not implement the actions interface. Callers test
    // the result, so such a tap does nothing.
    return std::dynamic_pointer_cast<RLFeaturedCellActions>(controller.lock());
}

// Stands in for a nib loader: the cells are built in code, so awakeFromNib has to be called by
// hand. It comes after create() because it uses the finished subviews and, for tap handlers, takes
// a weak pointer to the cell, which needs a shared owner to exist already.
template <class Cell>
std::shared_ptr<ui::CollectionReusableView> featuredMade() {
    auto cell = Cell::create();
    cell->awakeFromNib();
    return cell;
}

}  // namespace

// ---- Shared ----

std::shared_ptr<ui::Label> featuredcells::label(const ui::Rect& frame, const gfx::FontPtr& font, const gfx::Color& color) {
    auto made = ui::Label::create(frame);
    made->setFont(font);
    made->textColor = color;
    return made;
}

std::shared_ptr<ui::ImageView> featuredcells::picture(const ui::Rect& frame) {
    auto view = ui::ImageView::create(frame);
    // Aspect fill covers the whole frame and lets the longer side spill over; the clipping below
    // cuts that spill off.
    view->setContentMode(ui::ContentMode::ScaleAspectFill);
    view->setClipsToBounds(true);
    return view;
}

// The constraint is only returned, not added to a view here. The trip and product cells use it as
// a store: updateUI sets the constant, and their layoutSubviews reads it back to compute frames.
// Setting a constant therefore shows no effect until the next layout pass.
std::shared_ptr<ui::LayoutConstraint> featuredcells::constant(const std::shared_ptr<ui::View>& view,
                                                              ui::LayoutAttribute attribute, double value) {
    return ui::LayoutConstraint::constraintWithItem(view, attribute, ui::LayoutRelation::Equal, nullptr,
                                                    ui::LayoutAttribute::NotAnAttribute, 1, value);
}

void featuredcells::loadImage(const std::shared_ptr<ui::ImageView>& view, const std::optional<std::string>& url,
                              const char* placeholder) {
    if (!view) return;
    auto image = ui::imageNamed(placeholder);
    // An empty string counts as no URL and takes the placeholder branch.
    if (url && !url->empty()) {
        // The loaded picture goes to this view only while it still asks for it.
        std::weak_ptr<ui::ImageView> weak = view;
        // The callback holds the view weakly, so a slow download does not keep the picture view of
        // a discarded cell alive.
        ZQNetworking::setImageWithURL(view, *url, image, [weak](const auto&, const auto&, ZQNetworking::ImagePtr loaded) {
            if (auto self = weak.lock()) self->setImage(loaded);
        });
    } else {
        // The cancel matters for reused cells: without it, a load begun for the previous item
        // could finish later and replace the placeholder with the wrong picture.
        ZQNetworking::cancelImageRequestOperation(view);
        view->setImage(image);
    }
}

// The class name is the reuse identifier, so whoever dequeues a cell must ask for it by the same
// kClassName. A new cell type needs a line here as well as its class, and must offer create() and
// awakeFromNib() for the factory template.
void featuredcells::registerOn(const std::shared_ptr<ui::CollectionView>& view) {
    if (!view) return;
    view->registerCellFactory(RLFeaturedBannerCell::kClassName, featuredMade<RLFeaturedBannerCell>);
    view->registerCellFactory(RLFeaturedTripCell::kClassName, featuredMade<RLFeaturedTripCell>);
    view->registerCellFactory(RLFeaturedWaypointCell::kClassName, featuredMade<RLFeaturedWaypointCell>);
    view->registerCellFactory(RLFeaturedProductCell::kClassName, featuredMade<RLFeaturedProductCell>);
    view->registerCellFactory(RLFeaturedUserCell::kClassName, featuredMade<RLFeaturedUserCell>);
    view->registerCellFactory(RLFeaturedTopicCell::kClassName, featuredMade<RLFeaturedTopicCell>);
    view->registerCellFactory(RLFeaturedClubCell::kClassName, featuredMade<RLFeaturedClubCell>);
    view->registerSupplementaryFactory(ui::CollectionElementKindSectionHeader, RLFeaturedSectionHeader::kClassName,
                                       featuredMade<RLFeaturedSectionHeader>);
}

// ---- Section header ----

std::shared_ptr<RLFeaturedSectionHeader> RLFeaturedSectionHeader::create() {
    auto header = std::make_shared<RLFeaturedSectionHeader>(ui::Rect(0, 0, 320, 64));
    header->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    header->titleLabel = featuredcells::label(ui::Rect(10, 0, 270, 64), gfx::Font::boldSystemFontOfSize(17), kFeaturedCellText);
    // Only the height follows the header; the title keeps its width of 270 when the header is
    // stretched.
    header->titleLabel->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
    header->addSubview(header->titleLabel);
    return header;
}

void RLFeaturedSectionHeader::awakeFromNib() {
    // The header owns the recognizer and the recognizer owns this closure, so a strong pointer
    // here would form a cycle and the header would never be freed.
    std::weak_ptr<RLFeaturedSectionHeader> weak = sharedAs<RLFeaturedSectionHeader>();
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
        auto self = weak.lock();
        if (!self) return;
        // The index path is read at the time of the tap, not captured, so a reused header reports
        // the section it shows now. Whoever configures the header must keep indexPath up to date.
        if (auto actions = featuredActions(self->viewController)) actions->onSectionHeader(self->indexPath);
    }));
}

void RLFeaturedSectionHeader::updateUI() {
    titleLabel->setText(data.get<std::string>().value_or(""));
    titleLabel->accessibilityLabel = titleLabel->text();
}

// ---- Banner ----

std::shared_ptr<RLFeaturedBannerCell> RLFeaturedBannerCell::create() {
    auto cell = std::make_shared<RLFeaturedBannerCell>(ui::Rect(0, 0, 320, 170));
    cell->photoGallery = RLPhotoGallery::create(ui::Rect(0, 0, 320, 170));
    cell->photoGallery->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    cell->contentView()->addSubview(cell->photoGallery);
    return cell;
}

void RLFeaturedBannerCell::awakeFromNib() {
    RLCollectionViewCell::awakeFromNib();
    photoGallery->setPageControlBottomGap(-10);
    photoGallery->hideImageCoverDecoration();
}

void RLFeaturedBannerCell::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    auto carousel = data.object<RLFeaturedCarousel>();
    std::vector<RLGalleryPhoto> photos;
    // Makes one photo per banner, in the same order. A banner without a picture URL gets a photo
    // with an empty address instead of being skipped, since leaving it out would shift the later
    // photos against the carousel's banners. Three banners with a pictureless middle one still
    // give three photos. The banner pointers are used unchecked, so the list must hold no null.
    if (carousel)
        for (const auto& banner : carousel->banners)
            photos.emplace_back(banner->bannerImageUrl ? RLGalleryPhoto(*banner->bannerImageUrl)
                                                       : RLGalleryPhoto(std::string()));
    // Without a carousel the empty list is still passed on, so the gallery is told to drop what a
    // reused cell showed before.
    photoGallery->showImages(photos, {});
    std::weak_ptr<RLFeaturedBannerCell> weak = sharedAs<RLFeaturedBannerCell>();
    photoGallery->setClickPhotoBlock([weak](int page) {
        auto self = weak.lock();
        if (!self) return;
        // Looks the carousel up again on the tap, so the page is reported together with the data
        // the cell holds at that moment; if that is no carousel, the tap is ignored.
        auto shown = self->data.object<RLFeaturedCarousel>();
        if (auto actions = featuredActions(self->viewController); actions && shown) actions->onBanners(*shown, page);
    });
}

// ---- Trip ----

std::shared_ptr<RLFeaturedTripCell> RLFeaturedTripCell::create() {
    auto cell = std::make_shared<RLFeaturedTripCell>(ui::Rect(0, 0, 300, 165));
    auto content = cell->contentView();
    content->setBackgroundColor(gfx::Color::white());
    cell->tripCoverImageView = featuredcells::picture(ui::Rect(0, 0, 300, 165));
    // The texts stay readable over a bright cover.
    auto shade = ui::ImageView::withImage(ui::imageNamed("photo_gallery_cover"));
    // Covers the bottom 90 points of the 165 high cover, from 75 down, which takes in the name,
    // time and city lines starting at 96.
    shade->setFrame(ui::Rect(0, 75, 300, 90));
    // The same for the author's line along the top: white on a white sky is no text.
    cell->authorShade = ui::View::create(ui::Rect(0, 0, 300, 52));
    // The shade is there for looks only and must not take touches meant for the views around it.
    cell->authorShade->userInteractionEnabled = false;
    auto topGradient = ui::GradientLayer::layer();
    // The gradient is a plain sublayer sized once from the shade's bounds, so code that resizes
    // the shade must resize the gradient too.
    topGradient->setFrame(cell->authorShade->bounds());
    topGradient->colors = {gfx::Color::black().withAlpha(0.5), gfx::Color::black().withAlpha(0)};
    cell->authorShade->layer()->addSublayer(topGradient);
    cell->userImageView = featuredcells::picture(ui::Rect(10, 10, 30, 30));
    // Half of the 30 point side, which turns the square avatar into a circle.
    cell->userImageView->layer()->cornerRadius = 15;
    cell->userImageView->layer()->borderWidth = 1.5;
    cell->userImageView->layer()->borderColor = gfx::Color::white();
    // An image view ignores touches unless this is set; the tap recognizer added in awakeFromNib
    // depends on it.
    cell->userImageView->userInteractionEnabled = true;
    cell->userImageView->accessibilityLabel = "author";
    cell->userNameLabel = featuredcells::label(ui::Rect(48, 15, 190, 20), gfx::Font::boldSystemFontOfSize(12), gfx::Color::white());
    cell->tripnameLabel = featuredcells::label(ui::Rect(12, 96, 276, 22), gfx::Font::boldSystemFontOfSize(16), gfx::Color::white());
    cell->timeLabel = featuredcells::label(ui::Rect(12, 120, 276, 16), gfx::Font::systemFontOfSize(11), gfx::Color::white());
    cell->cityLabel = featuredcells::label(ui::Rect(12, 138, 276, 16), gfx::Font::systemFontOfSize(11), gfx::RGB(200, 240, 246));
    // Starts with no size at the cover's right edge; layoutSubviews gives it its real frame once a
    // badge is known.
    cell->iconImage = ui::ImageView::create(ui::Rect(300, 0, 0, 0));
    // The order is back to front: cover first, then the two shades, then the author and texts that
    // have to stand out against them, and the badge on top of everything.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{cell->tripCoverImageView, shade, cell->authorShade, cell->userImageView,
                                                                  cell->userNameLabel, cell->tripnameLabel,
                                                                  cell->timeLabel, cell->cityLabel, cell->iconImage})
        content->addSubview(view);
    // The badge may reach above the cover.
    cell->setClipsToBounds(false);
    // Both levels must leave clipping off. The badge is a child of the content view, so a clip on
    // either one would cut the 11 points by which the featured badge rises above the cover.
    content->setClipsToBounds(false);
    cell->icontop = featuredcells::constant(cell->iconImage, ui::LayoutAttribute::Top, 0);
    cell->iconright = featuredcells::constant(cell->iconImage, ui::LayoutAttribute::Trailing, 0);
    cell->iconWidthConstraint = featuredcells::constant(cell->iconImage, ui::LayoutAttribute::Width, 0);
    return cell;
}

RLFeaturedTripBadge RLFeaturedTripCell::badgeFor(const OstraTrip& trip) {
    // A trip without an end date counts as still running. This test comes first, so a featured
    // trip gets the other badge only once it has ended. The values are picture, top, right and
    // width, in the struct's order.
    if (!trip.endDate) return {"trip_cell_ongoing.png", -3, 6, 42};
    if (trip.isFeaturedTrip) return {"trip_list_best_icon_cn.png", -11, 15, 39};
    return {};
}

void RLFeaturedTripCell::awakeFromNib() {
    RLCollectionViewCell::awakeFromNib();
    // Weak for the same reason as in the section header: the cell owns the avatar, which owns the
    // recognizer and its closure.
    std::weak_ptr<RLFeaturedTripCell> weak = sharedAs<RLFeaturedTripCell>();
    userImageView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
        if (auto self = weak.lock()) self->onUser();
    }));
}

void RLFeaturedTripCell::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    auto trip = data.object<OstraTrip>();
    const RLFeaturedTripBadge badge = trip ? badgeFor(*trip) : RLFeaturedTripBadge{};
    // A null image clears the badge left by the trip this cell showed before.
    iconImage->setImage(badge.image ? ui::imageNamed(badge.image) : nullptr);
    icontop->setConstant(badge.top);
    iconright->setConstant(badge.right);
    iconWidthConstraint->setConstant(badge.width);
    // Layout is forced at once, not left for the next pass, because the line after it reads the
    // name label's laid-out width. The badge constants have to be set before this point, as
    // layoutSubviews places the badge from them.
    setNeedsLayout();
    layoutIfNeeded();
    tripnameLabel->preferredMaxLayoutWidth = tripnameLabel->frame().width();
    tripnameLabel->setText(trip ? trip->name().value_or("") : std::string());
    // Everything below dereferences the trip, so the empty case clears the remaining labels
    // itself. Passing no URL to loadImage also stops downloads still running for the previous
    // trip. A new label or picture in this cell needs clearing here as well.
    if (!trip) {
        timeLabel->setText("");
        cityLabel->setText("");
        userNameLabel->setText("");
        featuredcells::loadImage(tripCoverImageView, std::nullopt, "trip_list_cell_bg");
        featuredcells::loadImage(userImageView, std::nullopt, "avatar_placeholder.png");
        return;
    }
    const std::string date = TripDates::rowStartText(*trip);
    const std::string days = Ostra::pluralStringForNumber(static_cast<uint64_t>(trip->daysShown()),
                                                          core::localized("N_DAYS_TRIP_PLURAL"));
    const std::string views = Ostra::localizedCount("N_VIEWS_PLURAL", trip->viewTripCount,
                                                    RLNumberFormatter::abbreviationStringWithNumber(trip->viewTripCount));
    timeLabel->setText(core::format("%@   %@   %@", date, days, views));
    cityLabel->setText(trip->mainLocationString.value_or(""));
    featuredcells::loadImage(tripCoverImageView,
                             trip->coverUrl ? std::optional(trip->coverUrl->absoluteString()) : std::nullopt,
                             "trip_list_cell_bg");
    auto user = trip->userInfo;
    // Both the author and the avatar may be missing; either case falls back to the placeholder.
    featuredcells::loadImage(userImageView,
                             user && user->avatar_m ? std::optional(user->avatar_m->absoluteString()) : std::nullopt,
                             "avatar_placeholder.png");
    // A trip without an author still gets the localised sentence, with an empty name in it.
    userNameLabel->setText(core::localizedFormat("TRIP_BY_USER", user ? user->userName : std::string()));
}

void RLFeaturedTripCell::layoutSubviews() {
    RLCollectionViewCell::layoutSubviews();
    const ui::Rect cover = tripCoverImageView->frame();
    const double width = iconWidthConstraint->constant();
    const auto image = iconImage->image();
    // Scales the height to the badge's width so the picture keeps its proportions: a picture of 78
    // x 52 at width 39 becomes 39 * 52 / 78 = 26 high. No picture, or one of zero width, gives
    // height 0 and avoids a division by zero.
    const double height = image && image->width() > 0 ? width * image->height() / image->width() : 0;
    // A positive right constant moves the badge inwards from the cover's right edge, and a
    // negative top lifts it above the cover. With the cover at 0 to 300, the running badge lands
    // at x = 300 - 6 - 42 = 252, y = -3, and the featured one at x = 300 - 15 - 39 = 246, y = -11.
    iconImage->setFrame(ui::Rect(cover.maxX() - iconright->constant() - width, cover.y() + icontop->constant(), width,
                                 height));
}

void RLFeaturedTripCell::onUser() {
    // The trip is null when the cell holds none, so implementers of onUser have to accept a null
    // pointer.
    if (auto actions = featuredActions(viewController)) actions->onUser(data.object<OstraTrip>());
}

// ---- Photo ----

std::shared_ptr<RLFeaturedWaypointCell> RLFeaturedWaypointCell::create() {
    auto cell = std::make_shared<RLFeaturedWaypointCell>(ui::Rect(0, 0, 147, 147));
    cell->photoImageView = featuredcells::picture(ui::Rect(0, 0, 147, 147));
    cell->photoImageView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    auto shade = ui::ImageView::withImage(ui::imageNamed("photo_gallery_cover"));
    shade->setFrame(ui::Rect(0, 107, 147, 40));
    // The flexible top margin keeps the shade, and likewise the text below, at the bottom edge
    // with its height unchanged when the cell is resized.
    shade->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin;
    cell->photoText = featuredcells::label(ui::Rect(8, 122, 131, 18), gfx::Font::systemFontOfSize(12), gfx::Color::white());
    cell->photoText->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin;
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{cell->photoImageView, shade, cell->photoText})
        cell->contentView()->addSubview(view);
    return cell;
}

void RLFeaturedWaypointCell::updateUI() {
    auto waypoint = data.object<OstraWaypoint>();
    featuredcells::loadImage(photoImageView,
                             waypoint && waypoint->image_s ? std::optional(waypoint->image_s->absoluteString())
                                                           : std::nullopt,
                             "place_holder_big");
    auto poi = waypoint ? waypoint->poi() : nullptr;
    // A photo without a place gets an empty text, which also removes the name left by a reused
    // cell's earlier photo.
    photoText->setText(poi ? poi->name : std::string());
}

// ---- Product ----

std::shared_ptr<RLFeaturedProductCell> RLFeaturedProductCell::create() {
    auto cell = std::make_shared<RLFeaturedProductCell>(ui::Rect(0, 0, 300, 100));
    auto content = cell->contentView();
    content->setBackgroundColor(gfx::RGB(251, 247, 237));
    cell->photoImage = featuredcells::picture(ui::Rect(0, 0, 100, 100));
    // The tag says what it is in words; it grows to its text, never below 32.
    const std::string sale = core::localized("FEATURED_PRODUCT_SECKILL");
    const auto saleFont = gfx::Font::boldSystemFontOfSize(10);
    // Rounds the measured text up and adds 8 points in total: a text 30.2 wide gives 31 + 8 = 39,
    // while one 20 wide gives 28 and is raised to 32. This is done once per cell, as the tag's
    // words do not depend on the product.
    const double saleWidth =
        std::max(32.0, std::ceil(gfx::TextMeasurer::current().lineWidth(sale, *saleFont)) + 8);
    cell->iconImage = ui::ImageView::create(ui::Rect(0, 6, saleWidth, 16));
    cell->iconImage->setBackgroundColor(gfx::RGB(232, 72, 62));
    cell->iconLabel = featuredcells::label(ui::Rect(0, 0, saleWidth, 16), saleFont, gfx::Color::white());
    cell->iconLabel->textAlignment = gfx::TextAlignment::Center;
    cell->iconLabel->setText(sale);
    // As a child of the tag, the label disappears with it, so updateUI only has to hide iconImage.
    cell->iconImage->addSubview(cell->iconLabel);
    cell->productNameLabel = featuredcells::label(ui::Rect(110, 2, 190, 36), gfx::Font::boldSystemFontOfSize(14), kFeaturedCellText);
    // Two lines of a fixed row: a longer name ends in an ellipsis on the second.
    cell->productNameLabel->numberOfLines = 2;
    cell->productNameLabel->lineBreakMode = gfx::LineBreakMode::TruncateTail;
    cell->productNameLabel->fit = ui::LabelFit::MayShortenContent;
    cell->startCityLabel = featuredcells::label(ui::Rect(110, 44, 190, 16), gfx::Font::systemFontOfSize(12), kFeaturedCellGrey);
    cell->marketPriceLabel = featuredcells::label(ui::Rect(110, 78, 100, 14), gfx::Font::systemFontOfSize(10), kFeaturedCellGrey);
    cell->priceLabel = featuredcells::label(ui::Rect(210, 66, 90, 30), Gotham::gothamBookWithSize(25), gfx::RGB(232, 72, 62));
    cell->priceLabel->textAlignment = gfx::TextAlignment::Right;
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{cell->photoImage, cell->iconImage,
                                                                  cell->productNameLabel, cell->startCityLabel,
                                                                  cell->marketPriceLabel, cell->priceLabel})
        content->addSubview(view);
    // The starting constants equal the frames set above, so a layout pass that runs before the
    // first updateUI leaves both labels at their initial size.
    cell->productNameConstraintHeight = featuredcells::constant(cell->productNameLabel, ui::LayoutAttribute::Height, 36);
    cell->priceLabelConstraintWidth = featuredcells::constant(cell->priceLabel, ui::LayoutAttribute::Width, 90);
    return cell;
}

double RLFeaturedProductCell::priceWidthFor(double textWidth) {
    // Adds one point of room while the text is within the limit and cuts the width to the limit
    // beyond it: 60 gives 61, 150 gives 151, and 200 gives 150.
    return textWidth <= kMaxPriceWidth ? textWidth + 1 : kMaxPriceWidth;
}

void RLFeaturedProductCell::updateUI() {
    auto product = data.object<RLProduct>();
    // The tag is also hidden when there is no product, so a reused cell does not keep it.
    iconImage->setHidden(!(product && product->isSeckill));
    featuredcells::loadImage(photoImage,
                             product && product->coverUrl ? std::optional(product->coverUrl->absoluteString())
                                                          : std::nullopt,
                             "place_holder_big");
    const std::string title = product ? product->title : std::string();
    productNameLabel->setText(title);
    auto& measurer = gfx::TextMeasurer::current();
    // Measures the wrapped title at the label's current width and in the label's own font. The
    // height passed in is 0, so the limit is applied separately, when the constant is set.
    const double nameHeight = measurer
                                  .sizeOfText(title, *productNameLabel->font(),
                                              {productNameLabel->frame().width(), 0}, gfx::LineBreakMode::WordWrap)
                                  .height;
    // A title measuring 17 high gets a label of 17; one measuring 51 is held to 36 and relies on
    // the label's two-line truncation.
    productNameConstraintHeight->setConstant(std::min(nameHeight, kMaxNameHeight));
    startCityLabel->setText(product ? product->depart_place : std::string());
    // Without a product the localised prefix remains, followed by an empty price.
    marketPriceLabel->setText(core::format("%@%@", core::localized("FEATURED_PRODUCT_CELL_MARKET_PRICE"),
                                           product ? product->market_price : std::string()));
    const std::string price = product ? product->min_price : std::string();
    // The font has to be set before measuring, since the width below is computed from the label's
    // own font.
    priceLabel->setFont(Gotham::gothamBookWithSize(25));
    priceLabel->setText(price);
    const double priceWidth =
        measurer.sizeOfText(price, *priceLabel->font(), {0, priceLabel->frame().height()}, priceLabel->lineBreakMode)
            .width;
    priceLabelConstraintWidth->setConstant(priceWidthFor(priceWidth));
    // The two constants reach the label frames only in layoutSubviews. Unlike the trip cell,
    // nothing here reads a frame afterwards, so asking for a later pass is enough.
    setNeedsLayout();
}

void RLFeaturedProductCell::layoutSubviews() {
    RLCollectionViewCell::layoutSubviews();
    const ui::Rect name = productNameLabel->frame();
    // Only the height changes; the top edge stays put, so short and long names begin at the same
    // place.
    productNameLabel->setFrame(ui::Rect(name.x(), name.y(), name.width(), productNameConstraintHeight->constant()));
    const double width = priceLabelConstraintWidth->constant();
    const ui::Rect price = priceLabel->frame();
    // The price is anchored by its right edge, 6 points inside the content, and grows to the left.
    // In a cell 300 wide, a price text 60 wide gets width 61 and starts at 294 - 61 = 233. The
    // right edge comes from the content's bounds and not from the label's old frame, so repeated
    // passes give the same result.
    const double right = contentView()->bounds().width() - 6;
    priceLabel->setFrame(ui::Rect(right - width, price.y(), width, price.height()));
}
