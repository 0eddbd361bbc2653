// The full-page comment editor: what it posts ("to" only while the name is
// in the text, ids whole, the text as typed), what it refuses (nothing, or
// blanks only), one request for a double tap, one callback and the toast on
// success, the text kept on failure, and the text view's height above the
// keyboard.
#include "app/feed/OstraReplyText.h"
#include "app/feed/OstraTravelItemAddCommentPageController.h"
#include "platform/core/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"
#include "tests/app/feed/CommentsTestSupport.h"

namespace commentstest {
namespace {

// Keeps every comment handed over, so a test can tell one callback from two or none.
struct AddedComments : OstraAddCommentDelegate {
    std::vector<std::shared_ptr<OstraCommentInfo>> added;
    void newCommentAdded(std::shared_ptr<OstraCommentInfo> comment) override { added.push_back(std::move(comment)); }
};

// Presents the editor inside a navigation stack over the first screen, with a signed-in viewer and
// a recording delegate. Most tests then follow one path: edit the text, tap the button, wait for
// isPosting to end, look at what was sent and shown.
class AddCommentPage : public CommentsTest {
protected:
    static constexpr const char* kAdd = "/comments/add/";
    std::shared_ptr<AddedComments> listener = std::make_shared<AddedComments>();
    std::shared_ptr<OstraTravelItemAddCommentPageController> page;

    // Signed in before any page is made; the comment handed over later is expected to carry this
    // user's id.
    AddCommentPage() { signIn(kViewerId); }

    // Presents a new page as the comment screens do.
    void present(const std::function<void(OstraTravelItemAddCommentPageController&)>& set = {}) {
        page = OstraTravelItemAddCommentPageController::initWithDefaultView();
        page->remoteId = kWaypointId;
        page->delegate = listener;
        // Runs after the defaults, so a test can override them, and before the page is presented,
        // so that its first text can use the values.
        if (set) set(*page);
        auto stack = RLNavigationController::create(page);
        stack->navigationBar()->translucent = false;
        first->presentViewController(stack, false);
        rltest::advance(1);
        window->layoutIfNeeded();
    }
    // Tells whether the page is still up by what the first screen presents; it stays true until a
    // dismissal has gone through.
    bool shown() const { return first->presentedViewController() != nullptr; }
    // Counts over the whole history, so a second success within one test is expected to give 2.
    // The comparison adds 0 or 1 for each toast.
    size_t toastsSaying(const std::string& key) const {
        size_t n = 0;
        for (const auto& t : ui::Toast::history()) n += t->text() == core::localized(key);
        return n;
    }
};

// With "Ana" the editor opens with "Reply Ana: " and typing goes after it, so "to" is sent.
// Changed to "Reply A: ...", the text no longer holds the name and "to" is left out, though
// toUserId is still set on the page.
TEST_F(AddCommentPage, APostNamesTheUserAnsweredOnlyWhileTheTextHoldsTheName) {
    api.on("POST", kAdd, Reply::json({{"id", 88}}));
    const struct {
        const char* what;
        std::optional<std::string> toUserName;
        std::function<void(ui::TextView&)> edit;
        std::string sent;
        std::optional<std::string> to;
    } cases[] = {
        {"a reply after its prefix", "Ana", [](ui::TextView& t) { t.insertText("See you there."); },
         "Reply Ana: See you there.", std::to_string(kOtherId)},
        {"a reply whose name was edited away", "Ana", [](ui::TextView& t) { t.setText("Reply A: See you there."); },
         "Reply A: See you there.", std::nullopt},
        {"a plain comment, kept as typed", std::nullopt, [](ui::TextView& t) { t.insertText("  Lovely.\n"); },
         "  Lovely.\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The count below is expected to be 1 in each case, so requests from the case before have
        // to go.
        api.clearRequests();
        present([&](OstraTravelItemAddCommentPageController& p) {
            p.toUserName = c.toUserName;
            p.toUserId = kOtherId;
        });
        EXPECT_TRUE(page->textView->isFirstResponder()) << "the keyboard is up at once";
        EXPECT_EQ(page->textView->text(), c.toUserName ? ReplyText::prefix(*c.toUserName, false) : "");
        c.edit(*page->textView);
        ASSERT_TRUE(ui::sim::tap(page->okButton));
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kAdd) == 1; }));
        const auto sent = api.requestsTo(kAdd).front();
        EXPECT_EQ(sent.formValue("comment"), c.sent);
        // For a field that wasn't sent the value is nullopt, which differs from an empty string:
        // "to" must be absent, not blank.
        EXPECT_EQ(sent.formValue("to"), c.to);
        EXPECT_EQ(sent.formValue("id"), std::to_string(kWaypointId)) << "2^32 + 5, whole";
        // No type was set, so this is the page's default. The next test sets 0.
        EXPECT_EQ(sent.formValue("type"), "1");
        EXPECT_TRUE(sent.formValue("time"));
        // The request reaching the server isn't the end of the post; the page closes after the
        // answer has been handled.
        ASSERT_TRUE(rltest::runUntil([&] { return !page->isPosting(); }));
        rltest::advance(1);
        EXPECT_FALSE(shown());
        settle();
    }
}

// The page has two guards against a double post, the button's and its own in done(). Both are
// tried while the first request is still open.
TEST_F(AddCommentPage, ASuccessHandsOverOneCommentClosesThePageAndShowsTheToast) {
    // The delay keeps the request unanswered during the extra taps. The id, 2^33 + 1, doesn't fit
    // in 32 bits and would come back as 1 if cut.
    api.on("POST", kAdd, Reply::json({{"id", (uint64_t{1} << 33) + 1}}).after(0.2));
    present([](OstraTravelItemAddCommentPageController& p) { p.type = 0; });
    page->textView->insertText("What a view!");
    // Two quick taps: one request, the button takes no touch meanwhile.
    ASSERT_TRUE(ui::sim::tap(page->okButton));
    EXPECT_FALSE(ui::sim::tap(page->okButton));
    page->done();  // the page's own guard, past the button: still one request
    ASSERT_TRUE(rltest::runUntil([&] { return !page->isPosting(); }));
    rltest::advance(1);
    EXPECT_FALSE(shown());
    settle();
    EXPECT_EQ(api.requestCount(kAdd), 1u);
    EXPECT_EQ(api.requestsTo(kAdd).front().formValue("type"), "0") << "a trip's comment";
    ASSERT_EQ(listener->added.size(), 1u);
    const auto& comment = *listener->added.front();
    // The comment combines the id from the answer with the text, user and date known to the page,
    // since the answer carries nothing but the id.
    EXPECT_EQ(comment.commentId, (uint64_t{1} << 33) + 1);
    EXPECT_EQ(comment.text, "What a view!");
    EXPECT_EQ(comment.userInfo->userId, kViewerId);
    EXPECT_TRUE(comment.date);
    EXPECT_EQ(toastsSaying("INFO_ADD_REPLY"), 1u);

    // Without a delegate it still posts, closes and shows the toast.
    page.reset();
    // Clearing the listener makes present() set a null delegate, and the success path must cope
    // with it.
    listener.reset();
    present();
    page->textView->insertText("Again");
    ASSERT_TRUE(ui::sim::tap(page->okButton));
    ASSERT_TRUE(rltest::runUntil([&] { return !page->isPosting(); }));
    rltest::advance(1);
    EXPECT_FALSE(shown());
    // Counts run on from the first half, so 2 means one more request.
    EXPECT_EQ(api.requestCount(kAdd), 2u);
    EXPECT_EQ(toastsSaying("INFO_ADD_REPLY"), 2u);
}

TEST_F(AddCommentPage, NothingOrBlanksAloneSendNothing) {
    // The last text mixes a tab, spaces and U+3000, the full-width space, which a check for ASCII
    // blanks alone would let through.
    for (const std::string text : {"", " ", "\t \u3000 "}) {
        SCOPED_TRACE("[" + text + "]");
        present();
        page->textView->setText(text);
        ASSERT_TRUE(ui::sim::tap(page->okButton));
        rltest::advance(1);
        EXPECT_EQ(api.requestCount(kAdd), 0u);
        EXPECT_TRUE(shown());
        // A refused text must not leave the button locked, as a running post would.
        EXPECT_TRUE(page->okButton->userInteractionEnabled);
        auto back = page->navigationItem()->leftBarButtonItem();
        // The back item wraps a view of its own, so that view takes the tap. Closing the page here
        // also lets the next round present a new one.
        ASSERT_TRUE(back && ui::sim::tap(back->customView));
        rltest::advance(1);
        EXPECT_FALSE(shown()) << "Back closes without posting";
    }
    EXPECT_TRUE(listener->added.empty());
}

// After an error answer the user must be able to try again: the page stays, the text is unchanged,
// the button works, and neither delegate nor toast reports a success.
TEST_F(AddCommentPage, AFailedPostKeepsThePageAndItsText) {
    api.on("POST", kAdd, Reply::json({{"error_code", 40001}, {"prompt", "Slow down"}}, 400));
    present();
    page->textView->insertText("Try this");
    ASSERT_TRUE(ui::sim::tap(page->okButton));
    // Locked by the tap itself, before the answer comes; the check after the post shows it
    // unlocked again.
    EXPECT_FALSE(page->okButton->userInteractionEnabled);
    ASSERT_TRUE(rltest::runUntil([&] { return !page->isPosting(); }));
    rltest::advance(1);
    settle();
    EXPECT_TRUE(shown());
    EXPECT_EQ(page->textView->text(), "Try this");
    EXPECT_TRUE(page->okButton->userInteractionEnabled);
    EXPECT_TRUE(listener->added.empty());
    EXPECT_EQ(toastsSaying("INFO_ADD_REPLY"), 0u);
}

// The height is the view's height less 74 and less the keyboard, taken as 216 or more. So 260
// leaves view - 334, while 180 and 0 both leave view - 290.
TEST_F(AddCommentPage, TheTextViewEndsAboveTheKeyboardWhichCountsAsAtLeast216) {
    present();
    const double view = page->view()->bounds().height();
    // Read once before the changes: the text view may shrink or grow at its lower end, but its top
    // left corner stays.
    const ui::Point origin = page->textView->frame().origin;
    const struct {
        const char* what;
        double keyboard;  // 0: down
        double height;
    } cases[] = {
        {"the standard keyboard", 216, view - 216 - 74},
        {"a taller one", 260, view - 260 - 74},
        {"a shorter one", 180, view - 216 - 74},
        {"none", 0, view - 216 - 74},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Called directly with a height and a duration, so sizes can be tried that the simulated
        // keyboard doesn't have. The 0.3 advanced next outlasts the 0.25 animation.
        page->keyboardHeightChanged(c.keyboard, 0.25);
        rltest::advance(0.3);
        EXPECT_DOUBLE_EQ(page->textView->frame().height(), c.height);
        EXPECT_EQ(page->textView->frame().origin, origin);
    }
    EXPECT_EQ(page->ostraTitle(), core::localized("ADD_COMMENT"));
}

}  // namespace
}  // namespace commentstest
