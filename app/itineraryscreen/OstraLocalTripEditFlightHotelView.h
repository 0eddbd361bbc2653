#pragma once
// A block for a trip editor: the trip's flights and active hotel stays in
// two white panels, one row each, every panel ending in an add button, with
// a mark beside each panel saying whether its group is in sync (synced, a
// turning "syncing" mark while one is sent, none while some only wait).
// Every tap goes to the delegate (not kept). The host sets the lists, the
// zone and the delegate, calls viewUpdate and places the block by height().
// Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/TimeZone.h"
#include "platform/ui/View.h"

class OstraComponentsView;
class OstraFlyInfo;
class OstraSleepInfo;
namespace ui {
class Control;
class GestureRecognizer;
}  // namespace ui

class OstraLocalTriopEditFlightHotelViewDelegate {
public:
    virtual ~OstraLocalTriopEditFlightHotelViewDelegate() = default;
    virtual void addNewFly() = 0;
    virtual void addNewHotel() = 0;
    virtual void editFly(const std::shared_ptr<OstraFlyInfo>& fly) = 0;
    virtual void editHotel(const std::shared_ptr<OstraSleepInfo>& sleep) = 0;
    virtual void selectRoutes(const std::shared_ptr<OstraFlyInfo>& fly) = 0;
    virtual void addRoutes(const std::shared_ptr<OstraFlyInfo>& fly) = 0;
};

class OstraLocalTripEditFlightHotelView : public ui::View {
public:
    explicit OstraLocalTripEditFlightHotelView(const ui::Rect& frame);
    static std::shared_ptr<OstraLocalTripEditFlightHotelView> create(const ui::Rect& frame = {}) {
        return std::make_shared<OstraLocalTripEditFlightHotelView>(frame);
    }
    std::string className() const override { return "OstraLocalTripEditFlightHotelView"; }

    void setFlights(std::vector<std::shared_ptr<OstraFlyInfo>> list) { flights_ = std::move(list); }
    // Only the active stays are kept.
    void setHotels(const std::vector<std::shared_ptr<OstraSleepInfo>>& list);
    const std::vector<std::shared_ptr<OstraFlyInfo>>& flights() const { return flights_; }
    const std::vector<std::shared_ptr<OstraSleepInfo>>& hotels() const { return hotels_; }

    // Flight panel 44 a row + 27 (44 when empty), 9 between, the same for stays.
    double flightPanelHeight() const;
    double hotelPanelHeight() const;
    double height() const { return flightPanelHeight() + 9 + hotelPanelHeight(); }
    // Rebuilds everything and sets the frame to 0, 0, 320, height().
    void viewUpdate();

    void editFly(const std::shared_ptr<ui::Control>& sender);
    void editHotel(const std::shared_ptr<ui::View>& sender);
    void onTapHotel(ui::GestureRecognizer& recognizer);

    std::weak_ptr<OstraLocalTriopEditFlightHotelViewDelegate> delegate;
    std::shared_ptr<OstraFlyInfo> flyChoosingRoutes;
    std::optional<core::TimeZone> startDateTimeZone;
    // The two white panels, made by viewUpdate.
    std::shared_ptr<ui::View> flightsView, hotelsView;
    // The two marks (nullptr when a panel shows none).
    std::shared_ptr<ui::View> flightSyncMark, hotelSyncMark;

private:
    std::shared_ptr<ui::View> panel(double y, double height, const char* icon, double iconHeight);
    std::shared_ptr<ui::View> addButton(double y, double height, bool hasRows, const char* titleKey);
    // "synced.png", a turning "syncing.png", or nullptr.
    template <class List>
    std::shared_ptr<ui::View> syncMark(const List& items, double y);
    void addFlightRow(size_t index);
    void addHotelRow(size_t index, double y);
    std::vector<std::shared_ptr<OstraFlyInfo>> flights_;
    std::vector<std::shared_ptr<OstraSleepInfo>> hotels_;
    // The flight rows' item lines: their tappable items live as long as they do.
    std::vector<std::shared_ptr<OstraComponentsView>> lines_;
};
