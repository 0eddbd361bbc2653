#pragma once
// The rows of one sub-list of a place (RLPlaceSubitem), 106 points each,
// paged by the sub-list's cursor, with a tappable title ("<place><name>" in
// Chinese, "<place> <name>" otherwise) that drops down the place's other
// sub-lists (RLDestinationMenuViewController), a sort button for points of
// interest (popularity or distance) and, otherwise, a button to the parent
// place.
//
// A city sub-list loads at once with the coordinate (0, 0), which the
// request leaves out; any other waits for the first location fix (or its
// failure, then without a position). Sorting empties the rows and asks
// again from cursor 0. Choosing another sub-list in the drop-down shows its
// rows when loaded, else loads it; choosing the current one reloads
// nothing. A failed page keeps the rows, hides the indicator and shows the
// network toast. Leaving the screen for good clears the sub-list, so the
// next screen showing it loads afresh.
//
// Also RLDestinationPlaceOverviewSubitemCell, a summary row of a sub-list
// (icon, name, description, count, the "new" badge of route maps).
//
// Key "subitem". Scene of "RLDestinationStoryboard"; main loop only.
#include <memory>
#include <string>

#include "app/destination/RLDestinationMenuViewController.h"
#include "app/shell/RLTitleViewController.h"
#include "app/widgets/RLPaginator.h"
#include "platform/geo/Coordinate.h"

namespace destination {
class FirstFix;
}

class RLDestinationPlacePOIListViewController : public OstraViewControllerBase,
                                                public RLTitleViewControllerDelegate,
                                                public RLDestinationMenuViewControllerDelegate,
                                                public ui::TableViewDataSource,
                                                public ui::TableViewDelegate,
                                                public RLPaginatorDelegate {
public:
    static constexpr const char* kClassName = "RLDestinationPlacePOIListViewController";
    static constexpr double kRowHeight = 106;
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLDestinationPlacePOIListViewController> create();
    static void registerClass();
    ~RLDestinationPlacePOIListViewController() override;

    std::shared_ptr<RLPlaceSubitem> subitem;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<RLPaginator> paginator;
    std::string filterBy = "default";
    std::shared_ptr<RLTitleViewController> titleViewController;
    std::shared_ptr<RLDestinationMenuViewController> menuViewController;
    geo::Coordinate coord = geo::kCoordinateInvalid;
    // Whether the screen waits for its first fix.
    bool waitingForLocation() const { return firstFix_ != nullptr; }

    bool isModelLoaded() override;
    void loadModel() override;
    void modelDidLoad() override;
    void paginatorTriggeredLoadNext() override { loadModel(); }
    // The sort sheet and its choice (0 popularity, 1 distance, -1 cancel).
    void filter();
    void sortChosen(int buttonIndex);
    void toContainingPlace();
    void updateTitle();

    void didClickedTitleView(RLTitleViewController& controller) override;
    void menuViewControllerDidDismiss(RLDestinationMenuViewController& menu) override;
    void menuViewControllerDidSelectRowAtIndexPath(RLDestinationMenuViewController& menu,
                                                   const ui::IndexPath& indexPath) override;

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

class RLDestinationPlaceOverviewSubitemCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceOverviewSubitemCell";
    static constexpr double kNumberRightEdge = 283;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::string reuseIdentifier() { return kClassName; }
    static std::shared_ptr<RLDestinationPlaceOverviewSubitemCell> create();

    std::shared_ptr<RLPlaceSubitem> subitem;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::Label> numberlabel;

    void setupUI();
    void showPlaceSubitem(const std::shared_ptr<RLPlaceSubitem>& item);
    void showNewBadge();
    void adjustNewBadgePosition();
    void adjustNumberLabelPosition();
};
