/*
 * Checks when the on-screen keyboard comes up and goes away as first responder status moves
 * between views, and what its notifications carry. The fixture places three responders in a key
 * window and appends a copy of each observed keyboard notification to one list in arrival order.
 * Tests change the responder, step the clock and compare the recorded names, clearing the list
 * when a new phase begins. The "will" notifications come before the animation time has passed and
 * the "did" ones after it, so how far the clock has moved decides what a comparison may expect.
 */
#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// A responder that takes typed text (as a text field does) or not.
class Input : public ui::View {
public:
    explicit Input(bool text) : text(text) {}
    bool canBecomeFirstResponder() const override { return true; }
    bool wantsKeyboard() const override { return text; }
    bool text;
};

// A copy of one notification's values. The defaults stay when a key is absent, so a zero here can
// also mean that nothing was sent.
struct Posted {
    std::string name;
    ui::Rect end;
    double duration = 0;
    int curve = 0;
};

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Screen::mainScreen().usePhone();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        for (auto* name : {core::UIKeyboardWillShowNotification, core::UIKeyboardDidShowNotification,
                           core::UIKeyboardWillHideNotification, core::UIKeyboardDidHideNotification,
                           core::UIKeyboardWillChangeFrameNotification}) {
            core::NotificationCenter::defaultCenter()->addObserverForName(name, nullptr, [this](const core::Notification& n) {
                Posted p;
                p.name = n.name;
                if (auto* end = n.userInfo.value(core::UIKeyboardFrameEndUserInfoKey)) p.end = ui::Keyboard::rectFromJson(*end);
                if (auto* d = n.userInfo.value(core::UIKeyboardAnimationDurationUserInfoKey)) p.duration = d->get<double>();
                if (auto* c = n.userInfo.value(core::UIKeyboardAnimationCurveUserInfoKey)) p.curve = c->get<int>();
                posted.push_back(p);
            });
        }
        first = std::make_shared<Input>(true);
        second = std::make_shared<Input>(true);
        plain = std::make_shared<Input>(false);
        for (auto& v : {first, second, plain}) window->addSubview(v);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& p : posted) out.push_back(p.name);
        return out;
    }
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Input> first, second, plain;
    std::vector<Posted> posted;
};

}  // namespace

TEST_F(KeyboardTest, ShowsForATextInputWithItsFrameAndDurationThenDidShowOnTheClock) {
    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_EQ(names(), (std::vector<std::string>{core::UIKeyboardWillChangeFrameNotification,
                                                 core::UIKeyboardWillShowNotification}));
    // The phone screen is 320 x 568, so a keyboard 216 high that rests on the bottom edge starts
    // at 568 - 216 = 352.
    EXPECT_EQ(posted.back().end, ui::Rect(0, 352, 320, 216));
    EXPECT_DOUBLE_EQ(posted.back().duration, ui::Keyboard::kAnimationDuration);
    EXPECT_EQ(posted.back().curve, 7);
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    // Half the animation time must not add a third notification. The full step that follows brings
    // the total to one and a half durations, safely past the end.
    rltest::advance(ui::Keyboard::kAnimationDuration / 2);
    EXPECT_EQ(posted.size(), 2u);
    rltest::advance(ui::Keyboard::kAnimationDuration);
    EXPECT_EQ(names().back(), core::UIKeyboardDidShowNotification);
}

TEST_F(KeyboardTest, MovingBetweenInputsKeepsItUpAndResigningHidesIt) {
    first->becomeFirstResponder();
    rltest::advance(1);
    posted.clear();
    ASSERT_TRUE(second->becomeFirstResponder());
    // A whole second passes so that a late hide or show would be recorded before the list is
    // checked for being empty.
    rltest::advance(1);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());

    second->resignFirstResponder();
    // Draining runs what resigning left pending without waiting out the animation, so the hide is
    // announced but not yet finished.
    rltest::drain();
    EXPECT_EQ(names(), (std::vector<std::string>{core::UIKeyboardWillChangeFrameNotification,
                                                 core::UIKeyboardWillHideNotification}));
    // The end frame keeps its size and starts at 568, the screen's height, which puts it just
    // below the visible area.
    EXPECT_EQ(posted.back().end, ui::Rect(0, 568, 320, 216));
    rltest::advance(1);
    EXPECT_EQ(names().back(), core::UIKeyboardDidHideNotification);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(KeyboardTest, ANonTextResponderOrEndEditingTakesTheKeyboardAway) {
    first->becomeFirstResponder();
    // The text input is not resigned by hand: the new responder does not want a keyboard, and that
    // alone must take it away.
    ASSERT_TRUE(plain->becomeFirstResponder());
    rltest::advance(1);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(names().back(), core::UIKeyboardDidHideNotification);
    posted.clear();
    second->becomeFirstResponder();
    // Editing ends before the clock has moved, so the hide overtakes the show. Both "did"
    // notifications still arrive, in the order their animations began.
    window->endEditing(true);
    rltest::advance(1);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(names(), (std::vector<std::string>{core::UIKeyboardWillChangeFrameNotification,
                                                 core::UIKeyboardWillShowNotification,
                                                 core::UIKeyboardWillChangeFrameNotification,
                                                 core::UIKeyboardWillHideNotification,
                                                 core::UIKeyboardDidShowNotification,
                                                 core::UIKeyboardDidHideNotification}));
}

TEST_F(KeyboardTest, TabletKeyboardIsTallerAndRectsSurviveBadJson) {
    ui::Screen::mainScreen().usePad();
    first->becomeFirstResponder();
    // The tablet screen is 1024 x 768 here: 768 - 352 = 416.
    EXPECT_EQ(posted.back().end, ui::Rect(0, 416, 1024, 352));
    EXPECT_EQ(ui::Keyboard::rectFromJson(Json("nonsense")), ui::Rect());
    // Only real numbers count. The string "1" and the null read as 0, the absent height too, and
    // the width of 5 is kept.
    EXPECT_EQ(ui::Keyboard::rectFromJson(Json{{"x", "1"}, {"y", nullptr}, {"width", 5}}), ui::Rect(0, 0, 5, 0));
}
