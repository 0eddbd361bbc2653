// Writing, deleting and writing again in both comment threads, as a finger
// does it: a comment sent from the bar, a tap on it (which starts a reply
// to its author), the row swiped open, its delete button and the alert's
// confirmation, then a second comment. The second answers nobody: a reply to
// a comment that is gone ends with it.
#include <functional>

#include "app/feed/OstraCommentCell.h"
#include "app/feed/OstraReplyText.h"
#include "app/widgets/RLGrowingTextView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/TextView.h"
#include "tests/app/feed/TripCommentsTestSupport.h"

namespace commentstest {
namespace {

constexpr const char* kAdd = "/comments/add/";
constexpr const char* kDelete = "/comments/delete/";

// One thread screen as the test drives it.
struct Thread {
    std::shared_ptr<OstraViewControllerBase> screen;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<RLGrowingTextView> input;
    std::shared_ptr<ui::Button> send;
    std::function<size_t()> held;  // comments held
    std::function<ui::IndexPath(size_t)> rowOf;  // the row of the held comment at an index
    std::function<std::optional<std::string>()> answering;  // the user a reply answers
};

class CommentRoundTrip : public TripCommentsTest {
protected:
    CommentRoundTrip() {
        skipDeleteHints();
        signIn(kViewerId);
        // The service keeps what is posted and forgets what is deleted.
        api.on("POST", kAdd, [this](const rltest::RecordedRequest& r) {
            std::lock_guard lock(servedMutex);
            const int n = static_cast<int>(served.size());
            served.push_back(commentJson(n, kViewerId, r.formValue("comment").value_or("")));
            return Reply::json({{"id", 1000 + n}});
        });
        api.on("POST", kDelete, [this](const rltest::RecordedRequest& r) {
            std::lock_guard lock(servedMutex);
            std::erase_if(served,
                          [&](const Json& c) { return std::to_string(core::idValue(c, "id")) == r.formValue("id"); });
            return Reply::json({{"ok", true}});
        });
    }

    Thread tripThread() {
        serveTrip({commentJson(0, kOtherId, "Which month was this?")});
        auto screen = openTrip(trip(1));
        return {screen,
                screen->table,
                screen->inputView,
                screen->returnBtn,
                [screen] { return screen->comments() ? screen->comments()->size() : 0; },
                [](size_t i) {
                    return ui::IndexPath{0, static_cast<int>(i)};
                },
                [screen] { return screen->replyTargetName(); }};
    }
    Thread waypointThread() {
        serve({commentJson(0, kOtherId, "Which month was this?")});
        auto screen = open();
        return {screen,
                screen->table,
                screen->inputView,
                screen->returnBtn,
                [screen] { return screen->comments() ? screen->comments()->size() : 0; },
                [](size_t i) { return OstraCommentsViewController::indexPathOfComment(i); },
                [screen] { return screen->replyTargetName(); }};
    }

    // A finger on the bar's input, the keyboard's letters, then Send; until the thread holds `expected`.
    void write(const Thread& t, const std::string& text, size_t expected) {
        ASSERT_TRUE(ui::sim::tap(t.input)) << "the input takes the finger";
        t.input->internalTextView()->insertText(text);
        ASSERT_TRUE(ui::sim::tap(t.send)) << "Send takes the finger";
        ASSERT_TRUE(rltest::runUntil([&] { return t.held() == expected && answered(t.screen); }, 10, "the post"));
        settle();
        rltest::advance(1);
    }
    std::shared_ptr<OstraCommentCell> rowAt(const Thread& t, size_t index) {
        const auto path = t.rowOf(index);
        t.table->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
        t.table->layoutIfNeeded();
        return std::dynamic_pointer_cast<OstraCommentCell>(t.table->cellForRowAtIndexPath(path));
    }
};

TEST_F(CommentRoundTrip, AReplyToADeletedCommentEndsWithItAndTheNextCommentAnswersNobody) {
    const std::string me = nameOf(kViewerId);
    for (const bool tripThreadCase : {true, false}) {
        SCOPED_TRACE(tripThreadCase ? "a trip's thread" : "a waypoint's thread");
        const Thread t = tripThreadCase ? tripThread() : waypointThread();
        ASSERT_TRUE(t.screen);
        write(t, "What a view!", 2);

        // A tap on one's own comment starts a reply to it.
        ASSERT_TRUE(rltest::tapRow(t.table, t.rowOf(1)));
        EXPECT_EQ(t.answering(), me);
        EXPECT_EQ(ReplyText::trimmed(t.input->text()), ReplyText::trimmed(ReplyText::prefix(me)));

        // Swiped open, its delete button, the confirmation.
        auto row = rowAt(t, 1);
        ASSERT_TRUE(row);
        ASSERT_TRUE(ui::sim::swipe(row, ui::SwipeDirectionLeft));
        rltest::drain();
        // Opening a row draws the list again: the row shown now.
        row = rowAt(t, 1);
        ASSERT_TRUE(row && row->inEditing()) << "the swipe opens the delete button";
        window->layoutIfNeeded();
        ASSERT_TRUE(ui::sim::tap(row->deleteButton)) << "the delete button takes the finger";
        ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
        ASSERT_TRUE(ui::AlertView::visibleAlerts().front()->tapButtonWithTitle(core::localized("CONFIRM")));
        ASSERT_TRUE(rltest::runUntil([&] { return t.held() == 1 && answered(t.screen); }, 10, "the deletion"));
        settle();

        EXPECT_FALSE(t.answering()) << "the reply ended with the comment it answered";
        EXPECT_EQ(t.input->text().find(ReplyText::trimmed(ReplyText::prefix(me))), std::string::npos)
            << "the bar reads " << t.input->text();

        // Writing again answers nobody.
        const size_t posts = api.requestCount(kAdd);
        write(t, "Second thought: go in October.", 2);
        ASSERT_EQ(api.requestCount(kAdd), posts + 1);
        const auto post = api.requestsTo(kAdd).back();
        EXPECT_EQ(post.formValue("comment"), "Second thought: go in October.");
        EXPECT_FALSE(post.formValue("to")) << "no user answered";

        (void)t.input->resignFirstResponder();
        rltest::advance(1);
        nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
        rltest::drain();
    }
}

}  // namespace
}  // namespace commentstest
