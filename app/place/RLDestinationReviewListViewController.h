#pragma once
// All reviews of one point of interest, 20 a page, newest first (the paging
// footer of RLLoadMoreTableViewController), with a floating add button
// that hides while the user drags down. The signed-in user's own reviews
// open in the review editor; others' rows do nothing. The editor's report
// ("add" first row, "remove" gone, anything else unchanged) changes the list
// in memory; the server is not asked again.
//
// Pages come from RLDestinationList::destinationReviewList (".../tips/
// ?start=<held>&tip_id=<reviewID>"); a "next_start" that is null, "<null>"
// or missing ends paging. A failed page keeps the rows and toasts its message.
//
// Add button at the end of a drag (y and the drag's start in whole points):
// shown when the last row ends above it; else hidden after a drag down by
// more than 10 points, shown after a drag up that glides on or that went up
// by 100 points or more, kept otherwise.
//
// Opened by name with "poi" or "data" (an OstraPOI), "reviewID", or the
// runner's "poiId". Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/OstraEditorLinks.h"
#include "app/shell/RLLoadMoreTableViewController.h"

namespace ui {
class Button;
}  // namespace ui
class OstraPOI;
class RLReview;

class RLDestinationReviewListViewController : public RLLoadMoreTableViewController {
public:
    static constexpr const char* kClassName = "RLDestinationReviewListViewController";
    static constexpr const char* kReviewEditSegue = "RLPushSegueToReviewEdit";
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    std::string className() const override { return kClassName; }
    static void registerClass();
    static std::shared_ptr<RLDestinationReviewListViewController> create();

    static constexpr int kHideDistance = 10;
    static constexpr int kShowDistance = 100;

    std::shared_ptr<OstraPOI> poi;
    std::weak_ptr<OstraPOI> data;
    void setData(const std::shared_ptr<OstraPOI>& value);
    std::optional<std::vector<std::shared_ptr<RLReview>>> reviews;
    std::string reviewID = "0";
    bool moreReviews = false;
    int lastContentOffset = 0;
    std::shared_ptr<ui::Button> addReviewBtn;

    size_t reviewCount() const { return reviews ? reviews->size() : 0; }
    // The button's state after a drag from `start` to `y` (whole points).
    static bool addButtonHiddenAfterDrag(bool hidden, int start, int y, bool willDecelerate);
    void applyEditorReport(const std::string& action, const std::shared_ptr<RLReview>& review);
    // The editor for `review` (nullptr: a new one), pushed.
    void openEditor(const std::shared_ptr<RLReview>& review);

    bool hasMoreData() override { return moreReviews; }
    void loadView() override;
    void viewDidLoad() override;
    void configUI() override;
    void loadData() override;
    void updateUI() override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
};
