/*
 * Builds and fills a table row for a place: cover picture, type icon, name, a second line and two
 * counts. create() makes the cell and then its subviews, which must exist before a place is set.
 * setPlace() picks icon, placeholder and name position from the place's type, starts the cover
 * download, writes the texts and finally has placeCounts() line up the counts. Since rows are
 * reused, each fill with a place has to overwrite or cancel what the former place left behind.
 */
#include "app/place/OstraWishCell.h"

#include <cmath>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

// The icon's usual top left corner. The name's x is counted from kWishIconX too, so moving the
// icon moves the name with it.
constexpr double kWishIconX = 118, kWishIconY = 25;
constexpr double kWishNameXWithoutIcon = 117.5;

// The fallback for place types and categories without a look of their own. It stands before the
// table because the table's last row copies it.
const OstraWishCell::TypeLook kWishUnknownLook{"place_unknown.png", "attraction_nocover", 15, 15, 0, 20};

// Point-of-interest categories and their looks.
struct WishPoiLook {
    int category;
    OstraWishCell::TypeLook look;
};
// Searched from the top by lookOf(), where the first row with the category wins. The last number
// of a look is the name's distance from kWishIconX: 21 puts the name at x = 139.
constexpr WishPoiLook kWishPoiLooks[] = {
    {1, {"place_car.png", "attraction_nocover", 16, 13, 0, 21}},
    {5, {"place_Restaurant.png", "food_nocover", 13, 15, 0, 18}},
    {6, {"place_Shopping.png", "attraction_nocover", 14, 15, 0, 19}},
    {7, {"place_life.png", "attraction_nocover", 15, 15, 0, 20}},
    {9, {"place_hospital.png", "attraction_nocover", 15, 15, 0, 20}},
    {10, {"place_Hotel.png", "hotel_nocover", 17, 13, 0, 22}},
    {11, {"place_Attraction.png", "attraction_nocover", 15, 14, 0, 20}},
    {12, {"place_business.png", "attraction_nocover", 14, 15, 0, 19}},
    {13, {"place_Experience.png", "attraction_nocover", 15, 15, 0, 20}},
    {14, {"place_education.png", "attraction_nocover", 18, 13, 0, 22}},
    {15, {"place_Traffic.png", "attraction_nocover", 13, 15, 0, 18}},
    {19, {"place_street.png", "attraction_nocover", 15, 15, 0, 20}},
    {21, {"place_relaxation.png", "attraction_nocover", 16, 14, 0, 21}},
    {1000, kWishUnknownLook},
};

std::shared_ptr<ui::Label> wishLabelAt(const ui::Rect& frame, gfx::FontPtr font, gfx::Color color) {
    auto label = ui::Label::create(frame);
    label->setFont(std::move(font));
    label->textColor = color;
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

}  // namespace

// Leaves the subviews unmade; build() adds them, so cells come from create().
OstraWishCell::OstraWishCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<OstraWishCell> OstraWishCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<OstraWishCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->build();
    return cell;
}

void OstraWishCell::build() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(gfx::Color::clear());
    textShift_ = Gotham::chineseInterface() ? 0 : 4;
    auto view = contentView();
    auto card = ui::View::create({15, 12.5, 290, 91});
    card->setBackgroundColor(gfx::Color::white());
    // Added first, so that the cover, icons and labels lie on top of the white card.
    view->addSubview(card);

    coverImageView = ui::ImageView::create({15, 12.5, 91, 91});
    coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Aspect fill lets a picture that is not square reach beyond the view; clipping cuts it to the
    // 91-point square.
    coverImageView->setClipsToBounds(true);
    view->addSubview(coverImageView);

    placeIcon = ui::ImageView::create({kWishIconX, kWishIconY, 15, 15});
    view->addSubview(placeIcon);

    const gfx::Color grey = gfx::RGB(153, 153, 153);
    nameLabel = wishLabelAt({138, 19 + textShift_, 170, 25}, Gotham::defaultWithSize(18), gfx::RGB(74, 189, 204));
    // A long place name ends in an ellipsis.
    nameLabel->fit = ui::LabelFit::MayShortenContent;
    view->addSubview(nameLabel);
    parentPlaceNameLabel = wishLabelAt({118, 40 + textShift_, 200, 25}, Gotham::defaultWithSize(14), grey);
    view->addSubview(parentPlaceNameLabel);

    // The x positions of the heart and the wish label below are only starting values;
    // placeCounts() moves both once the texts are known.
    grayFlag = ui::ImageView::create({118, 80, 12, 12});
    grayFlag->setImage(ui::imageNamed("gray_flag.png"));
    view->addSubview(grayFlag);
    grayHeart = ui::ImageView::create({191, 81, 12, 10});
    grayHeart->setImage(ui::imageNamed("gray_heart.png"));
    view->addSubview(grayHeart);
    goneLabel = wishLabelAt({133, 75, 100, 20}, Gotham::gothamBookWithSize(12, false), grey);
    view->addSubview(goneLabel);
    wishLabel = wishLabelAt({206, 75, 100, 20}, Gotham::gothamBookWithSize(12, false), grey);
    view->addSubview(wishLabel);

    accessory = ui::ImageView::create({277, 39.5, 29, 33});
    accessory->setImage(ui::imageNamed("accessory.png"));
    accessory->setContentMode(ui::ContentMode::Center);
    view->addSubview(accessory);
}

OstraWishCell::TypeLook OstraWishCell::lookOf(const OstraPlace& place) {
    switch (place.placeType()) {
        case 1: return {"place_country.png", "city_nocover", 16, 12, 0, 20};
        case 2: return {"place_province.png", "city_nocover", 12, 15, 2, 17};
        case 3: return {"place_city.png", "city_nocover", 14, 14, 0, 19};
        case 4: return {"place_Attraction.png", "attraction_nocover", 15, 14, 0, 20};
        case 5: {
            const auto* poi = dynamic_cast<const OstraPOI*>(&place);
            // A place of type 5 that is not an OstraPOI gets category 0, which has no row in the
            // table, and so ends with the unknown look.
            const int category = poi ? poi->type : 0;
            for (const auto& entry : kWishPoiLooks)
                if (entry.category == category) return entry.look;
            return kWishUnknownLook;
        }
        default: return kWishUnknownLook;
    }
}

void OstraWishCell::setPlace(const std::shared_ptr<OstraPlace>& place) {
    place_ = place;
    // A null place leaves the views as they were. Returning here also keeps placeCounts(), which
    // reads place_ unchecked, from running.
    if (!place) return;
    // The type's icon and placeholder replace whatever the reused row showed.
    const TypeLook look = lookOf(*place);
    // A request still running for the row's former place could otherwise put its picture over the
    // new one. This matters most for a place without a cover URL, which starts no request of its
    // own.
    ZQNetworking::cancelImageRequestOperation(coverImageView);
    placeIcon->setImage(NoCache::imageNamedWithoutCache(look.icon));
    placeIcon->setFrame({kWishIconX, kWishIconY - look.iconYShift, look.iconWidth, look.iconHeight});
    auto nameFrame = nameLabel->frame();
    // The right edge stays at x = 308 whatever the offset: with 20 the name starts at 138 and is
    // 170 wide, with 17 it starts at 135 and is 173 wide.
    nameLabel->setFrame({kWishIconX + look.nameOffset, nameFrame.y(), 308 - (kWishIconX + look.nameOffset),
                         nameFrame.height()});
    auto placeholder = ui::imageNamed(look.cover);
    coverImageView->setImage(placeholder);
    if (place->smallCoverUrl && !place->smallCoverUrl->absoluteString().empty())
        ZQNetworking::setImageWithURL(coverImageView, place->smallCoverUrl->absoluteString(), placeholder);

    // Has to come after the look is applied, since it takes back the icon and the name position
    // set above. The name then starts at 117.5 and is 190.5 wide.
    if (!showPlaceIcon_) {
        placeIcon->setImage(nullptr);
        auto frame = nameLabel->frame();
        nameLabel->setFrame({kWishNameXWithoutIcon, frame.y(), 308 - kWishNameXWithoutIcon, frame.height()});
    }
    nameLabel->setText(place->localizedName());

    std::string second;
    // In distance-only mode a distance of 0 or less leaves the line empty; it does not fall back
    // to the parent's name. The empty text still has to be set, to clear a reused row.
    if (showDistanceOnly_ && place->distanceInKM > 0)
        second = core::localizedFormat("DEST_DISTANCE_%@km", distanceStringFromCGFloat(place->distanceInKM));
    else if (!showDistanceOnly_ && place->parentPlace)
        second = place->parentPlace->name;
    parentPlaceNameLabel->setText(second);
    placeCounts();
}

void OstraWishCell::setPlace(const std::shared_ptr<OstraPlace>& place, const std::string& parentName) {
    setPlace(place);
    // Must follow the call above, which writes its own second line; the given name replaces it,
    // even with an empty string.
    parentPlaceNameLabel->setText(parentName);
}

// Needs a place in place_. Both texts are set first because the positions depend on the measured
// width of the first.
void OstraWishCell::placeCounts() {
    goneLabel->setText(core::localizedFormat("WISH_CELL_BEEN_COUNT", place_->visitedCount));
    wishLabel->setText(core::localizedFormat("WISH_CELL_WISH_COUNT", place_->wishCount));
    // The heart follows the been-here count's text.
    const double textWidth = gfx::TextMeasurer::current().lineWidth(goneLabel->text(), *goneLabel->font());
    auto heart = grayHeart->frame();
    // With a text 40 points wide the heart goes to 133 + 40 + 11 = 184 and, being 12 wide, puts
    // the wish label at 184 + 12 + 4 = 200.
    const double heartX = goneLabel->frame().x() + textWidth + 11;
    grayHeart->setFrame({heartX, heart.y(), heart.width(), heart.height()});
    auto wish = wishLabel->frame();
    wishLabel->setFrame({heartX + heart.width() + 4, wish.y(), wish.width(), wish.height()});
}

std::string OstraWishCell::distanceStringFromCGFloat(double km) {
    if (km >= 1) return core::format("%.1f", km);
    // Written as a negation so that NaN gives "0" too, as zero and negative values do; the
    // logarithm below needs a positive number.
    if (!(km > 0)) return "0";
    // One significant digit, rounded half to even as the decimal formatter does.
    const int exponent = static_cast<int>(std::floor(std::log10(km)));
    const double scale = std::pow(10.0, exponent);
    double digit = std::nearbyint(km / scale);
    // For 0.034 the exponent is -2 and the digit 3, which gives two decimals and "0.03".
    int decimals = -exponent;
    // Rounding can carry into the next place: 0.096 gives digit 10 at two decimals, which becomes
    // 1 at one decimal, "0.1".
    if (digit >= 10) {
        digit = 1;
        --decimals;
    }
    const double value = digit * std::pow(10.0, -decimals);
    // Reached only through that carry, as any value below 1 starts with at least one decimal: 0.97
    // becomes digit 1 with no decimals, "1".
    if (decimals <= 0) return core::format("%.0f", value);
    return core::format(std::string("%.") + std::to_string(decimals) + "f", value);
}
