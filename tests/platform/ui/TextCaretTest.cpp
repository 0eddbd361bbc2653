// The caret of fields and text views: where typing goes, and that the text
// scrolls so the caret and the text around it stay inside the view while a
// long text is typed, walked through and deleted (real Pango measuring).
#include <gtest/gtest.h>

#include "platform/core/Strings.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TempHome.h"

using namespace ui;

namespace {

// One sample text for the caret tests. The field tests run once for each sample, and the text view
// test loops over the same list.
struct LongText {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string piece;  // typed again and again, as a keyboard would
    // Typed at the very start. It does not occur in piece, so finding it at the head proves where
    // the typing went.
    std::string upFront;
};

// Every character here is one UTF-16 unit, though the Chinese ones take three bytes each in UTF-8.
// The tests rely on this when they take one caret step, or one deletion, per unit.
const LongText kLongTexts[] = {
    {"ascii", "Lake Lucerne by boat ", "X"},
    {"chinese", "琉森湖上的一天，", "起"},
};

class FieldCaretTest : public ::testing::TestWithParam<LongText> {
protected:
    rltest::TempHome home;
    std::shared_ptr<Window> window;
    std::shared_ptr<TextField> field;

    // Puts a field into a visible window and taps it, so each test begins with an empty field that
    // is being edited. If a check fails here, the test body does not run.
    void SetUp() override {
        gfx::TextMeasurer::install(nullptr);
        window = Window::create();
        window->setRootViewController(std::make_shared<ViewController>());
        window->makeKeyAndVisible();
        field = TextField::create({20, 100, 200, 31});
        field->borderStyle = TextBorderStyle::RoundedRect;
        // The clear button may take room while editing, so the tests ask for the editing rect and
        // never assume the full width of 200.
        field->clearButtonMode = TextFieldViewMode::WhileEditing;
        window->rootViewController()->view()->addSubview(field);
        ASSERT_TRUE(sim::tap(field));
        ASSERT_TRUE(field->isEditing());
    }

    Rect editing() const { return field->editingRectForBounds(field->bounds()); }
    double textWidth() const { return gfx::TextMeasurer::current().lineWidth(field->text(), *field->font()); }
    // Counted in UTF-16 units like selectedRange, so the two can be compared directly. The byte
    // size of the string would be too large for Chinese.
    size_t length() const { return utf16Length(field->text()); }

    // The caret lies inside the field's text area, whatever was done.
    void expectCaretInside(const std::string& when) const {
        Rect caret = field->caretRect();
        Rect r = editing();
        // Checked first, because an empty rect could pass the comparisons below by chance.
        EXPECT_FALSE(caret.isEmpty()) << when;
        EXPECT_GE(caret.minX(), r.minX() - 0.01) << when;
        EXPECT_LE(caret.maxX(), r.maxX() + 0.01) << when;
        // Up and down, the whole height of the field is the limit, not the editing rect.
        EXPECT_GE(caret.minY(), 0) << when;
        EXPECT_LE(caret.maxY(), field->bounds().height()) << when;
    }
};

}  // namespace

TEST_P(FieldCaretTest, TheCaretAndTheTextAroundItStayInTheField) {
    const auto& c = GetParam();
    // Typing at the end: the text slides left, its end and the caret at the right edge.
    double lastOffset = 0;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(field->insertText(c.piece));
        expectCaretInside("typing " + std::to_string(i));
        EXPECT_GE(field->textScrollOffset(), lastOffset) << "typing moves the text one way only";
        lastOffset = field->textScrollOffset();
    }
    // The next checks depend on this. The offset is the text width less about one field width, so
    // it passes two widths only if the text passes three.
    ASSERT_GT(textWidth(), 3 * editing().width()) << "a text far longer than the field";
    EXPECT_EQ(field->selectedRange(), (TextRange{length(), 0}));
    EXPECT_GT(field->textScrollOffset(), 2 * editing().width()) << "the head is scrolled away, not the end";
    EXPECT_NEAR(field->caretRect().maxX(), editing().maxX(), 1) << "the caret at the right edge";
    // The visible tail fills the rect except for the caret. With a rect 150 wide, a caret of 2 and
    // a text of 500, the offset is 352 and 500 - 352 = 148 is left.
    EXPECT_NEAR(textWidth() - field->textScrollOffset(), editing().width() - field->caretRect().width(), 1)
        << "the text's end shows right before the caret";

    // Home: the text's head shows again, the caret at the left edge.
    field->moveCaretToStart();
    EXPECT_EQ(field->textScrollOffset(), 0);
    EXPECT_NEAR(field->caretRect().minX(), editing().minX(), 0.01);
    ASSERT_TRUE(field->insertText(c.upFront));
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // upFront.
    EXPECT_EQ(field->text().rfind(c.upFront, 0), 0u) << "typed where the caret is";
    EXPECT_EQ(field->textScrollOffset(), 0) << "typing at the head keeps the head in view";
    expectCaretInside("typing at home");

    // Walking right to the right edge, and on: the text follows the caret.
    field->moveCaretToStart();
    double firstX = field->caretRect().minX();
    // One step for each unit is just enough to reach the end, as no character in the samples needs
    // more than one.
    for (size_t i = 0; i < length(); ++i) {
        field->moveCaretForward();
        expectCaretInside("forward " + std::to_string(i));
    }
    EXPECT_GT(field->caretRect().minX(), firstX);
    EXPECT_EQ(field->selectedRange().location, length());
    EXPECT_NEAR(field->caretRect().maxX(), editing().maxX(), 1);

    // Walking left to the left edge: the text slides back right.
    const double atEnd = field->textScrollOffset();
    for (size_t i = 0; i < length(); ++i) {
        field->moveCaretBackward();
        expectCaretInside("backward " + std::to_string(i));
    }
    EXPECT_EQ(field->selectedRange().location, 0u);
    EXPECT_LT(field->textScrollOffset(), atEnd);
    EXPECT_EQ(field->textScrollOffset(), 0);

    // Deleting back from the end: the end stays at the right edge until
    // the text fits, then it starts at the left edge again.
    field->moveCaretToEnd();
    // Stops at half the width, well past the point where the text fits again, so both the scrolled
    // and the unscrolled state are passed through. The fatal check inside ends the loop if a
    // deletion fails.
    while (textWidth() > editing().width() / 2) {
        ASSERT_TRUE(field->deleteBackward());
        expectCaretInside("deleting at " + std::to_string(length()));
        // Once the text fits, the offset is 0 and there is room after the end, so the rule holds
        // only while the text is scrolled.
        if (field->textScrollOffset() > 0) {
            EXPECT_NEAR(textWidth() - field->textScrollOffset(), editing().width() - field->caretRect().width(), 1)
                << "no room left after the end while it is scrolled";
        }
    }
    EXPECT_EQ(field->textScrollOffset(), 0);
    EXPECT_NEAR(field->caretRect().minX(), editing().minX() + textWidth(), 1) << "right after the text";

    // Not editing: no caret, the text drawn from its head (cut with "…").
    field->insertText(c.piece + c.piece + c.piece);
    field->resignFirstResponder();
    EXPECT_EQ(field->textScrollOffset(), 0);
    EXPECT_TRUE(field->caretRect().isEmpty());
}

TEST_P(FieldCaretTest, ATapInTheFieldPutsTheCaretUnderTheFinger) {
    const auto& c = GetParam();
    for (int i = 0; i < 5; ++i) field->insertText(c.piece);
    const double scrolled = field->textScrollOffset();
    // Without scrolling, a tap near the left edge would land in the head of the text and prove
    // nothing.
    ASSERT_GT(scrolled, 0);
    // Near the left edge of a scrolled text: a character of the middle, not the head.
    const Point nearLeft{editing().minX() + 30, field->bounds().height() / 2};
    ASSERT_TRUE(sim::tap(field, nearLeft));
    const size_t at = field->selectedRange().location;
    EXPECT_GT(at, 0u);
    EXPECT_LT(at, length());
    // The caret can stop only between characters, so it may miss the finger by up to about one
    // character's width.
    EXPECT_NEAR(field->caretRect().midX(), nearLeft.x, field->font()->pointSize());
    EXPECT_EQ(field->textScrollOffset(), scrolled) << "the text stays where the finger found it";
    // Typing goes there, deleting takes what is before it.
    const std::string before = field->text();
    ASSERT_TRUE(field->deleteBackward());
    EXPECT_EQ(utf16Length(field->text()), utf16Length(before) - 1);
    // Only the unit before the caret is gone. With the caret at 7, units 0 to 5 stay, unit 6 goes,
    // and the rest from 7 on follows; SIZE_MAX takes all that is left.
    EXPECT_EQ(field->text(), core::utf16Prefix(before, at - 1) + core::utf16Substring(before, at, SIZE_MAX));
    EXPECT_EQ(field->selectedRange(), (TextRange{at - 1, 0}));
    expectCaretInside("after a tap and a delete");
}

INSTANTIATE_TEST_SUITE_P(Texts, FieldCaretTest, ::testing::ValuesIn(kLongTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldCaret, TheCaretStopsBetweenWholeCharacters) {
    rltest::TempHome home;
    // e + combining acute, a surrogate pair, a joined family, then "z".
    const std::string text = "e\u0301\U0001F600\U0001F468\u200D\U0001F469z";
    // In UTF-16 units, e and its accent are 0 and 1, the first emoji is 2 and 3, the family with
    // its joiner is 4 to 8, z is 9, and the end is 10. An empty text still has one stop.
    EXPECT_EQ(caretStops(text), (std::vector<size_t>{0, 2, 4, 9, 10}));
    EXPECT_EQ(caretStops(""), (std::vector<size_t>{0}));

    auto field = TextField::create({0, 0, 200, 30});
    field->setText(text);
    field->becomeFirstResponder();
    struct Step {
        const char* what;
        std::function<void()> act;
        size_t caret;
    };
    // The steps run in order and build on each other: a step that only moves the caret starts
    // where the one before it left it.
    const Step steps[] = {
        {"inside the pair: onto its start", [&] { field->setSelectedRange({3, 0}); }, 2},
        {"back over the accent", [&] { field->moveCaretBackward(); }, 0},
        {"back at the start stays", [&] { field->moveCaretBackward(); }, 0},
        {"forward over e and its accent", [&] { field->moveCaretForward(); }, 2},
        {"forward over the joined family", [&] { field->setSelectedRange({4, 0}), field->moveCaretForward(); }, 9},
        {"past the end: the end", [&] { field->setSelectedRange({99, 5}); }, 10},
    };
    for (const auto& s : steps) {
        s.act();
        // The length must be 0 as well, so the range {99, 5} becomes a plain caret at 10 and not a
        // selection.
        EXPECT_EQ(field->selectedRange(), (TextRange{s.caret, 0})) << s.what;
    }
    // A backspace after the family takes it whole; typing goes at the caret.
    field->setSelectedRange({9, 0});
    // Takes units 4 to 8 in one go and leaves the caret at 4.
    ASSERT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "e\u0301\U0001F600z");
    EXPECT_EQ(field->selectedRange(), (TextRange{4, 0}));
    ASSERT_TRUE(field->insertText("!"));
    EXPECT_EQ(field->text(), "e\u0301\U0001F600!z");
    // A selection is replaced whole, and deleted whole.
    field->setSelectedRange({0, 4});
    ASSERT_TRUE(field->insertText("a"));
    EXPECT_EQ(field->text(), "a!z");
    // Selects "!z", so a backspace removes the selection and leaves the "a" before it alone.
    field->setSelectedRange({1, 2});
    ASSERT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "a");
    field->moveCaretToStart();
    EXPECT_FALSE(field->deleteBackward()) << "nothing before the caret";
}

TEST(FieldCaret, AShortTextKeepsItsAlignmentAndTheCaretFollowsIt) {
    rltest::TempHome home;
    gfx::TextMeasurer::install(nullptr);
    struct Case {
        TextAlignment alignment;
        bool secure;
    };
    for (const Case& c : {Case{TextAlignment::Left, false}, Case{TextAlignment::Center, false},
                          Case{TextAlignment::Right, false}, Case{TextAlignment::Right, true}}) {
        // Names the failing case by one number: the tens are the alignment, the last digit is 1
        // for a secure field.
        SCOPED_TRACE(static_cast<int>(c.alignment) * 10 + c.secure);
        auto field = TextField::create({0, 0, 200, 30});
        field->textAlignment = c.alignment;
        field->secureTextEntry = c.secure;
        field->becomeFirstResponder();
        field->insertText("Zürich");
        const Rect r = field->editingRectForBounds(field->bounds());
        // A secure field draws one bullet for each of the six letters, so the width has to be
        // measured on the bullets and not on the text.
        const std::string shown = c.secure ? "\u2022\u2022\u2022\u2022\u2022\u2022" : "Zürich";
        const double width = gfx::TextMeasurer::current().lineWidth(shown, *field->font());
        const double start = c.alignment == TextAlignment::Left     ? r.minX()
                             : c.alignment == TextAlignment::Center ? r.minX() + (r.width() - width) / 2
                                                                    : r.maxX() - width;
        EXPECT_EQ(field->textScrollOffset(), 0);
        EXPECT_LE(field->caretRect().maxX(), r.maxX() + 0.01);
        // The caret sits after the text but must end inside the rect. Right-aligned text reaches
        // maxX itself, so there the caret is pulled back to maxX - 2; the other alignments leave
        // room and use start + width.
        EXPECT_NEAR(field->caretRect().minX(), std::min(start + width, r.maxX() - 2), 0.01);
        field->moveCaretToStart();
        // At the start nothing is pulled back, so this shows that the text itself has kept its
        // alignment.
        EXPECT_NEAR(field->caretRect().minX(), start, 0.01);
        // Long enough to scroll: every alignment scrolls alike.
        field->moveCaretToEnd();
        // Seven words in all are wider than the field. From then on the caret is at the right
        // edge, whatever the alignment.
        for (int i = 0; i < 6; ++i) field->insertText(" Zürich");
        EXPECT_GT(field->textScrollOffset(), 0);
        EXPECT_NEAR(field->caretRect().maxX(), r.maxX(), 1);
    }
}

TEST(TextViewCaret, TheCaretLineStaysInViewAsTheTextGrowsAndShrinks) {
    rltest::TempHome home;
    gfx::TextMeasurer::install(nullptr);
    for (const LongText& c : kLongTexts) {
        SCOPED_TRACE(c.name);
        // No window and no focus are needed: typing, moving the caret and scrolling work on the
        // bare view.
        auto tv = TextView::create({0, 0, 200, 80});
        tv->setFont(gfx::Font::systemFontOfSize(15));
        // The bounds move with the content offset, so they are the part of the text in view, in
        // the same coordinates as the caret. They are read anew each time, because every edit may
        // scroll.
        auto visible = [&] { return tv->bounds(); };
        auto caretShows = [&](const std::string& when) {
            Rect caret = tv->caretRect();
            EXPECT_GE(caret.minY(), visible().minY() - 0.01) << when;
            EXPECT_LE(caret.maxY(), visible().maxY() + 0.01) << when;
            EXPECT_LE(caret.maxX(), visible().maxX() + 0.01) << when;
        };
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(tv->insertText(c.piece));
            caretShows("typing " + std::to_string(i));
        }
        ASSERT_TRUE(tv->insertText("\n"));
        caretShows("a new line");
        // More than three caret heights down, so the caret is on the fourth line or lower.
        EXPECT_GT(tv->caretRect().minY(), tv->caretRect().height() * 3) << "the caret went down lines";
        // Makes sure that scrolling is needed. With a text that fits, the checks on the offset
        // would say nothing.
        ASSERT_GT(tv->contentSize().height, 2 * visible().height());
        EXPECT_GT(tv->contentOffset().y, 0) << "scrolled down to the caret";

        // Setting the selection scrolls too, with no typing involved.
        tv->setSelectedRange({0, 0});
        EXPECT_EQ(tv->contentOffset().y, 0) << "back to the top with the caret";
        ASSERT_TRUE(tv->insertText(c.upFront));
        caretShows("typing at the top");
        EXPECT_EQ(tv->contentOffset().y, 0);

        tv->setSelectedRange({utf16Length(tv->text()), 0});
        caretShows("at the end again");
        // Each round deletes one character, so the content shrinks until it fits. The fatal check
        // stops the loop if nothing can be deleted.
        while (tv->contentSize().height > visible().height()) {
            ASSERT_TRUE(tv->deleteBackward());
            caretShows("deleting");
            // As lines vanish the largest allowed offset falls, and the offset has to fall with it
            // in the same step.
            EXPECT_LE(tv->contentOffset().y, tv->maximumContentOffset().y + 0.01) << "nothing blank below the text";
        }
        EXPECT_EQ(tv->contentOffset().y, 0);
    }
}
