// The empty-list picture, the top shadow of scrolled lists, index-path keys
// and the table that holds a cell.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/category/NSIndexPath+StringValue.h"
#include "app/category/UIScrollView+TopShadow.h"
#include "app/category/UITableView+EmptyView.h"
#include "app/category/UITableViewCell+RLAddition.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "tests/support/TempHome.h"

namespace {

// Both counts are read at each call, so a test changes `sections` or `rows` and reloads instead of
// installing a new source. Cells are dequeued under "row", so a table that uses this source needs
// that identifier registered first.
class EmptyListSource : public ui::TableViewDataSource {
public:
    int sections = 1;
    int rows = 0;
    int numberOfSectionsInTableView(ui::TableView&) override { return sections; }
    int numberOfRowsInSection(ui::TableView&, int) override { return rows; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
        return table.dequeueReusableCellWithIdentifier("row", p);
    }
};

class ListExtensions : public ::testing::Test {
protected:
    void SetUp() override {
        table->registerClass<ui::TableViewCell>("row");
        table->setDataSource(source);
    }
    rltest::TempHome home;
    std::shared_ptr<ui::TableView> table = ui::TableView::create({0, 0, 320, 400});
    std::shared_ptr<EmptyListSource> source = std::make_shared<EmptyListSource>();
    ui::ImagePtr picture = std::make_shared<gfx::Image>(gfx::Image::fromColor({0.5, 0.5, 0.5, 1}, 120, 80));
};

TEST_F(ListExtensions, AnEmptyListShowsItsPictureAndDoesNotScroll) {
    EXPECT_TRUE(EmptyView::reloadDataWithEmptyImg(table, picture));
    auto background = table->backgroundView();
    ASSERT_NE(background, nullptr);
    // Asserted rather than expected, because the next line indexes the first subview.
    ASSERT_EQ(background->subviews().size(), 1u);
    auto shown = std::dynamic_pointer_cast<ui::ImageView>(background->subviews()[0]);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->image(), picture);
    // Centred across the table: (320 - 120) / 2 = 100. The y of 100 is a fixed distance from the
    // top, since centring down the 400 points would give 160.
    EXPECT_EQ(shown->frame(), gfx::Rect(100, 100, 120, 80));
    EXPECT_FALSE(table->scrollEnabled);
    table->drag({0, -100});
    EXPECT_EQ(table->contentOffset().y, 0);

    // The same table goes on from its empty state, so this reload has to undo both the background
    // and the scroll lock.
    source->rows = 30;
    EXPECT_FALSE(EmptyView::reloadDataWithEmptyImg(table, picture));
    EXPECT_EQ(table->backgroundView(), nullptr);
    EXPECT_TRUE(table->scrollEnabled);
    EXPECT_EQ(table->numberOfRowsInSection(0), 30);
}

TEST_F(ListExtensions, SectionCountsDecideAndOddCasesAreEmpty) {
    struct Case {
        int sections, rows;
        bool empty;
    } cases[] = {{2, 0, false}, {5, 0, false}, {1, 0, true}, {1, 1, false}, {0, 4, true}, {-3, 4, true}};
    // Rows matter only when there is exactly one section. Two sections without rows still count as
    // filled, while zero or a negative number of sections is empty even though the source would
    // report 4 rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sections) + " sections, " + std::to_string(c.rows) + " rows");
        source->sections = c.sections;
        source->rows = c.rows;
        EXPECT_EQ(EmptyView::reloadDataWithEmptyImg(table, picture), c.empty);
    }
    table->setDataSource(nullptr);
    EXPECT_TRUE(EmptyView::reloadDataWithEmptyImg(table, nullptr));  // no data source, no picture
    // The result means "is empty", so a missing table gives false although a table without a
    // source gives true.
    EXPECT_FALSE(EmptyView::reloadDataWithEmptyImg(nullptr, picture));
}

TEST_F(ListExtensions, TheTopShadowFadesInWithTheFirstPointsOfScrolling) {
    table->setContentSize({320, 2000});
    TopShadow::setTopShadowEnabled(table, true);
    auto shadow = table->viewWithTag(TopShadow::kShadowTag);
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->isHidden());
    EXPECT_EQ(shadow->frame().width(), 320);
    // Without insets the fade runs over 20 points: 10 / 20 = 0.5, 20 / 20 = 1, and 300 stays
    // capped at 1. Half a point is not yet enough to show the shadow.
    struct Case {
        double offset;
        bool hidden;
        double alpha;
    } noInsets[] = {{0, true, 1}, {0.5, true, 1}, {10, false, 0.5}, {20, false, 1}, {300, false, 1}};
    for (const auto& c : noInsets) {
        SCOPED_TRACE(c.offset);
        table->setContentOffset({0, c.offset});
        EXPECT_EQ(shadow->isHidden(), c.hidden);
        if (!c.hidden) {
            EXPECT_DOUBLE_EQ(shadow->alpha(), c.alpha);
        }
        // The shadow is a subview and would scroll away with the content, so its y has to follow
        // the offset.
        EXPECT_EQ(shadow->frame().y(), c.offset);  // at the visible top edge
    }
    // A top inset replaces the 20 points as the length of the fade: 32 / 64 = 0.5 and 64 / 64 = 1.
    table->setContentInset({64, 0, 0, 0});
    table->setContentOffset({0, 32});
    EXPECT_DOUBLE_EQ(shadow->alpha(), 0.5);
    table->setContentOffset({0, 64});
    EXPECT_DOUBLE_EQ(shadow->alpha(), 1);
    // Now the bottom inset is the length: 10 / 40 = 0.25.
    table->setContentInset({0, 0, 40, 0});  // no top inset: the bottom one counts
    table->setContentOffset({0, 10});
    EXPECT_DOUBLE_EQ(shadow->alpha(), 0.25);
    // Other key paths are not ours.
    TopShadow::observeValueForKeyPath(*table, "contentSize", {0, 500});
    // Still the offset set last, not the 500 passed with the other key path.
    EXPECT_EQ(shadow->frame().y(), 10);
}

TEST_F(ListExtensions, TurningTheShadowOffTwiceOrFirstIsHarmless) {
    auto fresh = ui::ScrollView::create({0, 0, 320, 400});
    TopShadow::setTopShadowEnabled(fresh, false);  // never turned on
    EXPECT_EQ(fresh->contentOffsetObserverCount(), 0u);
    TopShadow::setTopShadowEnabled(fresh, true);
    TopShadow::setTopShadowEnabled(fresh, true);  // one shadow, one observer
    EXPECT_EQ(fresh->contentOffsetObserverCount(), 1u);
    int shadows = 0;
    // Counts every match, because a lookup by tag returns a single view and would not reveal a
    // second shadow.
    for (const auto& v : fresh->subviews()) shadows += v->tag == TopShadow::kShadowTag;
    EXPECT_EQ(shadows, 1);
    TopShadow::setTopShadowEnabled(fresh, false);
    TopShadow::setTopShadowEnabled(fresh, false);
    EXPECT_EQ(fresh->contentOffsetObserverCount(), 0u);
    EXPECT_EQ(fresh->viewWithTag(TopShadow::kShadowTag), nullptr);
    EXPECT_FALSE(TopShadow::isTopShadowEnabled(fresh));
    fresh->setContentOffset({0, 50});  // nothing follows any more
}

TEST(IndexPathKey, SectionDashRow) {
    EXPECT_EQ(StringValue::stringValue({2, 5}), "2-5");
    EXPECT_EQ(StringValue::stringValue({0, 12}), "0-12");
}

TEST_F(ListExtensions, EachCellKeepsTheTableItWasFirstFoundIn) {
    source->rows = 3;
    auto other = ui::TableView::create({0, 0, 320, 400});
    other->registerClass<ui::TableViewCell>("row");
    other->setDataSource(source);
    // Layout makes both tables create their visible cells, which the lookups below rely on.
    table->layoutIfNeeded();
    other->layoutIfNeeded();
    auto mine = table->cellForRowAtIndexPath({0, 1});
    auto theirs = other->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(RLAddition::tableView(mine), table);
    EXPECT_EQ(RLAddition::tableView(theirs), other);

    auto loose = std::make_shared<ui::TableViewCell>();
    // This early question matters: the null answer is remembered. After the cell gets a parent,
    // `get_tableView` searches afresh and finds the table, while `tableView` keeps returning null
    // until `settableView` replaces the stored answer.
    EXPECT_EQ(RLAddition::tableView(loose), nullptr);
    table->addSubview(loose);
    EXPECT_EQ(RLAddition::get_tableView(loose), table);
    EXPECT_EQ(RLAddition::tableView(loose), nullptr);  // the first answer is kept
    RLAddition::settableView(loose, table);
    EXPECT_EQ(RLAddition::tableView(loose), table);
    // The cell does not keep its table alive.
    std::weak_ptr<ui::TableView> weakOther = other;
    // `theirs` keeps the cell alive while the table loses its last owner. The expired weak pointer
    // shows that the stored table is not owned, and the lookup then gives null instead of a
    // dangling table.
    theirs->removeFromSuperview();
    other.reset();
    EXPECT_TRUE(weakOther.expired());
    EXPECT_EQ(RLAddition::tableView(theirs), nullptr);
}

}  // namespace
