/*
 * Builds the destination grid's cell and section header in code and fills them from the `data`
 * each was handed. registerOn gives the collection view a factory per class name; the factory
 * creates the view with its subviews and then wakes it, so updateUI can rely on the labels and
 * images being there. Both updateUI methods also write their fields when the data is missing or of
 * another type, because a reused view still carries its former content. A header tap goes back to
 * the owning screen through `viewController`.
 */
#include "app/destination/RLDestinationPlaceCell.h"

#include "app/feed/RLFeaturedCells.h"
#include "app/model/OstraPlace.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

// create() does not call awakeFromNib itself. The header adds its tap there, so a header taken
// straight from create() would ignore taps.
template <class T>
std::shared_ptr<ui::CollectionReusableView> destinationCellMade() {
    auto made = T::create();
    made->awakeFromNib();
    return made;
}

}  // namespace

// ---- Cell ----

std::shared_ptr<RLDestinationPlaceCell> RLDestinationPlaceCell::create() {
    // Subviews are added from back to front: cover, shade, name. The shade starts at 111 and is 36
    // high, so it ends on the cell's lower edge at 147.
    auto cell = std::make_shared<RLDestinationPlaceCell>(ui::Rect(0, 0, 147, 147));
    cell->coverImageView = featuredcells::picture(ui::Rect(0, 0, 147, 147));
    cell->coverImageView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    cell->contentView()->addSubview(cell->coverImageView);
    auto shade = ui::View::create(ui::Rect(0, 111, 147, 36));
    shade->setBackgroundColor(gfx::Color(0, 0, 0, 0.35));
    cell->contentView()->addSubview(shade);
    cell->nameLabel = featuredcells::label(ui::Rect(8, 111, 131, 36), gfx::Font::boldSystemFontOfSize(15), gfx::Color::white());
    // A longer name takes the shade's two lines; a longer one still ends in an ellipsis.
    cell->nameLabel->numberOfLines = 2;
    cell->nameLabel->fit = ui::LabelFit::MayShortenContent;
    cell->contentView()->addSubview(cell->nameLabel);
    return cell;
}

void RLDestinationPlaceCell::registerOn(const std::shared_ptr<ui::CollectionView>& view) {
    if (!view) return;
    view->registerCellFactory(kClassName, destinationCellMade<RLDestinationPlaceCell>);
    view->registerSupplementaryFactory(ui::CollectionElementKindSectionHeader, RLDestinationPlaceHeader::kClassName,
                                       destinationCellMade<RLDestinationPlaceHeader>);
}

void RLDestinationPlaceCell::updateUI() {
    auto place = data.object<OstraPlace>();
    nameLabel->setText(place ? place->localizedName() : "");
    accessibilityLabel = nameLabel->text();
    // loadImage is called without a URL too, with nullopt and the placeholder's name, so a reused
    // cell does not skip the step.
    std::optional<std::string> cover;
    if (place && place->smallCoverUrl) cover = place->smallCoverUrl->absoluteString();
    featuredcells::loadImage(coverImageView, cover, "place_holder_big");
}

// ---- Header ----

std::shared_ptr<RLDestinationPlaceHeader> RLDestinationPlaceHeader::create() {
    auto header = std::make_shared<RLDestinationPlaceHeader>(ui::Rect(0, 0, 320, 40));
    header->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    header->titleLabel = featuredcells::label(ui::Rect(12, 0, 260, 40), gfx::Font::boldSystemFontOfSize(16),
                                              gfx::RGB(51, 51, 51));
    header->addSubview(header->titleLabel);
    header->moreImageView = ui::ImageView::withImage(ui::imageNamed("feed_more"));
    // The mark covers x 280 to 308, leaving 12 on the right at width 320. The flexible left margin
    // keeps that distance: in a header 375 wide the mark starts at 335.
    header->moreImageView->setFrame(ui::Rect(280, 10, 28, 20));
    header->moreImageView->setContentMode(ui::ContentMode::Center);
    header->moreImageView->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    header->moreImageView->accessibilityLabel = "more";
    header->addSubview(header->moreImageView);
    return header;
}

void RLDestinationPlaceHeader::awakeFromNib() {
    // The header owns the recognizer and the recognizer owns this closure, so a strong pointer
    // would keep the header alive for good. Owner and `indexPath` are read at the tap, so a reused
    // header reports its current section.
    std::weak_ptr<RLDestinationPlaceHeader> weak = sharedAs<RLDestinationPlaceHeader>();
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
        auto self = weak.lock();
        if (!self) return;
        if (auto owner = std::dynamic_pointer_cast<RLDestinationPlaceHeaderOwner>(self->viewController.lock()))
            owner->onSectionHeader(self->indexPath);
    }));
}

void RLDestinationPlaceHeader::updateUI() {
    // Data that is no Json becomes a null Json, which fails both is_object tests: empty title,
    // hidden mark. With {"title": null, "more": true} the title is empty and the mark shows.
    const Json element = data.get<Json>().value_or(Json());
    const Json* title = element.is_object() ? core::field(element, "title") : nullptr;
    titleLabel->setText(title && title->is_string() ? title->get<std::string>() : "");
    titleLabel->accessibilityLabel = titleLabel->text();
    moreImageView->setHidden(!(element.is_object() && core::boolValue(element, "more")));
}
