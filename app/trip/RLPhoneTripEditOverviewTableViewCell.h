#pragma once
// A summary row of a trip for the trip editors: the counts of flights,
// hotels, attractions, shops and food places, the mileage ("<n>" "km"
// beside a cup, centred in 320 at y 100) and the countries and cities
// visited. Give it the trip (setTrip) and it fills itself. Built in code.
// Main loop only.
#include <memory>
#include <string>

#include "app/shell/RLTableViewCell.h"

class OstraComponentsView;
class OstraTrip;
class RLTripViewPlaceLabel;
class RLTripViewPOILabel;

class RLPhoneTripEditOverviewTableViewCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPhoneTripEditOverviewTableViewCell";
    static constexpr double kHeight = 160;
    static constexpr double kMileageTop = 100, kMileageHeight = 20;

    RLPhoneTripEditOverviewTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    // initWithStyle:reuseIdentifier: the cell with its labels.
    static std::shared_ptr<RLPhoneTripEditOverviewTableViewCell> create(
        const std::string& reuseIdentifier = kClassName);
    std::string className() const override { return kClassName; }

    const std::shared_ptr<OstraTrip>& trip() const { return trip_; }
    // Keeps the trip and fills the row (updateUI).
    void setTrip(std::shared_ptr<OstraTrip> trip);
    void updateUI() override;

    std::shared_ptr<RLTripViewPOILabel> labelWithFlight, labelWithHotel, labelWithAttraction, labelWithShop,
        labelWithFood;
    std::shared_ptr<OstraComponentsView> mileageLabel;
    std::shared_ptr<RLTripViewPlaceLabel> labelWithPlace;

private:
    void build();
    std::shared_ptr<OstraTrip> trip_;
};
