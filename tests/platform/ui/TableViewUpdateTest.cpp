// Batch updates of tables (and the planner shared with collections), editing and moving rows.
#include <gtest/gtest.h>

#include "platform/ui/ListUpdate.h"
#include "platform/ui/TableView.h"
#include "tests/platform/ui/ListTestSupport.h"
#include "tests/support/TempHome.h"

using namespace ui;
using listtest::CountingCell;
using listtest::Rows;

namespace {

// Runs a real table against a counting data source and checks that batch updates, selection, row
// moves and edit controls leave the shown cells equal to the data. The tests change rows->data
// first and then tell the table what changed, because the table reads the new counts while it
// applies the update. A batch that agrees with the counts keeps the cells it can, and one that
// does not ends in a report and a reload. The last test calls planListUpdate directly, with plain
// counts and no view.
class TableUpdateTest : public ::testing::Test {
protected:
    // Declared first, so it is set up before the table and torn down after it.
    rltest::TempHome home;
    std::shared_ptr<TableView> table = TableView::create({0, 0, 320, 568});
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();

    void SetUp() override {
        table->registerClass<CountingCell>("row");
        table->setDataSource(rows);
        table->setDelegate(rows);
        // Section 0 is longer than the table is high: deleting one of its rows brings another into
        // view at the bottom. Section 1 starts out of sight.
        rows->data = {Rows::numbered(20), Rows::numbered(5, "s")};
        // The first layout creates the visible cells. Without it there would be no cells for an
        // update to keep.
        table->layoutIfNeeded();
        // The layout above has already asked the data source, so the counters go back to zero and
        // count the update alone.
        rows->countAsks = rows->cellAsks = rows->sectionAsks = 0;
    }
};

// The index must name an existing element, since nothing checks it here. Callers that erase twice
// in a row must remember that the later elements have moved down by one.
template <class T>
void eraseAt(std::vector<T>& v, int i) {
    v.erase(v.begin() + i);
}

}  // namespace

TEST_F(TableUpdateTest, BatchesKeepSurvivingCellsAndAskOnlyForNewRows) {
    struct Case {
        const char* what;
        std::function<void(Rows&)> change;
        std::function<void(TableView&)> update;
        int cellAsks;  // rows the table must ask for
    } cases[] = {
        {"delete row 3 and insert at 0",
         [](Rows& r) { eraseAt(r.data[0], 3), r.data[0].insert(r.data[0].begin(), "new"); },
         [](TableView& t) {
             // Deletes name old rows and inserts name new ones. Old rows 0 to 2 become 1 to 3, old
             // row 3 leaves, and row 4 and those after it keep their numbers, so the new row 0 is
             // the single cell asked for.
             t.beginUpdates();
             t.deleteRowsAtIndexPaths({{0, 3}});
             t.insertRowsAtIndexPaths({{0, 0}});
             t.endUpdates();
         },
         1},
        {"insert two at the top",
         [](Rows& r) {
             r.data[0].insert(r.data[0].begin(), {"a", "b"});
         },
         [](TableView& t) {
             t.insertRowsAtIndexPaths({{0, 0}, {0, 1}});
         },
         2},
        {"delete the first row: one more row shows at the bottom", [](Rows& r) { eraseAt(r.data[0], 0); },
         [](TableView& t) {
             t.deleteRowsAtIndexPaths({{0, 0}});
         },
         1},
        {"move row 0 to 5",
         [](Rows& r) {
             auto x = r.data[0][0];
             // The target index counts after the removal: x is taken out first and then put at 5,
             // the same meaning the {0, 5} below has for the table.
             eraseAt(r.data[0], 0), r.data[0].insert(r.data[0].begin() + 5, x);
         },
         [](TableView& t) {
             t.moveRowAtIndexPath({0, 0}, {0, 5});
         },
         0},
        {"reload row 2", [](Rows& r) { r.data[0][2] = "changed"; },
         [](TableView& t) {
             // The row stays in place but its cell is stale, so one cell is asked for although no
             // count changes.
             t.reloadRowsAtIndexPaths({{0, 2}});
         },
         1},
        {"insert a section on top",
         [](Rows& r) {
             // The two rows of the new section are the two asks. The old section 0 becomes section
             // 1, and its cells move down without being asked for again.
             r.data.insert(r.data.begin(), {"x", "y"});
         },
         [](TableView& t) { t.insertSections({0}); }, 2},
        {"delete the first section", [](Rows& r) { r.data.erase(r.data.begin()); },
         [](TableView& t) { t.deleteSections({0}); }, 5},
        {"nothing: heights asked again", [](Rows&) {},
         [](TableView& t) {
             // An empty batch still reads the section count and both row counts once, but no cell
             // is replaced.
             t.beginUpdates();
             t.endUpdates();
         },
         0},
    };
    for (auto& c : cases) {
        // The same table serves all cases, so this puts back 20 and 5 rows and clears the counters
        // that the last case left behind.
        SetUp();
        // The list of reports belongs to the table and outlives a case, so only its growth is
        // compared.
        size_t reports = table->reports().size();
        c.change(*rows);
        c.update(*table);
        EXPECT_EQ(rows->sectionAsks, 1) << c.what;
        EXPECT_EQ(rows->countAsks, int(rows->data.size())) << c.what << ": each count asked once";
        // Deleting section 0 costs five asks, because the five rows of the old section 1 come into
        // view for the first time.
        EXPECT_EQ(rows->cellAsks, c.cellAsks) << c.what;
        // The message is built only when the check fails. The list has then grown, so back() has
        // an entry to return.
        EXPECT_EQ(table->reports().size(), reports) << c.what << ": " << table->reports().back().message;
        EXPECT_TRUE(listtest::cellsMatchData(*table, *rows)) << c.what;
        EXPECT_EQ(table->numberOfRowsInSection(0), int(rows->data[0].size())) << c.what;
    }
}

TEST_F(TableUpdateTest, ABatchTheCountsDoNotMatchIsReportedAndReloaded) {
    struct Case {
        const char* what;
        std::function<void(Rows&)> change;
        std::function<void(TableView&)> update;
    } cases[] = {
        {"insert without new data", [](Rows&) {},
         [](TableView& t) {
             // 20 old rows plus 1 inserted make 21, but the data still has 20.
             t.insertRowsAtIndexPaths({{0, 0}});
         }},
        {"two rows gone, one deleted", [](Rows& r) { eraseAt(r.data[0], 0), eraseAt(r.data[0], 0); },
         [](TableView& t) {
             // 20 - 1 = 19 rows are announced while the data has 18.
             t.deleteRowsAtIndexPaths({{0, 0}});
         }},
        {"delete beyond the end", [](Rows& r) { eraseAt(r.data[0], 0); },
         [](TableView& t) {
             // The counts agree here, 20 - 1 = 19. The path itself is wrong, as the old rows run
             // from 0 to 19.
             t.deleteRowsAtIndexPaths({{0, 20}});
         }},
        {"delete the same row twice", [](Rows& r) { eraseAt(r.data[0], 0); },
         [](TableView& t) {
             // The data lost one row, so the counts would agree if the repeated path were quietly
             // merged. It must be refused instead.
             t.deleteRowsAtIndexPaths({{0, 1}, {0, 1}});
         }},
        {"section inserted, data unchanged", [](Rows&) {}, [](TableView& t) { t.insertSections({2}); }},
        {"a negative index path", [](Rows&) {},
         [](TableView& t) {
             // A reload changes no count, so only a check of the path itself can catch this one.
             t.reloadRowsAtIndexPaths({{0, -1}});
         }},
        {"a row moved into a deleted section", [](Rows& r) { r.data.erase(r.data.begin() + 1); },
         [](TableView& t) {
             t.beginUpdates();
             t.deleteSections({1});
             // The source row lies in the section that the same batch deletes. Section 0 would
             // also have 20 + 1 = 21 rows, while the data has 20.
             t.moveRowAtIndexPath({1, 0}, {0, 0});
             t.endUpdates();
         }},
    };
    for (auto& c : cases) {
        SetUp();
        // Selected before the bad update, so that the check further down can tell a full reload
        // from an update that kept its state.
        table->selectRowAtIndexPath(IndexPath{0, 1}, false);
        size_t reports = table->reports().size();
        c.change(*rows);
        c.update(*table);
        // Exactly one report per bad batch. The check is fatal because the next lines read back().
        ASSERT_EQ(table->reports().size(), reports + 1) << c.what;
        EXPECT_EQ(table->reports().back().code, kListErrorInconsistentUpdate) << c.what;
        EXPECT_NE(table->reports().back().message.find("Invalid update"), std::string::npos)
            << table->reports().back().message;
        EXPECT_TRUE(listtest::cellsMatchData(*table, *rows)) << c.what;
        EXPECT_FALSE(table->indexPathForSelectedRow()) << c.what << ": a reload drops the selection";
        EXPECT_EQ(table->numberOfRowsInSection(0), int(rows->data[0].size())) << c.what;
    }
}

TEST_F(TableUpdateTest, SelectionFollowsItsRowThroughUpdates) {
    table->selectRowAtIndexPath(IndexPath{0, 4}, false);
    rows->data[0].insert(rows->data[0].begin(), "top");
    table->insertRowsAtIndexPaths({{0, 0}});
    // forRow takes the row first and the section second, the reverse of the braces used elsewhere:
    // this is section 0, row 5.
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath::forRow(5, 0));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 5})->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 4})->isSelected());
    // Deleting the selected row itself leaves no selection; it does not pass to a neighbour.
    eraseAt(rows->data[0], 5);
    table->deleteRowsAtIndexPaths({{0, 5}});
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableUpdateTest, MovingRowsWhileEditing) {
    EXPECT_FALSE(table->moveRowByUser({0, 0}, {0, 2})) << "only while editing";
    table->setEditing(true);
    table->layoutIfNeeded();
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->isEditing());
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->contentView()->frame().x(), TableViewCell::kEditingIndent);
    // The test never touches rows->data here. The table has to pass the move to the data source,
    // or the cells and the data would differ at the end.
    EXPECT_TRUE(table->moveRowByUser({0, 0}, {0, 2}));
    EXPECT_TRUE(table->moveRowByUser({1, 4}, {0, 0}));  // across sections
    // Section 0 has 21 rows by now. A row moved inside its own section is taken out first, so the
    // last place is 20.
    EXPECT_FALSE(table->moveRowByUser({0, 0}, {0, 21})) << "beyond the landing places";
    // The two refused moves, before editing and past the end, never reached the data source.
    EXPECT_EQ(rows->calls, (std::vector<std::string>{"move 0.0 0.2", "move 1.4 0.0"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 21);
    EXPECT_EQ(table->numberOfRowsInSection(1), 4);
    EXPECT_TRUE(table->reports().empty());
    EXPECT_TRUE(listtest::cellsMatchData(*table, *rows));
}

TEST_F(TableUpdateTest, EditingShowsTheDeleteAndReorderControlsInsteadOfTheAccessory) {
    // Finds a control by its class name among the direct subviews. A hidden one counts as missing,
    // so a cell may keep its controls and just hide them.
    auto controlOf = [](const std::shared_ptr<TableViewCell>& cell, const std::string& name) -> std::shared_ptr<View> {
        for (auto& v : cell->subviews())
            if (v->className() == name && !v->isHidden()) return v;
        return nullptr;
    };
    // This cell is held through both changes of editing, so the checks below need the table to go
    // on using the same object.
    auto cell = table->cellForRowAtIndexPath({0, 0});
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->showsReorderControl = true;
    table->setEditing(true);
    table->layoutIfNeeded();
    auto minus = controlOf(cell, "TableViewCellEditControl");
    ASSERT_NE(minus, nullptr);
    EXPECT_GE(minus->frame().minX(), 0);
    EXPECT_LE(minus->frame().maxX(), TableViewCell::kEditingIndent) << "inside the room the content leaves";
    EXPECT_NEAR(minus->frame().midY(), 22, 0.5);
    EXPECT_EQ(controlOf(cell, "TableViewCellAccessory"), nullptr) << "the accessory gives way";
    EXPECT_TRUE(cell->accessoryFrame().isEmpty());
    auto bars = controlOf(cell, "TableViewCellReorderControl");
    ASSERT_NE(bars, nullptr);
    // The bars end at the right edge of the table, which is 320 wide.
    EXPECT_EQ(bars->frame().maxX(), 320);
    EXPECT_LE(cell->contentView()->frame().maxX(), bars->frame().minX()) << "the content stops before the bars";
    // A row that does not ask for the reorder control has none.
    EXPECT_EQ(controlOf(table->cellForRowAtIndexPath({0, 1}), "TableViewCellReorderControl"), nullptr);

    table->setEditing(false);
    table->layoutIfNeeded();
    EXPECT_EQ(controlOf(cell, "TableViewCellEditControl"), nullptr);
    EXPECT_EQ(controlOf(cell, "TableViewCellReorderControl"), nullptr);
    EXPECT_NE(controlOf(cell, "TableViewCellAccessory"), nullptr);
    EXPECT_EQ(cell->contentView()->frame().x(), 0);
}

// A batch built field by field (designated initializers would leave the rest unnamed).
ListUpdate batch(std::function<void(ListUpdate&)> fill) {
    ListUpdate u;
    fill(u);
    return u;
}

TEST(ListUpdatePlanner, MapsOldPositionsToNewOnes) {
    // Sections of 4 and 3 rows.
    struct Case {
        const char* what;
        // Rows and sections that go away are named by old positions, new ones by their final
        // positions.
        ListUpdate update;
        std::vector<int> newCounts;
        // Pairs of an old path and its new one; nullopt means that the row is gone.
        std::vector<std::pair<IndexPath, std::optional<IndexPath>>> expect;
    } cases[] = {
        {"delete 1, insert 0",
         batch([](ListUpdate& u) {
             u.deletedRows = {{0, 1}};
             u.insertedRows = {{0, 0}};
         }),
         {4, 3},
         {{{0, 0}, IndexPath{0, 1}}, {{0, 1}, std::nullopt}, {{0, 2}, IndexPath{0, 2}}, {{0, 3}, IndexPath{0, 3}}}},
        {"move across sections",
         batch([](ListUpdate& u) {
             // Row 3 is one past the old end of section 1, which is a valid place because the
             // section grows from 3 rows to 4.
             u.movedRows = {{{0, 0}, {1, 3}}};
         }),
         {3, 4},
         {{{0, 0}, IndexPath{1, 3}}, {{0, 1}, IndexPath{0, 0}}, {{1, 2}, IndexPath{1, 2}}}},
        {"delete the first section",
         batch([](ListUpdate& u) { u.deletedSections = {0}; }),
         {3},
         {{{0, 0}, std::nullopt}, {{1, 0}, IndexPath{0, 0}}, {{1, 2}, IndexPath{0, 2}}}},
        {"swap sections",
         batch([](ListUpdate& u) {
             u.movedSections = {{0, 1}, {1, 0}};
         }),
         {3, 4},
         {{{0, 3}, IndexPath{1, 3}}, {{1, 1}, IndexPath{0, 1}}}},
        {"insert a section between",
         batch([](ListUpdate& u) { u.insertedSections = {1}; }),
         {4, 9, 3},
         {{{1, 2}, IndexPath{2, 2}}}},
        {"reload keeps the place",
         batch([](ListUpdate& u) {
             u.reloadedRows = {{1, 1}};
         }),
         {4, 3},
         {{{1, 1}, IndexPath{1, 1}}}},
    };
    for (auto& c : cases) {
        // Each case starts from the same old counts, 4 and 3, and must explain the new counts
        // completely.
        auto plan = planListUpdate({4, 3}, c.newCounts, c.update);
        ASSERT_TRUE(plan) << c.what << ": " << plan.error().message;
        for (auto& [old, now] : c.expect) EXPECT_EQ(plan->newIndexPath(old), now) << c.what << " " << old;
    }
    // A reloaded row keeps its position, so isReloaded is what sets it apart from an untouched
    // one.
    auto reload = planListUpdate({4, 3}, {4, 3}, batch([](ListUpdate& u) { u.reloadedRows = {{1, 1}}; }));
    EXPECT_TRUE(reload->isReloaded({1, 1}));
    EXPECT_FALSE(reload->isReloaded({1, 0}));
    auto sections = planListUpdate({4, 3}, {3}, batch([](ListUpdate& u) { u.deletedSections = {0}; }));
    EXPECT_EQ(sections->newSection(1), 0);
    EXPECT_FALSE(sections->newSection(0));
    // 4 rows plus 1 inserted make 5, but the new count is 4, so the plan fails. The last argument
    // chooses the noun in the message, for callers that show items and not rows.
    auto items = planListUpdate({4}, {4}, batch([](ListUpdate& u) { u.insertedRows = {{0, 0}}; }), "items");
    ASSERT_FALSE(items);
    EXPECT_NE(items.error().message.find("invalid number of items in section 0"), std::string::npos)
        << items.error().message;
}
