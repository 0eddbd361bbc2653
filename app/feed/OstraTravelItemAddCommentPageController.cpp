/*
 * Lets the user write a comment or a reply and posts it. The opener sets remoteId, type and, for a
 * reply, the answered user before the page appears. done() checks the text, locks the page through
 * posting_ and starts the request, which comes back through the succeed, fail or cancel callback;
 * each of them unlocks the page through endPosting. Success also hands the new comment to the
 * delegate and closes the page.
 */
#include "app/feed/OstraTravelItemAddCommentPageController.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/feed/OstraReplyText.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraModel.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/Date.h"
#include "platform/core/Json.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

std::shared_ptr<OstraTravelItemAddCommentPageController>
OstraTravelItemAddCommentPageController::initWithDefaultView() {
    auto page = initWithNibName<OstraTravelItemAddCommentPageController>(kNibName);
    // Only a starting value; the "type" key can replace it afterwards.
    page->type = 1;
    return page;
}

// The nib: one text view under the bar, laid out for the standard keyboard.
void OstraTravelItemAddCommentPageController::registerClass() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect screen = ui::Screen::mainScreen().bounds();
        const double height = screen.height() - 64;
        auto view = ui::View::create({0, 0, screen.width(), height});
        view->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        auto text = ui::TextView::create(
            {10, 10, screen.width() - 20, std::max(0.0, height - kMinKeyboardHeight - kSpaceBelowText)});
        text->setBackgroundColor(ui::Color::white());
        text->setFont(Gotham::defaultWithSize(15));
        text->textColor = gfx::RGB(92, 92, 92);
        text->textContainerInset = {8, 6, 8, 6};
        text->accessibilityLabel = "comment text";
        view->addSubview(text);
        // Without a matching owner textView stays null, which is why the methods below test it.
        if (auto page = nibOwner<OstraTravelItemAddCommentPageController>(owner)) page->textView = text;
        return {ui::Value(view)};
    });
    shell::registerOlderScreen<OstraTravelItemAddCommentPageController>(kClassName)
        .property("remoteId", &OstraTravelItemAddCommentPageController::remoteId)
        .property("type", &OstraTravelItemAddCommentPageController::type)
        .receive<std::string>("toUserName", [](OstraTravelItemAddCommentPageController& page,
                                               std::string name) { page.toUserName = std::move(name); })
        .property("toUserId", &OstraTravelItemAddCommentPageController::toUserId);
}

void OstraTravelItemAddCommentPageController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    setOstraTitle(core::localized("ADD_COMMENT"));
    if (textView) textView->setClipsToBounds(true);
    okButton = OstraViewFactory::okButton();
    okButton->accessibilityLabel = "OK";
    // The page keeps the button in okButton, so a strong capture in its action would form a cycle.
    std::weak_ptr<OstraTravelItemAddCommentPageController> weak = sharedAs<OstraTravelItemAddCommentPageController>();
    okButton->addAction(
        [weak](auto&&...) {
            if (auto page = weak.lock()) page->done();
        },
        ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(okButton));
}

void OstraTravelItemAddCommentPageController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    if (!textView) return;
    textView->becomeFirstResponder();
    // Only a reply gets a prefix; for a plain comment the text is left alone. The name placed here
    // is also what done() later looks for.
    if (toUserName && !toUserName->empty()) textView->setText(ReplyText::prefix(*toUserName));
}

// Fits the text view into the space above the keyboard. The height never counts as less than
// kMinKeyboardHeight, so a hidden keyboard, reported as 0, gives the same layout as the nib. In a
// view 500 high, a keyboard of 300, if above that minimum, leaves 200 less kSpaceBelowText.
void OstraTravelItemAddCommentPageController::keyboardHeightChanged(double height, double duration) {
    // Asking for view() would load it, so a keyboard change before loading is ignored.
    if (!textView || !isViewLoaded()) return;
    const double keyboard = std::max(height, kMinKeyboardHeight);
    // The animation block holds the text view itself and copies of the numbers, so it does not
    // depend on the page still being there.
    auto text = textView;
    const double viewHeight = view()->bounds().height();
    ui::View::animate(duration, [text, keyboard, viewHeight] {
        auto f = text->frame();
        text->setFrame({f.x(), f.y(), f.width(), std::max(0.0, viewHeight - keyboard - kSpaceBelowText)});
    });
}

void OstraTravelItemAddCommentPageController::done() {
    RL_ASSERT_MAIN_THREAD();
    // A second tap while a request is under way would post the comment twice.
    if (posting_ || !textView) return;
    const std::string text = textView->text();
    // Blanks alone are no comment, as in the thread's own reply bar.
    if (ReplyText::trimmed(text).empty()) return;
    auto request = requestWithUrl(ostraAPIBase() + "/comments/add/");
    request->titleForErrorMsg = core::localized("ERROR_ADD_COMMENT_FAIL");
    request->setPostValue(type, "type");
    request->setPostValue(remoteId, "id");
    // succeedCallback reads this value back from the request, so the comment shown locally carries
    // the same time as the one posted.
    request->setPostValue(core::Date::now().timeIntervalSince1970(), "time");
    request->setPostValue(text, "comment");
    // The answered user is sent only while the name is still somewhere in the text: "Reply Ann:
    // hi" and "hi Ann" both send toUserId, but once the name is deleted the post is a plain
    // comment.
    if (ReplyText::mentions(text, toUserName)) request->setPostValue(toUserId, "to");
    // Set before the request starts, so that a callback arriving at once can clear it without
    // being overwritten here.
    posting_ = true;
    if (okButton) okButton->userInteractionEnabled = false;
    OstraProgressHUD::showProgressHUD(textView);
    startAsyncRequest(request);
}

void OstraTravelItemAddCommentPageController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                              std::shared_ptr<OstraResponse> response) {
    const Json* answer = response ? response->responseDictionary() : nullptr;
    // The delegate is held weakly; if it has gone, no comment is built and the page still closes.
    if (auto d = delegate.lock()) {
        auto comment = std::make_shared<OstraCommentInfo>();
        // An answer without a dictionary gives the comment the id 0.
        comment->commentId = answer ? core::toId(core::field(*answer, "id")) : 0;
        if (auto user = OstraModel::sharedInstance()->currentUserInfo()) comment->userInfo = user;
        // Date and text come from what was sent, not from the text view, which may hold something
        // else by now.
        const Json& sent = request->postDictionary;
        comment->date = core::Date::dateWithTimeIntervalSince1970(core::doubleValue(sent, "time"));
        comment->text = core::stringValue(sent, "comment");
        d->newCommentAdded(comment);
    }
    endPosting();
    dismissPresentedStack();
    ui::Toast::show(core::localized("INFO_ADD_REPLY"), ui::ToastPosition::Center, 2000);
}

void OstraTravelItemAddCommentPageController::failCallback(std::shared_ptr<OstraRequest>, const core::Error*,
                                                           std::shared_ptr<OstraResponse>) {
    // The page stays open with its text, so OK can be tapped again.
    endPosting();
}

void OstraTravelItemAddCommentPageController::cancelCallback(std::shared_ptr<OstraRequest>) { endPosting(); }

// Undoes the lock, the disabled button and the progress display that done() set up. Any new way
// for a request to end must come through here, or done() would keep returning early.
void OstraTravelItemAddCommentPageController::endPosting() {
    posting_ = false;
    if (okButton) okButton->userInteractionEnabled = true;
    if (textView) OstraProgressHUD::hideProgresssHUD(textView);
}

void OstraTravelItemAddCommentPageController::vBack() {
    RL_ASSERT_MAIN_THREAD();
    // Leaves the same way as a successful post, but tells the delegate nothing.
    dismissPresentedStack();
}

