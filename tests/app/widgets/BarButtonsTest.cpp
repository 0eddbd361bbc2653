/*
 * Checks the buttons, the caption and the stacked picture that OstraViewFactory builds, and the
 * translation of bar item titles. Most tests build a control and compare its frame, insets,
 * colours or pictures with numbers worked out by hand. What a result depends on, such as the
 * system version, the text measurer or the language, is set before the control is built, because
 * the factory uses it while building. The larger sets of cases are tables run in a loop, with a
 * trace that names the failing row.
 */
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/category/UIBarButtonItem+Localization.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Device.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextMeasurer.h"
#include "tests/support/TempHome.h"

namespace {

class BarButtonsTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(BarButtonsTest, EachBarButtonHasItsSizeAndPicturesAndShiftsByTheSystemVersion) {
    using Make = std::function<std::shared_ptr<ui::Button>()>;
    // One button with its size and its picture shift to the right, before system 7 and from 7 on;
    // a negative shift goes left. The vertical value is used for both top and bottom, so it does
    // not move the picture: -10 makes its area 10 points taller at each end.
    struct Case {
        const char* name;
        Make make;
        ui::Size size;
        double before7, from7;
        double vertical;
    };
    // The factory functions without arguments are stored directly. The parent place function needs
    // a type, so a lambda binds it to 1, 2 or 3 for these rows.
    const Case cases[] = {
        {"ok", OstraViewFactory::okButton, {65, 44}, 12.5, 21.5, 0},
        {"share", OstraViewFactory::shareButton, {70, 44}, 15, 26, 0},
        {"share2", OstraViewFactory::shareButton2, {54, 44}, 5, 20, -10},
        {"trip", OstraViewFactory::tripButton, {60, 44}, 6, 21.5, 0},
        {"add", OstraViewFactory::addButton, {56, 44}, 5, 20, -10},
        {"map", OstraViewFactory::mapButton, {60, 44}, 6, 21.5, 0},
        {"home", OstraViewFactory::homeButton, {60, 44}, 6, 21.5, 0},
        {"cancel", OstraViewFactory::cancelButton, {60, 44}, 6, 21.5, 0},
        {"back", OstraViewFactory::backButton, {60, 44}, -10, -23, 0},
        {"next", OstraViewFactory::nextButton, {65, 44}, 13, 28, 0},
        {"archive", OstraViewFactory::navigationbarArchiveButton, {70, 44}, 15, 29, 0},
        {"routeInfo", OstraViewFactory::routeInfoButton, {60, 44}, 10, 10, 0},
        {"routeMap", OstraViewFactory::routeMapButton, {60, 44}, 10, 10, 0},
        {"trash", OstraViewFactory::trashButton, {55, 65}, 10, 17.5, 0},
        {"sort", OstraViewFactory::sortButton, {59, 44}, 10, 21, 0},
        {"country", [] { return OstraViewFactory::parentPlaceButtonWithParentType(1); }, {60, 44}, 9, 21, 0},
        {"province", [] { return OstraViewFactory::parentPlaceButtonWithParentType(2); }, {60, 44}, 9, 21, 0},
        {"city", [] { return OstraViewFactory::parentPlaceButtonWithParentType(3); }, {60, 44}, 9, 21, 0},
    };
    for (const auto& c : cases) {
        // 6.1 uses the older shift, 7.0 is the first version with the newer one, and 8.4 shows
        // that later versions keep it.
        for (const char* version : {"6.1", "7.0", "8.4"}) {
            SCOPED_TRACE(std::string(c.name) + " on " + version);
            // Has to come before the button is made, since the factory picks the insets by the
            // version.
            core::Device::setSystemVersion(version);
            auto button = c.make();
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->frame(), (ui::Rect{0, 0, c.size.width, c.size.height}));
            const double s = std::string(version) == "6.1" ? c.before7 : c.from7;
            // Opposite left and right insets move the picture without resizing it. "ok" on 6.1
            // gives {0, 12.5, 0, -12.5}, and "share2" on 7.0 gives {-10, 20, -10, -20}.
            EXPECT_EQ(button->imageEdgeInsets, (ui::EdgeInsets{c.vertical, s, c.vertical, -s}));
            ASSERT_NE(button->imageForState(ui::ControlStateNormal), nullptr);
            ASSERT_NE(button->imageForState(ui::ControlStateHighlighted), nullptr);
            // These are shared pointers, so the check is that the two states hold different
            // picture objects, not that their pixels differ.
            EXPECT_NE(button->imageForState(ui::ControlStateNormal),
                      button->imageForState(ui::ControlStateHighlighted));
        }
    }
}

TEST_F(BarButtonsTest, ParentPlaceButtonsExistForCountryProvinceAndCityOnly) {
    // 0 and 4 are the neighbours of the valid range 1 to 3. Other types give a null button, so a
    // caller has to test the result.
    for (int type : {-1, 0, 4, 5, 800}) {
        EXPECT_EQ(OstraViewFactory::parentPlaceButtonWithParentType(type), nullptr) << type;
    }
}

TEST_F(BarButtonsTest, TheRouteButtonsHaveAClearBackgroundAndTheOthersNone) {
    EXPECT_EQ(OstraViewFactory::routeInfoButton()->backgroundColor(), gfx::Color::clear());
    EXPECT_EQ(OstraViewFactory::trashButton()->backgroundColor(), gfx::Color::clear());
    // No colour at all is not the same as the clear colour: here the background was never set.
    EXPECT_EQ(OstraViewFactory::okButton()->backgroundColor(), std::nullopt);
}

TEST_F(BarButtonsTest, RemoveButtonIsAsWideAsItsTitlePlus60AndAsHighAsItsPressedPicture) {
    // A fixed measurer makes each character half the font size wide, so widths do not depend on
    // the fonts of the machine. It must be in place before the button measures its title.
    gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>(0.5));
    // 16-point face, 8 points a character: "Leave" is 40 wide.
    auto button = OstraViewFactory::removeButtonWithTitle("Leave");
    // 40 for the title plus 60 gives 100.
    EXPECT_EQ(button->frame().size, (ui::Size{100, 36}));
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), "Leave");
    EXPECT_EQ(button->titleColorForState(ui::ControlStateHighlighted), gfx::RGB(196, 52, 79));
    EXPECT_EQ(button->titleEdgeInsets, (ui::EdgeInsets{0, 13, 0, -13}));

    // An empty title measures 0, so only the fixed 60 remains.
    auto untitled = OstraViewFactory::removeButtonWithTitle("");
    EXPECT_EQ(untitled->frame().size.width, 60);

    // Styling a placed button keeps its origin.
    auto placed = ui::Button::create({12, 30, 10, 10});
    // Only the size is replaced: 10 x 10 becomes 100 x 36, while the origin 12, 30 stays.
    OstraViewFactory::setRemoveButton(placed, "Leave");
    EXPECT_EQ(placed->frame(), (ui::Rect{12, 30, 100, 36}));
    // A null button is accepted and ignored.
    OstraViewFactory::setRemoveButton(nullptr, "Leave");
}

TEST_F(BarButtonsTest, GreenButtonsAndTheLocationCaption) {
    gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>(0.5));
    auto green = OstraViewFactory::greenButtonWithTitle("Save");
    EXPECT_EQ(green->frame().size, (ui::Size{61, 30}));
    EXPECT_EQ(OstraViewFactory::bigGreenButtonWithTitle("Save")->frame().size, (ui::Size{70, 30}));
    // The two insets are opposite: the title goes up by one point and the content as a whole down
    // by one.
    EXPECT_EQ(green->titleEdgeInsets, (ui::EdgeInsets{-1, 0, 1, 0}));
    EXPECT_EQ(green->contentEdgeInsets, (ui::EdgeInsets{1, 0, -1, 0}));
    EXPECT_NE(green->backgroundImageForState(ui::ControlStateNormal), nullptr);

    // Bold 13: "Lhasa" is 5 x 6.5 = 32.5 wide.
    auto caption = OstraViewFactory::tripviewLocationLabel("Lhasa");
    // The caption is 22 wider than its text, 32.5 + 22 = 54.5, and the label inside is 2 narrower
    // than the caption.
    EXPECT_EQ(caption->frame(), (ui::Rect{0, 0, 54.5, 18}));
    EXPECT_TRUE(caption->clipsToBounds());
    ASSERT_EQ(caption->subviews().size(), 2u);
    // The label is the second subview, so it lies in front of the first one.
    auto label = std::dynamic_pointer_cast<ui::Label>(caption->subviews()[1]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Lhasa");
    EXPECT_EQ(label->frame(), (ui::Rect{0, 0, 52.5, 18}));
    EXPECT_EQ(OstraViewFactory::tripviewLocationLabel("")->frame().size.width, 22);
}

TEST_F(BarButtonsTest, StackedPicturesAreScaledTo290AndMissingOrFlatOnesLeftOut) {
    // Drawn at scale 1, so a picture's size in points equals its size in pixels.
    auto picture = [](double w, double h) {
        gfx::Canvas canvas({w, h}, 1.0);
        canvas.fillRect({0, 0, w, h}, gfx::Color::red());
        return std::make_shared<const gfx::Image>(canvas.image());
    };
    struct Case {
        const char* name;
        std::vector<ui::ImagePtr> images;
        std::optional<ui::Size> size;
    };
    // Each picture is brought to a width of 290 with its proportions kept, and the heights add up.
    // 100 x 50 grows to 290 x 145 and 580 x 290 shrinks to the same, so "two" is 290 high. A
    // narrow 29 x 100 is enlarged ten times.
    const Case cases[] = {
        {"two", {picture(100, 50), picture(580, 290)}, ui::Size{290, 290}},
        {"one", {picture(29, 100)}, ui::Size{290, 1000}},
        {"missing and flat left out",
         {nullptr, std::make_shared<const gfx::Image>(), picture(100, 50)},
         ui::Size{290, 145}},
        {"empty list", {}, std::nullopt},
        {"nothing usable", {nullptr, std::make_shared<const gfx::Image>()}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stacked = OstraViewFactory::imageContaints(c.images);
        // An absent size marks the rows without a usable picture; the result is then null, not an
        // empty picture.
        if (!c.size) {
            EXPECT_EQ(stacked, nullptr);
            continue;
        }
        ASSERT_NE(stacked, nullptr);
        EXPECT_EQ(ui::imageSize(stacked), *c.size);
        EXPECT_EQ(stacked->scale(), 1);
    }
}

TEST_F(BarButtonsTest, BarItemTitlesAreTranslatedByKey) {
    core::setPreferredLanguages({"en"});
    ui::BarButtonItem item;
    Localization::setLocalizedTitle(item, "GOT_IT");
    EXPECT_EQ(item.title, "Got it");
    // A key without a translation is shown as it stands, so the item never ends up with a blank
    // title.
    Localization::setLocalizedTitle(item, "NO_SUCH_KEY_HERE");
    EXPECT_EQ(item.title, "NO_SUCH_KEY_HERE");
}

}  // namespace
