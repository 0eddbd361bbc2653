// The browser's title pickers: the club dialog (places, then their clubs)
// and the product dialog, with a recording delegate.
#include "app/shell/RLClubSelectionDialog.h"
#include "platform/core/Settings.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/support/Fingers.h"

#include <gtest/gtest.h>

namespace {

// Shows the two selection dialogs over a plain host view and records what they report to their
// delegate. The club dialog pairs two tables: the chosen place decides which clubs the second one
// lists, and only a club row makes a choice and closes the dialog. The product dialog has one
// table, whose rows are the choices. Data goes in before a dialog is shown, and the clock is moved
// past the transition before rows are read or a closed dialog is looked for.
class Chooser : public RLClubSelectionDialogDelegate, public RLTravelProductSelectionDialogDelegate {
public:
    std::vector<Json> clubs, products;
    void onSelectClub(const Json& club) override { clubs.push_back(club); }
    void onSelectProduct(const Json& product) override { products.push_back(product); }
};

// Beijing, at index 0, has two clubs and Hangzhou, at index 1, has one, so the row count tells
// which place is open. The argument may name a place that is not in the history.
Json clubList(const char* currentPlace) {
    return {{"current", {{"label", "Tea"}, {"place", currentPlace}}},
            {"history",
             {{{"label", "Beijing"},
               {"activities",
                {{{"label", "Hiking"}, {"title", "Great Wall"}, {"link", "http://x/1"}},
                 {{"label", "Cycling"}, {"title", "Hutongs"}, {"link", "http://x/2"}}}}},
              {{"label", "Hangzhou"},
               {"activities", {{{"label", "Tea"}, {"title", "Longjing"}, {"link", "http://x/3"}}}}}}}};
}

class Pickers : public ::testing::Test {
protected:
    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(host);
    }
    int rows(const std::shared_ptr<ui::TableView>& table) { return table->numberOfRowsInSection(0); }
    // A missing cell yields a marker text, so a comparison fails with a readable message and does
    // not dereference null.
    std::string text(const std::shared_ptr<ui::TableView>& table, int row) {
        auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        return cell ? cell->textLabel()->text() : std::string("<no cell>");
    }
    // Members are built in this order and destroyed in reverse, so the temporary home exists
    // before the window and outlasts it.
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<ui::View> host = ui::View::create(ui::Rect(0, 0, 320, 504));
    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
};

TEST_F(Pickers, ClubDialogOpensOnTheCurrentPlaceOrTheFirst) {
    auto dialog = RLClubSelectionDialog::create();
    ASSERT_TRUE(dialog);
    dialog->setData(clubList("Hangzhou"));
    EXPECT_EQ(dialog->placeIndexSelected, 1);
    // Shanghai is not in the history, so the selection falls back to 0. Coming after Hangzhou,
    // this also shows that the earlier index of 1 is not carried over.
    dialog->setData(clubList("Shanghai"));
    EXPECT_EQ(dialog->placeIndexSelected, 0);
    dialog->showInView(host);
    rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
    EXPECT_EQ(rows(dialog->placeTable), 2);
    EXPECT_EQ(text(dialog->placeTable, 1), "Hangzhou");
    // Two rows are Beijing's clubs, which confirms that the fallback place also fills the club
    // table.
    EXPECT_EQ(rows(dialog->clubTable), 2);
    EXPECT_EQ(text(dialog->clubTable, 0), "Hiking: Great Wall");
}

// A club row joins its label and title as the interface's language writes
// it: a full-width colon in Chinese.
TEST_F(Pickers, ClubRowsJoinLabelAndTitleInTheLanguagesWay) {
    const std::pair<const char*, const char*> cases[] = {{"en", "Hiking: Great Wall"}, {"zh-Hans", "Hiking：Great Wall"}};
    for (const auto& [language, row] : cases) {
        // Set before the dialog is created, so that all of its texts are made in this language.
        core::setPreferredLanguages({language});
        auto dialog = RLClubSelectionDialog::create();
        dialog->setData(clubList("Beijing"));
        dialog->showInView(host);
        rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
        EXPECT_EQ(text(dialog->clubTable, 0), row) << language;
        // Closed fully before the next turn, so the host does not carry two dialogs at once.
        dialog->dismiss();
        rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
    }
    // The language setting outlives this case, and others here compare with the English form of
    // the row.
    core::setPreferredLanguages({"en"});
}

TEST_F(Pickers, PlaceRowSwitchesClubsOnlyAndClubRowChooses) {
    auto dialog = RLClubSelectionDialog::create();
    dialog->delegate = chooser;
    dialog->setData(clubList("Beijing"));
    dialog->showInView(host);
    rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);

    // A tap on a place moves the index and refills the club table, but reports nothing and leaves
    // the dialog open.
    ASSERT_TRUE(rltest::tapRow(dialog->placeTable, ui::IndexPath::forRow(1, 0)));
    rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
    EXPECT_EQ(dialog->placeIndexSelected, 1);
    EXPECT_EQ(text(dialog->clubTable, 0), "Tea: Longjing");
    EXPECT_TRUE(chooser->clubs.empty());
    EXPECT_EQ(RLBaseDialog::dialogInView(host), dialog);

    ASSERT_TRUE(rltest::tapRow(dialog->placeTable, ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(rltest::tapRow(dialog->clubTable, ui::IndexPath::forRow(0, 0)));
    ASSERT_EQ(chooser->clubs.size(), 1u);
    // The reported label is the place's label and the club's joined without a separator, so it
    // differs from the text in the row. The link is passed on unchanged.
    EXPECT_EQ(chooser->clubs[0]["label"], "BeijingHiking");
    EXPECT_EQ(chooser->clubs[0]["link"], "http://x/1");
    rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
    EXPECT_FALSE(RLBaseDialog::dialogInView(host));
}

// A club's label and title run past the width of its column: the row shows
// them whole, on a second line, not cut short by an ellipsis.
TEST_F(Pickers, ClubRowsShowTheirWholeText) {
    const struct {
        const char *label, *title;
    } cases[] = {
        {"Hiking", "The Great Wall on foot"},
        {"Cycling", "Hutongs by bike"},
        {"Tea", "Longjing tea fields"},
        {"徒步", "沿着长城从慕田峪走到箭扣"},
    };
    for (const auto& c : cases) {
        // There is no current entry, so the selection starts at index 0, the single place in the
        // list.
        Json list = {{"history",
                      {{{"label", "Beijing"},
                        {"activities", {{{"label", c.label}, {"title", c.title}, {"link", "http://x/1"}}}}}}}};
        auto dialog = RLClubSelectionDialog::create();
        dialog->setData(list);
        dialog->showInView(host);
        rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
        // The dialog is laid out first, then the cell, so that the label's frame is final when it
        // is measured.
        dialog->layoutIfNeeded();
        auto cell = dialog->clubTable->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
        ASSERT_TRUE(cell) << c.title;
        cell->layoutIfNeeded();
        auto label = cell->textLabel();
        const ui::Rect frame = label->frame();
        // Asks how much room the whole text needs at the label's present width; needing more
        // height than the frame has would mean cut text.
        const ui::Size needed = label->sizeThatFits({frame.width(), 0});
        EXPECT_LE(needed.width, frame.width()) << label->text();
        EXPECT_LE(needed.height, frame.height()) << label->text();
        // The label could be tall enough and still hang out of its row, so its lower edge is
        // checked against the cell as well.
        EXPECT_LE(frame.maxY(), cell->contentView()->bounds().height()) << label->text();
        dialog->dismiss();
        rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
    }
}

// Covers a missing history, an empty one, one that is a string, one whose entries are not objects,
// and data that is not an object at all. Each must give index 0 and an empty club table.
TEST_F(Pickers, ClubListsWithoutHistoryShowNoRows) {
    const Json lists[] = {
        Json{{"current", {{"label", "x"}}}},
        Json{{"history", Json::array()}},
        Json{{"history", "not a list"}},
        Json{{"history", {1, "two", nullptr}}},
        Json::array(),
    };
    for (const auto& list : lists) {
        auto dialog = RLClubSelectionDialog::create();
        dialog->delegate = chooser;
        dialog->setData(list);
        dialog->showInView(host);
        EXPECT_EQ(dialog->placeIndexSelected, 0) << list;
        EXPECT_EQ(rows(dialog->clubTable), 0) << list;
        // The number of place rows is left open, since odd entries may still produce some. If
        // there is a row, tapping it must not bring up clubs.
        if (rows(dialog->placeTable) > 0) {
            ASSERT_TRUE(rltest::tapRow(dialog->placeTable, ui::IndexPath::forRow(0, 0)));
            EXPECT_EQ(rows(dialog->clubTable), 0) << list;
        }
        dialog->dismiss();
        rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
    }
    EXPECT_TRUE(chooser->clubs.empty());
}

// The row to mark comes from is_current, here the second product and so row 1. A tap hands the
// delegate that row's product, including its return_value.
TEST_F(Pickers, ProductDialog) {
    Json products = {{{"title", "3 days"}, {"return_value", "http://x/3"}},
                     {{"title", "5 days"}, {"is_current", true}, {"return_value", "http://x/5"}}};
    auto dialog = RLTravelProductSelectionDialog::create();
    ASSERT_TRUE(dialog);
    dialog->delegate = chooser;
    dialog->setProductList(products);
    EXPECT_EQ(dialog->currentRow(), 1);
    dialog->showInView(host);
    rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
    EXPECT_EQ(rows(dialog->table), 2);
    auto current = dialog->table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    auto other = dialog->table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(current && other);
    // The current product is set apart by a darker grey than the others.
    EXPECT_EQ(current->textLabel()->textColor, gfx::RGB(92, 92, 92));
    EXPECT_EQ(other->textLabel()->textColor, gfx::RGB(153, 153, 153));

    ASSERT_TRUE(rltest::tapRow(dialog->table, ui::IndexPath::forRow(0, 0)));
    ASSERT_EQ(chooser->products.size(), 1u);
    EXPECT_EQ(chooser->products[0]["return_value"], "http://x/3");

    // Not a list: no rows, nothing chosen.
    auto empty = RLTravelProductSelectionDialog::create();
    empty->setProductList(Json{{"title", "x"}});
    // With no products the current row is absent, not 0, so a caller has to check it before using
    // it as an index.
    EXPECT_FALSE(empty->currentRow());
    EXPECT_EQ(rows(empty->table), 0);
}

}  // namespace
