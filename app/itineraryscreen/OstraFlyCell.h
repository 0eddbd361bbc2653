#pragma once
// The itinerary's flight row, shaped like a departure board: the flight
// number in tiles (OstraDigitBoard), the departure time and day, and the two
// airports (codes and cities) on both sides of a plane. For the trip's owner
// (editable) one button asks for a missing route or offers the legs of a
// flight with stopovers; the cell only reports the tap.
//
// Main loop only; the delegate is not kept.
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class OstraFlyInfo;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// Tiles of the first six characters of a text, recentred on its old centre.
class OstraDigitBoard : public ui::View {
public:
    static constexpr size_t kMaxTiles = 6;
    explicit OstraDigitBoard(const ui::Rect& frame);
    static std::shared_ptr<OstraDigitBoard> create(const ui::Rect& frame) {
        return std::make_shared<OstraDigitBoard>(frame);
    }
    std::string className() const override { return "OstraDigitBoard"; }
    // Replaces the tiles. Cuts at whole characters (a character is never
    // split); an empty text leaves a zero-sized board at the old centre.
    void showString(const std::string& text);
};

class OstraFlyCellDelegate {
public:
    virtual ~OstraFlyCellDelegate() = default;
    virtual void addFlightInfo(const std::shared_ptr<OstraFlyInfo>& fly) = 0;
    virtual void chooseFlightStopover(const std::shared_ptr<OstraFlyInfo>& fly) = 0;
};

class OstraFlyCell : public ui::TableViewCell {
public:
    enum class State { RouteMissing, Stopovers, Plain };

    explicit OstraFlyCell(std::string reuseIdentifier);
    // The fixed layout; editable.
    static std::shared_ptr<OstraFlyCell> create(const std::string& reuseIdentifier);
    std::string className() const override { return "OstraFlyCell"; }
    static double height() { return 112; }

    // Fills the cell and picks its state; the flight already shown changes nothing.
    void showFlyInfo(const std::shared_ptr<OstraFlyInfo>& fly);
    void completeInfoButtonClicked();
    State state() const { return state_; }
    const std::shared_ptr<OstraFlyInfo>& flyInfo() const { return flyInfo_; }

    std::weak_ptr<OstraFlyCellDelegate> delegate;
    bool editable = true;

    std::shared_ptr<OstraDigitBoard> board;
    std::shared_ptr<ui::ImageView> grayFlightImageView;
    std::shared_ptr<ui::Label> timeLabel, dateLabel;
    std::shared_ptr<ui::Label> departureCodeLabel, departureCityLabel;
    std::shared_ptr<ui::Label> arrivalCodeLabel, arrivalCityLabel;
    std::shared_ptr<ui::Button> completeInformationBtn;

private:
    void build();
    void fitAirportLabels();
    void setRouteShown(bool shown);
    std::shared_ptr<OstraFlyInfo> flyInfo_;
    State state_ = State::Plain;
};
