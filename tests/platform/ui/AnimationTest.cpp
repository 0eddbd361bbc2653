/*
 * Runs view, layer and transaction animations on a clock that the tests move by hand with
 * rltest::advance. Changes to a view are readable at once, while completions and stop calls wait
 * for that clock, so most checks look shortly before and shortly after the expected end. Layer
 * animations are held under a key and leave the model value alone; their current value is read as
 * a presentation value. The flag passed at the end tells an animation that ran out from one that
 * was cut short.
 */
#include <gtest/gtest.h>

#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the tests start view animations, which they then follow through
        // ui::Animation.
        ui::Animation::install();
        view = ui::View::create(ui::Rect(0, 0, 100, 100));
    }
    rltest::TempHome home;
    std::shared_ptr<ui::View> view;
};

class StopRecorder : public ui::AnimationDelegate {
public:
    // Starts are only counted, but stops keep their flag: true for a run that reached its end,
    // false for one removed earlier.
    void animationDidStart(ui::BasicAnimation&) override { ++started; }
    void animationDidStop(ui::BasicAnimation&, bool finished) override { stops.push_back(finished); }
    int started = 0;
    std::vector<bool> stops;
};

}  // namespace

TEST_F(AnimationTest, ChangesApplyAtOnceAndCompletionsWaitForDelayPlusDuration) {
    struct Case {
        double duration, delay;
        unsigned options;
        double endsAfter;
    };
    // The end is the delay plus the duration, and the way back doubles the duration: 0.5 + 0.25
    // gives 0.75, and 0.2 with autoreverse gives 0.4.
    std::vector<Case> cases = {
        {0.3, 0, ui::AnimationOptionNone, 0.3},
        {0.25, 0.5, ui::AnimationOptionCurveEaseIn, 0.75},
        {0.2, 0, ui::AnimationOptionAutoreverse, 0.4},
        {0, 0, ui::AnimationOptionNone, 0},
    };
    for (auto& c : cases) {
        // An optional keeps "not called yet" apart from "called with false". EXPECT_FALSE on it
        // checks that it is empty and not what it holds.
        std::optional<bool> finished;
        ui::View::animate(c.duration, c.delay, c.options, [&] { view->setAlpha(0.5); },
                          [&](bool f) { finished = f; });
        EXPECT_DOUBLE_EQ(view->alpha(), 0.5);
        // Even the case with no duration and no delay counts as running here, because its
        // completion has not been delivered yet.
        EXPECT_EQ(ui::Animation::runningCount(), 1u);
        if (c.endsAfter > 0) {
            // Stops 0.01 short of the end, then goes 0.01 past it: 0.74 and 0.76 for the second
            // case. An end at 0 has no time before it, so that check is skipped.
            rltest::advance(c.endsAfter - 0.01);
            EXPECT_FALSE(finished) << c.endsAfter;
        }
        rltest::advance(0.02);
        EXPECT_EQ(finished, std::optional<bool>(true)) << c.endsAfter;
        EXPECT_EQ(ui::Animation::runningCount(), 0u);
        // Puts the value back so that 0.5 is a real change in the next case too.
        view->setAlpha(1);
    }
}

TEST_F(AnimationTest, RepeatingAnimationsRunUntilCancelled) {
    std::optional<bool> finished;
    ui::Animation::animate(0.5, 0, ui::AnimationOptionRepeat | ui::AnimationOptionAutoreverse, [] {},
                           [&](bool f) { finished = f; });
    // One cycle is 0.5 forth and 0.5 back, so this passes about a hundred cycles without a
    // completion.
    rltest::advance(100);
    EXPECT_FALSE(finished);
    // The completion runs inside this call, with false, as no time passes before the check.
    ui::Animation::cancelAll();
    EXPECT_EQ(finished, std::optional<bool>(false));
    // With animations off, completions come on the next turn.
    ui::View::setAnimationsEnabled(false);
    bool done = false;
    ui::View::animate(5, [] {}, [&](bool) { done = true; });
    rltest::drain();
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, BeginCommitCallsItsDidStopHandlerWithTheName) {
    std::vector<std::string> stopped;
    // The duration, delay and handler set from here on belong to the block that commitAnimations
    // closes. It ends at 0.1 + 0.4 = 0.5, so 0.45 is too early and 0.55 is past it.
    ui::Animation::beginAnimations("removeFromSuperviewWithAnimation");
    ui::Animation::setAnimationDuration(0.4);
    ui::Animation::setAnimationDelay(0.1);
    ui::Animation::setAnimationDidStopHandler([&](const std::string& name, bool finished) {
        if (finished) stopped.push_back(name);
    });
    view->setFrame(ui::Rect(0, 200, 100, 100));
    ui::Animation::commitAnimations();
    ui::Animation::commitAnimations();  // unbalanced: ignored
    rltest::advance(0.45);
    EXPECT_TRUE(stopped.empty());
    rltest::advance(0.1);
    EXPECT_EQ(stopped, std::vector<std::string>{"removeFromSuperviewWithAnimation"});
}

TEST_F(AnimationTest, TransitionFromViewReplacesOrHidesTheView) {
    auto parent = ui::View::create(ui::Rect(0, 0, 320, 480));
    auto from = ui::View::create();
    auto to = ui::View::create();
    parent->addSubview(from);
    bool done = false;
    ui::Animation::transitionFromView(from, to, 0.3, ui::AnimationOptionTransitionCrossDissolve, [&](bool) { done = true; });
    // The views trade places as soon as the transition starts; only the completion waits for the
    // 0.3 seconds.
    EXPECT_EQ(to->superview(), parent);
    EXPECT_EQ(from->superview(), nullptr);
    rltest::advance(0.3);
    EXPECT_TRUE(done);
    // The roles are reversed and the option switches hidden flags: the outgoing view is hidden and
    // the incoming one shown, with no time passing.
    ui::Animation::transitionFromView(to, from, 0, ui::Animation::AnimationOptionShowHideTransitionViews);
    EXPECT_TRUE(to->isHidden());
    EXPECT_FALSE(from->isHidden());
}

TEST_F(AnimationTest, KeyedRotationRunsForEverUntilItsKeyIsRemoved) {
    auto recorder = std::make_shared<StopRecorder>();
    auto spin = ui::addEndlessRotation(view, 2.0);
    // Set after the animation was added, so the recorder is only checked for the stop and not for
    // the start.
    spin->delegate = recorder;
    EXPECT_EQ(ui::Animation::animationKeys(view->layer()), std::vector<std::string>{"rotationAnimation"});
    EXPECT_EQ(ui::Animation::animationForKey(view->layer(), "rotationAnimation"), spin);
    rltest::advance(0.5);
    // One turn takes 2 seconds, so 0.5 seconds is a quarter turn. After 2.5 seconds it is 1.25
    // turns, or 2.5 pi, and not wrapped back to half a pi.
    EXPECT_NEAR(*ui::Animation::presentationValue(view->layer(), "transform.rotation.z"), M_PI / 2, 1e-3);
    rltest::advance(2.0);  // cumulative: keeps turning past one revolution
    EXPECT_NEAR(*ui::Animation::presentationValue(view->layer(), "transform.rotation.z"), 2.5 * M_PI, 1e-3);
    EXPECT_EQ(view->transform(), ui::AffineTransform());  // the model value never changes
    ui::Animation::removeAnimationForKey(view->layer(), "rotationAnimation");
    EXPECT_TRUE(ui::Animation::animationKeys(view->layer()).empty());
    EXPECT_EQ(recorder->stops, std::vector<bool>{false});
    // The value is an optional that is empty once nothing animates the key path, so the earlier
    // reads may dereference it only while the rotation runs.
    EXPECT_FALSE(ui::Animation::presentationValue(view->layer(), "transform.rotation.z"));
}

TEST_F(AnimationTest, FiniteLayerAnimationsEndOnTheClockAndReplaceTheirKey) {
    auto recorder = std::make_shared<StopRecorder>();
    auto grow = ui::BasicAnimation::animationWithKeyPath("transform.scale");
    grow->fromValue = 1;
    grow->toValue = 2;
    grow->duration = 1;
    // Two runs of one second end at 2. At 1.5 the second run is halfway from 1 to 2, giving 1.5
    // and not 2.5, since the runs do not add up. At 2.1 it is over and its key is gone.
    grow->repeatCount = 2;
    grow->delegate = recorder;
    ui::Animation::addAnimation(view->layer(), grow, "grow");
    // The start is reported while adding, before the clock moves.
    EXPECT_EQ(recorder->started, 1);
    rltest::advance(1.5);
    EXPECT_NEAR(*ui::Animation::presentationValue(view->layer(), "transform.scale"), 1.5, 1e-6);
    rltest::advance(0.6);
    EXPECT_EQ(recorder->stops, std::vector<bool>{true});
    EXPECT_TRUE(ui::Animation::animationKeys(view->layer()).empty());

    // A second animation under the same key stops the first.
    auto a = ui::BasicAnimation::animationWithKeyPath("opacity");
    auto b = ui::BasicAnimation::animationWithKeyPath("opacity");
    std::vector<std::string> ends;
    a->onStop = [&](bool f) { ends.push_back(std::string("a ") + (f ? "done" : "stopped")); };
    b->onStop = [&](bool f) { ends.push_back(std::string("b ") + (f ? "done" : "stopped")); };
    ui::Animation::addAnimation(view->layer(), a, "fade");
    ui::Animation::addAnimation(view->layer(), b, "fade");
    // Neither animation sets a duration, so b has to end within this second by default. The entry
    // for a comes first because b took its key.
    rltest::advance(1);
    EXPECT_EQ(ends, (std::vector<std::string>{"a stopped", "b done"}));
    ui::Animation::addAnimation(nullptr, a, "x");  // nothing to animate: ignored
    ui::Animation::removeAllAnimations(nullptr);
}

TEST_F(AnimationTest, TransactionCompletionWaitsForItsDurationUnlessActionsAreOff) {
    // A counter and not a flag, so a block called twice would show.
    int done = 0;
    ui::Transaction::begin();
    ui::Transaction::setAnimationDuration(0.5);
    ui::Transaction::setCompletionBlock([&] { ++done; });
    ui::Transaction::commit();
    // The commit alone completes nothing: 0.4 is short of the 0.5 set above, and 0.6 is past it.
    rltest::advance(0.4);
    EXPECT_EQ(done, 0);
    rltest::advance(0.2);
    EXPECT_EQ(done, 1);
    ui::Transaction::begin();
    // No duration has to pass now, so draining the pending turn is enough for the block to run.
    ui::Transaction::setDisableActions(true);
    EXPECT_TRUE(ui::Transaction::disableActions());
    ui::Transaction::setCompletionBlock([&] { ++done; });
    ui::Transaction::commit();
    rltest::drain();
    EXPECT_EQ(done, 2);
}
