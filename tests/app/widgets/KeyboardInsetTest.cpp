// Lists kept above the on-screen keyboard: the inset follows the part the
// keyboard covers, the screen's own inset stays, and the end can be reached.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/widgets/KeyboardInset.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Higher than the lists used here, the tallest of which is 504, so there is content to scroll with
// or without the keyboard.
constexpr double kInsetListContent = 2000;

class KeyboardInsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Screen::mainScreen().usePhone(true);
        window = ui::Window::create();
        window->makeKeyAndVisible();
        field = ui::TextField::create({10, 20, 200, 30});
        window->addSubview(field);
    }

    // A long list in a container at `containerY`, at `frame` inside it.
    std::shared_ptr<ui::ScrollView> makeList(double containerY, const ui::Rect& frame) {
        // The container reaches from containerY to the bottom of the screen, and the list's frame
        // is relative to it. The part covered can therefore be found only after converting to
        // window coordinates.
        const ui::Rect screen = window->bounds();
        auto container = ui::View::create({0, containerY, screen.width(), screen.height() - containerY});
        window->addSubview(container);
        auto list = ui::ScrollView::create(frame);
        list->setContentSize({frame.width(), kInsetListContent});
        container->addSubview(list);
        return list;
    }

    // The keyboard comes (a field takes the first responder) or goes.
    void keyboard(bool up) {
        (void)ui::Keyboard::shared();
        // A failed ASSERT returns from this helper alone and marks the test as failed; the
        // caller's own checks still run.
        if (up)
            ASSERT_TRUE(field->becomeFirstResponder());
        else
            ASSERT_TRUE(field->resignFirstResponder());
        // Pending work is run first, then the clock is moved past the keyboard's animation, then
        // whatever that queued is run, so callers see the final insets.
        rltest::drain();
        rltest::advance(ui::Keyboard::kAnimationDuration);
        rltest::drain();
        ASSERT_EQ(ui::Keyboard::shared().isVisible(), up);
    }

    // Where the list's content ends on screen once scrolled as far as a finger can.
    double contentEndScrolledDown(ui::ScrollView& list) {
        list.setContentOffset(list.maximumContentOffset());
        // The last one-point strip of the content, from 1999 to 2000; its lower edge, converted to
        // the window, is where the content ends.
        const ui::Rect end{0, kInsetListContent - 1, list.bounds().width(), 1};
        return list.convertRectToView(end, window).maxY();
    }

    rltest::TempHome home;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TextField> field;
};

TEST_F(KeyboardInsetTest, TheInsetGrowsByWhatTheKeyboardCoversAndComesBackWhenItGoes) {
    // Tall phone: 568 pt high, the keyboard's top at 352.
    struct InsetCase {
        const char* what;
        double containerY;
        ui::Rect frame;
        double ownBottom;
        double covered;
    };
    // The covered part is the list's bottom in the window minus 352, and never below 0: 64 + 504 =
    // 568 gives 216, 64 + 388 = 452 gives 100, and 300 gives 0. In the lower container 200 + 368
    // is 568 again. An own inset of 30 is added on top: 30 + 216 = 246.
    const InsetCase cases[] = {
        {"down to the screen's bottom", 0, {0, 64, 320, 504}, 0, 216},
        {"ending inside the keyboard", 0, {0, 64, 320, 388}, 0, 100},
        {"above the keyboard", 0, {0, 0, 320, 300}, 0, 0},
        {"in a container lower down", 200, {0, 0, 320, 368}, 0, 216},
        {"with an inset of the screen's own", 0, {0, 64, 320, 504}, 30, 216},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = makeList(c.containerY, c.frame);
        auto inset = list->contentInset();
        inset.bottom = c.ownBottom;
        list->setContentInset(inset);
        list->scrollIndicatorInsets.bottom = c.ownBottom;
        std::vector<double> told;
        // The callback writes to a vector that lives for one round of the loop, so the list must
        // not outlast the round.
        KeyboardInset::keepLastRowAboveKeyboard(list, [&told](double covered) { told.push_back(covered); });
        const double listBottom = list->convertRectToView(list->bounds(), window).maxY();

        keyboard(true);
        EXPECT_DOUBLE_EQ(list->contentInset().bottom, c.ownBottom + c.covered);
        EXPECT_DOUBLE_EQ(list->scrollIndicatorInsets.bottom, c.ownBottom + c.covered);
        ASSERT_FALSE(told.empty());
        EXPECT_DOUBLE_EQ(told.back(), c.covered);
        const double keyboardTop = ui::Keyboard::shared().frame().minY();
        // The list's own bottom counts when it lies above the keyboard, as in the third case,
        // where it is at 300. The half point allows for rounding.
        EXPECT_LE(contentEndScrolledDown(*list), std::min(keyboardTop, listBottom) - c.ownBottom + 0.5)
            << "the last row comes above the keyboard";

        keyboard(false);
        EXPECT_DOUBLE_EQ(list->contentInset().bottom, c.ownBottom);
        EXPECT_DOUBLE_EQ(list->scrollIndicatorInsets.bottom, c.ownBottom);
        EXPECT_DOUBLE_EQ(told.back(), 0);
        // In the first case the end is reached at 2000 - 288 = 1712 with the keyboard up and at
        // 2000 - 504 = 1496 without it. Keeping the larger offset would leave a blank strip below
        // the last row.
        EXPECT_DOUBLE_EQ(list->contentOffset().y, list->maximumContentOffset().y)
            << "scrolled to the end, the list ends at its own bottom again";
        // Drops the window's hold on the list; the local pointer goes at the end of the round, so
        // the next keyboard meets just the new list.
        list->superview()->removeFromSuperview();
    }
}

TEST_F(KeyboardInsetTest, AListShownUnderAKeyboardAlreadyUpIsFittedWhenAskedAndOnlyOnce) {
    const ui::Rect frame{0, 64, 320, 504};
    auto list = ui::ScrollView::create(frame);
    list->setContentSize({320, kInsetListContent});
    // Kept twice: the second keeping must not add the keyboard's part again.
    KeyboardInset::keepLastRowAboveKeyboard(list);
    KeyboardInset::keepLastRowAboveKeyboard(list);
    // The list is not in the window yet, so there is no position on screen to compare with the
    // keyboard.
    keyboard(true);
    EXPECT_DOUBLE_EQ(list->contentInset().bottom, 0) << "outside any window nothing covers it";

    window->addSubview(list);
    // The keyboard came up before the list was in the window, so the fit is asked for here. The
    // list ends at 64 + 504 = 568 and 216 is covered; counting the double keeping twice would give
    // 432.
    KeyboardInset::fitNow(list);
    EXPECT_DOUBLE_EQ(list->contentInset().bottom, 216);
    KeyboardInset::fitNow(list);
    EXPECT_DOUBLE_EQ(list->contentInset().bottom, 216) << "a second fit adds nothing";

    // A list nobody keeps is left alone.
    auto other = ui::ScrollView::create(frame);
    window->addSubview(other);
    // It has the same frame as the kept list and is just as covered, so an inset of 0 shows that
    // fitNow acts on kept lists alone.
    KeyboardInset::fitNow(other);
    EXPECT_DOUBLE_EQ(other->contentInset().bottom, 0);

    keyboard(false);
    // Back to the inset from before the keyboard, although the list was kept twice and fitted
    // twice.
    EXPECT_DOUBLE_EQ(list->contentInset().bottom, 0);
}

}  // namespace
