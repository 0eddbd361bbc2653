/*
 * Checks a tab bar controller with three tabs, the third wrapped in a navigation controller, when
 * tabs are chosen from code, tapped or replaced. The tab scenes write their loading and appearance
 * events to one shared log, which SetUp clears once the first tab is on screen, so a test sees
 * only what it caused. A delegate that can refuse one tab records what it was asked and told; taps
 * go through it, while selecting from code does not.
 */
#include <gtest/gtest.h>

#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/ControllerLog.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using uitest::Log;
using uitest::LoggingController;

namespace {

class Gatekeeper : public ui::TabBarControllerDelegate {
public:
    bool tabBarControllerShouldSelectViewController(ui::TabBarController&, const ui::ViewControllerPtr& vc) override {
        asked.push_back(vc);
        // While refused is null, every real tab is allowed.
        return vc != refused;
    }
    void tabBarControllerDidSelectViewController(ui::TabBarController&, const ui::ViewControllerPtr& vc) override {
        selected.push_back(vc);
    }
    ui::ViewControllerPtr refused;
    // A refused tap shows in asked only; an accepted one shows in both lists.
    std::vector<ui::ViewControllerPtr> asked, selected;
};

class TabBarControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Screen::mainScreen().usePhone();
        window = ui::Window::create();
        for (auto name : {"T0", "T1", "T2"}) {
            auto vc = LoggingController::make(name, log);
            vc->setTitle(name);
            tabs_.push_back(vc);
        }
        // The third tab is the navigation controller and T2 is its root, so selection and delegate
        // calls name nav and not T2.
        nav = ui::NavigationController::create(tabs_[2]);
        tab->setViewControllers({tabs_[0], tabs_[1], nav});
        tab->delegate = gate;
        window->setRootViewController(tab);
        window->makeKeyAndVisible();
        // Drops the events of the first tab's appearance during setup.
        log->clear();
    }
    rltest::TempHome home;
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::vector<std::shared_ptr<LoggingController>> tabs_;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::TabBarController> tab = ui::TabBarController::create();
    std::shared_ptr<Gatekeeper> gate = std::make_shared<Gatekeeper>();
    std::shared_ptr<ui::Window> window;
};

}  // namespace

TEST_F(TabBarControllerTest, OnlyTheSelectedTabAppearsAndSwitchingSwapsThem) {
    EXPECT_EQ(tab->selectedIndex(), 0);
    EXPECT_TRUE(tabs_[0]->isVisible());
    // A tab's view is loaded on first selection, not when the tabs are set.
    EXPECT_FALSE(tabs_[1]->isViewLoaded());
    tab->setSelectedIndex(1);
    // The two transitions interleave: both will-events come before either did-event, and the new
    // view loads before the old tab is told anything.
    EXPECT_EQ(*log, (Log{"T1 load", "T0 willDisappear", "T1 willAppear", "T0 didDisappear", "T1 didAppear"}));
    // The screen is 568 points high and the bar takes 49, which leaves 519 for the tab.
    EXPECT_EQ(tabs_[1]->view()->frame(), ui::Rect(0, 0, 320, 519));
    EXPECT_EQ(tabs_[0]->view()->superview(), nullptr);
    EXPECT_EQ(tab->tabBar()->selectedItem(), tabs_[1]->tabBarItem());
    // Selecting from code does not ask the delegate.
    EXPECT_TRUE(gate->asked.empty());
}

TEST_F(TabBarControllerTest, BadIndicesAndStrangersAreIgnored) {
    // Valid indices are 0 to 2, so -1 and 3 lie just outside on either side.
    for (int bad : {-1, 3, 1000}) {
        tab->setSelectedIndex(bad);
        EXPECT_EQ(tab->selectedIndex(), 0) << bad;
    }
    tab->setSelectedViewController(LoggingController::make("X", log));
    EXPECT_EQ(tab->selectedIndex(), 0);
    EXPECT_FALSE(tab->tapTab(7));
    EXPECT_FALSE(tab->tabBar()->tapItem(7));
    // An ignored request must cause no loading and no appearance events, not just leave the index
    // alone.
    EXPECT_TRUE(log->empty());
}

TEST_F(TabBarControllerTest, TapsAskTheDelegateAndATapOnTheSelectedNavigationTabPopsToRoot) {
    gate->refused = tabs_[1];
    ASSERT_TRUE(ui::sim::tap(tab->tabBar()->viewForItemAtIndex(1)));
    EXPECT_EQ(tab->selectedIndex(), 0);
    EXPECT_EQ(gate->asked, (std::vector<ui::ViewControllerPtr>{tabs_[1]}));
    EXPECT_TRUE(gate->selected.empty());

    ASSERT_TRUE(ui::sim::tap(tab->tabBar()->viewForItemAtIndex(2)));
    EXPECT_EQ(tab->selectedViewController(), nav);
    EXPECT_EQ(gate->selected, (std::vector<ui::ViewControllerPtr>{nav}));
    // Makes the stack two deep, so that the next tap on the already selected tab has something to
    // pop.
    nav->pushViewController(LoggingController::make("P", log), false);
    ui::sim::tap(tab->tabBar()->viewForItemAtIndex(2));
    // Gives the pop time to finish before the stack is counted.
    rltest::advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // A disabled item does not answer.
    tabs_[1]->tabBarItem()->enabled = false;
    // With the delegate's refusal lifted, only the disabled item can be what stops the tap.
    gate->refused = nullptr;
    ui::sim::tap(tab->tabBar()->viewForItemAtIndex(1));
    EXPECT_EQ(tab->selectedViewController(), nav);
}

TEST_F(TabBarControllerTest, ReplacingTheTabsKeepsTheSelectionWhenItStays) {
    tab->setSelectedIndex(1);
    log->clear();
    tab->setViewControllers({tabs_[1], tabs_[0]});
    // The selection follows the controller, not the number: T1 moves from index 1 to index 0 and
    // stays selected, without any appearance events.
    EXPECT_EQ(tab->selectedIndex(), 0);
    EXPECT_EQ(tab->selectedViewController(), tabs_[1]);
    EXPECT_TRUE(uitest::appearances(*log).empty());
    // A tab left out of the new list is released as a child.
    EXPECT_EQ(nav->parentViewController(), nullptr);
    EXPECT_EQ(tab->tabBar()->items().size(), 2u);
    // Dropping the selected tab selects the first one left.
    tab->setViewControllers({tabs_[0]});
    EXPECT_EQ(tab->selectedViewController(), tabs_[0]);
    // Unlike a switch between tabs, the removed tab finishes disappearing before the next one
    // begins to appear.
    EXPECT_EQ(uitest::appearances(*log),
              (Log{"T1 willDisappear", "T1 didDisappear", "T0 willAppear", "T0 didAppear"}));
    tab->setViewControllers({});
    // With no tabs the index is -1 and the selected controller is null.
    EXPECT_EQ(tab->selectedIndex(), -1);
    EXPECT_EQ(tab->selectedViewController(), nullptr);
}

TEST_F(TabBarControllerTest, BadgesAndTitlesShowOnTheBar) {
    tabs_[1]->tabBarItem()->setBadgeValue("3");
    EXPECT_EQ(tab->tabBar()->items()[1]->badgeValue(), std::optional<std::string>("3"));
    tabs_[1]->tabBarItem()->setBadgeValue(std::nullopt);
    // Clearing the badge leaves no value at all, which differs from an empty string.
    EXPECT_FALSE(tab->tabBar()->items()[1]->badgeValue());
    EXPECT_EQ(tab->tabBar()->viewForItemAtIndex(0)->accessibilityLabel, "T0");
    // The bar starts where the tab's view ends: 519 + 49 = 568.
    EXPECT_EQ(tab->tabBar()->frame(), ui::Rect(0, 519, 320, 49));
}
