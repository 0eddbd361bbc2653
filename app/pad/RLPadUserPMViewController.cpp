/*
 * Shows a private conversation with one user as a table of dates and chat bubbles above a growing
 * text input. Stored messages come first from the local cache. Polls, sends and requests for older
 * messages then go through one request method, and each successful answer replaces the whole row
 * list and queues a refresh on the main loop. That refresh reloads the table, scrolls as sbehavior
 * asks and starts the poll timer, which stops when the screen disappears. The sending and
 * fetchingOlder flags hold polls back, and the newest messages go back to the cache on leaving.
 */
#include "app/pad/RLPadUserPMViewController.h"

#include <algorithm>
#include <cmath>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadUserDetailsTitleView.h"
#include "app/pad/RLPadUserViewController.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Timer.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

// Bubbles span x 71 to 515 (71 + 444). An own avatar sits left of that, from 24 to 64, and the
// partner's right of it, from 526 to 566, so moving one of these numbers can make them overlap.
constexpr double kBubbleX = 71;
// Cancels the 8 points by which create() insets the drawn box: -8 + 8 puts the first box's top
// edge at the row's top.
constexpr double kBubbleY = -8;
constexpr double kBubbleWidth = 444;
constexpr double kBubbleMinHeight = 66;
// The bubble width less 12 points on each side: 444 - 24 = 420. The label is made this wide and
// textHeight measures at it, so both change together.
constexpr double kBubbleTextWidth = 420;
constexpr double kPartnerAvatarX = 526;
constexpr double kOwnAvatarX = 24;
constexpr double kPMAvatarSize = 40;
constexpr double kPMRowWidth = 600;
// The empty conversation's note: as far under the title as a phone list's empty note.
constexpr double kEmptyNoteTop = 100;
// Reuse identifier only: no nib is registered for it here, and cellForRowAtIndexPath makes the
// cell itself when the table has none to reuse.
constexpr const char* kShowOlderCell = "RLPadUserPMShowOlderCell";
const gfx::Color kPMOwnText = gfx::Color::fromBytes(92, 92, 92);
const gfx::Color kPMPlaceholderText = gfx::Color::fromBytes(153, 153, 153);

// Gives 0 when nobody is signed in. A message with any other sender id then counts as the
// partner's, in its colour as well as in the side of its avatar.
uint64_t signedInId() {
    auto me = OstraModel::sharedInstance()->currentUserInfo();
    return me ? me->userId : 0;
}

// Height of the text when wrapped as the bubble's label wraps it: same font size, width and line
// break mode. If the label in create() changes and this does not, text is cut off or bubbles get
// too tall. Rounding up keeps a fraction of a point from clipping the last line.
double textHeight(const std::string& text) {
    const auto size = gfx::TextMeasurer::current().sizeOfText(text, *gfx::Font::systemFontOfSize(16),
                                                              {kBubbleTextWidth, 0}, gfx::LineBreakMode::WordWrap, 0);
    return std::ceil(size.height);
}

// Flattens a row to its messages: one for a single message, several for a group, none for a date
// row or a message row without its message. Entries of a group may still be null, so callers check
// each one.
std::vector<std::shared_ptr<OstraMessage>> messagesOf(const OstraMessageRow& row) {
    if (row.kind == OstraMessageRow::Kind::Message && row.message) return {row.message};
    if (row.kind == OstraMessageRow::Kind::Group) return row.group;
    return {};
}

// Rows again from stored messages, as a fresh answer would group them.
std::vector<OstraMessageRow> rowsOfHistory(const std::vector<std::shared_ptr<OstraMessage>>& messages) {
    // Each message is put back into JSON so that groupArr does the grouping here too, and cached
    // rows need no second set of grouping rules. The keys, including the spelling "has_readed",
    // have to stay as they are for that.
    Json items = Json::array();
    for (const auto& m : messages) {
        if (!m) continue;
        Json item{{"content", m->content}, {"sender_id", m->senderId}, {"id", m->remoteId}, {"has_readed", m->read}};
        // A message without a date goes in without the key instead of with an invented time.
        if (m->date) item["date_added"] = m->date->timeIntervalSince1970();
        items.push_back(std::move(item));
    }
    return OstraMessage::groupArr(items, true);
}

}  // namespace

// ---- Bubbles ----

std::shared_ptr<RLPadUserPMBubbleView> RLPadUserPMBubbleView::create(const ui::Rect& frame, const std::string& text,
                                                                     bool fromPartner) {
    // Insets, for a text 60 points high: the bubble is 60 + 32 = 92, the box 92 - 12 = 80 and the
    // label 80 - 16 = 64, which leaves 4 points to spare. Whoever changes an inset here has to
    // change the 32 in adjustBubbleSizeWithMessage as well.
    auto bubble = std::make_shared<RLPadUserPMBubbleView>(frame);
    bubble->fromPartner = fromPartner;
    // The rectangle reaches 8 points above its row and overlaps the next
    // bubble of a group: the drawn box sits inside it.
    auto box = ui::View::create(ui::Rect(0, 8, frame.width(), frame.height() - 12));
    box->setBackgroundColor(gfx::Color::fromBytes(251, 247, 237));
    box->layer()->cornerRadius = 8;
    box->layer()->borderWidth = 1;
    box->layer()->borderColor = fromPartner ? gfx::Color::fromBytes(74, 189, 204) : gfx::Color::fromBytes(201, 201, 201);
    bubble->addSubview(box);
    bubble->label = ui::Label::create(ui::Rect(12, 8, kBubbleTextWidth, box->bounds().height() - 16));
    bubble->label->setFont(gfx::Font::systemFontOfSize(16));
    bubble->label->numberOfLines = 0;
    bubble->label->lineBreakMode = gfx::LineBreakMode::WordWrap;
    bubble->label->textColor = fromPartner ? gfx::Color::fromBytes(74, 189, 204) : kPMOwnText;
    bubble->label->setText(text);
    box->addSubview(bubble->label);
    return bubble;
}

void RLPadUserPMDateCell::registerNib() {
    // Makes repeated calls harmless: each screen that loads calls this again, and only the first
    // call registers the builder.
    if (ui::Nib::exists(kClassName)) return;
    ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = std::make_shared<RLPadUserPMDateCell>(ui::TableViewCellStyle::Default, kClassName);
        cell->setFrame({0, 0, kPMRowWidth, RLPadUserPMCell::kDateHeight});
        auto label = ui::Label::create(ui::Rect(0, 2, kPMRowWidth, 19));
        label->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
        label->setFont(gfx::Font::systemFontOfSize(12));
        label->textColor = gfx::Color::gray();
        label->textAlignment = gfx::TextAlignment::Center;
        cell->contentView()->addSubview(label);
        // dateLabel is a weak reference; the content view, which received the label just before,
        // is what keeps it alive.
        cell->dateLabel = label;
        cell->awakeFromNib();
        cell->setBackgroundColor(gfx::Color::clear());
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        return {ui::Value(cell)};
    });
}

void RLPadUserPMCell::registerNib() {
    if (ui::Nib::exists(kClassName)) return;
    ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = std::make_shared<RLPadUserPMCell>(ui::TableViewCellStyle::Default, kClassName);
        // The 80 is only a starting height. The table takes the real one from heightWithData, and
        // setMessage places the bubbles from the text.
        cell->setFrame({0, 0, kPMRowWidth, 80});
        auto avatar = ui::Button::create(ui::Rect(kOwnAvatarX, 0, kPMAvatarSize, kPMAvatarSize));
        avatar->accessibilityLabel = "avatar";
        avatar->layer()->cornerRadius = kPMAvatarSize / 2;
        avatar->setClipsToBounds(true);
        // A photo of any size fills the round avatar, scaled, not shown at its own size.
        avatar->imageView()->setContentMode(ui::ContentMode::ScaleAspectFill);
        avatar->imageView()->setClipsToBounds(true);
        cell->contentView()->addSubview(avatar);
        // Weak as well: the button lives as long as the content view holds it. setMessage
        // therefore locks it and stops early if it is gone.
        cell->imgAvatar = avatar;
        cell->awakeFromNib();
        avatar->addTarget(std::static_pointer_cast<RLPadUserPMCell>(cell), &RLPadUserPMCell::onAvator,
                          ui::ControlEventTouchUpInside);
        cell->setBackgroundColor(gfx::Color::clear());
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        return {ui::Value(cell)};
    });
}

// The bubble's rectangle for a message standing first in its row; setMessage shifts it down for
// later ones. Short texts get the minimum: a text 20 high would need 52 and gets 66, while one 60
// high gets 92.
ui::Rect RLPadUserPMCell::adjustBubbleSizeWithMessage(const OstraMessage& message) {
    return ui::Rect(kBubbleX, kBubbleY, kBubbleWidth, std::max(kBubbleMinHeight, textHeight(message.content) + 32));
}

// Row height of a group. Every bubble but the last counts 4.5 points less than its height, the
// same step setMessage uses, and the last counts 8 more. Two bubbles of 66 give 61.5 + 74 = 135.5.
// Their drawn boxes run from 0 to 54 and from 61.5 to 115.5, so 7.5 points show between them.
double RLPadUserPMCell::adjustBubbleHeightWithMessages(const std::vector<std::shared_ptr<OstraMessage>>& messages) {
    double height = 0;
    for (size_t i = 0; i < messages.size(); ++i) {
        if (!messages[i]) continue;
        const double bubble = adjustBubbleSizeWithMessage(*messages[i]).height();
        height += i + 1 == messages.size() ? bubble + 8 : bubble - 4.5;
    }
    return height;
}

// Has to agree with what setMessage draws, because the table asks for the height apart from the
// cell. A single short message gives 66 + 8 = 74, the same as a group of one; a message row
// without its message takes no space.
double RLPadUserPMCell::heightWithData(const OstraMessageRow& row) {
    switch (row.kind) {
    case OstraMessageRow::Kind::Date:
        return kDateHeight;
    case OstraMessageRow::Kind::Message:
        return row.message ? adjustBubbleSizeWithMessage(*row.message).height() + 8 : 0;
    case OstraMessageRow::Kind::Group:
        return adjustBubbleHeightWithMessages(row.group);
    }
    return 0;
}

// Finds the bubbles by type among the content view's children, so the avatar button is left out.
// The result is a copy, which lets setMessage remove views from the parent while looping over it.
std::vector<std::shared_ptr<RLPadUserPMBubbleView>> RLPadUserPMCell::bubbles() {
    std::vector<std::shared_ptr<RLPadUserPMBubbleView>> out;
    for (const auto& sub : contentView()->subviews())
        if (auto bubble = std::dynamic_pointer_cast<RLPadUserPMBubbleView>(sub)) out.push_back(bubble);
    return out;
}

// Fills a cell that may have shown another row before: the old bubbles go first, then new ones are
// stacked downwards and the avatar is placed beside the first. Every property that depends on the
// row is set again here, since a reused cell keeps the old values.
void RLPadUserPMCell::setMessage(const OstraMessageRow& row, const std::string& partnerAvatar) {
    message = row;
    avatorUrl = partnerAvatar;
    for (const auto& bubble : bubbles()) bubble->removeFromSuperview();
    bubbleMsg = nullptr;
    const auto messages = messagesOf(row);
    const uint64_t me = signedInId();
    double offset = 0;
    std::shared_ptr<RLPadUserPMBubbleView> first;
    for (size_t i = 0; i < messages.size(); ++i) {
        const auto& m = messages[i];
        if (!m) continue;
        auto rect = adjustBubbleSizeWithMessage(*m);
        rect.origin.y += offset;
        auto bubble = RLPadUserPMBubbleView::create(rect, m->content, m->senderId != me);
        // Index 0 puts the bubble before the avatar and the earlier bubbles in the child order, so
        // where rectangles overlap the earlier views stay in front. It also means bubbles() lists
        // a group from last to first.
        contentView()->insertSubview(bubble, 0);
        if (!first) first = bubble;
        // Set for rows of exactly one message; for a group it stays null.
        if (messages.size() == 1) bubbleMsg = bubble;
        // The next bubble starts 4.5 points before this one ends. With 66-point bubbles the second
        // sits at -8 + 61.5 = 53.5.
        offset += rect.height() - 4.5;
    }
    auto avatar = imgAvatar.lock();
    if (!avatar) return;
    avatar->setHidden(!first);
    if (!first) return;
    // The first message decides the side for the whole row, while each bubble takes its colour
    // from its own sender.
    const bool partner = messages.front() && messages.front()->senderId != me;
    const auto placeholder = ui::imageNamed("avatar_placeholder.png");
    std::string url = partnerAvatar;
    if (!partner)
        if (auto own = OstraModel::sharedInstance()->currentUserInfo(); own && own->avatar_m)
            url = own->avatar_m->absoluteString();
    if (!partner && !OstraModel::sharedInstance()->currentUserInfo()) url.clear();
    // Set before any request starts, so a reused cell does not go on showing the previous person's
    // picture while the new one loads or if it fails.
    avatar->setImage(placeholder);
    if (auto image = avatar->imageView()) {
        if (url.empty()) {
            // With no address to load, a request left from the cell's earlier row has to be
            // stopped, or its picture would arrive on this one.
            ZQNetworking::cancelImageRequestOperation(image);
        } else {
            // The button's own picture, so a change of its state keeps it and its layout sizes it.
            std::weak_ptr<ui::Button> weakAvatar = avatar;
            ZQNetworking::setImageWithURL(image, url, placeholder,
                                          [weakAvatar](const auto&, const auto&, ZQNetworking::ImagePtr loaded) {
                                              if (auto shown = weakAvatar.lock(); shown && loaded) shown->setImage(loaded);
                                          });
        }
    }
    auto frame = avatar->frame();
    frame.origin.x = partner ? kPartnerAvatarX : kOwnAvatarX;
    // Centres the avatar on the first bubble's rectangle. A 66-point bubble at y -8 has its centre
    // at 25, so the 40-point avatar starts at 5.
    frame.origin.y = first->center().y - frame.height() / 2;
    avatar->setFrame(frame);
    // Only the partner's avatar takes taps. onAvator checks the sender again and does nothing for
    // the signed-in user's own messages.
    avatar->userInteractionEnabled = partner;
}

// Reaches the screen through the view controller given to the cell in cellForRowAtIndexPath;
// without it, or inside another kind of screen, a tap does nothing.
void RLPadUserPMCell::onAvator() {
    if (!message) return;
    const auto messages = messagesOf(*message);
    if (messages.empty() || !messages.front() || messages.front()->senderId == signedInId()) return;
    if (auto screen = std::dynamic_pointer_cast<RLPadUserPMViewController>(viewController())) screen->onUser();
}

// ---- Screen ----

std::string RLPadUserPMViewController::storyboardName() { return pad::kMainStoryboard; }

void RLPadUserPMViewController::loadView() {
    // The base class goes first: view() and table() are both used right below.
    RLLoadMoreTableViewController::loadView();
    auto root = view();
    root->setBackgroundColor(padlayout::kPanelBackground);
    const auto bounds = root->bounds();
    auto title = RLPadUserDetailsTitleView::create(bounds.width());
    // The title view is held by this screen's own view, so a strong reference in its callbacks
    // would close a cycle and the screen would never be freed.
    std::weak_ptr<RLPadUserPMViewController> weak = sharedAs<RLPadUserPMViewController>();
    title->onClose = [weak] {
        if (auto self = weak.lock()) self->onDismiss();
    };
    title->onBack = [weak] {
        if (auto self = weak.lock()) self->onPop();
    };
    root->addSubview(title);
    titleView = title;
    if (auto t = table()) {
        // The list takes what the title and the bottom bar leave. Later changes to its height come
        // from layoutBottom and growingTextViewDidChangeHeight, which keep its lower edge on the
        // bar's top.
        t->setFrame(ui::Rect(0, RLPadUserDetailsTitleView::kHeight, bounds.width(),
                             bounds.height() - RLPadUserDetailsTitleView::kHeight - kBottomBarHeight));
        t->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        t->setBackgroundColor(padlayout::kPanelBackground);
        t->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    }
    // Over the list, which is empty while it shows.
    auto note = ui::Label::create(ui::Rect(20, RLPadUserDetailsTitleView::kHeight + kEmptyNoteTop, bounds.width() - 40, 40));
    note->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    note->numberOfLines = 0;
    note->textAlignment = gfx::TextAlignment::Center;
    note->textColor = gfx::Color::gray();
    note->setText(core::localized("PRIVATE_MESSAGES_EMPTY"));
    // Hidden until updateUI knows better: an empty list before the first answer does not yet mean
    // an empty conversation.
    note->setHidden(true);
    root->addSubview(note);
    emptyNote = note;
    auto bar = ui::View::create(ui::Rect(0, bounds.height() - kBottomBarHeight, bounds.width(), kBottomBarHeight));
    bar->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin;
    bar->setBackgroundColor(gfx::Color::white());
    root->addSubview(bar);
    bottomBar = bar;
    // The width leaves room for the send button. In a view 600 wide the input runs from 12 to 516
    // and the button from 524 to 588, with 8 points between them and 12 at the right edge.
    auto input = RLGrowingTextView::create(ui::Rect(12, 10, bounds.width() - 96, 40));
    input->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    input->layer()->borderWidth = 1;
    input->layer()->borderColor = gfx::Color::fromBytes(201, 201, 201);
    input->layer()->cornerRadius = 4;
    input->accessibilityLabel = "message";
    bar->addSubview(input);
    txtMessage = input;
    auto send = ui::Button::create(ui::Rect(bounds.width() - 76, 12, 64, 36));
    send->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    send->setTitle(core::localized("SEND"));
    send->setTitleColor(gfx::Color::white());
    send->setBackgroundColor(padlayout::kAccent);
    send->layer()->cornerRadius = 4;
    // The input starts out empty; growingTextViewDidChange enables the button once there is text.
    send->setEnabled(false);
    bar->addSubview(send);
    btnSend = send;
}

void RLPadUserPMViewController::viewDidLoad() {
    // Both nibs are registered before registerTableView ties their cells to the table.
    RLPadUserPMCell::registerNib();
    RLPadUserPMDateCell::registerNib();
    RLLoadMoreTableViewController::viewDidLoad();
    if (auto t = table()) {
        RLTableViewCell::registerTableView<RLPadUserPMCell>(t);
        RLTableViewCell::registerTableView<RLPadUserPMDateCell>(t);
    }
    if (auto input = txtMessage.lock()) {
        input->setBackgroundColor(gfx::Color::clear());
        input->delegate = std::static_pointer_cast<RLGrowingTextViewDelegate>(sharedAs<RLPadUserPMViewController>());
        input->setMaxNumberOfLines(2);
        input->setFont(gfx::Font::systemFontOfSize(16));
        input->setTextColor(kPMOwnText);
    }
    if (auto send = btnSend.lock())
        send->addTarget(sharedAs<RLPadUserPMViewController>(), &RLPadUserPMViewController::sendMessage,
                        ui::ControlEventTouchUpInside);
}

void RLPadUserPMViewController::viewWillAppear(bool animated) {
    RLLoadMoreTableViewController::viewWillAppear(animated);
    registerKeyboard();
}

RLPadUserPMViewController::~RLPadUserPMViewController() {
    // A repeating timer could otherwise go on firing after the screen is gone; its callback holds
    // the screen weakly and would find nothing.
    if (timer) timer->invalidate();
}

void RLPadUserPMViewController::viewDidAppear(bool animated) {
    RLLoadMoreTableViewController::viewDidAppear(animated);
    // Back makes sense only when the screen sits in a navigation stack of its own, the one onPop
    // acts on.
    if (auto title = titleView.lock()) title->setBackButtonHidden(!insideNavigation());
    updateUITitleView();
    // Set on every appearance. The next refresh clears it and gives the input the focus once, so
    // later polls do not bring the keyboard up again.
    isFirstShow = true;
}

void RLPadUserPMViewController::viewWillDisappear(bool animated) {
    if (isViewLoaded()) view()->endEditing(true);
    saveHistory();
    RLLoadMoreTableViewController::viewWillDisappear(animated);
}

void RLPadUserPMViewController::viewDidDisappear(bool animated) {
    stopTimer();
    // Saved a second time, now with the timer stopped, so messages that arrived while the screen
    // was moving away are kept too.
    saveHistory();
    RLLoadMoreTableViewController::viewDidDisappear(animated);
}

// Stores messages and the oldest id under the partner's user id. A partner without an id (0) has
// no place of their own in the cache, so nothing is written.
void RLPadUserPMViewController::saveHistory() {
    auto cache = OstraModel::sharedInstance()->localCache;
    if (!cache || !userChatTo || userChatTo->userId == 0) return;
    const auto keep = messagesToKeep();
    // An empty conversation keeps what was stored.
    if (!keep.empty()) cache->setMessages<OstraMessage>(keep, userChatTo->userId);
    if (oldestId) cache->setOldestMessageId(Json(*oldestId), userChatTo->userId);
}

// The last kMessageHistoryShown messages in list order, date rows left out. The limit counts
// messages, not rows, so a group may be cut: with 3 messages over the limit the first 3 go, even
// if they belong to a group of 5.
std::vector<std::shared_ptr<OstraMessage>> RLPadUserPMViewController::messagesToKeep() const {
    std::vector<std::shared_ptr<OstraMessage>> all;
    for (const auto& row : arrChatMessages)
        for (auto& m : messagesOf(row))
            if (m) all.push_back(m);
    if (all.size() > OstraLocalCache::kMessageHistoryShown)
        all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(OstraLocalCache::kMessageHistoryShown));
    return all;
}

// Only a stack that holds the screen itself counts: the user page that holds
// the pane may sit in a stack of its own, which is not the pane's to pop.
std::shared_ptr<ui::NavigationController> RLPadUserPMViewController::ownNavigation() const {
    return std::dynamic_pointer_cast<ui::NavigationController>(parentViewController());
}

bool RLPadUserPMViewController::insideNavigation() const { return ownNavigation() != nullptr; }

// The controller that hosts the pane. Inside a navigation stack the direct parent is the stack, so
// the host is one step further up.
std::shared_ptr<ui::ViewController> RLPadUserPMViewController::parentUserViewController() const {
    if (auto nav = ownNavigation()) return nav->parentViewController();
    return parentViewController();
}

void RLPadUserPMViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    RLLoadMoreTableViewController::loadData();
    if (!userChatTo) userChatTo = std::make_shared<OstraUserInfo>();
    // An id without a name means the user was passed in unloaded. The user is loaded first,
    // because the title needs the name, and the messages follow from the success callback.
    if (userChatTo->userName.empty() && userChatTo->userId != 0) {
        showLoadingIndicator();
        std::weak_ptr<RLPadUserPMViewController> weak = sharedAs<RLPadUserPMViewController>();
        userChatTo->loadModelWithBlock(
            [weak] {
                if (auto self = weak.lock()) {
                    self->hideLoadingIndicator();
                    self->updateUITitleView();
                    self->fetchLocalCacheMsg();
                }
            },
            [weak] {
                if (auto self = weak.lock()) self->hideLoadingIndicator();
            });
        return;
    }
    fetchLocalCacheMsg();
}

// Shows the stored conversation if there is one. Outside a navigation stack that is enough for
// now: the refresh starts the timer, and its first poll asks for newer messages. With no history,
// or inside a stack, the server is asked at once.
void RLPadUserPMViewController::fetchLocalCacheMsg() {
    bool history = false;
    if (auto cache = OstraModel::sharedInstance()->localCache; cache && userChatTo) {
        if (auto stored = cache->messageHistoryWithUserId<OstraMessage>(userChatTo->userId)) {
            arrChatMessages = rowsOfHistory(*stored);
            history = !arrChatMessages.empty();
            // Stored rows appear already at the bottom, without a visible scroll through them.
            if (history) sbehavior = ScrollBehaviour::Instant;
        }
        const Json oldest = cache->oldestMessageIdWithUserId(userChatTo->userId);
        // Any other kind of value, such as null for nothing stored, leaves oldestId as it was.
        if (oldest.is_number_unsigned() || oldest.is_number_integer()) oldestId = oldest.get<uint64_t>();
    }
    if (!history || insideNavigation())
        fetchNewMessage();
    else
        prepareForUpdateUI();
}

// The id a row stands for in requests: the message's own, or that of the last message in a group.
// Date rows have none and give 0, which callers treat as no id.
uint64_t RLPadUserPMViewController::remoteIdOf(const OstraMessageRow& row) {
    if (row.kind == OstraMessageRow::Kind::Message) return row.message ? row.message->remoteId : 0;
    if (row.kind == OstraMessageRow::Kind::Group && !row.group.empty() && row.group.back())
        return row.group.back()->remoteId;
    return 0;
}

// Walks back from the end and passes over rows without an id. An empty list gives 0, which goes
// out as since_id.
uint64_t RLPadUserPMViewController::newestRemoteId() const {
    for (auto it = arrChatMessages.rbegin(); it != arrChatMessages.rend(); ++it)
        if (uint64_t id = remoteIdOf(*it); id != 0) return id;
    return 0;
}

void RLPadUserPMViewController::fetchNewMessage() {
    // Each answer replaces the whole list, so a poll running beside a send or an older page could
    // overwrite what the other one brought. A skipped poll is not made up for; the next timer tick
    // tries again.
    if (sending || fetchingOlder || !userChatTo || userChatTo->userId == 0) return;
    sbehavior = ScrollBehaviour::Animated;
    startAsyncRequestWithParam(Json{{"user_id", userChatTo->userId}, {"since_id", newestRemoteId()}});
}

void RLPadUserPMViewController::fetchOlderMsg() {
    // The request is anchored on the row at index 1, so at least two rows are needed. A date row
    // at index 0 would have no id to offer.
    if (arrChatMessages.size() < 2 || !userChatTo) return;
    showLoadingIndicator();
    // Polls wait until the older page is in; the timer itself keeps going.
    fetchingOlder = true;
    startAsyncRequestWithParam(Json{{"user_id", userChatTo->userId}, {"before_id", remoteIdOf(arrChatMessages[1])}});
}

void RLPadUserPMViewController::sendMessage() {
    auto input = txtMessage.lock();
    // Return in the input gets here without passing the send button, so the empty text and the
    // send already under way are checked here and not left to the button's state.
    if (sending || !input || input->text().empty() || !userChatTo) return;
    sending = true;
    showLoadingIndicator();
    sbehavior = ScrollBehaviour::Animated;
    // since_id goes along with the text, as it does in a poll.
    startAsyncRequestWithParam(Json{{"since_id", newestRemoteId()},
                                    {"content", input->text()},
                                    {"isSend", true},
                                    {"user_id", userChatTo->userId}});
}

// The single way out for all three kinds of request. The kind is read from the parameters, a send
// first, then before_id, with everything else a poll. It travels with the callbacks so that each
// answer clears only its own flag. An answer that comes after the screen is gone is dropped.
void RLPadUserPMViewController::startAsyncRequestWithParam(const Json& param) {
    const Purpose purpose = OstraMessage::isSend(param) ? Purpose::Send
                            : param.contains("before_id") ? Purpose::Older
                                                          : Purpose::Poll;
    std::weak_ptr<RLPadUserPMViewController> weak = sharedAs<RLPadUserPMViewController>();
    OstraMessage::message(
        param, arrChatMessages,
        [weak, purpose](const OstraMessage::Result& result) {
            if (auto self = weak.lock()) self->applyAnswer(purpose, result);
        },
        [weak, purpose](const std::string& message, const std::optional<core::Error>& error) {
            if (auto self = weak.lock()) self->applyFailure(purpose, message, error);
        });
}

void RLPadUserPMViewController::applyAnswer(Purpose purpose, const OstraMessage::Result& result) {
    // An integer sets the oldest id and null or "<null>" clears it; any other value leaves it
    // alone.
    if (result.oldest_id.is_number_unsigned() || result.oldest_id.is_number_integer())
        oldestId = result.oldest_id.get<uint64_t>();
    else if (result.oldest_id.is_null() || result.oldest_id == "<null>")
        oldestId.reset();
    if (purpose == Purpose::Send) {
        // Only the send's own answer empties the input: a poll must not wipe a draft.
        if (auto input = txtMessage.lock()) input->setText("");
        if (auto send = btnSend.lock()) send->setEnabled(false);
        sending = false;
    } else if (result.sender.is_object()) {
        if (const Json* avatar = core::field(result.sender, "avatar_m"); avatar && avatar->is_string())
            avatarUrl = avatar->get<std::string>();
    }
    if (purpose == Purpose::Older) fetchingOlder = false;
    answered = true;
    // The answer has the last word on scrolling and overrides what the request had set. Without
    // this a poll that brought nothing to scroll to would still pull the reader down.
    sbehavior = result.scroll ? ScrollBehaviour::Animated : ScrollBehaviour::Keep;
    arrChatMessages = result.messages;
    prepareForUpdateUI();
}

// The flags are cleared here just as on success; one left set would block every later poll. The
// input keeps its text after a failed send, so it can be sent again.
void RLPadUserPMViewController::applyFailure(Purpose purpose, const std::string& message,
                                             const std::optional<core::Error>& error) {
    if (purpose == Purpose::Send) sending = false;
    if (purpose == Purpose::Older) fetchingOlder = false;
    updateUIWithError(error ? &*error : nullptr, message);
}

// Takes two turns of the main loop: the first gives the input the focus if the screen has just
// appeared, the second refreshes. Both hold the screen weakly, as it may go away in between.
void RLPadUserPMViewController::prepareForUpdateUI() {
    std::weak_ptr<RLPadUserPMViewController> weak = sharedAs<RLPadUserPMViewController>();
    core::dispatchMain([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->isFirstShow) {
            self->isFirstShow = false;
            if (auto input = self->txtMessage.lock()) input->becomeFirstResponder();
        }
        core::dispatchMain([weak] {
            if (auto again = weak.lock()) again->updateUI();
        });
    });
}

void RLPadUserPMViewController::updateUI() {
    RLLoadMoreTableViewController::updateUI();
    if (!isViewLoaded()) return;
    // Reloaded before scrolling, since scrollToBottom measures the new content.
    if (auto t = table()) t->reloadData();
    // The note needs both an answer from the server and an empty list.
    if (auto note = emptyNote.lock()) note->setHidden(!answered || !arrChatMessages.empty());
    if (sbehavior != ScrollBehaviour::Keep) {
        scrollToBottom(sbehavior == ScrollBehaviour::Animated);
        // A scroll request is used up by one refresh; without the reset the next one would move
        // the list again.
        sbehavior = ScrollBehaviour::Keep;
    }
    startTimerIfNeeded();
    updateUITitleView();
}

void RLPadUserPMViewController::startTimerIfNeeded() {
    // Called on every refresh, so a running timer is left alone instead of a second one being
    // added.
    if (timer && timer->isValid()) return;
    // A refresh that lands after the screen left (an answer, a queued turn) starts no polling.
    if (!isViewLoaded() || !view()->window()) return;
    std::weak_ptr<RLPadUserPMViewController> weak = sharedAs<RLPadUserPMViewController>();
    timer = core::Timer::scheduled(kPollSeconds, true, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->fetchNewMessage();
    });
}

void RLPadUserPMViewController::stopTimer() {
    if (timer) timer->invalidate();
    timer = nullptr;
}

void RLPadUserPMViewController::updateUITitleView() {
    auto title = titleView.lock();
    if (!title) return;
    title->setHidden(!userChatTo);
    title->setTitle(core::format(core::localized("PAD_USER_PM_TITLE"), userChatTo ? userChatTo->userName : ""));
    title->updateUI();
}

// Does nothing while sbehavior is Keep, whatever the argument says, so a caller that wants the
// scroll has to set it first, as keyboardDidShow does.
void RLPadUserPMViewController::scrollToBottom(bool animated) {
    if (sbehavior == ScrollBehaviour::Keep) return;
    auto t = table();
    if (!t) return;
    // Brings the content height up to date after a reload. Content of 900 in a list 600 high then
    // scrolls to 300; content that fits is left where it is.
    t->layoutIfNeeded();
    const double overflow = t->contentSize().height - t->bounds().height();
    if (overflow > 0) t->setContentOffset({0, overflow}, animated);
}

bool RLPadUserPMViewController::needshowOlderMessageCell() const {
    if (!oldestId) return false;
    if (arrChatMessages.empty()) return true;
    if (arrChatMessages.size() < 2) return false;
    const uint64_t id = remoteIdOf(arrChatMessages[1]);
    // Row 1 stands for the oldest message shown. With oldestId 40, a single message with id 57
    // there means more can be read, and id 40 means the start is reached. A row without an id
    // offers nothing.
    return id != 0 && id != *oldestId;
}

void RLPadUserPMViewController::onDismiss() {
    if (auto panelHost = std::dynamic_pointer_cast<RLViewController>(parentUserViewController()))
        panelHost->hideLeftPanel();
}

void RLPadUserPMViewController::onPop() {
    if (auto nav = ownNavigation()) nav->popViewControllerAnimated(true);
}

void RLPadUserPMViewController::onUser() {
    if (!userChatTo) return;
    auto page = std::dynamic_pointer_cast<RLPadUserViewController>(parentUserViewController());
    // The page behind the pane already shows this user, so opening it again would only stack a
    // copy.
    if (page && page->user && page->user->userId == userChatTo->userId) return;
    performSegueWithIdentifier(pad::kSegueToUser, ui::Value(userChatTo));
}

// Opening a user is left to the hosting page, so the new page does not open inside the pane. Other
// segues, and this one when there is no parent, take the base class's way.
void RLPadUserPMViewController::performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) {
    if (identifier == pad::kSegueToUser)
        if (auto page = parentUserViewController()) {
            page->performSegueWithIdentifier(identifier, sender);
            return;
        }
    RLLoadMoreTableViewController::performSegueWithIdentifier(identifier, sender);
}

// ---- Table ----

int RLPadUserPMViewController::numberOfRowsInSection(ui::TableView&, int section) {
    // Section 0 is the "show older" row and is always there; it is hidden by a height of 0, so the
    // row count does not depend on whether older messages exist.
    return section == 0 ? 1 : static_cast<int>(arrChatMessages.size());
}

std::shared_ptr<ui::TableViewCell> RLPadUserPMViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = table.dequeueReusableCellWithIdentifier(kShowOlderCell);
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kShowOlderCell);
        const bool shown = needshowOlderMessageCell();
        cell->textLabel()->setText(shown ? core::localized("PAD_USER_PM_SHOW_OLDER") : std::string());
        cell->textLabel()->setFont(gfx::Font::systemFontOfSize(12));
        cell->textLabel()->textAlignment = gfx::TextAlignment::Center;
        // Goes with the height of 0 in heightForRowAtIndexPath. Both ask needshowOlderMessageCell
        // and have to keep agreeing, or an empty gap or a squeezed label would show.
        cell->setHidden(!shown);
        cell->setBackgroundColor(gfx::Color::clear());
        return cell;
    }
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= arrChatMessages.size()) return nullptr;
    const auto& row = arrChatMessages[static_cast<size_t>(indexPath.row)];
    if (row.kind == OstraMessageRow::Kind::Date) {
        auto cell = std::dynamic_pointer_cast<RLPadUserPMDateCell>(
            table.dequeueReusableCellWithIdentifier(RLPadUserPMDateCell::kClassName));
        if (!cell) return nullptr;
        if (auto label = cell->dateLabel.lock())
            label->setText(OstraModel::sharedInstance()->stringFromDate(row.date).value_or(""));
        return cell;
    }
    auto cell =
        std::dynamic_pointer_cast<RLPadUserPMCell>(table.dequeueReusableCellWithIdentifier(RLPadUserPMCell::kClassName));
    if (!cell) return nullptr;
    // onAvator finds the screen through this; without it a tap on the avatar leads nowhere.
    cell->setViewController(sharedAs<ui::ViewController>());
    cell->setMessage(row, avatarUrl);
    return cell;
}

std::optional<double> RLPadUserPMViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) return needshowOlderMessageCell() ? RLPadUserPMCell::kDateHeight : 0.0;
    // The same bounds check as in cellForRowAtIndexPath: a row past the end has no height and no
    // cell.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= arrChatMessages.size()) return 0.0;
    return RLPadUserPMCell::heightWithData(arrChatMessages[static_cast<size_t>(indexPath.row)]);
}

void RLPadUserPMViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // The section's row exists even while hidden, so the condition is checked again before
    // loading.
    if (indexPath.section == 0 && needshowOlderMessageCell()) fetchOlderMsg();
}

// ---- Input ----

void RLPadUserPMViewController::growingTextViewDidBeginEditing(RLGrowingTextView& input) {
    input.setTextColor(kPMOwnText);
    if (auto send = btnSend.lock()) send->setEnabled(false);
    scrollToBottom(true);
}

void RLPadUserPMViewController::growingTextViewDidEndEditing(RLGrowingTextView& input) {
    // Grey is for an input left empty. A text, or an input that still has the focus, keeps the
    // normal colour, which growingTextViewDidBeginEditing puts back.
    if (!input.text().empty() || input.isFirstResponder()) return;
    input.setTextColor(kPMPlaceholderText);
    if (auto send = btnSend.lock()) send->setEnabled(false);
}

void RLPadUserPMViewController::growingTextViewDidChange(RLGrowingTextView& input) {
    if (auto send = btnSend.lock()) send->setEnabled(!input.text().empty());
}

void RLPadUserPMViewController::growingTextViewDidChangeHeight(RLGrowingTextView& input, double height) {
    auto bar = bottomBar.lock();
    if (!bar || !isViewLoaded()) return;
    auto frame = bar->frame();
    // The 20 is 10 points above and 10 below the input; the bar does not shrink under its normal
    // height.
    const double wanted = std::max(kBottomBarHeight, height + 20);
    // The bar grows upwards and its lower edge stays put. A bar 60 high at y 700 that needs 78
    // moves to 682, and both end at 760.
    frame.origin.y += frame.height() - wanted;
    frame.size.height = wanted;
    bar->setFrame(frame);
    auto inputFrame = input.frame();
    inputFrame.origin.y = (wanted - inputFrame.height()) / 2;
    input.setFrame(inputFrame);
    if (auto t = table()) {
        auto tableFrame = t->frame();
        // The list gives up what the bar gained, so its last messages are not covered.
        tableFrame.size.height = frame.y() - tableFrame.y();
        t->setFrame(tableFrame);
    }
    scrollToBottom(true);
}

bool RLPadUserPMViewController::growingTextViewShouldReturn(RLGrowingTextView&) {
    sendMessage();
    return true;
}

// Puts the bar at the bottom of a view of the given height and lets the list fill the rest.
// Positions come from viewHeight and not from earlier ones, so calling it again changes nothing.
// The bar keeps its own height, which may have grown with the text: 78 in a view 500 high puts it
// at 422.
void RLPadUserPMViewController::layoutBottom(double viewHeight) {
    auto bar = bottomBar.lock();
    if (!bar) return;
    auto frame = bar->frame();
    frame.origin.y = viewHeight - frame.height();
    bar->setFrame(frame);
    if (auto t = table()) {
        auto tableFrame = t->frame();
        // Keeps the height from going negative when the keyboard leaves less room than the title
        // and the bar take.
        tableFrame.size.height = std::max(0.0, frame.y() - tableFrame.y());
        t->setFrame(tableFrame);
    }
}

void RLPadUserPMViewController::keyboardWillShow(const core::Notification&) {
    auto root = view();
    auto super = root ? root->superview() : nullptr;
    if (!super) return;
    // The pane is shortened to what the keyboard leaves of its superview: 700 with a keyboard of
    // 300 leaves 400. This relies on the superview reaching down to the screen's lower edge.
    const double height = super->bounds().height() - ui::Keyboard::shared().height();
    std::weak_ptr<RLPadUserPMViewController> weak = sharedAs<RLPadUserPMViewController>();
    ui::View::animate(0.25, [weak, height] {
        auto self = weak.lock();
        if (!self) return;
        auto frame = self->view()->frame();
        frame.size.height = height;
        self->view()->setFrame(frame);
        self->layoutBottom(height);
    });
}

void RLPadUserPMViewController::keyboardWillHide(const core::Notification&) {
    auto root = view();
    auto super = root ? root->superview() : nullptr;
    if (!super) return;
    const auto bounds = super->bounds();
    std::weak_ptr<RLPadUserPMViewController> weak = sharedAs<RLPadUserPMViewController>();
    ui::View::animate(0.25, [weak, bounds] {
        auto self = weak.lock();
        if (!self) return;
        // Takes the superview's full bounds instead of adding the keyboard's height back, so a
        // keyboard that changed size in between leaves no error behind.
        self->view()->setFrame(bounds);
        self->layoutBottom(bounds.height());
    });
}

void RLPadUserPMViewController::keyboardDidShow(const core::Notification&) {
    // Stays set after this scroll, so the next refresh goes to the bottom as well unless an answer
    // changes it first.
    sbehavior = ScrollBehaviour::Animated;
    scrollToBottom(true);
}

bool RLPadUserPMViewController::shouldDismissKeyboard(const ui::Touch& touch) {
    // Walks up from the touched view, because a touch may land on a button's label or picture.
    // Taps on send or on an avatar thus leave the keyboard open.
    for (auto v = touch.view.lock(); v; v = v->superview())
        if (std::dynamic_pointer_cast<ui::Button>(v)) return false;
    auto t = table();
    if (!t) return true;
    const auto point = touch.locationInView(t);
    const auto visible = t->bounds();
    return !visible.contains(point);
}

void RLPadUserPMViewController::dismissKeyboard() {
    if (isViewLoaded()) view()->endEditing(true);
}
