/*
 * Takes view controllers through loading, presenting, dismissing, containment and window hiding,
 * and checks the order of the callbacks they get. The controllers in a test write to one shared
 * log as "name event", so the order between different controllers is checked too, not just within
 * one. Tests start with controller A as the root of a visible phone window and an empty log, and
 * clear the log again before the step they examine. Steps without animation finish inside the
 * call; animated ones and hand-made child changes finish only when the test runs the loop.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/ControllerLog.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using uitest::Log;
using uitest::LoggingController;

namespace {

// Sets up the phone window with root controller A. Controllers made in the tests must be given the
// fixture's log, or their callbacks would be missing from the comparisons.
class ViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Screen::mainScreen().usePhone();
        window = ui::Window::create();
        root = LoggingController::make("A", log);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Showing the window has already loaded A and made it appear; those entries would
        // otherwise lead the exact comparisons in the tests.
        log->clear();
    }
    rltest::TempHome home;
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<LoggingController> root;
};

}  // namespace

TEST_F(ViewControllerTest, ViewLoadsOnceOnFirstUseAndFillsTheWindowAsRoot) {
    auto b = LoggingController::make("B", log);
    EXPECT_FALSE(b->isViewLoaded());
    // view() is what triggers loading, so isViewLoaded() has to be asked before it. The second
    // call returns the same view, and the log keeps a single "B load".
    auto v = b->view();
    EXPECT_EQ(b->view(), v);
    EXPECT_EQ(*log, (Log{"B load"}));
    EXPECT_EQ(root->view()->frame(), window->bounds());
    EXPECT_EQ(root->view()->window(), window);
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(root->view()->viewController(), root);
}

TEST_F(ViewControllerTest, PresentingFullScreenRunsAppearanceInThePlatformOrder) {
    auto b = LoggingController::make("B", log);
    bool done = false;
    ASSERT_TRUE(root->presentViewController(b, true, [&] { done = true; }));
    // B's view is needed at once, so it loads first. Both "will" calls come before the animation,
    // and the "did" calls and the completion wait for its end.
    EXPECT_EQ(*log, (Log{"B load", "A willDisappear", "B willAppear"}));
    EXPECT_TRUE(b->isBeingPresented());
    rltest::advance(ui::kPresentationDuration / 2);
    EXPECT_FALSE(done);
    // Together with the half above this makes one and a half durations, safely past the end of the
    // animation.
    rltest::advance(ui::kPresentationDuration);
    EXPECT_TRUE(done);
    EXPECT_EQ(*log, (Log{"B load", "A willDisappear", "B willAppear", "A didDisappear", "B didAppear"}));
    EXPECT_EQ(root->presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), root);
    EXPECT_EQ(b->view()->window(), window);
    EXPECT_EQ(root->view()->window(), nullptr);  // covered views leave the window

    log->clear();
    bool dismissed = false;
    // B dismisses itself here, though A presented it. Without animation all four callbacks and the
    // completion have run by the time the call returns, so no loop turn is needed before the
    // checks.
    ASSERT_TRUE(b->dismissViewControllerAnimated(false, [&] { dismissed = true; }));
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(*log, (Log{"B willDisappear", "A willAppear", "B didDisappear", "A didAppear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(root->view()->window(), window);
    EXPECT_EQ(b->view()->window(), nullptr);
}

TEST_F(ViewControllerTest, RefusedPresentationsLeaveEverythingAsItWas) {
    auto b = LoggingController::make("B", log);
    auto c = LoggingController::make("C", log);
    ASSERT_TRUE(root->presentViewController(b, true));
    // While the first presentation animates, and after it: already presenting.
    int completions = 0;
    // A refused presentation returns false and drops its completion: the counter must still be 0
    // after all the attempts.
    EXPECT_FALSE(root->presentViewController(c, false, [&] { ++completions; }));
    rltest::advance(1);
    EXPECT_FALSE(root->presentViewController(c, false, [&] { ++completions; }));
    EXPECT_FALSE(root->presentViewController(nullptr, false));
    EXPECT_FALSE(root->presentViewController(root, false));
    // A controller already shown cannot be presented again.
    EXPECT_FALSE(b->presentViewController(root, false));
    // Nor from a controller whose view is in no window.
    auto loose = LoggingController::make("L", log);
    // C is free to be presented, as the earlier refusals left it untouched, so only the missing
    // window of the presenter can be the reason here.
    EXPECT_FALSE(loose->presentViewController(c, false));
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(root->presentedViewController(), b);
    EXPECT_EQ(c->appearanceState(), ui::AppearanceState::Disappeared);
    // Dismissing twice: the second finds nothing.
    EXPECT_TRUE(root->dismissViewControllerAnimated(false));
    EXPECT_FALSE(root->dismissViewControllerAnimated(false));
}

TEST_F(ViewControllerTest, DismissingTheFirstOfAChainRemovesEveryPresentedController) {
    auto b = LoggingController::make("B", log);
    auto c = LoggingController::make("C", log);
    ASSERT_TRUE(root->presentViewController(b, false));
    ASSERT_TRUE(b->presentViewController(c, false));
    EXPECT_EQ(b->presentedViewController(), c);
    log->clear();
    ASSERT_TRUE(root->dismissViewControllerAnimated(false));
    // B gets no callbacks although it goes too: C had covered it, so it had already disappeared.
    // Only the controller on top and the one uncovered at the end hear of the dismissal.
    EXPECT_EQ(uitest::appearances(*log), (Log{"C willDisappear", "A willAppear", "C didDisappear", "A didAppear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(c->presentingViewController(), nullptr);
    EXPECT_EQ(window->subviews().size(), 1u);
}

TEST_F(ViewControllerTest, FormSheetOnTheTabletKeepsThePresenterVisible) {
    ui::Screen::mainScreen().usePad();
    // The fixture's window was made for the phone, so a new one is made after the switch to the
    // tablet.
    auto padWindow = ui::Window::create();
    auto a = LoggingController::make("P", log);
    padWindow->setRootViewController(a);
    padWindow->makeKeyAndVisible();
    auto sheet = LoggingController::make("S", log);
    sheet->modalPresentationStyle = ui::ModalPresentationStyle::FormSheet;
    log->clear();
    ASSERT_TRUE(a->presentViewController(sheet, false));
    // P is missing from the list because a sheet does not cover it: it never disappears and so has
    // nothing to be told.
    EXPECT_EQ(uitest::appearances(*log), (Log{"S willAppear", "S didAppear"}));
    // Centred on a 1024 x 768 screen: (1024 - 540) / 2 = 242 and (768 - 620) / 2 = 74.
    EXPECT_EQ(sheet->view()->frame(), ui::Rect(242, 74, 540, 620));
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(sheet->disablesAutomaticKeyboardDismissal());
}

// The screen under a sheet shows dimmed and takes no taps beside the sheet
// until it goes; the sheet's own controls take theirs.
TEST_F(ViewControllerTest, FormSheetOnTheTabletHoldsTheFingerBesideIt) {
    ui::Screen::mainScreen().usePad();
    auto padWindow = ui::Window::create();
    auto a = LoggingController::make("P", log);
    padWindow->setRootViewController(a);
    padWindow->makeKeyAndVisible();
    int backTaps = 0, sheetTaps = 0;
    // Ends at x = 90, well left of the sheet, which starts at 242. It is beside the sheet and not
    // under it, so only the blocking of the screen behind can stop its tap.
    auto back = ui::Button::create({10, 30, 80, 40});
    (void)back->addAction([&](const auto&, const auto*) { ++backTaps; }, ui::ControlEventTouchUpInside);
    a->view()->addSubview(back);
    auto sheet = LoggingController::make("S", log);
    sheet->modalPresentationStyle = ui::ModalPresentationStyle::FormSheet;
    // These coordinates are the sheet's own: the button ends at x = 530, inside the sheet's width
    // of 540.
    auto close = ui::Button::create({490, 10, 40, 40});
    (void)close->addAction([&](const auto&, const auto*) { ++sheetTaps; }, ui::ControlEventTouchUpInside);
    sheet->view()->addSubview(close);

    ASSERT_TRUE(a->presentViewController(sheet, false));
    EXPECT_FALSE(ui::sim::tap(back));
    EXPECT_TRUE(ui::sim::tap(close));
    EXPECT_EQ(backTaps, 0);
    EXPECT_EQ(sheetTaps, 1);

    ASSERT_TRUE(a->dismissViewControllerAnimated(false));
    // Whatever was added for the sheet is gone as well, leaving P's view alone in the window, and
    // the same button takes taps again.
    EXPECT_EQ(padWindow->subviews().size(), 1u);
    EXPECT_TRUE(ui::sim::tap(back));
    EXPECT_EQ(backTaps, 1);
}

TEST_F(ViewControllerTest, ChildrenFollowTheirParentsAppearanceAfterTheParent) {
    auto child = LoggingController::make("C", log);
    // Adding a child sends its willMove, but the caller must send didMove itself once the view is
    // in place. Removal is the mirror image: the caller sends willMove with null first, and
    // removeFromParentViewController sends the didMove.
    root->addChildViewController(child);
    root->view()->addSubview(child->view());
    child->didMoveToParentViewController(root);
    // Added by hand to a shown parent: the child catches up on the next turn.
    rltest::drain();
    EXPECT_EQ(*log, (Log{"C willMove", "C load", "C didMove", "C willAppear", "C didAppear"}));
    EXPECT_EQ(child->parentViewController(), root);

    log->clear();
    auto b = LoggingController::make("B", log);
    root->presentViewController(b, false);
    // The parent comes before its child in each step, and both "will" calls of the leaving side
    // come before B's. appearances() leaves out the "B load" entry.
    EXPECT_EQ(uitest::appearances(*log),
              (Log{"A willDisappear", "C willDisappear", "B willAppear", "A didDisappear", "C didDisappear",
                   "B didAppear"}));

    log->clear();
    root->dismissViewControllerAnimated(false);
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    rltest::drain();
    // The child left the parent after its view was taken out, yet its disappearance is logged
    // last: like the catching up above, it waits for the next loop turn.
    EXPECT_EQ(*log, (Log{"B willDisappear", "A willAppear", "C willAppear", "B didDisappear", "A didAppear",
                         "C didAppear", "C willMove nil", "C didMove nil", "C willDisappear", "C didDisappear"}));
    EXPECT_TRUE(root->childViewControllers().empty());
}

TEST_F(ViewControllerTest, TransitionBetweenChildrenSwapsViewsAndEndsAfterTheDuration) {
    auto one = LoggingController::make("1", log);
    auto two = LoggingController::make("2", log);
    root->addChildViewController(one);
    root->addChildViewController(two);
    root->view()->addSubview(one->view());
    // Lets controller 1 catch up with its shown parent. It has to have appeared before the
    // transition can make it disappear.
    rltest::drain();
    log->clear();
    bool finished = false;
    bool ran = false;
    // Only the first child's view was added by hand; the transition itself puts in the second and
    // takes out the first at the end. The first block runs within the call, the second after 0.25
    // s.
    ASSERT_TRUE(root->transitionFromViewController(one, two, 0.25, 0, [&] { ran = true; },
                                                   [&](bool f) { finished = f; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(two->view()->superview(), root->view());
    // "2 load" shows up only now because nothing had asked for the second child's view before the
    // transition.
    EXPECT_EQ(*log, (Log{"2 load", "1 willDisappear", "2 willAppear"}));
    rltest::advance(0.25);
    EXPECT_TRUE(finished);
    EXPECT_EQ(one->view()->superview(), nullptr);
    EXPECT_EQ(uitest::appearances(*log), (Log{"1 willDisappear", "2 willAppear", "1 didDisappear", "2 didAppear"}));
    // Not both children of this parent: refused.
    auto stranger = LoggingController::make("X", log);
    EXPECT_FALSE(root->transitionFromViewController(two, stranger, 0, 0, nullptr));
}

TEST_F(ViewControllerTest, MemoryWarningReachesEveryLiveController) {
    auto b = LoggingController::make("B", log);
    ui::Application::sharedApplication()->simulateMemoryWarning();
    // Sorted because the order in which controllers get the warning is not under test. B gets it
    // without ever having been shown or presented.
    std::sort(log->begin(), log->end());
    EXPECT_EQ(*log, (Log{"A memoryWarning", "B memoryWarning"}));
}

TEST_F(ViewControllerTest, TitleAlsoTitlesTheNavigationAndTabItems) {
    root->setTitle("Trips");
    EXPECT_EQ(root->navigationItem()->title(), "Trips");
    EXPECT_EQ(root->tabBarItem()->title, "Trips");
}

TEST_F(ViewControllerTest, HidingAndShowingTheWindowReachesWhatIsOnScreen) {
    auto b = LoggingController::make("B", log);
    // Presented without animation, so B has fully appeared before the log is cleared.
    root->presentViewController(b, false);
    log->clear();
    window->hide();
    EXPECT_EQ(*log, (Log{"B willDisappear", "B didDisappear"}));  // A was already covered
    log->clear();
    window->show();
    // A stays silent again, since B still covers it: showing the window brings back what was on
    // screen and not the root. Both pairs come within the call, with no loop turn.
    EXPECT_EQ(*log, (Log{"B willAppear", "B didAppear"}));
}
