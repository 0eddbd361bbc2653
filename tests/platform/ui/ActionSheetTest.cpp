/*
 * Checks an action sheet from the outside: the order of its buttons, where it lies on phone and
 * tablet, which taps it takes and which delegate calls follow. The fixture chooses the kind of
 * screen and then builds a key window for it. A test creates a sheet, shows it in a view or from a
 * rect, and usually taps it through simulated touches. A recording delegate keeps the calls as
 * strings in order, so a single comparison covers both the sequence and the button indexes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/SystemChrome.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

class RecordingSheetDelegate : public ui::ActionSheetDelegate {
public:
    void actionSheetClickedButtonAtIndex(ui::ActionSheet&, int i) override { seen.push_back("clicked " + std::to_string(i)); }
    void willPresentActionSheet(ui::ActionSheet& s) override {
        seen.push_back("willPresent");
        // Counted inside the callback, because a count taken after showing could not tell whether
        // the buttons were there this early.
        buttonsAtWillPresent = s.buttons().size();
    }
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet&, int i) override {
        seen.push_back("didDismiss " + std::to_string(i));
    }
    std::vector<std::string> seen;
    size_t buttonsAtWillPresent = 0;
};

class ActionSheetTest : public ::testing::Test {
protected:
    // The screen is chosen before the window is created, so the window is made for that device. A
    // second call replaces the window, which the tests that loop rely on.
    void show(bool pad) {
        if (pad) ui::Screen::mainScreen().usePad();
        else ui::Screen::mainScreen().usePhone();
        window = ui::Window::create();
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
    }
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RecordingSheetDelegate> delegate = std::make_shared<RecordingSheetDelegate>();
};

}  // namespace

// The destructive button comes first whatever its place in the arguments: Delete 0, Camera 1,
// Library 2, Cancel 3.
TEST_F(ActionSheetTest, DestructiveFirstCancelLastAndButtonsExistAtWillPresent) {
    show(false);
    auto sheet = ui::ActionSheet::create("Photo", delegate, "Cancel", "Delete", {"Camera", "Library"});
    EXPECT_EQ(sheet->destructiveButtonIndex, 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex, 3);
    ASSERT_TRUE(sheet->showInView(window->rootViewController()->view()));
    EXPECT_EQ(delegate->buttonsAtWillPresent, 4u);
    // Index 2 is Library. A tap reports the click before the dismissal, both with the same index.
    EXPECT_TRUE(ui::sim::tap(sheet->buttons()[2]));
    EXPECT_EQ(delegate->seen, (std::vector<std::string>{"willPresent", "clicked 2", "didDismiss 2"}));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->view()->superview(), nullptr);
}

// A screen whose view a zPosition lifts over its siblings (the sign-up
// screen's) shows a sheet: the sheet is in front, its buttons take the finger.
TEST_F(ActionSheetTest, ASheetLiesInFrontOfAViewLiftedByItsZPosition) {
    // Both devices run in one test, so the window is rebuilt and the record cleared in each round.
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        show(pad);
        auto lifted = ui::View::create(window->bounds());
        // The view is drawn above its siblings whatever their order, so adding the sheet last
        // would not be enough to bring it to the front.
        lifted->layer()->zPosition = 999;
        window->addSubview(lifted);
        auto step = ui::View::create(lifted->bounds());  // a step added over the screen's content
        lifted->addSubview(step);
        delegate->seen.clear();
        auto sheet = ui::ActionSheet::create("Photo", delegate, "Cancel", std::nullopt, {"Camera", "Library"});
        ASSERT_TRUE(pad ? sheet->showFromRect({100, 100, 80, 40}, lifted, false) : sheet->showInView(lifted));
        // Without a destructive button the others start at 0, so index 1 is Library. The tap goes
        // through the window, so it would miss if the lifted view or the step lay on top.
        EXPECT_TRUE(ui::sim::tap(sheet->buttons()[1])) << "the sheet's button takes the finger";
        EXPECT_EQ(delegate->seen, (std::vector<std::string>{"willPresent", "clicked 1", "didDismiss 1"}));
        lifted->removeFromSuperview();
    }
}

TEST_F(ActionSheetTest, FromARectOnTheTabletHidesCancelAndAnOutsideTapCancels) {
    show(true);
    auto sheet = ui::ActionSheet::create(std::nullopt, delegate, "Cancel", std::nullopt, {"Share"});
    ASSERT_TRUE(sheet->showFromRect({100, 100, 40, 40}, window->rootViewController()->view(), true));
    EXPECT_TRUE(sheet->isShownFromRect());
    // The slot stays in the list as null, so the indexes do not shift: Share is 0 and cancel is
    // still 1.
    EXPECT_EQ(sheet->buttons()[1], nullptr);  // no cancel button drawn
    // The point is far from the anchor, which ends at 140 in both directions. The tap is reported
    // as a click on the undrawn cancel button.
    ui::sim::tap(window->rootViewController()->view(), ui::Point{900, 700});
    rltest::drain();
    EXPECT_EQ(delegate->seen, (std::vector<std::string>{"willPresent", "clicked 1", "didDismiss 1"}));
}

// On the tablet the box lies over the view it was shown in (a pane beside
// the tab bar) when that view has room for it, and an arrow joins it to the
// rect it was shown from; the arrow goes with the box.
TEST_F(ActionSheetTest, TheTabletBoxStaysOverItsViewAndPointsAtItsRect) {
    // The pane is in window coordinates and the anchor in the pane's own, so the two cannot be
    // compared until the anchor is converted.
    struct Case {
        const char* what;
        ui::Rect pane;    // the view shown in, in the window
        ui::Rect anchor;  // in the pane
        bool below;       // the box hangs below the anchor
        bool inPane;      // the view has room for the box
    };
    // At the right edge the anchor spans 390 to 420 in the window and the pane ends at 420, so the
    // box must shift left while the arrow stays on the anchor. Near the bottom the anchor ends at
    // 728 of 768, which leaves 40 below it, so the box goes above.
    const Case cases[] = {
        {"a button at the pane's left edge", {100, 0, 320, 768}, {10, 140, 100, 28}, true, true},
        {"a button at the pane's right edge", {100, 0, 320, 768}, {290, 140, 30, 28}, true, true},
        {"a button near the bottom", {100, 0, 320, 768}, {110, 700, 100, 28}, false, true},
        {"a view too narrow for the box", {600, 0, 200, 768}, {0, 100, 60, 30}, true, false},
    };
    show(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto pane = ui::View::create(c.pane);
        window->rootViewController()->view()->addSubview(pane);
        auto sheet = ui::ActionSheet::create("Followed", delegate, std::nullopt, std::nullopt, {"Friend", "Follow"});
        ASSERT_TRUE(sheet->showFromRect(c.anchor, pane, false));
        const auto box = sheet->view()->frame();
        // A null target means window coordinates: the first anchor, at 10 in a pane that starts at
        // 100, comes out at 110.
        const auto anchor = pane->convertRectToView(c.anchor, nullptr);
        if (c.inPane) {
            EXPECT_GE(box.minX(), c.pane.minX()) << "the box starts left of the pane";
            EXPECT_LE(box.maxX(), c.pane.maxX());
        }
        // The window's edges hold in every case, also when the pane is too narrow to contain the
        // box.
        EXPECT_GE(box.minX(), 0);
        EXPECT_LE(box.maxX(), window->bounds().maxX());
        auto arrow = sheet->arrowView();
        ASSERT_TRUE(arrow && arrow->superview()) << "an arrow";
        const auto tip = arrow->frame();
        if (c.below) {
            EXPECT_GE(box.minY(), anchor.maxY());
            // The arrow fills the gap exactly, from the anchor's edge to the box's edge; above the
            // anchor the same two checks are mirrored.
            EXPECT_DOUBLE_EQ(tip.minY(), anchor.maxY()) << "its tip touches the anchor";
            EXPECT_DOUBLE_EQ(tip.maxY(), box.minY()) << "its base on the box";
        } else {
            EXPECT_LE(box.maxY(), anchor.minY());
            EXPECT_DOUBLE_EQ(tip.maxY(), anchor.minY());
            EXPECT_DOUBLE_EQ(tip.minY(), box.maxY());
        }
        EXPECT_TRUE(tip.minX() >= box.minX() && tip.maxX() <= box.maxX()) << "its base along the box";
        EXPECT_TRUE(tip.midX() >= anchor.minX() && tip.midX() <= anchor.maxX()) << "pointing at the anchor";
        ASSERT_TRUE(ui::sim::tap(sheet->buttons()[1]));
        // The test's own pointer keeps the arrow alive, so its missing superview can still be seen
        // after the sheet has gone.
        EXPECT_FALSE(arrow->superview()) << "gone with the box";
        pane->removeFromSuperview();
    }
}

TEST_F(ActionSheetTest, RefusedOutsideAWindowAndOutOfRangeTapsAreIgnored) {
    show(false);
    auto sheet = ui::ActionSheet::create("T", delegate, std::nullopt, std::nullopt, {"A"});
    // A view that is in no window gives the sheet nowhere to appear, and null is refused in the
    // same way.
    EXPECT_FALSE(sheet->showInView(ui::View::create()));
    EXPECT_FALSE(sheet->showInView(nullptr));
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_TRUE(sheet->showInView(window));
    EXPECT_FALSE(sheet->tapButtonAtIndex(5));
    EXPECT_FALSE(sheet->tapOutside());  // no cancel button on the phone: stays up
    EXPECT_TRUE(sheet->isVisible());
    // Dismissing from code tells the delegate only of the dismissal; a click is recorded only when
    // a button is tapped.
    sheet->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(delegate->seen, (std::vector<std::string>{"willPresent", "didDismiss 0"}));
    // The two refused attempts are not counted, and the sheet stays in this list although it has
    // been dismissed.
    EXPECT_EQ(ui::ActionSheet::shownSheets().size(), 1u);
}

TEST_F(ActionSheetTest, ThePhoneSheetsTitleIsDrawnOnItsOwnLightPanelAboveTheButtons) {
    show(false);
    auto sheet = ui::ActionSheet::create("Share to", delegate, "Cancel", std::nullopt, {"A"});
    ASSERT_TRUE(sheet->showInView(window));
    std::shared_ptr<ui::ChromeLabel> title;
    // The title is found by its text, searching the whole view tree. The lambda calls itself by
    // name, which is why it is a std::function captured by reference.
    std::function<void(const std::shared_ptr<ui::View>&)> find = [&](const std::shared_ptr<ui::View>& v) {
        if (auto l = std::dynamic_pointer_cast<ui::ChromeLabel>(v); l && l->text == "Share to") title = l;
        for (const auto& sub : v->subviews()) find(sub);
    };
    find(sheet->view());
    ASSERT_TRUE(title);
    // What lies behind the grey text is an opaque light panel covering it, not the dimmed window.
    auto backing = title->superview();
    ASSERT_TRUE(backing);
    // A label placed straight on the sheet's view would have no panel of its own behind it.
    ASSERT_NE(backing, sheet->view());
    const auto behind = backing->backgroundColor();
    ASSERT_TRUE(behind);
    EXPECT_DOUBLE_EQ(behind->a(), 1.0);
    EXPECT_GT(behind->r(), 0.9);
    // The label is measured in the sheet view's coordinates, so that its edges can be compared
    // with those of the panel.
    const ui::Rect titleFrame = title->convertRectToView(title->bounds(), sheet->view());
    const ui::Rect backingFrame = backing->frame();
    EXPECT_LE(backingFrame.minX(), titleFrame.minX());
    EXPECT_GE(backingFrame.maxX(), titleFrame.maxX());
    EXPECT_LE(backingFrame.minY(), titleFrame.minY());
    EXPECT_GE(backingFrame.maxY(), titleFrame.maxY());
    EXPECT_LE(backingFrame.maxY(), sheet->buttons()[0]->frame().minY());
}

TEST_F(ActionSheetTest, SheetButtonsCanBeRestyledWithAPressedTitleColour) {
    show(false);
    auto sheet = ui::ActionSheet::create("T", delegate, "Cancel", std::nullopt, {"A"});
    ASSERT_TRUE(sheet->showInView(window));
    auto button = sheet->buttons()[0];
    button->textColor = gfx::RGB(74, 189, 204);
    button->highlightedTextColor = gfx::RGB(26, 133, 147);
    EXPECT_EQ(button->currentTextColor(), gfx::RGB(74, 189, 204));
    // Called directly with no touches: the pressed state alone has to switch the colour.
    button->touchesBegan({}, nullptr);
    EXPECT_TRUE(button->highlighted());
    EXPECT_EQ(button->currentTextColor(), gfx::RGB(26, 133, 147));
    button->touchesCancelled({}, nullptr);
    button->enabled = false;
    // A disabled button goes back to its normal title colour, at 0.4 alpha. The touch was
    // cancelled first, so the pressed colour plays no part.
    EXPECT_EQ(button->currentTextColor(), gfx::RGB(74, 189, 204).withAlpha(0.4));
}

namespace {

// A sheet lives no longer than the view it was shown in stays in its window.
TEST_F(ActionSheetTest, ASheetGoesAsCancelledWhenItsViewLeavesTheWindowAndOnlyOnce) {
    struct Case {
        const char* what;
        bool viewLeaves;
        bool leavesFromTheClick;  // the click's answer closes the screen
        std::vector<std::string> seen;
    };
    // The buttons are Camera 0, Library 1, Cancel 2. A view that leaves dismisses with 2 and no
    // click. When the click itself removes the view, there is one dismissal with the clicked 0 and
    // no second one with 2.
    for (const Case& c : {Case{"its view stays", false, false, {"willPresent"}},
                          Case{"its view leaves", true, false, {"willPresent", "didDismiss 2"}},
                          Case{"a click closes its screen", true, true, {"willPresent", "clicked 0", "didDismiss 0"}}}) {
        SCOPED_TRACE(c.what);
        show(false);
        // A new recorder for each round keeps the calls of one case out of the next.
        delegate = std::make_shared<RecordingSheetDelegate>();
        auto screen = ui::View::create({0, 0, 320, 480});
        window->rootViewController()->view()->addSubview(screen);
        auto sheet = ui::ActionSheet::create(std::nullopt, delegate, "Cancel", std::nullopt, {"Camera", "Library"});
        ASSERT_TRUE(sheet->showInView(screen));
        if (c.leavesFromTheClick) {
            // Runs in the middle of the tap, so the view leaves its window before the sheet has
            // finished its own dismissal. The lambda holds the view by value.
            sheet->onClick = [screen](ui::ActionSheet&, int) { screen->removeFromSuperview(); };
            ASSERT_TRUE(ui::sim::tap(sheet->buttons()[0]));
        } else if (c.viewLeaves) {
            screen->removeFromSuperview();
        }
        rltest::drain();
        EXPECT_EQ(delegate->seen, c.seen);
        EXPECT_EQ(sheet->isVisible(), !c.viewLeaves);
        EXPECT_EQ(ui::ActionSheet::visibleSheets().size(), c.viewLeaves ? 0u : 1u);
        if (sheet->isVisible()) {
            // Closes the sheet that is still up, so the next round's count of visible sheets
            // starts from zero.
            EXPECT_TRUE(ui::sim::tap(sheet->buttons()[2]));
        }
    }
}

}  // namespace
