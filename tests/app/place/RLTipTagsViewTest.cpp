// The tags view: rows of tag buttons, the measure that must agree with the
// layout, selection and taps.
#include <gtest/gtest.h>

#include "app/place/RLTipTagsView.h"
#include "platform/core/Settings.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/graphics/TextMeasurer.h"
#include "tests/support/TempHome.h"

namespace {

// Checks that RLTipTagsView lays its tag buttons out in rows and that the static sizeWitTags
// predicts the same size without a view. The constructor fixes the language and installs a text
// measurer of constant character width, so frames can be worked out by hand. The temporary home is
// a member and therefore exists before the constructor body sets the language. Tests build tags,
// call showTags and compare subviews, returned size and measure.
class RLTipTagsViewTest : public ::testing::Test {
protected:
    RLTipTagsViewTest() {
        core::setPreferredLanguages({"en"});
        // 5.5 points per character at size 11.
        gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>(0.5));
    }
    // Types count up from 100, so the tags of one list differ in type even if their names were
    // equal.
    static std::vector<std::shared_ptr<RLTipTag>> tags(std::initializer_list<const char*> names) {
        std::vector<std::shared_ptr<RLTipTag>> out;
        int type = 100;
        for (const char* name : names) out.push_back(RLTipTag::tipTagWithType(type++, name));
        return out;
    }
    static ui::Rect frameOf(const std::shared_ptr<ui::View>& view) { return view->frame(); }

    rltest::TempHome home;
};

TEST_F(RLTipTagsViewTest, ButtonsAreTheirTitlePlusTwentyWideAnd19High) {
    auto button = std::make_shared<RLTipTagButton2>();
    // Setting a name replaces the width only; the origin and the height of 19 stay as given here.
    button->setFrame(ui::Rect(7, 8, 0, 19));
    EXPECT_EQ(button->setTagName("abcd"), (ui::Size{42, 19}));  // 4 x 5.5 = 22
    EXPECT_EQ(button->frame().origin, (ui::Point{7, 8}));
    EXPECT_EQ(button->setTagName("abc"), (ui::Size{37, 19}));   // 16.5 rounded up
    // Without a name only the 20 points of padding remain.
    EXPECT_EQ(button->setTagName(std::nullopt), (ui::Size{20, 19}));
}

TEST_F(RLTipTagsViewTest, ThreeTagsWrapAfterTwoAndTheMeasureAgrees) {
    // Each name has 9 characters: 49.5 rounded up to 50, plus 20, makes w = 70.
    auto list = tags({"first tag", "other tag", "third tag"});  // equal widths
    double w = RLTipTagButton2::widthForName("first tag");
    // 154 points wide: two buttons and the gap of 10 take 150, so the third starts a new row at y
    // = 25, and 25 + 19 gives the height of 44.
    auto view = std::make_shared<RLTipTagsView>(ui::Rect(5, 6, 2 * w + 14, 100));
    ui::Size size = view->showTags(list);
    ASSERT_EQ(view->subviews().size(), 3u);
    EXPECT_EQ(frameOf(view->subviews()[0]), ui::Rect(0, 0, w, 19));
    EXPECT_EQ(frameOf(view->subviews()[1]), ui::Rect(w + 10, 0, w, 19));
    EXPECT_EQ(frameOf(view->subviews()[2]), ui::Rect(0, 25, w, 19));
    EXPECT_EQ(size, (ui::Size{2 * w + 14, 44}));
    EXPECT_EQ(view->frame(), ui::Rect(5, 6, 2 * w + 14, 44));
    EXPECT_EQ(view->intrinsicContentSize(), size);
    EXPECT_EQ(RLTipTagsView::sizeWitTags(list, 2 * w + 14), size);
    // 3 x 70 plus two gaps of 10 is exactly 230, so an exact fit stays on one row.
    EXPECT_EQ(RLTipTagsView::sizeWitTags(list, 3 * w + 20).height, 19);
    // One button per row at 0, 25 and 50, hence 50 + 19 = 69.
    EXPECT_EQ(RLTipTagsView::sizeWitTags(list, w).height, 69);
}

TEST_F(RLTipTagsViewTest, ATagWiderThanTheViewStartsOnTheSecondRow) {
    // 17 characters make 94 + 20 = 114 points against a width of 30. The wrap happens even though
    // the first row is empty, which leaves that row blank.
    auto list = tags({"a rather long tag"});
    auto view = std::make_shared<RLTipTagsView>(ui::Rect(0, 0, 30, 10));
    view->showTags(list);
    ASSERT_EQ(view->subviews().size(), 1u);
    EXPECT_EQ(frameOf(view->subviews()[0]).y(), 25);
    EXPECT_EQ(view->frame().height(), 44);
    EXPECT_EQ(RLTipTagsView::sizeWitTags(list, 30).height, 44);
}

TEST_F(RLTipTagsViewTest, AnEmptyListClearsTheViewAndMeasuresOneRow) {
    auto view = std::make_shared<RLTipTagsView>(ui::Rect(0, 0, 200, 50));
    view->showTags(tags({"x", "y"}));
    auto intrinsic = view->intrinsicContentSize();
    // Here the view and the measure differ: showing no tags gives height 0, while sizeWitTags
    // below still answers one row of 19.
    EXPECT_EQ(view->showTags({}), (ui::Size{200, 0}));
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_EQ(view->intrinsicContentSize(), intrinsic) << "left as it was";
    EXPECT_EQ(RLTipTagsView::sizeWitTags({}, 200), (ui::Size{200, 19}));
}

TEST_F(RLTipTagsViewTest, SelectionButtonClassAndTaps) {
    // Without names the titles come from the type; type 7 reads "Food" in English.
    auto list = std::vector<std::shared_ptr<RLTipTag>>{RLTipTag::tipTagWithType(2, std::nullopt),
                                                       RLTipTag::tipTagWithType(7, std::nullopt)};
    auto view = std::make_shared<RLTipTagsView>(ui::Rect(0, 0, 320, 0));
    // The selected type and the button factory are set before showTags, which makes the buttons
    // from them.
    view->selectedType = 7;
    view->buttonClass = [] { return std::make_shared<RLTipTagHeaderButton>(); };
    view->showTags(list);
    ASSERT_EQ(view->subviews().size(), 2u);
    auto first = std::dynamic_pointer_cast<RLTipTagHeaderButton>(view->subviews()[0]);
    auto second = std::dynamic_pointer_cast<RLTipTagHeaderButton>(view->subviews()[1]);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->isSelected());
    EXPECT_TRUE(second->isSelected());
    EXPECT_EQ(second->currentTitle(), "Food");

    ASSERT_TRUE(ui::sim::tap(first));  // no block: nothing happens
    std::shared_ptr<RLTipTag> tapped;
    // Set after the buttons were made, so the block must be looked up at the tap and not when the
    // view is filled.
    view->tagButtonClicked = [&](std::shared_ptr<RLTipTag> tag) { tapped = tag; };
    ASSERT_TRUE(ui::sim::tap(second));
    // The very object from the list is handed over, not an equal copy.
    EXPECT_EQ(tapped, list[1]);
}

}  // namespace
