// The waypoint text editor: the 500-unit limit for typing and pasting, a
// long starting text cut at a character boundary, the counter, the layout
// that follows the keyboard, OK and Back, the drawn screen, and the
// waypoint editor's text row opening it by name.
#include <cstdlib>

#include "app/trip/OstraEditingTextViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Strings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "tests/app/trip/RemoteEditingTestSupport.h"

namespace textedit {
namespace {

using namespace wptest;

// Presents the text editor modally with a starting text, then drives it through its text view, bar
// buttons and keyboard height. The limit is 500 units, where an emoji counts as two, and the
// counter shows the units left. Table tests call present for each row and close the screen before
// the next, while handedBack and the toast history run on, so they are compared by difference or
// by last entry. The last test goes through the waypoint editor instead.
class EditingTextScreenTest : public remotetest::RemoteEditingTest {
protected:
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
    std::shared_ptr<OstraEditingTextViewController> screen;
    std::vector<std::string> handedBack;

    // Presents the editor in its own navigation controller, as the waypoint
    // editor does, starting from `text`.
    void present(const std::string& text) {
        // A fresh navigation controller becomes the window's root each time, but the presenter is
        // reused, so an earlier editor should be closed first. Text and OK block are set before
        // presenting because an overlong start is cut as the screen shows. The final layout pass
        // settles the frames that tests read.
        nav = RLNavigationController::create(presenter);
        window->setRootViewController(nav);
        model->rootNavigationController = nav;
        rltest::drain();
        screen = OstraEditingTextViewController::initWithDefaultView();
        screen->setOriginalText(text);
        screen->setDoneAction([this](std::string t) { handedBack.push_back(t); });
        auto modal = RLNavigationController::create(screen);
        modal->navigationBar()->translucent = false;
        nav->presentViewController(modal, false);
        rltest::advance(1);
        window->layoutIfNeeded();
    }
    std::string counter() const { return screen->textLimitLabel->text(); }
    // Counts over the whole toast history, so callers take the number before an action and compare
    // afterwards.
    size_t toastsSaying(const std::string& key) const {
        size_t n = 0;
        for (const auto& t : ui::Toast::history()) n += t->text() == core::localized(key);
        return n;
    }
    bool shown() const { return presenter->presentedViewController() != nullptr; }
};

TEST_F(EditingTextScreenTest, EditsUpToFiveHundredUnitsAreTakenAndLongerOnesRefusedWhole) {
    struct Case {
        const char* name;
        size_t startUnits;
        ui::TextRange range;  // replaced; location npos: the end
        std::string replacement;
        bool accepted;
        std::string counterAfter;
    };
    const size_t end = std::string::npos;
    const std::string emoji = "\xF0\x9F\x98\x80";  // two units
    // The length after the edit decides. Replacing 3 units by 3 at 500 stays at 500 and passes;
    // replacing 2 by 3 gives 501 and is refused. The emoji takes 499 to 501, so it is refused and
    // the counter stays at 1. A refused paste is not trimmed to fit: 490 + 11 leaves 10 free.
    const Case cases[] = {
        {"the 500th unit", 499, {end, 0}, "0", true, "0"},
        {"the 501st unit", 500, {end, 0}, "x", false, "0"},
        {"a paste reaching 501", 490, {end, 0}, std::string(11, 'p'), false, "10"},
        {"a paste reaching 500", 490, {end, 0}, std::string(10, 'p'), true, "0"},
        {"a character of two units as the 501st", 499, {end, 0}, emoji, false, "1"},
        {"a replacement of as many units at the limit", 500, {10, 3}, "abc", true, "0"},
        {"a replacement of a shorter range at the limit", 500, {10, 2}, "abc", false, "0"},
        {"deleting at the limit", 500, {499, 1}, "", true, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        present(std::string(c.startUnits, 'a'));
        const size_t toastsBefore = toastsSaying("TEXT_TOO_LONG");
        ui::TextRange range = c.range;
        // The start is plain ASCII, one unit per character, so its unit count is also the end
        // position.
        if (range.location == end) range.location = c.startUnits;
        const std::string before = screen->textView->text();
        EXPECT_EQ(screen->textView->replaceText(range, c.replacement), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(screen->textView->text(), ui::replacingCharacters(before, range, c.replacement));
            EXPECT_EQ(toastsSaying("TEXT_TOO_LONG"), toastsBefore);
        } else {
            EXPECT_EQ(screen->textView->text(), before) << "refused as a whole";
            // Stops here if no toast was added, so that back() below is the toast of this edit.
            ASSERT_EQ(toastsSaying("TEXT_TOO_LONG"), toastsBefore + 1);
            EXPECT_EQ(ui::Toast::history().back()->durationMs(), 2000);
            EXPECT_EQ(ui::Toast::history().back()->position(), ui::ToastPosition::Center);
        }
        EXPECT_EQ(counter(), c.counterAfter);
        // Closes the editor so that the next row can present from the same presenter.
        nav->dismissViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(EditingTextScreenTest, ALongerStartIsCutAtACharacterBoundaryWhenTheScreenShows) {
    const std::string emoji = "\xF0\x9F\x98\x80";
    struct Case {
        const char* name;
        std::string start;
        std::string kept;
        const char* counter;
    };
    // 499 letters and an emoji make 501 units, and a cut at 500 would split the pair, so the whole
    // emoji goes and one unit stays free. With 498 letters the pair ends exactly at 500 and is
    // kept; only the tail is lost.
    const Case cases[] = {
        {"600 units", std::string(600, 'b'), std::string(500, 'b'), "0"},
        {"a pair across the cut", std::string(499, 'c') + emoji + "tail", std::string(499, 'c'), "1"},
        {"a pair ending at the cut", std::string(498, 'd') + emoji + "tail", std::string(498, 'd') + emoji, "0"},
        {"exactly 500", std::string(500, 'e'), std::string(500, 'e'), "0"},
        {"empty", "", "", "500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before presenting, since the cut and its toast happen while the screen comes up.
        const size_t toastsBefore = toastsSaying("TEXT_TOO_LONG");
        present(c.start);
        EXPECT_EQ(screen->textView->text(), c.kept);
        // Half a character left by the cut would show up as invalid UTF-8.
        EXPECT_TRUE(core::isValidUtf8(screen->textView->text()));
        EXPECT_EQ(counter(), c.counter);
        EXPECT_EQ(toastsSaying("TEXT_TOO_LONG"), toastsBefore + (c.start != c.kept ? 1 : 0));
        ASSERT_TRUE(tapOk(screen));
        rltest::advance(1);
        ASSERT_FALSE(handedBack.empty());
        // The list grows by one per row, so the last entry belongs to this one.
        EXPECT_EQ(handedBack.back(), c.kept) << "OK hands over the text even when unchanged";
    }
}

TEST_F(EditingTextScreenTest, TheTextViewEndsAboveAtLeastAStandardKeyboard) {
    struct Case {
        double keyboard;
        double laidOutAs;
    };
    // Heights below 216, zero included, are laid out as 216; a taller keyboard counts in full. So
    // 200 takes 216 + 64 = 280 off the view's height, and 260 takes 324.
    for (const Case c : {Case{200, 216}, Case{216, 216}, Case{0, 216}, Case{260, 260}}) {
        SCOPED_TRACE(c.keyboard);
        present("Harbour");
        const double viewHeight = screen->view()->bounds().height();
        const auto origin = screen->textView->frame().origin;
        const double width = screen->textView->frame().width();
        // Calls the handler directly, so heights the simulated keyboard does not have can be
        // tried; position and width must not change with it.
        screen->keyboardHeightChanged(c.keyboard, 0.25);
        const auto text = screen->textView->frame();
        EXPECT_EQ(text.origin, origin);
        EXPECT_EQ(text.width(), width);
        EXPECT_DOUBLE_EQ(text.height(), viewHeight - c.laidOutAs - 64);
        // The counter and the strip share one top edge, the bottom of the text view, so both have
        // to move when its height changes.
        EXPECT_DOUBLE_EQ(screen->textLimitLabel->frame().y(), text.y() + text.height());
        EXPECT_DOUBLE_EQ(screen->spaceView->frame().y(), screen->textLimitLabel->frame().y());
        EXPECT_DOUBLE_EQ(screen->spaceView->frame().height(), 64) << "the strip keeps its height";
        nav->dismissViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(EditingTextScreenTest, TheRealKeyboardOfTwoHundredPointsLaysOutAsTwoHundredSixteen) {
    // Set before presenting, because the keyboard opens as the screen shows. This takes the real
    // path to the layout, where the test above calls the handler itself.
    ui::Keyboard::shared().setHeight(200);
    present("Harbour");
    ASSERT_TRUE(screen->textView->isFirstResponder()) << "the keyboard opens when the screen shows";
    rltest::advance(1);
    EXPECT_DOUBLE_EQ(screen->textView->frame().height(), screen->view()->bounds().height() - 216 - 64);
}

TEST_F(EditingTextScreenTest, BackLeavesWithoutRunningTheBlockAndOkRunsItOnce) {
    present("Old text");
    screen->textView->insertText(" and more");
    auto left = screen->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(left && left->customView) << "a back button";
    ASSERT_TRUE(ui::sim::tap(left->customView));
    rltest::advance(1);
    // The edit is dropped: Back closes the screen and the block has not run.
    EXPECT_TRUE(handedBack.empty());
    EXPECT_FALSE(shown());

    present("Old text");
    screen->textView->insertText("!");
    ASSERT_TRUE(tapOk(screen));
    rltest::advance(1);
    // The list was not cleared between the two visits, so exactly one entry proves both that Back
    // added nothing and that OK ran the block once.
    EXPECT_EQ(handedBack, std::vector<std::string>{"Old text!"});
    EXPECT_FALSE(shown());
}

TEST_F(EditingTextScreenTest, TheScreenShowsTheTextTheCounterAndTheTitle) {
    present("Lunch by the lake");
    EXPECT_EQ(screen->ostraTitle(), core::localized("EDIT_DESCRIPTION"));
    // The text is 17 units long, and 500 - 17 = 483.
    EXPECT_EQ(counter(), "483");
    EXPECT_EQ(screen->textView->textColor, ui::Color::fromBytes(92, 92, 92));
    EXPECT_EQ(screen->textLimitLabel->textColor, ui::Color::fromBytes(153, 153, 153));
    EXPECT_EQ(screen->textView->font()->pointSize(), 18);
    const auto text = screen->textView->frame();
    const auto label = screen->textLimitLabel->frame();
    EXPECT_EQ(text.width(), 320);
    EXPECT_GT(text.height(), 150);
    EXPECT_GE(label.x(), 0);
    EXPECT_LE(label.x() + label.width(), 320);
    EXPECT_EQ(label.y(), text.y() + text.height()) << "the counter sits under the text";
    keepPng("text_editor.png");
}

// Covers the wiring rather than the editor: the row's tap has to bring up this screen class with
// the stored text, and OK has to carry the result back into the waypoint editor.
TEST_F(EditingTextScreenTest, TheWaypointEditorOpensItByNameAndTakesTheEditedText) {
    open(storedText("Harbour walk"));
    ASSERT_TRUE(ui::sim::tap(editor->textButton));
    rltest::advance(1);
    auto modal = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
    ASSERT_TRUE(modal);
    auto opened = std::dynamic_pointer_cast<OstraEditingTextViewController>(modal->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_FALSE(modal->navigationBar()->translucent);
    EXPECT_EQ(opened->textView->text(), "Harbour walk");
    // The insertion lands after the existing text, so the caret has to start at its end for the
    // final string to match.
    opened->textView->insertText(" at dusk");
    ASSERT_TRUE(tapOk(opened));
    rltest::advance(1);
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_EQ(editor->currentText(), "Harbour walk at dusk");
}

}  // namespace
}  // namespace textedit
