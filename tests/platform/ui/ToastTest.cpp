#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

class ToastTest : public ::testing::Test {
protected:
    void SetUp() override { ui::Screen::mainScreen().usePhone(); }
    rltest::TempHome home;
};

}  // namespace

TEST_F(ToastTest, GoesAwayAfterTwoSecondsByDefaultOnTheLoopClock) {
    auto toast = ui::Toast::show("Saved");
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->durationMs(), ui::Toast::kDefaultDurationMs);
    EXPECT_TRUE(toast->isVisible());
    auto window = std::dynamic_pointer_cast<ui::Window>(toast->view()->window());
    ASSERT_TRUE(window);
    EXPECT_GT(window->windowLevel, ui::WindowLevelStatusBar);
    EXPECT_LT(window->windowLevel, ui::WindowLevelAlert);
    EXPECT_FALSE(toast->view()->userInteractionEnabled);
    rltest::advance(1.99);
    EXPECT_TRUE(toast->isVisible());
    rltest::advance(0.02);
    EXPECT_FALSE(toast->isVisible());
    EXPECT_EQ(toast->view()->superview(), nullptr);
    EXPECT_TRUE(ui::Application::sharedApplication()->windows().empty());
}

TEST_F(ToastTest, PositionsDurationsAndHistory) {
    struct Case {
        ui::ToastPosition position;
        int ms;
    };
    std::vector<Case> cases = {{ui::ToastPosition::Top, 3000}, {ui::ToastPosition::Center, 2000},
                               {ui::ToastPosition::Bottom, 500}};
    std::vector<double> ys;
    for (auto& c : cases) {
        auto t = ui::Toast::show("Network unavailable", c.position, c.ms);
        ys.push_back(t->view()->frame().midY());
    }
    EXPECT_LT(ys[0], ys[1]);
    EXPECT_LT(ys[1], ys[2]);
    EXPECT_DOUBLE_EQ(ys[1], 284);
    EXPECT_EQ(ui::Toast::visibleToasts().size(), 3u);
    rltest::advance(0.6);
    EXPECT_EQ(ui::Toast::visibleToasts().size(), 2u);
    rltest::advance(2.5);
    EXPECT_TRUE(ui::Toast::visibleToasts().empty());
    EXPECT_EQ(ui::Toast::history().size(), 3u);
    EXPECT_EQ(ui::Toast::history()[0]->text(), "Network unavailable");
    // Nothing to say: nothing shown; a negative duration takes the default.
    EXPECT_EQ(ui::Toast::show(""), nullptr);
    EXPECT_EQ(ui::Toast::show("x", ui::ToastPosition::Center, -5)->durationMs(), 2000);
    EXPECT_EQ(ui::Toast::history().size(), 4u);
}

TEST_F(ToastTest, HidingEarlyCancelsTheTimer) {
    auto t = ui::Toast::show("bye");
    t->hide();
    EXPECT_FALSE(t->isVisible());
    t->hide();
    rltest::advance(3);
    EXPECT_TRUE(ui::Toast::visibleToasts().empty());
}

// Two messages at one place would be drawn over each other: the newer one
// takes the place of the older, which goes at once; another place keeps its own.
TEST_F(ToastTest, ANewerToastReplacesTheOneShowingAtItsPosition) {
    auto top = ui::Toast::show("Network unavailable", ui::ToastPosition::Top);
    auto first = ui::Toast::show("Waypoint uploaded");
    rltest::advance(1);
    auto second = ui::Toast::show("Waypoint uploaded");
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(ui::Toast::visibleToasts(), (std::vector<std::shared_ptr<ui::Toast>>{top, second}));
    EXPECT_EQ(ui::Toast::history().size(), 3u);
    // The newer one keeps its whole time.
    rltest::advance(1.5);
    EXPECT_TRUE(second->isVisible());
    rltest::advance(0.6);
    EXPECT_TRUE(ui::Toast::visibleToasts().empty());
}

// A side note (showWhenFree) never takes the place of a message: it waits
// until the place is free and then has its whole time. A message shown
// later still takes the place of whatever shows, the note included.
TEST_F(ToastTest, ASideNoteWaitsForItsPlaceAndNeverHidesAMessage) {
    auto failure = ui::Toast::show("The share failed");
    auto saved = ui::Toast::showWhenFree("Photo saved");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->isWaiting());
    EXPECT_FALSE(saved->isVisible());
    EXPECT_EQ(ui::Toast::visibleToasts(), (std::vector<std::shared_ptr<ui::Toast>>{failure}));
    EXPECT_EQ(ui::Toast::history().size(), 1u) << "a waiting note is not told yet";
    // Another place is free: a note there shows at once.
    auto top = ui::Toast::showWhenFree("Synced", ui::ToastPosition::Top);
    EXPECT_TRUE(top->isVisible());
    // A newer message takes the failure's place; the note waits on behind it.
    rltest::advance(1);
    auto retry = ui::Toast::show("Sharing again");
    EXPECT_FALSE(failure->isVisible());
    EXPECT_TRUE(saved->isWaiting());
    rltest::advance(1.99);
    EXPECT_TRUE(retry->isVisible());
    EXPECT_TRUE(saved->isWaiting());
    rltest::advance(0.02);
    EXPECT_FALSE(retry->isVisible());
    EXPECT_TRUE(saved->isVisible());
    EXPECT_EQ(ui::Toast::history().back(), saved);
    // Its own whole time, from when it showed (3 s in).
    rltest::advance(1.95);
    EXPECT_TRUE(saved->isVisible());
    rltest::advance(0.1);
    EXPECT_TRUE(ui::Toast::visibleToasts().empty());
    // A note shown alone, then a message: the message takes its place.
    auto note = ui::Toast::showWhenFree("Photo saved");
    EXPECT_TRUE(note->isVisible());
    auto message = ui::Toast::show("The share failed");
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(ui::Toast::showWhenFree(""), nullptr);
}

TEST_F(ToastTest, NotesWaitInTurnAndAHiddenWaitingNoteNeverShows) {
    auto message = ui::Toast::show("Uploading");
    auto first = ui::Toast::showWhenFree("First");
    auto dropped = ui::Toast::showWhenFree("Dropped");
    auto last = ui::Toast::showWhenFree("Last", ui::ToastPosition::Center, 500);
    dropped->hide();
    EXPECT_FALSE(dropped->isWaiting());
    message->hide();
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(last->isWaiting());
    rltest::advance(2.01);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(last->isVisible());
    rltest::advance(0.51);
    EXPECT_TRUE(ui::Toast::visibleToasts().empty());
    std::vector<std::string> told;
    for (const auto& toast : ui::Toast::history()) told.push_back(toast->text());
    EXPECT_EQ(told, (std::vector<std::string>{"Uploading", "First", "Last"}));
    EXPECT_FALSE(dropped->isVisible());
    EXPECT_TRUE(ui::Application::sharedApplication()->windows().empty());
}
