#pragma once
// The route maps of one destination place, ten at a time: rows of routes
// (online mode), the load-more footer while the server says there are
// more ("next_start" above 0), and a tap opens the route's summary page.
// Built in code; made by name with "data" (the place, as the place page
// and the page bridge hand it) or "placeType" and "placeName" (the runner's
// keys: a place by its type and its key in API paths, "1" and "CH").
//
// Main loop only.
#include <memory>

#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/RLPaginator.h"
#include "platform/ui/TableView.h"

class OstraPlace;
class RLPlaceSubitem;

class RLRouteListViewController : public OstraViewControllerBase,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public RLPaginatorDelegate {
public:
    static constexpr const char* kClassName = "RLRouteListViewController";
    static constexpr double kRowHeight = 106;
    static std::shared_ptr<RLRouteListViewController> create();
    static void registerClass();
    std::string className() const override { return kClassName; }

    std::shared_ptr<OstraPlace> place;
    // Sets the place (the screen's generic data).
    void setData(const std::shared_ptr<OstraPlace>& place);
    std::shared_ptr<RLPlaceSubitem> subitem;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<RLPaginator> paginator;

    // Opens the summary page of the route at that row.
    void showRouteSummaryViewForIndexPath(const ui::IndexPath& indexPath);

    bool isModelLoaded() override;
    void loadModel() override;
    void modelDidLoad() override;
    void paginatorTriggeredLoadNext() override { loadModel(); }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

private:
    void setPlaceKey(uint64_t type, const std::string& name);
    uint64_t pendingType_ = 0;
    std::string pendingName_;
};
