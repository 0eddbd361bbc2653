#include "app/notification/RLUnreadNotificationViewController.h"

#include <algorithm>
#include <cmath>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UITableView+EmptyView.h"
#include "app/model/OstraModel.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraServicesHooks.h"
#include "app/notification/NotificationTargets.h"
#include "app/notification/OstraNotificationCell.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/notification/OstraReadNotificationsRequest.h"
#include "app/notification/RLHistoryNotificationViewController.h"
#include "app/notification/RLNotificationSelectionDialog.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/RLAlertView.h"
#include "app/widgets/RLCompositeButton.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kInboxArea = "RLUnreadNotificationViewController";
constexpr double kInboxStatusBar = 20;
constexpr double kInboxNavigationBar = 44;

double inboxScreenHeight() { return ui::Screen::mainScreen().bounds().height(); }

}  // namespace

// ---- Nib ----

void RLUnreadNotificationViewController::registerClass() {
    RLNotificationSelectionDialog::registerNib();
    ui::Nib::registerNib(kClassName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        auto screen = nibOwner<RLUnreadNotificationViewController>(owner);
        const double height = inboxScreenHeight() - kInboxStatusBar - kInboxNavigationBar;
        auto view = ui::View::create({0, 0, 320, height});
        view->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        auto table = ui::TableView::create({0, 0, 320, height - kClearStripHeight});
        table->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
        table->setBackgroundColor(gfx::Color::clear());
        view->addSubview(table);
        auto remove = ui::Button::create({0, height - kClearStripHeight, 320, kClearStripHeight});
        remove->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin;
        remove->setBackgroundColor(gfx::RGB(74, 189, 204));
        view->addSubview(remove);
        auto title = RLCompositeButton::create({0, 0, 120, 44});
        title->setLayoutType(1);
        title->accessibilityLabel = "filter";
        auto arrow = ui::ImageView::create({0, 18, 10, 8});
        arrow->setImage(ui::imageNamed("navbar_title_arrow"));
        title->addSubview(arrow);
        auto titleLabel = ui::Label::create({14, 0, 100, 44});
        titleLabel->tag = kTitleLabelTag;
        titleLabel->setFont(gfx::Font::boldSystemFontOfSize(18));
        titleLabel->textColor = gfx::Color::white();
        titleLabel->setBackgroundColor(gfx::Color::clear());
        title->addSubview(titleLabel);
        auto paginator = RLPaginator::create();
        auto dialog = RLNotificationSelectionDialog::make();
        if (screen) {
            screen->table = table;
            screen->removeButton = remove;
            screen->titleView = title;
            screen->paginator = paginator;
            screen->typeSelector = dialog;
            table->setDataSource(screen);
            table->setDelegate(screen);
            if (paginator) {
                paginator->tableView = table;
                paginator->delegate = std::static_pointer_cast<RLPaginatorDelegate>(screen);
            }
            std::weak_ptr<RLUnreadNotificationViewController> weak = screen;
            remove->addAction(
                [weak](auto&&...) {
                    if (auto s = weak.lock()) s->readAll();
                },
                ui::ControlEventTouchUpInside);
            title->addAction(
                [weak](auto&&...) {
                    if (auto s = weak.lock()) s->onChooseType();
                },
                ui::ControlEventTouchUpInside);
        }
        return {ui::Value(view)};
    });
    shell::registerOlderScreen<RLUnreadNotificationViewController>(kClassName);
}

std::shared_ptr<RLUnreadNotificationViewController> RLUnreadNotificationViewController::initWithDefaultView() {
    return initWithNibName<RLUnreadNotificationViewController>(kClassName);
}

std::shared_ptr<RLUnreadNotificationViewController> RLUnreadNotificationViewController::self() {
    return std::static_pointer_cast<RLUnreadNotificationViewController>(shared_from_this());
}

// ---- Set-up ----

void RLUnreadNotificationViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    setCurrentType(NotificationFilter::kAll);
    removeButton->setTitle(core::localized("CLEAR_ALL"));
    removeButton->setTitleColor(gfx::Color::white());
    removeButton->titleLabel()->setFont(Gotham::heitiWithSize(18));
    removeButton->accessibilityLabel = core::localized("CLEAR_ALL");
    setOstraTitle(" ");
    navigationItem()->setTitleView(titleView);
    auto archive = OstraViewFactory::navigationbarArchiveButton();
    std::weak_ptr<RLUnreadNotificationViewController> weak = self();
    archive->addAction(
        [weak](auto&&...) {
            if (auto s = weak.lock()) s->checkHistoryNotifications();
        },
        ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(archive));
    if (typeSelector) {
        typeSelector->onSelected = [weak](int filter) {
            if (auto s = weak.lock()) s->loadModelType(filter);
        };
        typeSelector->onDismiss = [weak] {
            if (auto s = weak.lock(); s && s->titleView) s->titleView->setSelected(false);
        };
        typeSelector->layer()->zPosition = 5;
    }
    showReadAllButton(false);
}

void RLUnreadNotificationViewController::viewWillAppear(bool animated) {
    setTitle(core::localized("NOTIFICATION_LIST"));
    // Back from a pushed screen: leaving from here sends the batch again.
    pushToOtherView_ = false;
    OstraViewControllerBase::viewWillAppear(animated);
}

void RLUnreadNotificationViewController::viewDidDisappear(bool animated) {
    OstraViewControllerBase::viewDidDisappear(animated);
    if (!pushToOtherView_) readNotifications(readNotifications_);
}

void RLUnreadNotificationViewController::setCurrentType(int type) {
    RL_ASSERT_MAIN_THREAD();
    currentType_ = type;
    if (!titleView) return;
    auto label = std::dynamic_pointer_cast<ui::Label>(titleView->viewWithTag(kTitleLabelTag));
    if (!label) return;
    if (NotificationFilter::isFilter(type)) label->setText(core::localized(NotificationFilter::titleKey(type)));
    // Sized to fit: the arrow, then the whole title.
    auto frame = label->frame();
    frame.size.width = std::ceil(gfx::TextMeasurer::current().lineWidth(label->text(), *label->font()));
    label->setFrame(frame);
    auto button = titleView->frame();
    button.size.width = frame.maxX();
    titleView->setFrame(button);
}

// ---- Loading ----

void RLUnreadNotificationViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    const int start = notifications_ ? static_cast<int>(notifications_->size()) : 0;
    std::string path = core::format("accounts/notifications/v2/?start=%d&with_counts=%d", start, start == 0 ? 1 : 0);
    if (currentType_ != NotificationFilter::kAll) path += core::format("&filter_type=%d", currentType_);
    auto request = requestWithUrl(core::format("%@/%@", ostraAPIBase(), path));
    // The tag is the filter the page was asked for.
    request->tag = currentType_;
    request->titleForErrorMsg = core::localized("ERROR_GET_NOTIFICATION_FAIL");
    startAsyncRequest(request);
}

void RLUnreadNotificationViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                         std::shared_ptr<OstraResponse> response) {
    if (request->tag == kTagClear) {
        hideWVProgressHUD();
        didReadAllNotificationWithType(currentType_);
        return;
    }
    // A page of a filter left meanwhile belongs to no list on show.
    if (request->tag != currentType_) return;
    const Json* answer = response ? response->responseDictionary() : nullptr;
    if (!answer || !answer->is_object()) {
        core::logWarning(kInboxArea, "the notifications page is not an object");
        hideWVProgressHUD();
        if (!notifications_) notifications_.emplace();
        return;
    }
    if (!notifications_) notifications_.emplace();
    hasMore_ = core::boolValue(*answer, "more");
    std::weak_ptr<RLUnreadNotificationViewController> weak = self();
    for (const auto& item : core::arrayValue(*answer, "notifications")) {
        if (!item.is_object()) continue;
        auto notification = OstraNotificationInfo::notificationFromDict(item);
        std::weak_ptr<OstraNotificationInfo> weakNotification = notification;
        notification->onMarkRead = [weak, weakNotification] {
            auto s = weak.lock();
            auto n = weakNotification.lock();
            if (s && n) s->markForBatch(n);
        };
        notifications_->push_back(std::move(notification));
    }
    if (const Json* counts = core::field(*answer, "counts"); counts && counts->is_object())
        typeCounts_ = NotificationFilter::countsFromAnswer(*counts);
}

void RLUnreadNotificationViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                                                      std::shared_ptr<OstraResponse> response) {
    (void)request, (void)error, (void)response;
    hideWVProgressHUD();
    if (paginator) paginator->endLoading();
}

void RLUnreadNotificationViewController::cancelCallback(std::shared_ptr<OstraRequest> request) {
    (void)request;
    if (paginator) paginator->endLoading();
}

void RLUnreadNotificationViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    giveCountsToDialog();
    reloadList();
    showReadAllButton(notifications_ && !notifications_->empty());
    if (paginator) {
        paginator->setHasMorePage(hasMore_);
        table->setTableFooterView(hasMore_ ? std::static_pointer_cast<ui::View>(paginator) : nullptr);
        paginator->endLoading();
    }
}

void RLUnreadNotificationViewController::reloadList() {
    // Once a page is in, an empty filter says so under its picture.
    EmptyView::reloadDataWithEmptyImg(table, ui::imageNamed(NotificationFilter::emptyImageName(currentType_)),
                                      notifications_ ? core::localized("NOTIFICATION_LIST_EMPTY") : std::string());
}

void RLUnreadNotificationViewController::giveCountsToDialog() {
    if (typeSelector && typeCounts_) typeSelector->setSelectionTypeCounts(*typeCounts_);
}

void RLUnreadNotificationViewController::showReadAllButton(bool show) {
    if (!table || !removeButton) return;
    auto frame = table->frame();
    frame.size.height = inboxScreenHeight() - kInboxStatusBar - kInboxNavigationBar - frame.y() -
                        (show ? kClearStripHeight : 0);
    table->setFrame(frame);
    removeButton->setHidden(!show);
}

// ---- Filters ----

void RLUnreadNotificationViewController::onChooseType() {
    RL_ASSERT_MAIN_THREAD();
    if (!titleView || !typeSelector) return;
    if (titleView->isSelected()) {
        titleView->setSelected(false);
        typeSelector->dismiss();
        return;
    }
    titleView->setSelected(true);
    typeSelector->showInView(view());
}

void RLUnreadNotificationViewController::loadModelType(int type) {
    RL_ASSERT_MAIN_THREAD();
    if (type == currentType_) return;
    // Pages of the filter left are not wanted any more.
    if (accessor())
        for (int filter = NotificationFilter::kMessages; filter <= NotificationFilter::kAll; ++filter)
            accessor()->cancelRequestByTag(filter);
    setCurrentType(type);
    if (notifications_)
        notifications_->clear();
    else
        notifications_.emplace();
    hasMore_ = false;
    showWVProgressHUD();
    loadModel();
}

// ---- Rows ----

int RLUnreadNotificationViewController::numberOfRowsInSection(ui::TableView&, int) {
    return notifications_ ? static_cast<int>(notifications_->size()) : 0;
}

std::optional<double> RLUnreadNotificationViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                  const ui::IndexPath& indexPath) {
    if (!notifications_ || indexPath.row < 0 || indexPath.row >= static_cast<int>(notifications_->size())) return 0.0;
    return OstraNotificationCellBase::heightForNotification(*(*notifications_)[static_cast<size_t>(indexPath.row)]);
}

std::shared_ptr<ui::TableViewCell> RLUnreadNotificationViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const auto& notification = (*notifications_)[static_cast<size_t>(indexPath.row)];
    if (notification->shouldMarkAsReadOnDisplay()) markForBatch(notification);
    return OstraNotificationCellFactory::renderCellForNotification(notification, tableView, self());
}

void RLUnreadNotificationViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    if (!notifications_ || indexPath.row < 0 || indexPath.row >= static_cast<int>(notifications_->size())) return;
    auto notification = (*notifications_)[static_cast<size_t>(indexPath.row)];
    switch (NotificationTargets::open(*notification, self())) {
    case NotificationTargets::Opened::OlderScreen:
        pushToOtherView_ = true;
        break;
    default:
        break;
    }
    readNotification(notification);
}

void RLUnreadNotificationViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (paginator && paginator->superview()) paginator->didScroll(scrollView);
}

void RLUnreadNotificationViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (paginator && paginator->superview()) paginator->didEndDragging(scrollView);
}

// ---- Read marks ----

void RLUnreadNotificationViewController::markForBatch(const std::shared_ptr<OstraNotificationInfo>& notification) {
    const uint64_t id = notification->notificationId;
    if (readSingly_.count(id) || batchSent_.count(id)) return;
    for (const auto& held : readNotifications_)
        if (held->notificationId == id) return;
    readNotifications_.push_back(notification);
}

std::vector<uint64_t> RLUnreadNotificationViewController::pendingReadIds() const {
    std::vector<uint64_t> ids;
    for (const auto& n : readNotifications_)
        if (!readSingly_.count(n->notificationId)) ids.push_back(n->notificationId);
    return ids;
}

void RLUnreadNotificationViewController::readNotification(const std::shared_ptr<OstraNotificationInfo>& notification) {
    RL_ASSERT_MAIN_THREAD();
    if (!notification->read) {
        notification->read = true;
        if (const auto& read = OstraServicesHooks::shared().readNotification) read(notification);
        // Read singly: never in a batch as well.
        readSingly_.insert(notification->notificationId);
        std::erase_if(readNotifications_, [&](const auto& n) { return n->notificationId == notification->notificationId; });
        if (notifications_) std::erase(*notifications_, notification);
        reloadList();
        showReadAllButton(notifications_ && !notifications_->empty());
        if (!typeCounts_) typeCounts_.emplace();
        NotificationFilter::countRead(*typeCounts_, notification->type);
        giveCountsToDialog();
    }
    trackEvent("阅读消息", "新", Json::object());
}

void RLUnreadNotificationViewController::readNotifications(
    const std::vector<std::shared_ptr<OstraNotificationInfo>>& notifications) {
    RL_ASSERT_MAIN_THREAD();
    std::vector<uint64_t> ids;
    for (const auto& n : notifications) {
        const uint64_t id = n->notificationId;
        if (readSingly_.count(id) || batchInFlight_.count(id) || batchSent_.count(id)) continue;
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
        ids.push_back(id);
    }
    if (ids.empty()) return;
    batchInFlight_.insert(ids.begin(), ids.end());
    auto request = OstraBusinessRequest::create<OstraReadNotificationsRequest>();
    std::weak_ptr<RLUnreadNotificationViewController> weak = self();
    // Sent ids leave the batch: the next departure does not send them again.
    request->onSucceeded = [weak](const std::vector<uint64_t>& sent) {
        auto s = weak.lock();
        if (!s) return;
        for (uint64_t id : sent) {
            s->batchInFlight_.erase(id);
            s->batchSent_.insert(id);
            std::erase_if(s->readNotifications_, [id](const auto& n) { return n->notificationId == id; });
        }
    };
    request->onFailed = [weak](const std::vector<uint64_t>& sent) {
        if (auto s = weak.lock())
            for (uint64_t id : sent) s->batchInFlight_.erase(id);
    };
    request->readNotifications(std::move(ids));
}

// ---- Clearing ----

void RLUnreadNotificationViewController::readAll() {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<RLUnreadNotificationViewController> weak = self();
    RLAlertView::showWithTitle(
        std::nullopt, core::localized("CLEAR_ALL_PROMPT"), core::localized("CANCEL"), {core::localized("CONFIRM")},
        [weak](int buttonIndex, int firstOther) {
            auto s = weak.lock();
            if (!s || buttonIndex != firstOther) return;
            auto request = s->requestWithUrl(core::format("%@/%@", ostraAPIBase(), "accounts/clear_notifications/"));
            request->tag = kTagClear;
            request->isPost = true;
            if (s->currentType_ != NotificationFilter::kAll)
                request->setPostValue(static_cast<unsigned>(s->currentType_), "filter_type");
            s->showWVProgressHUD();
            s->startAsyncRequest(request);
        },
        nullptr);
}

void RLUnreadNotificationViewController::didReadAllNotificationWithType(int type) {
    RL_ASSERT_MAIN_THREAD();
    if (notifications_)
        notifications_->clear();
    else
        notifications_.emplace();
    readNotifications_.clear();
    reloadList();
    hasMore_ = false;
    if (paginator) paginator->setHasMorePage(false);
    table->setTableFooterView(nullptr);
    showReadAllButton(false);
    if (const auto& check = OstraModelServices::shared().checkNotificationAndSNSConnection) check();
    if (!typeCounts_) typeCounts_.emplace();
    NotificationFilter::countCleared(*typeCounts_, type);
    giveCountsToDialog();
    trackEvent("删除所有消息", "新", {{"notification_filter_type", type}});
}

// ---- History ----

void RLUnreadNotificationViewController::checkHistoryNotifications() {
    RL_ASSERT_MAIN_THREAD();
    auto history = RLHistoryNotificationViewController::initWithDefaultView();
    pushToOtherView_ = true;
    history->showInNavigationStackAnimated(true);
}
