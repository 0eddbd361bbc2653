// The tablet's picture grid against the flow layout it stands for: every
// element where the flow layout puts it on full lines, a short last line
// keeping the columns of a full one, the elements of a rectangle exactly
// those whose frames meet it, and a grid of thousands answering only what
// shows.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "app/pad/RLPadGridLayout.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"

namespace {

// Sections of items of one size each, with the header, footer and insets
// the binder's delegate answers; counts how often it is asked for sizes.
class Sections : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    // Indexed by section, in step with `items`: `items[s]` is the one size of all `counts[s]`
    // items, so both vectors need an entry for every section, an empty one too.
    std::vector<int> counts;
    std::vector<ui::Size> items;
    // Top, left, bottom, right. In a grid 724 wide the sides leave 724 - 48 = 676 points for a
    // line of items.
    ui::EdgeInsets insets{12, 24, 20, 24};
    double header = 36, footer = 0;
    // Goes up with every size the layout asks for, so a test can tell a layout that asks per
    // section from one that asks per item.
    int sizeAsks = 0;

    int numberOfSectionsInCollectionView(ui::CollectionView&) override { return static_cast<int>(counts.size()); }
    int numberOfItemsInSection(ui::CollectionView&, int section) override { return counts[static_cast<size_t>(section)]; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& path) override {
        return view.dequeueReusableCellWithReuseIdentifier("cell", path);
    }
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView& view,
                                                                                  const std::string& kind,
                                                                                  const ui::IndexPath& path) override {
        return view.dequeueReusableSupplementaryViewOfKind(kind, "plain", path);
    }
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                   const ui::IndexPath& path) override {
        ++sizeAsks;
        return items[static_cast<size_t>(path.section)];
    }
    std::optional<ui::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return insets;
    }
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return ui::Size{0, header};
    }
    std::optional<ui::Size> referenceSizeForFooterInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return ui::Size{0, footer};
    }
};

// One collection view over its own `Sections`, so that the same sections can be put through
// different layouts and compared. The source stays reachable here for its count of size requests.
struct Grid {
    std::shared_ptr<Sections> source = std::make_shared<Sections>();
    std::shared_ptr<ui::CollectionView> view;
    // The layout is changed here (both spacings become 12), so every Grid needs a layout of its
    // own. The height is 700 throughout, which bounds how many cells can show at once.
    Grid(const std::shared_ptr<ui::CollectionViewFlowLayout>& layout, double width) {
        layout->setMinimumLineSpacing(12);
        layout->setMinimumInteritemSpacing(12);
        view = ui::CollectionView::create({0, 0, width, 700}, layout);
        view->registerClass<ui::CollectionViewCell>("cell");
        view->registerSupplementaryFactory(ui::CollectionElementKindSectionHeader, "plain",
                                           [] { return ui::CollectionReusableView::create(); });
        view->registerSupplementaryFactory(ui::CollectionElementKindSectionFooter, "plain",
                                           [] { return ui::CollectionReusableView::create(); });
    }
    // The source is filled before the view gets it, and the layout pass comes last, so the content
    // size and the frames can be read as soon as this returns.
    void show(std::vector<int> counts, std::vector<ui::Size> items, double footer) {
        source->counts = std::move(counts);
        source->items = std::move(items);
        source->footer = footer;
        view->setDataSource(source);
        view->setDelegate(source);
        view->layoutIfNeeded();
    }
    // Every element of a rectangle: (category, kind, index path) to frame.
    using Key = std::tuple<int, std::string, ui::IndexPath>;
    // Asks the layout and not the view's cells, so elements far outside the visible part are
    // answered too. The kind is part of the key because the header and footer of a section could
    // otherwise fall on the same key.
    std::map<Key, ui::Rect> elementsIn(const ui::Rect& rect) {
        std::map<Key, ui::Rect> out;
        for (const auto& a : view->collectionViewLayout()->layoutAttributesForElementsInRect(rect))
            out[{static_cast<int>(a->representedElementCategory()), a->representedElementKind(), a->indexPath}] = a->frame;
        return out;
    }
};

// Three grids per case: `flow` gives the reference for y, size, headers and footers, `full` gives
// the reference for the x of cells, and `grid` is the layout under test. For 130-point items in
// 676 points, four fit (4 * 130 + 3 * 12 = 556; a fifth would need 698), the gap is (676 - 520) /
// 3 = 52 and the columns start at 24, 206, 388 and 570. The last three of 7 items must keep the
// first three of these columns.
TEST(PadGridLayout, PutsEveryElementWhereTheFlowLayoutPutsFullLinesAndKeepsColumnsOnAShortOne) {
    struct Case {
        const char* what;
        double width;
        std::vector<int> counts;
        std::vector<ui::Size> items;
        double footer;
    };
    // The last lines differ on purpose of coverage: 41 items of 140 make six full lines of six and
    // one of five, while six items of 100 in 676 points fill their line exactly. In the last case
    // the room is 150 - 48 = 102 points for an item of 300, so a line must still take one item.
    const Case cases[] = {
        {"the binder's two sections", 724, {7, 23}, {{130, 130}, {130, 130}}, 126},
        {"the picker's album", 1024, {41}, {{140, 140}}, 0},
        {"three albums on a line of six", 1024, {3}, {{180, 226}}, 0},
        {"an empty section between two", 724, {5, 0, 6}, {{130, 130}, {130, 130}, {100, 60}}, 40},
        {"an item wider than the room", 150, {2}, {{300, 100}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Grid flow(ui::CollectionViewFlowLayout::create(), c.width);
        Grid grid(RLPadGridLayout::create(), c.width);
        flow.show(c.counts, c.items, c.footer);
        grid.show(c.counts, c.items, c.footer);
        // The same sections made long enough that every line of the real
        // ones is a full line: where the flow layout puts a full line's items.
        std::vector<int> longer = c.counts;
        // A line holds at most six items in these cases, so with 100 more behind it every original
        // item stands on a full line. Only x may be read from this grid: the longer sections push
        // everything below them down.
        for (int& count : longer) count += 100;
        Grid full(ui::CollectionViewFlowLayout::create(), c.width);
        full.show(longer, c.items, c.footer);
        // Equal content sizes mean both layouts broke the items into lines of the same total
        // height, and let one rectangle cover both grids entirely.
        ASSERT_EQ(grid.view->contentSize(), flow.view->contentSize());
        const ui::Rect all{0, 0, c.width, flow.view->contentSize().height};
        const auto expected = flow.elementsIn(all);
        const auto got = grid.elementsIn(all);
        // Together with finding every expected key below, the equal count proves that the grid
        // answers no extra element.
        ASSERT_EQ(got.size(), expected.size());
        for (const auto& [key, frame] : expected) {
            const auto& [category, kind, path] = key;
            auto found = got.find(key);
            ASSERT_NE(found, got.end()) << kind << " " << path;
            EXPECT_EQ(found->second.y(), frame.y()) << kind << " " << path;
            EXPECT_EQ(found->second.size, frame.size) << kind << " " << path;
            // Headers and footers belong to no column, so their x is held against the flow layout
            // directly.
            if (category != static_cast<int>(ui::CollectionElementCategory::Cell)) {
                EXPECT_EQ(found->second.x(), frame.x()) << kind << " " << path;
                continue;
            }
            const auto onFullLine = full.view->collectionViewLayout()->layoutAttributesForItemAtIndexPath(path);
            ASSERT_TRUE(onFullLine);
            // The gap can be a fraction, as (676 - 600) / 5 = 15.2 for the items of 100, so x gets
            // a small tolerance for rounding.
            EXPECT_NEAR(found->second.x(), onFullLine->frame.x(), 1e-9) << "in the column of a full line: " << path;
            // The lookup of one item and the lookup by rectangle must give the same frame.
            EXPECT_EQ(grid.view->collectionViewLayout()->layoutAttributesForItemAtIndexPath(path)->frame, found->second);
        }
    }
}

// The expected set is found the slow way, by testing the frame of every element against the probe,
// and compared with what the layout answers for the probe itself.
TEST(PadGridLayout, AnswersForARectangleExactlyTheElementsItMeets) {
    Grid grid(RLPadGridLayout::create(), 724);
    grid.show({9, 40}, {{130, 130}, {130, 130}}, 126);
    const ui::Rect all{0, 0, 724, grid.view->contentSize().height};
    const auto every = grid.elementsIn(all);
    // Section 0 has its header at 0 to 36, lines from 48, 190 and 332, and its footer at 482 to
    // 608; section 1 has its first line at 656. So the probes meet a header alone, several lines,
    // a sliver of one line, a stretch of section 1, a small spot level with the first footer, the
    // very end and, above the content, nothing.
    const ui::Rect probes[] = {{0, 0, 724, 1},     {0, 100, 724, 300}, {0, 141, 724, 1}, {0, 700, 724, 700},
                               {300, 500, 10, 10}, {0, all.maxY() - 5, 724, 50}, {0, -50, 724, 40}};
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.y());
        std::set<Grid::Key> expected;
        for (const auto& [key, frame] : every)
            if (frame.intersects(probe)) expected.insert(key);
        std::set<Grid::Key> got;
        for (const auto& [key, frame] : grid.elementsIn(probe)) got.insert(key);
        EXPECT_EQ(got, expected);
    }
}

TEST(PadGridLayout, ALargeGridIsLaidOutFromItsCountsAndShowsOnlyWhatFits) {
    Grid grid(RLPadGridLayout::create(), 724);
    grid.show({0, 5000}, {{130, 130}, {130, 130}}, 126);
    // Read before the lookups below. There are two sections, so four allows each to be asked
    // twice, however many items it holds.
    EXPECT_LE(grid.source->sizeAsks, 4) << "one size per section, not one per photo";
    // 4 columns of 130 in 676 points: 1,250 lines; each section with its header and footer.
    const double lines = 1250;
    // The insets 12 and 20 count once though there are two sections: the empty one adds its header
    // and footer but no insets. The sum is 324 + 12 + 162,500 + 14,988 + 20 = 177,844.
    EXPECT_EQ(grid.view->contentSize().height, 2 * (36 + 126) + 12 + lines * 130 + (lines - 1) * 12 + 20);
    // Lines are 142 points apart, so a height of 700 meets six lines at most, which is 24 cells.
    EXPECT_LE(grid.view->visibleCells().size(), 30u);
    const auto last = grid.view->collectionViewLayout()->layoutAttributesForItemAtIndexPath({1, 4999});
    ASSERT_TRUE(last);
    // 4999 % 4 = 3, the fourth column: 24 + 3 * (130 + 52) = 570, ending at 700, which is the
    // right inset.
    EXPECT_EQ(last->frame.x(), 24 + 3 * (130 + (676 - 4 * 130) / 3.0));
    grid.view->setContentOffset({0, last->frame.y() - 100});
    // Cells exist only for what shows, so the new offset has to be laid out before the last cell
    // can be asked for.
    grid.view->layoutIfNeeded();
    EXPECT_TRUE(grid.view->cellForItemAtIndexPath({1, 4999})) << "the last photo shows at the end";
    EXPECT_LE(grid.view->visibleCells().size(), 30u);
    // One past the last index gets no attributes, although a frame could be worked out from the
    // column and line arithmetic.
    EXPECT_FALSE(grid.view->collectionViewLayout()->layoutAttributesForItemAtIndexPath({1, 5000}));
}

}  // namespace
