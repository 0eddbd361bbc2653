// The paging footer of the newer lists, the load-more row of the older ones
// and the table that carries a refresh header and a load-more row.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/widgets/OstraMoreCell.h"
#include "app/widgets/RLPaginator.h"
#include "app/widgets/RLRefreshTableView.h"
#include "platform/core/Settings.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Rows of 44 points; counts the pages it is asked for.
class PagedRows : public ui::TableViewDataSource, public RLPaginatorDelegate, public OstraMoreCellDelegate {
public:
    int numberOfRowsInSection(ui::TableView&, int) override { return rows; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
        // When a load-more row is set, it takes the place of the last row and the same cell object
        // is returned each time. Without one, all rows are ordinary cells.
        if (moreCell && p.row == rows - 1) return moreCell;
        auto cell = table.dequeueReusableCellWithIdentifier("row", p);
        cell->textLabel()->setText("Row " + std::to_string(p.row));
        return cell;
    }
    // Both kinds of footer count into the same field, so a test that uses one of them must not
    // trigger the other.
    void paginatorTriggeredLoadNext() override { ++pagesAsked; }
    void moreCellDidTriggerLoadMore() override { ++pagesAsked; }

    int rows = 20;
    int pagesAsked = 0;
    std::shared_ptr<OstraMoreCell> moreCell;
};

// A table of 480 points over 20 rows of 44, which makes 880 points of content, so it scrolls even
// without a footer. The members are built before SetUp runs, with the temporary home first.
class FooterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests compare the English texts of the footers, so the language is fixed before any
        // footer is created.
        core::setPreferredLanguages({"en"});
        table->registerClass<ui::TableViewCell>("row");
        table->setDataSource(rows);
        window->addSubview(table);
        window->makeKeyAndVisible();
    }
    // A paginator under the table, shown.
    std::shared_ptr<RLPaginator> footer() {
        auto paginator = RLPaginator::create();
        paginator->tableView = table;
        paginator->delegate = rows;
        // The table and the delegate are connected first, because this call is what puts the
        // footer under the table. The layout pass after it brings the content size up to date, so
        // that the end of the list is right for the drags.
        paginator->setHasMorePage(true);
        table->layoutIfNeeded();
        return paginator;
    }
    // The finger drags the list `beyond` points past its end and lets go.
    void dragPastEnd(ui::ScrollView& list, double beyond) {
        // Every drag starts from the resting end, so the distance is counted from there and not
        // from wherever the last test step left the list. Letting the list settle afterwards
        // finishes the bounce.
        list.setContentOffset(list.maximumContentOffset());
        list.drag({0, -beyond});
        list.finishDecelerating();
    }

    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 320, 480});
    std::shared_ptr<ui::TableView> table = ui::TableView::create({0, 0, 320, 480});
    std::shared_ptr<PagedRows> rows = std::make_shared<PagedRows>();
};

// Reports the footer's look during the drag and at its end.
class FooterWatcher : public ui::TableViewDelegate {
public:
    void scrollViewDidScroll(ui::ScrollView& s) override {
        // The paginator sees the scroll before its state is read, since this call is what updates
        // the state.
        paginator->didScroll(s);
        // The state is kept only while the finger is down. The bounce after the release scrolls
        // back through the threshold and would otherwise overwrite it.
        if (s.isDragging()) promptedWhileDragging = paginator->isPrompting();
    }
    void scrollViewDidEndDragging(ui::ScrollView& s, bool) override { paginator->didEndDragging(s); }
    std::shared_ptr<RLPaginator> paginator;
    bool promptedWhileDragging = false;
};

// A fresh paginator has its outlets connected but reports no further page, so it stays out of
// sight until a list turns it on.
TEST_F(FooterTest, ThePaginatorComesFromItsNibIdleAndHidden) {
    auto paginator = RLPaginator::create();
    ASSERT_NE(paginator, nullptr);
    EXPECT_EQ(paginator->frame().height(), RLPaginator::kHeight);
    ASSERT_NE(paginator->label, nullptr);
    ASSERT_NE(paginator->indicator, nullptr);
    ASSERT_NE(paginator->arrowView, nullptr);
    EXPECT_EQ(paginator->label->text(), "Pull up for more");
    EXPECT_FALSE(paginator->hasMorePage());
    EXPECT_NE(paginator->arrowView->layer()->contents, nullptr);
    // The transform's first entry is the horizontal scale: the spinner is drawn at 70 percent of
    // its size.
    EXPECT_DOUBLE_EQ(paginator->indicator->transform().a, 0.7);
}

// The threshold of 15 points is inclusive: 14.9 neither prompts nor loads, 15.0 does both.
// Prompting is seen during the drag, while the page is asked for at the release.
TEST_F(FooterTest, FifteenPointsPromptAndLoadAtTheEndOfTheDragAndJustLessDoesNeither) {
    struct Case {
        double beyond;
        bool prompted;
        int pages;
    };
    for (const Case& c : {Case{14.9, false, 0}, Case{15.0, true, 1}, Case{40, true, 1}}) {
        SCOPED_TRACE(c.beyond);
        auto paginator = footer();
        auto watcher = std::make_shared<FooterWatcher>();
        watcher->paginator = paginator;
        table->setDelegate(watcher);
        // The counter is shared by the cases, so it starts at 0 for each one.
        rows->pagesAsked = 0;
        dragPastEnd(*table, c.beyond);
        EXPECT_EQ(watcher->promptedWhileDragging, c.prompted);
        EXPECT_EQ(rows->pagesAsked, c.pages);
        EXPECT_EQ(paginator->isLoading(), c.pages > 0);
        // Text, arrow and spinner change together with the loading state, so any of them out of
        // step shows up here.
        EXPECT_EQ(paginator->label->text(), c.pages ? "Loading..." : "Pull up for more");
        EXPECT_EQ(paginator->arrowView->layer()->hidden, c.pages > 0);
        EXPECT_EQ(paginator->indicator->isAnimating(), c.pages > 0);
        // This takes the footer off the table, so the next case starts without it.
        paginator->setHasMorePage(false);
    }
}

// The first release starts loading, and the second one is ignored until endLoading is called. Only
// then does a third drag ask for another page, which makes two in all.
TEST_F(FooterTest, ASecondReleaseWhileLoadingAsksOnce) {
    auto paginator = footer();
    auto watcher = std::make_shared<FooterWatcher>();
    watcher->paginator = paginator;
    table->setDelegate(watcher);
    dragPastEnd(*table, 30);
    dragPastEnd(*table, 30);
    EXPECT_EQ(rows->pagesAsked, 1);
    paginator->endLoading();
    EXPECT_EQ(paginator->label->text(), "Pull up for more");
    EXPECT_FALSE(paginator->arrowView->layer()->hidden);
    // The arrow was turned while prompting, so ending the load has to turn it back as well as show
    // it.
    EXPECT_TRUE(paginator->arrowView->layer()->transform.isIdentity());
    dragPastEnd(*table, 30);
    EXPECT_EQ(rows->pagesAsked, 2);
}

TEST_F(FooterTest, PromptingTurnsTheArrowOnceAndAShortDragTurnsItBack) {
    auto paginator = footer();
    table->setContentOffset(table->maximumContentOffset());
    const ui::Point end = table->contentOffset();
    // No watcher is attached here, so the offset is set directly and the paginator is told by
    // hand. 20 points past the end is over the threshold of 15, and 5 is under it.
    table->setContentOffset({0, end.y + 20});
    paginator->didScroll(*table);
    EXPECT_TRUE(paginator->isPrompting());
    EXPECT_FALSE(paginator->arrowView->layer()->transform.isIdentity());
    EXPECT_EQ(paginator->label->textColor, gfx::RGB(74, 189, 204));
    table->setContentOffset({0, end.y + 5});
    paginator->didScroll(*table);
    EXPECT_FALSE(paginator->isPrompting());
    EXPECT_TRUE(paginator->arrowView->layer()->transform.isIdentity());
    EXPECT_EQ(paginator->label->textColor, gfx::RGB(92, 92, 92));
}

TEST_F(FooterTest, AHiddenFooterIgnoresDragsAndAMissingDelegateOnlyShowsLoading) {
    auto paginator = footer();
    paginator->setHasMorePage(false);
    EXPECT_EQ(paginator->superview(), nullptr);
    // With the footer gone the content is 880 points and the resting end is 400. An offset of 880
    // is therefore 480 past the end, far over the threshold, and still nothing may load.
    table->setContentOffset({0, table->contentSize().height});
    paginator->didEndDragging(*table);
    EXPECT_FALSE(paginator->isLoading());

    paginator->setHasMorePage(true);
    paginator->delegate.reset();
    // With nobody to ask, the footer still enters its loading state; the missing delegate only
    // means that no page is requested.
    paginator->beginLoading();
    EXPECT_TRUE(paginator->isLoading());
    EXPECT_EQ(rows->pagesAsked, 0);
}

// A table that pulls its offset back inside the content whenever the
// content size changes, as a system table does when its footer goes.
class ClampingTable : public ui::TableView {
public:
    using ui::TableView::TableView;
    void setContentSize(ui::Size size) override {
        // The base class goes first, because the limits read next depend on the new size.
        ui::TableView::setContentSize(size);
        const double top = minimumContentOffset().y, bottom = maximumContentOffset().y;
        // Content shorter than the table can put the lower limit above the upper one, which
        // std::clamp does not allow. Taking the larger of the two keeps the range valid.
        setContentOffset({0, std::clamp(contentOffset().y, top, std::max(top, bottom))});
    }
};

// Hiding and showing the footer changes the content height, but the offset must not move. An
// offset of 300 is below the resting end of 400 that remains without the footer, so no clamping is
// involved in this first half.
TEST_F(FooterTest, TheTableKeepsItsOffsetAcrossTheFooterSwap) {
    auto paginator = footer();
    EXPECT_EQ(table->tableFooterView(), paginator);
    EXPECT_EQ(table->contentSize().height, 20 * 44 + RLPaginator::kHeight);
    table->setContentOffset({0, 300});
    paginator->setHasMorePage(false);
    // The check is only that the paginator is no longer the table's footer; another view may stand
    // in its place.
    EXPECT_NE(table->tableFooterView(), paginator);
    EXPECT_EQ(table->contentSize().height, 20 * 44);
    EXPECT_EQ(table->contentOffset().y, 300);
    paginator->setHasMorePage(true);
    EXPECT_EQ(table->tableFooterView(), paginator);
    EXPECT_EQ(table->contentOffset().y, 300);

    // At the very end the footer's going would pull the list up by its
    // height; the paginator puts the offset back, so the rows stay put.
    auto clamping = std::make_shared<ClampingTable>(ui::Rect{0, 0, 320, 480});
    clamping->registerClass<ui::TableViewCell>("row");
    clamping->setDataSource(rows);
    window->addSubview(clamping);
    clamping->layoutIfNeeded();
    auto own = RLPaginator::create();
    own->tableView = clamping;
    own->setHasMorePage(true);
    // This end is 400 plus the footer's height. Without the footer the table would pull the offset
    // back to 400, so finding the old value again means the paginator has restored it after the
    // size change.
    const double end = clamping->maximumContentOffset().y;
    clamping->setContentOffset({0, end});
    own->setHasMorePage(false);
    EXPECT_EQ(clamping->contentOffset().y, end);
    own->setHasMorePage(true);
    EXPECT_EQ(clamping->contentOffset().y, end);
}

TEST_F(FooterTest, UnderAGridTheFooterAddsItsHeightToTheInsetAndGivesItBack) {
    auto grid = ui::CollectionView::create({0, 0, 320, 480}, std::make_shared<ui::CollectionViewFlowLayout>());
    // The grid starts with a bottom inset of its own, so the test can tell adding to the inset
    // from replacing it.
    grid->setContentInset({0, 0, 10, 0});
    grid->setContentSize({320, 900});
    auto paginator = RLPaginator::create();
    paginator->collectionView = grid;
    paginator->setHasMorePage(true);
    EXPECT_EQ(paginator->superview(), grid);
    EXPECT_EQ(grid->contentInset().bottom, 10 + RLPaginator::kHeight);
    // The frame is read only after the queued work has run. The footer then sits directly below
    // the content, across the full width.
    paginator->layoutUI();
    rltest::drain();
    EXPECT_EQ(paginator->frame(), (ui::Rect{0, grid->contentSize().height, 320, RLPaginator::kHeight}));
    paginator->setHasMorePage(true);  // unchanged: nothing more
    // Adding the height on each call would leave the inset at 10 plus twice the footer's height.
    EXPECT_EQ(grid->contentInset().bottom, 10 + RLPaginator::kHeight);
    paginator->setHasMorePage(false);
    EXPECT_EQ(paginator->superview(), nullptr);
    // Only the footer's own share is taken away, so the grid keeps its 10 points.
    EXPECT_EQ(grid->contentInset().bottom, 10);

    // A footer cell brings a paginator that fills it.
    auto cell = RLCollectionReusableFooterView::create({0, 0, 320, RLPaginator::kHeight});
    // The cell refers to its paginator weakly; being a subview of the cell is what ties the
    // paginator to it.
    ASSERT_NE(cell->paginator.lock(), nullptr);
    EXPECT_EQ(cell->paginator.lock()->superview(), cell);
}

TEST_F(FooterTest, TheMoreRowPromptsAtSevenAndAHalfPointsAndLoadsOnce) {
    EXPECT_EQ(OstraMoreCell::height(), 40);
    rows->moreCell = OstraMoreCell::create();
    rows->moreCell->delegate = rows;
    EXPECT_EQ(rows->moreCell->label()->text(), "Pull up for more");
    table->reloadData();
    table->layoutIfNeeded();
    struct Case {
        double beyond;
        bool prompted;
    };
    for (const Case& c : {Case{7.4, false}, Case{7.5, true}}) {
        SCOPED_TRACE(c.beyond);
        // The distance is measured from the point where the last row meets the table's lower edge,
        // which is the content height minus the table's height.
        table->setContentOffset({0, table->contentSize().height - table->frame().height() + c.beyond});
        rows->moreCell->didScroll(*table);
        EXPECT_EQ(rows->moreCell->label()->textColor == gfx::RGB(74, 189, 204), c.prompted);
        EXPECT_EQ(rows->moreCell->arrowImg()->transform.isIdentity(), !c.prompted);
        rows->moreCell->didEndDragging(*table);
        // The counter is not reset between the cases: it is still 0 after the first and reaches 1
        // with the second.
        EXPECT_EQ(rows->pagesAsked, c.prompted ? 1 : 0);
    }
    EXPECT_TRUE(rows->moreCell->isLoading());
    EXPECT_EQ(rows->moreCell->label()->text(), "Loading...");
    rows->moreCell->click();
    EXPECT_EQ(rows->pagesAsked, 1) << "a click while loading does nothing";

    // The bottom inset is not subtracted: a list resting at the end of a
    // 50-point inset is already 50 points past its rows and prompts.
    rows->moreCell->stopLoading();
    table->setContentInset({0, 0, 50, 0});
    table->setContentOffset(table->maximumContentOffset());
    rows->moreCell->didScroll(*table);
    EXPECT_EQ(rows->moreCell->label()->textColor, gfx::RGB(74, 189, 204));
    table->setContentInset({});
    table->setContentOffset(table->maximumContentOffset());
    rows->moreCell->didScroll(*table);
    EXPECT_EQ(rows->moreCell->label()->textColor, gfx::RGB(92, 92, 92)) << "without the inset: at rest";
    // A changed text is picked up when the row next goes back to idle, which is why stopLoading
    // follows although nothing is loading.
    rows->moreCell->labelText = "More trips";
    rows->moreCell->stopLoading();
    EXPECT_EQ(rows->moreCell->label()->text(), "More trips");
    EXPECT_FALSE(rows->moreCell->arrowImg()->hidden);
}

// The arrow, and the spinner while loading, stand left of the row's centred
// text in either language, however long the text is.
TEST_F(FooterTest, TheMoreRowsArrowAndSpinnerStayLeftOfItsText) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // The row is created after the language is set, so that its text comes out in that
        // language.
        core::setPreferredLanguages({language});
        // Three rows of 44 points fit in the 480 of the table, so the last row is on screen and
        // gets laid out without scrolling.
        rows->rows = 3;  // the row in sight
        rows->moreCell = OstraMoreCell::create();
        rows->moreCell->delegate = rows;
        table->reloadData();
        table->layoutIfNeeded();
        auto& cell = *rows->moreCell;
        ASSERT_TRUE(cell.window());
        // The label's frame can be wider than its text, so the text's left edge is worked out from
        // the centre. A text 80 points wide centred at 160 would start at 120. The label is read
        // on each call because its text changes once loading starts.
        const auto textLeft = [&cell] {
            const auto& label = *cell.label();
            const double width = gfx::TextMeasurer::current().lineWidth(label.text(), *label.font());
            return label.frame().midX() - width / 2;
        };
        EXPECT_LE(cell.arrowImg()->frame().maxX(), textLeft()) << cell.label()->text();
        EXPECT_GE(cell.arrowImg()->frame().x(), 0);
        // The click puts the row into its loading state, which swaps the arrow for the spinner and
        // the text for the loading one, so the layout is run again before measuring.
        cell.click();
        cell.layoutIfNeeded();
        EXPECT_LE(cell.indicator()->frame().maxX(), textLeft()) << cell.label()->text();
        cell.stopLoading();
    }
}

// Owner of a refresh table: counts what it is asked.
class RefreshOwner : public RLRefreshTableViewDelegate {
public:
    // The owner only counts and never reports back, so the test itself decides when a refresh or a
    // load finishes.
    void refreshTable(RLRefreshTableView&) override { ++refreshes; }
    void loadMoreDataTable(RLRefreshTableView&) override { ++loads; }
    int refreshes = 0;
    int loads = 0;
};

// Passing true forces a refresh, while false refreshes only once the expiry date has passed. Both
// need a header, and neither starts anything while a refresh is running.
TEST_F(FooterTest, TheRefreshTableRefreshesOnDemandOrWhenExpiredNeverWhileLoading) {
    auto list = RLRefreshTableView::create({0, 0, 320, 480});
    auto owner = std::make_shared<RefreshOwner>();
    list->refreshTableViewDelegate = owner;
    list->refresh(true);
    EXPECT_EQ(owner->refreshes, 0) << "no header, nothing to refresh with";

    list->setupUIWithRefreshHeader(true, true);
    ASSERT_NE(list->refreshHeader(), nullptr);
    ASSERT_NE(list->moreCell(), nullptr);
    // The header is as tall as the table and ends where the content begins, so it stays out of
    // sight until the list is pulled down.
    EXPECT_EQ(list->refreshHeader()->frame(), (ui::Rect{0, -480, 320, 480}));
    EXPECT_EQ(list->refreshHeader()->lastUpdatedLabel()->text(), "Not updated yet");

    list->refresh(false);
    EXPECT_EQ(owner->refreshes, 0) << "no expiry date";
    list->expireDate = core::Date(core::Date::now().timeIntervalSince1970() + 60);
    list->refresh(false);
    EXPECT_EQ(owner->refreshes, 0) << "not expired yet";
    list->expireDate = core::Date(core::Date::now().timeIntervalSince1970() - 1);
    list->refresh(false);
    EXPECT_EQ(owner->refreshes, 1);
    EXPECT_TRUE(list->loading);
    // A refresh started from code moves the list to this offset itself, as no finger has pulled
    // the header into view.
    EXPECT_EQ(list->contentOffset().y, RLRefreshTableView::kManualRefreshOffset);
    EXPECT_EQ(list->refreshHeader()->state(), PULRefreshState::Loading);
    list->refresh(true);
    EXPECT_EQ(owner->refreshes, 1) << "never while loading";

    list->refreshFinish(RLRefreshResult::NoData);
    EXPECT_FALSE(list->loading);
    // Finishing without data ends the loading state but leaves the update date unset, so the
    // header cannot claim an update that did not happen.
    EXPECT_FALSE(list->lastUpdateDate.has_value()) << "a failed refresh is no update";
    list->refresh(true);
    list->refreshFinish();
    ASSERT_TRUE(list->lastUpdateDate.has_value());
    EXPECT_EQ(list->refreshHeader()->state(), PULRefreshState::Normal);
    // Only the start of the text is compared, since the date that follows changes with every run.
    EXPECT_EQ(list->refreshHeader()->lastUpdatedLabel()->text().rfind("Last updated: ", 0), 0u);

    // A click on the row reaches the owner through the table, and loadMoreFinish puts the row back
    // to idle.
    list->moreCell()->click();
    EXPECT_EQ(owner->loads, 1);
    list->loadMoreFinish();
    EXPECT_FALSE(list->moreCell()->isLoading());

    // Switching both off treats them differently: the header object remains but leaves the table,
    // while the load-more row is dropped altogether.
    list->setupUIWithRefreshHeader(false, false);
    EXPECT_EQ(list->refreshHeader()->superview(), nullptr);
    EXPECT_EQ(list->moreCell(), nullptr);
}

}  // namespace
