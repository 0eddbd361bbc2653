// The growing text input: its height follows its lines between the line
// limits, telling its delegate before and after; past the last line the
// text scrolls at its end; text set in code, the insets and the limits fit
// it too; the delegate may keep a line end out; first responder calls reach
// the inner text view.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/widgets/RLGrowingTextView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Records what the input reports, in order. The height read from the view inside the first
// callback is the one before the change, which shows that the call comes early enough.
struct HeightListener : RLGrowingTextViewDelegate {
    std::vector<std::pair<double, double>> will;  // (height before, new height)
    std::vector<double> did;
    bool allowReturn = true;
    int changes = 0, began = 0, ended = 0;
    void growingTextViewWillChangeHeight(RLGrowingTextView& view, double height) override {
        will.emplace_back(view.frame().height(), height);
    }
    void growingTextViewDidChangeHeight(RLGrowingTextView& view, double height) override {
        EXPECT_DOUBLE_EQ(view.frame().height(), height) << "told after the change";
        did.push_back(height);
    }
    // Answering false keeps a typed line end out of the text; tests switch this through
    // allowReturn.
    bool growingTextViewShouldReturn(RLGrowingTextView&) override { return allowReturn; }
    void growingTextViewDidChange(RLGrowingTextView&) override { ++changes; }
    void growingTextViewDidBeginEditing(RLGrowingTextView&) override { ++began; }
    void growingTextViewDidEndEditing(RLGrowingTextView&) override { ++ended; }
};

class GrowingTextView : public ::testing::Test {
protected:
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<RLGrowingTextView> input;
    std::shared_ptr<HeightListener> listener = std::make_shared<HeightListener>();

    GrowingTextView() {
        ui::Screen::mainScreen().usePhone(true);
        window->makeKeyAndVisible();
        // The height of 10 is less than one line needs, so the input has to correct it from its
        // font and insets before the first check.
        input = RLGrowingTextView::create({20, 300, 200, 10});
        input->setFont(gfx::Font::systemFontOfSize(14));
        input->setContentInset({9, 0, 9, 0});
        input->setMaxNumberOfLines(3);
        // Set after the font, insets and limit, so the resizing they cause is not recorded and the
        // listener's lists start empty in each test.
        input->delegate = listener;
        window->addSubview(input);
    }
    // The expected height for n lines: the product is rounded up once, then 9 + 9 of insets are
    // added. With a line height of 16.1, three lines give 49 + 18 = 67, while rounding each line
    // first would give 69.
    double lines(int n) const { return std::ceil(input->font()->lineHeight() * n) + 18; }
};

TEST_F(GrowingTextView, ItGrowsLineByLineUpToItsLimitThenScrolls) {
    EXPECT_DOUBLE_EQ(input->frame().height(), lines(1));
    EXPECT_EQ(input->frame().origin, (ui::Point{20, 300}));
    input->becomeFirstResponder();
    const struct {
        const char* typed;
        double height;
        bool scrolls;
    } steps[] = {
        {"one", lines(1), false},   {"\ntwo", lines(2), false}, {"\nthree", lines(3), false},
        {"\nfour", lines(3), true}, {"\nfive", lines(3), true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        // Text goes into the inner view, as typing does, so the outer input has to notice the
        // change and resize itself.
        input->internalTextView()->insertText(step.typed);
        EXPECT_DOUBLE_EQ(input->frame().height(), step.height);
        EXPECT_EQ(input->frame().origin, (ui::Point{20, 300})) << "the owner moves it, not the input";
        EXPECT_EQ(input->internalTextView()->frame(), input->bounds());
        EXPECT_EQ(input->internalTextView()->scrollEnabled, step.scrolls);
    }
    // Told before and after each change, with the new height: twice.
    ASSERT_EQ(listener->will.size(), 2u);
    EXPECT_DOUBLE_EQ(listener->will[0].first, lines(1));
    EXPECT_DOUBLE_EQ(listener->will[0].second, lines(2));
    EXPECT_DOUBLE_EQ(listener->will[1].second, lines(3));
    // Five insertions make two height changes: the first still fits on one line, and the last two
    // come after the limit of three.
    EXPECT_EQ(listener->did, (std::vector<double>{lines(2), lines(3)}));
    EXPECT_EQ(listener->changes, 5);
    // Past the limit the text's end stays in sight.
    const auto inner = input->internalTextView();
    EXPECT_GT(inner->contentSize().height, inner->bounds().height());
    EXPECT_DOUBLE_EQ(inner->contentOffset().y, inner->maximumContentOffset().y);

    // Deleting lines shrinks it again.
    input->setText("one");
    // The shrink comes from setText, so text set in code has to refit the input and tell the
    // delegate just as typing does.
    EXPECT_DOUBLE_EQ(input->frame().height(), lines(1));
    EXPECT_FALSE(inner->scrollEnabled);
    EXPECT_DOUBLE_EQ(listener->did.back(), lines(1));
}

TEST_F(GrowingTextView, TheLimitsAndInsetsRefitIt) {
    input->setText("a\nb\nc\nd\ne");
    EXPECT_DOUBLE_EQ(input->frame().height(), lines(3));
    input->setMaxNumberOfLines(0);
    EXPECT_DOUBLE_EQ(input->frame().height(), lines(5)) << "no limit";
    input->setMaxNumberOfLines(2);
    EXPECT_DOUBLE_EQ(input->frame().height(), lines(2));
    input->setText("");
    // The text is empty, so the content alone would give one line; the minimum holds the height at
    // two.
    input->setMinNumberOfLines(2);
    EXPECT_DOUBLE_EQ(input->frame().height(), lines(2)) << "at least the minimum";
    // The maximum is 2 at this point, below the new minimum, and is raised to 4 so that the limits
    // stay in order.
    input->setMinNumberOfLines(4);
    EXPECT_EQ(input->maxNumberOfLines(), 4) << "the maximum follows a larger minimum";
    // Zero lifts the limit for the maximum, but a minimum is held at one line.
    input->setMinNumberOfLines(0);
    EXPECT_EQ(input->minNumberOfLines(), 1);
    input->setContentInset({2, 0, 2, 0});
    // The text is empty and the minimum is 1 again, so one line remains, plus the new insets of 2
    // + 2 = 4.
    EXPECT_DOUBLE_EQ(input->frame().height(), std::ceil(input->font()->lineHeight()) + 4);
    EXPECT_EQ(input->internalTextView()->textContainerInset,
              (ui::EdgeInsets{2, RLGrowingTextView::kLinePadding, 2, RLGrowingTextView::kLinePadding}));
}

TEST_F(GrowingTextView, ALineEndTheDelegateRefusesStaysOutAndEditingIsPassedOn) {
    EXPECT_TRUE(input->becomeFirstResponder());
    EXPECT_TRUE(input->internalTextView()->isFirstResponder());
    EXPECT_TRUE(input->isEditing());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(listener->began, 1);
    listener->allowReturn = false;
    input->internalTextView()->insertText("one");
    // The return value tells whether the text was taken; a refused line end leaves the text as it
    // was.
    EXPECT_FALSE(input->internalTextView()->insertText("\n"));
    EXPECT_EQ(input->text(), "one");
    listener->allowReturn = true;
    EXPECT_TRUE(input->internalTextView()->insertText("\n"));
    EXPECT_EQ(input->text(), "one\n");
    // Giving up the first responder goes through the outer input too, and the delegate hears that
    // editing has ended.
    EXPECT_TRUE(input->resignFirstResponder());
    EXPECT_EQ(listener->ended, 1);
    EXPECT_FALSE(input->isEditing());
}

}  // namespace
