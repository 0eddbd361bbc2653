/*
 * Shows alerts, answers them by tap, by code or by an automatic runner, and checks who was told
 * what and how the buttons are laid out. The recording delegate turns its callbacks into a list of
 * strings, so one comparison covers the order, the button index and the absence of extra calls.
 * Button indices tie the tests together: the cancel button, if there is one, is 0 and the others
 * follow. The hook and the automatic answer are set on the class and not on one alert, so each
 * test sets them before the step that depends on them.
 */
#include <gtest/gtest.h>

#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/SystemChrome.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

class RecordingAlertDelegate : public ui::AlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(ui::AlertView&, int i) override { seen.push_back("clicked " + std::to_string(i)); }
    void willPresentAlertView(ui::AlertView&) override { seen.push_back("willPresent"); }
    void didPresentAlertView(ui::AlertView&) override { seen.push_back("didPresent"); }
    void alertViewWillDismissWithButtonIndex(ui::AlertView&, int i) override {
        seen.push_back("willDismiss " + std::to_string(i));
    }
    void alertViewDidDismissWithButtonIndex(ui::AlertView&, int i) override {
        seen.push_back("didDismiss " + std::to_string(i));
    }
    std::vector<std::string> seen;
};

class AlertViewTest : public ::testing::Test {
protected:
    void SetUp() override { ui::Screen::mainScreen().usePhone(); }
    rltest::TempHome home;
    // Owned by the fixture, so it stays alive for the whole test whether or not an alert holds on
    // to it.
    std::shared_ptr<RecordingAlertDelegate> delegate = std::make_shared<RecordingAlertDelegate>();
};

}  // namespace

TEST_F(AlertViewTest, CancelComesFirstAndATapTellsDelegateAndBlockInOrder) {
    // Cancel takes index 0, OK 1 and Later 2, so index 3 is the first one past the end and reads
    // as an empty title, not an error.
    auto alert = ui::AlertView::create("Title", "Message", delegate, "Cancel", {"OK", "Later"});
    EXPECT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->cancelButtonIndex, 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "Later");
    EXPECT_EQ(alert->buttonTitleAtIndex(3), "");
    // The new index equals the old count. With four buttons the valid range becomes 0 to 3, which
    // is why the tap on 4 below is refused.
    EXPECT_EQ(alert->addButtonWithTitle("More"), 3);
    int blockIndex = -1;
    alert->onClick = [&](ui::AlertView&, int i) { blockIndex = i; };
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(ui::AlertView::frontAlert(), alert);
    EXPECT_FALSE(alert->tapButtonAtIndex(4));
    EXPECT_FALSE(alert->tapButtonAtIndex(-1));
    EXPECT_TRUE(alert->tapButtonWithTitle("OK"));
    // The exact list also proves that the two refused taps left no trace. The block is checked on
    // its own: it got the same index, but its place among the delegate calls is not tested.
    EXPECT_EQ(delegate->seen, (std::vector<std::string>{"willPresent", "didPresent", "clicked 1", "willDismiss 1",
                                                        "didDismiss 1"}));
    EXPECT_EQ(blockIndex, 1);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_FALSE(alert->tapButtonAtIndex(0));  // gone: a late tap does nothing
    // The dismissed alert stays in the list of shown alerts and leaves only the list of visible
    // ones.
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), 1u);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

TEST_F(AlertViewTest, DismissFromCodeSkipsClickedAndTheDrawnButtonsAnswerTouches) {
    // With no cancel title there is no cancel index, hence -1, and the other buttons start at 0
    // and not at 1.
    auto alert = ui::AlertView::create(std::nullopt, "Only a message", delegate, std::nullopt, {"Got it"});
    EXPECT_EQ(alert->cancelButtonIndex, -1);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 0);
    alert->show();
    auto box = alert->view();
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->window());
    // The cast is needed because the level is read from ui::Window, while window() hands back a
    // more general pointer.
    EXPECT_GE(std::dynamic_pointer_cast<ui::Window>(box->window())->windowLevel, ui::WindowLevelAlert);
    ASSERT_EQ(alert->buttons().size(), 1u);
    auto button = alert->buttons()[0];
    // The touch goes to the drawn button and not through tapButtonAtIndex, so this covers the path
    // from the view back to the alert. "clicked" is third in the list, after the two present
    // calls.
    EXPECT_TRUE(ui::sim::tap(button));
    EXPECT_EQ(delegate->seen.back(), "didDismiss 0");
    EXPECT_EQ(delegate->seen[2], "clicked 0");

    // The delegate is shared by both alerts, so the first one's calls must go before an exact
    // comparison.
    delegate->seen.clear();
    auto second = ui::AlertView::create("T", std::nullopt, delegate, "Cancel");
    second->show();
    second->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(delegate->seen, (std::vector<std::string>{"willPresent", "didPresent", "willDismiss 0", "didDismiss 0"}));
}

TEST_F(AlertViewTest, InitializerHookRewritesTextsAndTheRunnerCanAnswer) {
    // The app's fix for newer systems: an untitled alert shows its message as title.
    ui::AlertView::setInitializerHook([](ui::AlertView::Texts& t) {
        // The hook edits the texts in place before the alert takes them. "Saved" without a title
        // becomes the title and leaves no message, while "Body" under a title becomes a line break
        // followed by "Body".
        if (!t.title) {
            t.title = t.message;
            t.message.reset();
        } else if (t.message) {
            t.message = "\n" + *t.message;
        }
        // "One" and "Two" shrink to "One", which with OK makes two buttons instead of three.
        if (t.otherButtonTitles.size() > 1) t.otherButtonTitles.resize(1);
    });
    auto a = ui::AlertView::create(std::nullopt, "Saved", nullptr, "OK", {"One", "Two"});
    EXPECT_EQ(a->title, std::optional<std::string>("Saved"));
    EXPECT_FALSE(a->message);
    EXPECT_EQ(a->numberOfButtons(), 2);
    auto b = ui::AlertView::create("Title", "Body", nullptr, "OK");
    EXPECT_EQ(b->message, std::optional<std::string>("\nBody"));

    // The alert was created before this was set and is still answered, so the answer is asked for
    // at show or later and not at creation.
    ui::AlertView::setAutoAnswer([](ui::AlertView& alert) -> std::optional<int> { return alert.cancelButtonIndex; });
    int answered = -1;
    a->onClick = [&](ui::AlertView&, int i) { answered = i; };
    a->show();
    EXPECT_TRUE(a->isVisible());  // answered on the next turn, not inside show
    rltest::drain();
    EXPECT_EQ(answered, 0);
    EXPECT_FALSE(a->isVisible());
}

// An alert class of the app: its own delegate, made with the same initializer.
class SelfAnsweringAlert : public ui::AlertView, public ui::AlertViewDelegate {
public:
    std::vector<int> dismissed;
    void alertViewDidDismissWithButtonIndex(ui::AlertView&, int index) override { dismissed.push_back(index); }
};

TEST_F(AlertViewTest, SubclassesGoThroughTheSameInitializerAndHook) {
    ui::AlertView::setInitializerHook([](ui::AlertView::Texts& t) { t.message = "[" + t.message.value_or("") + "]"; });
    // The object must already be owned by a shared pointer before it can be passed as its own
    // delegate, so creation and initialization are two steps here.
    auto alert = std::make_shared<SelfAnsweringAlert>();
    alert->initWithTitle("T", "M", alert, "Cancel", {"A", "B"});
    EXPECT_EQ(alert->message, std::optional<std::string>("[M]"));
    EXPECT_EQ(alert->cancelButtonIndex, 0);
    EXPECT_EQ(alert->numberOfButtons(), 3);
    alert->show();
    alert->tapButtonWithTitle("B");
    // Cancel is 0, A is 1 and B is 2. The index arrives through the alert's own override.
    EXPECT_EQ(alert->dismissed, std::vector<int>{2});
}

TEST_F(AlertViewTest, TheNewestAlertIsInFrontAndAShownAlertKeepsItselfAlive) {
    // A weak pointer only observes. Once the inner block ends the test owns nothing, so a pointer
    // that has not expired proves that showing keeps the alert alive.
    std::weak_ptr<ui::AlertView> first;
    {
        auto a = ui::AlertView::create("First", std::nullopt, nullptr, "OK");
        a->show();
        first = a;
    }
    auto second = ui::AlertView::create("Second", std::nullopt, nullptr, "OK");
    second->show();
    ASSERT_FALSE(first.expired());
    EXPECT_EQ(ui::AlertView::frontAlert(), second);
    // The older alert is still shown but its view is hidden while another is in front. Answering
    // the front one uncovers it again.
    EXPECT_TRUE(first.lock()->view()->isHidden());
    second->tapButtonAtIndex(0);
    EXPECT_EQ(ui::AlertView::frontAlert(), first.lock());
    EXPECT_FALSE(first.lock()->view()->isHidden());
    first.lock()->tapButtonAtIndex(0);
    // Either outcome is accepted: the alert may be gone, or something may still hold it as long as
    // it is no longer visible. The order of the test matters, since lock() gives null once it has
    // expired.
    EXPECT_TRUE(first.expired() || !first.lock()->isVisible());
    EXPECT_TRUE(ui::Application::sharedApplication()->windows().empty());
}

// Two buttons share a row only while both titles fit their halves; a longer
// one stacks them, each as wide as the alert, so no title is cut or touches
// the alert's edge.
TEST_F(AlertViewTest, TwoButtonsShareARowOnlyWhenBothTitlesFit) {
    struct Case {
        const char* cancel;
        const char* other;
        bool sideBySide;
    };
    // The last pair shows that drawn width decides and not string length: its second title takes
    // more bytes in UTF-8 than "Copy my words", yet it still shares a row.
    for (const Case& c : {Case{"Cancel", "Confirm", true}, Case{"Got it", "Copy my words", false},
                          Case{"Let it go", "Keep as a new moment", false}, Case{"知道了", "复制我的文字", true}}) {
        SCOPED_TRACE(c.other);
        auto alert = ui::AlertView::create("Title", "Message", delegate, c.cancel, {c.other});
        alert->show();
        ASSERT_EQ(alert->buttons().size(), 2u);
        const ui::Rect box = alert->view()->bounds();
        const ui::Rect a = alert->buttons()[0]->frame(), b = alert->buttons()[1]->frame();
        if (c.sideBySide) {
            // In a row both tops match and the first button ends exactly where the second begins.
            // Stacked, the same holds for bottom and top.
            EXPECT_EQ(a.y(), b.y());
            EXPECT_EQ(a.maxX(), b.x());
        } else {
            EXPECT_EQ(a.maxY(), b.y());
            EXPECT_EQ(a.width(), box.width());
            EXPECT_EQ(b.width(), box.width());
        }
        EXPECT_LE(b.maxY(), box.maxY()) << "the last button lies inside the alert";
        for (const auto& button : alert->buttons()) {
            // The title is measured in the button's own font and needs 24 more than its width: a
            // title 100 wide needs a button of at least 124.
            const double width = gfx::TextMeasurer::current()
                                     .sizeOfText(button->text, *button->font, {0, 0}, gfx::LineBreakMode::Clip)
                                     .width;
            EXPECT_LE(width + 24, button->frame().width()) << button->text << " keeps off the edges";
        }
        // Takes this alert away so that the next case starts with its own alert in front.
        alert->dismissWithClickedButtonIndex(0, false);
    }
}
