// Swipe to delete on a table, as a finger makes it: through the window's hit
// testing and the table's recognisers, never by calling the table.
#include <gtest/gtest.h>

#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/ListTestSupport.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using namespace ui;
using listtest::CountingCell;
using listtest::Rows;

namespace {

// The table lies in a visible window of the same size, so simulated touches pass through real hit
// testing. One Rows object serves as data source and delegate and logs the calls it gets, such as
// "begin 0.3" for section 0, row 3.
class TableSwipeTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    std::shared_ptr<Window> window = Window::create({0, 0, 320, 568});
    std::shared_ptr<TableView> table = TableView::create({0, 0, 320, 568});
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();

    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(table);
        table->registerClass<CountingCell>("row");
        table->setDataSource(rows);
        table->setDelegate(rows);
        rows->data = {Rows::numbered(30)};
        // Without a data source that can commit, a left swipe opens nothing; one of the cases
        // below turns this off to show it.
        rows->commits = true;
        // Lays the rows out now, so that the cells to be touched exist.
        table->layoutIfNeeded();
    }
    // Gives null for a row that is off screen, so callers check before touching the cell.
    std::shared_ptr<TableViewCell> cellAt(int row) { return table->cellForRowAtIndexPath({0, row}); }
    // A finger that comes down on the row's centre and strokes 120 points on.
    bool swipe(int row, unsigned direction) {
        auto cell = cellAt(row);
        if (!cell) return false;
        const Rect b = cell->bounds();
        const double half = 60;
        // The simulator is given the middle of the stroke, so the middle is shifted by half the
        // length to make the finger land on the row's centre. In a cell 320 wide a left swipe has
        // its middle at 160 - 60 = 100 and runs from 160 to 40.
        const Point middle{b.midX() + (direction & SwipeDirectionLeft    ? -half
                                       : direction & SwipeDirectionRight ? half
                                                                         : 0),
                           b.midY() + (direction & SwipeDirectionUp     ? -half
                                       : direction & SwipeDirectionDown ? half
                                                                        : 0)};
        bool reached = sim::swipe(cell, direction, 2 * half, middle);
        // Lets the work started by the gesture finish, so callers can check its outcome at once.
        rltest::drain();
        // Tells whether the touch reached the cell, not whether the swipe opened anything.
        return reached;
    }
    bool tap(const std::shared_ptr<View>& view) {
        bool reached = sim::tap(view);
        rltest::drain();
        return reached;
    }
    // Null can mean two things: the row is off screen, or it shows no button.
    std::shared_ptr<Button> deleteButton(int row) {
        auto cell = cellAt(row);
        return cell ? cell->deleteConfirmationButton() : nullptr;
    }
};

}  // namespace

TEST_F(TableSwipeTest, AFingerMovingLeftOpensTheRowsDeleteButtonWhichDeletesIt) {
    // The data source takes the row out when told to commit, as it would when a delete succeeds at
    // once.
    rows->removesOnCommit = true;
    ASSERT_TRUE(swipe(3, SwipeDirectionLeft));
    auto cell = cellAt(3);
    auto button = deleteButton(3);
    ASSERT_TRUE(button) << "the row shows its Delete button";
    EXPECT_EQ(button->className(), "TableViewCellDeleteConfirmationButton");
    EXPECT_EQ(button->currentTitle().value_or(""), "Delete");
    EXPECT_EQ(table->indexPathForSwipedRow(), IndexPath::forRow(3, 0));
    EXPECT_TRUE(cell->isEditing());
    cell->layoutIfNeeded();
    const Rect b = cell->bounds();
    // The button's width is read and not assumed. With a width w in a 320 point row the button
    // starts at 320 - w and the content ends there, so the two meet without a gap or overlap.
    EXPECT_EQ(button->frame(), (Rect{b.width() - button->frame().width(), 0, button->frame().width(), b.height()}))
        << "the button fills the row's right end";
    EXPECT_EQ(cell->contentView()->frame(), (Rect{0, 0, b.width() - button->frame().width(), b.height()}))
        << "the content makes room for it";
    EXPECT_TRUE(sim::isHittable(button)) << "nothing lies over the button";
    EXPECT_EQ(rows->calls, std::vector<std::string>{"begin 0.3"});

    ASSERT_TRUE(tap(button));
    // The row no longer exists when its editing ends, so the last call carries no index path.
    EXPECT_EQ(rows->calls, (std::vector<std::string>{"begin 0.3", "commit 0.3", "end gone"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 29);
    // One of 30 rows went, and r4 moved up into its position.
    EXPECT_EQ(cellAt(3)->textLabel()->text(), "r4");
    EXPECT_FALSE(table->indexPathForSwipedRow());
    // Looks at every visible cell and not just the old row, because cells are reused and leftover
    // editing state could turn up under another row.
    for (auto& shown : table->visibleCells()) {
        EXPECT_FALSE(shown->showsDeleteConfirmation()) << shown->textLabel()->text();
        EXPECT_FALSE(shown->isEditing()) << shown->textLabel()->text();
        EXPECT_EQ(shown->contentView()->frame().width(), shown->bounds().width()) << shown->textLabel()->text();
    }
}

TEST_F(TableSwipeTest, OnlyALeftwardFingerOnARowThatMayBeDeletedOpensIt) {
    struct Case {
        const char* what;
        // Changes one condition before the swipe; the end of the loop undoes all of them, so that
        // a case doesn't affect the next.
        std::function<void()> setUp;
        unsigned direction;
        bool opens;
    } cases[] = {
        {"left", [] {}, SwipeDirectionLeft, true},
        {"right", [] {}, SwipeDirectionRight, false},
        {"up scrolls", [] {}, SwipeDirectionUp, false},
        {"a data source that cannot commit", [this] { rows->commits = false; }, SwipeDirectionLeft, false},
        {"a row of no editing style",
         [this] { rows->editingStyle = [](const IndexPath&) { return TableViewCellEditingStyle::None; }; },
         SwipeDirectionLeft, false},
        {"the table in editing mode", [this] { table->setEditing(true); }, SwipeDirectionLeft, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The upward case leaves the table scrolled, and row 5 has to be in its usual position
        // again.
        table->setContentOffset({0, 0});
        c.setUp();
        rows->calls.clear();
        // The touch must land in every case. Otherwise a swipe that missed the row would pass for
        // one that was refused.
        ASSERT_TRUE(swipe(5, c.direction));
        EXPECT_EQ(bool(table->indexPathForSwipedRow()), c.opens);
        EXPECT_EQ(bool(deleteButton(5)), c.opens);
        EXPECT_EQ(std::count(rows->calls.begin(), rows->calls.end(), "commit 0.5"), 0)
            << "a swipe alone deletes nothing";
        // Restores the table and the data source, whichever of them the case changed.
        table->endSwipeToDelete();
        table->setEditing(false);
        rows->commits = true;
        rows->editingStyle = nullptr;
    }
    table->setContentOffset({0, 0});
    ASSERT_TRUE(swipe(10, SwipeDirectionUp));
    EXPECT_GT(table->contentOffset().y, 0) << "a finger moving up still scrolls the list";
}

TEST_F(TableSwipeTest, AnyOtherTouchOnlyClosesTheOpenButton) {
    struct Case {
        const char* what;
        // What the touch returns is dropped; only its effect on the open row counts.
        std::function<void()> act;
    } cases[] = {
        {"a tap on another row", [this] { tap(cellAt(7)); }},
        {"a tap on the open row", [this] { tap(cellAt(2)->contentView()); }},
        {"a swipe on another row", [this] { swipe(6, SwipeDirectionLeft); }},
        {"a swipe back", [this] { swipe(2, SwipeDirectionRight); }},
        {"a finger moving up", [this] { swipe(9, SwipeDirectionUp); }},
        {"the table leaving editing", [this] { table->setEditing(false); }},
        {"a reload", [this] { table->reloadData(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        table->setContentOffset({0, 0});
        ASSERT_TRUE(swipe(2, SwipeDirectionLeft));
        ASSERT_TRUE(deleteButton(2));
        // Removes the "begin 0.2" of the opening swipe, so the first call left is the first one
        // the action caused.
        rows->calls.clear();
        c.act();
        EXPECT_FALSE(table->indexPathForSwipedRow());
        for (auto& shown : table->visibleCells()) EXPECT_FALSE(shown->showsDeleteConfirmation());
        EXPECT_FALSE(cellAt(2)->isEditing());
        ASSERT_FALSE(rows->calls.empty());
        // Either form marks the end of the open row's editing, and it must come before any other
        // call.
        EXPECT_TRUE(rows->calls.front() == "end 0.2" || rows->calls.front() == "end gone") << rows->calls.front();
        for (const auto& call : rows->calls) {
            // rfind with position 0 can match only at the start of the string, which makes this a
            // prefix test.
            EXPECT_EQ(call.rfind("select", 0), std::string::npos) << "the touch selected a row: " << call;
            EXPECT_EQ(call.rfind("commit", 0), std::string::npos) << call;
        }
        EXPECT_FALSE(table->indexPathForSelectedRow());
    }
    // Once closed, the next swipe on another row opens it.
    ASSERT_TRUE(swipe(6, SwipeDirectionLeft));
    EXPECT_EQ(table->indexPathForSwipedRow(), IndexPath::forRow(6, 0));
}

TEST_F(TableSwipeTest, OneTapOneDeleteUntilTheDataSourceClosesTheButton) {
    // The data source asks the server first: the row stays meanwhile.
    ASSERT_TRUE(swipe(4, SwipeDirectionLeft));
    auto button = deleteButton(4);
    ASSERT_TRUE(button);
    // The row is not removed on commit here, so the button is still there for the second tap. That
    // tap must not send a second commit while the first is pending.
    tap(button);
    tap(button);
    EXPECT_EQ(std::count(rows->calls.begin(), rows->calls.end(), "commit 0.4"), 1);
    EXPECT_TRUE(deleteButton(4)) << "the row keeps its button until the delete ends";
    // The delete failed: the data source ends the row's editing.
    table->setEditing(false, true);
    EXPECT_FALSE(deleteButton(4));
    EXPECT_EQ(rows->calls.back(), "end 0.4");
    ASSERT_TRUE(swipe(4, SwipeDirectionLeft));
    ASSERT_TRUE(tap(deleteButton(4)));
    // The calls were not cleared in between, so 2 is the total: one commit from each swipe.
    EXPECT_EQ(std::count(rows->calls.begin(), rows->calls.end(), "commit 0.4"), 2) << "a new swipe, a new try";
}

TEST_F(TableSwipeTest, TheButtonSaysDeleteInTheInterfacesLanguageOrTheDelegatesTitle) {
    // Points the bundle at the source tree's resources, from which the translated title comes.
    core::Bundle::setRoot(rltest::sourceDir() / "resources");
    const struct {
        std::vector<std::string> languages;
        // No title and an empty title both fall back to the word in the interface's language; the
        // last case shows the empty one.
        std::optional<std::string> own;
        const char* shown;
    } cases[] = {{{"en"}, std::nullopt, "Delete"},
                 {{"zh-Hans"}, std::nullopt, "删除"},
                 {{"en"}, std::string("Remove"), "Remove"},
                 {{"zh-Hans"}, std::string(""), "删除"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        core::setPreferredLanguages(c.languages);
        // Set before the swipe, because the button and its title come into being with it.
        rows->deleteTitle = [&c](const IndexPath&) { return c.own; };
        ASSERT_TRUE(swipe(1, SwipeDirectionLeft));
        auto button = deleteButton(1);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->currentTitle().value_or(""), c.shown);
        EXPECT_EQ(button->accessibilityLabel, c.shown);
        cellAt(1)->layoutIfNeeded();
        EXPECT_LE(button->titleLabel()->frame().width(), button->bounds().width()) << "the title fits the button";
        // Closes the row, so that the next case gets a button made under its own language and
        // title.
        table->endSwipeToDelete();
    }
    // The language setting is shared by the process and would otherwise stay Chinese for later
    // tests.
    core::setPreferredLanguages({"en"});
}
