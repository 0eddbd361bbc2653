#pragma once
// Finds a point of interest by keyword, near a centre or anywhere, 20 at a
// time (older request stack):
//   centre, no keyword  "place/pois/nearby/?keyword=&category=&latitude=&longitude=&count=20"
//   centre, keyword     "place/pois/?keyword=&category=&count=20&latitude=&longitude="
//   no centre           "place/pois/?keyword=&category=&count=20"
// Later pages add "start" (pages × 20) and send the centre again, so every
// page belongs to the same query. "locations", when set, is appended
// escaped. Keywords are escaped as RFC 3986 query values.
//
// Without a keyword the trip's own points (prefilled: the waypoints' points
// of the search's category, or the trip's hotels) come first, nearest the
// centre first, points without a coordinate last; the server's points
// follow without those of the same id. After a keyword the list ends with
// a row offering a new point (the new-point editor by name, the keyword as
// its name). Without a centre the screen waits for one device fix
// (converted to the offset datum) or its failure before searching.
//
// A chosen point goes to the screen below through OstraSearchPOIDelegate
// (didSelectPOI, then this screen pops); a hotel chosen while searching
// hotels from anywhere but a stay editor starts a new stay at it instead
// (RLRemoteSleepViewController::checkInHotel with context entry 0 as its
// date). Answers that are not objects, "items" missing or holding
// non-objects, a missing "more" read as an empty page with no more.
//
// While the keyboard is up, the list's last rows scroll above it.
//
// RLSearchPOIViewController is the waypoint and review editors' variant:
// "trip_id" on the first page, the trip's verified points prefilled, a
// hotel from the review editor chosen like any point. Its category is
// optional: with one (the waypoint editor's Hotel, Sight, Food, Shop) its
// pages carry "category" after the keyword, the prefill keeps the points of
// that category, the field asks for that kind and a new place is of it;
// without one (0) it searches every kind.
//
// Keys by name (both classes): "targetTrip"; "trip" (prefill from its
// waypoints' points); "prefillExistingHotelsFrom" (prefill its hotels; also
// the target trip when none is set); "type" or "poiType"; "centerCoord";
// "locations"; "waypointDate" (context entry 0); "delegate" (told when the
// screen below does not listen). Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/map/RoamlightLocationManager.h"
#include "app/shell/OstraViewControllerBase.h"
#include "platform/geo/Coordinate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class OstraMoreCell;
class OstraPOI;
class OstraSearchPOIDelegate;
class OstraTrip;

class OstraSearchPOIViewController : public OstraViewControllerBase,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ui::TextFieldDelegate,
                                     public RoamlightLocationManagerListener {
public:
    static constexpr const char* kClassName = "OstraSearchPOIViewController";
    static constexpr const char* kNibName = "OstraSearchPOIView";
    static constexpr int kPageSize = 20;
    static constexpr const char* kPoiRowIdentifier = "ostracell";
    static constexpr const char* kNewPoiRowIdentifier = "newpoicell";

    static std::shared_ptr<OstraSearchPOIViewController> initWithDefaultView();
    static void registerClasses();
    std::string className() const override { return kClassName; }

    // ---- Set by the opener ----
    std::shared_ptr<OstraTrip> targetTrip;
    int type = 0;
    std::string locations;
    std::weak_ptr<OstraSearchPOIDelegate> fallbackDelegate;
    void setCenterCoord(geo::Coordinate coordinate);
    geo::Coordinate centerCoord() const { return centerCoord_; }
    void setPrefilledResults(std::vector<std::shared_ptr<OstraPOI>> pois);
    const std::vector<std::shared_ptr<OstraPOI>>& prefilledResults() const { return prefilledResults_; }
    // The waypoints' points of `type` (set it first), once per id.
    virtual void prefillResultsFromTrip(const OstraTrip& trip);
    // The hotels of the active stays, once per name.
    void prefillExistingHotelsFrom(const OstraTrip& trip);

    // ---- Outlets ----
    std::shared_ptr<ui::View> searchView;
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<OstraMoreCell> moreCell;

    // ---- State ----
    // None until the first answer was taken (the table has no section then).
    const std::optional<std::vector<std::shared_ptr<OstraPOI>>>& result() const { return result_; }
    const std::optional<std::string>& currentSearchKey() const { return currentSearchKey_; }
    int loadedPageCount() const { return loadedPageCount_; }
    bool more() const { return more_; }
    bool hasKeyword() const;

    // ---- Operations ----
    void search();
    void doSearch();
    void loadMore();
    // Trip points by distance from the centre; coordinate-less ones last;
    // equal distances keep their order.
    void sortPrefilledPOIS();
    static bool shoudRemoveRepeatPois(const std::optional<std::string>& keyword);
    // The request paths (after the API base) of a first and a next page.
    virtual std::string firstPagePath(const std::string& escapedKeyword) const;
    virtual std::string nextPagePath(const std::string& escapedKeyword, int start) const;

    // ---- Base and platform hooks ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool isModelLoaded() override { return true; }
    void modelDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;
    void locationManager(RoamlightLocationManager& manager, const geo::Location& updateLocation) override;
    void locationManagerUpdateFailed(RoamlightLocationManager& manager) override;
    bool textFieldShouldBeginEditing(ui::TextField&) override { return true; }
    bool textFieldShouldReturn(ui::TextField& textField) override;

    // ---- Table ----
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // Keys by name, shared with the variant.
    template <class T>
    static void registerKeys(const char* className);

protected:
    // Row r < n chosen.
    virtual void choosePoi(const std::shared_ptr<OstraPOI>& poi);
    // The add row chosen.
    virtual void openNewPoi();
    // Whether a place of an answer is listed (all are by default).
    virtual bool acceptsPoi(const OstraPOI& poi) const {
        (void)poi;
        return true;
    }
    // Starts a new stay at `hotel` (pushed above this screen).
    void checkInHotel(const std::shared_ptr<OstraPOI>& hotel);
    // didSelectPOI to the screen below (or the opener's delegate), then pops.
    void handBack(const std::shared_ptr<OstraPOI>& poi);
    std::shared_ptr<OstraTrip> pendingPrefill_;
    std::shared_ptr<OstraTrip> pendingHotelPrefill_;

private:
    void startPage(const std::string& path, const std::string& rawKey, bool firstPage);
    void stopListening();
    std::string escapedLocations() const;
    int poiCount() const;

    geo::Coordinate centerCoord_ = geo::kCoordinateInvalid;
    std::vector<std::shared_ptr<OstraPOI>> prefilledResults_;
    std::optional<std::vector<std::shared_ptr<OstraPOI>>> result_;
    std::optional<std::string> currentSearchKey_;
    int loadedPageCount_ = 0;
    bool more_ = false;
    bool listening_ = false;
};

class RLSearchPOIViewController : public OstraSearchPOIViewController {
public:
    static constexpr const char* kClassName = "RLSearchPOIViewController";
    static std::shared_ptr<RLSearchPOIViewController> initWithDefaultView();
    std::string className() const override { return kClassName; }

    // The waypoints' verified points, once per id.
    void prefillResultsFromTrip(const OstraTrip& trip) override;
    std::string firstPagePath(const std::string& escapedKeyword) const override;
    std::string nextPagePath(const std::string& escapedKeyword, int start) const override;
    void viewDidLoad() override;

protected:
    // "&category=N" when a category is set, else nothing.
    [[nodiscard]] std::string categoryParameter() const;
    void choosePoi(const std::shared_ptr<OstraPOI>& poi) override;
    void openNewPoi() override;
};
