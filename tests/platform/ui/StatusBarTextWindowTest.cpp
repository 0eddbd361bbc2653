/*
 * Checks the text shown over the status bar: by default in a window of its own, or through a
 * presenter callback that replaces it. Both tests use the one shared instance, so state carries
 * over unless it is hidden or reset. A text stays until hide is called or its optional time runs
 * out.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/StatusBarTextWindow.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

TEST(StatusBarTextWindowTest, CoversTheStatusBarUntilHiddenOrItsTimeIsUp) {
    rltest::TempHome home;
    ui::Screen::mainScreen().usePhone();
    auto& bar = ui::StatusBarTextWindow::shared();
    EXPECT_FALSE(bar.isShowing());
    bar.showText("Uploading avatar");
    ASSERT_TRUE(bar.window());
    EXPECT_EQ(bar.window()->frame(), ui::Rect(0, 0, 320, 20));
    EXPECT_GT(bar.window()->windowLevel, ui::WindowLevelStatusBar);
    EXPECT_EQ(bar.text(), "Uploading avatar");
    EXPECT_EQ(ui::Application::sharedApplication()->windows().size(), 1u);
    bar.showText("Downloading 3 of 10", 2);
    // Just short of the 2 seconds; the next 0.2 passes them, and the window goes away with the
    // text.
    rltest::advance(1.9);
    EXPECT_EQ(bar.text(), "Downloading 3 of 10");
    rltest::advance(0.2);
    EXPECT_FALSE(bar.isShowing());
    EXPECT_TRUE(ui::Application::sharedApplication()->windows().empty());
    bar.showText("again");
    bar.hide();
    EXPECT_FALSE(bar.isShowing());
    EXPECT_EQ(bar.text(), "");
}

TEST(StatusBarTextWindowTest, APresenterTakesTheTextsInsteadOfTheWindow) {
    rltest::TempHome home;
    ui::Screen::mainScreen().usePhone();
    auto& bar = ui::StatusBarTextWindow::shared();
    std::vector<std::optional<std::string>> heard;
    // Hiding reaches the presenter as an empty optional. The callback refers to the local vector,
    // so it has to be removed before the test returns.
    bar.setPresenter([&](const std::optional<std::string>& text) { heard.push_back(text); });
    bar.showText("Uploading", 1);
    EXPECT_TRUE(bar.isShowing());
    EXPECT_EQ(bar.text(), "Uploading");
    EXPECT_TRUE(ui::Application::sharedApplication()->windows().empty());
    rltest::advance(1.1);  // its time is up: the presenter hears the hiding
    bar.showText("Again");
    bar.hide();
    EXPECT_EQ(heard, (std::vector<std::optional<std::string>>{"Uploading", std::nullopt, "Again", std::nullopt}));
    // Without a presenter the built-in window is back.
    bar.setPresenter(nullptr);
    bar.showText("Mine");
    ASSERT_TRUE(bar.window());
    EXPECT_TRUE(bar.window()->isVisible());
    EXPECT_EQ(heard.size(), 4u);
}
