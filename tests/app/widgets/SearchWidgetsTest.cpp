// The restyled search bar, the inset search field and the return-key
// search controller.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/widgets/RLSearchBar.h"
#include "app/widgets/RLSearchDisplayController.h"
#include "platform/core/Device.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Plays the screen that owns a search and logs the callbacks in the order they arrive. `allow` is
// its answer to whether a search may begin, with nullopt for a screen that gives none. `answers`
// says whether it takes the begin and end callbacks; the "should" question is logged either way.
class SearchScreen : public RLSearchDisplayDelegate {
public:
    std::optional<bool> searchDisplayControllerShouldBeginSearch(RLSearchDisplayController&) override {
        log.push_back("should");
        return allow;
    }
    bool respondsToDidBeginSearch() const override { return answers; }
    void searchDisplayControllerDidBeginSearch(RLSearchDisplayController&) override { log.push_back("begin"); }
    bool respondsToDidEndSearch() const override { return answers; }
    void searchDisplayControllerDidEndSearch(RLSearchDisplayController&) override { log.push_back("end"); }

    std::optional<bool> allow;
    bool answers = true;
    std::vector<std::string> log;
};

class SearchWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override { window->makeKeyAndVisible(); }
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 320, 480});
};

// Pressing return puts one question to the screen, and the answer, the field's text and the
// offered callbacks settle the rest. The keyboard goes away in the rows where a search begins or
// ends, and stays where nothing changes.
TEST_F(SearchWidgetsTest, ReturnBeginsOrEndsASearchAsTheScreenDecides) {
    struct ReturnCase {
        const char* what;
        std::optional<bool> allow;
        bool answers;
        std::string text;
        bool activeBefore;
        bool activeAfter;
        bool keyboardStays;
        std::vector<std::string> told;
    };
    // No answer counts as yes for a screen that takes the begin callback, but changes nothing for
    // one that takes none. A refusal ends the search when the field is blank, and two spaces count
    // as blank; with "Kyoto" in the field a refusal leaves everything as it was.
    const ReturnCase cases[] = {
        {"allowed", true, true, "Kyoto", false, true, false, {"should", "begin"}},
        {"screen does not say", std::nullopt, true, "Kyoto", false, true, false, {"should", "begin"}},
        {"refused, empty field: the search ends", false, true, "  ", true, false, false, {"should", "end"}},
        {"refused with text: nothing", false, true, "Kyoto", true, true, true, {"should"}},
        {"answers none: unchanged", std::nullopt, false, "", true, true, true, {"should"}},
        {"answers none, not active: unchanged", std::nullopt, false, "Kyoto", false, false, true, {"should"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto field = ui::TextField::create({10, 10, 290, 30});
        window->addSubview(field);
        auto controller = RLSearchDisplayController::create();
        auto screen = std::make_shared<SearchScreen>();
        screen->allow = c.allow;
        screen->answers = c.answers;
        controller->setSearchField(field);
        controller->searchContentsController = screen;
        // Set directly, so a case can start in the middle of a search without a begin entry in the
        // log.
        controller->isActive = c.activeBefore;
        // Setting the search field also makes the controller its delegate, which is how
        // pressReturn reaches it.
        ASSERT_EQ(field->delegate(), controller);
        ASSERT_TRUE(field->becomeFirstResponder());
        field->setText(c.text);
        field->pressReturn();
        EXPECT_EQ(controller->isActive, c.activeAfter);
        EXPECT_EQ(field->isFirstResponder(), c.keyboardStays);
        EXPECT_EQ(screen->log, c.told);
        // Gives up the keyboard and leaves the window, so the next case does not start with an old
        // field still focused.
        field->resignFirstResponder();
        field->removeFromSuperview();
    }
    // No screen at all: return does nothing and says yes.
    auto lone = RLSearchDisplayController::create();
    ui::TextField field;
    // With no screen to ask, the controller has to get by without a contents controller, and the
    // field here is not even in a window.
    EXPECT_TRUE(lone->textFieldShouldReturn(field));
    EXPECT_TRUE(lone->shouldEndSearch());
}

// A field whose clear button sits at x 265, as on the phone.
class PhoneSearchField : public RLSearchField {
public:
    using RLSearchField::RLSearchField;
    ui::Rect clearButtonRectForBounds(const ui::Rect& b) const override { return {b.x() + 265, b.y() + 5, 19, 19}; }
};

TEST_F(SearchWidgetsTest, TheFieldLeavesRoomForTheMagnifierAndTheClearButton) {
    // Built with make_shared because RLSearchField::create belongs to the base class and would not
    // use the overridden clear button place.
    auto phone = std::make_shared<PhoneSearchField>(ui::Rect{0, 0, 290, 30});
    // The clear button starts at 265, so 290 - 265 + 5 = 30 points are kept free on the right.
    // With 35 on the left for the magnifier, 290 - 35 - 30 leaves a text width of 225.
    EXPECT_EQ(phone->textRectForBounds({0, 0, 290, 30}), (ui::Rect{35, 0, 225, 30}));
    // Editing text and placeholder share the resting text's rectangle, so nothing shifts when the
    // user starts typing.
    EXPECT_EQ(phone->editingRectForBounds({0, 0, 290, 30}), phone->textRectForBounds({0, 0, 290, 30}));
    EXPECT_EQ(phone->placeholderRectForBounds({0, 0, 290, 30}), phone->textRectForBounds({0, 0, 290, 30}));

    auto field = RLSearchField::create({0, 0, 320, 30});
    const ui::Rect clear = field->clearButtonRectForBounds({0, 0, 320, 30});
    // The same rule as above, worked out from wherever the platform puts its clear button: the
    // distance from that button's left edge to the field's right edge, plus 5 points, rounded.
    const double right = std::round(320 - clear.x() + 5);
    EXPECT_EQ(field->textRectForBounds({0, 0, 320, 30}), (ui::Rect{39, 0, 320 - 39 - right, 30}));
    // Empty bounds have to give usable numbers too, not NaN or infinity.
    const ui::Rect none = field->textRectForBounds({0, 0, 0, 0});
    EXPECT_TRUE(std::isfinite(none.x()) && std::isfinite(none.width()));
}

TEST_F(SearchWidgetsTest, TheBarsFieldIs246BesideACancelButtonAnd290Without) {
    struct BarCase {
        const char* version;
        bool cancel;
        double fieldWidth;
    };
    const BarCase cases[] = {
        {"6.1", false, 290}, {"6.1", true, 246}, {"7.0", false, 290}, {"7.0", true, 246}, {"8.4", true, 246},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.cancel ? " with cancel" : ""));
        // Set before the bar is created, because its look depends on the system version. The
        // setting is static and carries over, so each case sets its own.
        core::Device::setSystemVersion(c.version);
        auto bar = RLSearchBar::create({0, 0, 320, 44});
        window->addSubview(bar);
        bar->setShowsCancelButton(c.cancel);
        // The field and button frames are settled during layout, so they are read only after it
        // has run.
        bar->layoutIfNeeded();
        EXPECT_EQ(bar->searchField()->frame().x(), 15);
        // The Cancel button costs the field 290 - 246 = 44 points of width, while its left edge
        // stays at 15.
        EXPECT_EQ(bar->searchField()->frame().width(), c.fieldWidth);
        EXPECT_NE(bar->backgroundImage(), nullptr);
        if (c.cancel) {
            auto cancel = bar->cancelButton();
            ASSERT_NE(cancel, nullptr);
            // The field ends at 15 + 246 = 261, so the button begins half a point after it and
            // ends at 319.5, just inside the 320 wide bar.
            EXPECT_EQ(cancel->frame(), (ui::Rect{261.5, 0, 58, 42}));
            EXPECT_EQ(cancel->titleColorForState(ui::ControlStateNormal), gfx::Color::white());
            EXPECT_EQ(cancel->titleLabel()->font()->pointSize(), 16);
        }
        bar->removeFromSuperview();
    }
}

// The version is switched three times within one test, and each bar is created after its switch.
// Bars for 6.1 and 7.1 differ in their icon offsets, and 5.1 shows which parts of the restyling
// are left out on the oldest systems.
TEST_F(SearchWidgetsTest, EachSystemVersionGetsItsOwnLook) {
    core::Device::setSystemVersion("6.1");
    auto old = RLSearchBar::create();
    EXPECT_NE(old->searchFieldBackgroundImage(ui::ControlStateNormal), nullptr);
    EXPECT_NE(old->imageForSearchBarIcon(ui::SearchBarIcon::Search), nullptr);
    // On 6.1 both icons move left, by 9 and by 5 points. On 7.1 the magnifier stays put and the
    // bookmark moves 2.5 points to the right.
    EXPECT_EQ(old->positionAdjustmentForSearchBarIcon(ui::SearchBarIcon::Search), (ui::Point{-9, 0}));
    EXPECT_EQ(old->positionAdjustmentForSearchBarIcon(ui::SearchBarIcon::Bookmark), (ui::Point{-5, 0}));

    core::Device::setSystemVersion("7.1");
    auto bar = RLSearchBar::create();
    EXPECT_EQ(bar->positionAdjustmentForSearchBarIcon(ui::SearchBarIcon::Bookmark), (ui::Point{2.5, 0}));
    EXPECT_EQ(bar->positionAdjustmentForSearchBarIcon(ui::SearchBarIcon::Search), (ui::Point{0, 0}));
    bar->setPlaceholder("Search friends");
    window->addSubview(bar);
    bar->layoutIfNeeded();
    auto placeholder = bar->placeholderLabel();
    ASSERT_NE(placeholder, nullptr);
    // Pushes the label off its line by hand, so the check below passes only if the later layout
    // centres it again.
    placeholder->setCenter({placeholder->center().x, 3});
    rltest::advance(0);  // the late layout on the next turn
    EXPECT_EQ(placeholder->center().y, placeholder->superview()->bounds().height() / 2);

    // Before 6.0 the field keeps the platform's place; the Cancel button its frame.
    core::Device::setSystemVersion("5.1");
    auto oldest = RLSearchBar::create();
    window->addSubview(oldest);
    oldest->setShowsCancelButton(true);
    oldest->layoutIfNeeded();
    // The field's x is the platform's margin here, not the 15 of the newer versions. The Cancel
    // button still gets its white title, though it is not moved to 261.5.
    EXPECT_EQ(oldest->searchField()->frame().x(), ui::SearchBar::kMargin);
    EXPECT_EQ(oldest->cancelButton()->titleColorForState(ui::ControlStateNormal), gfx::Color::white());
    EXPECT_NE(oldest->cancelButton()->frame().x(), 261.5);
}

}  // namespace
