// The small views: the check box, the text field without an edit menu,
// the scroll view that drags from buttons and the thumbnail with its remove button.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/widgets/OstraCheckbox.h"
#include "app/widgets/OstraScrollView.h"
#include "app/widgets/RLTextField.h"
#include "app/widgets/contractibleImageView.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/GestureSimulator.h"
#include "tests/support/TempHome.h"

namespace {

// Checks the tick and the picture together after each tap, since one could change without the
// other. The box starts unticked, and two taps bring it back there.
TEST(OstraCheckbox, EachTapFlipsTheTickAndItsImage) {
    rltest::TempHome home;
    auto box = OstraCheckbox::create({0, 0, 120, 30});
    // The bundle's two pictures, told apart by their pixels.
    auto ticked = ui::imageNamed("checkbox_ticked.png");
    auto notTicked = ui::imageNamed("checkbox_not_ticked.png");
    // Both pictures have to load and differ in their pixels; otherwise the lookup below could not
    // tell a ticked box from an unticked one.
    ASSERT_TRUE(ticked && notTicked);
    ASSERT_NE(ticked->rgba(), notTicked->rgba());
    // Turns the shown picture into a name, so a failed check prints which picture was there
    // instead of two pixel arrays.
    auto imageName = [&]() -> std::string {
        auto shown = box->imageForState(ui::ControlStateNormal);
        if (!shown) return "none";
        if (shown->rgba() == ticked->rgba()) return "checkbox_ticked.png";
        if (shown->rgba() == notTicked->rgba()) return "checkbox_not_ticked.png";
        return "another picture";
    };
    EXPECT_FALSE(box->isChecked);
    EXPECT_EQ(imageName(), "checkbox_not_ticked.png");
    EXPECT_EQ(box->contentHorizontalAlignment, ui::ContentHorizontalAlignment::Left);
    EXPECT_EQ(box->titleEdgeInsets.left, 5);
    ASSERT_TRUE(ui::sim::tap(box));
    EXPECT_TRUE(box->isChecked);
    EXPECT_EQ(imageName(), "checkbox_ticked.png");
    ASSERT_TRUE(ui::sim::tap(box));
    EXPECT_FALSE(box->isChecked);
    EXPECT_EQ(imageName(), "checkbox_not_ticked.png");
}

TEST(SmallViews, EditMenuDragsAndTheRemoveButton) {
    rltest::TempHome home;
    auto field = RLTextField::create();
    // Pasting, cutting and selecting are refused by action name, while copy and delete still go
    // through.
    for (const char* refused : {"paste:", "select:", "selectAll:", "cut:"})
        EXPECT_FALSE(field->canPerformAction(refused)) << refused;
    for (const char* allowed : {"copy:", "delete:"}) EXPECT_TRUE(field->canPerformAction(allowed)) << allowed;

    auto scroll = OstraScrollView::create({0, 0, 320, 480});
    // True lets the scroll view take a touch away from the content, so a drag may start on a
    // button. A check box counts as a button here; a label or a null view does not.
    EXPECT_TRUE(scroll->touchesShouldCancelInContentView(ui::Button::create()));
    EXPECT_TRUE(scroll->touchesShouldCancelInContentView(OstraCheckbox::create()));
    EXPECT_FALSE(scroll->touchesShouldCancelInContentView(std::make_shared<ui::Label>()));
    EXPECT_FALSE(scroll->touchesShouldCancelInContentView(nullptr));

    auto thumb = contractibleImageView::create({0, 0, 60, 60});
    ASSERT_NE(thumb->deledateBtn, nullptr);
    EXPECT_EQ(thumb->deledateBtn->frame(), (ui::Rect{0, 0, 10, 10}));
    EXPECT_EQ(thumb->deledateBtn->titleForState(ui::ControlStateNormal), "x");
    EXPECT_EQ(thumb->deledateBtn->buttonType(), ui::ButtonType::RoundedRect);
    EXPECT_EQ(thumb->deledateBtn->superview(), thumb);
    // With interaction switched off on the thumbnail, touches would not reach the remove button
    // inside it.
    EXPECT_TRUE(thumb->userInteractionEnabled);
}

}  // namespace
