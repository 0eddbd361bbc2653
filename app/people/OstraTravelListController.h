#pragma once
// A list of trips from one endpoint of the web API, page by page, with the
// trip row of the older trip lists (OstraUserInfoTravelCell, 106 high) and
// the load-more row while the server reports more trips than are held. A
// tap opens the trip page ("OstraTripViewController", key "tripId"; a
// placeholder while it is not registered). The likes tab shows a user's
// bookmarked trips with it; place trip lists derive from it, so the
// operations below are a contract for subclasses too.
//
// Requests (older screen base, the screen's accessor), tagged:
//   1  a page to append: `url` itself first, then "<url>?start=<held>";
//   0  a refresh that replaces the list: "<url>?start=0&count=<held>" (20
//      when nothing is held), asked at every appearance after the first
//      load; a refresh and a page may run together, a second request of a
//      tag replaces the running one.
// Answers: "recommendations" with "recommendation_count", else "trips" with
// "trip_count"; an answer with neither adds nothing and keeps the count.
// After every answer the table reloads (the empty picture when no trip is
// held) and the bottom inset is 3 while more trips exist, else 15.
//
// A failed page or refresh stops the load-more row and keeps the trips; a
// failed first page leaves none held, so the next appearance asks again.
//
// Opened by name with "url" (relative to the API base, no query),
// "noTripImageName", "emptyNote" and "ostraTitle". A subclass made without the nib
// "OstraTravelListView" gets a table filling its view. Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/OstraMoreCell.h"
#include "platform/ui/TableView.h"

class OstraTrip;

class OstraTravelListController : public OstraViewControllerBase,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "OstraTravelListController";
    static constexpr const char* kNibName = "OstraTravelListView";
    static constexpr const char* kDefaultEmptyImage = "userinfo_nobookmarks";
    static constexpr int kPageTag = 1;
    static constexpr int kRefreshTag = 0;
    // A refresh with no trips held asks for this many.
    static constexpr int kRefreshCountWhenEmpty = 20;
    static constexpr double kTripRowHeight = 106;
    static constexpr double kMoreRowHeight = 44;
    static constexpr double kInsetWithMore = 3;
    static constexpr double kInsetAtEnd = 15;

    std::string className() const override { return kClassName; }
    static std::shared_ptr<OstraTravelListController> initWithDefaultView();
    static std::shared_ptr<OstraTravelListController> create() { return initWithDefaultView(); }
    // The nib and the class by name (with its keys).
    static void registerClass();

    std::string url;
    std::string noTripImageName = kDefaultEmptyImage;
    // Under the empty picture: what the list lacks and where it comes from.
    std::string emptyNote;
    // None until the first page arrived.
    std::optional<std::vector<std::shared_ptr<OstraTrip>>> travelList;
    // The number of trips the server reported.
    int count = 0;
    std::shared_ptr<OstraMoreCell> moreCell;
    std::shared_ptr<ui::TableView> table;

    virtual int travelCount() { return travelList ? static_cast<int>(travelList->size()) : 0; }
    virtual bool hasMoreData() { return travelCount() < count; }
    // Reloads every trip held with one request (tag 0).
    virtual void refresh();

    bool isModelLoaded() override { return travelList.has_value(); }
    // The next page (tag 1).
    void loadModel() override;
    void modelDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

protected:
    // The trips of an answer and, when it names them, the total it reports.
    struct TripsAnswer {
        std::vector<std::shared_ptr<OstraTrip>> trips;
        std::optional<int> total;
    };
    static TripsAnswer readTrips(const Json* answer);
    // The next page from the load-more row, unless one is loading already.
    void loadNextPage();
    bool moreCellIsVisible();
};
