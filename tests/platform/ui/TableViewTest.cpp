// The table: loading, reuse of cells, geometry, headers, selection and bad input.
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/GestureSimulator.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/ListTestSupport.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using namespace ui;
using listtest::CountingCell;
using listtest::Rows;

namespace {

// The table hangs in a plain view with no window, which is enough for layout and simulated taps on
// its cells. SetUp leaves the data empty; each test fills rows before it first asks the table for
// something.
class TableViewTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    std::shared_ptr<View> root = View::create({0, 0, 320, 568});
    std::shared_ptr<TableView> table = TableView::create({0, 0, 320, 568});
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();

    void SetUp() override {
        // The counter is static, so cells made by earlier tests would otherwise be counted too.
        CountingCell::made = 0;
        root->addSubview(table);
        table->registerClass<CountingCell>("row");
        table->setDataSource(rows);
        table->setDelegate(rows);
    }
    std::string textAt(const IndexPath& p) {
        auto cell = table->cellForRowAtIndexPath(p);
        // Keeps a row without a cell apart from a cell whose text is empty.
        return cell ? cell->textLabel()->text() : "<none>";
    }
};

// A cell whose note wraps; its bottom constraint keeps 8 points below the note.
class NoteCell : public TableViewCell {
public:
    // Reads as content bottom = note bottom × 1 + 8. The note's own position comes from
    // layoutSubviews, so the fitting height follows from the text once the cell is laid out at a
    // given width.
    NoteCell(TableViewCellStyle s, std::string id) : TableViewCell(s, std::move(id)) {
        note->numberOfLines = 0;
        note->setFont(gfx::Font::systemFontOfSize(10));  // 5 points a letter, 12 a line
        contentView()->addSubview(note);
        contentView()->addConstraint(LayoutConstraint::constraintWithItem(
            contentView(), LayoutAttribute::Bottom, LayoutRelation::Equal, note, LayoutAttribute::Bottom, 1, 8));
        ++made;
    }
    void layoutSubviews() override {
        // The base class must go first, as the next line uses the content view's width.
        TableViewCell::layoutSubviews();
        // Ten points of margin on each side: a 320 point row leaves 300 for the text.
        double w = contentView()->bounds().width() - 20;
        // Rounds the height up to whole points, so that the last line is not cut off.
        note->setFrame({10, 6, w, std::ceil(note->sizeThatFits({w, 0}).height)});
    }
    std::shared_ptr<Label> note = Label::create();
    // Counts every instance, the sizing cell included.
    static inline int made = 0;
};
class Notes : public Rows {
public:
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
        // The cast is unchecked, so the identifier "note" must be registered with NoteCell before
        // this runs.
        auto c = std::static_pointer_cast<NoteCell>(t.dequeueReusableCellWithIdentifier("note", p));
        c->note->setText(data[p.section][p.row]);
        return c;
    }
    // Measures on the shared sizing cell instead of a row's own, so no row needs a cell just to
    // learn its height. The text has to be set before every measurement, as the cell still holds
    // the one from the row before.
    std::optional<double> heightForRowAtIndexPath(TableView& t, const IndexPath& p) override {
        auto sizing = std::static_pointer_cast<NoteCell>(t.sizingCellForReuseIdentifier("note"));
        sizing->note->setText(data[p.section][p.row]);
        return sizing->fittingHeightForWidth(t.bounds().width());
    }
};

}  // namespace

TEST_F(TableViewTest, TenThousandRowsKeepAtMostFourteenCellsWhileScrollingToTheEnd) {
    rows->data = {Rows::numbered(10000)};
    EXPECT_EQ(table->numberOfRowsInSection(0), 10000);
    // 10000 rows of the default 44 points.
    EXPECT_EQ(table->contentSize(), Size(320, 440000));
    EXPECT_EQ(table->visibleCells().size(), 13u);  // rows 0..12 fill 572 of 568 points
    int madeAtStart = CountingCell::made;
    EXPECT_LE(madeAtStart, 14);
    // The largest number of cells seen at one time. It is 14 when a partly shown row at both ends
    // adds up to one more than the 13 at the start.
    size_t most = 0;
    for (double y = 0; y <= 440000 - 568; y += 20) {  // small steps: rows leave and arrive one by one
        table->setContentOffset({0, y});
        most = std::max(most, table->visibleCells().size());
        // Comparing every cell with its data is done once in 500 steps of 20 points, to keep the
        // test quick.
        if (int(y) % 10000 == 0) {
            ASSERT_TRUE(listtest::cellsMatchData(*table, *rows)) << "at " << y;
        }
    }
    // The last step of the loop is 439420, because the final offset 439432 is no multiple of 20;
    // this goes the remaining 12 points.
    table->setContentOffset({0, 440000 - 568});
    EXPECT_LE(most, 14u);
    // The number made equals the most ever shown together, so a new cell was created only when the
    // pool had none to give.
    EXPECT_EQ(CountingCell::made, std::max(madeAtStart, int(most))) << "scrolling must reuse cells";
    EXPECT_EQ(textAt({0, 9999}), "r9999");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr) << "an off-screen row has no cell";
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 5000}), nullptr);
    // One jump across the whole list: every cell goes back to the pool first.
    table->setContentOffset({0, 0});
    // Going back to the top in one jump must create nothing either.
    EXPECT_EQ(CountingCell::made, std::max(madeAtStart, int(most)));
    EXPECT_TRUE(listtest::cellsMatchData(*table, *rows));
}

// Rows that each make a cell of an identifier of their own are never
// dequeued again: the pools give up the cells that went in first, so a
// long scroll keeps a bounded number of them (and what they show).
TEST_F(TableViewTest, ThePoolsKeepABoundedNumberOfCellsWhateverTheIdentifiers) {
    // Asks for the identifier "shared" but creates its cells as "row-0", "row-1" and so on. No
    // cell ever goes into the pool that is asked, so each request makes a new one.
    class OwnIdentifiers : public Rows {
    public:
        // Weak pointers let the test count the cells still alive without keeping them alive
        // itself.
        std::vector<std::weak_ptr<TableViewCell>> made;
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
            auto cell = t.dequeueReusableCellWithIdentifier("shared");
            if (!cell) cell = TableViewCell::create(TableViewCellStyle::Default, "row-" + std::to_string(p.row));
            made.push_back(cell);
            return cell;
        }
    };
    auto own = std::make_shared<OwnIdentifiers>();
    own->data = {Rows::numbered(1000)};
    table->setDataSource(own);
    table->setDelegate(own);
    table->reloadData();
    table->layoutIfNeeded();
    // Steps of 300 are shorter than the 568 point view, so each row comes on screen once on the
    // way down.
    for (double y = 0; y <= 44000 - 568; y += 300) table->setContentOffset({0, y});
    // The loop stops at 43200; the last offset is 43432.
    table->setContentOffset({0, 44000 - 568});
    EXPECT_EQ(own->made.size(), 1000u) << "no row's cell is ever reused";
    size_t alive = 0;
    // Adds one for each cell that something still owns.
    for (const auto& cell : own->made) alive += !cell.expired();
    const size_t visible = table->visibleCells().size();
    // Cells that are alive are either on screen or in a pool. The pools may hold the larger of the
    // table's own minimum and 28, twice the 14 cells that fit on screen.
    EXPECT_LE(alive, visible + std::max<size_t>(TableView::kMinPooledCells, 2 * 14));

    // One identifier for all: the pool's cells come back, none is dropped while needed.
    table->setDataSource(rows);
    table->setDelegate(rows);
    rows->data = {Rows::numbered(1000)};
    table->reloadData();
    table->setContentOffset({0, 0});
    // Set to zero after the reload, so that only cells made during the scroll are counted.
    CountingCell::made = 0;
    for (double y = 0; y <= 44000 - 568; y += 300) table->setContentOffset({0, y});
    EXPECT_LE(CountingCell::made, 14) << "scrolling reuses the pooled cells";
    EXPECT_TRUE(listtest::cellsMatchData(*table, *rows));
}

TEST_F(TableViewTest, CellsAreAskedOnlyForRowsComingOnScreenAndPreparedForReuse) {
    rows->data = {Rows::numbered(100)};
    table->layoutIfNeeded();
    // 568 / 44 is a little under 13, so rows 0 to 12 show, the last one cut off.
    EXPECT_EQ(rows->cellAsks, 13);
    // The row count is kept from the load and not asked for again at layout.
    EXPECT_EQ(rows->countAsks, 1);
    table->setContentOffset({0, 44});  // row 0 leaves, row 13 arrives
    EXPECT_EQ(rows->cellAsks, 14);
    auto arrived = std::dynamic_pointer_cast<CountingCell>(table->cellForRowAtIndexPath({0, 13}));
    ASSERT_NE(arrived, nullptr);
    // One preparation for reuse shows that the cell came out of the pool and was not made new.
    EXPECT_EQ(arrived->reuses, 1) << "row 13 got row 0's cell";
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), IndexPath::forRow(1, 0));
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), IndexPath::forRow(13, 0));
}

TEST_F(TableViewTest, GeometryOfRowsHeadersAndFooters) {
    rows->data = {Rows::numbered(3), Rows::numbered(2, "s")};
    // Section 0 gets 30, 40 and 50 points, section 1 gets 50 for each row.
    rows->height = [](const IndexPath& p) { return std::optional<double>(p.section == 0 ? 30 + 10 * p.row : 50); };
    rows->headerTitle = [](int s) { return s == 1 ? std::optional<std::string>("Second") : std::nullopt; };
    auto header = View::create({0, 0, 100, 60});
    table->setTableHeaderView(header);
    // Header view 60; section 0: no title, plain, rows 30+40+50; section 1: title 22, rows 50+50.
    struct Case {
        // The last three paths name a section past the end, a row past the end and a negative
        // section. They give an empty rectangle and not an error.
        IndexPath row;
        Rect rect;
    } cases[] = {
        {{0, 0}, {0, 60, 320, 30}},
        {{0, 2}, {0, 130, 320, 50}},
        {{1, 0}, {0, 202, 320, 50}},
        {{1, 1}, {0, 252, 320, 50}},
        {{2, 0}, {}},
        {{0, 3}, {}},
        {{-1, 0}, {}},
    };
    for (auto& c : cases) EXPECT_EQ(table->rectForRowAtIndexPath(c.row), c.rect) << c.row;
    // Without a title the header keeps its position but has no height.
    EXPECT_EQ(table->rectForHeaderInSection(0), Rect(0, 60, 320, 0));
    // The header view's 60 and the first section's 120 put this header at 180.
    EXPECT_EQ(table->rectForHeaderInSection(1), Rect(0, 180, 320, 22));
    EXPECT_EQ(table->rectForSection(1), Rect(0, 180, 320, 122));
    EXPECT_EQ(header->frame(), Rect(0, 0, 320, 60)) << "the header view takes the table's width";
    // 60 for the header view, 120 for section 0 and 122 for section 1.
    EXPECT_EQ(table->contentSize().height, 302);
    struct PointCase {
        // A row owns its top edge but not its bottom edge: 89.5 is in row 0, while 90 is already
        // in row 1. The point at 190 falls in the second header (180 to 202), 302 is just past the
        // content, and NaN matches nothing.
        Point p;
        std::optional<IndexPath> row;
    } points[] = {{{10, 0}, std::nullopt},     {{10, 60}, IndexPath{0, 0}}, {{10, 89.5}, IndexPath{0, 0}},
                  {{10, 90}, IndexPath{0, 1}}, {{10, 190}, std::nullopt},   {{10, 301}, IndexPath{1, 1}},
                  {{10, 302}, std::nullopt},   {{10, NAN}, std::nullopt}};
    for (auto& c : points) EXPECT_EQ(table->indexPathForRowAtPoint(c.p), c.row) << c.p;
    // The rectangle covers 100 to 210. Row 0 ends at 90 and is left out, the header between the
    // sections yields no path, and the first row of section 1 counts because it starts at 202.
    EXPECT_EQ(table->indexPathsForRowsInRect({0, 100, 10, 110}), (std::vector<IndexPath>{{0, 1}, {0, 2}, {1, 0}}));
    auto title = std::dynamic_pointer_cast<TableViewHeaderFooterView>(table->headerViewForSection(1));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textLabel()->text(), "Second");
}

TEST_F(TableViewTest, PlainHeadersFloatUntilTheirSectionEnds) {
    rows->data = {Rows::numbered(10), Rows::numbered(10)};
    rows->headerTitle = [](int s) { return std::optional<std::string>("S" + std::to_string(s)); };
    // Section 0: header 0..22, rows 22..462; section 1 header at 462.
    struct Case {
        double offset;
        // The header follows the offset until the next one pushes it: its 22 points must end by
        // 462, so it stops at 440 even when the offset is 450.
        double header0Y;
    } cases[] = {{0, 0}, {100, 100}, {440, 440}, {450, 440}};
    for (auto& c : cases) {
        table->setContentOffset({0, c.offset});
        auto h = table->headerViewForSection(0);
        ASSERT_NE(h, nullptr) << c.offset;
        EXPECT_EQ(h->frame().y(), c.header0Y) << "offset " << c.offset;
    }
    auto grouped = TableView::create({0, 0, 320, 568}, TableViewStyle::Grouped);
    // The grouped table has only a data source, no delegate, so its titles come from there and its
    // heights are the table's defaults.
    grouped->setDataSource(rows);
    grouped->setContentOffset({0, 100});
    EXPECT_EQ(grouped->headerViewForSection(0)->frame().y(), 0) << "grouped headers scroll with their rows";
    EXPECT_EQ(grouped->rectForHeaderInSection(0).height(), TableView::kGroupedTitleHeaderHeight);
    rows->headerTitle = nullptr;
    grouped->reloadData();
    EXPECT_EQ(grouped->rectForHeaderInSection(0).height(), 10) << "grouped sections are spaced without titles";
}

TEST_F(TableViewTest, ScrollToRowPlacesItAsAsked) {
    rows->data = {Rows::numbered(10000)};
    // The inset covers the top 64 points. The smallest offset is therefore -64, and 504 points are
    // left to show rows in.
    table->setContentInset({64, 0, 0, 0});
    struct Case {
        int row;
        TableViewScrollPosition position;
        double start;
        // Row 100 spans 4400 to 4444. Top puts 4400 just under the inset: 4400 - 64 = 4336. Middle
        // puts the row's centre, 4422, half of 504 below it: 4422 - 64 - 252 = 4106. Bottom ends
        // the row at the lower edge: 4444 - 568 = 3876.
        double offset;
    } cases[] = {
        {100, TableViewScrollPosition::Top, 0, 4400 - 64},
        {100, TableViewScrollPosition::Middle, 0, 4400 + 22 - 64 - 252},
        {100, TableViewScrollPosition::Bottom, 0, 4444 - 568},
        {100, TableViewScrollPosition::None, 4000, 4000},  // already shown
        {100, TableViewScrollPosition::None, 0, 4444 - 568},  // below: to the bottom
        {100, TableViewScrollPosition::None, 9000, 4400 - 64},  // above: to the top
        {0, TableViewScrollPosition::Bottom, 3000, -64},  // clamped to the top
        {9999, TableViewScrollPosition::Top, 0, 440000 - 568},  // clamped to the end
    };
    for (auto& c : cases) {
        // Where the table starts matters for None, which moves only as far as needed: at 4000 the
        // visible part is 4064 to 4568, and the row is already in it.
        table->setContentOffset({0, c.start});
        table->scrollToRowAtIndexPath({0, c.row}, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.offset) << "row " << c.row << " position " << int(c.position);
        EXPECT_NE(table->cellForRowAtIndexPath({0, c.row}), nullptr);
    }
    size_t before = table->reports().size();
    // Rows end at 9999, so this path is one too far; it adds one report.
    table->scrollToRowAtIndexPath({0, 10000}, TableViewScrollPosition::Top, false);
    ASSERT_EQ(table->reports().size(), before + 1);
    EXPECT_EQ(table->reports().back().code, kListErrorBadIndexPath);
}

TEST_F(TableViewTest, TapsSelectThroughTheDelegate) {
    rows->data = {Rows::numbered(20)};
    // The delegate turns this row down when asked, before anything changes.
    rows->refuseSelect = IndexPath{0, 4};
    table->layoutIfNeeded();
    struct Step {
        int row;
        bool multiple;
        // The new row is asked about before the old one is deselected. That order lets a refusal,
        // as on row 4, leave the old selection as it was.
        std::vector<std::string> calls;
        std::vector<IndexPath> selected;
    } steps[] = {
        {1, false, {"will-select 0.1", "select 0.1"}, {{0, 1}}},
        {2, false, {"will-select 0.2", "will-deselect 0.1", "deselect 0.1", "select 0.2"}, {{0, 2}}},
        {4, false, {"will-select 0.4"}, {{0, 2}}},  // refused
        {2, false, {"will-select 0.2", "select 0.2"}, {{0, 2}}},
        {3, true, {"will-select 0.3", "select 0.3"}, {{0, 2}, {0, 3}}},
        {2, true, {"will-deselect 0.2", "deselect 0.2"}, {{0, 3}}},
    };
    // The steps build on each other: each starts with the selection the one before it left. With
    // multiple selection on, a tap on a selected row removes it, while in single mode row 2 is
    // simply selected again.
    for (auto& s : steps) {
        table->allowsMultipleSelection = s.multiple;
        rows->calls.clear();
        EXPECT_TRUE(sim::tap(table->cellForRowAtIndexPath({0, s.row})));
        EXPECT_EQ(rows->calls, s.calls) << "tap on row " << s.row;
        EXPECT_EQ(table->indexPathsForSelectedRows(), s.selected) << "tap on row " << s.row;
        // The look of each visible cell must agree with the table's list, both for rows that are
        // selected and for rows that are not.
        for (auto& ip : table->indexPathsForVisibleRows())
            EXPECT_EQ(table->cellForRowAtIndexPath(ip)->isSelected(),
                      std::find(s.selected.begin(), s.selected.end(), ip) != s.selected.end());
    }
    // A finger that drags is a scroll, not a tap.
    rows->calls.clear();
    auto cell = table->cellForRowAtIndexPath({0, 5});
    EXPECT_TRUE(sim::pan(cell, {100, 20}, {100, 60}));
    EXPECT_TRUE(rows->calls.empty());
    // Selecting in code tells nobody and keeps the cell's look in step when it comes back.
    table->allowsMultipleSelection = false;
    // Row 19 is below the visible part, so scrolling to it brings in a cell, which must show as
    // selected from the start.
    table->selectRowAtIndexPath(IndexPath{0, 19}, false, TableViewScrollPosition::Bottom);
    EXPECT_TRUE(rows->calls.empty());
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath::forRow(19, 0));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 19})->isSelected());
    table->allowsSelection = false;
    // The tap still reaches the cell, but the selection made in code stays on row 19.
    EXPECT_TRUE(sim::tap(table->cellForRowAtIndexPath({0, 18})));
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath::forRow(19, 0));
}

TEST_F(TableViewTest, DetailButtonTapGoesToTheDelegateNotTheSelection) {
    rows->data = {Rows::numbered(3)};
    table->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath({0, 1});
    cell->setAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton);
    // Places the accessory, whose frame is read next.
    cell->layoutIfNeeded();
    Rect acc = cell->accessoryFrame();
    EXPECT_EQ(acc.maxX(), 320 - TableViewCell::kMargin);
    EXPECT_LE(cell->contentView()->frame().maxX(), acc.minX());
    // Lands 5 points inside the accessory's left edge, in the button and not in the content.
    EXPECT_TRUE(sim::tap(cell, Point{acc.minX() + 5, acc.midY()}));
    // The accessory call is the only one; the row is not even asked whether it may be selected.
    EXPECT_EQ(rows->calls, std::vector<std::string>{"accessory 0.1"});
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableViewTest, DequeueFindsRegistrationsNibsAndStoryboardPrototypes) {
    // The unusual style marks the cell as the nib's work.
    Nib::registerNib("NibCell", [](const Value&) {
        return std::vector<Value>{Value(TableViewCell::create(TableViewCellStyle::Subtitle))};
    });
    table->registerNib("NibCell", "nib");
    auto fromNib = table->dequeueReusableCellWithIdentifier("nib", {0, 0});
    EXPECT_EQ(fromNib->style(), TableViewCellStyle::Subtitle);
    // The nib's cell was made without an identifier and takes the one it was registered under.
    EXPECT_EQ(fromNib->reuseIdentifier(), "nib");
    // Without an index path an unknown identifier gives null, which lets the caller make a cell of
    // its own. With a path, as below, the table must return a cell: it hands out a plain one and
    // reports the identifier.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("unknown"), nullptr);
    auto plain = table->dequeueReusableCellWithIdentifier("unknown", {0, 0});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(table->reports().back().code, kListErrorUnknownReuseIdentifier);

    // A table inside a storyboard scene gets the scene's prototypes.
    auto board = Storyboard::define("ListTests");
    board->registerScene("list", [] { return TableViewController::create(); });
    board->registerPrototypeCell("list", "proto", [] { return TableViewCell::create(TableViewCellStyle::Value1); });
    auto vc = std::dynamic_pointer_cast<TableViewController>(board->instantiateViewControllerWithIdentifier("list"));
    ASSERT_NE(vc, nullptr);
    // Nothing was registered on this table itself; the prototype is found through the scene its
    // controller was made from.
    auto proto = vc->tableView()->dequeueReusableCellWithIdentifier("proto", {0, 0});
    EXPECT_EQ(proto->style(), TableViewCellStyle::Value1);
    EXPECT_EQ(proto->reuseIdentifier(), "proto");
}

TEST_F(TableViewTest, SwappingTheHeaderViewKeepsTheOffset) {
    rows->data = {Rows::numbered(100)};
    table->setTableHeaderView(View::create({0, 0, 320, 100}));
    table->setContentOffset({0, 500});
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 100);
    auto taller = View::create({0, 0, 320, 250});
    table->setTableHeaderView(taller);
    // The content shifts by 150 points below, but the offset stays put, so the table does not
    // jump.
    EXPECT_EQ(table->contentOffset().y, 500);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 250);
    EXPECT_EQ(table->contentSize().height, 250 + 4400);
    EXPECT_TRUE(listtest::cellsMatchData(*table, *rows));
    table->setTableFooterView(View::create({0, 0, 10, 30}));
    // Placed after the header and the rows, 250 + 4400 = 4650, and widened from 10 to the table's
    // 320 points. Only the height is taken from the view.
    EXPECT_EQ(table->tableFooterView()->frame(), Rect(0, 4650, 320, 30));
    // The background view lies behind the rows and fills what shows, wherever the table scrolled.
    auto background = View::create();
    table->setBackgroundView(background);
    table->setContentOffset({0, 1200});
    table->layoutIfNeeded();
    // The first subview is drawn first, so the rows and headers lie over it.
    EXPECT_EQ(table->subviews().front(), background);
    // The frame moves with the offset, as otherwise the background would scroll away with the
    // content.
    EXPECT_EQ(background->frame(), Rect(0, 1200, 320, 568));
    table->setBackgroundView(nullptr);
    EXPECT_EQ(background->superview(), nullptr);
}

TEST_F(TableViewTest, TheSameHeaderSetAgainMovesTheRowsByItsNewHeight) {
    rows->data = {Rows::numbered(20)};
    auto header = View::create({0, 0, 320, 40});
    table->setTableHeaderView(header);
    table->layoutIfNeeded();
    ASSERT_EQ(table->cellForRowAtIndexPath({0, 0})->frame().y(), 40);
    // Grown, then set again: the idiom that makes a table take a header's new height.
    for (double height : {130.0, 0.0, 75.0}) {
        header->setFrame({0, 0, 320, height});
        // The pointer is the same as before, so the table has to compare the height and not the
        // view. At height 0 the rows start at the very top, and the header must still stay in the
        // table.
        table->setTableHeaderView(header);
        table->layoutIfNeeded();
        EXPECT_EQ(header->superview(), table);
        EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), height);
        auto first = table->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(first) << height;
        EXPECT_EQ(first->frame().y(), height);
        // The second row shows that the rows moved as a whole and not just the first one.
        EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->frame().y(), height + 44);
        EXPECT_EQ(table->contentSize().height, height + 20 * 44);
        // A finger on the first row's middle lands on that row, not the header.
        EXPECT_TRUE(sim::isHittable(first)) << height;
    }
}

TEST_F(TableViewTest, BadDataIsReportedAndNeverCrashes) {
    struct Case {
        const char* what;
        std::function<void(Rows&)> setUp;
        int code;
        // A bad size counts as 0. One negative row leaves 44 + 0 + 44 = 88, three NaN rows leave
        // 0, and an infinite header leaves the three rows' 132.
        double contentHeight;
    } cases[] = {
        {"negative row height",
         [](Rows& r) { r.height = [](const IndexPath& p) { return std::optional<double>(p.row == 1 ? -10 : 44); }; },
         kListErrorBadSize, 88},
        {"NaN row height", [](Rows& r) { r.height = [](const IndexPath&) { return std::optional<double>(NAN); }; },
         kListErrorBadSize, 0},
        {"infinite header", [](Rows& r) { r.headerHeight = [](int) { return std::optional<double>(INFINITY); }; },
         kListErrorBadSize, 132},
    };
    for (auto& c : cases) {
        // Each case has its own source and table, so its list of reports starts empty.
        auto r = std::make_shared<Rows>();
        r->data = {Rows::numbered(3)};
        c.setUp(*r);
        auto t = TableView::create({0, 0, 320, 568});
        t->registerClass<CountingCell>("row");
        t->setDataSource(r);
        t->setDelegate(r);
        t->layoutIfNeeded();
        EXPECT_EQ(t->contentSize().height, c.contentHeight) << c.what;
        ASSERT_FALSE(t->reports().empty()) << c.what;
        EXPECT_EQ(t->reports().front().code, c.code) << c.what;
        // Three NaN rows still make one report, so a long table with bad heights cannot flood the
        // list.
        EXPECT_EQ(t->reports().size(), 1u) << c.what << ": reported once per load";
    }
}

TEST_F(TableViewTest, NilDataSourceAndMissingCellsGiveAnEmptyButSafeTable) {
    auto empty = TableView::create({0, 0, 320, 568});
    empty->layoutIfNeeded();
    EXPECT_EQ(empty->numberOfSections(), 0);
    EXPECT_TRUE(empty->visibleCells().empty());
    EXPECT_FALSE(empty->indexPathForRowAtPoint({10, 10}));
    empty->insertRowsAtIndexPaths({{0, 0}});  // against nothing: reported, reloaded
    EXPECT_EQ(empty->numberOfSections(), 0);

    // A data source that goes away is an empty table at the next reload.
    rows->data = {Rows::numbered(5)};
    // Loads the rows while the source is alive, so that there is something to lose afterwards.
    EXPECT_EQ(table->visibleCells().size(), 5u);
    // The table does not keep its data source alive: once this pointer is gone, the reload finds
    // none and shows no rows.
    rows.reset();
    table->reloadData();
    EXPECT_TRUE(table->visibleCells().empty());

    class Stingy : public TableViewDataSource {
    public:
        // The first call returns -3 and every later one -3 + 5 = 2, so one object gives both a bad
        // count and rows without cells.
        int numberOfRowsInSection(TableView&, int) override { return -3 + (calls++ ? 5 : 0); }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override { return nullptr; }
        int calls = 0;
    };
    auto stingy = std::make_shared<Stingy>();
    auto t = TableView::create({0, 0, 320, 568});
    t->setDataSource(stingy);
    // A negative count is reported and treated as no rows.
    EXPECT_EQ(t->numberOfRowsInSection(0), 0);
    EXPECT_EQ(t->reports().back().code, kListErrorBadCount);
    t->reloadData();  // now 2 rows, but no cells
    // Each row whose source returned null still gets a cell from the table, so code that walks the
    // visible cells meets no null.
    EXPECT_EQ(t->visibleCells().size(), 2u);
    EXPECT_EQ(t->reports().back().code, kListErrorMissingCell);
}

TEST_F(TableViewTest, SelfSizingRowsMeasureWithOneSizingCellPerIdentifier) {
    // Makes text sizes fixed and independent of the fonts on the machine, so the heights below are
    // exact.
    gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>());
    NoteCell::made = 0;
    auto notes = std::make_shared<Notes>();
    // 300 points of text width hold 60 letters a line.
    notes->data = {{"short", std::string(61, 'a'), std::string(150, 'b'), ""}};
    table->registerClass<NoteCell>("note");
    table->setDataSource(notes);
    table->setDelegate(notes);
    struct Case {
        int row;
        // Each height is 6 above the note, 12 a line and 8 below. 61 letters need a second line,
        // 150 fill two and a half and so take three, and empty text takes none.
        double height;
    } cases[] = {{0, 6 + 12 + 8}, {1, 6 + 24 + 8}, {2, 6 + 36 + 8}, {3, 6 + 0 + 8}};
    for (auto& c : cases) EXPECT_EQ(table->rectForRowAtIndexPath({0, c.row}).height(), c.height) << "row " << c.row;
    // Measuring four rows used a single extra cell, whatever the number of rows.
    EXPECT_EQ(NoteCell::made, 1 + 4) << "one sizing cell, and one cell per shown row";
    // Asking twice gives the same cell, so the text set for one measurement stays until the next
    // one replaces it.
    EXPECT_EQ(table->sizingCellForReuseIdentifier("note"), table->sizingCellForReuseIdentifier("note"));
    EXPECT_EQ(table->sizingCellForReuseIdentifier("nothing"), nullptr);
}

TEST_F(TableViewTest, ControllerIsTheTablesSourceAndClearsSelectionOnAppearing) {
    // Overrides only the two methods a data source must have; the controller's base class connects
    // the table to it.
    class ListScreen : public TableViewController {
    public:
        int numberOfRowsInSection(TableView&, int) override { return 3; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
            auto c = t.dequeueReusableCellWithIdentifier("c", p);
            c->textLabel()->setText("row " + std::to_string(p.row));
            return c;
        }
    };
    auto screen = std::make_shared<ListScreen>();
    // Must be done before the window shows the screen, because the first layout already asks for
    // cells named "c".
    screen->tableView()->registerClass<TableViewCell>("c");
    auto window = Window::create();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    EXPECT_EQ(screen->tableView()->dataSource(), screen);
    EXPECT_EQ(screen->tableView()->frame(), Screen::mainScreen().bounds());
    EXPECT_EQ(screen->tableView()->visibleCells().size(), 3u);
    screen->tableView()->selectRowAtIndexPath(IndexPath{0, 1}, false);
    // The first argument tells whether the screen is appearing. The screen leaves completely and
    // then begins to come back, as after returning from a detail.
    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
    screen->beginAppearanceTransition(true, false);
    // Checked before the transition ends: the selection is cleared when appearing begins.
    EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow());
    screen->endAppearanceTransition();
    screen->setEditing(true);
    EXPECT_TRUE(screen->tableView()->isEditing());
    // Editing set on the controller passes to its table and on to the cells already on screen.
    EXPECT_TRUE(screen->tableView()->cellForRowAtIndexPath({0, 0})->isEditing());
}
