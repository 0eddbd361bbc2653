/*
 * Builds the place page's cells and section views and fills them from the item each one is given.
 * registerPlacePageCells gives the collection view one factory per class; a factory creates the
 * view and then wires it, and the page later sets its data, its controller and, for section views,
 * its index path before calling updateUI. Taps travel back through the controller the view was
 * given: the header's counters push a list of users, and a footer's button calls the page through
 * RLDestinationPlaceFooterOwner. The callbacks hold their views weakly, so a view that is gone
 * simply ignores the tap.
 */
#include "app/destination/RLDestinationPlacePageCells.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/category/NSString+Ostra.h"
#include "app/feed/RLFeaturedCells.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/RLModelValues.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/HXFloatRatingView.h"
#include "app/widgets/RLNumberFormatter.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Locale.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

// Factory handed to the collection view for each class. The requires test is settled at compile
// time: a class without awakeFromNib compiles with the call left out, while the footers get
// theirs.
template <class T>
std::shared_ptr<ui::CollectionReusableView> placePageMade() {
    // awakeFromNib has to follow create: the footer's version touches titleButton, which create
    // sets, and takes a shared pointer to itself, which needs an object already owned by one.
    auto made = T::create();
    if constexpr (requires { made->awakeFromNib(); }) made->awakeFromNib();
    return made;
}

const gfx::Color kPlacePageText = gfx::RGB(92, 92, 92);

}  // namespace

// The object test comes before the lookup, so a null Json, which updateUI uses when no tool was
// given, simply yields false. {"url": 5} fails the string test and {"url": "<null>"} the last one;
// any other non-empty text passes, with no check of its form.
bool RLDestinationToolHasURL(const Json& tool) {
    const Json* url = tool.is_object() ? core::field(tool, "url") : nullptr;
    if (!url || !url->is_string()) return false;
    const auto& text = url->get_ref<const std::string&>();
    return !text.empty() && text != "<null>";
}

// ---- Point-of-interest cell ----

std::shared_ptr<RLDestinationPOICell> RLDestinationPOICell::create() {
    auto cell = std::make_shared<RLDestinationPOICell>(ui::Rect(0, 0, 147, 147));
    // A throwaway place cell supplies the cover, name and other views; they outlive it because
    // this cell takes shared ownership of them.
    auto plain = RLDestinationPlaceCell::create();
    // The place cell's views, then the stars and the review line over the shade.
    cell->coverImageView = plain->coverImageView;
    // The member and the view adopted in the loop below are the same object, so moving nameLabel
    // afterwards moves the label that is on screen.
    cell->nameLabel = plain->nameLabel;
    // const auto copies the list and its shared pointers, so the loop does not depend on the old
    // parent's own list while the views change parent.
    const auto views = plain->contentView()->subviews();
    for (const auto& view : views) cell->contentView()->addSubview(view);
    cell->nameLabel->setFrame(ui::Rect(8, 100, 131, 22));
    cell->nameLabel->numberOfLines = 1;
    // One line above the stars in a tile of fixed size.
    cell->nameLabel->fit = ui::LabelFit::MayShortenContent;
    cell->ratingView = HXFloatRatingView::create(ui::Rect(8, 124, 60, 12));
    cell->ratingView->setEmptySelectedImage(ui::imageNamed("dest_place_places_little_star"));
    cell->ratingView->setFullSelectedImage(ui::imageNamed("dest_place_places_little_star_hl"));
    cell->ratingView->setFloatRatings(true);
    cell->contentView()->addSubview(cell->ratingView);
    cell->reviewLabel = featuredcells::label(ui::Rect(72, 122, 70, 16), gfx::Font::systemFontOfSize(10), gfx::Color::white());
    cell->contentView()->addSubview(cell->reviewLabel);
    return cell;
}

// The base class fills the common part first. The cast gives null both for a place that is no
// point of interest and for missing data, so either case hides the stars and the review line and
// stops there.
void RLDestinationPOICell::updateUI() {
    RLDestinationPlaceCell::updateUI();
    auto poi = std::dynamic_pointer_cast<OstraPOI>(data.object<OstraPlace>());
    // A sight carries neither stars nor reviews: it shows its name only.
    ratingView->setHidden(!poi);
    reviewLabel->setHidden(!poi);
    if (!poi) return;
    ratingView->setRating(poi->rating);
    const bool reviewed = poi->reviewCount > 0;
    reviewLabel->setText(reviewed ? Ostra::localizedCount("N_REVIEWS_PLURAL", poi->reviewCount)
                                  : core::localized("DESTINATION_NO_REVIEWS"));
    // Without reviews there are no stars to give: the note takes their place.
    ratingView->setHidden(!reviewed);
    // The frame is set on both paths because a reused cell may have had the other one. With
    // reviews the text starts at 72, 4 points after the stars end (8 + 60 = 68); without them it
    // starts at 8 and takes the same 131 points as the name.
    reviewLabel->setFrame(reviewed ? ui::Rect(72, 122, 70, 16) : ui::Rect(8, 122, 131, 16));
}

// ---- Header cell ----

void RLDestinationPlaceHeaderCell::openUsers(int tab) {
    // A counter can be tapped when the cell has no place or its controller has gone; then nothing
    // opens. The list is pushed on the controller's own navigation stack, so a page outside a
    // navigation controller ignores the tap as well.
    auto place = data.object<OstraPlace>();
    auto owner = viewController.lock();
    if (!place || !owner) return;
    auto list = shell::screenOrPlaceholder("RLPlaceWishesListViewController",
                                           {{"place", ui::Value(place)}, {"tab", ui::Value(tab)}}, place->name);
    if (auto nav = owner->navigationController(); nav && list) nav->pushViewController(list, true);
}

// The width is read from the screen at each call, while the height stays 223; create lays its
// views out against the same two values.
ui::Size RLDestinationPlaceHeaderCell::size() { return {ui::Screen::mainScreen().bounds().width(), 223}; }

std::shared_ptr<RLDestinationPlaceHeaderCell> RLDestinationPlaceHeaderCell::create() {
    const double width = size().width;
    auto cell = std::make_shared<RLDestinationPlaceHeaderCell>(ui::Rect(0, 0, width, 223));
    auto content = cell->contentView();
    // The cover lies under the page: the header only darkens its lower part.
    auto shade = ui::View::create(ui::Rect(0, 163, width, 60));
    // The shade covers the last 60 points of the cell (163 + 60 = 223), the band that holds the
    // texts placed below.
    shade->setBackgroundColor(gfx::Color(0, 0, 0, 0.3));
    shade->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    content->addSubview(shade);
    cell->nameLabel = featuredcells::label(ui::Rect(12, 166, width - 24, 28), gfx::Font::boldSystemFontOfSize(22),
                                           gfx::Color::white());
    // Tall enough for a finger; the text stays where it was.
    cell->beenLabel = featuredcells::label(ui::Rect(12, 192, 110, 28), gfx::Font::systemFontOfSize(12), gfx::Color::white());
    cell->wantLabel = featuredcells::label(ui::Rect(124, 192, 110, 28), gfx::Font::systemFontOfSize(12), gfx::Color::white());
    // The cell owns the labels and the labels own their recognizers, so a strong pointer in the
    // callback would close a circle and keep the cell alive for good.
    std::weak_ptr<RLDestinationPlaceHeaderCell> weak = cell;
    for (const auto& [label, tab] : {std::pair{cell->beenLabel, 0}, std::pair{cell->wantLabel, 1}}) {
        label->userInteractionEnabled = true;
        label->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, tab](auto&) {
            if (auto self = weak.lock()) self->openUsers(tab);
        }));
    }
    cell->photoIcon = ui::ImageView::withImage(ui::imageNamed("dest_place_photo_icon"));
    // The icon and its count are placed from the right edge, and the flexible left margin keeps
    // them there when the cell widens. At a width of 320 the icon runs from 250 to 266 and the
    // count from 270 to 310.
    cell->photoIcon->setFrame(ui::Rect(width - 70, 198, 16, 16));
    cell->photoIcon->setContentMode(ui::ContentMode::Center);
    cell->photoIcon->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    cell->photoCountLabel = featuredcells::label(ui::Rect(width - 50, 196, 40, 20), gfx::Font::systemFontOfSize(12),
                                                 gfx::Color::white());
    cell->photoCountLabel->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    // These views are added after the shade so that they are drawn on top of it and not darkened
    // by it.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{cell->nameLabel, cell->beenLabel, cell->wantLabel,
                                                                  cell->photoIcon, cell->photoCountLabel})
        content->addSubview(view);
    return cell;
}

void RLDestinationPlaceHeaderCell::updateUI() {
    auto place = data.object<OstraPlace>();
    if (!place) {
        // Emptied so that a reused cell does not go on showing the place it held before.
        for (const auto& label : {nameLabel, beenLabel, wantLabel, photoCountLabel}) label->setText("");
        return;
    }
    nameLabel->setText(place->localizedName());
    // Counted texts, so each language joins the number its own way.
    beenLabel->setText(Ostra::localizedCount("N_BEEN_HERE_PLURAL", place->visitedCount,
                                             RLNumberFormatter::abbreviationStringWithNumber(place->visitedCount)));
    // Who want to go, as the list behind it names them: no likes.
    wantLabel->setText(Ostra::localizedCount("N_WANT_TO_GO_PLURAL", place->wishCount,
                                             RLNumberFormatter::abbreviationStringWithNumber(place->wishCount)));
    // Each branch sets both hidden flags, since a reused cell may come from a place in another
    // range. So 99 hides the pair, 100 and 1000 are written in full, and 1001 is the first count
    // to be abbreviated.
    const int photos = place->photoCount;
    if (photos < 100) {
        photoIcon->setHidden(true);
        photoCountLabel->setHidden(true);
    } else if (photos > 1000) {
        photoIcon->setHidden(false);
        photoCountLabel->setHidden(false);
        photoCountLabel->setText(RLNumberFormatter::abbreviationStringWithNumber(photos, core::Locale("en_US")));
    } else {
        // From 100 to 1000 the count is shown as it is.
        photoIcon->setHidden(false);
        photoCountLabel->setHidden(false);
        photoCountLabel->setText(core::format("%d", photos));
    }
    accessibilityLabel = nameLabel->text();
}

// Each view fades by its own top edge, so the name goes before the counters below it. The name's
// top is at 166: with the bar's edge at 150 its alpha is 16 / 16 = 1, at 158 it is 8 / 16 = 0.5,
// and from 166 on the clamp holds it at 0.
void RLDestinationPlaceHeaderCell::keepTextsClearOf(double barBottom) {
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{nameLabel, beenLabel, wantLabel, photoIcon,
                                                                  photoCountLabel})
        view->setAlpha(std::clamp((view->frame().minY() - barBottom) / kBarFade, 0.0, 1.0));
}

// ---- Tool button ----

std::shared_ptr<RLDestinationPlaceButtonCell> RLDestinationPlaceButtonCell::create() {
    // The icon is centred in the 74 points of width (15 + 44 + 15), and the caption leaves 2
    // points on either side.
    auto cell = std::make_shared<RLDestinationPlaceButtonCell>(ui::Rect(0, 0, 74, 82));
    cell->contentView()->setBackgroundColor(gfx::Color::white());
    cell->iconView = ui::ImageView::create(ui::Rect(15, 10, 44, 44));
    cell->iconView->setContentMode(ui::ContentMode::Center);
    cell->contentView()->addSubview(cell->iconView);
    cell->captionLabel = featuredcells::label(ui::Rect(2, 56, 70, 18), gfx::Font::systemFontOfSize(11), kPlacePageText);
    cell->captionLabel->textAlignment = ui::TextAlignment::Center;
    cell->contentView()->addSubview(cell->captionLabel);
    return cell;
}

void RLDestinationPlaceButtonCell::updateUI() {
    const Json tool = data.get<Json>().value_or(Json());
    // A missing or unreadable type becomes 0, which gets no caption, because only 1 to 8 have a
    // text.
    const int type = RLModelValues::codeIn(core::field(tool, "type")).value_or(0);
    auto normal = ui::imageNamed(core::format("dest_place_toolbar_icon_%d", type));
    auto highlighted = ui::imageNamed(core::format("dest_place_toolbar_icon_hl_%d", type));
    // Without an address the tool shows as unavailable (2, 3 and 6 open screens, not pages).
    const bool opensScreen = type == 2 || type == 3 || type == 6;
    // Type 4 with an empty url takes the highlighted picture for its normal state too, so it does
    // not change when pressed; type 2 without a url keeps the normal one.
    iconView->setImage(!opensScreen && !RLDestinationToolHasURL(tool) ? highlighted : normal);
    iconView->setHighlightedImage(highlighted);
    captionLabel->setText(type >= 1 && type <= 8 ? core::localized(core::format("DEST_PLACE_TOOL_%d", type)) : "");
    accessibilityLabel = captionLabel->text();
}

// ---- Section views ----

std::shared_ptr<RLDestinationPlaceSectionHeader> RLDestinationPlaceSectionHeader::create() {
    const double width = ui::Screen::mainScreen().bounds().width();
    auto header = std::make_shared<RLDestinationPlaceSectionHeader>(ui::Rect(0, 0, width, 57));
    header->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    header->titleLabel = featuredcells::label(ui::Rect(12, 20, width - 24, 28), gfx::Font::boldSystemFontOfSize(16),
                                              gfx::RGB(51, 51, 51));
    header->titleLabel->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    header->addSubview(header->titleLabel);
    return header;
}

void RLDestinationPlaceSectionHeader::updateUI() {
    // Missing data gives an empty title, so a reused header drops its earlier text.
    titleLabel->setText(data.get<std::string>().value_or(""));
    titleLabel->accessibilityLabel = titleLabel->text();
}

std::shared_ptr<RLDestinationPlaceSectionFooter> RLDestinationPlaceSectionFooter::create() {
    const double width = ui::Screen::mainScreen().bounds().width();
    auto footer = std::make_shared<RLDestinationPlaceSectionFooter>(ui::Rect(0, 0, width, 65));
    footer->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    // The button gets no action here. RLDestinationPlaceSectionGapFooter::create borrows this same
    // button, and an action attached now would come along with it; awakeFromNib attaches it for
    // the plain footer only.
    footer->titleButton = ui::Button::create(ui::Rect(10, 12, width - 20, 40));
    footer->titleButton->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    footer->titleButton->setBackgroundColor(gfx::Color::white());
    footer->titleButton->layer()->cornerRadius = 4;
    footer->titleButton->setTitleColor(gfx::RGB(74, 189, 204));
    footer->titleButton->titleLabel()->setFont(gfx::Font::systemFontOfSize(14));
    footer->addSubview(footer->titleButton);
    return footer;
}

// Takes width, resizing and button from a plain footer, so the 320 in the first frame is only a
// start value. The button stays, although hidden, because the inherited updateUI uses titleButton
// without testing it for null.
std::shared_ptr<RLDestinationPlaceSectionGapFooter> RLDestinationPlaceSectionGapFooter::create() {
    auto footer = std::make_shared<RLDestinationPlaceSectionGapFooter>(ui::Rect(0, 0, 320, 57));
    auto plain = RLDestinationPlaceSectionFooter::create();
    footer->setFrame(ui::Rect(0, 0, plain->frame().width(), 57));
    footer->autoresizingMask = plain->autoresizingMask;
    footer->titleButton = plain->titleButton;
    footer->addSubview(footer->titleButton);
    return footer;
}

void RLDestinationPlaceSectionFooter::awakeFromNib() {
    // The footer owns the button and the button owns the action, so the action may hold the footer
    // only weakly.
    std::weak_ptr<RLDestinationPlaceSectionFooter> weak = sharedAs<RLDestinationPlaceSectionFooter>();
    titleButton->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->onSectionFooter();
        },
        ui::ControlEventTouchUpInside);
}

// The base version is deliberately not called: the button then has no action as well as being
// hidden, and the gap can never report a footer tap.
void RLDestinationPlaceSectionGapFooter::awakeFromNib() { titleButton->setHidden(true); }

void RLDestinationPlaceSectionFooter::updateUI() {
    const std::string text = data.get<std::string>().value_or("");
    titleButton->setTitle(text, ui::ControlStateNormal);
    titleButton->accessibilityLabel = text;
}

// Relies on indexPath having been set when the footer was last handed out; a reused footer would
// otherwise report its former section. If the controller is gone or does not implement the owner
// interface, the cast gives null and the tap is dropped.
void RLDestinationPlaceSectionFooter::onSectionFooter() {
    if (auto owner = std::dynamic_pointer_cast<RLDestinationPlaceFooterOwner>(viewController.lock()))
        owner->didSelectFooterAtIndexPath(indexPath);
}

// Has to run before the page asks for its first cell. The names registered here are the ones
// itemClassForType and viewForSupplementaryElementOfKind ask for, so a new cell class needs an
// entry in both places.
void registerPlacePageCells(const std::shared_ptr<ui::CollectionView>& view) {
    if (!view) return;
    RLDestinationPlaceCell::registerOn(view);
    view->registerCellFactory(RLDestinationPOICell::kClassName, placePageMade<RLDestinationPOICell>);
    view->registerCellFactory(RLDestinationPlaceHeaderCell::kClassName, placePageMade<RLDestinationPlaceHeaderCell>);
    view->registerCellFactory(RLDestinationPlaceButtonCell::kClassName, placePageMade<RLDestinationPlaceButtonCell>);
    view->registerSupplementaryFactory(ui::CollectionElementKindSectionHeader,
                                       RLDestinationPlaceSectionHeader::kClassName,
                                       placePageMade<RLDestinationPlaceSectionHeader>);
    // Both footers are registered for the same kind and differ only in their identifier, which
    // lets the page choose one for each section.
    view->registerSupplementaryFactory(ui::CollectionElementKindSectionFooter,
                                       RLDestinationPlaceSectionFooter::kClassName,
                                       placePageMade<RLDestinationPlaceSectionFooter>);
    view->registerSupplementaryFactory(ui::CollectionElementKindSectionFooter,
                                       RLDestinationPlaceSectionGapFooter::kClassName,
                                       placePageMade<RLDestinationPlaceSectionGapFooter>);
}
