/*
 * Checks a table row that enters and leaves an editing state by swipe or by a direct call to
 * edit(). A swipe counts only while the row is editable, and its delegate may refuse it; a change
 * of state is then reported once through the enter and exit callbacks. While editing, a row with a
 * delete button swaps its accessory for a wrapper holding that button, and puts the saved
 * accessory back on the way out. The shared fixture puts the cell in a key window and records the
 * callbacks in order.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/widgets/OstraSwipeCell.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

class SwipeRecorder : public OstraSwipeCellDelegate {
public:
    void tableViewCellAction(OstraSwipeCell&) override { log.push_back("action"); }
    // The question is not logged, so the log holds only what really happened. Left at nullopt, the
    // delegate gives no answer, and a swipe is then allowed.
    std::optional<bool> tableViewCellShouldEdit(OstraSwipeCell&) override { return allow; }
    void tableViewCellEnterEdit(OstraSwipeCell&) override { log.push_back("enter"); }
    void tableViewCellExitEdit(OstraSwipeCell&) override { log.push_back("exit"); }
    std::optional<bool> allow;
    std::vector<std::string> log;
};

// A row class that moves its accessory, as some rows do.
class ShiftedAccessoryCell : public OstraSwipeCell {
public:
    // Shifts the accessory 5 points to the right and 3 up from its usual place.
    ui::Point accessoryViewOffset() const override { return {5, -3}; }
};

class SwipeCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(cell);
        cell->setFrame({0, 0, 320, 60});
        cell->delegate = recorder;
    }
    bool swipeLeft() { return ui::sim::swipe(cell, ui::SwipeDirectionLeft); }

    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 320, 480});
    std::shared_ptr<OstraSwipeCell> cell = OstraSwipeCell::create();
    std::shared_ptr<SwipeRecorder> recorder = std::make_shared<SwipeRecorder>();
};

TEST_F(SwipeCellTest, ASwipeTogglesEditingOnlyOnEditableRowsTheDelegateAllows) {
    swipeLeft();
    EXPECT_FALSE(cell->inEditing()) << "a row that is not editable ignores swipes";

    cell->setEditable(true);
    swipeLeft();
    EXPECT_TRUE(cell->inEditing());
    // A swipe to the right toggles as well, so the row can be closed by swiping the other way.
    ui::sim::swipe(cell, ui::SwipeDirectionRight);
    EXPECT_FALSE(cell->inEditing());

    recorder->allow = false;
    swipeLeft();
    EXPECT_FALSE(cell->inEditing()) << "refused on the way in";
    recorder->allow = true;
    swipeLeft();
    // Entering was allowed just before, so this refusal meets a row that is already open and has
    // to keep it open.
    recorder->allow = false;
    swipeLeft();
    EXPECT_TRUE(cell->inEditing()) << "refused on the way out";
    // Five swipes were made on the editable row but only three entries are logged: the two refused
    // ones leave no trace.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"enter", "exit", "enter"}));
}

TEST_F(SwipeCellTest, EditableTwiceInstallsOneRecogniserAndOffRemovesIt) {
    cell->setEditable(true);
    auto first = cell->slideToDeleteGesture();
    // A second recogniser would toggle the row twice for one swipe and so appear to do nothing,
    // which is why the first one has to be kept.
    cell->setEditable(true);
    EXPECT_EQ(cell->slideToDeleteGesture(), first);
    EXPECT_EQ(cell->gestureRecognizers().size(), 1u);
    cell->setEditable(false);
    EXPECT_TRUE(cell->gestureRecognizers().empty());
    // The row drops its own reference too, so a later setEditable(true) does not find a recogniser
    // that is no longer attached.
    EXPECT_EQ(cell->slideToDeleteGesture(), nullptr);
    swipeLeft();
    EXPECT_FALSE(cell->inEditing());
}

TEST_F(SwipeCellTest, EnteringTwiceTellsOnceAndLeavingTellsOnce) {
    cell->edit(true);
    // Asking for the state the row is already in has to be a no-op, or the delegate would hear of
    // changes that did not happen.
    cell->edit(true);
    cell->edit(false);
    cell->edit(false);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(SwipeCellTest, TheDeleteButtonShowsInTheAccessoryBehindAnUncoveredCoverAndLeavesWithEditing) {
    auto saved = ui::View::create({0, 0, 20, 20});
    // This is the view that comes back when editing ends. It is also the current accessory here,
    // so the row should look the same before and after.
    cell->savedAccessoryView = saved;
    cell->setAccessoryView(saved);
    cell->deleteButton = ui::Button::create({0, 0, 64, 30});

    cell->edit(true);
    auto wrapper = cell->accessoryView();
    ASSERT_NE(wrapper, nullptr);
    // The wrapper takes its size from the delete button, 64 by 30, not from the 20 by 20 accessory
    // it replaces.
    EXPECT_EQ(wrapper->bounds().size, (ui::Size{64, 30}));
    ASSERT_EQ(wrapper->subviews().size(), 2u);
    // Later subviews lie on top, so the button at index 0 is hidden by the cover at index 1 until
    // the cover shrinks away.
    EXPECT_EQ(wrapper->subviews()[0], cell->deleteButton);
    auto cover = wrapper->subviews()[1];
    EXPECT_EQ(cover->frame(), (ui::Rect{0, 0, 0, 30})) << "the cover slid away to nothing";
    EXPECT_EQ(cover->backgroundColor(), gfx::RGB(251, 247, 237));
    // Gives the cover's slide time to finish before editing is switched off.
    rltest::advance(0.25);

    cell->edit(false);
    EXPECT_EQ(cell->accessoryView(), saved);
    EXPECT_EQ(cell->deleteButton->superview(), nullptr);
}

// The delete button is optional: without one the accessory stays as it was, while the state and
// the callbacks work as usual.
TEST_F(SwipeCellTest, WithoutADeleteButtonEditingStillChangesAndTellsTheDelegate) {
    auto before = cell->accessoryView();
    cell->edit(true);
    EXPECT_TRUE(cell->inEditing());
    EXPECT_EQ(cell->accessoryView(), before);
    cell->edit(false);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(SwipeCellTest, ARowClassOffsetMovesTheAccessoryAfterLayout) {
    auto shifted = std::make_shared<ShiftedAccessoryCell>();
    shifted->setFrame({0, 0, 320, 60});
    auto accessory = ui::View::create({0, 0, 30, 30});
    shifted->setAccessoryView(accessory);
    // A plain row of the same size serves as the yardstick, so the check does not depend on where
    // the platform normally puts an accessory.
    auto plain = OstraSwipeCell::create();
    plain->setFrame({0, 0, 320, 60});
    auto plainAccessory = ui::View::create({0, 0, 30, 30});
    plain->setAccessoryView(plainAccessory);
    shifted->layoutIfNeeded();
    plain->layoutIfNeeded();
    EXPECT_EQ(accessory->frame().origin.x, plainAccessory->frame().origin.x + 5);
    EXPECT_EQ(accessory->frame().origin.y, plainAccessory->frame().origin.y - 3);
}

TEST_F(SwipeCellTest, TheScreenLinkIsWeak) {
    auto screen = ui::ViewController::create();
    cell->setViewController(screen);
    EXPECT_EQ(cell->viewController(), screen);
    // Drops the last strong reference. The cell has to answer null afterwards, which it could not
    // do if it kept the screen alive.
    screen.reset();
    EXPECT_EQ(cell->viewController(), nullptr);
}

}  // namespace
