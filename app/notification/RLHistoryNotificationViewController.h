#pragma once
// Earlier notifications in the groups the server forms, one row per group
// (the sender's avatar and name, the server's summary, the date), paged by
// GET "accounts/notifications/history/group/?start=<held>". A row opens the
// sender's conversation screen, on its private messages for a group of
// messages (type 16). Nothing is marked read here.
//
// An answer without "items", or items that are not objects, keeps what is
// held; a missing or null "summary" shows an empty line.
//
// Opening: initWithDefaultView (nib "RLHistoryNotificationViewController",
// built in code) and a push; by class name "RLHistoryNotificationViewController".
// Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/RLPaginator.h"
#include "platform/core/Date.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class OstraUserInfo;

// One group of the history.
class OstraHistoryNotification {
public:
    // "from_user", "type", "summary", "date_added"; never nullptr.
    static std::shared_ptr<OstraHistoryNotification> historyNotificationFromDict(const nlohmann::json& dict);
    std::shared_ptr<OstraUserInfo> fromUser;
    int type = 0;
    std::string description;
    std::optional<core::Date> date;
};

class OstraHistoryNotificationCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "historyNotifications";
    static constexpr double kHeight = 59;

    using ui::TableViewCell::TableViewCell;
    static std::shared_ptr<OstraHistoryNotificationCell> create();
    std::string className() const override { return "OstraHistoryNotificationCell"; }

    const std::shared_ptr<OstraHistoryNotification>& notification() const { return notification_; }
    void setHistoryNotification(const std::shared_ptr<OstraHistoryNotification>& notification);
    std::weak_ptr<ui::ViewController> viewController;
    // The sender's profile on the screen's navigation controller.
    void clickAvatar();

    std::shared_ptr<ui::ImageView> avatar;
    std::shared_ptr<ui::Button> avatarButton;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<ui::ImageView> customAccessoryView;

private:
    void build();
    std::shared_ptr<OstraHistoryNotification> notification_;
};

class RLHistoryNotificationViewController : public OstraViewControllerBase,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate,
                                            public RLPaginatorDelegate {
public:
    static constexpr const char* kClassName = "RLHistoryNotificationViewController";

    static std::shared_ptr<RLHistoryNotificationViewController> initWithDefaultView();
    static void registerClass();
    std::string className() const override { return kClassName; }

    const std::optional<std::vector<std::shared_ptr<OstraHistoryNotification>>>& notificationList() const {
        return notificationList_;
    }
    bool hasMore() const { return hasMore_; }

    bool isModelLoaded() override { return notificationList_.has_value(); }
    void loadModel() override;
    void modelDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void paginatorTriggeredLoadNext() override { loadModel(); }

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return OstraHistoryNotificationCell::kHeight;
    }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    void viewDidLoad() override;

    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<RLPaginator> paginator;

private:
    std::optional<std::vector<std::shared_ptr<OstraHistoryNotification>>> notificationList_;
    bool hasMore_ = false;
};
