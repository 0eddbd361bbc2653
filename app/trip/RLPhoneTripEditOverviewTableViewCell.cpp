/*
 * Fills one table row with a trip's summary: five place counts on two lines, a centred mileage
 * strip and the places visited. The factory creates the subviews once, and after that only their
 * contents change. Handing over a trip stores it and refreshes the row at once, while a refresh
 * without a trip leaves the labels as they are. The mileage strip is emptied and composed again on
 * each refresh, then measured and centred.
 */
#include "app/trip/RLPhoneTripEditOverviewTableViewCell.h"

#include "app/category/RLMileageText.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/model/OstraTrip.h"
#include "app/trip/RLTripViewPOILabel.h"
#include "app/trip/RLTripViewPlaceLabel.h"
#include "app/widgets/OstraComponentsView.h"

namespace {

const gfx::Color kOverviewGrey = gfx::RGB(153, 153, 153);

std::shared_ptr<OstraAttrItem> mileageItem(std::string text, double size, gfx::Point margin) {
    auto item = std::make_shared<OstraAttrItem>();
    item->text = std::move(text);
    item->font = Gotham::gothamBookWithSize(size);
    item->color = kOverviewGrey;
    item->margin = margin;
    return item;
}

}  // namespace

RLPhoneTripEditOverviewTableViewCell::RLPhoneTripEditOverviewTableViewCell(ui::TableViewCellStyle style,
                                                                           std::string reuseIdentifier)
    : RLTableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<RLPhoneTripEditOverviewTableViewCell> RLPhoneTripEditOverviewTableViewCell::create(
    const std::string& reuseIdentifier) {
    // The constructor adds no subviews, so a cell has its labels only once build() has run. Making
    // one directly with the constructor and then giving it a trip would use null labels in
    // updateUI.
    auto cell =
        std::make_shared<RLPhoneTripEditOverviewTableViewCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->build();
    return cell;
}

void RLPhoneTripEditOverviewTableViewCell::build() {
    setFrame({0, 0, 320, kHeight});
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto content = contentView();
    // Flights and hotels on the first line, the places by kind on the second.
    labelWithFlight = RLTripViewPOILabel::create({10, 10, 0, 0});
    labelWithHotel = RLTripViewPOILabel::create({133, 10, 0, 0});
    labelWithAttraction = RLTripViewPOILabel::create({10, 45, 0, 0});
    labelWithShop = RLTripViewPOILabel::create({133, 45, 0, 0});
    labelWithFood = RLTripViewPOILabel::create({197, 45, 0, 0});
    for (const auto& label : {labelWithFlight, labelWithHotel, labelWithAttraction, labelWithShop, labelWithFood})
        content->addSubview(label);
    mileageLabel = OstraComponentsView::create({0, kMileageTop, 320, kMileageHeight});
    content->addSubview(mileageLabel);
    labelWithPlace = RLTripViewPlaceLabel::create({26, 126, 268, 27});
    content->addSubview(labelWithPlace);
}

void RLPhoneTripEditOverviewTableViewCell::setTrip(std::shared_ptr<OstraTrip> trip) {
    trip_ = std::move(trip);
    updateUI();
}

void RLPhoneTripEditOverviewTableViewCell::updateUI() {
    RLTableViewCell::updateUI();
    if (!trip_) return;
    labelWithFlight->setPOICount(trip_->flightsCount, static_cast<int>(RLTripPOIKind::Flight));
    labelWithHotel->setPOICount(trip_->hotelsCount, static_cast<int>(RLTripPOIKind::Hotel));
    labelWithAttraction->setPOICount(trip_->attractionsCount, static_cast<int>(RLTripPOIKind::Attraction));
    labelWithShop->setPOICount(trip_->shopCount, static_cast<int>(RLTripPOIKind::Shop));
    labelWithFood->setPOICount(trip_->resturantsCount, static_cast<int>(RLTripPOIKind::Restaurant));

    // Items are appended below, so without this a second refresh or a reused cell would show two
    // cups and two figures.
    mileageLabel->clearItems();
    auto cup = std::make_shared<OstraAttrItem>();
    cup->image = NoCache::imageNamedWithoutCache("mileage_cup_blue.png");
    cup->margin = {8, 2};
    mileageLabel->appendItem(cup);
    const std::string figure = RLMileageText::figure(trip_->mileage, RLMileageText::interfaceLanguage());
    mileageLabel->appendItem(mileageItem(figure, 14, {2, -2}));
    // The unit is derived from the finished figure text and not from the raw mileage, so the
    // figure has to be formatted first.
    mileageLabel->appendItem(mileageItem(RLMileageText::unitAfter(figure), 10, {0, 0}));
    mileageLabel->renderWithLeft(0, kMileageTop, kMileageHeight);
    // The width is known only after rendering, so the centring comes last. A strip rendered 60
    // wide becomes 68 with the extra 8 and starts at (320 - 68) / 2 = 126.
    const ui::Rect row = mileageLabel->frame();
    const double width = row.width() + 8;
    mileageLabel->setFrame({(320 - width) / 2, row.y(), width, row.height()});

    if (!trip_->countries.empty() || !trip_->cities.empty())
        labelWithPlace->setCountries(trip_->countries, trip_->cities);
}
