// The components row: items laid out left to right, top to bottom or into
// another view, with width fitting and action buttons.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/widgets/OstraComponentsView.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/GestureSimulator.h"
#include "tests/support/TempHome.h"

namespace {

// SetUp installs a measurer with fixed widths before each test, so the frames expected below can
// be worked out by hand from the number of characters.
class ComponentsRow : public ::testing::Test {
protected:
    // Every character of a 10-point font is 10 points wide, a line 12 high.
    void SetUp() override { gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>(1.0, 2.0, 1.2)); }
    // The width the row measures is ten times the number of characters, so a test picks a width by
    // the length of its string. The autoFit flag lets the row shorten this item when a width limit
    // is exceeded.
    static std::shared_ptr<OstraAttrItem> text(const std::string& t, double marginX = 0, bool autoFit = false) {
        auto item = std::make_shared<OstraAttrItem>();
        item->text = t;
        item->font = gfx::Font::systemFontOfSize(10);
        item->color = gfx::Color::black();
        item->margin = {marginX, 0};
        item->autoFitWidth = autoFit;
        return item;
    }
    // The scale does not affect a left-to-right render, where an icon takes 16 x 18. It counts top
    // to bottom and in another view: 40 x 20 at scale 2 takes 20 x 10.
    static std::shared_ptr<OstraAttrItem> icon(int w, int h, double scale = 1) {
        auto item = std::make_shared<OstraAttrItem>();
        item->image = std::make_shared<gfx::Image>(gfx::Image::fromColor({0.2, 0.6, 0.8, 1}, w, h));
        item->imageScale = scale;
        return item;
    }
    // Frames are in the row's own coordinates and in subview order, which follows the order of the
    // items, so the expected lists read from the first item to the last.
    std::vector<ui::Rect> frames() const {
        std::vector<ui::Rect> f;
        for (const auto& v : row->subviews()) f.push_back(v->frame());
        return f;
    }
    // Members are built in this order and destroyed in reverse, so the temporary home is there
    // before the row and outlasts it.
    rltest::TempHome home;
    std::shared_ptr<OstraComponentsView> row = OstraComponentsView::create();
};

TEST_F(ComponentsRow, TheAutoFittingItemAbsorbsTheOverflow) {
    row->appendItem(text("123456789012", 0, true));  // 120
    row->appendItem(text("1234567890"));  // 100
    row->setMaxWidth(200);
    // The items want 120 + 100 = 220, which is 20 over the limit. The auto-fitting first one drops
    // to 100, and the second then starts at 100 instead of 120.
    row->renderWithLeft(5, 6, 30);
    EXPECT_EQ(frames(), (std::vector<ui::Rect>{{0, 0, 100, 30}, {100, 0, 100, 30}}));
    EXPECT_EQ(row->frame(), ui::Rect(5, 6, 200, 30));
    EXPECT_EQ(row->height, 30);
    EXPECT_TRUE(row->clipsToBounds());

    // Without an auto-fitting item nothing is cut.
    row->items[0]->autoFitWidth = false;
    // The limit of 200 still stands, but no item may give way, so the row becomes wider than its
    // limit: 120 + 100 = 220.
    row->renderWithLeft(0, 0, 30);
    EXPECT_EQ(row->frame().width(), 220);
    // Without a limit nothing is fitted either.
    row->items[0]->autoFitWidth = true;
    // Zero means no limit, so the auto-fitting text keeps its full 120.
    row->setMaxWidth(0);
    row->renderWithLeft(0, 0, 30);
    EXPECT_EQ(row->frame().width(), 220);
}

TEST_F(ComponentsRow, OnlyTheLaterAutoFittingItemShrinksAndMarginsCount) {
    row->appendItem(text("1234567890", 0, true));  // 100
    row->appendItem(text("1234567890", 10, true));  // 10 + 100
    row->appendItem(icon(16, 18));  // 16, placed 16 x 18
    row->setMaxWidth(200);
    // The margin is kept in full: the second text starts at 100 + 10 = 110, ends at 110 + 74 =
    // 184, and the icon follows there. The first text may also shrink but stays at 100, as the
    // later one takes the whole overflow.
    row->renderWithLeft(0, 0, 20);
    // 226 - 200 = 26 off the second text.
    EXPECT_EQ(frames(), (std::vector<ui::Rect>{{0, 0, 100, 20}, {110, 0, 74, 20}, {184, 0, 16, 18}}));
}

TEST_F(ComponentsRow, IconsTake16By18AndTextsTheirWidthOrTheirOwn) {
    auto big = icon(40, 30);
    big->margin = {4, 1};
    row->appendItem(big);
    auto fixed = text("abcdefghij");  // 100 wide, cut to 50
    fixed->width = 50;
    fixed->margin = {6, 0};
    row->appendItem(fixed);
    row->appendItem(text("xyz"));
    auto both = icon(10, 10);
    both->text = "ignored";
    row->appendItem(both);
    // The left margin goes before an item and moves the rest along: 4 + 16 = 20, plus 6 gives 26,
    // plus the fixed 50 gives 76, plus 30 for "xyz" gives 106. The top margin lowers just its own
    // item, here the first icon by 1.
    row->renderWithLeft(0, 0, 24);
    ASSERT_EQ(row->subviews().size(), 4u);
    EXPECT_EQ(frames(), (std::vector<ui::Rect>{{4, 1, 16, 18}, {26, 0, 50, 24}, {76, 0, 30, 24}, {106, 0, 16, 18}}));
    auto iconView = std::dynamic_pointer_cast<ui::ImageView>(row->subviews()[0]);
    ASSERT_NE(iconView, nullptr);
    // The 40 x 30 picture is larger than its 16 x 18 place; Center keeps its size instead of
    // scaling it down.
    EXPECT_EQ(iconView->contentMode(), ui::ContentMode::Center);
    auto cut = std::dynamic_pointer_cast<ui::Label>(row->subviews()[1]);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->lineBreakMode, gfx::LineBreakMode::TruncateTail);
    // The label holds the whole string although its frame is half as wide as needed; the
    // shortening is left to the line break mode.
    EXPECT_EQ(cut->text(), "abcdefghij");
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ImageView>(row->subviews()[3]));  // the picture, not the text
}

TEST_F(ComponentsRow, RenderingAgainLeavesOnlyTheNewViews) {
    row->appendItem(text("one"));
    row->appendItem(text("two"));
    row->renderWithLeft(0, 0, 20);
    // Holding the old views keeps them alive after the row drops them, so that their superview can
    // still be checked.
    auto old = row->subviews();
    // The order matters to the indexes: "three" takes the place of "two" at 1, and removing index
    // 0 then moves it to the front as the single item left.
    row->updateItem(text("three"), 1);
    row->removeItemAtIndex(0);
    row->removeItemAtIndex(9);  // out of range: nothing
    row->renderWithLeft(0, 0, 20);
    ASSERT_EQ(row->subviews().size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(row->subviews()[0])->text(), "three");
    for (const auto& v : old) EXPECT_EQ(v->superview(), nullptr);
    row->clearItems();
    // With no items the width falls to 0, while the height is still the one passed in.
    row->renderWithLeft(0, 0, 20);
    EXPECT_TRUE(row->subviews().empty());
    EXPECT_EQ(row->frame(), ui::Rect(0, 0, 0, 20));
}

TEST_F(ComponentsRow, ActionItemsBecomeButtons) {
    int taps = 0;
    auto pictured = std::make_shared<OstraActionItem>();
    pictured->image = std::make_shared<gfx::Image>(gfx::Image::fromColor({1, 0, 0, 1}, 24, 20));
    pictured->hightlightImage = std::make_shared<gfx::Image>(gfx::Image::fromColor({0, 1, 0, 1}, 24, 20));
    // The action captures the local counter by reference, while the row belongs to the fixture and
    // outlives the test body, so nothing may run the action after this test returns.
    pictured->action = [&] { ++taps; };
    auto titled = std::make_shared<OstraActionItem>();
    titled->text = "Edit";
    titled->font = gfx::Font::systemFontOfSize(10);
    titled->color = gfx::RGB(74, 189, 204);
    titled->margin = {5, 0};
    auto idle = std::make_shared<OstraActionItem>();  // no action: still a button
    idle->text = "No";
    row->appendItem(pictured);
    row->appendItem(titled);
    row->appendItem(idle);
    row->renderWithLeft(0, 0, 30);
    auto first = std::dynamic_pointer_cast<ui::Button>(row->subviews()[0]);
    auto second = std::dynamic_pointer_cast<ui::Button>(row->subviews()[1]);
    auto third = std::dynamic_pointer_cast<ui::Button>(row->subviews()[2]);
    ASSERT_TRUE(first && second && third);
    // A pictured button takes its picture's 24 x 20, not the 16 x 18 of a plain icon.
    EXPECT_EQ(first->frame(), ui::Rect(0, 0, 24, 20));
    EXPECT_EQ(first->imageForState(ui::ControlStateHighlighted), pictured->hightlightImage);
    // The button starts at 24 + 5 = 29, and its four characters make it 40 wide. A titled button
    // fills the height passed to the render, here 30.
    EXPECT_EQ(second->frame(), ui::Rect(29, 0, 40, 30));
    EXPECT_EQ(second->titleForState(ui::ControlStateNormal), std::optional<std::string>("Edit"));
    EXPECT_EQ(second->titleColorForState(ui::ControlStateNormal), gfx::RGB(74, 189, 204));
    ASSERT_TRUE(ui::sim::tap(first));
    ASSERT_TRUE(ui::sim::tap(first));
    // A button without an action must still accept the tap and leave the counter at the two taps
    // of the first button.
    ASSERT_TRUE(ui::sim::tap(third));
    EXPECT_EQ(taps, 2);

    // Top to bottom, action items are plain texts and icons.
    row->renderVerticalWithLeft(0, 0);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Button>(row->subviews()[0]), nullptr);
}

TEST_F(ComponentsRow, TopToBottomStacksItemsAndTakesTheWidestWithoutMargins) {
    auto halfSize = icon(40, 20, 2);  // shown 20 x 10
    halfSize->margin = {8, 2};
    row->appendItem(halfSize);
    auto line = text("abcdef");  // 60 x 12
    line->margin = {3, 4};
    line->width = 500;  // not used here
    row->appendItem(line);
    // The icon sits at y 2 and ends at 12; the text's top margin of 4 puts it at 16, and it ends
    // at 28, the row's height. The width is the text's 60: its left margin of 3 moves it but does
    // not widen the row.
    row->renderVerticalWithLeft(7, 9);
    EXPECT_EQ(frames(), (std::vector<ui::Rect>{{8, 2, 20, 10}, {3, 16, 60, 12}}));
    EXPECT_EQ(row->frame(), ui::Rect(7, 9, 60, 28));
}

TEST_F(ComponentsRow, DrawingIntoAnotherViewLeavesThisViewAlone) {
    row->appendItem(icon(40, 20, 2));
    row->appendItem(text("abcdefghij", 5, true));
    row->renderWithLeft(0, 0, 10);  // views of an earlier render go
    // An arbitrary frame, set after the render, which would show if drawing elsewhere resized the
    // row.
    row->setFrame({1, 2, 3, 4});
    auto card = ui::View::create({0, 0, 320, 100});
    auto keep = ui::View::create();
    card->addSubview(keep);
    // The rectangle's width is the limit here, as no maximum width is set. The items want 20 + 5 +
    // 100 = 125, which is 45 over 80, so the text shrinks to 55 and ends at 90, the rectangle's
    // right edge.
    row->drawAtView(card, {10, 30, 80, 16});
    EXPECT_TRUE(row->subviews().empty());
    EXPECT_EQ(row->frame(), ui::Rect(1, 2, 3, 4));
    ASSERT_EQ(card->subviews().size(), 3u);
    EXPECT_EQ(card->subviews()[0], keep);  // the caller clears the card
    EXPECT_EQ(card->subviews()[1]->frame(), ui::Rect(10, 30, 20, 10));  // its own size / scale
    EXPECT_EQ(card->subviews()[2]->frame(), ui::Rect(35, 30, 55, 16));  // fitted to 80 in all
    // A missing target has nothing to check; the call just has to return.
    row->drawAtView(nullptr, {0, 0, 10, 10});
}

TEST_F(ComponentsRow, ZeroNegativeAndMissingValuesNeverCrash) {
    auto empty = text("");
    auto noFont = std::make_shared<OstraAttrItem>();
    noFont->text = "plain";
    auto badScale = icon(10, 10, 0);
    auto nanScale = icon(10, 10, std::nan(""));
    for (const auto& item : {empty, noFont, badScale, nanScale}) row->appendItem(item);
    row->appendItem(nullptr);  // ignored
    EXPECT_EQ(row->items.size(), 4u);
    row->setMaxWidth(-5);
    row->renderWithLeft(0, 0, -3);
    row->renderVerticalWithLeft(std::nan(""), 0);
    // Read before drawing into another view, which empties the row's own subviews. The ignored
    // null item takes no index, so 2 is the icon with scale 0.
    EXPECT_EQ(row->subviews()[2]->frame().size, gfx::Size(10, 10));  // a scale of 0 counts as 1
    row->drawAtView(ui::View::create(), {0, 0, 0, 0});
    // Drawing into another view leaves the row's frame alone, so this still judges the vertical
    // render that was given a NaN left edge.
    EXPECT_TRUE(row->frame().isFinite());
}

TEST_F(ComponentsRow, ARowOnATripCardIsDrawnWithItsTexts) {
    // This replaces the fixed measurer, so the checks below compare positions instead of exact
    // widths. SetUp puts the fixed one back before the next test of this fixture.
    gfx::TextMeasurer::install(nullptr);  // the real faces for the picture
    auto card = ui::View::create({0, 0, 320, 60});
    card->setBackgroundColor(gfx::RGB(74, 189, 204));  // a day header: white glyphs and texts on the accent
    auto pin = std::make_shared<OstraAttrItem>();
    pin->image = ui::imageNamed("dest_baritem_map");
    pin->margin = {10, 12};
    auto place = text("Kyoto, Japan", 4, true);
    place->font = gfx::Font::fontWithName("RLGotham-Book", 13);
    place->color = gfx::Color::white();
    place->margin = {4, 0};
    auto days = text("12 days", 10);
    days->font = gfx::Font::fontWithName("RLGotham-Bold", 13);
    days->color = gfx::Color::white();
    auto more = std::make_shared<OstraActionItem>();
    more->text = "More";
    more->font = gfx::Font::systemFontOfSize(13);
    more->color = gfx::RGB(251, 247, 237);
    more->margin = {10, 0};
    for (const auto& item : std::vector<std::shared_ptr<OstraAttrItem>>{pin, place, days, more}) row->appendItem(item);
    row->setMaxWidth(300);
    row->renderWithLeft(0, 9, 42);
    card->addSubview(row);
    ASSERT_EQ(row->subviews().size(), 4u);
    EXPECT_LE(row->frame().maxX(), 300);
    double x = 0;
    for (const auto& v : row->subviews()) {  // left to right, none overlapping
        // Each left edge must lie at or beyond the right edge of the view before; margins leave
        // gaps, so equality is not required.
        EXPECT_GE(v->frame().x(), x);
        x = v->frame().maxX();
    }
    auto placeLabel = std::dynamic_pointer_cast<ui::Label>(row->subviews()[1]);
    ASSERT_NE(placeLabel, nullptr);
    EXPECT_EQ(placeLabel->text(), "Kyoto, Japan");
    EXPECT_GE(placeLabel->frame().width(), placeLabel->sizeThatFits({0, 0}).width);  // not cut: room enough
    EXPECT_FALSE(ui::renderToImage(card, 2).empty());
    // The picture is written out just when this variable names a folder; an ordinary run leaves no
    // file.
    if (const char* dir = std::getenv("RL_WIDGETS_PNG_DIR")) {
        EXPECT_TRUE(ui::renderToPng(card, std::string(dir) + "/components_row.png", 2).ok());
    }
}

}  // namespace
