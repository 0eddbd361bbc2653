// The rank overlay: rows from rank groups, row heights, buttons and taps.
#include "app/destination/RLDestinationRankViewController.h"
#include "app/model/OstraPlace.h"
#include "app/shell/ScreenOpening.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TableViewCell.h"
#include "tests/app/destination/DestinationTestSupport.h"

namespace desttest {
namespace {

// Builds one group in the shape parseData takes, with count entries named by their number from 1.
// A "theme" entry holds a name and an address; every other type, such as the "hot" used below,
// gets place entries. A count of 0 gives an empty elements array, which is how the tests ask for a
// group with no rows of its own.
Json rankGroup(const std::string& title, const std::string& type, int count) {
    Json elements = Json::array();
    for (int i = 1; i <= count; ++i) {
        // The type alternates, 3 for odd numbers and 5 for even ones. The tap test depends on
        // this: entry 1 must open the place screen and entry 2 the POI screen.
        Json entry = type == "theme" ? Json{{"name", "t" + std::to_string(i)}, {"url", "http://t" + std::to_string(i) + ".example/"}}
                                     : placeJson(i % 2 ? 3 : 5, static_cast<uint64_t>(i), std::to_string(i));
        elements.push_back(entry);
    }
    return {{"title", title}, {"type", type}, {"elements", elements}};
}

// A row as "kind:names" ("0:1,2,3", "2:A", "3", "4").
std::vector<std::string> shapes(const std::vector<RLDestinationRankRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
        std::string text = std::to_string(row.type);
        // Row data has a different form for each kind: a plain string for kind 2, an array of
        // entries for kinds 0 and 1. Kinds 3 and 4 add nothing to the text, so their data isn't
        // read here.
        if (row.type == 2) text += ":" + row.data.get<std::string>();
        if (row.type <= 1) {
            text += ":";
            for (size_t i = 0; i < row.data.size(); ++i) text += (i ? "," : "") + core::stringValue(row.data[i], "name");
        }
        out.push_back(text);
    }
    return out;
}

// Four destinations split into a row of three and a row of one. A kind 4 row stands between two
// groups, so it is missing after the last one, and a group with no elements still gets its title
// and its kind 3 row.
TEST(RankOverlayRows, GroupsGiveTitleLinesAndRowsOfThree) {
    struct Case {
        Json groups;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {Json::array({rankGroup("A", "destination", 4), rankGroup("B", "theme", 3)}),
         {"2:A", "3", "0:1,2,3", "0:4", "4", "2:B", "3", "1:t1,t2,t3"}},
        {Json::array({rankGroup("A", "destination", 0)}), {"2:A", "3"}},
        {Json::array({rankGroup("A", "theme", 1), rankGroup("E", "destination", 0)}), {"2:A", "3", "1:t1", "4", "2:E", "3"}},
        {Json::array({rankGroup("H", "hot", 2)}), {"2:H", "3", "0:1,2"}},
        {Json::array(), {}},
        // Bad input: no array, groups that are no objects, elements that are no array.
        {Json("x"), {}},
        {Json::array({7, Json{{"title", "N"}, {"elements", "x"}}}), {"2:N", "3"}},
    };
    // The last case shows that bad input is dropped piece by piece: the number 7 gives no row,
    // while the group whose elements are a string keeps its title rows. The dumped groups tell
    // which case failed.
    for (const auto& c : cases) EXPECT_EQ(shapes(RLDestinationRankViewController::parseData(c.groups)), c.rows) << c.groups.dump();
}

// Kind 9 is used by no row here. It stands for an unknown kind, which gets 12.5 as kinds 3 and 4
// do.
TEST(RankOverlayRows, HeightsByKind) {
    const std::pair<int, double> cases[] = {{0, 40}, {1, 40}, {2, 48}, {3, 12.5}, {4, 12.5}, {9, 12.5}};
    for (const auto& [kind, height] : cases) EXPECT_DOUBLE_EQ(RLDestinationRankViewController::heightForKind(kind), height) << kind;
}

class RankOverlay : public DestinationTest {
protected:
    // Makes the overlay by its class name, as a screen opened through the shell is, then pushes it
    // and lays out the window so that row geometry and cells can be read at once.
    std::shared_ptr<RLDestinationRankViewController> open(const Json& groups) {
        auto screen = std::dynamic_pointer_cast<RLDestinationRankViewController>(
            shell::makeScreen(RLDestinationRankViewController::kClassName, {{"data", groups}, {"showNavbar", true}}));
        if (!screen) {
            // An ASSERT macro can't be used in a function that returns a value, so the failure is
            // added by hand and null returned. Callers must check the result before using it.
            ADD_FAILURE() << "made by name";
            return nullptr;
        }
        push(screen);
        rltest::drain();
        window->layoutIfNeeded();
        return screen;
    }
    // Hidden buttons are included and subview order is kept, so the tests can use a button's index
    // as its column. Callers that want what the user sees must filter by isHidden themselves.
    static std::vector<std::shared_ptr<RLRankButton>> buttonsOf(const std::shared_ptr<ui::TableViewCell>& cell) {
        std::vector<std::shared_ptr<RLRankButton>> out;
        for (const auto& view : cell->contentView()->subviews())
            if (auto button = std::dynamic_pointer_cast<RLRankButton>(view)) out.push_back(button);
        return out;
    }
};

TEST_F(RankOverlay, RowsShowTheirEntriesAndHideSpareButtons) {
    auto screen = open(Json::array({rankGroup("A", "destination", 5)}));
    ASSERT_TRUE(screen);
    auto table = screen->table();
    // One group of five gives a title, a kind 3 row, 1 to 3 and then 4 to 5: four rows in all,
    // with no closing row because no group follows.
    ASSERT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 48);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).height(), 12.5);
    const std::pair<int, std::vector<std::string>> rows[] = {{2, {"1", "2", "3"}}, {3, {"4", "5"}}};
    for (const auto& [row, titles] : rows) {
        auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell) << row;
        // The second row of entries has two of three places filled. A spare button left visible
        // would add a third string to shown and fail the comparison.
        std::vector<std::string> shown;
        for (const auto& button : buttonsOf(cell))
            if (!button->isHidden()) shown.push_back(button->titleForState(ui::ControlStateNormal).value_or(""));
        EXPECT_EQ(shown, titles) << row;
    }
}

TEST_F(RankOverlay, DestinationButtonsOpenThePlaceAndThemesTheirPage) {
    auto screen = open(Json::array({rankGroup("A", "destination", 2), rankGroup("B", "theme", 1)}));
    ASSERT_TRUE(screen);
    auto table = screen->table();
    // The label serves twice: it is the text expected in the analytics event and, for the theme,
    // the address handed to the web screen. Row 6 follows from the groups: title, line and entries
    // of A are 0 to 2, the row between is 3, title and line of B are 4 and 5.
    struct Case {
        int row, button;
        const char* screenClass;
        const char* key;
        const char* label;
    } cases[] = {{2, 0, "RLDestinationPlaceViewController", "place", "1"},
                 {2, 1, "RLDestinationPOIViewController", "poi", "2"},
                 {6, 0, "RLWebViewController", "url", "http://t1.example/"}};
    for (const auto& c : cases) {
        // The row is scrolled into view and laid out first, so that its cell exists and its
        // buttons can be hit.
        table->scrollToRowAtIndexPath(ui::IndexPath::forRow(c.row, 0), ui::TableViewScrollPosition::Middle, false);
        table->layoutIfNeeded();
        auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(c.row, 0));
        ASSERT_TRUE(cell);
        auto buttons = buttonsOf(cell);
        // Guards the index used in the tap below; the cast keeps the comparison between unsigned
        // values.
        ASSERT_GT(buttons.size(), static_cast<size_t>(c.button));
        ASSERT_TRUE(ui::sim::tap(buttons[static_cast<size_t>(c.button)])) << c.label;
        // The opened screen is read through KeptScreen, which gives access to the values it was
        // opened with.
        auto top = std::dynamic_pointer_cast<KeptScreen>(settledTop());
        ASSERT_TRUE(top) << c.label;
        EXPECT_EQ(shell::classNameOf(top), c.screenClass);
        // A theme hands over a string that can be compared. A place hands over a model object, so
        // the check is that an OstraPlace stands under the expected key.
        if (std::string(c.key) == "url")
            EXPECT_EQ(top->values["url"].get<std::string>(), c.label);
        else
            EXPECT_TRUE(top->object<OstraPlace>(c.key)) << c.label;
        // Back to the overlay, since the next case taps the same table.
        pop();
    }
    // Three taps must leave three events in tap order, labelled with a place's name or a theme's
    // address.
    const auto events = outside::Analytics::events("搜索下拉菜单点击量");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].label, "1");
    EXPECT_EQ(events[2].label, "http://t1.example/");
}

// The groups give 6 + 1 + 6 + 1 + 3 = 17 rows, enough that the end of the list has to be scrolled
// to. The last row, index 16, holds the three themes.
TEST_F(RankOverlay, ItsLastRowScrollsAboveTheKeyboardAndLongNamesReadWhole) {
    Json groups = Json::array({rankGroup("A", "destination", 12), rankGroup("B", "destination", 12),
                               rankGroup("C", "theme", 3)});
    // Changed before the screen is made, because the rows are built from this data. Element 1 is
    // the middle button of the last row.
    groups[2]["elements"][1]["name"] = "Island hopping";
    auto screen = open(groups);
    ASSERT_TRUE(screen);
    auto table = screen->table();
    // The search field above the overlay takes the keyboard.
    auto field = ui::TextField::create(ui::Rect(0, 0, 200, 30));
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    rltest::drain();
    auto& keyboard = ui::Keyboard::shared();
    ASSERT_TRUE(keyboard.isVisible());
    const int last = table->numberOfRowsInSection(0) - 1;
    // Scrolls as far as the table allows. Unless the table makes room for the keyboard, its last
    // row would stop behind it even here.
    table->setContentOffset(table->maximumContentOffset());
    window->layoutIfNeeded();
    // Converting to a null view gives window coordinates, which can be compared with the
    // keyboard's frame.
    const ui::Rect row = table->convertRectToView(table->rectForRowAtIndexPath(ui::IndexPath::forRow(last, 0)), nullptr);
    EXPECT_LE(row.maxY(), keyboard.frame().y() + 0.5) << "the last row shows above the keyboard";
    // A theme's longer name fits its button, a little smaller.
    auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(last, 0));
    ASSERT_TRUE(cell);
    auto button = buttonsOf(cell).at(1);
    ASSERT_EQ(button->titleForState(ui::ControlStateNormal), "Island hopping");
    // The label's font and frame are settled by layout, so this has to come before they are
    // measured.
    button->layoutIfNeeded();
    auto label = button->titleLabel();
    // Measured with the font in effect after shrinking, not the one first set; the width needed
    // must then fit the label.
    const double needs = gfx::TextMeasurer::current().lineWidth(label->text(), *label->effectiveFont());
    EXPECT_LE(needs, label->bounds().width()) << "shrunk to " << label->effectiveFont()->pointSize();
    EXPECT_LE(label->frame().maxX(), button->bounds().width());
    // Without the keyboard the list ends at its own bottom again.
    ASSERT_TRUE(field->resignFirstResponder());
    // Lets the keyboard's going reach the table before its inset is read.
    rltest::drain();
    EXPECT_DOUBLE_EQ(table->contentInset().bottom, 0);
    // The field was added to the window and not to the overlay, so it has to be taken out
    // separately.
    field->removeFromSuperview();
}

}  // namespace
}  // namespace desttest
