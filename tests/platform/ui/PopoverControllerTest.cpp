/*
 * Shows a popover from an anchor rectangle in a pad-sized window and checks where its box and
 * arrow land, how it closes, which touches get past it and how long it lives. The fixture builds
 * the window, a root controller, the content controller and a popover with a counting delegate,
 * then empties the shared log so that a test reads just the appearances it caused. Placement tests
 * present with different anchors and compare the box, arrow and anchor edge by edge. Dismissal
 * tests tap or call, let the run loop work, and then read the delegate's counters and the log.
 */
#include <gtest/gtest.h>

#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/ControllerLog.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using uitest::Log;
using uitest::LoggingController;

namespace {

// Answers the dismissal question with allow and counts questions and dismissals apart, so a test
// can tell a refused tap (asked rises, dismissed does not) from a dismissal made in code (neither
// rises).
class Keeper : public ui::PopoverControllerDelegate {
public:
    bool popoverControllerShouldDismissPopover(ui::PopoverController&) override {
        ++asked;
        return allow;
    }
    void popoverControllerDidDismissPopover(ui::PopoverController&) override { ++dismissed; }
    bool allow = true;
    int asked = 0, dismissed = 0;
};

class PopoverControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Chosen before the window is created, because create() is given no size and the tests'
        // coordinates, such as a right edge of 1024, count on the pad's screen.
        ui::Screen::mainScreen().usePad();
        window = ui::Window::create();
        root = LoggingController::make("R", log);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        content = LoggingController::make("C", log);
        content->preferredContentSize = {300, 200};
        popover = ui::PopoverController::create(content);
        popover->delegate = keeper;
        // Whatever R logged while the window came up is dropped, so the exact comparisons below
        // can begin with C.
        log->clear();
    }
    // Declared first, so it is built before the other members and destroyed after them.
    rltest::TempHome home;
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<LoggingController> root, content;
    std::shared_ptr<ui::PopoverController> popover;
    std::shared_ptr<Keeper> keeper = std::make_shared<Keeper>();
};

}  // namespace

TEST_F(PopoverControllerTest, PointsAtTheRectWithTheArrowThatFits) {
    struct Case {
        ui::Rect anchor;
        unsigned arrows;
        ui::PopoverArrowDirection expected;
    };
    // A direction names where the arrow points, so Up means the box is below the anchor. In the
    // first case the anchor ends at y 120 and the box must start at 120 + kArrowLength.
    std::vector<Case> cases = {
        {{500, 100, 20, 20}, ui::PopoverArrowDirectionAny, ui::PopoverArrowDirectionUp},      // room below
        {{500, 700, 20, 20}, ui::PopoverArrowDirectionAny, ui::PopoverArrowDirectionDown},    // room above only
        {{50, 300, 20, 20}, ui::PopoverArrowDirectionLeft, ui::PopoverArrowDirectionLeft},    // as asked
        {{900, 300, 20, 20}, ui::PopoverArrowDirectionRight, ui::PopoverArrowDirectionRight},
    };
    for (auto& c : cases) {
        // Nothing dismisses the popover between cases: each later call moves the one already
        // shown, which is why the log ends with a single pair of appearances.
        ASSERT_TRUE(popover->presentPopoverFromRect(c.anchor, root->view(), c.arrows, false));
        EXPECT_EQ(popover->popoverArrowDirection(), c.expected);
        ui::Rect f = popover->presentedFrame();
        EXPECT_EQ(f.size, (ui::Size{300, 200}));
        // The intersection equals the frame only when the whole box lies inside the window.
        EXPECT_TRUE(window->bounds().intersection(f) == f) << f.x() << "," << f.y();
        if (c.expected == ui::PopoverArrowDirectionUp) {
            EXPECT_DOUBLE_EQ(f.y(), c.anchor.maxY() + ui::PopoverController::kArrowLength);
        }
        if (c.expected == ui::PopoverArrowDirectionLeft) {
            EXPECT_DOUBLE_EQ(f.x(), c.anchor.maxX() + ui::PopoverController::kArrowLength);
        }
        // The arrow bridges the gap: from the box's side to the anchor's middle.
        std::shared_ptr<ui::View> arrow;
        // The arrow is a subview of the window, beside the box rather than inside it, so the
        // search goes through the window.
        for (auto& v : window->subviews())
            if (v->className() == "PopoverArrow") arrow = v;
        ASSERT_NE(arrow, nullptr);
        ui::Rect a = arrow->frame();
        // For Up and Down the arrow's length is its height and it lines up with the anchor in x;
        // for Left and Right both swap axes. The first case wants a middle at x 510, the third one
        // at y 310.
        bool vertical = c.expected == ui::PopoverArrowDirectionUp || c.expected == ui::PopoverArrowDirectionDown;
        EXPECT_DOUBLE_EQ(vertical ? a.height() : a.width(), ui::PopoverController::kArrowLength);
        EXPECT_DOUBLE_EQ(vertical ? a.midX() : a.midY(), vertical ? c.anchor.midX() : c.anchor.midY());
        EXPECT_TRUE(vertical ? (a.maxY() == f.minY() || a.minY() == f.maxY())
                             : (a.maxX() == f.minX() || a.minX() == f.maxX()));
    }
    EXPECT_EQ(uitest::appearances(*log), (Log{"C willAppear", "C didAppear"}));  // moving it does not re-appear
    EXPECT_EQ(content->popoverController(), popover);
}

// Margins keep the box off the window's edges; a left margin that leaves
// the box no room before the right one gives way, and the box keeps the
// right margin instead of running to the window's edge.
TEST_F(PopoverControllerTest, MarginsTooWideForTheBoxKeepItsRightOne) {
    struct Case {
        const char* name;
        ui::EdgeInsets margins;
        double minX, maxX;
    };
    // Insets read top, left, bottom, right. Centred on the anchor at x 920, the 300-wide box would
    // run from 770 to 1070, so it has to shift left in every case. In the second, margins of 880
    // and 10 leave 134 of the 1024 points, less than the box needs; the left one yields and the
    // box must still end by 1014.
    const std::vector<Case> cases = {
        {"room within both margins", {10, 10, 10, 10}, 10, 1014},
        {"a left margin at the anchor, past where the box fits", {40, 880, 0, 10}, 10, 1014},
        {"no right margin", {40, 880, 0, 0}, 0, 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        popover->popoverLayoutMargins = c.margins;
        ASSERT_TRUE(popover->presentPopoverFromRect({900, 500, 40, 40}, root->view(), ui::PopoverArrowDirectionDown, false));
        const ui::Rect f = popover->presentedFrame();
        EXPECT_GE(f.minX(), c.minX);
        EXPECT_LE(f.maxX(), c.maxX);
        EXPECT_EQ(f.size, (ui::Size{300, 200}));
        // Still pointing at the anchor's middle.
        auto arrow = popover->arrowView();
        ASSERT_TRUE(arrow);
        // The box shifts but the arrow does not: 900 + 40 / 2 is 920, and its tip rests on the
        // anchor's top at 500.
        EXPECT_DOUBLE_EQ(arrow->frame().midX(), 920);
        EXPECT_DOUBLE_EQ(arrow->frame().maxY(), 500);
        // Closed after each case, so the next one is a fresh presentation under its own margins.
        popover->dismissPopoverAnimated(false);
    }
}

// A box of scrolling content taller than the room on every side (a long
// thread of comments) stays on the roomiest side the anchor allows, shorter,
// with its arrow: it never slides over what it points at nor to the
// window's edge.
TEST_F(PopoverControllerTest, ABoxTallerThanTheRoomShortensAndStillPoints) {
    struct Case {
        const char* name;
        ui::Rect anchor;
        unsigned arrows;
        ui::PopoverArrowDirection expected;
    };
    // In the third case only 210 points lie between the top margin at 40 and the anchor at 250.
    // There is more room beneath, so the box goes below and the arrow points Up.
    const std::vector<Case> cases = {
        {"above a button low on the screen", {500, 600, 40, 20}, ui::PopoverArrowDirectionDown, ui::PopoverArrowDirectionDown},
        {"below a button high on the screen", {500, 150, 40, 20}, ui::PopoverArrowDirectionUp, ui::PopoverArrowDirectionUp},
        {"above or below, the roomier", {500, 250, 40, 20}, ui::PopoverArrowDirectionUp | ui::PopoverArrowDirectionDown,
         ui::PopoverArrowDirectionUp},
        {"beside it", {100, 300, 40, 20}, ui::PopoverArrowDirectionLeft, ui::PopoverArrowDirectionLeft},
    };
    // Taller than the window, so no side can hold the box at full height and shortensToFit has to
    // act in every case.
    content->preferredContentSize = {300, 2000};
    popover->popoverLayoutMargins = {40, 10, 10, 10};
    popover->shortensToFit = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(popover->presentPopoverFromRect(c.anchor, root->view(), c.arrows, false));
        EXPECT_EQ(popover->popoverArrowDirection(), c.expected);
        const ui::Rect f = popover->presentedFrame();
        const ui::Rect w = window->bounds();
        EXPECT_GE(f.minY(), w.minY() + 40) << "the top margin kept";
        EXPECT_LE(f.maxY(), w.maxY() - 10) << "the bottom margin kept";
        EXPECT_TRUE(f.intersection(c.anchor).isEmpty()) << "the anchor uncovered";
        EXPECT_GT(f.height(), 100);
        EXPECT_EQ(content->view()->frame().size, f.size) << "the content as tall as its box, to scroll in it";
        auto arrow = popover->arrowView();
        ASSERT_TRUE(arrow);
        const ui::Rect a = arrow->frame();
        ASSERT_FALSE(a.isEmpty()) << "an arrow";
        // The tip must touch the anchor and the base the box, leaving no gap. For Down the tip is
        // the arrow's bottom edge, at y 600 in the first case, and its top edge meets the bottom
        // of the box.
        if (c.expected == ui::PopoverArrowDirectionDown) {
            EXPECT_DOUBLE_EQ(a.maxY(), c.anchor.minY());
            EXPECT_DOUBLE_EQ(a.minY(), f.maxY());
        } else if (c.expected == ui::PopoverArrowDirectionUp) {
            EXPECT_DOUBLE_EQ(a.minY(), c.anchor.maxY());
            EXPECT_DOUBLE_EQ(a.maxY(), f.minY());
        } else {
            EXPECT_DOUBLE_EQ(a.minX(), c.anchor.maxX());
        }
        // Grown while shown (the comments came): still on its side.
        popover->setPopoverContentSize({300, 3000});
        // The box had already taken all the height its side offers, so asking for 3000 instead of
        // 2000 must not change the frame.
        EXPECT_EQ(popover->presentedFrame(), f);
        popover->dismissPopoverAnimated(false);
        // The popover and its content are reused, so the size goes back to 2000 for the next case.
        popover->setPopoverContentSize({300, 2000});
    }
}

TEST_F(PopoverControllerTest, TapOutsideAsksTheDelegateWhileDismissFromCodeDoesNot) {
    ASSERT_TRUE(popover->presentPopoverFromRect({500, 100, 20, 20}, root->view(), ui::PopoverArrowDirectionAny, false));
    keeper->allow = false;
    // This point is far from both the box and the anchor, so it counts as a tap outside. The drain
    // that follows lets queued work finish before the counters are read.
    ui::sim::tap(root->view(), ui::Point{50, 700});
    rltest::drain();
    EXPECT_EQ(keeper->asked, 1);
    EXPECT_TRUE(popover->isPopoverVisible());
    keeper->allow = true;
    ui::sim::tap(root->view(), ui::Point{50, 700});
    rltest::drain();
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(keeper->dismissed, 1);
    // There is one disappearance for two taps: the refused tap must not have started one.
    EXPECT_EQ(uitest::appearances(*log), (Log{"C willAppear", "C didAppear", "C willDisappear", "C didDisappear"}));
    EXPECT_TRUE(ui::PopoverController::visiblePopovers().empty());

    ASSERT_TRUE(popover->presentPopoverFromRect({500, 100, 20, 20}, root->view(), ui::PopoverArrowDirectionAny, true));
    // Called right after an animated presentation, with no run loop turn between, so the dismissal
    // has to cope with a popover still on its way in. Advancing the clock lets the animations run
    // out.
    popover->dismissPopoverAnimated(true);
    rltest::advance(1);
    EXPECT_FALSE(popover->isPopoverVisible());
    // Still 1 from the tap earlier: a dismissal made in code does not tell the delegate.
    EXPECT_EQ(keeper->dismissed, 1);
    EXPECT_EQ(content->popoverController(), nullptr);
    // The one subview left is the root controller's view.
    EXPECT_EQ(window->subviews().size(), 1u) << "box, arrow and cover are gone: " << window->treeDescription();
}

TEST_F(PopoverControllerTest, PassThroughViewsStillGetTheirTouches) {
    int taps = 0;
    // Placed well away from the box and the anchor, so without the pass-through list a tap here
    // would be an outside tap and the delegate would be asked.
    auto passthrough = ui::View::create(ui::Rect(0, 600, 200, 100));
    root->view()->addSubview(passthrough);
    auto tap = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++taps; });
    passthrough->addGestureRecognizer(tap);
    popover->passthroughViews = {passthrough};
    ASSERT_TRUE(popover->presentPopoverFromRect({500, 100, 20, 20}, root->view(), ui::PopoverArrowDirectionAny, false));
    EXPECT_TRUE(ui::sim::tap(passthrough));
    rltest::drain();
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(keeper->asked, 0);
}

TEST_F(PopoverControllerTest, RefusedWithoutAWindowAndSurvivesItsOwner) {
    // Never added to a window, so there is nowhere to show the popover. The NAN anchor after it is
    // refused even though its view is in the window.
    auto loose = ui::View::create(ui::Rect(0, 0, 100, 100));
    EXPECT_FALSE(popover->presentPopoverFromRect({0, 0, 10, 10}, loose, ui::PopoverArrowDirectionAny, false));
    EXPECT_FALSE(popover->presentPopoverFromRect({NAN, 0, 10, 10}, root->view(), ui::PopoverArrowDirectionAny, false));
    EXPECT_FALSE(popover->isPopoverVisible());
    // A shown popover stays alive when the caller lets go of it.
    std::weak_ptr<ui::PopoverController> weak = popover;
    ASSERT_TRUE(popover->presentPopoverFromRect({500, 100, 20, 20}, root->view(), ui::PopoverArrowDirectionAny, false));
    // Drops the fixture's own reference. While the popover is shown something else must hold it,
    // or the weak pointer would expire here.
    popover.reset();
    ASSERT_FALSE(weak.expired());
    // The temporary from lock() keeps the popover alive through the call and is gone at the end of
    // the statement. The weak pointer expires right after only if an unanimated dismissal releases
    // every other owner at once, the content controller included.
    weak.lock()->dismissPopoverAnimated(false);
    EXPECT_TRUE(weak.expired());
}
