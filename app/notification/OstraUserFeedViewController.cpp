/*
 * Shows everything that concerns one other user in two tabs over a single table: notifications
 * about them and the private conversation with them. tab_ decides which list the table callbacks
 * read, and both lists are optionals, so "not loaded yet" differs from "loaded and empty".
 * Requests are told apart by tag: notification pages are appended, while polls, sends and older
 * pages all merge through readMessages. A timer polls while the screen is visible and stands back
 * during a send. modelDidLoad reloads the table and carries out the scroll left in
 * scrollBehaviour_. viewDidLoad starts from the cached conversation, which vBack writes back.
 */
#include "app/notification/OstraUserFeedViewController.h"

#include <set>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UITableView+EmptyView.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraResponse.h"
#include "app/notification/NotificationTargets.h"
#include "app/notification/OstraMessage.h"
#include "app/notification/OstraMessageCell.h"
#include "app/notification/OstraNotificationCell.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kUserFeedArea = "OstraUserFeedViewController";
// Taken off the screen height, together with the bar and the keyboard where they show, to get the
// table's height in renderTabs and keyboardHeightChanged.
constexpr double kUserFeedListInset = 98;
constexpr double kUserFeedOlderRowOffered = 47;
constexpr double kUserFeedOlderRowPlain = 20;

double userFeedScreenHeight() { return ui::Screen::mainScreen().bounds().height(); }

// Two of these, each 160 wide, fill the 320-point width. They are made without an image, because
// renderTabs sets the normal or highlighted one each time the tab changes.
std::shared_ptr<ui::Button> userFeedTab(double x, const char* label) {
    auto tab = ui::Button::create({x, 0, 160, OstraUserFeedViewController::kTabsHeight});
    tab->accessibilityLabel = label;
    tab->setBackgroundColor(gfx::RGB(243, 243, 243));
    return tab;
}

}  // namespace

// ---- Nib and registration ----

void OstraUserFeedViewController::registerClass() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        auto screen = nibOwner<OstraUserFeedViewController>(owner);
        const double height = userFeedScreenHeight() - 64;
        auto view = ui::View::create({0, 0, 320, height});
        view->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        auto notificationsTab = userFeedTab(0, "notifications");
        auto messagesTab = userFeedTab(160, "messages");
        view->addSubview(notificationsTab);
        view->addSubview(messagesTab);
        // The table is laid out down to the bottom edge, behind the bar that is added after it.
        // renderTabs, run from viewDidLoad, gives it the height that suits the current tab.
        auto table = ui::TableView::create({0, kTabsHeight, 320, height - kTabsHeight});
        table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        table->setBackgroundColor(gfx::Color::clear());
        view->addSubview(table);
        auto bar = ui::View::create({0, height - kBarHeight, 320, kBarHeight});
        bar->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin;
        bar->setBackgroundColor(gfx::RGB(243, 243, 243));
        auto input = RLGrowingTextView::create({8, 5, 240, 34});
        input->accessibilityLabel = "message input";
        input->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
        input->setBackgroundColor(gfx::Color::white());
        input->setCornerRadius(4);
        bar->addSubview(input);
        auto send = ui::Button::create({256, 5, 56, 34});
        send->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
        send->setBackgroundColor(gfx::RGB(74, 189, 204));
        send->setCornerRadius(4);
        send->accessibilityLabel = "send";
        bar->addSubview(send);
        view->addSubview(bar);
        // With an owner that is not this screen, the view is still built but nothing is wired to
        // it.
        if (screen) {
            screen->table = table;
            screen->tabNotification = notificationsTab;
            screen->tabPrivateMessage = messagesTab;
            screen->bottomBar = bar;
            screen->textField = input;
            screen->sendBtn = send;
            table->setDataSource(screen);
            table->setDelegate(screen);
            // The screen holds these buttons, so an action that held the screen strongly would
            // form a cycle and neither would be freed.
            std::weak_ptr<OstraUserFeedViewController> weak = screen;
            auto on = [weak](const std::shared_ptr<ui::Button>& button, void (OstraUserFeedViewController::*action)()) {
                button->addAction(
                    [weak, action](auto&&...) {
                        if (auto s = weak.lock()) ((*s).*action)();
                    },
                    ui::ControlEventTouchUpInside);
            };
            on(notificationsTab, &OstraUserFeedViewController::changeToNotification);
            on(messagesTab, &OstraUserFeedViewController::changeToPM);
            on(send, &OstraUserFeedViewController::send);
        }
        return {ui::Value(view)};
    });
    shell::registerOlderScreen<OstraUserFeedViewController>(kClassName)
        .receive<std::shared_ptr<OstraUserInfo>>(
            "user", [](OstraUserFeedViewController& screen, std::shared_ptr<OstraUserInfo> user) {
                screen.setUser(std::move(user));
            })
        .receive<bool>("privateMessageAsDefault", [](OstraUserFeedViewController& screen, bool privateMessages) {
            screen.setPrivateMessageAsDefault(privateMessages);
        })
        .receive<uint64_t>("userId", [](OstraUserFeedViewController& screen, uint64_t id) {
            // A user made here has an id and no name. The title therefore starts empty, and
            // readMessages fills it from the sender of the first answer that names one.
            auto user = OstraUserInfo::userInfoFromDict(Json{{"id", id}});
            screen.setUser(user);
        });
}

std::shared_ptr<OstraUserFeedViewController> OstraUserFeedViewController::initWithDefaultView() {
    return initWithNibName<OstraUserFeedViewController>(kNibName);
}

std::shared_ptr<OstraUserFeedViewController> OstraUserFeedViewController::self() {
    // shared_from_this needs the screen to be owned by a shared_ptr already, so this must not be
    // called from a constructor.
    return std::static_pointer_cast<OstraUserFeedViewController>(shared_from_this());
}

void OstraUserFeedViewController::setPrivateMessageAsDefault(bool privateMessages) {
    // Only stores the choice. The tabs are drawn from it by renderTabs in viewDidLoad, so it has
    // to be set before the view loads.
    tab_ = privateMessages ? Tab::PrivateMessages : Tab::Notifications;
}

void OstraUserFeedViewController::showWithUser(std::shared_ptr<OstraUserInfo> user, bool privateMessages) {
    // User and tab are set before the push, because viewDidLoad reads the user for the title and
    // the cache, and the tab for the layout.
    setUser(std::move(user));
    setPrivateMessageAsDefault(privateMessages);
    showInNavigationStackAnimated(true);
}

// ---- Set-up ----

void OstraUserFeedViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    setOstraTitle(user_ ? user_->userName : std::string());
    sendBtn->setTitle(core::localized("SEND"));
    sendBtn->setTitleColor(gfx::Color::white());
    renderTabs();
    textField->delegate = std::static_pointer_cast<RLGrowingTextViewDelegate>(self());
    textField->setMaxNumberOfLines(5);
    textField->setFont(Gotham::defaultWithSize(14));
    auto model = OstraModel::sharedInstance();
    // Cached history is used only when no messages are held yet. It shows at once, and the first
    // poll then asks only for what follows its newest id. Instant makes the first modelDidLoad on
    // the messages tab jump to the end instead of gliding through old messages.
    if (!messages_ && user_ && model->localCache) {
        if (auto history = model->localCache->messageHistoryWithUserId<OstraMessage>(user_->userId)) {
            messages_ = std::move(*history);
            scrollBehaviour_ = ScrollBehaviour::Instant;
        }
        const Json oldest = model->localCache->oldestMessageIdWithUserId(user_->userId);
        // With no stored id, oldestId_ stays unset and offersOlderMessages answers no until a
        // server answer brings one.
        if (!core::isMissing(oldest)) oldestId_ = core::toId(&oldest);
    }
    moreCell = OstraMoreCell::create();
    moreCell->delegate = std::static_pointer_cast<OstraMoreCellDelegate>(self());
    auto inset = table->contentInset();
    inset.bottom = 3;
    table->setContentInset(inset);
}

void OstraUserFeedViewController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    // A second appearance without a disappearance in between must not start a second timer, which
    // would double the polling.
    if (timer_) return;
    std::weak_ptr<OstraUserFeedViewController> weak = self();
    timer_ = core::Timer::scheduled(kPollSeconds, true, [weak](core::Timer&) {
        if (auto s = weak.lock()) s->fetchNewMessage();
    });
    // The timer first fires after kPollSeconds, so one poll is made right away. Polling goes on
    // whichever tab is shown, which keeps messages_ current behind the notifications tab.
    fetchNewMessage();
}

void OstraUserFeedViewController::viewDidDisappear(bool animated) {
    OstraViewControllerBase::viewDidDisappear(animated);
    if (timer_) timer_->invalidate();
    // Clearing the pointer matters as much as stopping the timer: viewDidAppear starts polling
    // again only when timer_ is null.
    timer_ = nullptr;
}

void OstraUserFeedViewController::renderTabs() {
    const bool messages = tab_ == Tab::PrivateMessages;
    tabNotification->setImage(ui::imageNamed(messages ? "tab_notification.png" : "tab_notification_hl.png"));
    tabPrivateMessage->setImage(ui::imageNamed(messages ? "tab_message_hl.png" : "tab_message.png"));
    tabNotification->setSelected(!messages);
    tabPrivateMessage->setSelected(messages);
    bottomBar->setHidden(!messages);
    auto frame = table->frame();
    // The input bar takes room only on the messages tab. On a screen 568 high the notification
    // list is 568 - 98 = 470 high, and the message list is kBarHeight less.
    frame.size.height = userFeedScreenHeight() - kUserFeedListInset - (messages ? kBarHeight : 0);
    table->setFrame(frame);
}

// ---- Loading ----

bool OstraUserFeedViewController::isModelLoaded() {
    // An empty list counts as loaded; only an optional without a value does not. That is why
    // succeedCallback stores an empty list even after an unreadable answer.
    return tab_ == Tab::PrivateMessages ? messages_.has_value() : notifications_.has_value();
}

void OstraUserFeedViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    if (accessor()) accessor()->cancelRequestByTag(kTagNewMessages);
    if (tab_ == Tab::PrivateMessages)
        fetchNewMessage();
    else
        requestNotifications();
}

std::string OstraUserFeedViewController::messagesPath() const {
    // Without a user the path would name id 0; fetchNewMessage returns before it gets here in that
    // case.
    return core::format("%@%llu/", "message/", user_ ? user_->userId : uint64_t(0));
}

std::shared_ptr<OstraMessage> OstraUserFeedViewController::newestWithId() const {
    // Searches from the end and skips messages without a server id, which cannot serve as
    // since_id. For ids 5, 9, 0 it returns the message with id 9. Null makes the caller ask for
    // the conversation without a lower bound.
    if (!messages_) return nullptr;
    for (auto it = messages_->rbegin(); it != messages_->rend(); ++it)
        if ((*it)->remoteId != 0) return *it;
    return nullptr;
}

void OstraUserFeedViewController::fetchNewMessage() {
    RL_ASSERT_MAIN_THREAD();
    // A send posts its own since_id and its answer goes through readMessages, so a poll beside it
    // would ask for the same messages.
    if (sending_ || !user_) return;
    // At most one poll is under way: a slow one is dropped in favour of a request built from the
    // newest id held now.
    if (accessor()) accessor()->cancelRequestByTag(kTagNewMessages);
    std::string path = messagesPath();
    // For user 7 with newest id 42 the path becomes "message/7/?since_id=42".
    if (auto newest = newestWithId())
        path = core::format("%@%llu/?since_id=%llu", "message/", user_->userId, newest->remoteId);
    auto request = requestWithUrl(core::format("%@/%@", ostraAPIBase(), path));
    request->tag = kTagNewMessages;
    request->disableCache = true;
    // Starting cancels a poll of the same tag that became ready meanwhile,
    // and a cancelled request hides the overlay: it shows after the start.
    startAsyncRequest(request);
    // Only a messages tab with nothing to show gets the overlay. With messages on screen the
    // repeated polls stay invisible.
    if ((!messages_ || messages_->empty()) && tab_ == Tab::PrivateMessages) showWVProgressHUD();
}

void OstraUserFeedViewController::requestNotifications() {
    if (!user_) return;
    // The number of notifications held is the offset of the next page: with 20 held the request
    // asks for start=20, and before the first load for start=0. Later pages show no overlay, since
    // the load-more row has its own spinner.
    const int start = notifications_ ? static_cast<int>(notifications_->size()) : 0;
    auto request = requestWithUrl(core::format(
        "%@/%@", ostraAPIBase(), core::format("%@%llu/?start=%d", "accounts/notifications/users/", user_->userId, start)));
    request->tag = kTagNotifications;
    startAsyncRequest(request);  // before the overlay: see fetchNewMessage
    if (start == 0) showWVProgressHUD();
}

void OstraUserFeedViewController::moreCellDidTriggerLoadMore() { requestNotifications(); }

void OstraUserFeedViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                  std::shared_ptr<OstraResponse> response) {
    const Json* answer = response ? response->responseDictionary() : nullptr;
    const bool readable = answer && answer->is_object();
    if (!readable) core::logWarning(kUserFeedArea, "an answer is not an object");
    if (request->tag == kTagNotifications) {
        hideWVProgressHUD();
        if (moreCell) moreCell->stopLoading();
        if (!readable) {
            // Marks the tab as loaded, so it shows the empty text. Pages already held are kept.
            if (!notifications_) notifications_.emplace();
            return;
        }
        std::vector<std::shared_ptr<OstraNotificationInfo>> page;
        for (const auto& item : core::arrayValue(*answer, "notifications"))
            if (item.is_object()) page.push_back(OstraNotificationInfo::notificationFromDict(item));
        if (notifications_)
            notifications_->insert(notifications_->end(), page.begin(), page.end());
        else
            notifications_ = std::move(page);
        // Decides whether numberOfRowsInSection adds the load-more row after the last
        // notification.
        moreNotifications_ = core::boolValue(*answer, "more");
        return;
    }
    if (request->tag == kTagSend) {
        // Cleared even when the answer is unreadable, as polls and further sends wait on this
        // flag. The typed text is erased only after a readable answer, so otherwise it remains for
        // another try.
        sending_ = false;
        if (readable) {
            textField->setText("");
            hideKeyboard();
        }
    }
    if (readable)
        readMessages(request->tag, *answer);
    else if (tab_ == Tab::PrivateMessages)
        hideWVProgressHUD();
    // After an unreadable first answer this marks the conversation as loaded and empty. Older
    // pages are left out because they only ever extend a list that is already there.
    if (!messages_ && request->tag != kTagOlderMessages) messages_.emplace();
}

void OstraUserFeedViewController::readMessages(int tag, const Json& answer) {
    // Each readable answer decides this anew: one without the key clears the id, and the
    // older-messages row is then no longer offered.
    if (core::hasKey(answer, "oldest_id"))
        oldestId_ = core::idValue(answer, "oldest_id");
    else
        oldestId_.reset();
    if (const Json* sender = core::field(answer, "sender"); sender && sender->is_object()) {
        if (auto avatar = RLModelValues::textOf(*sender, "avatar_m")) avatarUrl_ = *avatar;
        // A user opened by id alone gets its name from the conversation.
        if (user_ && user_->userName.empty())
            if (auto name = RLModelValues::textOf(*sender, "name"); name && !name->empty()) {
                user_->userName = *name;
                setOstraTitle(*name);
            }
    }
    if (tab_ == Tab::PrivateMessages) hideWVProgressHUD();

    const bool older = tag == kTagOlderMessages;
    const bool held = messages_ && !messages_->empty();
    // The reference date is that of the held message next to where the page goes: the first for
    // older pages, the last for new ones. With none held, or an undated one there, the fallbacks
    // let dated messages pass: ten minutes from now as the upper bound for older pages, Date(0) as
    // the lower bound for new ones.
    core::Date reference = older ? core::Date::dateWithTimeIntervalSinceNow(600) : core::Date(0);
    if (held) {
        const auto& edge = older ? messages_->front() : messages_->back();
        if (edge->date) reference = *edge->date;
    }
    // Polls, sends and older pages can overlap, for instance when a poll is still running as a
    // send starts. The ids held, extended below with each message kept, stop a message from
    // appearing twice, even within one answer.
    std::set<uint64_t> ids;
    if (messages_)
        for (const auto& m : *messages_)
            if (m->remoteId) ids.insert(m->remoteId);
    std::vector<std::shared_ptr<OstraMessage>> kept;
    for (const auto& item : core::arrayValue(answer, "items")) {
        if (!item.is_object()) continue;
        auto message = OstraMessage::messageFromDict(item);
        if (message->remoteId && ids.count(message->remoteId)) continue;
        // An undated message counts as Date(0). In an older page it passes as earlier than the
        // reference; in a new page it is kept only if it has a server id.
        const core::Date date = message->date.value_or(core::Date(0));
        bool keep = false;
        // Suppose the last held message is from 10:05:00. A new item with an unknown id and that
        // same second is kept, while one without an id must be strictly later to count as new.
        if (older)
            keep = date < reference;
        else
            // A server id not held yet is new, whatever its second.
            keep = message->remoteId != 0 || date > reference;
        if (!keep) continue;
        if (message->remoteId) ids.insert(message->remoteId);
        // Set only for a new message that is really kept, so a poll that brings nothing leaves the
        // reader's position alone, and older pages do not pull the list to its end.
        if (!older) scrollBehaviour_ = ScrollBehaviour::Animated;
        kept.push_back(std::move(message));
    }
    // The first answer is stored even when nothing was kept, which marks the conversation as
    // loaded. Older pages go in front and new ones behind. Nothing is sorted here, so each page
    // keeps the order in which the server sent it.
    if (!messages_)
        messages_ = std::move(kept);
    else if (older)
        messages_->insert(messages_->begin(), kept.begin(), kept.end());
    else
        messages_->insert(messages_->end(), kept.begin(), kept.end());
}

void OstraUserFeedViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error*,
                                               std::shared_ptr<OstraResponse>) {
    cancelCallback(std::move(request));
}

// A failed or cancelled poll changes nothing; anything else stops its overlay and spinner.
void OstraUserFeedViewController::cancelCallback(std::shared_ptr<OstraRequest> request) {
    if (request->tag == kTagNewMessages) return;
    hideWVProgressHUD();
    // Without this a failed send would block polling and every later send. The text stays in the
    // field.
    if (request->tag == kTagSend) sending_ = false;
    if (moreCell) moreCell->stopLoading();
}

void OstraUserFeedViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    // The reload must come before the scroll, because the scroll target depends on the height of
    // the new rows. Resetting to None afterwards makes each wish good for one scroll; on the
    // notifications tab a pending wish is kept.
    reloadTable();
    if (tab_ == Tab::PrivateMessages && scrollBehaviour_ != ScrollBehaviour::None) {
        scrollToBottom();
        scrollBehaviour_ = ScrollBehaviour::None;
    }
}

void OstraUserFeedViewController::reloadTable() {
    table->reloadData();
    // A tab that has loaded and holds nothing says so: a conversation not
    // begun, a traveller who did nothing that concerns the user.
    const bool messages = tab_ == Tab::PrivateMessages;
    // A list that has not been loaded does not count as empty, so the empty text does not show
    // while the first answer is awaited. A conversation with older messages on offer is not called
    // empty either.
    const bool empty = messages ? messages_ && messages_->empty() && !offersOlderMessages()
                                : notifications_ && notifications_->empty();
    if (!empty) {
        table->setBackgroundView(nullptr);
        return;
    }
    table->setBackgroundView(
        EmptyView::emptyBackground(table->bounds(), messages ? nullptr : ui::imageNamed("no_messages"),
                                   core::localized(messages ? "PRIVATE_MESSAGES_EMPTY" : "USER_NOTIFICATIONS_EMPTY")));
}

void OstraUserFeedViewController::scrollToBottom() {
    if (scrollBehaviour_ == ScrollBehaviour::None) return;
    // After reloadData the content size may still be that of the old rows; laying out first makes
    // it current.
    table->layoutIfNeeded();
    const double content = table->contentSize().height;
    const double height = table->bounds().height();
    // Content that fits needs no scroll. Otherwise the offset puts the last row at the lower edge:
    // content 900 high in a table 400 high gives 500.
    if (content <= height) return;
    const bool animated = scrollBehaviour_ == ScrollBehaviour::Animated;
    table->setContentOffset({0, content - height}, animated);
    lastBottomScrollAnimated_ = animated;
}

// ---- Messages ----

void OstraUserFeedViewController::send() {
    RL_ASSERT_MAIN_THREAD();
    // Refuses a second send while one is under way, so a double tap or a tap after Return cannot
    // post the text twice.
    if (sending_ || !user_ || !textField || textField->text().empty()) return;
    auto request = requestWithUrl(
        core::format("%@/%@", ostraAPIBase(), core::format("message/%llu/send/", user_->userId)));
    request->tag = kTagSend;
    request->isPost = true;
    request->setPostValue(textField->text(), "content");
    // Lets the answer be merged like that of a poll, with only what follows the newest message
    // held.
    if (auto newest = newestWithId()) request->setPostValue(newest->remoteId, "since_id");
    // Set before the start, so that a callback arriving during the start is not overwritten. From
    // here until the answer, failure or cancellation, fetchNewMessage does nothing.
    sending_ = true;
    startAsyncRequest(request);  // before the overlay: see fetchNewMessage
    showWVProgressHUD();
}

bool OstraUserFeedViewController::offersOlderMessages() const {
    if (!oldestId_) return false;
    // Older messages remain as long as the first one held is not the oldest the server named. With
    // oldestId_ 10 and a first id of 31 the row is offered; once the message with id 10 is in
    // front, it is not.
    return !messages_ || messages_->empty() || messages_->front()->remoteId != *oldestId_;
}

void OstraUserFeedViewController::loadOlderMessages() {
    RL_ASSERT_MAIN_THREAD();
    // before_id is taken from the first message, so at least one must be held.
    if (!offersOlderMessages() || !messages_ || messages_->empty() || !user_) return;
    // A repeated tap replaces the running request instead of fetching the same page twice.
    if (accessor()) accessor()->cancelRequestByTag(kTagOlderMessages);
    auto request = requestWithUrl(core::format(
        "%@/%@", ostraAPIBase(), core::format("message/%llu/?before_id=%llu", user_->userId, messages_->front()->remoteId)));
    request->tag = kTagOlderMessages;
    request->disableCache = true;
    startAsyncRequest(request);  // before the overlay: see fetchNewMessage
    showWVProgressHUD();
}

bool OstraUserFeedViewController::showsDate(size_t index) const {
    if (!messages_ || index >= messages_->size()) return false;
    // The first message always carries its date. After that, a date shows when exactly one of the
    // two neighbours has one, or when they lie more than kDateGap apart; two undated neighbours
    // show none. The cell and the row height both ask here and must get the same answer, or the
    // text would not fit its row.
    if (index == 0) return true;
    const auto& before = (*messages_)[index - 1]->date;
    const auto& date = (*messages_)[index]->date;
    if (!before || !date) return !before != !date;
    return date->timeIntervalSince1970() - before->timeIntervalSince1970() > OstraMessageCell::kDateGap;
}

// ---- Tabs ----

void OstraUserFeedViewController::changeToNotification() {
    RL_ASSERT_MAIN_THREAD();
    if (accessor()) {
        accessor()->cancelRequestByTag(kTagNotifications);
        accessor()->cancelRequestByTag(kTagNewMessages);
    }
    if (tab_ == Tab::Notifications) return;
    view()->endEditing(true);
    savedOffsets_[1] = table->contentOffset();
    tab_ = Tab::Notifications;
    renderTabs();
    reloadTable();
    // Slot 0 of savedOffsets_ holds the notification list's position and slot 1 that of the
    // messages. The offset is restored after reloadTable, when the table holds the notifications
    // again. A list already loaded is not asked for anew; only the first visit calls loadModel.
    if (notifications_)
        table->setContentOffset(savedOffsets_[0]);
    else
        loadModel();
}

void OstraUserFeedViewController::changeToPM() {
    RL_ASSERT_MAIN_THREAD();
    if (accessor()) {
        accessor()->cancelRequestByTag(kTagNotifications);
        accessor()->cancelRequestByTag(kTagNewMessages);
    }
    if (tab_ == Tab::PrivateMessages) return;
    view()->endEditing(true);
    savedOffsets_[0] = table->contentOffset();
    tab_ = Tab::PrivateMessages;
    renderTabs();
    reloadTable();
    // On a first visit there is nothing to scroll yet: the answer fills the list, and readMessages
    // asks for the scroll itself.
    if (!messages_) {
        loadModel();
        return;
    }
    fetchNewMessage();
    // The held messages are shown at once at their end, without waiting for the poll just started.
    // modelDidLoad is called by hand for this, and it clears the wish again so that the poll's
    // answer scrolls only if it brings something new.
    scrollBehaviour_ = ScrollBehaviour::Instant;
    modelDidLoad();
}

// ---- Table ----

int OstraUserFeedViewController::numberOfSectionsInTableView(ui::TableView&) {
    // The messages tab keeps the older-messages row in a section of its own, so that a row number
    // in section 1 is directly an index into messages_.
    return tab_ == Tab::PrivateMessages ? 2 : 1;
}

int OstraUserFeedViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (tab_ == Tab::PrivateMessages) {
        // This row exists even when nothing older is offered; it then shrinks from 47 to 20 points
        // and shows nothing.
        if (section == 0) return 1;
        return messages_ ? static_cast<int>(messages_->size()) : 0;
    }
    if (!notifications_) return 0;
    return static_cast<int>(notifications_->size()) + (moreNotifications_ ? 1 : 0);
}

std::shared_ptr<ui::TableViewCell> OstraUserFeedViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                    const ui::IndexPath& indexPath) {
    const size_t row = static_cast<size_t>(indexPath.row);
    if (tab_ == Tab::PrivateMessages) {
        if (indexPath.section == 0) {
            auto cell = tableView.dequeueReusableCellWithIdentifier("oldmessage");
            if (!cell) cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "oldmessage");
            cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
            if (offersOlderMessages()) {
                auto background = ui::ImageView::create();
                background->setImage(ui::imageNamed("old_message.png"));
                background->setContentMode(ui::ContentMode::Center);
                background->accessibilityLabel = "older messages";
                // Both branches must set the background, since the reused cell may still carry
                // that of the other state.
                cell->setBackgroundView(background);
            } else {
                cell->setBackgroundView(nullptr);
                cell->setBackgroundColor(gfx::Color::clear());
            }
            return cell;
        }
        auto cell = std::dynamic_pointer_cast<OstraMessageCell>(
            tableView.dequeueReusableCellWithIdentifier(OstraMessageCell::kReuseIdentifier));
        if (!cell) cell = OstraMessageCell::create();
        cell->setMessage((*messages_)[row], avatarUrl_);
        cell->showDate(showsDate(row));
        cell->userInfo = user_;
        cell->viewController = self();
        cell->setBackgroundColor(gfx::Color::clear());
        return cell;
    }
    // Rows exist on this tab only once notifications_ has a value, so it can be read here. The row
    // past the last notification is the one moreCell the screen holds, not a reused cell, so its
    // loading state survives scrolling and reloads.
    if (row >= notifications_->size()) return moreCell;
    return OstraNotificationCellFactory::renderCellForNotification((*notifications_)[row], tableView, self());
}

std::optional<double> OstraUserFeedViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                          const ui::IndexPath& indexPath) {
    const size_t row = static_cast<size_t>(indexPath.row);
    if (tab_ == Tab::PrivateMessages) {
        if (indexPath.section == 0) return offersOlderMessages() ? kUserFeedOlderRowOffered : kUserFeedOlderRowPlain;
        if (!messages_ || row >= messages_->size()) return 0.0;
        return OstraMessageCell::heightForMessage(*(*messages_)[row], showsDate(row));
    }
    if (!notifications_ || row >= notifications_->size()) return OstraMoreCell::height();
    const double height = OstraNotificationCellBase::heightForNotification(*(*notifications_)[row]);
    // The load-more row tucks under the last notification.
    return moreNotifications_ && row + 1 == notifications_->size() ? height - 10 : height;
}

void OstraUserFeedViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    const size_t row = static_cast<size_t>(indexPath.row);
    if (tab_ == Tab::PrivateMessages) {
        if (indexPath.section == 0) loadOlderMessages();
        return;
    }
    if (!notifications_) return;
    if (row >= notifications_->size()) {
        // Taps during loading are ignored; otherwise the same start offset would be asked for
        // again and its page appended twice.
        if (moreCell && !moreCell->isLoading()) moreCell->click();
        return;
    }
    NotificationTargets::open(*(*notifications_)[row], self());
    trackEvent("阅读消息", "旧", Json::object());
}

void OstraUserFeedViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // moreCell exists from viewDidLoad on, but is in the table only after its row has been asked
    // for. Until then scrolling and dragging do not concern it.
    if (tab_ == Tab::Notifications && moreCell && moreCell->superview()) moreCell->didScroll(scrollView);
}

void OstraUserFeedViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (tab_ == Tab::Notifications && moreCell && moreCell->superview()) moreCell->didEndDragging(scrollView);
}

// ---- Keyboard and input ----

bool OstraUserFeedViewController::growingTextViewShouldReturn(RLGrowingTextView&) {
    send();
    return true;
}

void OstraUserFeedViewController::hideKeyboard() {
    view()->endEditing(true);
    if (textField) textField->resignFirstResponder();
    // The transparent button over the table has to go with the keyboard, or it would keep catching
    // the taps meant for the rows.
    if (auto cover = view()->viewWithTag(kDismissButtonTag)) cover->removeFromSuperview();
}

void OstraUserFeedViewController::keyboardHeightChanged(double height, double duration) {
    (void)duration;
    const double screen = userFeedScreenHeight();
    auto frame = table->frame();
    // The list gives up the keyboard's height and the bar sits on its lower edge. On a screen 568
    // high with a keyboard of 216, the table gets 254 less kBarHeight.
    frame.size.height = screen - kUserFeedListInset - kBarHeight - height;
    table->setFrame(frame);
    auto bar = bottomBar->frame();
    bar.origin.y = frame.maxY();
    bottomBar->setFrame(bar);
    // scrollToBottom does nothing on None, so Instant is forced for this one call. The former
    // value is put back because an animated scroll may still be waiting for modelDidLoad.
    const auto previous = scrollBehaviour_;
    scrollBehaviour_ = ScrollBehaviour::Instant;
    scrollToBottom();
    scrollBehaviour_ = previous;
    // Height 0 means the keyboard is gone, and no cover is needed.
    if (height <= 0) return;
    auto cover = view()->viewWithTag(kDismissButtonTag);
    // The cover is found by its tag and made only once per showing; later height changes just fit
    // it to the table again.
    if (!cover) {
        auto button = ui::Button::create(table->frame());
        button->tag = kDismissButtonTag;
        button->accessibilityLabel = "hide keyboard";
        std::weak_ptr<OstraUserFeedViewController> weak = self();
        button->addAction(
            [weak](auto&&...) {
                if (auto s = weak.lock()) s->hideKeyboard();
            },
            ui::ControlEventTouchUpInside);
        view()->addSubview(button);
        cover = button;
    }
    cover->setFrame(table->frame());
}

void OstraUserFeedViewController::growingTextViewWillChangeHeight(RLGrowingTextView& input, double height) {
    // The field still has its old height here. Growing from 34 to 51 gives 17: the bar starts 17
    // higher and is 17 taller, so its lower edge stays put, and the table loses the same 17.
    // Shrinking gives a negative value and reverses all of it.
    const double diff = height - input.frame().height();
    auto bar = bottomBar->frame();
    bar.origin.y -= diff;
    bar.size.height += diff;
    bottomBar->setFrame(bar);
    auto frame = table->frame();
    frame.size.height -= diff;
    table->setFrame(frame);
    if (auto cover = view()->viewWithTag(kDismissButtonTag)) cover->setFrame(frame);
    scrollToBottom();
}

// ---- Leaving ----

void OstraUserFeedViewController::vBack() {
    RL_ASSERT_MAIN_THREAD();
    auto model = OstraModel::sharedInstance();
    if (user_ && model->localCache) {
        // An empty conversation is not written, so it does not replace stored history. The oldest
        // id is written either way, as null when unknown, so that the next visit does not offer
        // older messages on the strength of an outdated id.
        if (messages_ && !messages_->empty()) model->localCache->setMessages<OstraMessage>(*messages_, user_->userId);
        model->localCache->setOldestMessageId(oldestId_ ? Json(*oldestId_) : Json(nullptr), user_->userId);
    }
    OstraViewControllerBase::vBack();
}
