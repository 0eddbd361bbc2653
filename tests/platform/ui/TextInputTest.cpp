/*
 * Types into a text field and a text view from code and checks what the delegate is asked, which
 * events follow and what text is left. For the field, one fixture wires up two recorders: the
 * delegate logs its calls as strings and control actions log event codes, so whole sequences can
 * be compared in order. Tests flip the delegate's flags halfway to refuse a step and then allow it
 * again. The text view test builds its own delegate and installs a fixed text measurer, so that
 * line wrapping is predictable.
 */
#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/platform/ui/UiTestHelpers.h"
#include "tests/support/TempHome.h"

using namespace ui;

namespace {

// A delegate that records its calls and can refuse each step, like the
// app's screens do (length limits, return key handling).
class FieldDelegate : public TextFieldDelegate {
public:
    std::vector<std::string> calls;
    bool allowBegin = true, allowEnd = true, allowReturn = true, allowClear = true;
    size_t maxLength = 100;
    bool textFieldShouldBeginEditing(TextField&) override { calls.push_back("should-begin"); return allowBegin; }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("did-begin"); }
    bool textFieldShouldEndEditing(TextField&) override { calls.push_back("should-end"); return allowEnd; }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("did-end"); }
    // The limit is checked against the text as it would be after the change, counted in UTF-16
    // units. With maxLength 3 and "abc" in the field, adding "d" would give 4 and is refused,
    // while putting "X" over the range {0, 1} still gives 3 and passes.
    bool shouldChangeCharactersInRange(TextField& f, TextRange r, const std::string& s) override {
        calls.push_back("change " + std::to_string(r.location) + "," + std::to_string(r.length) + " '" + s + "'");
        return utf16Length(replacingCharacters(f.text(), r, s)) <= maxLength;
    }
    bool textFieldShouldClear(TextField&) override { calls.push_back("should-clear"); return allowClear; }
    bool textFieldShouldReturn(TextField&) override { calls.push_back("should-return"); return allowReturn; }
};

class TextFieldTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    std::shared_ptr<TextField> field = TextField::create({0, 0, 200, 30});
    std::shared_ptr<FieldDelegate> delegate = std::make_shared<FieldDelegate>();
    std::vector<unsigned> events;
    void SetUp() override {
        field->setDelegate(delegate);
        // Listening for EditingDidEndOnExit is not neutral: having an action for it is what makes
        // the field resign on return, as ReturnKeyAndClearButton relies on. The lambda copies e
        // because the loop variable changes.
        for (unsigned e : {ControlEventEditingDidBegin, ControlEventEditingChanged, ControlEventEditingDidEnd, ControlEventEditingDidEndOnExit})
            field->addAction([this, e](const std::shared_ptr<Control>&, const Event*) { events.push_back(e); }, e);
    }
};

}  // namespace

TEST_F(TextFieldTest, TypingAsksTheDelegateAndSendsEvents) {
    int notes = 0;
    // The observer is limited to this field and writes to the local counter by reference, so it
    // has to be removed before the test returns.
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        "UITextFieldTextDidChangeNotification", field, [&](const core::Notification&) { ++notes; });
    EXPECT_TRUE(field->insertText("旅"));  // starts editing first
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->insertText("ab"));
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "旅a");
    // Ranges count UTF-16 units, not bytes: "旅" takes one, so "ab" goes in at 1. The caret is then
    // at 3 and deleting backward covers {2, 1}. The begin pair appears once because the later
    // calls find the field already editing.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"should-begin", "did-begin", "change 0,0 '旅'", "change 1,0 'ab'", "change 2,1 ''"}));
    // The two insertions and the deletion each send one EditingChanged, and each posts one
    // notification, hence the 3 below.
    EXPECT_EQ(events, (std::vector<unsigned>{ControlEventEditingDidBegin, ControlEventEditingChanged, ControlEventEditingChanged,
                                             ControlEventEditingChanged}));
    EXPECT_EQ(notes, 3);
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(TextFieldTest, TheDelegateCanRefuseChanges) {
    delegate->maxLength = 3;
    field->insertText("abc");
    EXPECT_FALSE(field->insertText("d"));
    EXPECT_EQ(field->text(), "abc");
    EXPECT_TRUE(field->replaceText({0, 1}, "X"));
    EXPECT_EQ(field->text(), "Xbc");
    field->setText("");  // in code: nobody is asked
    // With no text before the caret the deletion fails early, without asking the delegate about an
    // empty range; the count below proves it.
    EXPECT_FALSE(field->deleteBackward());
    EXPECT_EQ(std::count(delegate->calls.begin(), delegate->calls.end(), std::string("change 0,0 ''")), 0);
}

TEST_F(TextFieldTest, BeginningAndEndingCanBeRefused) {
    delegate->allowBegin = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    // Typing into an idle field first tries to begin editing, so a refused begin refuses the text
    // as well.
    EXPECT_FALSE(field->insertText("x"));
    EXPECT_EQ(field->text(), "");
    delegate->allowBegin = true;
    ASSERT_TRUE(field->becomeFirstResponder());
    delegate->allowEnd = false;
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isEditing());
    // endEditing is called on a container and finds the editing field below it, so the field needs
    // a parent view here.
    auto root = View::create({0, 0, 320, 480});
    root->addSubview(field);
    EXPECT_FALSE(root->endEditing(false));
    EXPECT_TRUE(root->endEditing(true));  // forced: should-end is not asked
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate->calls.back(), "did-end");
    EXPECT_EQ(events.back(), unsigned(ControlEventEditingDidEnd));
    // The delegate would allow editing again at this point, so the refusal comes from the disabled
    // state alone.
    field->setEnabled(false);
    EXPECT_FALSE(field->becomeFirstResponder());
}

TEST_F(TextFieldTest, ReturnKeyAndClearButton) {
    field->insertText("hello");
    EXPECT_TRUE(field->pressReturn());  // no did-end-on-exit action besides ours
    EXPECT_FALSE(field->isEditing());   // ours counts: the field resigned
    // This field has neither a delegate nor actions: without anyone to ask, return is accepted,
    // yet nothing makes the field resign.
    auto plain = TextField::create();
    plain->becomeFirstResponder();
    EXPECT_TRUE(plain->pressReturn());
    EXPECT_TRUE(plain->isEditing());  // no did-end-on-exit action: stays
    delegate->allowReturn = false;
    // The first return ended editing, so the field must begin again before return can be refused.
    field->becomeFirstResponder();
    EXPECT_FALSE(field->pressReturn());

    field->clearButtonMode = TextFieldViewMode::WhileEditing;
    // WhileEditing needs an editing field with text in it. Both hold here because the refused
    // return left the field editing with "hello" still inside.
    EXPECT_TRUE(field->isClearButtonShown());
    delegate->allowClear = false;
    EXPECT_FALSE(field->tapClearButton());
    delegate->allowClear = true;
    EXPECT_TRUE(field->tapClearButton());
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(field->isClearButtonShown());  // nothing to clear
}

TEST_F(TextFieldTest, TouchStartsEditingAndClearsWhenAsked) {
    field->setText("old");
    // Must be set before the tap, since the old text is dropped at the moment editing begins.
    field->clearsOnBeginEditing = true;
    uitest::tapAt(field, {100, 15});
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(field->text(), "");
}

TEST_F(TextFieldTest, SideViewsFollowTheirModes) {
    auto left = View::create({0, 0, 20, 20});
    field->setLeftView(left);
    field->leftViewMode = TextFieldViewMode::UnlessEditing;
    field->borderStyle = TextBorderStyle::RoundedRect;
    field->layoutIfNeeded();
    EXPECT_EQ(left->superview(), field);
    // The side view sits at the left edge, centred in height: (30 - 20) / 2 = 5. The text then
    // starts where it ends, at x = 20.
    EXPECT_EQ(left->frame(), Rect(0, 5, 20, 20));
    EXPECT_FALSE(left->isHidden());
    EXPECT_EQ(field->textRectForBounds(field->bounds()).origin.x, 20);
    field->becomeFirstResponder();
    field->layoutIfNeeded();
    EXPECT_TRUE(left->isHidden());
    // Once the side view is hidden it takes no room, and the text moves back to the 7 points kept
    // by the rounded border.
    EXPECT_EQ(field->textRectForBounds(field->bounds()).origin.x, 7);
    field->setLeftView(nullptr);
    EXPECT_EQ(left->superview(), nullptr);
}

namespace {
// Accepts all text but a lone newline, and logs that one before refusing it, so a test can tell
// "asked and refused" from "never asked".
class ViewDelegate : public TextViewDelegate {
public:
    std::vector<std::string> calls;
    bool textViewShouldBeginEditing(TextView&) override { calls.push_back("should-begin"); return true; }
    bool shouldChangeTextInRange(TextView&, TextRange, const std::string& text) override {
        calls.push_back("change '" + text + "'");
        return text != "\n";  // the app takes the return key
    }
    void textViewDidChange(TextView&) override { calls.push_back("did-change"); }
    void textViewDidEndEditing(TextView&) override { calls.push_back("did-end"); }
};
}  // namespace

TEST(TextViewTest, TypingReturnGoesThroughTheDelegate) {
    rltest::TempHome home;
    // Fixed glyph sizes make the wrapping, and with it the content height checked below, the same
    // whatever fonts the machine has.
    gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>());
    auto tv = TextView::create({0, 0, 50, 40});
    tv->setFont(gfx::Font::systemFontOfSize(10));
    auto d = std::make_shared<ViewDelegate>();
    tv->setTextViewDelegate(d);
    EXPECT_TRUE(tv->insertText("aaa bbb"));
    EXPECT_FALSE(tv->insertText("\n"));
    EXPECT_EQ(tv->text(), "aaa bbb");
    // The refused newline is asked about but brings no did-change, and editing begins only once.
    EXPECT_EQ(d->calls, (std::vector<std::string>{"should-begin", "change 'aaa bbb'", "did-change", "change '\n'"}));
    // Content grows with the text: 50 wide, no side insets; 8 + 8 around.
    tv->setText("aaa bbb ccc ddd eee fff");
    tv->layoutIfNeeded();
    // The six words wrap into three lines of two, each 12 high: 36 + 16 = 52, more than the view's
    // own height of 40.
    EXPECT_EQ(tv->contentSize(), Size(50, 3 * 12 + 16));
    // An empty range is a caret. At 3 it stands after "aaa", so deleting backward takes the third
    // "a".
    tv->selectedRange = {3, 0};
    tv->deleteBackward();
    EXPECT_EQ(tv->text(), "aa bbb ccc ddd eee fff");
    tv->editable = false;
    EXPECT_FALSE(tv->insertText("x"));
    tv->resignFirstResponder();
    EXPECT_EQ(d->calls.back(), "did-end");
}
