/*
 * Checks how a control turns touches and direct sends into calls of registered actions, with a
 * Button as the control and ActionTarget as a receiver that logs each call. Actions are registered
 * first, then set off either by code through sendActionsForControlEvents or by touches through the
 * helpers, and the log or a counter shows what ran and in which order. Enabled, selected and
 * hidden states and the widened touch area are covered as well. The last test is separate and
 * deals with text ranges counted in UTF-16 units.
 */
#include "platform/ui/Control.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "tests/platform/ui/UiTestHelpers.h"
#include "tests/support/TempHome.h"

using namespace ui;
using namespace uitest;

namespace {

// A screen-like target with the three action shapes the app uses.
class ActionTarget {
public:
    std::vector<std::string> log;
    void plain() { log.push_back("plain"); }
    void withSender(std::shared_ptr<View> sender) { log.push_back(sender ? "sender" : "no sender"); }
    // Takes a narrower type than the sender's base class, so the pointer is null if the sender is
    // not a Button.
    void withButton(std::shared_ptr<Button> b) { log.push_back(b ? "button" : "not a button"); }
    // The event is null when code sends the action and no touch stands behind it.
    void withEvent(std::shared_ptr<Control>, const Event* e) { log.push_back(e ? "event" : "no event"); }
};

class ControlTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    std::shared_ptr<Button> button = Button::create({0, 0, 100, 40});
    // The fixture holds the one lasting reference to the target, so resetting it destroys the
    // target.
    std::shared_ptr<ActionTarget> screen = std::make_shared<ActionTarget>();
};

}  // namespace

// Actions run in the order they were added, and one send reaches just those whose event mask
// contains the event. The four registrations share one target, so allTargets counts 1, while
// allControlEvents joins all their masks.
TEST_F(ControlTest, ActionsRunInOrderForTheirEvents) {
    button->addTarget(screen, &ActionTarget::plain, ControlEventTouchUpInside);
    button->addTarget(screen, &ActionTarget::withSender, ControlEventTouchUpInside | ControlEventTouchDown);
    button->addTarget(screen, &ActionTarget::withButton, ControlEventTouchUpInside);
    button->addTarget(screen, &ActionTarget::withEvent, ControlEventValueChanged);
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(screen->log, (std::vector<std::string>{"plain", "sender", "button"}));
    screen->log.clear();
    button->sendActionsForControlEvents(ControlEventValueChanged);
    EXPECT_EQ(screen->log, (std::vector<std::string>{"no event"}));
    EXPECT_EQ(button->allTargets().size(), 1u);
    EXPECT_EQ(button->allControlEvents(), ControlEventTouchUpInside | ControlEventTouchDown | ControlEventValueChanged);
}

// Registering the same target and method again widens the mask of the existing entry. Touch up
// therefore logs one call and not two, and the touch down added by the second registration brings
// the log to 2.
TEST_F(ControlTest, AddingThePairTwiceAddsEventsNotCalls) {
    button->addTarget(screen, &ActionTarget::plain, ControlEventTouchUpInside);
    button->addTarget(screen, &ActionTarget::plain, ControlEventTouchUpInside | ControlEventTouchDown);
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(screen->log.size(), 1u);
    button->sendActionsForControlEvents(ControlEventTouchDown);
    EXPECT_EQ(screen->log.size(), 2u);
}

TEST_F(ControlTest, RemovingTargetsAndActions) {
    button->addTarget(screen, &ActionTarget::plain, ControlEventTouchUpInside | ControlEventTouchDown);
    button->addTarget(screen, &ActionTarget::withSender, ControlEventTouchUpInside);
    button->removeTarget(screen, &ActionTarget::plain, ControlEventTouchUpInside);
    // Both events go out in one send, and each remaining action runs once.
    button->sendActionsForControlEvents(ControlEventTouchUpInside | ControlEventTouchDown);
    EXPECT_EQ(screen->log, (std::vector<std::string>{"plain", "sender"}));  // plain only for touch down now
    // Without a method and a mask, the target's remaining entries all go.
    button->removeTarget(screen.get());
    EXPECT_FALSE(button->hasActionsForEvents(ControlEventAllEvents));
    int calls = 0;
    // A function has no target to be identified by, so the returned token is the handle for
    // removing it.
    int token = button->addAction([&](const std::shared_ptr<Control>&, const Event*) { ++calls; }, ControlEventTouchUpInside);
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    button->removeAction(token);
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(calls, 1);
}

// The control must not keep its target alive. Once the target is gone its entry is skipped and no
// longer listed.
TEST_F(ControlTest, TargetsAreKeptWeakly) {
    button->addTarget(screen, &ActionTarget::plain, ControlEventTouchUpInside);
    std::weak_ptr<ActionTarget> weak = screen;
    screen.reset();
    EXPECT_TRUE(weak.expired());
    button->sendActionsForControlEvents(ControlEventTouchUpInside);  // nothing to call, no crash
    EXPECT_TRUE(button->allTargets().empty());
}

TEST_F(ControlTest, AnActionMayRemoveTheControlAndItsActions) {
    auto parent = View::create();
    parent->addSubview(button);
    int calls = 0;
    button->addAction(
        [&](const std::shared_ptr<Control>& sender, const Event*) {
            ++calls;
            sender->removeFromSuperview();
            sender->removeTarget(nullptr);
        },
        ControlEventTouchUpInside);
    button->addAction([&](const std::shared_ptr<Control>&, const Event*) { ++calls; }, ControlEventTouchUpInside);
    std::weak_ptr<Button> weak = button;
    // Now the parent alone owns the button, and the first action ends that by removing it from the
    // parent.
    button.reset();
    // The temporary pointer from lock() keeps the button alive until the whole send is over. After
    // this statement nothing owns it any more, so it must be destroyed.
    weak.lock()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(calls, 2);  // actions collected before the first ran still run
    EXPECT_TRUE(weak.expired());
}

TEST_F(ControlTest, TouchesBecomeControlEvents) {
    std::vector<unsigned> events;
    // One recorder for each event, added in turn; e is captured by value because it changes with
    // each round of the loop.
    for (unsigned e : {ControlEventTouchDown, ControlEventTouchDownRepeat, ControlEventTouchDragInside, ControlEventTouchDragOutside,
                       ControlEventTouchDragEnter, ControlEventTouchDragExit, ControlEventTouchUpInside, ControlEventTouchUpOutside,
                       ControlEventTouchCancel})
        button->addAction([&events, e](const std::shared_ptr<Control>&, const Event*) { events.push_back(e); }, e);

    down(button, {50, 20});
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(button->isTracking());
    move(button, {60, 25});
    // The button is 100 wide, so with the slack a touch counts as inside up to x = 170. 300 is
    // beyond that and ends the highlight, while 150 is back inside although it is off the button
    // itself.
    move(button, {300, 25});  // beyond the 70 point slack
    EXPECT_FALSE(button->isHighlighted());
    move(button, {150, 25});  // back within the slack
    up(button, {150, 25});
    EXPECT_FALSE(button->isHighlighted());
    // At a crossing the drag event comes first and the exit or enter event follows it. The release
    // at 150 still counts as inside.
    EXPECT_EQ(events, (std::vector<unsigned>{ControlEventTouchDown, ControlEventTouchDragInside,
                                             ControlEventTouchDragOutside, ControlEventTouchDragExit,
                                             ControlEventTouchDragInside, ControlEventTouchDragEnter,
                                             ControlEventTouchUpInside}));
    events.clear();
    // The 2 makes this a repeated touch: the plain touch down is sent first and the repeat after
    // it. No move happens before the release, so no drag event appears.
    down(button, {10, 10}, 2);
    up(button, {500, 10});
    EXPECT_EQ(events, (std::vector<unsigned>{ControlEventTouchDown, ControlEventTouchDownRepeat, ControlEventTouchUpOutside}));
    events.clear();
    down(button, {10, 10});
    // A cancelled touch sends neither kind of touch up, but it must clear the highlight all the
    // same.
    cancel(button);
    EXPECT_EQ(events, (std::vector<unsigned>{ControlEventTouchDown, ControlEventTouchCancel}));
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ControlTest, DisabledControlsIgnoreTouchesButNotCode) {
    int taps = 0;
    button->addAction([&](const std::shared_ptr<Control>&, const Event*) { ++taps; }, ControlEventTouchUpInside);
    // Disabling stops touches, so the simulated tap does nothing, while a direct send from code
    // still runs the action.
    button->setEnabled(false);
    EXPECT_EQ(button->state(), unsigned(ControlStateDisabled));
    button->simulateTap();
    EXPECT_EQ(taps, 0);
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
    button->setEnabled(true);
    // Being selected changes the state but does not block taps.
    button->setSelected(true);
    button->simulateTap();
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(button->state(), unsigned(ControlStateSelected));
}

TEST_F(ControlTest, HitInsetsWidenTheTouchAreaOnlyWhileEnabledAndShown) {
    // Negative insets push the edges outward: the left edge moves from 0 to -10, so x = -5 counts
    // as inside.
    button->hitTestEdgeInsets = {-10, -10, -10, -10};
    const Point outside{-5, 20};
    EXPECT_TRUE(button->pointInside(outside, nullptr));
    // A disabled button falls back to its own bounds, where (5, 20) is still inside.
    button->setEnabled(false);
    EXPECT_FALSE(button->pointInside(outside, nullptr));
    EXPECT_TRUE(button->pointInside({5, 20}, nullptr));
    button->setEnabled(true);
    button->setHidden(true);
    EXPECT_FALSE(button->pointInside(outside, nullptr));
}

TEST(TextRanges, CountUtf16UnitsLikeTheAppsLengthChecks) {
    EXPECT_EQ(utf16Length("abc"), 3u);
    EXPECT_EQ(utf16Length("旅行"), 2u);
    EXPECT_EQ(utf16Length("a😀"), 3u);  // outside the basic plane: two units
    // A byte that is not valid UTF-8 counts as one unit, so three letters and the bad byte make 4.
    EXPECT_EQ(utf16Length("bad\xff"), 4u);
    // A range is a start and a length in UTF-16 units: {1, 3} covers "ell". In "a😀b" the emoji
    // takes units 1 and 2, so {1, 2} removes it whole.
    EXPECT_EQ(replacingCharacters("hello", {1, 3}, "EY"), "hEYo");
    EXPECT_EQ(replacingCharacters("旅行日记", {2, 2}, "家"), "旅行家");
    EXPECT_EQ(replacingCharacters("a😀b", {1, 2}, ""), "ab");
    EXPECT_EQ(replacingCharacters("abc", {10, 5}, "d"), "abcd");  // clamped to the end
    // The length is cut to what is left after the start, here two letters.
    EXPECT_EQ(replacingCharacters("abc", {1, 100}, ""), "a");
    EXPECT_EQ(lastCharacterRange("ab"), (TextRange{1, 1}));
    EXPECT_EQ(lastCharacterRange("a😀"), (TextRange{1, 2}));
    EXPECT_EQ(lastCharacterRange("e\u0301"), (TextRange{0, 2}));  // e and its accent go together
    // Empty text has no last character, so the range is empty and starts at 0.
    EXPECT_EQ(lastCharacterRange(""), (TextRange{0, 0}));
}
