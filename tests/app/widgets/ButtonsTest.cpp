// The composite, bordered and settings buttons and the three button
// extensions: touch area, image-and-title arrangements, the working spinner.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/category/UIButton+Activity.h"
#include "app/category/UIButton+Extensions.h"
#include "app/category/UIButton+RoamlightLayout.h"
#include "app/category/UIImageView+RLAddition.h"
#include "app/category/UILabel+Enabled.h"
#include "app/widgets/RLBorderedButton.h"
#include "app/widgets/RLCompositeButton.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Each call makes a new object, so tests can compare pointers to see which picture a button holds.
// Fractions of the size are cut off by the conversion to whole pixels.
ui::ImagePtr picture(double w, double h, gfx::RGBA colour = {0, 0, 1, 1}) {
    return std::make_shared<const gfx::Image>(gfx::Image::fromColor(colour, int(w), int(h)));
}

class ButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>(0.5, 1.0, 1.2));
        window->makeKeyAndVisible();
    }
    // An icon and a title side by side, as interface files build them.
    std::shared_ptr<RLCompositeButton> composite() {
        // icon and title are fixture members, so a second call in the same test points them at the
        // newer button's subviews. Checks on the earlier button's parts have to come before it.
        auto button = RLCompositeButton::create({20, 20, 200, 40});
        icon = ui::ImageView::withImage(picture(20, 20));
        icon->setFrame({10, 10, 20, 20});
        // The label is deliberately wider than its text, 50 against 40, so that a layout that fits
        // it to the text shows in the numbers.
        title = ui::Label::create({40, 10, 50, 20});
        title->setFont(gfx::Font::systemFontOfSize(10));
        title->setText("Settings");  // 40 points
        button->addSubview(icon);
        button->addSubview(title);
        return button;
    }

    rltest::TempHome home;
    // Created while the fixture is constructed, after the home declared above it and before
    // SetUp() shows it.
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 320, 480});
    std::shared_ptr<ui::ImageView> icon;
    std::shared_ptr<ui::Label> title;
};

TEST_F(ButtonsTest, ACompositeButtonTakesItsNormalBackgroundOnTheNextTurn) {
    auto button = composite();
    button->setBackgroundColor(gfx::Color::white());  // right after creation: kept
    // Nothing has been recorded yet: create() leaves that to the next turn of the run loop, so the
    // caller still has time to set the colour.
    EXPECT_EQ(button->normalBackgroundColor, std::nullopt);
    // Lets the pending turn run without waiting. The colour found then becomes the normal one.
    rltest::advance(0);
    EXPECT_EQ(button->normalBackgroundColor, gfx::Color::white());

    // Built by its constructor instead of create(), as a button from an interface file would be.
    // awakeFromNib() records the colour at once and no turn of the loop is needed.
    auto fromNib = std::make_shared<RLSettingsButton>(ui::Rect{0, 0, 100, 40});
    fromNib->setBackgroundColor(gfx::Color::red());
    fromNib->awakeFromNib();
    EXPECT_EQ(fromNib->normalBackgroundColor, gfx::Color::red());
    EXPECT_EQ(fromNib->className(), "RLSettingsButton");
}

TEST_F(ButtonsTest, SelectionLightsEverySubviewAndDeselectionEndsTheHighlight) {
    auto button = composite();
    button->setBackgroundColor(gfx::Color::white());
    // Records white as the normal colour straight away. Deselecting the button at the end of the
    // test returns to this value.
    button->awakeFromNib();
    button->highlightedBackgroundColor = gfx::RGB(74, 189, 204);
    button->setSelected(true);
    EXPECT_TRUE(icon->isHighlighted());
    EXPECT_TRUE(title->highlighted);
    EXPECT_EQ(button->backgroundColor(), gfx::RGB(74, 189, 204));
    // Ending a press must not put out a selected button, since selection and highlight share the
    // same lit look.
    button->setHighlighted(false);  // still selected: still lit
    EXPECT_TRUE(title->highlighted);
    // Deselecting does more than clear the selection: it also ends the highlight, puts out the
    // subviews and brings the normal background back.
    button->setSelected(false);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FALSE(icon->isHighlighted());
    EXPECT_FALSE(title->highlighted);
    EXPECT_EQ(button->backgroundColor(), gfx::Color::white());
}

TEST_F(ButtonsTest, DisablingShowsTheDisabledColoursAndPictures) {
    Enabled::load();
    auto button = composite();
    auto grey = picture(20, 20, {0.5, 0.5, 0.5, 1});
    // Kept so that the test can show that enabling the button brings back the very same picture
    // object.
    auto normal = icon->image();
    title->textColor = gfx::Color::black();
    // The entries go by the order of the subviews: the picture is for the icon, added first, and
    // the colour for the title, added second.
    button->setDisabledColorsImages({grey, gfx::Color::gray()});
    button->setEnabled(false);
    EXPECT_EQ(icon->image(), grey);
    EXPECT_EQ(title->textColor, gfx::Color::gray());
    // The normal picture and text colour were remembered when the button was disabled, so they
    // return without being set again.
    button->setEnabled(true);
    EXPECT_EQ(icon->image(), normal);
    EXPECT_EQ(title->textColor, gfx::Color::black());

    // Too few entries, or of the wrong kind: those subviews are left alone.
    auto other = composite();
    // The only entry is a colour, but it falls to the icon, which takes a picture; the title has
    // no entry at all.
    other->setDisabledColorsImages({gfx::Color::red()});
    other->setEnabled(false);
    EXPECT_NE(icon->image(), nullptr) << "an icon without pictures keeps its own";
}

TEST_F(ButtonsTest, LayoutStrategiesSizeTheButtonToItsLastLabel) {
    auto button = composite();
    // Type 3 selects no strategy, and sizeToFit() then leaves the frame as it is.
    button->setLayoutType(3);
    EXPECT_EQ(button->layoutStrategy, nullptr);
    button->sizeToFit();
    EXPECT_EQ(button->frame().width(), 200) << "no strategy, no change";

    button->setLayoutType(1);
    button->sizeToFit();
    // The label shrinks from 50 to the 40 its text needs, and the button gives up the same 10
    // points: 200 - 10 = 190. Origin and height stay.
    EXPECT_EQ(button->frame(), (ui::Rect{20, 20, 190, 40})) << "the label needs 40, not 50";
    // Not every other number means "none": 7 gives the simple strategy, while 3 above gave
    // nothing.
    button->setLayoutType(7);
    EXPECT_NE(std::dynamic_pointer_cast<RLCompositeButtonLayoutSimple>(button->layoutStrategy), nullptr);

    auto centred = composite();
    centred->setLayoutType(2);
    centred->sizeToFit();
    // Group: icon 20 + gap 10 + label 40 = 70, centred in 200.
    EXPECT_EQ(icon->frame().x(), 65);
    // The free space is 200 - 70 = 130, so the icon starts at 65 and the title at 65 + 20 + 10 =
    // 95. The label also takes its text's height, 12 instead of 20.
    EXPECT_EQ(title->frame(), (ui::Rect{95, 10, 40, 12}));
}

TEST_F(ButtonsTest, BorderedButtonsChangeTheirColoursWhilePressed) {
    auto button = RLBorderedButton::create({0, 0, 100, 30});
    button->setBackgroundColor(gfx::Color::white());
    button->setBorderColor(gfx::Color::red());
    button->highlightedBackgroundColor = gfx::Color::gray();
    // Comes after the colours are set, because it takes them as the normal look to return to. It
    // also draws the border and rounds the corners by half the height, 30 / 2 = 15.
    button->awakeFromNib();
    EXPECT_EQ(button->layer()->borderWidth, 1);
    EXPECT_EQ(button->cornerRadius(), 15);
    // No border colour for the pressed state was given, so the normal one is used for it.
    EXPECT_EQ(button->highlightedBorderColor, gfx::Color::red());
    button->setHighlighted(true);
    EXPECT_EQ(button->backgroundColor(), gfx::Color::gray());
    button->setHighlighted(false);
    EXPECT_EQ(button->backgroundColor(), gfx::Color::white());
    EXPECT_EQ(button->layer()->borderColor, gfx::Color::red());

    auto plain = RLBorderedButton::create({0, 0, 60, 20});
    plain->awakeFromNib();
    // Without a border colour the border is clear, so it cannot be seen.
    EXPECT_EQ(plain->borderColor(), gfx::Color::clear());

    // This subclass brings its own normal and pressed colours; none are set here before
    // awakeFromNib().
    auto pad = std::make_shared<RLPadBorderedButton>(ui::Rect{0, 0, 80, 30});
    pad->awakeFromNib();
    EXPECT_EQ(pad->layer()->borderColor, gfx::RGB(201, 201, 201));
    pad->setHighlighted(true);
    EXPECT_EQ(pad->backgroundColor(), gfx::RGB(74, 189, 204));
    EXPECT_EQ(pad->layer()->borderColor, gfx::RGB(26, 133, 147));
    pad->setHighlighted(false);
    EXPECT_EQ(pad->backgroundColor(), gfx::RGB(251, 247, 237));

    // This variant works as a switch: selection, not only a press, gives the lit colour, and only
    // deselection takes it away.
    auto toggle = std::make_shared<RLPadBorderedButton3>(ui::Rect{0, 0, 80, 30});
    toggle->awakeFromNib();
    EXPECT_EQ(toggle->normalBackgroundColor, gfx::RGB(251, 247, 237));
    toggle->setSelected(true);
    EXPECT_EQ(toggle->backgroundColor(), gfx::RGB(74, 189, 204));
    toggle->setHighlighted(false);
    EXPECT_EQ(toggle->backgroundColor(), gfx::RGB(74, 189, 204)) << "selected stays lit";
    toggle->setSelected(false);
    EXPECT_EQ(toggle->backgroundColor(), gfx::RGB(251, 247, 237));
}

TEST_F(ButtonsTest, HitInsetsAcceptTouchesFivePointsOutsideOnlyWhileEnabled) {
    auto button = ui::Button::create({100, 100, 60, 30});
    int taps = 0;
    button->addAction([&](const std::shared_ptr<ui::Control>&, const ui::Event*) { ++taps; },
                      ui::ControlEventTouchUpInside);
    window->addSubview(button);
    // Negative insets enlarge the touch area, here by 10 points on each side; the frame that is
    // drawn does not change.
    Extensions::setHitTestEdgeInsets(button, {-10, -10, -10, -10});
    EXPECT_EQ(Extensions::hitTestEdgeInsets(button), (gfx::EdgeInsets{-10, -10, -10, -10}));
    // In the button's own coordinates: 5 points left of its edge and halfway down, so outside the
    // bounds but inside the margin of 10.
    const ui::Point outside{-5, 15};
    EXPECT_TRUE(ui::sim::isHittable(button, outside));
    ui::sim::tap(button, outside);
    EXPECT_EQ(taps, 1);
    // The margin counts only for an enabled button. A disabled one must not catch touches meant
    // for what lies beside it.
    button->setEnabled(false);
    EXPECT_FALSE(ui::sim::isHittable(button, outside));
    button->setEnabled(true);
    // Zero insets switch the margin off, so the same point misses again.
    Extensions::setHitTestEdgeInsets(button, {});
    EXPECT_FALSE(ui::sim::isHittable(button, outside));
    // Without a button the answer is zero insets, the same as for a button that has none.
    EXPECT_EQ(Extensions::hitTestEdgeInsets(nullptr), gfx::EdgeInsets{});
}

TEST_F(ButtonsTest, ArrangementsSetTheInsetsFromTheImageAndTitleSizes) {
    // Gives each case a new 100 x 60 button, so insets from one arrangement cannot carry over into
    // the next. The image is 20 x 20 and the visible title 25 x 12.
    auto make = [](bool withTitle, bool titleHidden) {
        auto button = ui::Button::create({0, 0, 100, 60});
        button->setImage(picture(20, 20), ui::ControlStateNormal);
        if (withTitle) button->setTitle("Share", ui::ControlStateNormal);
        button->titleLabel()->setFont(gfx::Font::systemFontOfSize(10));  // "Share": 25 x 12
        button->titleLabel()->setHidden(titleHidden);
        return button;
    };
    struct ArrangeCase {
        const char* what;
        bool title, hidden;
        std::function<void(const std::shared_ptr<ui::Button>&)> arrange;
        // The order is top, left, bottom, right.
        gfx::EdgeInsets titleInsets, imageInsets;
    };
    // The title is pulled left by the image width and the image right by the title width, which
    // centres both. With the image above and a padding of 4, the title goes down by 20 + 4 = 24
    // and the image up by 12 + 4 = 16. A hidden or missing title counts as 0 x 0, so the image
    // then goes up by the padding alone. Side by side, each part moves by the other's width plus
    // half the gap: 20 + 3 = 23 and 25 + 3 = 28.
    const ArrangeCase cases[] = {
        {"image above, hidden title",
         true,
         true,
         [](const auto& b) { RoamlightLayout::setVerticalAlignmentWithPadding(b, 4); },
         {0, -20, -24, 0},
         {-4, 0, 0, 0}},
        {"image above the title",
         true,
         false,
         [](const auto& b) { RoamlightLayout::setVerticalAlignmentWithPadding(b, 4); },
         {0, -20, -24, 0},
         {-16, 0, 0, -25}},
        {"title above the image",
         true,
         false,
         [](const auto& b) { RoamlightLayout::setVerticalAlignmentTextImage(b, 4); },
         {0, -20, 22, 0},
         {14, 0, 0, -25}},
        {"title left of the image",
         true,
         false,
         [](const auto& b) { RoamlightLayout::setHorizontalAlignmentTextImage(b, 6); },
         {0, -23, 0, 23},
         {0, 28, 0, -28}},
        {"centred, no title",
         false,
         false,
         [](const auto& b) { RoamlightLayout::setCenterAlignment(b); },
         {0, -20, 0, 0},
         {0, 0, 0, 0}},
        {"centred",
         true,
         false,
         [](const auto& b) { RoamlightLayout::setCenterAlignment(b); },
         {0, -20, 0, 0},
         {0, 0, 0, -25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto button = make(c.title, c.hidden);
        c.arrange(button);
        EXPECT_EQ(button->titleEdgeInsets, c.titleInsets);
        EXPECT_EQ(button->imageEdgeInsets, c.imageInsets);
    }
    RoamlightLayout::setCenterAlignment(nullptr);
}

// A progress shown as a changing title is centred again at every step: each
// step centres on the title as it is, not on the label an earlier step widened.
TEST_F(ButtonsTest, CentringAgainFollowsTheNewTitleOnly) {
    auto button = ui::Button::create({0, 0, 100, 60});
    button->setImage(picture(20, 20), ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::systemFontOfSize(10));
    // The widths run 10, 15, 15 and 25, so a size left over from an earlier step would show in the
    // final insets.
    for (const char* step : {"0%", "57%", "94%", "Share"}) {
        button->setTitle(step, ui::ControlStateNormal);
        RoamlightLayout::setCenterAlignment(button);
    }
    EXPECT_EQ(button->titleEdgeInsets, (gfx::EdgeInsets{0, -20, 0, 0}));
    // "Share" is 5 characters of 5 points, hence -25, with nothing added up from the steps before.
    EXPECT_EQ(button->imageEdgeInsets, (gfx::EdgeInsets{0, 0, 0, -25})) << "as for \"Share\" centred once";
    // Layout applies the insets to the label, which must still fit within the button's 100 points.
    button->layoutIfNeeded();
    EXPECT_LE(button->titleLabel()->frame().width(), button->bounds().width());
}

TEST_F(ButtonsTest, CapInsetsStateCopiesAndColours) {
    auto button = ui::Button::create({0, 0, 100, 40});
    auto normal = picture(30, 30);
    auto pressed = picture(30, 30, {1, 0, 0, 1});
    button->setBackgroundImage(normal, ui::ControlStateNormal);
    button->setBackgroundImage(pressed, ui::ControlStateHighlighted);
    // The closing part of the text is missing. The call reports false and keeps the old picture
    // objects, so a caller can tell that nothing was applied.
    EXPECT_FALSE(RoamlightLayout::setBackgroundImageCapInsets(button, "{5, 10"));
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal), normal) << "a bad text changes nothing";
    // The numbers are top, left, bottom, right. One call handles the pictures of the several
    // states, each keeping its own picture.
    EXPECT_TRUE(RoamlightLayout::setBackgroundImageCapInsets(button, "{5, 10, 5, 10}"));
    auto stretched = button->backgroundImageForState(ui::ControlStateNormal);
    EXPECT_EQ(stretched->capInsets().left, 10);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateHighlighted)->capInsets().top, 5);
    // The pointers are equal, so the selected state shows the stretched picture itself and not a
    // separate copy.
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateSelected), stretched) << "no own picture: the normal one";

    button->setImage(normal, ui::ControlStateNormal);
    // Spaces after the commas are optional in the text.
    EXPECT_TRUE(RoamlightLayout::setImageCapInsets(button, "{1,2,3,4}"));
    EXPECT_EQ(button->imageForState(ui::ControlStateDisabled)->capInsets().right, 4);

    // Highlighted and selected together form a state of their own, with its own colours and
    // pictures. The calls below choose which single state it copies from.
    constexpr unsigned kBoth = ui::ControlStateHighlighted | ui::ControlStateSelected;
    button->setTitleColor(gfx::Color::red(), ui::ControlStateSelected);
    button->setTitleColor(gfx::Color::blue(), ui::ControlStateHighlighted);
    // Kind 1 is the title colour. This call gives the combined state the selected look, red, and
    // the next one the highlighted look, blue.
    RoamlightLayout::setHighlightedAsSelectedState(button, 1);
    EXPECT_EQ(button->titleColorForState(kBoth), gfx::Color::red());
    RoamlightLayout::setHighlightedWhileSelectedState(button, 1);
    EXPECT_EQ(button->titleColorForState(kBoth), gfx::Color::blue());
    // Here the number is a set of bits, so several kinds are copied in one call: 1 for title
    // colours and 8 for background pictures.
    RoamlightLayout::setStateSLasSLHL(button, 1 | 8);
    EXPECT_EQ(button->titleColorForState(kBoth), gfx::Color::red());
    // Only the background bit is given, so just the background of the combined state now follows
    // the highlighted one.
    RoamlightLayout::setStateHLasSLHL(button, 8);
    EXPECT_EQ(button->backgroundImageForState(kBoth), button->backgroundImageForState(ui::ControlStateHighlighted));
    // This function takes a single kind, not bits, so 9 is not read as 1 | 8 the way
    // setStateSLasSLHL() reads it.
    RoamlightLayout::setHighlightedAsSelectedState(button, 9);  // no such kind: nothing

    RoamlightLayout::setBackgroundImageColor(button, gfx::Color::red());
    EXPECT_NE(button->backgroundImageForState(ui::ControlStateNormal), stretched);
    RoamlightLayout::setRoundedBorder(button, gfx::Color::blue());
    // Half the height of 40, which makes the ends of the button fully round.
    EXPECT_EQ(button->cornerRadius(), 20);
    EXPECT_EQ(button->layer()->borderColor, gfx::Color::blue());
    EXPECT_EQ(button->layer()->borderWidth, 1);
}

TEST_F(ButtonsTest, TheSpinnerTakesTheButtonsPlaceAndLeavesItBare) {
    auto button = ui::Button::create({0, 0, 100, 40});
    button->setBackgroundColor(gfx::Color::red());
    button->setTitle("Locate", ui::ControlStateNormal);
    button->setImage(picture(10, 10), ui::ControlStateNormal);
    button->setImage(picture(10, 10), ui::ControlStateHighlighted);
    button->setBackgroundImage(picture(10, 10), ui::ControlStateNormal);
    // Copies the button's look into a hidden placeholder button, strips the button itself and puts
    // a spinner in it. The spinner and the placeholder are found again by their tags.
    Activity::showActivity(button);
    auto spinner =
        std::dynamic_pointer_cast<ui::ActivityIndicator>(button->viewWithTag(Activity::kActivityIndicatorTag));
    ASSERT_NE(spinner, nullptr);
    // 20 x 20, centred in 100 x 40: (100 - 20) / 2 = 40 and (40 - 20) / 2 = 10.
    EXPECT_EQ(spinner->frame(), (ui::Rect{40, 10, 20, 20}));
    EXPECT_TRUE(spinner->isAnimating());
    auto placeholder = std::dynamic_pointer_cast<ui::Button>(button->viewWithTag(Activity::kPlaceholderTag));
    ASSERT_NE(placeholder, nullptr);
    // It only stores the earlier title and background, so it must never be seen or touched.
    EXPECT_TRUE(placeholder->isHidden());
    EXPECT_EQ(placeholder->titleForState(ui::ControlStateNormal), "Locate");
    EXPECT_EQ(placeholder->backgroundColor(), gfx::Color::red());
    // The button is dimmed with half-transparent black while it works, and its title and pictures
    // are cleared so that only the spinner shows.
    EXPECT_EQ(button->backgroundColor(), gfx::Color::black().withAlpha(0.5));
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), std::nullopt);
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal), nullptr);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal), nullptr);

    Activity::hideActivity(button);
    EXPECT_EQ(button->viewWithTag(Activity::kActivityIndicatorTag), nullptr);
    EXPECT_EQ(button->viewWithTag(Activity::kPlaceholderTag), nullptr);
    // Hiding removes both added views but does not copy the look back: the background is clear and
    // the title stays empty. A caller that wants the old look has to set it again.
    EXPECT_EQ(button->backgroundColor(), gfx::Color::clear());
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), std::nullopt);
    Activity::hideActivity(button);  // again: nothing to take away
    // A null button is accepted and ignored.
    Activity::showActivity(nullptr);
}

}  // namespace
