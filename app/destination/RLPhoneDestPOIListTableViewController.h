#pragma once
// One page of the point-of-interest tab list: the rows of one sub-list of a
// place (RLPlaceSubitem), 114 points each, sorted by popularity first, paged
// by the sub-list's cursor. Every page waits for the first location fix
// (or its failure, then without a position) before its first request.
// Empty: the note of the sub-list's kind (sights, hotels, restaurants,
// shopping, experiences; anything else the travel note), the table hidden.
// Re-sorting empties the rows and asks again from cursor 0. A failed page
// keeps the rows, hides the indicator and shows the network toast.
//
// Rows are dequeued as "RLPOITabListViewCell", given the list (as their
// viewController and under "controller": its sort key, its sign-in prompt)
// and then their place ("place"); a plain name row stands in while that
// class is not registered. A tap opens the entry
// and records "POI列表点击" with its name.
//
// Keys "subItem", "place", "type". Scene of "RLDestinationStoryboard"; main
// loop only.
#include <memory>
#include <string>

#include "app/destination/RLDestinationNearbyGrids.h"
#include "app/destination/RLPhoneDestFilterProcotol.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLTabBarController.h"
#include "app/widgets/RLPaginator.h"
#include "platform/geo/Coordinate.h"
#include "platform/ui/TableView.h"

class OstraPlace;
class RLPlaceSubitem;

class RLPhoneDestPOIListTableViewController : public OstraViewControllerBase,
                                              public ui::TableViewDataSource,
                                              public ui::TableViewDelegate,
                                              public RLTabBarStatusBarProtocol,
                                              public RLPhoneDestFilterProcotol,
                                              public RLPaginatorDelegate {
public:
    static constexpr const char* kClassName = "RLPhoneDestPOIListTableViewController";
    static constexpr double kRowHeight = 114;
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLPhoneDestPOIListTableViewController> create();
    static void registerClass();

    std::shared_ptr<OstraPlace> place;
    std::shared_ptr<RLPlaceSubitem> subItem;
    int type = 0;
    std::string filterBy = "default";
    geo::Coordinate coord = geo::kCoordinateInvalid;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<RLPaginator> paginator;
    destination::EmptyNote note;
    bool waitingForLocation() const { return firstFix_ != nullptr; }
    // The category whose note an empty page shows: that of the sub-list's kind.
    int noteCategory() const;

    bool isModelLoaded() override;
    void loadModel() override;
    void modelDidLoad() override;
    void paginatorTriggeredLoadNext() override { loadModel(); }

    std::string sortStr() const override { return filterBy.empty() ? "default" : filterBy; }
    void sortByDistance() override;
    void sortByPopular() override;
    void sort() override;
    void scrollViewSrollToTop() override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    void viewDidLoad() override;

protected:
    void loadView() override;

private:
    void load();
    void pageFailed();
    std::shared_ptr<destination::FirstFix> firstFix_;
};
