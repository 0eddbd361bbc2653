/*
 * Drives the gesture recognisers with simulated touches and checks what their actions report. The
 * fixture puts one target view in a key window; the tests attach recognisers to it, to the window
 * or to added subviews, run a gesture from ui::sim, and read counters or recorded states. Where
 * recognition depends on time, the test moves the run loop forward with rltest::advance. Counters
 * mostly run on through a test, so a later expected value includes the earlier gestures.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using ui::GestureRecognizer;
using ui::GestureRecognizerState;

namespace {

// Counts the actions of a recogniser and the states it was in.
struct Recorder {
    std::vector<GestureRecognizerState> states;
    // The returned action captures this recorder by pointer, so the recorder must stay alive and
    // in place as long as a recogniser may call it.
    GestureRecognizer::Action action() {
        return [this](GestureRecognizer& g) { states.push_back(g.state()); };
    }
    size_t count(GestureRecognizerState s) const { return std::count(states.begin(), states.end(), s); }
};

// Answers each question from a public flag, so a test can change the answer between two gestures
// without replacing the delegate. The defaults allow a gesture to begin and to receive touches,
// but not to run beside another.
class Delegate : public ui::GestureRecognizerDelegate {
public:
    bool begin = true;
    bool receive = true;
    bool together = false;
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const ui::Touch&) override { return receive; }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                            GestureRecognizer&) override {
        return together;
    }
};

class GestureRecognizerTest : public ::testing::Test {
protected:
    // The screen is set to the phone before the window is created. The target starts at y = 100,
    // so points given in its coordinates differ from window coordinates.
    void SetUp() override {
        ui::Screen::mainScreen().usePhone();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        target = ui::View::create(ui::Rect(0, 100, 320, 300));
        window->addSubview(target);
    }
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> target;
};

}  // namespace

TEST_F(GestureRecognizerTest, SingleTapWaitsForTheDoubleTapToFail) {
    Recorder single, twice;
    auto one = std::make_shared<ui::TapGestureRecognizer>(single.action());
    auto two = std::make_shared<ui::TapGestureRecognizer>(twice.action());
    two->numberOfTapsRequired = 2;
    // The single tap may fire only once the double tap has failed, which happens when no second
    // tap comes in time.
    one->requireGestureRecognizerToFail(two);
    target->addGestureRecognizer(one);
    target->addGestureRecognizer(two);

    ASSERT_TRUE(ui::sim::tap(target));
    EXPECT_TRUE(single.states.empty());  // still waiting for a second tap
    rltest::advance(ui::kTapWaitInterval / 2);
    EXPECT_TRUE(single.states.empty());
    // Together with the half interval above, 1.5 intervals have now passed since the tap, so the
    // double tap has failed and the held single tap is let through.
    rltest::advance(ui::kTapWaitInterval);
    EXPECT_EQ(single.states, std::vector<GestureRecognizerState>{ui::GestureRecognizerStateRecognized});
    EXPECT_TRUE(twice.states.empty());

    ui::sim::doubleTap(target);
    rltest::advance(1);
    EXPECT_EQ(twice.states.size(), 1u);
    // The one entry is still the tap from the first half of the test.
    EXPECT_EQ(single.states.size(), 1u);  // the double tap took both taps
    // Both recognisers must be back in Possible, or they could not take part in a next gesture.
    EXPECT_EQ(one->state(), GestureRecognizerState::Possible);
    EXPECT_EQ(two->state(), GestureRecognizerState::Possible);
}

TEST_F(GestureRecognizerTest, LongPressBeginsAfterItsDurationAndEndsOnRelease) {
    Recorder r;
    auto press = std::make_shared<ui::LongPressGestureRecognizer>(r.action());
    target->addGestureRecognizer(press);
    // The default minimum duration lies between this press of 0.3 s and the next one of 0.8 s.
    ui::sim::longPress(target, 0.3);  // too short
    EXPECT_TRUE(r.states.empty());
    ui::sim::longPress(target, 0.8, ui::Point{40, 50});
    // The finger does not move during the press, so no Changed comes between the two states.
    EXPECT_EQ(r.states, (std::vector<GestureRecognizerState>{GestureRecognizerState::Began, GestureRecognizerState::Ended}));
    // The location can still be read after the gesture has ended, in the coordinates of the view
    // asked for.
    EXPECT_EQ(press->locationInView(target), (ui::Point{40, 50}));
}

TEST_F(GestureRecognizerTest, PanReportsTranslationVelocityAndStates) {
    Recorder r;
    ui::Point translation;
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addTarget(r.action());
    // A second target beside the recorder: both are called for the same gesture. The downcast
    // holds because this action is attached to a pan recogniser only.
    pan->addTarget([&](GestureRecognizer& g) {
        translation = static_cast<ui::PanGestureRecognizer&>(g).translationInView(target);
    });
    target->addGestureRecognizer(pan);
    ui::sim::pan(target, {10, 10}, {130, 70}, 0.6, 6);
    EXPECT_EQ(r.count(GestureRecognizerState::Began), 1u);
    // The path has six moves. One of them is taken up by Began, and the bound leaves some slack
    // for the rest.
    EXPECT_GE(r.count(GestureRecognizerState::Changed), 4u);
    EXPECT_EQ(r.states.back(), GestureRecognizerState::Ended);
    // End minus start: (130 - 10, 70 - 10).
    EXPECT_EQ(translation, (ui::Point{120, 60}));
    // 20 points per 0.1 s step to the right.
    EXPECT_NEAR(pan->velocityInView(target).x, 200, 0.01);
    // 60 points down in 0.6 s is 100 points per second.
    EXPECT_NEAR(pan->velocityInView(target).y, 100, 0.01);

    // Resetting the translation mid-gesture makes later reports relative.
    std::vector<ui::Point> seen;
    // The recorder and the first lambda are dropped, so only the resetting action sees the next
    // pan.
    pan->removeAllTargets();
    pan->addTarget([&](GestureRecognizer& g) {
        auto& p = static_cast<ui::PanGestureRecognizer&>(g);
        seen.push_back(p.translationInView(target));
        // With the translation set back after each report, the next one holds only the newest
        // step: 60 points in 3 steps gives 20, where a running total would have grown. The last
        // report comes at release, with no movement since the reset, so it is (0, 0).
        p.setTranslation({0, 0}, target);
    });
    ui::sim::pan(target, {10, 10}, {70, 10}, 0.3, 3);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.back(), (ui::Point{0, 0}));
    EXPECT_EQ(seen[1], (ui::Point{20, 0}));
}

TEST_F(GestureRecognizerTest, SwipesRecogniseOnlyTheirDirections) {
    // The first two fields are direction bit masks: what the recogniser accepts and which way the
    // finger goes.
    struct Case {
        unsigned accepts;
        unsigned swiped;
        bool fires;
    };
    std::vector<Case> cases = {
        {ui::SwipeDirectionRight, ui::SwipeDirectionRight, true},
        {ui::SwipeDirectionRight, ui::SwipeDirectionLeft, false},
        {ui::SwipeDirectionLeft | ui::SwipeDirectionRight, ui::SwipeDirectionLeft, true},
        {ui::SwipeDirectionUp, ui::SwipeDirectionDown, false},
        {ui::SwipeDirectionDown, ui::SwipeDirectionDown, true},
    };
    for (auto& c : cases) {
        int fired = 0;
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([&](GestureRecognizer&) { ++fired; });
        // Directions combine with a bitwise or, so a recogniser set to left or right must fire for
        // a left swipe alone.
        swipe->direction = c.accepts;
        target->addGestureRecognizer(swipe);
        ui::sim::swipe(target, c.swiped);
        EXPECT_EQ(fired, c.fires ? 1 : 0) << c.accepts << " " << c.swiped;
        // The action refers to this round's counter, which ends with the loop body; removing the
        // recogniser also keeps it from competing in the next round.
        target->removeGestureRecognizer(swipe);
    }
    // Too short a movement is no swipe.
    int fired = 0;
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([&](GestureRecognizer&) { ++fired; });
    target->addGestureRecognizer(swipe);
    // The direction is the one used successfully in the table above, so only the distance of 10
    // points can make it fail.
    ui::sim::swipe(target, ui::SwipeDirectionRight, 10);
    EXPECT_EQ(fired, 0);
}

TEST_F(GestureRecognizerTest, PinchReportsTheScale) {
    double scale = 0;
    auto pinch = std::make_shared<ui::PinchGestureRecognizer>(
        [&](GestureRecognizer& g) { scale = static_cast<ui::PinchGestureRecognizer&>(g).scale(); });
    target->addGestureRecognizer(pinch);
    ui::sim::pinch(target, 2.0);
    EXPECT_NEAR(scale, 2.0, 1e-9);
    ui::sim::pinch(target, 0.5);
    // The scale starts afresh with each gesture: carried over from the first pinch it would be 2.0
    // * 0.5 = 1.0.
    EXPECT_NEAR(scale, 0.5, 1e-9);
}

TEST_F(GestureRecognizerTest, DelegateDecidesBeginningReceivingAndSharing) {
    auto delegate = std::make_shared<Delegate>();
    int taps = 0, pans = 0;
    auto tap = std::make_shared<ui::TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; });
    tap->delegate = delegate;
    target->addGestureRecognizer(tap);
    // One answer is refused at a time and then restored, so each missing tap has a single cause,
    // and the tap that follows shows that the refusal leaves nothing behind.
    delegate->begin = false;
    ui::sim::tap(target);
    EXPECT_EQ(taps, 0);
    delegate->begin = true;
    delegate->receive = false;
    ui::sim::tap(target);
    EXPECT_EQ(taps, 0);
    delegate->receive = true;
    ui::sim::tap(target);
    EXPECT_EQ(taps, 1);
    // A disabled recogniser stays silent although the delegate now allows everything.
    tap->enabled = false;
    ui::sim::tap(target);
    EXPECT_EQ(taps, 1);

    // Two pans on the same touches: only one wins unless the delegate lets both run.
    auto outer = std::make_shared<ui::PanGestureRecognizer>([&](GestureRecognizer& g) {
        // Only Began is counted, so a pan adds one for each recogniser that wins, however many
        // moves it has.
        if (g.state() == GestureRecognizerState::Began) ++pans;
    });
    auto inner = std::make_shared<ui::PanGestureRecognizer>([&](GestureRecognizer& g) {
        if (g.state() == GestureRecognizerState::Began) ++pans;
    });
    // Only the inner recogniser has the delegate, so one side's consent is enough for both to run.
    inner->delegate = delegate;
    window->addGestureRecognizer(outer);
    target->addGestureRecognizer(inner);
    ui::sim::pan(target, {10, 10}, {100, 10});
    EXPECT_EQ(pans, 1);
    delegate->together = true;
    ui::sim::pan(target, {10, 10}, {100, 10});
    // The first pan gave 1; the second gives one for each recogniser, 1 + 2 = 3.
    EXPECT_EQ(pans, 3);
}

// A view that counts the touches that end on it and the ones taken from it.
class TouchCountingView : public ui::View {
public:
    int ended = 0, cancelled = 0;
    void touchesEnded(const std::vector<ui::Touch>&, const ui::Event*) override { ++ended; }
    void touchesCancelled(const std::vector<ui::Touch>&, const ui::Event*) override { ++cancelled; }
};

TEST_F(GestureRecognizerTest, ARecognisedGestureCancelsTheTouchesOfTheViewUnderIt) {
    auto pad = std::make_shared<TouchCountingView>();
    pad->setFrame(ui::Rect(10, 10, 100, 40));
    target->addSubview(pad);
    // A first tap without any recogniser shows that the pad normally gets its touches ended.
    ASSERT_TRUE(ui::sim::tap(pad));
    EXPECT_EQ(pad->ended, 1);
    int taps = 0;
    auto tap = std::make_shared<ui::TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; });
    target->addGestureRecognizer(tap);
    ui::sim::tap(pad);
    EXPECT_EQ(taps, 1);
    // The count stands still because the recognised tap turned the pad's touch into a cancelled
    // one.
    EXPECT_EQ(pad->ended, 1);
    EXPECT_EQ(pad->cancelled, 1);
    // With this off, the action and the view both get the tap: taps and ended each go up by one.
    tap->cancelsTouchesInView = false;
    ui::sim::tap(pad);
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(pad->ended, 2);
}

// A single tap on an enabled control is the control's: the plain taps of the
// views around it stay out, other gestures (a double tap) and the control's
// own recognisers do not; a disabled control or a text field keeps nothing.
TEST_F(GestureRecognizerTest, ASingleTapOnAControlIsTheControlsOwn) {
    auto button = std::make_shared<ui::Button>();
    button->setFrame(ui::Rect(10, 10, 100, 40));
    target->addSubview(button);
    auto field = ui::TextField::create(ui::Rect(10, 60, 100, 40));
    target->addSubview(field);
    int pressed = 0, taps = 0, doubleTaps = 0, ownTaps = 0;
    button->addAction([&](const std::shared_ptr<ui::Control>&, const ui::Event*) { ++pressed; },
                      ui::ControlEventTouchUpInside);
    target->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; }));
    auto twice = std::make_shared<ui::TapGestureRecognizer>([&](GestureRecognizer&) { ++doubleTaps; });
    twice->numberOfTapsRequired = 2;
    // The double tap sits on the window and the plain tap on the target, so both watch from around
    // the button.
    window->addGestureRecognizer(twice);

    ASSERT_TRUE(ui::sim::tap(button));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(taps, 0) << "the button's tap is its own";
    // Time passes so that the tap just made cannot count as the first half of the double tap.
    rltest::advance(1);
    ui::sim::doubleTap(button);
    EXPECT_EQ(doubleTaps, 1) << "a double tap still reaches the window";

    auto own = std::make_shared<ui::TapGestureRecognizer>([&](GestureRecognizer&) { ++ownTaps; });
    // Without this, the recogniser would cancel the button's own touch when it fires.
    own->cancelsTouchesInView = false;
    button->addGestureRecognizer(own);
    rltest::advance(1);
    ui::sim::tap(button);
    EXPECT_EQ(ownTaps, 1) << "the button's own recogniser sees it";
    EXPECT_EQ(taps, 0);
    button->removeGestureRecognizer(own);

    // Its own recogniser is gone by now, so the one tap counted next can only come from the target
    // around the disabled button.
    button->setEnabled(false);
    rltest::advance(1);
    ui::sim::tap(button);
    EXPECT_EQ(taps, 1) << "a disabled button keeps no tap";
    rltest::advance(1);
    ui::sim::tap(field);
    EXPECT_EQ(taps, 2) << "a text field keeps no tap";
}

TEST_F(GestureRecognizerTest, HiddenOrCoveredViewsAreNotReached) {
    int taps = 0;
    auto tap = std::make_shared<ui::TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; });
    target->addGestureRecognizer(tap);
    // Added after the target and covering it whole, the view takes the touch, and the simulator
    // returns false because the tap did not reach the view asked for.
    auto cover = ui::View::create(ui::Rect(0, 0, 320, 568));
    window->addSubview(cover);
    EXPECT_FALSE(ui::sim::tap(target));
    // The cover goes first, so that hiding is the only thing left to block the next tap.
    cover->removeFromSuperview();
    target->setHidden(true);
    EXPECT_FALSE(ui::sim::tap(target));
    EXPECT_EQ(taps, 0);
    // A view in no window still takes simulated touches through its own tree.
    auto loose = ui::View::create(ui::Rect(0, 0, 50, 50));
    auto looseTap = std::make_shared<ui::TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; });
    loose->addGestureRecognizer(looseTap);
    EXPECT_TRUE(ui::sim::tap(loose));
    // The single count comes from the loose view; the two blocked taps added nothing.
    EXPECT_EQ(taps, 1);
}
