#pragma once
// A trip's itinerary by day: one section per day (its number and date in the
// header), rows for the day's flights, its places (each with its points of
// interest and stays, collapsible) and the points of interest and stays of
// no place. Reads "trips/<id>/schedule/" (tag 9) unless the trip already
// holds an itinerary. From a row the user opens a place or point-of-interest
// page, or goes back to the trip page at the waypoint recorded there that
// day; the trip's owner also completes a flight's route or picks the leg of
// a flight with stopovers (both sent at once, then the itinerary is read
// again with every place expanded).
//
// Opened by the trip page ("trip") or by name with "tripId". A schedule that
// is not a list, or days and rows that cannot be read, are skipped; with
// none left the screen says "NO_JOURNEY". Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/itineraryscreen/OstraFlyCell.h"
#include "app/itineraryscreen/OstraJourneyCell.h"
#include "app/net/OstraAPICallDelegate.h"
#include "app/shell/OstraViewControllerBase.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/TableView.h"

class OstraFlyInfo;
class OstraJourneyDay;
class OstraPlace;
class OstraPOI;
class OstraTrip;
class OstraWaypoint;
class RLUpdateFlyInfoAPICall;
namespace ui {
class Label;
}

class OstraTripJourneyViewController : public OstraViewControllerBase,
                                       public OstraJourneyCellDelegate,
                                       public OstraFlyCellDelegate,
                                       public OstraAPICallDelegate,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public ui::ActionSheetDelegate {
public:
    static constexpr const char* kNibName = "OstraTripJourneyViewController";
    static constexpr int kScheduleTag = 9;
    static constexpr int kVenueSheetTag = 7;
    static constexpr int kStopoverSheetTag = 8;

    enum class RowKind { Flight, Place, Poi, Sleep, None };

    static std::shared_ptr<OstraTripJourneyViewController> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return "OstraTripJourneyViewController"; }

    // Set by the opener.
    std::shared_ptr<OstraTrip> trip;
    // A trip of this id (made by name): only its id until the page is read.
    void setTripId(uint64_t tripId);

    // ---- Outlets ----
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Label> noJourneyLabel;
    std::shared_ptr<ui::View> backgroundView;

    // ---- State ----
    const std::vector<std::shared_ptr<OstraPlace>>& collapsedPlaces() const { return collapsPlace_; }
    // Collapsed: the place, or one of the same kind and id, is in the list.
    bool isCollapsed(const std::shared_ptr<OstraPlace>& place) const;
    const std::shared_ptr<RLUpdateFlyInfoAPICall>& updateFlyAPICall() const { return updateFlyAPICall_; }

    // ---- Base hooks ----
    void viewDidLoad() override;
    bool isModelLoaded() override;
    void loadModel() override;
    void modelDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void unload_and_dealoc() override;

    // ---- Rows ----
    RowKind kindOfRow(const OstraJourneyDay& day, int row) const;
    // The last row of its day (a plain row is 60 high then, else 41).
    bool isLastRowOfDay(const OstraJourneyDay& day, int row) const;

    // ---- Table ----
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    // ---- Day cells ----
    void journeyCellExpandToggled(OstraJourneyCell& cell) override;
    void jumpToForDay(const std::shared_ptr<OstraPlace>& item, const std::shared_ptr<OstraJourneyDay>& day) override;
    // The first waypoint of the trip page's day of the same number whose
    // point of interest has the same id; nullptr when the screen below is
    // not a trip page (the offline page has no days to ask).
    std::shared_ptr<OstraWaypoint> relatedWaypointWithPOI(const std::shared_ptr<OstraPOI>& poi,
                                                          const std::shared_ptr<OstraJourneyDay>& day) override;
    void jumpToRelatedWaypointOfDay(const std::shared_ptr<OstraJourneyDay>& day);

    // ---- Flight cells and the update call ----
    void addFlightInfo(const std::shared_ptr<OstraFlyInfo>& fly) override;
    void chooseFlightStopover(const std::shared_ptr<OstraFlyInfo>& fly) override;
    void apiCallSucceed(std::shared_ptr<OstraAPICall> call) override;
    void apiCallFailed(std::shared_ptr<OstraAPICall> call, int errorCode) override;

    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;

private:
    std::shared_ptr<OstraTripJourneyViewController> self();
    std::shared_ptr<OstraJourneyDay> dayAt(int section) const;
    bool isOwner() const;
    void startUpdate(const std::shared_ptr<OstraFlyInfo>& copy);
    std::shared_ptr<ui::TableViewCell> plainCell(ui::TableView& table, const std::string& identifier);

    std::vector<std::shared_ptr<OstraPlace>> collapsPlace_;
    std::weak_ptr<OstraPOI> selectedPoi_;
    std::weak_ptr<OstraJourneyDay> selectedDay_;
    std::weak_ptr<OstraFlyInfo> editingFly_;
    std::shared_ptr<RLUpdateFlyInfoAPICall> updateFlyAPICall_;
};
