#pragma once
// One other user's inbox: the notifications about that user (tab 0) and the
// private conversation with that user (tab 1), with the growing input and
// Send under it. While shown it asks for new messages every 10 seconds (on
// the run loop's timers). The conversation reopens at once from the
// message history the back button stores.
//
// Requests (tags): 0 notifications page "accounts/notifications/users/<id>/
// ?start=<held>", 2 new messages "message/<id>/[?since_id=<newest id>]",
// 3 send (POST "message/<id>/send/" with "content" and "since_id"), 4 older
// messages "message/<id>/?before_id=<first id>". New and sent messages are
// kept when their server id is not held yet (so one sent in the same second
// as the newest held is not lost), else, without an id, when dated after the
// newest held one; an older page keeps only messages dated before the first
// held. A failed send keeps the typed text.
//
// Opening: initWithDefaultView (nib "OstraUserFeedView", built in code),
// setUser and setPrivateMessageAsDefault, or showWithUser; by class name
// "OstraUserFeedViewController" with the keys "user", "privateMessageAsDefault"
// and "userId" (a user with that id only).
//
// Main loop only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/notification/OstraUserFeedScreen.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/OstraMoreCell.h"
#include "app/widgets/RLGrowingTextView.h"
#include "platform/ui/TableView.h"

namespace core {
class Timer;
}
namespace ui {
class Button;
}
class OstraMessage;
class OstraNotificationInfo;
class OstraUserInfo;

class OstraUserFeedViewController : public OstraViewControllerBase,
                                    public OstraUserFeedScreen,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public OstraMoreCellDelegate,
                                    public RLGrowingTextViewDelegate {
public:
    static constexpr const char* kClassName = "OstraUserFeedViewController";
    static constexpr const char* kNibName = "OstraUserFeedView";
    static constexpr double kPollSeconds = 10.0;
    static constexpr double kTabsHeight = 34;
    static constexpr double kBarHeight = 44;
    static constexpr int kDismissButtonTag = 123123;
    enum Tag : int { kTagNotifications = 0, kTagNewMessages = 2, kTagSend = 3, kTagOlderMessages = 4 };
    enum class Tab { Notifications = 0, PrivateMessages = 1 };
    enum class ScrollBehaviour { Animated = 0, Instant = 1, None = 2 };

    static std::shared_ptr<OstraUserFeedViewController> initWithDefaultView();
    static void registerClass();
    std::string className() const override { return kClassName; }

    // ---- Opening ----
    void setUser(std::shared_ptr<OstraUserInfo> user) { user_ = std::move(user); }
    const std::shared_ptr<OstraUserInfo>& user() const { return user_; }
    void setPrivateMessageAsDefault(bool privateMessages);
    // Both, then a push (animated).
    void showWithUser(std::shared_ptr<OstraUserInfo> user, bool privateMessages);

    // ---- OstraUserFeedScreen ----
    std::shared_ptr<OstraUserInfo> feedUser() const override { return user_; }
    void fetchNewMessage() override;
    void setFeedUser(const std::shared_ptr<OstraUserInfo>& user) override { user_ = user; }
    void switchToPrivateMessage() override { changeToPM(); }

    // ---- State ----
    Tab tab() const { return tab_; }
    const std::optional<std::vector<std::shared_ptr<OstraNotificationInfo>>>& notifications() const {
        return notifications_;
    }
    bool moreNotifications() const { return moreNotifications_; }
    const std::optional<std::vector<std::shared_ptr<OstraMessage>>>& messages() const { return messages_; }
    const std::optional<uint64_t>& oldestId() const { return oldestId_; }
    const std::optional<std::string>& avatarUrl() const { return avatarUrl_; }
    ScrollBehaviour scrollBehaviour() const { return scrollBehaviour_; }
    bool isSending() const { return sending_; }
    bool isPolling() const { return timer_ != nullptr; }
    // How the list last went to its bottom (nullopt: never).
    std::optional<bool> lastBottomScrollAnimated() const { return lastBottomScrollAnimated_; }
    // Whether the older-messages row is offered.
    bool offersOlderMessages() const;
    // Whether the message at `index` shows its date.
    bool showsDate(size_t index) const;

    // ---- Actions ----
    void changeToNotification();
    void changeToPM();
    void send();
    void loadOlderMessages();
    void hideKeyboard();
    void moreCellDidTriggerLoadMore() override;

    // ---- The load cycle ----
    bool isModelLoaded() override;
    void loadModel() override;
    void modelDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;
    void keyboardHeightChanged(double height, double duration) override;
    void vBack() override;

    // ---- Table ----
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // ---- Input ----
    bool growingTextViewShouldReturn(RLGrowingTextView& view) override;
    void growingTextViewWillChangeHeight(RLGrowingTextView& view, double height) override;

    // ---- Platform steps ----
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // ---- Outlets (built by the nib) ----
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Button> tabNotification;
    std::shared_ptr<ui::Button> tabPrivateMessage;
    std::shared_ptr<ui::View> bottomBar;
    std::shared_ptr<RLGrowingTextView> textField;
    std::shared_ptr<ui::Button> sendBtn;
    std::shared_ptr<OstraMoreCell> moreCell;

private:
    std::shared_ptr<OstraUserFeedViewController> self();
    void renderTabs();
    // The list drawn again, with the empty tab's words when it holds nothing.
    void reloadTable();
    void requestNotifications();
    void scrollToBottom();
    void readMessages(int tag, const Json& answer);
    std::shared_ptr<OstraMessage> newestWithId() const;
    std::string messagesPath() const;

    std::shared_ptr<OstraUserInfo> user_;
    Tab tab_ = Tab::Notifications;
    std::optional<std::vector<std::shared_ptr<OstraNotificationInfo>>> notifications_;
    bool moreNotifications_ = false;
    std::optional<std::vector<std::shared_ptr<OstraMessage>>> messages_;
    std::optional<uint64_t> oldestId_;
    std::optional<std::string> avatarUrl_;
    ScrollBehaviour scrollBehaviour_ = ScrollBehaviour::None;
    bool sending_ = false;
    ui::Point savedOffsets_[2] = {{0, 0}, {0, 0}};
    std::shared_ptr<core::Timer> timer_;
    std::optional<bool> lastBottomScrollAnimated_;
};
