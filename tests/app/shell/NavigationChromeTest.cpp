// The navigation controller's push guard and back gestures, the bar that
// keeps touches below it, the app's bar look and the rotation rule.
#include "app/category/UINavigationBar+RLUI.h"
#include "app/category/UINavigationController+iOS6OrientationFix.h"
#include "app/shell/RLNavigationBar.h"
#include "platform/core/Device.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ScrollView.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace shelltest {
namespace {

class NavigationChrome : public ShellTest {
protected:
    // Makes a new screen at each call, since the stack refuses one that it already holds.
    std::shared_ptr<SampleTripsController> loadedScreen() {
        auto screen = SampleTripsController::initWithDefaultView();
        screen->alwaysLoaded = true;
        return screen;
    }
};

// The first push must be accepted and the second refused while the first still animates. After the
// transition the touches and the edge swipe come back, and the stack holds the root and the first
// screen alone.
TEST_F(NavigationChrome, APushDuringATransitionIsDroppedNotQueued) {
    auto first = loadedScreen();
    auto second = loadedScreen();
    ASSERT_TRUE(nav->pushViewController(first, true));
    EXPECT_TRUE(nav->transiting());
    // The arriving screen takes no touches until it is shown.
    EXPECT_FALSE(first->view()->userInteractionEnabled);
    // A back swipe during the push would start a second transition on a moving stack.
    EXPECT_FALSE(nav->interactivePopGestureRecognizer()->enabled);
    EXPECT_FALSE(nav->pushViewController(second, true));
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_FALSE(nav->transiting());
    EXPECT_TRUE(first->view()->userInteractionEnabled);
    EXPECT_TRUE(nav->interactivePopGestureRecognizer()->enabled);
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{root, first}));
    // Nothing was queued.
    rltest::advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

// The refused pop returns null and must not lift the guard of the push still running. Even a push
// without animation is refused until the first screen has appeared.
TEST_F(NavigationChrome, APopDuringAPushKeepsPushesRefusedUntilAScreenAppears) {
    auto first = loadedScreen();
    ASSERT_TRUE(nav->pushViewController(first, true));
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // the stack is still moving
    EXPECT_TRUE(nav->transiting());
    EXPECT_FALSE(nav->pushViewController(loadedScreen(), false));
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_FALSE(nav->transiting());
    EXPECT_TRUE(nav->pushViewController(loadedScreen(), false));
}

// A pop that finds nothing to pop must not set the guard, as no screen would appear to lift it
// again.
TEST_F(NavigationChrome, PopsAlwaysAnimateAndAPopOfTheRootBlocksNothing) {
    // A stack of one: nothing pops, and later pushes still go through.
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);
    EXPECT_FALSE(nav->transiting());
    auto first = loadedScreen();
    ASSERT_TRUE(nav->pushViewController(first, false));
    rltest::drain();
    EXPECT_FALSE(nav->transiting());

    // Asked for without animation, the pop still runs a full transition, so the guard holds until
    // the duration has passed.
    ASSERT_EQ(nav->popViewControllerAnimated(false), first);
    EXPECT_TRUE(nav->transiting());
    EXPECT_TRUE(nav->isTransitioning());
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_FALSE(nav->transiting());
    EXPECT_EQ(nav->topViewController(), root);
}

// The guard and the touch block belong to a push that happens. When the stack refuses, both must
// be undone at once, or the root would stay deaf and later pushes would be dropped.
TEST_F(NavigationChrome, ARefusedPushLeavesTheGuardOpen) {
    // The root again: the stack refuses it.
    EXPECT_FALSE(nav->pushViewController(root, true));
    EXPECT_FALSE(nav->transiting());
    EXPECT_TRUE(root->view()->userInteractionEnabled);
    EXPECT_TRUE(nav->pushViewController(loadedScreen(), false));
}

TEST_F(NavigationChrome, BeforeSystemSevenNoPushIsGuarded) {
    // Set before the push, because the system version decides whether the guard is used at all.
    core::Device::setSystemVersion("6.1");
    ASSERT_TRUE(nav->pushViewController(loadedScreen(), true));
    EXPECT_FALSE(nav->transiting());
    rltest::advance(ui::kNavigationTransitionDuration);
    ASSERT_NE(nav->popViewControllerAnimated(false), nullptr);
    EXPECT_FALSE(nav->transiting());
}

// With another delegate in place the controller is not told through its own delegate calls that a
// screen was shown. The guard must still end, for a newer screen and for an older one.
TEST_F(NavigationChrome, ScreensEndTheGuardThemselvesWhenTheDelegateIsTakenAway) {
    auto other = std::make_shared<ui::NavigationControllerDelegate>();
    nav->delegate = other;
    ASSERT_TRUE(nav->pushViewController(SampleNewerScreen::create<SampleNewerScreen>(), true));
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_FALSE(nav->transiting());
    ASSERT_TRUE(nav->pushViewController(loadedScreen(), true));
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_FALSE(nav->transiting());
}

// On the root the edge swipe has no delegate, after a push it is the controller itself, and after
// the pop it has none again.
TEST_F(NavigationChrome, TheEdgeSwipeHasItsOwnDelegateOnTheRootOnly) {
    auto edge = nav->interactivePopGestureRecognizer();
    EXPECT_EQ(edge->delegate.lock(), nullptr);
    push(loadedScreen());
    EXPECT_EQ(edge->delegate.lock().get(), static_cast<ui::GestureRecognizerDelegate*>(nav.get()));
    EXPECT_TRUE(nav->gestureRecognizerShouldBegin(*edge));
    pop();
    EXPECT_EQ(edge->delegate.lock(), nullptr);
}

// A star-rating control, found by its class name.
class RatingView : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return RLNavigationController::kRatingViewClassName; }
};

ui::Touch touchAt(ui::Point at, double time, const std::shared_ptr<ui::View>& on,
                  ui::TouchPhase phase = ui::TouchPhase::Began, std::optional<ui::Point> from = std::nullopt) {
    // Builds a touch by hand. Without `from`, the previous place equals the present one, so the
    // touch carries no movement.
    ui::Touch t;
    t.phase = phase;
    t.windowLocation = at;
    t.previousWindowLocation = from.value_or(at);
    t.timestamp = time;
    t.view = on;
    return t;
}

// A drag can qualify by distance or by speed, and must in both cases go right more than down. Four
// points suffice at a slow pace and three do not; 2 points in 0.05 s are 40 points per second and
// pass, while 1.4 points are 28 and fail.
TEST_F(NavigationChrome, TheFullWidthBackSwipeBeginsOnlyForHorizontalDrags) {
    nav->installInteractivePopGR();
    push(loadedScreen());
    auto pan = nav->interactivePopGR;
    ASSERT_NE(pan, nullptr);
    EXPECT_EQ(pan->view(), nav->view());

    struct Case {
        const char* name;
        ui::Point move;
        double seconds;
        bool begins;
    };
    // Moves stay under the pan's own 10-point start, so only the rules decide.
    const Case cases[] = {
        {"4 right, slowly", {4, 1}, 1.0, true},
        {"3 right, slowly", {3, 0}, 1.0, false},
        {"2 right, fast", {2, 0}, 0.05, true},
        {"1.4 right, at 28/s", {1.4, 0}, 0.05, false},
        {"more down than right", {4, 6}, 1.0, false},
        {"fast but mostly down", {2, 3}, 0.05, false},
        {"left", {-5, 0}, 0.05, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Point start{100, 300};
        pan->touchesBegan({touchAt(start, 0, nav->view())});
        ui::Point end{start.x + c.move.x, start.y + c.move.y};
        // The start is given as the previous place, so the pan sees the whole move in one step,
        // over the case's time.
        pan->touchesMoved({touchAt(end, c.seconds, nav->view(), ui::TouchPhase::Moved, start)});
        EXPECT_EQ(nav->gestureRecognizerShouldBegin(*pan), c.begins);
        // Ends the touch and clears the pan, so that no distance or speed is carried into the next
        // case.
        pan->touchesCancelled({touchAt(end, c.seconds, nav->view(), ui::TouchPhase::Cancelled)});
        pan->reset();
    }
}

// A touch on the rating control or on a view inside it is refused by both back gestures; one on a
// plain view is accepted until a transition starts.
TEST_F(NavigationChrome, TheBackSwipeSkipsRatingControlsAndTransitions) {
    nav->installInteractivePopGR();
    push(loadedScreen());
    auto pan = nav->interactivePopGR;
    auto rating = std::make_shared<RatingView>(ui::Rect(10, 10, 100, 20));
    auto star = ui::View::create({0, 0, 20, 20});
    // The star lies inside the control, so finding it takes a walk up the superviews from the
    // touched view.
    rating->addSubview(star);
    nav->topViewController()->view()->addSubview(rating);
    auto plain = ui::View::create({10, 100, 100, 20});
    nav->topViewController()->view()->addSubview(plain);

    EXPECT_FALSE(nav->gestureRecognizerShouldReceiveTouch(*pan, touchAt({20, 80}, 0, rating)));
    EXPECT_FALSE(nav->gestureRecognizerShouldReceiveTouch(*pan, touchAt({20, 80}, 0, star)));
    EXPECT_TRUE(nav->gestureRecognizerShouldReceiveTouch(*pan, touchAt({20, 170}, 0, plain)));
    // Nor does the edge swipe: a finger there sets the stars.
    auto edge = nav->interactivePopGestureRecognizer();
    EXPECT_FALSE(nav->gestureRecognizerShouldReceiveTouch(*edge, touchAt({20, 80}, 0, rating)));
    EXPECT_TRUE(nav->gestureRecognizerShouldReceiveTouch(*edge, touchAt({20, 170}, 0, plain)));

    // The animated push is left unfinished, so the same plain view that was accepted above is now
    // refused.
    ASSERT_TRUE(nav->pushViewController(loadedScreen(), true));
    EXPECT_FALSE(nav->gestureRecognizerShouldReceiveTouch(*pan, touchAt({20, 170}, 0, plain)));
    EXPECT_FALSE(nav->gestureRecognizerShouldBegin(*pan));
    // Lets the push finish before the test is torn down.
    rltest::advance(ui::kNavigationTransitionDuration);
}

// At its left edge a sideways list cannot scroll further back, so a drag to the right should pop
// the screen. Scrolled away from the edge, or with nothing to scroll, the list does not wait for
// the back swipe.
TEST_F(NavigationChrome, SidewaysScrollViewsWaitForTheBackSwipeOnlyAtTheirLeftEdge) {
    nav->installInteractivePopGR();
    auto pan = nav->interactivePopGR;
    auto edge = nav->interactivePopGestureRecognizer();

    struct Case {
        const char* name;
        double contentWidth;
        double offsetX;
        double leftInset;
        bool waits;
    };
    const Case cases[] = {
        {"wide, at the left edge", 960, 0, 0, true},
        {"wide, scrolled", 960, 40, 0, false},
        {"wide, inset makes up for the offset", 960, 20, -20, true},
        {"no wider than its bounds", 320, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scroll = ui::ScrollView::create({0, 0, 320, 200});
        scroll->setContentSize({c.contentWidth, 200});
        // The left edge is where the offset equals minus the left inset: an inset of -20 puts it
        // at offset 20, so the third case waits.
        scroll->setContentInset({0, c.leftInset, 0, 0});
        scroll->setContentOffset({c.offsetX, 0});
        auto scrolling = std::make_shared<ui::PanGestureRecognizer>();
        scroll->addGestureRecognizer(scrolling);
        EXPECT_EQ(nav->gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(*pan, *scrolling), c.waits);
        // The system's edge swipe goes first over everything.
        EXPECT_TRUE(nav->gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(*edge, *scrolling));
    }
    // The list is wide and at its left edge, yet a tap does not compete with the swipe, so it must
    // not wait.
    auto tapOnScroll = std::make_shared<ui::TapGestureRecognizer>();
    auto scroll = ui::ScrollView::create({0, 0, 320, 200});
    scroll->setContentSize({960, 200});
    scroll->addGestureRecognizer(tapOnScroll);
    EXPECT_FALSE(nav->gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(*pan, *tapOnScroll));
}

TEST_F(NavigationChrome, ABackSwipeAcrossAThirdOfTheScreenPops) {
    nav->installInteractivePopGR();
    auto first = loadedScreen();
    push(first);
    auto content = first->view();
    // The finger goes 140 points to the right, over a third of a screen 320 wide (about 107), and
    // just 5 down, so the swipe counts as horizontal.
    ASSERT_TRUE(ui::sim::pan(content, {60, 200}, {200, 205}));
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_EQ(nav->topViewController(), root);
    // On the root the swipe is off.
    EXPECT_FALSE(nav->interactivePopGR->enabled);
}

TEST_F(NavigationChrome, ThePlacePageKeepsTouchesJustBelowTheBar) {
    // The bar class is chosen by a factory at creation, so this test builds its own controller and
    // window instead of using the fixture's.
    auto clippingNav = RLNavigationController::create(loadedScreen(), [] { return RLNavigationBar::create(); });
    auto clipWindow = ui::Window::create();
    clipWindow->setRootViewController(clippingNav);
    clipWindow->makeKeyAndVisible();
    auto bar = std::dynamic_pointer_cast<RLNavigationBar>(clippingNav->navigationBar());
    ASSERT_NE(bar, nullptr);

    class PlacePage : public SampleTripsController {
    public:
        // The controller knows the page by its class name, so a sample screen under that name is
        // enough to switch the bar's clipping on.
        std::string className() const override { return RLNavigationController::kPlacePageClassName; }
    };
    auto place = OstraViewControllerBase::initWithNibName<PlacePage>(SampleTripsController::kNibName);
    place->alwaysLoaded = true;
    ASSERT_TRUE(clippingNav->pushViewController(place, false));
    rltest::drain();
    EXPECT_TRUE(bar->clipsTouchesToBounds());

    // The system's second test of a touch 6 points below the bar, moved up into it.
    ui::Event event;
    event.timestamp = 12.5;
    // The bar ends at 44, so the first test misses by 6 points. The second has the same timestamp
    // and lies exactly 10 higher, which marks it as the same touch moved up, and it is refused
    // too.
    EXPECT_EQ(bar->hitTest({160, 50}, &event), nullptr);
    EXPECT_EQ(bar->hitTest({160, 40}, &event), nullptr);
    // The refused point is not recorded; the last point remains the one the finger really touched.
    EXPECT_EQ(bar->lastPoint, ui::Point(160, 50));
    // A real touch on the bar, or the same move in another event, is the bar's.
    event.timestamp = 13;
    EXPECT_NE(bar->hitTest({160, 40}, &event), nullptr);
    EXPECT_FALSE(bar->isOffsettedPoint({160, 30}, &event));  // 10 apart but lastPoint is on the bar now

    ASSERT_NE(clippingNav->popViewControllerAnimated(false), nullptr);
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_FALSE(bar->clipsTouchesToBounds());
    event.timestamp = 14;
    // The same pair of points as before, but with clipping off the moved touch reaches the bar.
    bar->hitTest({160, 50}, &event);
    EXPECT_NE(bar->hitTest({160, 40}, &event), nullptr);
}

TEST_F(NavigationChrome, OffsetTouchRecognitionFollowsTheSystemVersion) {
    auto bar = RLNavigationBar::create();
    // The state that hitTest would leave behind is set directly, so each case tests the comparison
    // alone.
    bar->lastPoint = {160, 50};
    bar->eventTime = 3;
    ui::Event sameTime, otherTime;
    sameTime.timestamp = 3;
    otherTime.timestamp = 4;
    struct Case {
        const char* version;
        const ui::Event* event;
        ui::Point point;
        bool offset;
    };
    // On 7.1 a point counts as moved when the time and x are equal, y is 10 less (50 to 40) and it
    // lies on the bar. On 6.1 a different time does not rule it out, and on 5.1 even the full
    // match is not taken as moved.
    const Case cases[] = {
        {"7.1", &sameTime, {160, 40}, true},  {"7.1", &otherTime, {160, 40}, false},
        {"7.1", &sameTime, {161, 40}, false}, {"7.1", &sameTime, {160, 30}, false},  // 20 apart
        {"7.1", &sameTime, {160, 45}, false},  // not on the bar
        {"6.1", &otherTime, {160, 40}, true}, {"5.1", &sameTime, {160, 40}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        core::Device::setSystemVersion(c.version);
        EXPECT_EQ(bar->isOffsettedPoint(c.point, c.event), c.offset);
    }
}

// The controller passes the question to its top screen, and a plain view controller allows
// rotation. A picker refuses, and the application turns a rotation down when the screen shown is
// portrait only.
TEST_F(NavigationChrome, TheTopScreenDecidesRotationExceptInPickers) {
    EXPECT_FALSE(nav->shouldAutorotate());  // an older screen: portrait only
    EXPECT_EQ(nav->supportedInterfaceOrientations(), unsigned(ui::InterfaceOrientationMaskPortrait));
    auto plain = ui::NavigationController::create(ui::ViewController::create());
    EXPECT_TRUE(plain->shouldAutorotate());
    EXPECT_FALSE(ui::ImagePickerController::create()->shouldAutorotate());
    EXPECT_FALSE(ui::Application::sharedApplication()->rotateInterface(ui::InterfaceOrientation::LandscapeLeft));
}

TEST_F(NavigationChrome, TheAppLookTintsBarsAndKeepsPickersBlack) {
    // Must run before the bars are made, since they take their look from these settings when
    // created.
    RLUI::setup();
    auto bar = ui::NavigationBar::create();
    EXPECT_EQ(bar->barTintColor, gfx::RGB(74, 189, 204));
    ASSERT_NE(bar->titleTextAttributes.font, nullptr);
    EXPECT_EQ(bar->titleTextAttributes.font->pointSize(), 18);
    EXPECT_EQ(bar->titleTextAttributes.textColor, gfx::Color::white());
    EXPECT_FALSE(bar->titleTextAttributes.shadowColor.has_value());
    EXPECT_NE(bar->backgroundImage(), nullptr);  // "navbar_blank64"

    auto picker = ui::ImagePickerController::create();
    EXPECT_EQ(picker->navigationBar()->barStyle, ui::BarStyle::Black);
    auto item = ui::BarButtonItem::withTitle("Cancel", ui::BarButtonItemStyle::Plain, {});
    // The title look is asked for as seen inside a picker, where the text must be white to be
    // readable on the black bar.
    EXPECT_EQ(item->titleTextAttributes(ui::BarItemStateNormal, "ImagePickerController").textColor,
              gfx::Color::white());
}

TEST_F(NavigationChrome, BeforeSevenBarsAreBlackWithAShadowedTitle) {
    // The version comes before setup, which picks the older look by it: a black bar and a title
    // with a shadow one point above the text.
    core::Device::setSystemVersion("6.1");
    RLUI::setup();
    auto bar = ui::NavigationBar::create();
    EXPECT_EQ(bar->barStyle, ui::BarStyle::Black);
    EXPECT_EQ(bar->titleTextAttributes.shadowColor, gfx::RGB(46, 157, 171));
    EXPECT_EQ(bar->titleTextAttributes.shadowOffset, gfx::Size(0, -1));
    EXPECT_NE(bar->backgroundImage(), nullptr);  // "navbar_blank"
}

}  // namespace
}  // namespace shelltest
