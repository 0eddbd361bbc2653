#pragma once
// The signed-in user's unread notifications, one paged list narrowed to one
// of four filters (private messages, comments, requests, all) chosen from
// the title's menu, with unread counts per filter. Opening a row opens its
// target and marks it read at once; rows that are read by being seen, and
// new followers followed back, are marked read in one request when the
// inbox goes away (each id once: a batch that succeeded is not sent again,
// an id read singly is never in one). "CLEAR_ALL" clears the current
// filter on the server. The bar's archive button opens the history.
//
// Pages: GET "accounts/notifications/v2/?start=<held>&with_counts=<1 at 0>"
// ("&filter_type=" for filters 1 to 3). A page answered for a filter that is
// no longer shown is dropped. An answer without "notifications", or with
// entries that are not objects, keeps what is held (entries that are not
// objects are skipped); "counts" lacking a key counts 0 there.
//
// Opening: initWithDefaultView (nib "RLUnreadNotificationViewController",
// built in code) and a push; by class name "RLUnreadNotificationViewController".
//
// Main loop only.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/notification/RLNotificationFilter.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/RLPaginator.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui
class OstraNotificationInfo;
class RLCompositeButton;
class RLNotificationSelectionDialog;

class RLUnreadNotificationViewController : public OstraViewControllerBase,
                                           public ui::TableViewDataSource,
                                           public ui::TableViewDelegate,
                                           public RLPaginatorDelegate {
public:
    static constexpr const char* kClassName = "RLUnreadNotificationViewController";
    static constexpr const char* kPagePath = "accounts/notifications/v2/";
    static constexpr double kClearStripHeight = 56;
    static constexpr int kTitleLabelTag = 10;
    enum Tag : int { kTagClear = 100 };

    static std::shared_ptr<RLUnreadNotificationViewController> initWithDefaultView();
    static void registerClass();
    std::string className() const override { return kClassName; }

    // ---- State ----
    const std::optional<std::vector<std::shared_ptr<OstraNotificationInfo>>>& notifications() const {
        return notifications_;
    }
    const std::optional<NotificationFilter::Counts>& typeCounts() const { return typeCounts_; }
    int currentType() const { return currentType_; }
    bool hasMore() const { return hasMore_; }
    bool pushToOtherView() const { return pushToOtherView_; }
    // Ids waiting for the next batch.
    std::vector<uint64_t> pendingReadIds() const;

    // ---- Actions ----
    // Stores the filter and shows its title.
    void setCurrentType(int type);
    // Another filter: emptied list, page 0 with counts (nothing for the current one).
    void loadModelType(int type);
    void readNotification(const std::shared_ptr<OstraNotificationInfo>& notification);
    // The batch: ids of `notifications` not read singly and not out already.
    void readNotifications(const std::vector<std::shared_ptr<OstraNotificationInfo>>& notifications);
    // Asks, then clears the current filter on the server.
    void readAll();
    void didReadAllNotificationWithType(int type);
    void onChooseType();
    void checkHistoryNotifications();
    void showReadAllButton(bool show);

    // ---- The load cycle ----
    bool isModelLoaded() override { return notifications_.has_value(); }
    void loadModel() override;
    void modelDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;
    void paginatorTriggeredLoadNext() override { loadModel(); }

    // ---- Table ----
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // ---- Platform steps ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // ---- Outlets (built by the nib) ----
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<RLPaginator> paginator;
    std::shared_ptr<ui::Button> removeButton;
    std::shared_ptr<RLCompositeButton> titleView;
    std::shared_ptr<RLNotificationSelectionDialog> typeSelector;

private:
    std::shared_ptr<RLUnreadNotificationViewController> self();
    void reloadList();
    void giveCountsToDialog();
    void markForBatch(const std::shared_ptr<OstraNotificationInfo>& notification);
    // Opens the target of a row; true when it was a screen of the older family.
    void openTarget(const std::shared_ptr<OstraNotificationInfo>& notification);

    std::optional<std::vector<std::shared_ptr<OstraNotificationInfo>>> notifications_;
    std::optional<NotificationFilter::Counts> typeCounts_;
    int currentType_ = NotificationFilter::kAll;
    bool hasMore_ = false;
    // Marked read by being seen or followed back, by id, in marking order.
    std::vector<std::shared_ptr<OstraNotificationInfo>> readNotifications_;
    std::set<uint64_t> readSingly_;
    std::set<uint64_t> batchInFlight_;
    // Marked read by a batch that succeeded: never sent again.
    std::set<uint64_t> batchSent_;
    bool pushToOtherView_ = false;
};
