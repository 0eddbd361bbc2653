#include "app/notification/RLHistoryNotificationViewController.h"

#include <cmath>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UITableView+EmptyView.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraResponse.h"
#include "app/notification/NotificationTargets.h"
#include "app/notification/OstraUserFeedViewController.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {
constexpr const char* kHistoryArea = "RLHistoryNotificationViewController";
}  // namespace

// ---- The model ----

std::shared_ptr<OstraHistoryNotification> OstraHistoryNotification::historyNotificationFromDict(const Json& dict) {
    auto n = std::make_shared<OstraHistoryNotification>();
    if (!dict.is_object()) return n;
    if (const Json* from = core::field(dict, "from_user"); from && from->is_object())
        n->fromUser = OstraUserInfo::userInfoFromDict(*from);
    n->type = RLModelValues::codeIn(core::field(dict, "type")).value_or(0);
    n->description = RLModelValues::textOrEmpty(dict, "summary");
    if (auto date = RLModelValues::dateFromNumber(core::field(dict, "date_added"))) n->date = *date;
    return n;
}

// ---- The row ----

std::shared_ptr<OstraHistoryNotificationCell> OstraHistoryNotificationCell::create() {
    auto cell = std::make_shared<OstraHistoryNotificationCell>(ui::TableViewCellStyle::Default, kReuseIdentifier);
    cell->build();
    return cell;
}

void OstraHistoryNotificationCell::build() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(gfx::Color::clear());
    auto content = contentView();
    avatar = ui::ImageView::create({15, 9.5, 44, 44});
    avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    Shadow::round(avatar);
    avatar->setClipsToBounds(true);
    content->addSubview(avatar);
    avatarButton = ui::Button::create(avatar->frame());
    avatarButton->accessibilityLabel = "avatar";
    std::weak_ptr<OstraHistoryNotificationCell> weak =
        std::static_pointer_cast<OstraHistoryNotificationCell>(shared_from_this());
    avatarButton->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->clickAvatar();
        },
        ui::ControlEventTouchUpInside);
    content->addSubview(avatarButton);
    nameLabel = ui::Label::create({74, 15, 158, 17});
    nameLabel->textColor = gfx::RGB(74, 189, 204);
    nameLabel->setBackgroundColor(gfx::Color::clear());
    // One line up to the date: a long user name ends in an ellipsis.
    nameLabel->fit = ui::LabelFit::MayShortenContent;
    content->addSubview(nameLabel);
    descriptionLabel = ui::Label::create({74, 35, 210, 15});
    descriptionLabel->setFont(Gotham::defaultWithSize(12));
    descriptionLabel->textColor = gfx::RGB(153, 153, 153);
    descriptionLabel->setBackgroundColor(gfx::Color::clear());
    // One line of the server's summary: a conversation's latest message ends in an ellipsis.
    descriptionLabel->fit = ui::LabelFit::MayShortenContent;
    content->addSubview(descriptionLabel);
    dateLabel = ui::Label::create({242, 15, 40, 15});
    dateLabel->setFont(Gotham::gothamBookWithSize(12, false));
    dateLabel->textColor = gfx::RGB(153, 153, 153);
    dateLabel->setBackgroundColor(gfx::Color::clear());
    content->addSubview(dateLabel);
    customAccessoryView = ui::ImageView::create({287, 5.5, 29, 33});
    customAccessoryView->setImage(ui::imageNamed("accessory.png"));
    customAccessoryView->setContentMode(ui::ContentMode::Center);
    content->addSubview(customAccessoryView);
}

void OstraHistoryNotificationCell::setHistoryNotification(const std::shared_ptr<OstraHistoryNotification>& n) {
    RL_ASSERT_MAIN_THREAD();
    if (!n || n == notification_) return;
    notification_ = n;
    const std::string name = n->fromUser ? n->fromUser->userName : std::string();
    nameLabel->setFont(Gotham::gothamBoldWithSize(14, name));
    nameLabel->setText(name);
    descriptionLabel->setText(n->description);
    const std::string date = n->date ? DateFormat::stringWithDateFormat(*n->date, "MM-dd HH:mm") : std::string();
    dateLabel->setText(date);
    const double width = std::ceil(gfx::TextMeasurer::current().lineWidth(date, *dateLabel->font()));
    dateLabel->setFrame({282 - width, 15, width, 15});
    nameLabel->setFrame({74, 15, dateLabel->frame().x() - 74 - 10, 17});
    std::optional<std::string> url;
    if (n->fromUser && n->fromUser->avatar_m) url = n->fromUser->avatar_m->absoluteString();
    ImageCache::setImageWithUrlFromImageCache(avatar, url, ui::imageNamed("avatar_placeholder.png"));
    if (!url) avatar->setImage(ui::imageNamed("avatar_placeholder.png"));
}

void OstraHistoryNotificationCell::clickAvatar() {
    NotificationTargets::showProfile(notification_ ? notification_->fromUser : nullptr, viewController.lock(),
                                     kHistoryArea);
}

// ---- The screen ----

void RLHistoryNotificationViewController::registerClass() {
    ui::Nib::registerNib(kClassName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        auto screen = nibOwner<RLHistoryNotificationViewController>(owner);
        const double height = ui::Screen::mainScreen().bounds().height() - 64;
        auto view = ui::View::create({0, 0, 320, height});
        view->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        auto table = ui::TableView::create({0, 0, 320, height});
        table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        table->setBackgroundColor(gfx::Color::clear());
        view->addSubview(table);
        auto paginator = RLPaginator::create();
        if (screen) {
            screen->table = table;
            screen->paginator = paginator;
            table->setDataSource(screen);
            table->setDelegate(screen);
            if (paginator) {
                paginator->tableView = table;
                paginator->delegate = std::static_pointer_cast<RLPaginatorDelegate>(screen);
            }
        }
        return {ui::Value(view)};
    });
    shell::registerOlderScreen<RLHistoryNotificationViewController>(kClassName);
}

std::shared_ptr<RLHistoryNotificationViewController> RLHistoryNotificationViewController::initWithDefaultView() {
    return initWithNibName<RLHistoryNotificationViewController>(kClassName);
}

void RLHistoryNotificationViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    setOstraTitle(core::localized("NOTIFICATION_HISTORY_TITLE"));
}

void RLHistoryNotificationViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    const int start = notificationList_ ? static_cast<int>(notificationList_->size()) : 0;
    auto request = requestWithUrl(
        core::format("%@/%@", ostraAPIBase(), core::format("accounts/notifications/history/group/?start=%d", start)));
    request->tag = 0;
    startAsyncRequest(request);
}

void RLHistoryNotificationViewController::succeedCallback(std::shared_ptr<OstraRequest>,
                                                          std::shared_ptr<OstraResponse> response) {
    const Json* answer = response ? response->responseDictionary() : nullptr;
    if (!notificationList_) notificationList_.emplace();
    if (!answer || !answer->is_object()) {
        core::logWarning(kHistoryArea, "the history page is not an object");
        return;
    }
    hasMore_ = core::boolValue(*answer, "more");
    for (const auto& item : core::arrayValue(*answer, "items"))
        if (item.is_object()) notificationList_->push_back(OstraHistoryNotification::historyNotificationFromDict(item));
}

void RLHistoryNotificationViewController::failCallback(std::shared_ptr<OstraRequest>, const core::Error*,
                                                       std::shared_ptr<OstraResponse>) {
    if (paginator) paginator->endLoading();
}

void RLHistoryNotificationViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    // A new user's history is empty: it says so rather than show a blank page.
    if (notificationList_)
        EmptyView::reloadDataWithEmptyImg(table, ui::imageNamed("no_messages"),
                                          core::localized("NOTIFICATION_HISTORY_EMPTY"));
    if (paginator) {
        paginator->setHasMorePage(hasMore_);
        table->setTableFooterView(hasMore_ ? std::static_pointer_cast<ui::View>(paginator) : nullptr);
        paginator->endLoading();
    }
}

int RLHistoryNotificationViewController::numberOfRowsInSection(ui::TableView&, int) {
    return notificationList_ ? static_cast<int>(notificationList_->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> RLHistoryNotificationViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<OstraHistoryNotificationCell>(
        tableView.dequeueReusableCellWithIdentifier(OstraHistoryNotificationCell::kReuseIdentifier));
    if (!cell) cell = OstraHistoryNotificationCell::create();
    cell->setHistoryNotification((*notificationList_)[static_cast<size_t>(indexPath.row)]);
    cell->viewController = std::static_pointer_cast<ui::ViewController>(shared_from_this());
    return cell;
}

void RLHistoryNotificationViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    if (!notificationList_ || indexPath.row < 0 || indexPath.row >= static_cast<int>(notificationList_->size()))
        return;
    const auto& entry = (*notificationList_)[static_cast<size_t>(indexPath.row)];
    if (!entry->fromUser) return;
    auto feed = OstraUserFeedViewController::initWithDefaultView();
    feed->showWithUser(entry->fromUser, entry->type == 16);
}

void RLHistoryNotificationViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (paginator && paginator->superview()) paginator->didScroll(scrollView);
}

void RLHistoryNotificationViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (paginator && paginator->superview()) paginator->didEndDragging(scrollView);
}
