// The horizontal pager and the slider's page container.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/widgets/RLHorizontalScrollView.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// ---- Horizontal pager ----

class PageLog : public RLHorizontalScrollViewDelegate {
public:
    // Keeps every call in order and drops no repeats, so the tests can compare whole sequences.
    void didAppearPage(int page) override { appeared.push_back(page); }
    void didScrollToPage(int page) override { settled.push_back(page); }
    std::vector<int> appeared;
    std::vector<int> settled;
};

class HorizontalPagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The delegate goes in before the pages, so whatever setPageViews reports also lands in
        // the log. Tests that compare appeared therefore clear it first.
        pager->horizontalSVDelegate = log;
        std::vector<std::shared_ptr<ui::View>> pages;
        for (int i = 0; i < 3; ++i) pages.push_back(ui::View::create());
        pager->setPageViews(pages);
    }
    // Members are built in this order, so the temporary home exists before the pager and is
    // destroyed after it.
    rltest::TempHome home;
    std::shared_ptr<RLHorizontalScrollView> pager = RLHorizontalScrollView::create({0, 0, 320, 200});
    std::shared_ptr<PageLog> log = std::make_shared<PageLog>();
};

TEST_F(HorizontalPagerTest, PagesLieSideBySideOnePerWidth) {
    // Three pages of 320 make 960; page i starts at i * 320, which puts the last one at 640.
    EXPECT_EQ(pager->sv()->contentSize(), (ui::Size{960, 200}));
    EXPECT_TRUE(pager->sv()->pagingEnabled);
    EXPECT_FALSE(pager->sv()->bounces);
    ASSERT_EQ(pager->pageViews().size(), 3u);
    EXPECT_EQ(pager->pageViews()[2]->frame(), (ui::Rect{640, 0, 320, 200}));
    EXPECT_EQ(pager->pageViews()[2]->superview(), pager->sv());
    EXPECT_FALSE(RLHorizontalScrollView::createFromNib({0, 0, 100, 100})->sv()->showsHorizontalScrollIndicator);

    // Only the height changes. After the layout pass the scroll view, the pages and the content
    // size must all follow it, while the width stays 3 * 320.
    pager->setFrame({0, 0, 320, 150});
    pager->layoutIfNeeded();
    EXPECT_EQ(pager->sv()->frame(), (ui::Rect{0, 0, 320, 150}));
    EXPECT_EQ(pager->pageViews()[1]->frame().height(), 150);
    EXPECT_EQ(pager->sv()->contentSize(), (ui::Size{960, 150}));
}

TEST_F(HorizontalPagerTest, AnExactMultipleReportsOnePageAndInBetweenBothNeighbours) {
    struct OffsetCase {
        double x;
        std::vector<int> pages;
    };
    // 400 / 320 is 1.25, so pages 1 and 2 are both partly in view. At -40 page 0 comes first and
    // then -1: page numbers are not limited to the pages that exist, so a delegate must expect -1.
    for (const OffsetCase& c : {OffsetCase{320, {1}}, OffsetCase{640, {2}}, OffsetCase{400, {1, 2}}, OffsetCase{0, {0}},
                                OffsetCase{-40, {0, -1}}}) {
        SCOPED_TRACE(c.x);
        log->appeared.clear();
        pager->sv()->setContentOffset({c.x, 0});
        EXPECT_EQ(log->appeared, c.pages);
    }
    pager->sv()->setContentOffset({640, 0});
    EXPECT_EQ(pager->pageIndex(), 2);
    // A drag that ends without deceleration settles at once and reports 2. One that goes on
    // decelerating reports nothing until the deceleration ends, hence two entries for three calls.
    pager->scrollViewDidEndDragging(*pager->sv(), false);
    pager->scrollViewDidEndDragging(*pager->sv(), true);  // still moving: later
    pager->scrollViewDidEndDecelerating(*pager->sv());
    EXPECT_EQ(log->settled, (std::vector<int>{2, 2}));
    pager->scrollToPage(1);
    EXPECT_EQ(pager->sv()->contentOffset().x, 320);
}

TEST_F(HorizontalPagerTest, WithoutWidthThereAreNoPages) {
    // With a width of 0 an offset of 100 has no page number, since offset / width would divide by
    // zero. Callbacks must stay silent and pageIndex falls back to 0.
    pager->setFrame({0, 0, 0, 200});
    pager->layoutIfNeeded();
    log->appeared.clear();
    pager->sv()->setContentOffset({100, 0});
    pager->scrollViewDidEndDecelerating(*pager->sv());
    EXPECT_TRUE(log->appeared.empty());
    EXPECT_TRUE(log->settled.empty());
    EXPECT_EQ(pager->pageIndex(), 0);
    pager->setPageViews({});
    EXPECT_EQ(pager->sv()->contentSize().width, 0);
}

// ---- The slider's page container ----

TEST(SlideContainer, APageScreenFillsTheContainerAndTheOldOneLeaves) {
    rltest::TempHome home;
    auto container = RLSlideContainerView::create({0, 0, 320, 400});
    auto first = ui::ViewController::create();
    container->setViewController(first);
    EXPECT_EQ(first->view()->superview(), container);
    EXPECT_EQ(first->view()->frame(), (ui::Rect{0, 0, 320, 400}));
    EXPECT_EQ(first->parentViewController(), nullptr) << "an empty container has no parent to give";

    auto parent = ui::ViewController::create();
    // The container reads the parent from the screen it replaces. It has to do so before the old
    // screen leaves, because afterwards that screen's parent is null.
    parent->addChildViewController(first);
    auto second = ui::ViewController::create();
    container->setViewController(second);
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(first->parentViewController(), nullptr);
    EXPECT_EQ(second->parentViewController(), parent) << "the old screen's parent takes the new one";
    EXPECT_EQ(container->viewController(), second);
    // Null empties the container: the old view is taken out and nothing replaces it.
    container->setViewController(nullptr);
    EXPECT_EQ(second->view()->superview(), nullptr);
    EXPECT_EQ(container->viewController(), nullptr);
}

}  // namespace
