#pragma once
// The offline list: every stored trip and route map, newest download first,
// twenty at a time with the load-more row. A row opens the offline trip page
// or the route's summary page in offline mode; its status control pauses or
// resumes the download. Items are deleted one by one (a row swiped open) or
// in batch mode (the trash button: every row shows its delete button), each
// after a confirmation. The first visit ever with something stored shows a
// one-time delete hint ("del_reminder_offline_trip.1").
//
// The list is rebuilt from both indexes at every appearance, so what the
// pages it opened changed shows on return. Pages are built off the main
// loop from copies of the indexes taken on it.
//
// Built in code; made by name with no keys. Main loop only.
#include <memory>
#include <optional>
#include <vector>

#include "app/offline/RLOfflineContentManager.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/OstraMoreCell.h"
#include "app/widgets/OstraSwipeCell.h"
#include "platform/ui/TableView.h"

namespace ui {
class BarButtonItem;
class ImageView;
}  // namespace ui

class RLOfflineContentViewController : public OstraViewControllerBase,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public OstraSwipeCellDelegate,
                                       public OstraMoreCellDelegate {
public:
    static constexpr const char* kClassName = "RLOfflineContentViewController";
    static constexpr const char* kDeleteHintKey = "del_reminder_offline_trip.1";
    // Trips and route maps alike: the card (91 high) 15 below the row's top.
    static constexpr double kRowHeight = 106;
    static std::shared_ptr<RLOfflineContentViewController> initWithDefaultView();
    static void registerClass();
    std::string className() const override { return kClassName; }

    // ---- State ----
    // nullopt before the first page.
    const std::optional<std::vector<RLOfflineItem>>& loadedContents() const { return loadedContents_; }
    size_t totalCount() const { return totalCount_; }
    bool batchEditingMode() const { return batchEditingMode_; }
    bool singleEditingMode() const { return singleEditingMode_; }
    bool modelLoading() const { return modelLoading_; }
    bool hasMoreData() const;

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::ImageView> emptyContentImageView;
    std::shared_ptr<ui::ImageView> deleteTutorialImageView;
    std::shared_ptr<OstraMoreCell> moreCell();
    std::shared_ptr<ui::BarButtonItem> enterEditItem();
    std::shared_ptr<ui::BarButtonItem> exitEditItem();

    // ---- Actions ----
    void onEnterEdit();
    void onExitEdit();
    void onDeleteTutorialPrompt();
    void showOfflineTripAtIndexPath(const ui::IndexPath& indexPath);
    void showOfflineRouteAtIndexPath(const ui::IndexPath& indexPath);
    // Deletes the item at the row (no confirmation): store, total, row.
    void deleteRowAtIndexPath(const ui::IndexPath& indexPath);

    // ---- Load cycle ----
    void refresh();
    bool isModelLoaded() override { return loadedContents_.has_value(); }
    void loadModel() override;
    void modelDidLoad() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Table ----
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

    // ---- Rows ----
    void tableViewCellAction(OstraSwipeCell& cell) override;
    std::optional<bool> tableViewCellShouldEdit(OstraSwipeCell& cell) override;
    void tableViewCellEnterEdit(OstraSwipeCell& cell) override;
    void tableViewCellExitEdit(OstraSwipeCell& cell) override;
    void moreCellDidTriggerLoadMore() override { loadModel(); }

private:
    void deleteTripAtIndex(size_t index);
    void deleteRouteAtIndex(size_t index);
    void setEditItems();
    void tellParent();
    void eachVisibleSwipeRow(bool editing);

    std::optional<std::vector<RLOfflineItem>> loadedContents_;
    size_t totalCount_ = 0;
    bool batchEditingMode_ = false;
    bool singleEditingMode_ = false;
    bool refreshNeeded_ = true;
    bool modelLoading_ = false;
    bool appeared_ = false;
    // Bumped by refresh: a page built for an earlier list is dropped.
    uint64_t generation_ = 0;
    std::shared_ptr<OstraMoreCell> moreCell_;
    std::shared_ptr<ui::BarButtonItem> enterEditItem_, exitEditItem_;
};
