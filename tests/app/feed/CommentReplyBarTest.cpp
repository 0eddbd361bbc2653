// The comments screen's reply bar and the keyboard: the resting and the
// editing state, the view ending at the keyboard and coming back to exactly
// its resting frame, the bar growing with the text up to three lines, the
// keyboard's curve given to the animations as a curve, and the user
// answered and the resting frame kept per screen.
#include "app/widgets/RLGrowingTextView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TableView.h"
#include "tests/app/feed/CommentsTestSupport.h"

namespace commentstest {
namespace {

class ReplyBar : public CommentsTest {
protected:
    ReplyBar() {
        signIn(kViewerId);
        skipDeleteHints();
    }
};

TEST_F(ReplyBar, TheKeyboardSwapsTheBarsStatesAndTheViewEndsAtIt) {
    serve(thread(3));
    auto screen = open();
    const ui::Rect resting = screen->view()->frame();
    const double keyboard = ui::Keyboard::shared().height();

    // Resting: the placeholder in light grey beside the like button.
    EXPECT_EQ(screen->inputView->text(), core::localized("ADD_COMMENT"));
    EXPECT_EQ(screen->inputView->textColor(), gfx::Color::colorWithWhite(0.6));
    EXPECT_FALSE(screen->likeBtn->isHidden());
    EXPECT_TRUE(screen->returnBtn->isHidden());

    // The user a row tap answered goes when the keyboard closes.
    ASSERT_TRUE(rltest::tapRow(screen->table, {2, 2}));
    ASSERT_TRUE(screen->replyTargetName());
    screen->inputView->resignFirstResponder();
    rltest::advance(1);
    EXPECT_FALSE(screen->replyTargetName());

    // Editing: an empty input in a darker grey beside the send button.
    screen->inputView->becomeFirstResponder();
    EXPECT_EQ(screen->inputView->text(), "");
    EXPECT_EQ(screen->inputView->textColor(), gfx::Color::colorWithWhite(0.3608));
    EXPECT_FALSE(screen->returnBtn->isHidden());
    EXPECT_TRUE(screen->likeBtn->isHidden());
    ASSERT_TRUE(screen->restingFrame());
    EXPECT_EQ(*screen->restingFrame(), resting);
    EXPECT_EQ(screen->view()->frame(),
              (ui::Rect{resting.x(), resting.y(), resting.width(), resting.height() - keyboard}));
    // The bar sits on the keyboard, the list above it.
    EXPECT_DOUBLE_EQ(screen->replyView->frame().maxY(), resting.height() - keyboard);
    EXPECT_DOUBLE_EQ(screen->table->frame().maxY(), screen->replyView->frame().y());

    // Typed and not sent: closing drops it and brings back exactly the resting frame.
    screen->inputView->internalTextView()->insertText("Half a thought");
    screen->inputView->resignFirstResponder();
    rltest::advance(1);
    EXPECT_EQ(screen->view()->frame(), resting);
    EXPECT_EQ(screen->inputView->text(), core::localized("ADD_COMMENT"));
    EXPECT_EQ(screen->inputView->textColor(), gfx::Color::colorWithWhite(0.6));
    EXPECT_TRUE(screen->returnBtn->isHidden());
    EXPECT_FALSE(screen->likeBtn->isHidden());

    // A row tap opens the keyboard first, then puts the prefix in.
    ASSERT_TRUE(rltest::tapRow(screen->table, {2, 2}));
    EXPECT_EQ(screen->inputView->text(), "Reply Ana: ");
    EXPECT_EQ(screen->replyTargetId(), kOtherId);
    EXPECT_EQ(screen->view()->frame().height(), resting.height() - keyboard);
}

TEST_F(ReplyBar, TheBarGrowsWithItsTextUpToThreeLines) {
    serve({});
    auto screen = open();
    screen->inputView->becomeFirstResponder();
    const ui::Rect bar = screen->replyView->frame();
    const ui::Rect table = screen->table->frame();
    const double oneLine = screen->inputView->frame().height();
    const double lineHeight = screen->inputView->font()->lineHeight();

    std::vector<double> heights;
    for (int line = 2; line <= 4; ++line) {
        screen->inputView->internalTextView()->insertText("\nline " + std::to_string(line));
        heights.push_back(screen->inputView->frame().height());
    }
    const double grown = heights[1] - oneLine;
    EXPECT_NEAR(heights[0] - oneLine, lineHeight, 1) << "a second line";
    EXPECT_NEAR(grown, 2 * lineHeight, 1) << "a third line";
    EXPECT_DOUBLE_EQ(heights[2], heights[1]) << "a fourth line does not grow it";
    EXPECT_TRUE(screen->inputView->internalTextView()->scrollEnabled) << "the text scrolls instead";
    // The bar moved up by what the input grew and the list gave it up.
    EXPECT_DOUBLE_EQ(screen->replyView->frame().height(), bar.height() + grown);
    EXPECT_DOUBLE_EQ(screen->replyView->frame().y(), bar.y() - grown);
    EXPECT_DOUBLE_EQ(screen->table->frame().height(), table.height() - grown);
    EXPECT_DOUBLE_EQ(screen->replyView->frame().maxY(), bar.maxY());
    // The buttons stay on the bar's bottom edge.
    EXPECT_DOUBLE_EQ(screen->returnBtn->frame().maxY(), screen->replyView->frame().height() - 5);
}

// The keyboard's curve number reaches the animations as a curve: as option
// bits 8 would repeat them for ever and 16 run them back and forth.
TEST_F(ReplyBar, TheKeyboardsCurveIsAnimatedAsACurve) {
    serve({});
    auto screen = open();
    std::vector<unsigned> options;
    ui::View::setAnimationDriver([&](double duration, double delay, unsigned opts, const std::function<void()>& changes,
                                     std::function<void(bool)> completion) {
        options.push_back(opts);
        ui::Animation::animate(duration, delay, opts, changes, std::move(completion));
    });
    for (int curve : {7, 8, 16}) {
        SCOPED_TRACE(curve);
        options.clear();
        const Json info = {{core::UIKeyboardFrameEndUserInfoKey, ui::Keyboard::rectJson({0, 352, 320, 216})},
                           {core::UIKeyboardAnimationDurationUserInfoKey, 0.25},
                           {core::UIKeyboardAnimationCurveUserInfoKey, curve}};
        screen->keyboardWillShow({core::UIKeyboardWillShowNotification, nullptr, core::UserInfo(info)});
        screen->keyboardWillHide({core::UIKeyboardWillHideNotification, nullptr, core::UserInfo(info)});
        ASSERT_EQ(options.size(), 2u);
        for (unsigned o : options) {
            EXPECT_EQ(o, static_cast<unsigned>(curve & 0xF) << 16);
            EXPECT_FALSE(o & ui::AnimationOptionRepeat);
            EXPECT_FALSE(o & ui::AnimationOptionAutoreverse);
        }
        // The closing animation ends (its completion resets the bar).
        rltest::advance(0.3);
        EXPECT_TRUE(screen->returnBtn->isHidden());
    }
    ui::View::setAnimationDriver(nullptr);
    ui::Animation::install();
}

// Two comments screens keep their own user answered and resting frame.
TEST_F(ReplyBar, TheUserAnsweredAndTheRestingFrameBelongToEachScreen) {
    serve(thread(3));
    auto firstScreen = open();
    firstScreen->inputView->becomeFirstResponder();
    firstScreen->inputView->resignFirstResponder();
    rltest::advance(1);
    const ui::Rect firstResting = *firstScreen->restingFrame();

    // A second screen, presented over it, laid out shorter (as under a
    // taller status bar): another resting frame.
    auto second = OstraCommentsViewController::initWithDefaultView();
    second->setWaypoint(waypoint());
    auto stack = RLNavigationController::create(second);
    firstScreen->presentViewController(stack, false);
    rltest::advance(1);
    ASSERT_TRUE(rltest::runUntil([&] { return second->isModelLoaded(); }));
    const ui::Rect secondFrame = {0, 84, 320, 484};
    second->view()->setFrame(secondFrame);
    window->layoutIfNeeded();
    ASSERT_NE(secondFrame, firstResting);
    ASSERT_TRUE(rltest::tapRow(second->table, {2, 1}));
    ASSERT_EQ(second->replyTargetId(), kViewerId);
    EXPECT_FALSE(firstScreen->replyTargetName()) << "the second screen's answer is its own";
    ASSERT_TRUE(second->restingFrame());
    EXPECT_EQ(*second->restingFrame(), secondFrame);
    second->inputView->resignFirstResponder();
    rltest::advance(1);
    EXPECT_EQ(second->view()->frame(), secondFrame) << "back to its own frame, not the first screen's";
    EXPECT_EQ(*firstScreen->restingFrame(), firstResting);
}

}  // namespace
}  // namespace commentstest
