/*
 * Drives a 100 by 200 scroll view through code, synthetic drags and simulated finger pans, then
 * checks where its content offset lands and which delegate calls came, in what order. A recorder
 * set as the delegate turns calls into strings, and the tests compare that list. A release may
 * start a deceleration; tests either advance the run loop clock until it ends or call
 * finishDecelerating to jump to the resting point. Drag distances follow the finger, so their sign
 * is opposite to the change in offset.
 */
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using namespace ui;

namespace {

// Logs callbacks in order of arrival. Coordinates are cut to int before they are printed, so
// expected strings carry whole numbers.
class ScrollRecorder : public ScrollViewDelegate {
public:
    std::vector<std::string> calls;
    // When set, replaces the resting point on release; when empty, the scroll view's own proposal
    // stands.
    std::optional<Point> retarget;
    std::shared_ptr<View> zoomView;
    void scrollViewDidScroll(ScrollView& s) override {
        calls.push_back("scroll " + std::to_string(int(s.contentOffset().x)) + "," + std::to_string(int(s.contentOffset().y)));
    }
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("will-drag"); }
    void scrollViewWillEndDragging(ScrollView&, Point v, Point* target) override {
        // The proposed target is logged before retarget overwrites it, so the log shows what the
        // scroll view wanted, not where it ends up. The suffix comes from the vertical speed
        // alone: a purely horizontal release, or one at rest, gets none.
        calls.push_back("will-end-drag " + std::to_string(int(target->x)) + "," + std::to_string(int(target->y)) +
                        (v.y > 0 ? " down" : v.y < 0 ? " up" : ""));
        if (retarget) *target = *retarget;
    }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override { calls.push_back(decelerate ? "end-drag decelerate" : "end-drag"); }
    void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("will-decelerate"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("did-decelerate"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { calls.push_back("animation-end"); }
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
};

// The content is as wide as the view and 1000 tall, so the offset can run from 0 to 800 vertically
// (1000 - 200) and has no horizontal room. Many expected values below rest on these numbers.
class ScrollViewTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    std::shared_ptr<ScrollView> scroll = ScrollView::create({0, 0, 100, 200});
    std::shared_ptr<ScrollRecorder> rec = std::make_shared<ScrollRecorder>();
    void SetUp() override {
        scroll->setContentSize({100, 1000});
        scroll->setDelegate(rec);
    }
};

}  // namespace

TEST_F(ScrollViewTest, OffsetIsTheBoundsOriginAndMovesSubviews) {
    auto window = View::create({0, 0, 320, 480});
    window->addSubview(scroll);
    auto row = View::create({0, 300, 100, 44});
    scroll->addSubview(row);
    scroll->setContentOffset({0, 250});
    EXPECT_EQ(scroll->bounds().origin, Point(0, 250));
    // A null target view means window coordinates: the row sits at 300 in the content, and 300 -
    // 250 leaves it 50 below the top.
    EXPECT_EQ(row->convertPointToView({0, 0}, nullptr), Point(0, 50));
    // Hit testing adds the offset on the way down: 60 in the parent becomes 310 in the content,
    // inside the row's 300 to 344.
    EXPECT_EQ(window->hitTest({10, 60}, nullptr), row);
    EXPECT_EQ(scroll->hitTest({10, 310}, nullptr), row);  // in the scroll view's own (content) coordinates
    EXPECT_EQ(rec->calls, std::vector<std::string>{"scroll 0,250"});
    scroll->setContentOffset({0, 250});  // unchanged: no call
    EXPECT_EQ(rec->calls.size(), 1u);
    EXPECT_TRUE(scroll->clipsToBounds());
}

TEST_F(ScrollViewTest, LimitsFollowContentSizeAndInsets) {
    // The top inset moves the lower limit to -64, and the bottom inset pushes the upper limit out
    // by 49.
    scroll->setContentInset({64, 0, 49, 0});
    EXPECT_EQ(scroll->minimumContentOffset(), Point(0, -64));
    EXPECT_EQ(scroll->maximumContentOffset(), Point(0, 1000 + 49 - 200));
    // Both axes are clamped separately: x has no room and returns to 0, y stops at 1000 + 49 - 200
    // = 849.
    EXPECT_EQ(scroll->clampedOffset({50, 5000}), Point(0, 849));
    scroll->setContentSize({100, 10});  // shorter than the view
    // The plain sum gives 10 + 49 - 200 = -141, which is below the minimum of -64. The maximum is
    // held at the minimum, so the range shrinks to one point instead of inverting.
    EXPECT_EQ(scroll->maximumContentOffset(), Point(0, -64));
}

TEST_F(ScrollViewTest, AnimatedOffsetEndsOnTheClock) {
    // The animated form changes the offset and reports the scroll immediately; only the
    // animation-end call waits for the clock.
    scroll->setContentOffset({0, 100}, true);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 100));  // at once
    // Stops 0.01 short of the animation time, so the next step of 0.02 crosses it and shows the
    // end call is not sent early.
    rltest::advance(ScrollView::kAnimationTime - 0.01);
    EXPECT_EQ(rec->calls.back(), "scroll 0,100");
    rltest::advance(0.02);
    EXPECT_EQ(rec->calls.back(), "animation-end");
}

TEST_F(ScrollViewTest, DraggingWithoutSpeedStopsWhereTheFingerLeft) {
    // With no velocity given, the release point is also the target, so no deceleration calls
    // follow end-drag.
    scroll->drag({0, -120});  // finger up: content scrolls down
    EXPECT_EQ(scroll->contentOffset(), Point(0, 120));
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"will-drag", "scroll 0,120", "will-end-drag 0,120", "end-drag"}));
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollViewTest, FlingsDecelerateOnTheClockAndStayInTheContent) {
    // The release happens at offset 100 with the finger still moving up at 3000. That speed would
    // carry the content beyond its end, so the resting point is cut to 800.
    scroll->drag({0, -100}, {0, -3000});
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_EQ(rec->calls.back(), "will-decelerate");
    rltest::advance(ScrollView::kDecelerationTime);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(scroll->contentOffset(), Point(0, 800));  // clamped at the end of the content
    EXPECT_EQ(rec->calls.back(), "did-decelerate");
    // Dragging past the top bounces back to it.
    rec->calls.clear();
    scroll->drag({0, 1000});
    // While the finger is down a bouncing view may leave its limits: 800 - 1000 = -200. Only the
    // deceleration after release brings it back to 0.
    EXPECT_EQ(scroll->contentOffset(), Point(0, -200));
    scroll->finishDecelerating();
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
    // Without bouncing it never leaves the content.
    scroll->bounces = false;
    scroll->drag({0, 50});
    // The drag asks for -50, but with bounces off the limit already holds during the drag, not
    // just after it.
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
}

TEST_F(ScrollViewTest, AnOffsetSetInCodeStopsTheDeceleration) {
    scroll->drag({0, -100}, {0, -3000});
    ASSERT_TRUE(scroll->isDecelerating());
    // Setting the offset drops the pending resting point (800 here). If it stayed pending, the
    // clock would later pull the content away from 50.
    scroll->setContentOffset({0, 50});
    EXPECT_FALSE(scroll->isDecelerating());
    rltest::advance(1);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 50)) << "no jump to the old resting point";
    // A cancelled deceleration does not end with did-decelerate, so a delegate can't rely on that
    // call to follow will-decelerate.
    EXPECT_NE(rec->calls.back(), "did-decelerate");
}

TEST_F(ScrollViewTest, AFingerPanningTheViewDragsItsContent) {
    auto root = View::create({0, 0, 320, 480});
    root->addSubview(scroll);
    // The content follows the finger while it is down.
    ASSERT_TRUE(sim::pan(scroll, {50, 180}, {50, 60}, 1.2, 12));
    // The finger travels from 180 to 60, and the offset takes up the full 120 points, with nothing
    // lost to the distance needed to recognize the pan.
    EXPECT_EQ(scroll->contentOffset(), Point(0, 120));
    // Guards the indexing below; a shorter log would otherwise be read out of range.
    ASSERT_GE(rec->calls.size(), 4u);
    EXPECT_EQ(rec->calls[0], "will-drag");
    EXPECT_EQ(rec->calls[1].substr(0, 7), "scroll ");
    EXPECT_FALSE(scroll->isDragging());
    rltest::advance(1);
    EXPECT_EQ(rec->calls.back(), "did-decelerate") << "it left moving and coasts on";
    // Only a lower bound is checked, because the distance coasted depends on the speed at release.
    EXPECT_GT(scroll->contentOffset().y, 120);
    ASSERT_NE(scroll->panGestureRecognizer(), nullptr);
    EXPECT_EQ(scroll->panGestureRecognizer()->view(), scroll);
    EXPECT_EQ(scroll->gestureRecognizers().size(), 1u) << "one pan, however often it is asked for";

    // A quick flick decelerates and rests inside the content.
    ASSERT_TRUE(sim::pan(scroll, {50, 180}, {50, 20}, 0.1, 4));
    EXPECT_TRUE(scroll->isDecelerating());
    rltest::advance(1);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 800));

    // Nothing moves while scrolling is off or the pan is disabled.
    for (int off = 0; off < 2; ++off) {
        // The two passes switch off one thing at a time: pass 0 has scrollEnabled false with the
        // pan enabled, pass 1 has scrollEnabled true with the pan disabled.
        scroll->scrollEnabled = off != 0;
        scroll->panGestureRecognizer()->enabled = off == 0;
        // Points are in content coordinates, so at offset 800 the finger starts 60 below the
        // view's top. Moving it down 120 would lower the offset to 680 if scrolling worked, so a
        // result of 800 can't come from clamping.
        ASSERT_TRUE(sim::pan(scroll, {50, 860}, {50, 980}, 1.2, 12));
        EXPECT_EQ(scroll->contentOffset(), Point(0, 800)) << off;
    }
}

TEST_F(ScrollViewTest, APanAlongAnAxisItCannotScrollGoesToTheOuterView) {
    auto root = View::create({0, 0, 320, 480});
    auto pager = ScrollView::create({0, 0, 100, 200});
    // Three pages, each 100 wide, and no vertical room: the pager can move only along x, and the
    // list inside it only along y.
    pager->setContentSize({300, 200});
    pager->pagingEnabled = true;
    root->addSubview(pager);
    pager->addSubview(scroll);  // the first page: a vertical list
    // Mostly vertical, 100 points against 5, so the inner list takes the pan and the pager ignores
    // the slight sideways drift.
    ASSERT_TRUE(sim::pan(scroll, {50, 150}, {55, 50}, 1.2, 12));
    EXPECT_EQ(scroll->contentOffset(), Point(0, 100));
    EXPECT_EQ(pager->contentOffset(), Point(0, 0));
    // Ends any coasting left by the first pan, so the next touch meets a list at rest.
    scroll->finishDecelerating();
    // Starts on the list, which has no horizontal room, so its pan must give way to the pager's.
    // The finger covers 70 of the page's 100 points.
    ASSERT_TRUE(sim::pan(scroll, {80, 250}, {10, 255}));
    rltest::advance(1);
    EXPECT_EQ(pager->contentOffset(), Point(100, 0)) << "the pager turned to its second page";
    EXPECT_EQ(scroll->contentOffset().x, 0);
}

TEST_F(ScrollViewTest, ControlsKeepATouchTheyAlreadyHave) {
    auto root = View::create({0, 0, 320, 480});
    root->addSubview(scroll);
    auto button = Button::create({0, 0, 100, 100});
    scroll->addSubview(button);
    int pressed = 0;
    button->addAction([&](const std::shared_ptr<Control>&, const Event*) { ++pressed; }, ControlEventTouchUpInside);
    // At once: the touch is still held back from the button, so the content scrolls.
    ASSERT_TRUE(sim::pan(button, {50, 90}, {50, 40}, 0.3, 6));
    // The finger starts on the button, yet the content moves the full 50 points and the button's
    // action does not fire.
    EXPECT_EQ(scroll->contentOffset(), Point(0, 50));
    EXPECT_EQ(pressed, 0);
    // Touches that reach the button at once stay the button's.
    scroll->setContentOffset({0, 0});
    // Now the button tracks the touch from the start, and the scroll view does not take it away
    // once the finger moves.
    scroll->delaysContentTouches = false;
    // Ends at y 60, still within the button's 100 points, so the lift counts as a touch up inside
    // and fires the action.
    ASSERT_TRUE(sim::pan(button, {50, 90}, {50, 60}, 0.3, 6));
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
    EXPECT_EQ(pressed, 1) << "the finger was lifted inside the button";
}

TEST_F(ScrollViewTest, TheScrollPanCanWaitForTheBackSwipe) {
    auto window = Window::create();
    auto first = ViewController::create();
    auto second = ViewController::create();
    auto nav = NavigationController::create(first);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Pushed without animation, so second is on top at once and there is a controller to go back
    // to.
    nav->pushViewController(second, false);
    auto strip = ScrollView::create({0, 100, 320, 100});
    // The strip can scroll sideways, so its pan competes with the back swipe for the same
    // horizontal movement. At offset 0 a swipe to the right only pulls it past its start.
    strip->setContentSize({1000, 100});
    second->view()->addSubview(strip);
    // The strip takes a swipe from the screen's edge for itself...
    ASSERT_TRUE(sim::pan(strip, {3, 50}, {203, 50}, 1.2, 12));
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), second);
    EXPECT_EQ(strip->contentOffset().x, 0) << "bounced back from the start";
    // ... until it is made to wait for the back swipe to fail.
    strip->panGestureRecognizer()->requireGestureRecognizerToFail(nav->interactivePopGestureRecognizer());
    // Same swipe, different winner: the back recognizer takes it and pops second.
    ASSERT_TRUE(sim::pan(strip, {3, 50}, {203, 50}, 1.2, 12));
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), first);
}

TEST_F(ScrollViewTest, TheDelegateMayMoveTheRestingPoint) {
    rec->retarget = Point{0, 44};
    // The release is at offset 30, and the small speed adds 4, hence the proposed 34. The velocity
    // handed to the delegate has the offset's sign, not the finger's, so a finger moving up is
    // logged as down.
    scroll->drag({0, -30}, {0, -10});
    EXPECT_EQ(rec->calls[2], "will-end-drag 0,34 down");
    // Lands on the delegate's 44 instead of the proposed 34.
    scroll->finishDecelerating();
    EXPECT_EQ(scroll->contentOffset(), Point(0, 44));
}

// A delegate that sets the top inset as it hears of the release, as a
// pull-to-refresh header opens room for itself.
class InsetOnRelease : public ScrollViewDelegate {
public:
    double topOnRelease = 0;
    void scrollViewDidEndDragging(ScrollView& s, bool) override {
        // Starts from the current insets and replaces only the top, so the other three sides keep
        // their values.
        EdgeInsets inset = s.contentInset();
        inset.top = topOnRelease;
        s.setContentInset(inset);
    }
};

TEST_F(ScrollViewTest, InsetsChangedOnReleaseDecideWhereTheContentRests) {
    struct Case {
        const char* what;
        // pull is the finger's travel, positive downwards, and rest is the expected y offset. The
        // fifth case starts at -50, is pulled 120 to -170, and the top inset drops to 20 on
        // release, so it comes to rest at -20.
        double topBefore, pull, topOnRelease, rest;
    };
    const Case cases[] = {
        {"pulled beyond the top, room opened: rests on the room's edge", 0, 80, 50, -50},
        {"pulled just into the room opened: stays where it was let go", 0, 30, 50, -30},
        {"room kept as it was: springs back to the top", 0, 80, 0, 0},
        {"room closed under a pulled list: springs back to the new top", 50, 120, 0, 0},
        {"room narrowed: rests on the narrower edge", 50, 120, 20, -20},
        {"inside the content: the room changes nothing", 0, -300, 50, 300},
    };
    auto insets = std::make_shared<InsetOnRelease>();
    scroll->setDelegate(insets);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scroll->setContentInset({c.topBefore, 0, 0, 0});
        // Each case begins at the top edge its own inset allows, so pull is measured from there
        // and the offset left by the previous case doesn't matter.
        scroll->setContentOffset({0, -c.topBefore});
        // Must be set before the drag, because the delegate reads it during the release inside
        // drag.
        insets->topOnRelease = c.topOnRelease;
        scroll->drag({0, c.pull});
        rltest::advance(ScrollView::kDecelerationTime);
        EXPECT_FALSE(scroll->isDecelerating());
        EXPECT_EQ(scroll->contentOffset(), Point(0, c.rest));
    }
}

TEST_F(ScrollViewTest, PagingRestsOnPages) {
    // Four pages of 320, resting at 0, 320, 640 and 960. Without speed the nearest page wins, with
    // the turning point at 160.
    auto pager = ScrollView::create({0, 0, 320, 200});
    pager->setContentSize({320 * 4, 200});
    pager->pagingEnabled = true;
    pager->drag({-100, 0});  // slowly, less than half a page
    pager->finishDecelerating();
    EXPECT_EQ(pager->contentOffset(), Point(0, 0));
    pager->drag({-200, 0});  // more than half
    pager->finishDecelerating();
    EXPECT_EQ(pager->contentOffset(), Point(320, 0));
    // Only 20 points, from 320 to 340, which is nearest to the page it started on; the speed at
    // release is what turns it to 640.
    pager->drag({-20, 0}, {-500, 0});  // a short flick still turns the page
    pager->finishDecelerating();
    EXPECT_EQ(pager->contentOffset(), Point(640, 0));
    // The second drag starts without finishing the first one's deceleration. Together they ask for
    // far more than the last page, which begins at 1280 - 320 = 960.
    pager->drag({-500, 0}, {-500, 0});
    pager->drag({-500, 0}, {-500, 0});
    pager->finishDecelerating();
    EXPECT_EQ(pager->contentOffset(), Point(960, 0));  // never past the last page
    // Vertical drags do nothing when the content is no taller than the view.
    pager->drag({0, -80});
    EXPECT_EQ(pager->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesTheLeast) {
    // The rect ends at 544, so the offset becomes 544 - 200 = 344: its bottom edge just meets the
    // view's.
    scroll->scrollRectToVisible({0, 500, 100, 44}, false);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 344));
    scroll->scrollRectToVisible({0, 400, 100, 44}, false);  // already visible
    EXPECT_EQ(scroll->contentOffset(), Point(0, 344));
    // Above the visible part, so here the top edges are aligned instead.
    scroll->scrollRectToVisible({0, 100, 100, 44}, false);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 100));
    // A rect with a NaN coordinate is ignored; the offset must not become NaN.
    scroll->scrollRectToVisible({0, std::nan(""), 1, 1}, false);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 100));
    EXPECT_TRUE(scroll->scrollToTop());
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
    // The result tells the caller whether the request was taken; with scrollsToTop off it is
    // false.
    scroll->scrollsToTop = false;
    EXPECT_FALSE(scroll->scrollToTop());
}

TEST_F(ScrollViewTest, DraggingCanDismissTheKeyboard) {
    auto root = View::create({0, 0, 320, 480});
    auto field = TextField::create({0, 0, 100, 30});
    root->addSubview(scroll);
    // The field is a sibling of the scroll view, not inside it, so the dismissal reaches a first
    // responder elsewhere in the tree.
    root->addSubview(field);
    field->becomeFirstResponder();
    scroll->drag({0, -10});
    EXPECT_TRUE(field->isFirstResponder());
    // The first drag kept the keyboard under the default mode; the mode in force when a drag
    // happens decides.
    scroll->keyboardDismissMode = KeyboardDismissMode::OnDrag;
    scroll->drag({0, -10});
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(ScrollViewTest, ZoomingScalesTheDelegatesView) {
    auto image = View::create({0, 0, 100, 200});
    scroll->addSubview(image);
    // The scroll view scales whichever view its delegate returns, so this must be set before
    // zooming.
    rec->zoomView = image;
    scroll->minimumZoomScale = 1;
    scroll->maximumZoomScale = 3;
    scroll->setZoomScale(2);
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(image->frame(), Rect(0, 0, 200, 400));
    // The content size now follows the zoomed view, 100 by 200 times 2, and replaces the 1000 tall
    // content from SetUp.
    EXPECT_EQ(scroll->contentSize(), Size(200, 400));
    scroll->setZoomScale(10);  // clamped
    EXPECT_EQ(scroll->zoomScale(), 3);
    // The rect is in the image's unscaled coordinates. Fitting 50 by 100 into 100 by 200 gives
    // scale 2, and the origin is scaled with it: (50, 100) becomes (100, 200).
    scroll->zoomToRect({50, 100, 50, 100}, false);
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(scroll->contentOffset(), Point(100, 200));
}

TEST_F(ScrollViewTest, OffsetObserversHearEachChangeBeforeTheDelegate) {
    std::vector<std::string> heard;
    // Also serves as the flag for the nested registration: zero means not added yet, so the
    // observer registers the second one only once.
    int second = 0;
    const int first = scroll->addContentOffsetObserver([&](ScrollView& s, Point offset) {
        EXPECT_EQ(&s, scroll.get());
        heard.push_back("observer " + std::to_string(int(offset.y)));
        // Added from inside: heard from the next change on.
        if (second == 0)
            second = scroll->addContentOffsetObserver([&](ScrollView&, Point) { heard.push_back("second"); });
    });
    scroll->setContentOffset({0, 30});
    EXPECT_EQ(heard, std::vector<std::string>{"observer 30"});
    EXPECT_EQ(rec->calls, std::vector<std::string>{"scroll 0,30"});
    scroll->setContentOffset({0, 30});  // no change, no call
    // From 30 to 50. Both observers hear this change, in the order they were added.
    scroll->drag({0, -20});
    EXPECT_EQ(heard, (std::vector<std::string>{"observer 30", "observer 50", "second"}));
    scroll->removeContentOffsetObserver(first);
    // Removing an id that is gone or was not handed out does nothing, so the second observer is
    // still registered and the count stays 1.
    scroll->removeContentOffsetObserver(first);  // twice: nothing more
    scroll->removeContentOffsetObserver(12345);
    EXPECT_EQ(scroll->contentOffsetObserverCount(), 1u);
    scroll->removeContentOffsetObserver(second);
    scroll->setContentOffset({0, 0});
    EXPECT_EQ(heard.size(), 3u);
}
