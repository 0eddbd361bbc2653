#pragma once
// The tablet conversation with one user (the partner) in the user page's
// side panel, either as the page's pane or pushed inside the inbox pane's
// navigation controller. Bubbles grouped by sender with date rows, a
// show-older row on top, a growing input (two lines at most) and a send
// button below.
//
// Polling: every 10 s on the loop's clock while shown, for messages newer
// than the newest shown; not while a send runs or an older page loads. A
// conversation without local history polls at once; with one, the pane
// shows it and waits for the first tick (inside a navigation controller it
// polls at once).
//
// Sending: blocked while a send runs or the input is empty. Only the send's
// own answer ends the send and empties the input; a failed send keeps the
// text. Polls answered meanwhile leave both alone.
//
// A conversation not begun says so over the list once an answer of the
// service held no message, until one shows.
//
// Leaving saves the conversation's last 25 messages and the oldest id the
// server reported in the local store (an empty conversation keeps what was
// stored).
//
// Main loop only. Made from its scene (pad::makeScreen).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/notification/OstraMessage.h"
#include "app/shell/RLLoadMoreTableViewController.h"
#include "app/shell/RLTableViewCell.h"
#include "app/widgets/RLGrowingTextView.h"

namespace core {
class Timer;
}
namespace ui {
class Button;
class NavigationController;
class Label;
}
class OstraUserInfo;
class RLPadUserDetailsTitleView;

// One bubble: the text in a rounded, bordered box.
class RLPadUserPMBubbleView : public ui::View {
public:
    explicit RLPadUserPMBubbleView(const ui::Rect& frame) : ui::View(frame) {}
    std::string className() const override { return "RLPadUserPMBubbleView"; }
    std::shared_ptr<ui::Label> label;
    bool fromPartner = false;
    static std::shared_ptr<RLPadUserPMBubbleView> create(const ui::Rect& frame, const std::string& text,
                                                         bool fromPartner);
};

class RLPadUserPMDateCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPadUserPMDateCell";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    std::weak_ptr<ui::Label> dateLabel;
    static void registerNib();
};

class RLPadUserPMCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPadUserPMCell";
    static constexpr double kDateHeight = 23;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }

    std::weak_ptr<ui::Button> imgAvatar;
    std::shared_ptr<RLPadUserPMBubbleView> bubbleMsg;
    std::optional<OstraMessageRow> message;
    std::string avatorUrl;

    static void registerNib();
    // The bubble of one message: x 71, y -8, 444 wide, max(66, text + 32) high.
    static ui::Rect adjustBubbleSizeWithMessage(const OstraMessage& message);
    // A group: the sum of its bubbles' heights less 4.5 each, the last plus 8.
    static double adjustBubbleHeightWithMessages(const std::vector<std::shared_ptr<OstraMessage>>& messages);
    // A row: message bubble + 8, group as above, date 23.
    static double heightWithData(const OstraMessageRow& row);
    void setMessage(const OstraMessageRow& row, const std::string& avatarUrl);
    // The bubbles now in the content view, top to bottom.
    std::vector<std::shared_ptr<RLPadUserPMBubbleView>> bubbles();
    void onAvator();
};

class RLPadUserPMViewController : public RLLoadMoreTableViewController, public RLGrowingTextViewDelegate {
public:
    static constexpr const char* kClassName = "RLPadUserPMViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();
    static constexpr double kPollSeconds = 10;
    static constexpr double kBottomBarHeight = 60;

    // What the next refresh does with the scroll position.
    enum class ScrollBehaviour { Animated = 0, Instant = 1, Keep = 2 };

    // Stops the poll of a screen let go while on screen (it never heard it
    // disappear): a scheduled timer holds itself until it is invalidated.
    ~RLPadUserPMViewController() override;

    std::shared_ptr<OstraUserInfo> user;
    std::shared_ptr<OstraUserInfo> userChatTo;
    std::vector<OstraMessageRow> arrChatMessages;
    std::optional<uint64_t> oldestId;
    std::string avatarUrl;
    std::shared_ptr<core::Timer> timer;
    bool sending = false;
    bool fetchingOlder = false;
    ScrollBehaviour sbehavior = ScrollBehaviour::Keep;
    bool isFirstShow = false;
    // Whether the service has answered a poll or a send since the pane opened.
    bool answered = false;

    std::weak_ptr<ui::View> bottomBar;
    // Says the conversation is not begun, once an answer held no message.
    std::weak_ptr<ui::Label> emptyNote;
    std::weak_ptr<RLGrowingTextView> txtMessage;
    std::weak_ptr<ui::Button> btnSend;
    std::weak_ptr<RLPadUserDetailsTitleView> titleView;

    void setUser(const std::shared_ptr<OstraUserInfo>& value) { user = value; }
    void setUserChatTo(const std::shared_ptr<OstraUserInfo>& value) { userChatTo = value; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void loadData() override;
    void updateUI() override;
    bool shouldShowLoadingIndicator() override { return arrChatMessages.empty(); }

    void fetchLocalCacheMsg();
    void fetchNewMessage();
    void fetchOlderMsg();
    void sendMessage();
    void startAsyncRequestWithParam(const Json& param);
    void prepareForUpdateUI();
    void updateUITitleView();
    void scrollToBottom(bool animated);
    bool needshowOlderMessageCell() const;
    // The remote id of the newest item that has one (0 when none has).
    uint64_t newestRemoteId() const;
    // The remote id of a row: its message's, a group's last message's, 0 for a date.
    static uint64_t remoteIdOf(const OstraMessageRow& row);
    // The messages of the display list, in order, the last 25 at most.
    std::vector<std::shared_ptr<OstraMessage>> messagesToKeep() const;
    // Saves the conversation and the oldest id under the partner.
    void saveHistory();
    // Whether the screen sits inside a navigation controller (the inbox's).
    bool insideNavigation() const;
    std::shared_ptr<ui::NavigationController> ownNavigation() const;
    std::shared_ptr<ui::ViewController> parentUserViewController() const;

    void onDismiss();
    void onPop();
    void onUser();
    void performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override;

    int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    void growingTextViewDidBeginEditing(RLGrowingTextView& view) override;
    void growingTextViewDidEndEditing(RLGrowingTextView& view) override;
    void growingTextViewDidChange(RLGrowingTextView& view) override;
    void growingTextViewDidChangeHeight(RLGrowingTextView& view, double height) override;
    bool growingTextViewShouldReturn(RLGrowingTextView& view) override;

    void keyboardWillShow(const core::Notification& notification) override;
    void keyboardWillHide(const core::Notification& notification) override;
    void keyboardDidShow(const core::Notification& notification) override;
    bool shouldDismissKeyboard(const ui::Touch& touch) override;
    void dismissKeyboard() override;

private:
    void startTimerIfNeeded();
    void stopTimer();
    void layoutBottom(double viewHeight);
    // Each answer is tagged with what asked for it.
    enum class Purpose { Poll, Older, Send };
    void applyAnswer(Purpose purpose, const OstraMessage::Result& result);
    void applyFailure(Purpose purpose, const std::string& message, const std::optional<core::Error>& error);
};
