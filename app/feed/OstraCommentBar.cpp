/*
 * Builds and drives the bar for writing a comment under a list, as free functions that several
 * screens can share. build() makes the views and configInput() prepares the text input; after that
 * the bar switches between a resting state (prompt and like button) and a typing state (empty
 * input and send button). The functions keep no state of their own: the caller holds the parts,
 * the reply target and the frame to return to after the keyboard goes, while KeyboardWatch holds
 * its two observers. The rest covers replies, removal, signing in before an action and the
 * full-page editor.
 */
#include "app/feed/OstraCommentBar.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+RLPosition.h"
#include "app/category/UIView+shadow.h"
#include "app/feed/OstraReplyText.h"
#include "app/feed/OstraTravelItemAddCommentPageController.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/shell/RLNavigationController.h"
#include "app/widgets/RLGrowingTextView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace CommentBar {

namespace {

const gfx::Color kBarTeal = gfx::RGB(74, 189, 204);
const gfx::Color kRestingTextColor = gfx::Color::colorWithWhite(0.6);
const gfx::Color kTypingTextColor = gfx::Color::colorWithWhite(0.3608);

// What a keyboard notification says about its movement. A missing key leaves its zero, so without
// a duration the view simply jumps to its new frame.
struct KeyboardMove {
    ui::Rect endFrame;
    double duration = 0;
    unsigned options = 0;
};

KeyboardMove keyboardMoveOf(const core::Notification& notification) {
    KeyboardMove move;
    const auto& info = notification.userInfo;
    if (const Json* end = info.value(core::UIKeyboardFrameEndUserInfoKey))
        move.endFrame = ui::Keyboard::rectFromJson(*end);
    if (const Json* d = info.value(core::UIKeyboardAnimationDurationUserInfoKey); d && d->is_number())
        move.duration = d->get<double>();
    // The keyboard's curve is a curve number; animation options carry it
    // from bit 16 on (as a number it would read as option bits: repeat,
    // autoreverse...).
    if (const Json* c = info.value(core::UIKeyboardAnimationCurveUserInfoKey); c && c->is_number_integer())
        move.options = (static_cast<unsigned>(c->get<int>()) & 0xF) << 16;
    return move;
}

}  // namespace

// Wraps an action without parameters for the button, which passes event arguments that are dropped
// here. The action lives as long as the button keeps it, so one that holds its screen strongly
// also keeps that screen alive.
void onTap(const std::shared_ptr<ui::Button>& button, std::function<void()> action) {
    button->addAction([action = std::move(action)](auto&&...) { action(); }, ui::ControlEventTouchUpInside);
}

// Only creates and places the parts. The caller still adds the bar to its view, calls
// configInput() and asks for the avatar with showSignedInAvatar(). Later subviews lie over earlier
// ones, which is why the write button, with the avatar's frame, gets the taps.
Parts build(double viewHeight) {
    Parts p;
    p.bar = ui::View::create({0, viewHeight - kHeight, 320, kHeight});
    p.bar->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin;
    p.bar->setBackgroundColor(gfx::RGB(243, 243, 243));
    auto rule = ui::View::create({0, 0, 320, 0.5});
    rule->setBackgroundColor(gfx::RGB(220, 220, 220));
    rule->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    p.bar->addSubview(rule);
    p.avatar = ui::ImageView::create({8, 6.6, 32, 32});
    p.avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    // A flexible top margin keeps the avatar and the buttons at the bottom of the bar when it
    // grows upwards with the text.
    p.avatar->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
    p.bar->addSubview(p.avatar);
    // The avatar opens the full-page editor, for a longer comment.
    p.write = ui::Button::create(p.avatar->frame());
    p.write->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
    p.write->accessibilityLabel = "write comment";
    p.bar->addSubview(p.write);
    p.input = RLGrowingTextView::create({46, kMargin, 214, 35});
    p.input->accessibilityLabel = "comment input";
    p.bar->addSubview(p.input);
    p.like = ui::Button::create({266, 5, 48, 36});
    p.like->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
    p.like->setImage(NoCache::imageNamedWithoutCache("comment_bar_like.png"));
    p.like->setImage(NoCache::imageNamedWithoutCache("comment_bar_like_hl.png"), ui::ControlStateSelected);
    p.like->accessibilityLabel = "like";
    p.bar->addSubview(p.like);
    p.indicator = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::Gray);
    p.indicator->setHidesWhenStopped(true);
    p.indicator->stopAnimating();
    // Centred in the 48 by 36 like button: (48 - 20) / 2 = 14 and (36 - 20) / 2 = 8. As its
    // subview, the indicator disappears whenever the like button is hidden.
    p.indicator->setFrame({14, 8, 20, 20});
    p.like->addSubview(p.indicator);
    // Has the same frame as the like button and starts hidden. showTypingBar() and
    // showRestingBar() swap the two, so one of them is visible at a time.
    p.send = ui::Button::create({266, 5, 48, 36});
    p.send->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
    p.send->setBackgroundColor(kBarTeal);
    Shadow::round(p.send, 4);
    p.send->setTitle(core::localized("SEND"));
    p.send->setTitleColor(gfx::Color::white());
    p.send->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(14));
    p.send->accessibilityLabel = "send";
    p.send->setHidden(true);
    p.bar->addSubview(p.send);
    return p;
}

void configInput(RLGrowingTextView& input, const std::shared_ptr<RLGrowingTextViewDelegate>& delegate) {
    input.setMinNumberOfLines(1);
    input.setMaxNumberOfLines(3);
    input.internalTextView()->returnKeyType = ui::ReturnKeyType::Default;
    input.setFont(Gotham::defaultWithSize(14));
    input.setContentInset({9, 0, 9, 0});
    input.internalTextView()->setBackgroundColor(gfx::Color::white());
    showResting(input);
    // The inner text view has its own white background, so it needs the same rounding as the outer
    // view; otherwise its square corners would show.
    for (ui::View* view : {static_cast<ui::View*>(&input), static_cast<ui::View*>(input.internalTextView().get())}) {
        view->layer()->cornerRadius = 4;
        view->setClipsToBounds(true);
    }
    // Set last, so that on a new input the text and line limits set above are not reported to the
    // delegate.
    input.delegate = delegate;
}

void showSignedInAvatar(const std::shared_ptr<ui::ImageView>& avatar) {
    if (!avatar) return;
    avatar->setClipsToBounds(true);
    avatar->layer()->cornerRadius = 5;
    auto placeholder = NoCache::imageNamedWithoutCache("avatar_placeholder.png");
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    // The placeholder stands in while the picture loads, and stays when nobody is signed in or the
    // user has no avatar.
    if (user && user->avatar_m)
        ZQNetworking::setImageWithURL(avatar, user->avatar_m->absoluteString(), placeholder);
    else
        avatar->setImage(placeholder);
}

// The prompt is put in as the input's own text, so a caller reading the text has to know that the
// bar is resting. showTyping() removes it before the user writes.
void showResting(RLGrowingTextView& input) {
    input.setTextColor(kRestingTextColor);
    input.setText(core::localized("ADD_COMMENT"));
}

void showTyping(RLGrowingTextView& input) {
    input.setTextColor(kTypingTextColor);
    input.setText("");
}

// Lays out bar and list from the input's present height: the bar sits at the bottom of the view
// and the list runs from its own top down to the bar. Both have to be direct subviews of `view`,
// since their frames are set in its coordinates.
void fit(ui::View& view, ui::View& bar, RLGrowingTextView& input, ui::View& list) {
    const double height = input.frame().height() + 2 * kMargin;
    const double bottom = view.bounds().height();
    auto f = bar.frame();
    bar.setFrame({f.x(), bottom - height, f.width(), height});
    auto i = input.frame();
    input.setFrame({i.x(), kMargin, i.width(), i.height()});
    auto l = list.frame();
    list.setFrame({l.x(), l.y(), l.width(), bottom - height - l.y()});
}

// Must run before the input takes its new height, as the change is measured against the present
// frame. Going from 35 to 52 gives d = 17: the bar becomes 17 taller and moves up 17, so its
// bottom edge stays, and the list loses 17. When lines are deleted d is negative and everything
// runs the other way.
void inputWillChangeHeight(RLGrowingTextView& input, double height, ui::View* list) {
    const double d = height - input.frame().height();
    if (auto bar = input.superview()) {
        RLPosition::adjustFrameHeight(bar, d);
        RLPosition::adjustFrameY(bar, -d);
    }
    if (list) {
        auto l = list->frame();
        list->setFrame({l.x(), l.y(), l.width(), l.height() - d});
    }
}

void KeyboardWatch::start(const std::shared_ptr<const void>& owner,
                          std::function<void(const core::Notification&)> willShow,
                          std::function<void(const core::Notification&)> willHide) {
    // Starting again replaces the earlier pair of observers, so a screen that appears twice does
    // not handle each notification twice.
    stop();
    auto center = core::NotificationCenter::defaultCenter();
    show_ = center->addObserver(owner, std::move(willShow), core::UIKeyboardWillShowNotification);
    hide_ = center->addObserver(owner, std::move(willHide), core::UIKeyboardWillHideNotification);
}

void KeyboardWatch::stop() {
    if (!show_ && !hide_) return;
    auto center = core::NotificationCenter::defaultCenter();
    if (show_) center->removeObserver(show_);
    if (hide_) center->removeObserver(hide_);
    // Emptied handles make a second stop() return at once.
    show_ = {};
    hide_ = {};
}

ReplyTarget startReply(const OstraCommentInfo& comment, RLGrowingTextView* input) {
    // The keyboard's coming clears the target and empties the input: first.
    if (input) input->becomeFirstResponder();
    // The name is always set here, even to an empty string for a comment without a user, because a
    // set name is what marks a reply as under way. The caller should store the returned target
    // only after this call, since the keyboard handler clears the one it held.
    ReplyTarget target;
    target.name = comment.userInfo ? comment.userInfo->userName : std::string();
    target.userId = comment.userInfo ? comment.userInfo->userId : 0;
    target.commentId = comment.commentId;
    if (input) input->setText(ReplyText::prefix(*target.name));
    return target;
}

void endReplyIfRemoved(ReplyTarget& target, uint64_t removedCommentId, RLGrowingTextView* input) {
    // Removing some other comment leaves the reply alone. When the answered one goes, only the
    // prefix is taken out of the input, and the rest of the user's text stays as an ordinary
    // comment.
    if (!target.name || target.commentId != removedCommentId) return;
    if (input) input->setText(ReplyText::withoutPrefix(input->text(), *target.name));
    target = {};
}

void showTypingBar(ui::Button* like, ui::Button* send, RLGrowingTextView* input) {
    if (send) send->setHidden(false);
    if (like) like->setHidden(true);
    // This empties the input, so a reply prefix has to be written after the bar has switched to
    // typing.
    if (input) showTyping(*input);
}

void showRestingBar(ui::Button* like, ui::Button* send, RLGrowingTextView* input) {
    if (send) send->setHidden(true);
    if (like) like->setHidden(false);
    if (input) showResting(*input);
}

void shrinkAboveKeyboard(const std::shared_ptr<ui::View>& view, std::optional<gfx::Rect>& restingFrame,
                         const core::Notification& notification) {
    const KeyboardMove move = keyboardMoveOf(notification);
    const ui::Rect keyboard = view->convertRectFromView(move.endFrame, nullptr);
    // The resting frame is stored on the first notification only, and each later one shrinks from
    // it. For a view 460 high, a keyboard of 216 leaves 244; if it then grows to 252, the view
    // gets 460 - 252 = 208. Shrinking the already shrunk frame would give 244 - 252, cut to 0. The
    // caller clears the stored frame when the view's normal size changes.
    if (!restingFrame) restingFrame = view->frame();
    ui::Rect shrunk = *restingFrame;
    shrunk.size.height = std::max(0.0, shrunk.size.height - keyboard.height());
    ui::View::animate(move.duration, 0, move.options, [view, shrunk] { view->setFrame(shrunk); });
}

void restoreBelowKeyboard(const std::shared_ptr<ui::View>& view, const std::optional<gfx::Rect>& restingFrame,
                          const core::Notification& notification, std::function<void()> done) {
    const KeyboardMove move = keyboardMoveOf(notification);
    // The block holds its own copy of the resting frame, so the caller may clear its optional as
    // soon as this returns. `done` runs when the animation ends, whether or not it was completed.
    ui::View::animate(
        move.duration, 0, move.options,
        [view, restingFrame] {
            if (restingFrame) view->setFrame(*restingFrame);
        },
        [done = std::move(done)](bool) {
            if (done) done();
        });
}

// Only asks; the removal itself is left to the delegate that receives the answer.
void confirmRemoval(const std::shared_ptr<ui::AlertViewDelegate>& delegate) {
    auto alert = ui::AlertView::create(core::localized("ALERT_DEFAULT_TITLE"), core::localized("REMOVE_COMMENT_PROMPT"),
                                       delegate, core::localized("CANCEL"), {core::localized("CONFIRM")});
    alert->show();
}

// Leaves at most one row with its delete button open. A null `opened` closes them all, and the
// opened comment's own flag is not touched here.
void closeOtherDeleteButtons(const std::vector<std::shared_ptr<OstraCommentInfo>>& comments,
                             const std::shared_ptr<OstraCommentInfo>& opened, ui::TableView* table) {
    for (const auto& comment : comments)
        if (comment != opened) comment->inEditing = false;
    if (table) table->reloadData();
}

// False means that a user is signed in and the caller goes on itself; `after` is not run then.
// True means that the caller must stop: `after` follows through the sign-in screen's block, or not
// at all when no prompt came up. A caller therefore writes "if (signInThen(...)) return;".
bool signInThen(std::function<void()> after, double delaySeconds, const char* area) {
    if (OstraModel::sharedInstance()->currentUserInfo()) return false;
    auto login = OstraModel::sharedInstance()->showLoginPrompt();
    if (!login) return true;
    std::function<void()> again = [after = std::move(after), delaySeconds] {
        if (delaySeconds > 0)
            core::dispatchAfter(delaySeconds, after);
        else
            after();
    };
    // The block is set by key, so this code needs no knowledge of the sign-in screen's class. If
    // the key is refused, that is logged and the user can still sign in, but the action is not
    // resumed.
    core::logIfFailed(ui::setValueForKey(login, "loginBlock", ui::Value(std::move(again))), area,
                      "the sign-in screen takes no block to go on afterwards");
    return true;
}

void presentAddCommentPage(ui::ViewController& presenter, int type, uint64_t remoteId,
                           const std::shared_ptr<OstraCommentInfo>& answering,
                           const std::shared_ptr<OstraAddCommentDelegate>& delegate) {
    auto page = OstraTravelItemAddCommentPageController::initWithDefaultView();
    // Without a comment to answer, or when it has no user, the addressee fields keep their
    // defaults and the page writes a plain comment. All fields are set before the page is
    // presented.
    if (answering && answering->userInfo) {
        page->toUserName = answering->userInfo->userName;
        page->toUserId = answering->userInfo->userId;
    }
    page->type = type;
    page->remoteId = remoteId;
    page->delegate = delegate;
    auto stack = RLNavigationController::create(page);
    stack->navigationBar()->translucent = false;
    presenter.presentViewController(stack, true);
}

}  // namespace CommentBar
