/*
 * Draws one flight as a row of digit tiles above a time, a date and two airports facing a plane
 * picture. create() builds the fixed views once, and showFlyInfo() then fills them for whichever
 * flight the reused row is given. It sets the texts first, fits the airport labels to them, and
 * places the button last, because the stopover button sits beside a fitted label. The chosen state
 * decides whether the button asks for a route, offers stopovers or is hidden. A tap goes to the
 * delegate, judged by the flight's flags at that moment rather than by the stored state.
 */
#include "app/itineraryscreen/OstraFlyCell.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UIButton+Localization.h"
#include "app/category/UIFont+Gotham.h"
#include "app/itinerary/RLAirport.h"
#include "app/itineraryscreen/JourneyParts.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "platform/core/Strings.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

// The route-missing button and the board share this centre line.
constexpr double kFlyCellCentreX = 202;
// Caps the width of both airport columns; a longer name still gets a label of 80 points.
constexpr double kFlyCellMaxAirportWidth = 80;

// The text cut into whole characters (a surrogate pair stays one).
std::vector<std::string> flyCellCharacters(const std::string& text) {
    const std::u16string units = core::toUtf16(text);
    std::vector<std::string> characters;
    for (size_t i = 0; i < units.size(); ++i) {
        // The i + 1 check keeps a high surrogate at the end of the text from reading past it; such
        // a lone half becomes an entry of its own. Combining marks are not joined to their letter,
        // so they take a tile of their own.
        const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() &&
                          units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
        characters.push_back(core::fromUtf16(std::u16string_view(units).substr(i, pair ? 2 : 1)));
        // The low half went out with the high one, so it is skipped on top of the loop's own step.
        if (pair) ++i;
    }
    return characters;
}

std::shared_ptr<ui::Label> flyCellLabel(const ui::Rect& frame, gfx::FontPtr font, gfx::Color color,
                                        gfx::TextAlignment alignment) {
    auto label = ui::Label::create(frame);
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(std::move(font));
    label->textColor = color;
    label->textAlignment = alignment;
    return label;
}

// Measures the text, not the frame. Empty text or a missing font counts as 0, which also keeps a
// null font from being dereferenced.
double flyCellTextWidth(const ui::Label& label) {
    if (label.text().empty() || !label.font()) return 0;
    return gfx::TextMeasurer::current().lineWidth(label.text(), *label.font());
}

bool flyCellHasCode(const std::shared_ptr<RLAirport>& airport) { return airport && !airport->iata.empty(); }

}  // namespace

// ---- Digit board ----

OstraDigitBoard::OstraDigitBoard(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::clear());
}

void OstraDigitBoard::showString(const std::string& text) {
    // Walks a copy, because removing a view changes the list of subviews.
    for (auto view : std::vector<std::shared_ptr<ui::View>>(subviews())) view->removeFromSuperview();
    auto tileImage = ui::imageNamed("board_digit_bg.png");
    // The fallback size keeps the characters spaced out when the picture cannot be loaded.
    const double tileW = tileImage ? tileImage->width() : 26;
    const double tileH = tileImage ? tileImage->height() : 37;
    const auto characters = flyCellCharacters(text);
    const size_t count = std::min(characters.size(), kMaxTiles);
    double x = 0;
    for (size_t i = 0; i < count; ++i) {
        auto tile = ui::ImageView::create({x, 0, tileW, tileH});
        tile->setImage(tileImage);
        addSubview(tile);
        const bool wide = characters[i] == "W";
        auto label = flyCellLabel({x, 0, wide ? tileW * 2 : tileW, tileH}, Gotham::gothamBoldWithSize(26, false),
                                  gfx::Color::white(), gfx::TextAlignment::Center);
        // A "W" needs more room than a tile: a double-wide label, pulled back to stay centred.
        if (wide) label->setFrame({x - 13.5, 0, tileW * 2, tileH});
        label->setText(characters[i]);
        addSubview(label);
        x += tileW + 2;
    }
    // x now holds the full width, including the gap after the last tile. Moving the origin by half
    // the difference keeps the centre: from x 112 and width 180, six tiles of 26 give 6 * 28 = 168
    // and x 118, so the centre stays at 202. An empty text ends at x 202 with no width, ready for
    // the next call.
    const ui::Rect old = frame();
    setFrame({old.origin.x + (old.size.width - x) / 2, old.origin.y, x, count == 0 ? 0 : tileH});
}

// ---- Flight cell ----

OstraFlyCell::OstraFlyCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// build() uses shared_from_this(), which needs a shared_ptr to own the cell already, so it cannot
// run in the constructor. A cell made by the constructor alone has null labels, and showFlyInfo()
// would dereference them.
std::shared_ptr<OstraFlyCell> OstraFlyCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<OstraFlyCell>(reuseIdentifier);
    cell->build();
    return cell;
}

void OstraFlyCell::build() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(gfx::Color::clear());
    auto content = contentView();
    content->addSubview(journey::filled({40, 0, 266, 100}, gfx::Color::white()));
    auto iconImage = ui::imageNamed("flight_icon.png");
    auto icon = ui::ImageView::create({62, 21, iconImage ? iconImage->width() : 0, iconImage ? iconImage->height() : 0});
    icon->setImage(iconImage);
    content->addSubview(icon);
    auto grayImage = ui::imageNamed("flight_icon_gray.png");
    // The departure column is measured from this left edge, 193, while the arrival column starts
    // at a fixed 215, so moving the plane affects the two sides differently.
    grayFlightImageView =
        ui::ImageView::create({193, 56, grayImage ? grayImage->width() : 0, grayImage ? grayImage->height() : 0});
    grayFlightImageView->setImage(grayImage);
    content->addSubview(grayFlightImageView);
    content->addSubview(journey::filled({40, 97, 266, 3}, journey::kRuleGrey));
    content->addSubview(journey::filled({55, 48, 42, 1}, journey::kRuleGrey));
    // The centre is 112 + 180 / 2 = 202, the same as kFlyCellCentreX. showString() preserves it,
    // so the frame and the constant must change together.
    board = OstraDigitBoard::create({112, 12, 180, 37});
    content->addSubview(board);

    const auto left = gfx::TextAlignment::Left, centre = gfx::TextAlignment::Center;
    timeLabel = flyCellLabel({57, 55, 100, 20}, Gotham::gothamBoldWithSize(16, false), journey::kPriceGrey, left);
    dateLabel = flyCellLabel({57, 70, 100, 20}, Gotham::gothamBookWithSize(10, false), journey::kPriceGrey, left);
    departureCodeLabel =
        flyCellLabel({112, 52, 71, 24}, Gotham::gothamBookWithSize(20, false), journey::kNameGrey, centre);
    departureCityLabel =
        flyCellLabel({112, 70, 71, 20}, Gotham::gothamBookWithSize(10, true), journey::kPriceGrey, centre);
    arrivalCodeLabel =
        flyCellLabel({215, 52, 100, 24}, Gotham::gothamBookWithSize(20, false), journey::kNameGrey, centre);
    arrivalCityLabel =
        flyCellLabel({215, 70, 100, 20}, Gotham::gothamBookWithSize(10, true), journey::kPriceGrey, centre);
    for (const auto& label :
         {timeLabel, dateLabel, departureCodeLabel, departureCityLabel, arrivalCodeLabel, arrivalCityLabel})
        content->addSubview(label);

    completeInformationBtn = ui::Button::create();
    completeInformationBtn->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
    completeInformationBtn->setImage(ui::imageNamed("input_flight_info.png"));
    completeInformationBtn->setImage(ui::imageNamed("input_flight_info_hl.png"), ui::ControlStateHighlighted);
    completeInformationBtn->setTitleColor(journey::kNameGrey);
    completeInformationBtn->titleLabel()->setFont(Gotham::defaultWithSize(18));
    completeInformationBtn->accessibilityLabel = "input_flight_info";
    completeInformationBtn->setHidden(true);
    completeInformationBtn->addTarget(std::static_pointer_cast<OstraFlyCell>(shared_from_this()), &OstraFlyCell::completeInfoButtonClicked,
                                      ui::ControlEventTouchUpInside);
    content->addSubview(completeInformationBtn);
}

// timeLabel is not in the list: showFlyInfo() hides it by a separate rule, so a time can stay
// visible beside the route-missing button.
void OstraFlyCell::setRouteShown(bool shown) {
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{grayFlightImageView, dateLabel, departureCodeLabel,
                                                                   departureCityLabel, arrivalCodeLabel,
                                                                   arrivalCityLabel})
        view->setHidden(!shown);
}

// Needs the four texts to be set already, since the columns are sized from them. Code and city
// share one width, that of the wider text, so that their centred texts line up.
void OstraFlyCell::fitAirportLabels() {
    departureCodeLabel->setFrame({112, 52, 71, 24});
    departureCityLabel->setFrame({112, 70, 71, 20});
    arrivalCodeLabel->setFrame({215, 52, 105, 24});
    arrivalCityLabel->setFrame({215, 70, 105, 20});

    const double depCity = flyCellTextWidth(*departureCityLabel), depCode = flyCellTextWidth(*departureCodeLabel);
    const double arrCity = flyCellTextWidth(*arrivalCityLabel), arrCode = flyCellTextWidth(*arrivalCodeLabel);
    const double d = std::min(std::max(depCity, depCode), kFlyCellMaxAirportWidth);
    const double a = std::min(std::max(arrCity, arrCode), kFlyCellMaxAirportWidth);
    // The departure column ends 5 points before the plane: with the plane at 193 and d = 50, it
    // runs from 138 to 188.
    const double depX = grayFlightImageView->frame().origin.x - 5 - d;
    departureCodeLabel->setFrame({depX, 52, d, 24});
    departureCityLabel->setFrame({depX, 70, d, 20});
    arrivalCodeLabel->setFrame({215, 52, a, 24});
    arrivalCityLabel->setFrame({215, 70, a, 20});
    // A wider city pulls its pair towards the plane, by at most 10 points.
    if (depCity > depCode) {
        // A code narrower than its city is centred in the wider frame and so stands back from the
        // plane. With a city of 50 and a code of 40 the pair moves 5 points, from 138 to 143, and
        // the code's text ends at 188 again.
        const double dx = std::min(10.0, std::floor((depCity - depCode) / 2));
        for (const auto& label : {departureCodeLabel, departureCityLabel}) {
            auto f = label->frame();
            label->setFrame({f.origin.x + dx, f.origin.y, f.size.width, f.size.height});
        }
    }
    if (arrCity > arrCode) {
        // The mirror case. With a city of 90 and a code of 40, the shift of 25 is cut to 10, so
        // the pair starts at 205 instead of 215.
        const double dx = std::min(10.0, std::floor((arrCity - arrCode) / 2));
        for (const auto& label : {arrivalCodeLabel, arrivalCityLabel}) {
            auto f = label->frame();
            label->setFrame({f.origin.x - dx, f.origin.y, f.size.width, f.size.height});
        }
    }
}

void OstraFlyCell::showFlyInfo(const std::shared_ptr<OstraFlyInfo>& fly) {
    // Compares pointers, so a flight changed in place is not redrawn, and editable has to be set
    // before the call. Null on a new cell also returns here and leaves the views as built; null
    // after a flight clears the texts and ends in Plain.
    if (fly == flyInfo_) return;
    flyInfo_ = fly;
    const auto info = fly ? fly->flightInfo : nullptr;
    const auto departure = info ? info->departureAirport : nullptr;
    const auto arrival = info ? info->arrivalAirport : nullptr;

    // Both stay empty without a departure date, which wipes what a reused cell showed before.
    std::string time, day;
    if (info && info->departureDate) {
        time = DateFormat::stringWithDateFormat(*info->departureDate, "HH:mm");
        day = DateFormat::monthDayString(*info->departureDate);
    }
    timeLabel->setText(time);
    dateLabel->setText(day);

    const std::string depCity = departure ? departure->cityName : "", arrCity = arrival ? arrival->cityName : "";
    // Codes are used for both airports or for neither. If one is missing, both city names move up
    // to the code line and the city line is emptied, so the two sides keep the same shape.
    if (flyCellHasCode(departure) && flyCellHasCode(arrival)) {
        departureCodeLabel->setText(departure->iata);
        arrivalCodeLabel->setText(arrival->iata);
        departureCityLabel->setText(depCity);
        arrivalCityLabel->setText(arrCity);
    } else {
        departureCodeLabel->setText(depCity);
        arrivalCodeLabel->setText(arrCity);
        departureCityLabel->setText("");
        arrivalCityLabel->setText("");
    }
    fitAirportLabels();
    board->showString(info ? info->flightNo : "");

    // A flight still waiting for its details is not treated as missing its route; the button asks
    // for one only once nothing is pending and parsing has not succeeded.
    const bool pending = fly && fly->needFetchDetailFromServer;
    const bool parsed = fly && fly->serverParseSucceed();
    if (editable && fly && !pending && !parsed) {
        state_ = State::RouteMissing;
        Localization::setTitle(*completeInformationBtn, "EDIT_TRIP_ADD_FLIGHT_INFO");
        completeInformationBtn->setHidden(false);
        setRouteShown(false);
        auto image = ui::imageNamed("input_flight_info.png");
        // The title has to be set before this, since the button is sized from its measured width.
        const double w = std::ceil(gfx::TextMeasurer::current().lineWidth(
            completeInformationBtn->titleForState(ui::ControlStateNormal).value_or(""),
            *completeInformationBtn->titleLabel()->font()));
        const double i = image ? image->width() : 0;
        // The picture goes right of the title.
        completeInformationBtn->imageEdgeInsets = {0, w + 7.5, 0, -(w + 7.5)};
        // The paired left and right insets are opposite, so they shift picture and title without
        // squeezing them. With a title of 100 and a picture of 20, the picture moves right by
        // 107.5, z is 13.75 and the title moves left by 18.75; the button is 127.5 wide and starts
        // at 202 - 63.75 = 138.25.
        const double z = (i + 7.5) / 2;
        completeInformationBtn->titleEdgeInsets = {0.5, -5 - z, -0.5, z + 5};
        completeInformationBtn->setFrame({kFlyCellCentreX - (w + i + 7.5) / 2, 54, w + i + 7.5, 20});
    } else if (editable && fly && fly->hasStops()) {
        state_ = State::Stopovers;
        setRouteShown(true);
        completeInformationBtn->setTitle(std::string());
        // A reused cell may have shown the route-missing button, whose insets
        // put the picture right of a title this one has not.
        completeInformationBtn->imageEdgeInsets = {};
        completeInformationBtn->titleEdgeInsets = {};
        completeInformationBtn->setHidden(false);
        // Read after fitAirportLabels(), so the button follows the fitted label: one ending at 255
        // puts it at 262.5.
        const auto code = arrivalCodeLabel->frame();
        completeInformationBtn->setFrame({code.maxX() + 7.5, 54, 20, 20});
    } else {
        state_ = State::Plain;
        completeInformationBtn->setHidden(true);
        setRouteShown(true);
    }
    // Applied last and in all three states, as setRouteShown() leaves this label alone.
    timeLabel->setHidden(info && info->completeByUser);
}

void OstraFlyCell::completeInfoButtonClicked() {
    auto owner = delegate.lock();
    if (!owner || !flyInfo_) return;
    // The flight may have changed since the button was drawn, so its flags are asked again. A
    // parsed flight without stops reports nothing; one not parsed goes to addFlightInfo().
    if (flyInfo_->serverParseSucceed()) {
        if (flyInfo_->hasStops()) owner->chooseFlightStopover(flyInfo_);
        return;
    }
    owner->addFlightInfo(flyInfo_);
}
