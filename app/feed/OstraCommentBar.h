#pragma once
// The reply bar both comment threads show on the bottom edge of their view:
// the signed-in user's avatar (under a button to the full-page editor), the
// growing input (one to three lines), the like button and, in its place
// while the keyboard is up, the send button. At rest the input shows
// "ADD_COMMENT" in light grey; while typing it is darker.
//
// The screen keeps its own resting frame: the view's frame when its keyboard
// first came up, which the view returns to when the keyboard goes.
//
// Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Geometry.h"

namespace ui {
class ActivityIndicator;
class AlertViewDelegate;
class Button;
class ImageView;
class TableView;
class View;
}  // namespace ui
class RLGrowingTextView;
class RLGrowingTextViewDelegate;
class OstraAddCommentDelegate;
class OstraCommentInfo;
namespace ui {
class ViewController;
}

namespace CommentBar {

constexpr double kHeight = 46;
// Above and below the input.
constexpr double kMargin = 5.5;

struct Parts {
    std::shared_ptr<ui::View> bar;
    std::shared_ptr<ui::ImageView> avatar;
    // Over the avatar: the full-page editor.
    std::shared_ptr<ui::Button> write;
    std::shared_ptr<RLGrowingTextView> input;
    std::shared_ptr<ui::Button> like;
    // Spins inside the like button while a like is sent.
    std::shared_ptr<ui::ActivityIndicator> indicator;
    std::shared_ptr<ui::Button> send;
};

// `action` on every tap of the button.
void onTap(const std::shared_ptr<ui::Button>& button, std::function<void()> action);

// A new bar on the bottom edge of a view `viewHeight` high, 320 wide.
Parts build(double viewHeight);

// The input's look at rest, and `delegate` as its delegate.
void configInput(RLGrowingTextView& input, const std::shared_ptr<RLGrowingTextViewDelegate>& delegate);
// The signed-in user's avatar (the placeholder without one), rounded.
void showSignedInAvatar(const std::shared_ptr<ui::ImageView>& avatar);
// The hint in light grey / an empty input in the typing colour.
void showResting(RLGrowingTextView& input);
void showTyping(RLGrowingTextView& input);

// The bar as high as the input and its margins on the bottom edge of
// `view`; the list ends where it begins.
void fit(ui::View& view, ui::View& bar, RLGrowingTextView& input, ui::View& list);
// The input is about to be `height` high: the bar grows and moves up by the
// difference, the list shrinks by it.
void inputWillChangeHeight(RLGrowingTextView& input, double height, ui::View* list);

// The keyboard's coming and going for one screen, while it is watched
// (stops when it goes).
class KeyboardWatch {
public:
    KeyboardWatch() = default;
    KeyboardWatch(const KeyboardWatch&) = delete;
    KeyboardWatch& operator=(const KeyboardWatch&) = delete;
    ~KeyboardWatch() { stop(); }
    // `willShow` and `willHide` run for the keyboard's notifications while
    // `owner` lives; starting again replaces them.
    void start(const std::shared_ptr<const void>& owner, std::function<void(const core::Notification&)> willShow,
               std::function<void(const core::Notification&)> willHide);
    void stop();

private:
    core::ObserverToken show_, hide_;
};

// The reply a tap on a comment row starts: the user answered (the input's
// prefix names them, and the post names them while the text holds the
// name) and the comment answered.
struct ReplyTarget {
    std::optional<std::string> name;
    uint64_t userId = 0;
    uint64_t commentId = 0;
};
// A reply to `comment`: the keyboard comes up (which clears any target),
// then the input shows the prefix of the comment's author; the new target.
ReplyTarget startReply(const OstraCommentInfo& comment, RLGrowingTextView* input);
// A comment was removed: when it is the one answered the reply ends, so it
// answers no comment that is gone: the input loses the prefix (what was
// written after it stays) and the target is cleared.
void endReplyIfRemoved(ReplyTarget& target, uint64_t removedCommentId, RLGrowingTextView* input);

// The bar while typing (the send button in the like button's place, the
// input empty) and at rest (the hint back; what was not sent is dropped).
void showTypingBar(ui::Button* like, ui::Button* send, RLGrowingTextView* input);
void showRestingBar(ui::Button* like, ui::Button* send, RLGrowingTextView* input);

// The keyboard coming up: the view shrinks above it, from `restingFrame`
// (taken from the view the first time).
void shrinkAboveKeyboard(const std::shared_ptr<ui::View>& view, std::optional<gfx::Rect>& restingFrame,
                         const core::Notification& notification);
// The keyboard going down: the view back to `restingFrame`, then `done`.
void restoreBelowKeyboard(const std::shared_ptr<ui::View>& view, const std::optional<gfx::Rect>& restingFrame,
                          const core::Notification& notification, std::function<void()> done);

// Asks whether to remove a comment ("REMOVE_COMMENT_PROMPT", "CANCEL",
// "CONFIRM"); the answer goes to `delegate`.
void confirmRemoval(const std::shared_ptr<ui::AlertViewDelegate>& delegate);
// A row opened its delete button: every other comment's closes, and the
// table is drawn again.
void closeOtherDeleteButtons(const std::vector<std::shared_ptr<OstraCommentInfo>>& comments,
                             const std::shared_ptr<OstraCommentInfo>& opened, ui::TableView* table);

// Opens the sign-in screen and runs `after` once a user has signed in
// (`delaySeconds` later on the main queue when not 0); false when someone is
// signed in already (nothing is opened). `area` names the caller in the log.
bool signInThen(std::function<void()> after, double delaySeconds, const char* area);

// The full-page editor for a comment on the item (`type` 0 a trip, 1 a
// waypoint; `remoteId` its server id), answering the author of `answering`
// when given, in a new navigation controller with an opaque bar, presented
// by `presenter`, animated.
void presentAddCommentPage(ui::ViewController& presenter, int type, uint64_t remoteId,
                           const std::shared_ptr<OstraCommentInfo>& answering,
                           const std::shared_ptr<OstraAddCommentDelegate>& delegate);

}  // namespace CommentBar
