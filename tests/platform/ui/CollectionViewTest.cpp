// The collection view: reuse, batch updates, selection, scrolling and bad input.
#include "platform/ui/CollectionView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/CollectionViewController.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/CollectionTestSupport.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using namespace ui;
using listtest::Items;
using listtest::TextCell;

namespace {

// For example, numbered(3) gives "i0", "i1", "i2". The distinct texts let itemsMatchData notice a
// cell that shows the wrong item.
std::vector<std::string> numbered(int n, const std::string& prefix = "i") {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

class CollectionViewTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    std::shared_ptr<View> root = View::create({0, 0, 320, 568});
    std::shared_ptr<CollectionViewFlowLayout> layout = CollectionViewFlowLayout::create();
    std::shared_ptr<CollectionView> view = CollectionView::create({0, 0, 320, 568}, layout);
    std::shared_ptr<Items> items = std::make_shared<Items>();

    void SetUp() override {
        // The counter is static, so cells made by earlier tests would otherwise be included.
        TextCell::made = 0;
        root->addSubview(view);
        layout->setItemSize({100, 100});  // three in a row of 320 with 10 between
        view->registerClass<TextCell>("item");
        view->setDataSource(items);
        view->setDelegate(items);
    }
};

}  // namespace

TEST_F(CollectionViewTest, TenThousandItemsReuseAFewCellsWhileScrolling) {
    items->data = {numbered(10000)};
    EXPECT_EQ(view->numberOfItemsInSection(0), 10000);
    view->layoutIfNeeded();
    // 10000 items at three a row need 3334 rows, the last holding one item. Each row takes 100
    // points plus a gap of 10, and no gap follows the last row.
    EXPECT_EQ(view->contentSize(), Size(320, 3334 * 110 - 10));
    // Rows start at 0, 110 and so on up to 550, which is still above the lower edge at 568.
    EXPECT_EQ(view->visibleCells().size(), 18u);  // six rows of three
    size_t most = 0;
    double end = view->contentSize().height - 568;
    // 37 and 110 have no common factor, so the stops come to fall at every whole-point position
    // within a row. That includes those where a strip of a seventh row shows: at an offset of 95
    // the window ends at 663, past the start of row 6 at 660, while row 0 still reaches down to
    // 100.
    for (double y = 0; y <= end; y += 37) {
        view->setContentOffset({0, y});
        most = std::max(most, view->visibleCells().size());
    }
    int made = TextCell::made;
    // Seven rows of three are the most that can show at once, and no more cells may ever be made
    // than were shown together.
    EXPECT_LE(most, 21u);
    EXPECT_LE(made, int(most));
    // Going back in jumps of a full screen height replaces nearly all shown cells at once, and
    // these must come from the ones already made.
    for (double y = end; y >= 0; y -= 568) view->setContentOffset({0, y});
    EXPECT_EQ(TextCell::made, made) << "a second pass makes no cells";
    // Cells exist for shown items alone, so the far end has none until the view is scrolled there.
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 9999}), nullptr);
    view->scrollToItemAtIndexPath({0, 9999}, CollectionViewScrollPositionBottom, false);
    EXPECT_EQ(view->contentOffset().y, end);
    EXPECT_NE(view->cellForItemAtIndexPath({0, 9999}), nullptr);
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 0}), nullptr);
    EXPECT_TRUE(listtest::itemsMatchData(*view, *items));
}

TEST_F(CollectionViewTest, BatchUpdatesKeepSurvivingCellsAndCompleteOnTheClock) {
    // Each case changes the data and then describes the same change to the view. The nine starting
    // items fit on the screen, so cellAsks counts exactly the new or reloaded items; survivors
    // keep their cells, even when they move.
    struct Case {
        const char* what;
        std::function<void(Items&)> change;
        std::function<void(CollectionView&)> update;
        int cellAsks;
    } cases[] = {
        {"delete 3, insert at 0",
         [](Items& d) { d.data[0].erase(d.data[0].begin() + 3), d.data[0].insert(d.data[0].begin(), "new"); },
         [](CollectionView& v) {
             // The deletion counts in the old order and the insertion in the new one: i0 to i5
             // lose i3, then "new" takes place 0 and pushes i0 to place 1.
             v.deleteItemsAtIndexPaths({{0, 3}});
             v.insertItemsAtIndexPaths({{0, 0}});
         },
         1},
        {"move 0 to 4", [](Items& d) { std::rotate(d.data[0].begin(), d.data[0].begin() + 1, d.data[0].begin() + 5); },
         [](CollectionView& v) {
             // Rotating the first five texts gives i1, i2, i3, i4, i0, i5, so 4 is the item's
             // place after the move.
             v.moveItemAtIndexPath({0, 0}, {0, 4});
         },
         0},
        {"move across sections",
         [](Items& d) { d.data[1].insert(d.data[1].begin(), d.data[0][0]), d.data[0].erase(d.data[0].begin()); },
         [](CollectionView& v) {
             // Both sections change their count, but the item takes its cell along and the data
             // source is not asked for one.
             v.moveItemAtIndexPath({0, 0}, {1, 0});
         },
         0},
        {"insert a section", [](Items& d) { d.data.insert(d.data.begin(), {"a"}); },
         [](CollectionView& v) { v.insertSections({0}); }, 1},
        {"reload an item", [](Items& d) { d.data[0][1] = "changed"; },
         [](CollectionView& v) {
             // The counts stay as they are, but the cell has to be asked for again to pick up the
             // new text.
             v.reloadItemsAtIndexPaths({{0, 1}});
         },
         1},
    };
    for (auto& c : cases) {
        // Every case starts from the same data and a finished layout, and the counters are cleared
        // after that, so they cover the update alone.
        items->data = {numbered(6), numbered(3, "s")};
        view->reloadData();
        view->layoutIfNeeded();
        items->cellAsks = items->countAsks = 0;
        // Reports pile up over the cases, so the number before the update is the one to compare
        // with.
        size_t reports = view->reports().size();
        c.change(*items);
        bool done = false;
        view->performBatchUpdates([&] { c.update(*view); }, [&](bool finished) { done = finished; });
        // The view asks once for each section that exists after the update, and not again per
        // change.
        EXPECT_EQ(items->countAsks, int(items->data.size())) << c.what;
        EXPECT_EQ(items->cellAsks, c.cellAsks) << c.what;
        EXPECT_EQ(view->reports().size(), reports) << c.what;
        EXPECT_TRUE(listtest::itemsMatchData(*view, *items)) << c.what;
        EXPECT_FALSE(done) << c.what << ": the completion waits for the animation";
        // The completion is tied to the animation's duration, so moving the test clock forward by
        // that time must set it off.
        rltest::advance(CollectionView::kUpdateDuration);
        EXPECT_TRUE(done) << c.what;
    }
}

TEST_F(CollectionViewTest, ABatchTheCountsDoNotMatchIsReportedAndReloaded) {
    items->data = {numbered(6)};
    view->layoutIfNeeded();
    view->selectItemAtIndexPath(IndexPath{0, 2}, false, CollectionViewScrollPositionNone);
    // The data grows from 6 to 7 while the batch announces one deletion, which would leave 5. The
    // view cannot match the two, so it reports the error and loads everything afresh, taking the 7
    // from the data and dropping the selection. The completion still has to run.
    items->data[0].push_back("extra");
    bool done = false;
    view->performBatchUpdates([&] { view->deleteItemsAtIndexPaths({{0, 0}}); }, [&](bool) { done = true; });
    ASSERT_FALSE(view->reports().empty());
    EXPECT_EQ(view->reports().back().code, kListErrorInconsistentUpdate);
    EXPECT_NE(view->reports().back().message.find("invalid number of items in section 0"), std::string::npos);
    EXPECT_EQ(view->numberOfItemsInSection(0), 7);
    EXPECT_TRUE(view->indexPathsForSelectedItems().empty());
    EXPECT_TRUE(listtest::itemsMatchData(*view, *items));
    rltest::advance(CollectionView::kUpdateDuration);
    EXPECT_TRUE(done);
}

TEST_F(CollectionViewTest, TapsSelectOneOrManyItems) {
    items->data = {numbered(9)};
    items->refuse = IndexPath{0, 5};
    view->layoutIfNeeded();
    // The steps build on each other: the selection one tap leaves behind is where the next one
    // starts.
    struct Step {
        int item;
        bool multiple;
        std::vector<std::string> calls;
        std::vector<IndexPath> selected;
    } steps[] = {
        {1, false, {"should-select 0.1", "select 0.1"}, {{0, 1}}},
        {2, false, {"should-select 0.2", "deselect 0.1", "select 0.2"}, {{0, 2}}},
        {5, false, {"should-select 0.5"}, {{0, 2}}},
        {3, true, {"should-select 0.3", "select 0.3"}, {{0, 2}, {0, 3}}},
        {4, true, {"should-select 0.4", "select 0.4"}, {{0, 2}, {0, 3}, {0, 4}}},
        {2, true, {"deselect 0.2"}, {{0, 3}, {0, 4}}},
    };
    for (auto& s : steps) {
        view->allowsMultipleSelection = s.multiple;
        items->calls.clear();
        EXPECT_TRUE(sim::tap(view->cellForItemAtIndexPath({0, s.item})));
        EXPECT_EQ(items->calls, s.calls) << "tap on " << s.item;
        EXPECT_EQ(view->indexPathsForSelectedItems(), s.selected) << "tap on " << s.item;
        // The cells on screen have to agree with the view's list, also those whose selection was
        // just taken away.
        for (auto& ip : view->indexPathsForVisibleItems())
            EXPECT_EQ(view->cellForItemAtIndexPath(ip)->isSelected(),
                      std::find(s.selected.begin(), s.selected.end(), ip) != s.selected.end());
    }
    // Between items there is nothing to select.
    items->calls.clear();
    // The first column ends at 100 and the second starts at 110, so 105 lies in the gap; 225 is
    // inside the third column, which starts at 220. Mind that forItem takes the item first and the
    // section second.
    EXPECT_EQ(view->indexPathForItemAtPoint({105, 50}), std::nullopt);
    EXPECT_EQ(view->indexPathForItemAtPoint({225, 50}), IndexPath::forItem(2, 0));
    sim::tap(view, Point{105, 50});
    EXPECT_TRUE(items->calls.empty());
}

TEST_F(CollectionViewTest, ScrollToItemPositions) {
    items->data = {numbered(300)};  // 100 rows, 10990 points
    // The top inset covers 20 points of the view, so the smallest offset is -20 and items brought
    // to the top stop 20 points lower.
    view->setContentInset({20, 0, 0, 0});
    // Item 30 is in row 10 and spans 1100 to 1200. Centring uses the 548 points below the inset,
    // hence 1150 - 20 - 274. With no position given the view moves as little as it can: not at all
    // from 1000, to the lower edge from 0 and to the upper edge from 5000. The last two cases
    // would overshoot and are held at the ends of the content, -20 and 10990 - 568.
    struct Case {
        int item;
        unsigned position;
        double start, offset;
    } cases[] = {
        {30, CollectionViewScrollPositionTop, 0, 1100 - 20},
        {30, CollectionViewScrollPositionCenteredVertically, 0, 1150 - 20 - 274},
        {30, CollectionViewScrollPositionBottom, 0, 1200 - 568},
        {30, CollectionViewScrollPositionNone, 1000, 1000},
        {30, CollectionViewScrollPositionNone, 0, 1200 - 568},
        {30, CollectionViewScrollPositionNone, 5000, 1100 - 20},
        {0, CollectionViewScrollPositionBottom, 3000, -20},
        {299, CollectionViewScrollPositionTop, 0, 10990 - 568},
    };
    for (auto& c : cases) {
        view->setContentOffset({0, c.start});
        view->scrollToItemAtIndexPath({0, c.item}, c.position, false);
        EXPECT_EQ(view->contentOffset().y, c.offset) << "item " << c.item << " position " << c.position;
    }
    // Items run from 0 to 299, so this path is one past the end and has to be reported.
    view->scrollToItemAtIndexPath({0, 300}, CollectionViewScrollPositionTop, false);
    EXPECT_EQ(view->reports().back().code, kListErrorBadIndexPath);
}

TEST_F(CollectionViewTest, HeadersComeFromTheDataSourceByKind) {
    items->data = {numbered(3), numbered(3)};
    items->headers = true;
    layout->setHeaderReferenceSize({0, 30});
    view->registerClassForSupplementaryView<CollectionReusableView>(CollectionElementKindSectionHeader, "header");
    view->layoutIfNeeded();
    auto h1 = view->visibleSupplementaryViewOfKind(CollectionElementKindSectionHeader, {1, 0});
    ASSERT_NE(h1, nullptr);
    // Section 0 takes 30 for its header and 100 for its single row, so the second header starts at
    // 130 and its items at 160.
    EXPECT_EQ(h1->frame(), Rect(0, 130, 320, 30));
    EXPECT_EQ(h1->reuseIdentifier(), "header");
    EXPECT_EQ(view->layoutAttributesForItemAtIndexPath({1, 0})->frame, Rect(0, 160, 100, 100));
    // An unregistered kind is reported and shown as a plain view; no crash.
    layout->setFooterReferenceSize({0, 10});
    view->layoutIfNeeded();
    EXPECT_EQ(view->reports().back().code, kListErrorUnknownReuseIdentifier);
    EXPECT_NE(view->visibleSupplementaryViewOfKind(CollectionElementKindSectionFooter, {0, 0}), nullptr);
}

TEST_F(CollectionViewTest, CellsAndHeadersComeFromNibsAndRegisteredClassNames) {
    // Derives from TextCell so that Items can still set its text; the class name it returns shows
    // which registration made the cell.
    class NamedCell : public TextCell {
    public:
        std::string className() const override { return "CollectionTestNamedCell"; }
    };
    class NibHeader : public CollectionReusableView {
    public:
        std::string className() const override { return "CollectionTestNibHeader"; }
    };
    ClassRegistry::shared().registerClass<NamedCell>("CollectionTestNamedCell");
    // A nib here is a function that returns its top-level objects, of which the view has to pick
    // out the reusable one.
    Nib::registerNib("CollectionTestHeader",
                     [](const Value&) { return std::vector<Value>{Value(std::make_shared<NibHeader>())}; });
    Nib::registerNib("CollectionTestCell",
                     [](const Value&) { return std::vector<Value>{Value(std::make_shared<TextCell>())}; });
    // The name is looked up in the class registry, which was filled above, and this registration
    // replaces the class that SetUp gave for "item".
    view->registerClassNamed("CollectionTestNamedCell", "item");
    view->registerNibForSupplementaryView("CollectionTestHeader", CollectionElementKindSectionHeader, "header");
    items->data = {numbered(2)};
    items->headers = true;
    layout->setHeaderReferenceSize({0, 30});
    view->layoutIfNeeded();
    ASSERT_EQ(view->visibleCells().size(), 2u);
    EXPECT_EQ(view->visibleCells()[0]->className(), "CollectionTestNamedCell");
    EXPECT_EQ(view->visibleCells()[0]->reuseIdentifier(), "item");
    auto header = view->visibleSupplementaryViewOfKind(CollectionElementKindSectionHeader, {0, 0});
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->className(), "CollectionTestNibHeader");
    EXPECT_TRUE(view->reports().empty());
    EXPECT_TRUE(listtest::itemsMatchData(*view, *items));
    // A cell from a nib, for a new identifier.
    view->registerNib("CollectionTestCell", "nib");
    // TextCell does not override className, so the cell from the nib answers with the base class's
    // name. The identifier is the one it was dequeued with.
    auto fromNib = view->dequeueReusableCellWithReuseIdentifier("nib", {0, 0});
    EXPECT_EQ(fromNib->className(), "CollectionViewCell");
    EXPECT_EQ(fromNib->reuseIdentifier(), "nib");
    EXPECT_TRUE(view->reports().empty());
}

TEST_F(CollectionViewTest, BadAnswersAreReportedNeverACrash) {
    // Each setUp runs after the normal registration, so it can spoil a view that would otherwise
    // work.
    struct Case {
        const char* what;
        std::function<void(Items&, CollectionView&)> setUp;
        int code;
    } cases[] = {
        {"NaN item size",
         [](Items& d, CollectionView&) {
             // The size goes through the delegate, as a real answer would, and reaches the layout
             // as a width that is not a number.
             d.size = [](const IndexPath&) { return std::optional<Size>(Size{NAN, 10}); };
         },
         kListErrorBadSize},
        {"negative item size",
         [](Items& d, CollectionView&) { d.size = [](const IndexPath&) {
                                             return std::optional<Size>(Size{-5, -5});
                                         }; },
         kListErrorBadSize},
        {"unknown cell identifier", [](Items&, CollectionView& v) { v.registerCellFactory("item", nullptr); },
         kListErrorUnknownReuseIdentifier},
        {"registration making no cell",
         [](Items&, CollectionView& v) {
             // The factory does return a view, but one that is not a cell, which gets a different
             // code from an identifier with no factory.
             v.registerCellFactory("item", [] { return CollectionReusableView::create(); });
         },
         kListErrorMissingCell},
    };
    for (auto& c : cases) {
        // A fresh view for each case starts without reports, so the first one must come from this
        // case. Others may follow it, which is why front() is compared.
        auto d = std::make_shared<Items>();
        d->data = {numbered(4)};
        auto v = CollectionView::create({0, 0, 320, 568}, CollectionViewFlowLayout::create());
        v->registerClass<TextCell>("item");
        v->setDataSource(d);
        v->setDelegate(d);
        c.setUp(*d, *v);
        v->layoutIfNeeded();
        ASSERT_FALSE(v->reports().empty()) << c.what;
        EXPECT_EQ(v->reports().front().code, c.code) << c.what;
    }
    // No data source, no layout: nothing shown, nothing asked.
    auto bare = CollectionView::create({0, 0, 320, 568}, nullptr);
    bare->layoutIfNeeded();
    EXPECT_TRUE(bare->visibleCells().empty());
    EXPECT_FALSE(bare->indexPathForItemAtPoint({10, 10}));
    // Taking the layout away from a view with data must leave it empty, even after a reload.
    view->setCollectionViewLayout(nullptr);
    items->data = {numbered(4)};
    view->reloadData();
    EXPECT_TRUE(view->visibleCells().empty());
}

TEST_F(CollectionViewTest, ControllerOwnsAFlowLayoutAndClearsSelectionOnAppearing) {
    // Supplies counts, cells and sizes by overriding the controller's methods. The test sets
    // neither a data source nor a delegate, so the controller must have connected itself to its
    // view.
    class Grid : public CollectionViewController {
    public:
        int numberOfItemsInSection(CollectionView&, int) override { return 4; }
        std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& v, const IndexPath& p) override {
            return v.dequeueReusableCellWithReuseIdentifier("c", p);
        }
        std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                   const IndexPath& p) override {
            return Size{150, 40.0 + p.item()};
        }
    };
    auto grid = std::make_shared<Grid>();
    // The cell class has to be known before the window shows the controller, because cells are
    // requested during layout.
    grid->collectionView()->registerClass<CollectionViewCell>("c");
    auto window = Window::create();
    window->setRootViewController(grid);
    window->makeKeyAndVisible();
    EXPECT_NE(std::dynamic_pointer_cast<CollectionViewFlowLayout>(grid->collectionViewLayout()), nullptr);
    EXPECT_EQ(grid->collectionView()->visibleCells().size(), 4u);
    // The height is 40 plus the item number, so 43 for item 3 proves that the size came from the
    // override.
    EXPECT_EQ(grid->collectionView()->layoutAttributesForItemAtIndexPath({0, 3})->frame.size, Size(150, 43));
    grid->collectionView()->selectItemAtIndexPath(IndexPath{0, 1}, false, CollectionViewScrollPositionNone);
    // The controller goes through a full disappearance first, so that the second pair is a real
    // return to the screen, and the selection made above must be gone after it.
    grid->beginAppearanceTransition(false, false);
    grid->endAppearanceTransition();
    grid->beginAppearanceTransition(true, false);
    grid->endAppearanceTransition();
    EXPECT_TRUE(grid->collectionView()->indexPathsForSelectedItems().empty());
}
