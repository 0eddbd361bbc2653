// The sliding tab bar: tabs side by side in a strip that scrolls the next
// tabs into view, a highlight sliding between them.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/RLSlideTabBar.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Records the reported selections and can veto one index. With refused empty, as it starts, it
// accepts every tab.
class TabLog : public RLTabBarDelegate {
public:
    bool tabBarShouldSelectIndex(RLTabBar&, int index) override { return !(refused && index == *refused); }
    void tabBarDidSelectIndex(RLTabBar&, int index) override { selected.push_back(index); }
    std::optional<int> refused;
    std::vector<int> selected;
};

// Ten tabs of 60 points are more than a strip of 320 can show: with the margins the content is 630
// wide, so the offset runs from 0 to 310.
class SlideTabBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        window->makeKeyAndVisible();
        bar->scrollView = ui::ScrollView::create({0, 0, 320, 36});
        bar->addSubview(bar->scrollView);
        for (int i = 0; i < 10; ++i) {
            auto tab = ui::Button::create({0, 0, 60, 36});  // placed by the bar
            tab->setTitle("Tab " + std::to_string(i), ui::ControlStateNormal);
            tab->setTitleColor(gfx::Color::white(), ui::ControlStateSelected);  // as the interface file does
            bar->scrollView->addSubview(tab);
        }
        window->addSubview(bar);
        // Must come after the tabs are in the strip: the bar isn't handed them directly, but takes
        // up and places what it finds there.
        bar->awakeFromNib();
        bar->setDelegate(log);
    }
    // What the strip shows, in its own coordinates.
    double leftEdge() const { return bar->scrollView->contentOffset().x; }
    double rightEdge() const { return leftEdge() + 320; }
    // Goes just past the animation's end, so that its closing step has run.
    void finishSlide() { rltest::advance(RLSlideTabBar::kSlideDuration + 0.01); }

    // Declared first, so it is set up before the window and the bar and outlives them.
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 320, 480});
    std::shared_ptr<RLSlideTabBar> bar = std::make_shared<RLSlideTabBar>(ui::Rect{0, 64, 320, 36});
    std::shared_ptr<TabLog> log = std::make_shared<TabLog>();
};

TEST_F(SlideTabBarTest, TabsSitSideBySideBetweenFifteenPointMargins) {
    ASSERT_EQ(bar->itemCount(), 10);
    EXPECT_EQ(bar->selectedIndex, -1);
    EXPECT_EQ(bar->items[0]->frame(), (ui::Rect{15, 0, 60, 36}));
    // The tenth tab starts at 555 and ends at 615, which leaves 15 points of the 630 for the right
    // margin.
    EXPECT_EQ(bar->items[9]->frame().x(), 15 + 9 * 60);
    EXPECT_EQ(bar->scrollView->contentSize(), (ui::Size{15 + 600 + 15, 36}));
    EXPECT_EQ(bar->items[0]->titleColorForState(ui::ControlStateNormal), gfx::RGB(153, 153, 153));
    EXPECT_NE(bar->items[0]->backgroundImageForState(ui::ControlStateSelected), nullptr);
}

TEST_F(SlideTabBarTest, MovingRightBringsTwoMoreTabsIntoViewAndTheEndsShowTheirMargins) {
    bar->switchToIndex(1);
    EXPECT_EQ(bar->selectionBgView(), nullptr) << "the first choice does not slide";
    EXPECT_TRUE(bar->items[1]->isSelected());

    // Moving right from 1 to 6 has to reveal tab 8, which spans 495 to 555. That takes an offset
    // of at least 235, and the checks read it before the slide has ended.
    bar->switchToIndex(6);
    EXPECT_EQ(bar->previousIndex, 1);
    const ui::Rect tab8 = bar->items[8]->frame();
    EXPECT_LE(leftEdge(), tab8.minX());
    EXPECT_GE(rightEdge(), tab8.maxX()) << "tab 8 comes into view";
    // The highlight slides from tab 1 to tab 6; the bar takes no touches meanwhile.
    ASSERT_NE(bar->selectionBgView(), nullptr);
    EXPECT_EQ(bar->selectionBgView()->superview(), bar->scrollView);
    EXPECT_EQ(bar->scrollView->subviews().front(), bar->selectionBgView()) << "behind the tabs";
    EXPECT_FALSE(bar->userInteractionEnabled);
    // Tab 6 gets its selected look when the highlight arrives, not before.
    EXPECT_FALSE(bar->items[6]->isSelected());
    finishSlide();
    EXPECT_EQ(bar->selectionBgView(), nullptr);
    EXPECT_TRUE(bar->userInteractionEnabled);
    EXPECT_TRUE(bar->items[6]->isSelected());
    EXPECT_FALSE(bar->items[1]->isSelected());

    bar->switchToIndex(0);
    finishSlide();
    EXPECT_EQ(leftEdge(), 0) << "the left margin shows";
    bar->switchToIndex(9);
    finishSlide();
    EXPECT_EQ(rightEdge(), bar->scrollView->contentSize().width) << "the right margin shows";

    bar->switchToIndex(9);
    EXPECT_EQ(bar->selectionBgView(), nullptr) << "the same tab never animates";
    // The second argument turns the animation off: the new tab is selected at once and touches
    // stay on.
    bar->switchToIndex(4, false);
    EXPECT_EQ(bar->selectionBgView(), nullptr);
    EXPECT_TRUE(bar->userInteractionEnabled);
    EXPECT_TRUE(bar->items[4]->isSelected());
}

TEST_F(SlideTabBarTest, ATapSelectsTellsTheDelegateAndTheSelectedTabDoesNothing) {
    ui::sim::tap(bar->items[2]);
    EXPECT_EQ(log->selected, std::vector<int>{2});
    EXPECT_EQ(bar->selectedIndex, 2);
    ui::sim::tap(bar->items[2]);
    EXPECT_EQ(log->selected, std::vector<int>{2});
    // A veto has to leave no trace: tab 2 stays selected, nothing is logged and the pressed look
    // of tab 3 is cleared.
    log->refused = 3;
    ui::sim::tap(bar->items[3]);
    EXPECT_EQ(bar->selectedIndex, 2);
    EXPECT_FALSE(bar->items[3]->isHighlighted());
    ASSERT_TRUE(ui::sim::tap(bar->items[4]));
    finishSlide();
    EXPECT_EQ(log->selected, (std::vector<int>{2, 4}));
    bar->onSelectedItemAtIndex(40);  // no such tab
    EXPECT_EQ(bar->selectedIndex, 4);
}

TEST_F(SlideTabBarTest, RemovingATabClosesTheGap) {
    // Holding the tab here keeps it alive after the bar lets go, for the superview check and the
    // second removal.
    auto third = bar->items[2];
    bar->removeItem(third);
    EXPECT_EQ(bar->itemCount(), 9);
    EXPECT_EQ(third->superview(), nullptr);
    // The old tab 3 moves up into slot 2, from 195 to 135.
    EXPECT_EQ(bar->items[2]->frame().x(), 15 + 2 * 60);
    EXPECT_EQ(bar->scrollView->contentSize().width, 15 + 540 + 15);
    bar->removeItem(third);  // not a tab any more: nothing
    EXPECT_EQ(bar->itemCount(), 9);
}

TEST_F(SlideTabBarTest, ABarWithoutTabsOrWithoutItsPictureStillSwitches) {
    auto empty = std::make_shared<RLSlideTabBar>(ui::Rect{0, 0, 0, 0});
    empty->scrollView = ui::ScrollView::create({0, 0, 0, 0});
    empty->addSubview(empty->scrollView);
    empty->awakeFromNib();
    EXPECT_EQ(empty->itemCount(), 0);
    EXPECT_EQ(empty->scrollView->contentSize().width, 30) << "only the two margins";
    // With no tabs no index is valid, not even 0. The run of switches also checks that an earlier
    // one leaves no state behind that would start a slide.
    for (int index : {0, 3, -1, 0}) empty->switchToIndex(index);
    empty->removeItem(nullptr);
    EXPECT_EQ(empty->selectionBgView(), nullptr);
    EXPECT_TRUE(empty->userInteractionEnabled);

    // A bundle without the pill picture: the highlight slides without one.
    std::filesystem::create_directories(home.root() / "empty-bundle");
    core::Bundle::setRoot(home.root() / "empty-bundle");
    EXPECT_EQ(RLSlideTabBar::highlightImage(), nullptr);
    // Run again so that the bar's setup meets the bundle without the picture.
    bar->awakeFromNib();
    // The first switch doesn't slide, so it takes a second one to get a highlight.
    bar->switchToIndex(1);
    bar->switchToIndex(7);
    ASSERT_NE(bar->selectionBgView(), nullptr);
    finishSlide();
    EXPECT_TRUE(bar->items[7]->isSelected());
}

TEST_F(SlideTabBarTest, TheStripDrawsTheSelectedTabOnItsPill) {
    bar->setBackgroundColor(gfx::Color::white());
    bar->switchToIndex(2);
    finishSlide();
    // What the picture shows: tab 2 alone selected, on its pill, and the
    // tabs side by side without overlapping.
    for (int i = 0; i < bar->itemCount(); ++i) {
        const auto& tab = bar->items[size_t(i)];
        EXPECT_EQ(tab->isSelected(), i == 2) << i;
        EXPECT_EQ(tab->titleForState(ui::ControlStateNormal), std::optional<std::string>("Tab " + std::to_string(i)));
        if (i > 0) {
            EXPECT_EQ(tab->frame().minX(), bar->items[size_t(i - 1)]->frame().maxX());
        }
    }
    // currentBackgroundImage follows the tab's state, so the pill shows on the selected tab and
    // not on its neighbour.
    EXPECT_NE(bar->items[2]->currentBackgroundImage(), nullptr);
    EXPECT_EQ(bar->items[3]->currentBackgroundImage(), nullptr);
    EXPECT_FALSE(ui::renderToImage(bar, 2).empty());
    // With this variable set to a directory, the picture is also written there to be looked at;
    // otherwise the test ends with the render in memory.
    if (const char* dir = std::getenv("RL_WIDGETS_PNG_DIR")) {
        EXPECT_TRUE(ui::renderToPng(bar, std::string(dir) + "/slide_tab_bar.png", 2).ok());
    }
}

}  // namespace
