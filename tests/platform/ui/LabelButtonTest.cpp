/*
 * Pins down how labels, buttons and image views measure, lay out and choose what they show in each
 * state. Most tests install a text measurer with fixed character widths, so that expected sizes
 * can be worked out by hand; one measures with real font faces instead. Tests set properties, run
 * a layout or step the clock, then compare frames, titles, colours and images exactly. Several
 * also set a static hook through which an app replaces a behaviour, and put it back to null
 * because it applies to the whole class.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using namespace ui;
using gfx::Font;

namespace {

// Sizes below follow the fixed model: narrow characters are half the point
// size wide, wide ones the point size, lines 1.2 x the point size.
class FixedSizes : public ::testing::Test {
protected:
    void SetUp() override { gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>()); }
    rltest::TempHome home;
};

// The width and height are pixels. The scale divides them into points, so 20 x 20 at scale 2 is
// laid out as 10 x 10.
ImagePtr solidImage(int w, int h, double scale = 1) {
    auto img = std::make_shared<gfx::Image>(gfx::Image::fromColor({1, 0, 0, 1}, w, h));
    img->setScale(scale);
    return img;
}

}  // namespace

TEST_F(FixedSizes, LabelSizeThatFits) {
    auto label = Label::create({0, 0, 100, 20});
    label->setFont(Font::systemFontOfSize(10));
    struct Case {
        const char* what;
        std::string text;
        int lines;
        LineBreakMode mode;
        Size within;
        Size expected;
    } cases[] = {
        {"one line ignores the width", "hello world", 1, LineBreakMode::TruncateTail, {30, 100}, {55, 12}},
        {"wraps within the width", "hello world", 0, LineBreakMode::WordWrap, {30, 100}, {25, 24}},
        {"line limit", "aaa bbb ccc", 2, LineBreakMode::WordWrap, {15, 0}, {15, 24}},
        {"Chinese", "旅行日记", 0, LineBreakMode::WordWrap, {25, 0}, {20, 24}},
        {"rounds up", "abc", 1, LineBreakMode::Clip, {0, 0}, {15, 12}},
        {"empty text", "", 0, LineBreakMode::WordWrap, {100, 100}, {0, 0}},
    };
    // One label serves all the cases, so each must set the text, the line count and the mode, or
    // it would inherit them from the case before.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        label->setText(c.text);
        label->numberOfLines = c.lines;
        label->lineBreakMode = c.mode;
        EXPECT_EQ(label->sizeThatFits(c.within), c.expected);
    }
    label->setText("abc");
    label->numberOfLines = 1;
    // Insets run top, left, bottom, right: the width grows by 3 + 5 and the height by 2 + 4.
    label->textInsets = {2, 3, 4, 5};
    EXPECT_EQ(label->sizeThatFits({}), Size(15 + 8, 12 + 6));
    label->setFont(Font::systemFontOfSize(9));  // 4.5 wide: 13.5 rounds up to 14
    label->textInsets = {};
    label->sizeToFit();
    // The height rounds up as well: 9 x 1.2 = 10.8 becomes 11.
    EXPECT_EQ(label->frame().size, Size(14, 11));
}

TEST_F(FixedSizes, LabelTextIsCentredVerticallyAndShrinksToFit) {
    auto label = Label::create({0, 0, 100, 40});
    label->setFont(Font::systemFontOfSize(10));
    label->setText("abc");
    // One 12-point line in a height of 40 leaves 28, half of it above the text, hence 14. The rect
    // keeps the full width.
    EXPECT_EQ(label->textRectForBounds(label->bounds(), 1), Rect(0, 14, 100, 12));
    label->setText("a much longer text");  // 18 chars: 90 wide at 10 points
    label->setFrame({0, 0, 45, 40});
    // The text is twice as wide as the frame, yet the font stays at 10 until shrinking is switched
    // on.
    EXPECT_EQ(label->effectiveFont()->pointSize(), 10);
    label->adjustsFontSizeToFitWidth = true;
    // Fitting 90 into 45 would need 5 points, which is below the floor.
    EXPECT_EQ(label->effectiveFont()->pointSize(), 6);  // stops at the floor of 6
    label->minimumScaleFactor = 0.8;
    // The scale factor raises the limit to 10 x 0.8 = 8, although the text is still too wide at
    // that size.
    EXPECT_EQ(label->effectiveFont()->pointSize(), 8);
    label->setFrame({0, 0, 90, 40});
    EXPECT_EQ(label->effectiveFont()->pointSize(), 10);
}

TEST_F(FixedSizes, LabelDefaultsAndAttributedText) {
    auto label = Label::create();
    EXPECT_EQ(label->font()->pointSize(), 17);
    label->setFont(nullptr);  // back to the system font
    EXPECT_EQ(label->font()->pointSize(), 17);
    EXPECT_FALSE(label->userInteractionEnabled);
    // The second run has no font of its own and takes the label's, so the later setFont changes
    // only that run.
    label->setAttributedText({{"ab", Font::systemFontOfSize(20), Color::red(), std::nullopt}, {"cd", nullptr, std::nullopt, std::nullopt}});
    EXPECT_EQ(label->text(), "abcd");
    label->setFont(Font::systemFontOfSize(10));
    // "ab" at 20 points is 20 wide and "cd" at 10 points is 10, together 30. The larger font sets
    // the line height: 20 x 1.2 = 24.
    EXPECT_EQ(label->sizeThatFits({}), Size(30, 24));
    label->setText("plain");
    // Plain text replaces the runs, so stale ones cannot go on being drawn.
    EXPECT_TRUE(label->attributedText().empty());
    // The disabled look is the app's to choose: its hook replaces the setter.
    std::vector<bool> looks;
    Label::enabledLookHook = [&](Label&, bool enabled) { looks.push_back(enabled); };
    label->setEnabled(false);
    Label::enabledLookHook = nullptr;
    EXPECT_EQ(looks, std::vector<bool>{false});
    // The hook runs in place of the setter, so the label still counts as enabled and keeps its
    // colour.
    EXPECT_TRUE(label->isEnabled());
    EXPECT_EQ(label->currentTextColor(), label->textColor);
    label->setEnabled(false);
    EXPECT_FALSE(label->isEnabled());
    // Without the hook, a disabled label keeps its text colour but multiplies the alpha by 0.44.
    EXPECT_EQ(label->currentTextColor().a(), label->textColor.a() * 0.44);
    label->setEnabled(true);
    label->highlighted = true;
    label->highlightedTextColor = Color::blue();
    EXPECT_EQ(label->currentTextColor(), Color::blue());
}

// Stands outside the fixture because it must not install the fixed measurer. The exact sizes hold
// only for the font faces these tests run with.
TEST(LabelWithPango, SizesComeFromTheInstalledFaces) {
    rltest::TempHome home;
    auto label = Label::create();
    label->setFont(Font::systemFontOfSize(17));
    label->setText("Roamlight");
    EXPECT_EQ(label->sizeThatFits({}), Size(87, 20));  // 86.1 x 19.8 rounded up
    label->numberOfLines = 0;
    label->setText("The quick brown fox jumps over the lazy dog");
    Size s = label->sizeThatFits({100, 0});
    EXPECT_LE(s.width, 100);
    // The total is rounded, not each line: 5 x 19.79 = 98.95 gives 99, where rounding every line
    // first would give 100.
    EXPECT_EQ(s.height, 99);  // five lines of 19.79
}

TEST_F(FixedSizes, ButtonValuesPerStateFallBackToNormal) {
    auto b = Button::buttonWithType(ButtonType::Custom);
    b->setTitle("Go");
    b->setTitle("Going", ControlStateHighlighted);
    b->setTitleColor(Color::white());
    b->setTitleColor(gfx::RGB(196, 52, 79), ControlStateHighlighted);
    auto normalImage = solidImage(10, 10), selectedImage = solidImage(12, 12);
    b->setImage(normalImage);
    b->setImage(selectedImage, ControlStateSelected);
    // A value is looked up for the exact combination of states and otherwise falls back to the
    // normal one; it does not try the single states within the combination. Each kind of value
    // falls back on its own, so a highlighted button has its own title and colour but the normal
    // image.
    struct Case {
        bool highlighted, selected, enabled;
        const char* title;
        Color color;
        ImagePtr image;
    } cases[] = {
        {false, false, true, "Go", Color::white(), normalImage},
        {true, false, true, "Going", gfx::RGB(196, 52, 79), normalImage},
        {false, true, true, "Go", Color::white(), selectedImage},
        // Selected and highlighted was never set: the normal values show.
        {true, true, true, "Go", Color::white(), normalImage},
        {false, false, false, "Go", Color::white(), normalImage},
    };
    for (auto& c : cases) {
        b->setEnabled(c.enabled);
        b->setSelected(c.selected);
        b->setHighlighted(c.highlighted);
        SCOPED_TRACE(b->state());
        EXPECT_EQ(b->currentTitle(), std::optional<std::string>(c.title));
        // The views inside the button must follow its current values on each state change, without
        // a layout in between.
        EXPECT_EQ(b->titleLabel()->text(), c.title);
        EXPECT_EQ(b->currentTitleColor(), c.color);
        EXPECT_EQ(b->titleLabel()->textColor, c.color);
        EXPECT_EQ(b->currentImage(), c.image);
        EXPECT_EQ(b->imageView()->image(), c.image);
    }
    // Setting no title removes the entry for that state, so the highlighted button falls back to
    // "Go" again.
    b->setTitle(std::nullopt, ControlStateHighlighted);
    b->setHighlighted(true);
    b->setSelected(false);
    b->setEnabled(true);
    EXPECT_EQ(b->currentTitle(), std::optional<std::string>("Go"));
}

TEST_F(FixedSizes, OneArgumentTitleSetsTheNormalTitleUnlessTheAppReplacesIt) {
    auto b = Button::create({0, 0, 100, 40});
    b->setTitle("Pressed", ControlStateHighlighted);
    b->setTitleAttribute("SAVE");
    EXPECT_EQ(b->titleForState(ControlStateNormal), std::optional<std::string>("SAVE"));
    EXPECT_EQ(b->titleForState(ControlStateHighlighted), std::optional<std::string>("Pressed"));

    // Interface files reach it through the "title" key.
    std::vector<std::string> seen;
    Button::titleAttributeHook = [&](Button& button, const std::string& title) {
        seen.push_back(title);
        // The hook can set the title through the setter that takes a state without calling itself
        // again.
        button.setTitle("[" + title + "]");
    };
    ASSERT_TRUE(setValueForKey(b, "title", Value("DONE")).ok());
    EXPECT_EQ(seen, std::vector<std::string>{"DONE"});
    EXPECT_EQ(b->currentTitle(), std::optional<std::string>("[DONE]"));
    // The two-argument setter is not the one-argument one: the hook stays out.
    b->setTitle("plain", ControlStateNormal);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(b->currentTitle(), std::optional<std::string>("plain"));
    // The hook is static and captures a local by reference, so it must be cleared before this test
    // returns.
    Button::titleAttributeHook = nullptr;
}

TEST_F(FixedSizes, ButtonLaysOutImageAndTitleWithInsets) {
    auto b = Button::create({0, 0, 100, 40});
    b->titleLabel()->setFont(Font::systemFontOfSize(10));
    b->setTitle("abcd");        // 20 x 12
    b->setImage(solidImage(20, 20, 2));  // 10 x 10 points
    b->layoutIfNeeded();
    // Centred as a group: 30 wide in 100.
    EXPECT_EQ(b->imageView()->frame(), Rect(35, 15, 10, 10));
    EXPECT_EQ(b->titleLabel()->frame(), Rect(45, 14, 20, 12));
    EXPECT_EQ(b->sizeThatFits({}), Size(30, 12));

    b->contentHorizontalAlignment = ContentHorizontalAlignment::Left;
    b->contentEdgeInsets = {0, 10, 0, 0};
    b->titleEdgeInsets = {0, 5, 0, -5};
    b->setNeedsLayout();
    b->layoutIfNeeded();
    // The content's left inset puts the picture at 10, so the title would start at 20. Its own
    // insets of 5 and -5 move it to 25 without changing its width.
    EXPECT_EQ(b->imageView()->frame(), Rect(10, 15, 10, 10));
    EXPECT_EQ(b->titleLabel()->frame(), Rect(25, 14, 20, 12));
    // The content insets add to the natural size, 30 + 10 = 40, while the title's insets leave it
    // alone.
    EXPECT_EQ(b->sizeThatFits({}), Size(40, 12));

    b->contentHorizontalAlignment = ContentHorizontalAlignment::Right;
    b->contentEdgeInsets = {};
    b->titleEdgeInsets = {};
    b->setNeedsLayout();
    b->layoutIfNeeded();
    // Aligned right with no insets, the title ends at the button's edge: 100 - 20 = 80.
    EXPECT_EQ(b->titleLabel()->frame(), Rect(80, 14, 20, 12));
}

TEST_F(FixedSizes, EdgeInsetsShapeTheAreaEachPartIsLaidOutIn) {
    // A 10 x 10 picture and a 20 x 12 title ("abcd" at 10 points).
    struct Case {
        const char* what;
        Rect button;
        bool titled;
        EdgeInsets image, title;
        Rect imageFrame, titleFrame;
    };
    // Insets change the area a part is centred in, so a one-sided inset moves it by half. In the
    // stacked case the picture would sit at (35, 25): -16 at the top lifts it by 8 and -20 at the
    // right moves it by 10, giving (45, 17). The title goes from (45, 24) to (40, 31) in the same
    // way, 4 below the picture's bottom edge at 27.
    const std::vector<Case> cases = {
        // A delete button's 15-point insets leave the 20 x 20 picture its size, centred.
        {"shrunk to the picture", {0, 0, 50, 50}, false, {15, 15, 15, 15}, {}, {15, 15, 20, 20}, {}},
        {"shrunk below it: scaled down", {0, 0, 50, 50}, false, {20, 20, 20, 20}, {}, {20, 20, 10, 10}, {}},
        {"more inset than there is: nothing, never negative", {0, 0, 50, 50}, false, {30, 30, 30, 30}, {},
         {30, 30, 0, 0}, {}},
        // Equal and opposite insets move a part: the title left of the picture.
        {"swapped", {0, 0, 100, 40}, true, {0, 20, 0, -20}, {0, -10, 0, 10}, {55, 15, 10, 10}, {35, 14, 20, 12}},
        // The picture above the title, 4 points apart, both centred across.
        {"stacked", {0, 0, 100, 60}, true, {-16, 0, 0, -20}, {0, -10, -14, 0}, {45, 17, 10, 10}, {40, 31, 20, 12}},
        // A title inset from the left moves by half as much, keeping its width while it fits.
        {"title inset", {0, 0, 100, 40}, true, {}, {0, 30, 0, 0}, {35, 15, 10, 10}, {60, 14, 20, 12}},
    };
    for (const auto& c : cases) {
        auto b = Button::create(c.button);
        b->titleLabel()->setFont(Font::systemFontOfSize(10));
        if (c.titled) b->setTitle("abcd");
        // Cases without a title use a 20 x 20 picture, so that insets of 15 in a button of 50
        // leave exactly its size.
        b->setImage(c.titled ? solidImage(10, 10) : solidImage(20, 20));
        b->imageEdgeInsets = c.image;
        b->titleEdgeInsets = c.title;
        b->layoutIfNeeded();
        EXPECT_EQ(b->imageView()->frame(), c.imageFrame) << c.what;
        if (c.titled) {
            EXPECT_EQ(b->titleLabel()->frame(), c.titleFrame) << c.what;
        }
    }
}

TEST_F(FixedSizes, ButtonRectsCanBeOverridden) {
    class Stacked : public Button {
    public:
        using Button::Button;
        Rect imageRectForContentRect(const Rect& c) const override { return {c.midX() - 5, c.origin.y, 10, 10}; }
        Rect titleRectForContentRect(const Rect& c) const override { return {c.origin.x, c.maxY() - 12, c.size.width, 12}; }
    };
    // Made directly, since the point is that layout calls the subclass's rect methods. In a 60 x
    // 40 content rect the picture lands at 30 - 5 = 25 and the title at 40 - 12 = 28.
    auto b = std::make_shared<Stacked>(Rect(0, 0, 60, 40));
    b->setTitle("x");
    b->setImage(solidImage(10, 10));
    b->layoutIfNeeded();
    EXPECT_EQ(b->imageView()->frame(), Rect(25, 0, 10, 10));
    EXPECT_EQ(b->titleLabel()->frame(), Rect(0, 28, 60, 12));
}

TEST_F(FixedSizes, SystemButtonsAreTintedAndAtLeast30High) {
    auto b = Button::buttonWithType(ButtonType::System);
    b->titleLabel()->setFont(Font::systemFontOfSize(10));
    b->setTitle("OK");
    EXPECT_EQ(b->currentTitleColor(), gfx::RGB(0, 122, 255));
    // The text alone needs 10 x 12. The minimum applies to the height, and the width stays as
    // measured.
    EXPECT_EQ(b->sizeThatFits({}), Size(10, 30));
    // Touches on the title go to the button.
    b->setFrame({0, 0, 60, 30});
    b->layoutIfNeeded();
    // The point lies over the title label, but the hit must be the button itself, or touches on
    // the text would miss it.
    EXPECT_EQ(b->hitTest({30, 15}, nullptr), b);
}

TEST_F(FixedSizes, ImageViewsTakeTheImageSizeAndAnimateOnTheClock) {
    auto iv = ImageView::withImage(solidImage(40, 20, 2));
    EXPECT_EQ(iv->frame(), Rect(0, 0, 20, 10));
    EXPECT_FALSE(iv->userInteractionEnabled);
    EXPECT_EQ(iv->intrinsicContentSize(), Size(20, 10));
    auto hl = solidImage(4, 4);
    iv->setHighlightedImage(hl);
    iv->setHighlighted(true);
    EXPECT_EQ(iv->displayedImage(), hl);
    // With no image left and the highlight off, the natural size is -1 x -1, meaning there is
    // none. The highlighted image does not count.
    iv->setImage(nullptr);
    iv->setHighlighted(false);
    EXPECT_EQ(iv->intrinsicContentSize(), Size(-1, -1));

    auto a = solidImage(1, 1), b = solidImage(2, 2), c = solidImage(3, 3);
    iv->animationImages = {a, b, c};
    // The duration covers a whole pass, so three images over 0.3 seconds change every 0.1.
    iv->animationDuration = 0.3;
    iv->animationRepeatCount = 1;
    iv->startAnimating();
    EXPECT_EQ(iv->displayedImage(), a);
    rltest::advance(0.1);
    EXPECT_EQ(iv->displayedImage(), b);
    rltest::advance(0.1);
    EXPECT_EQ(iv->displayedImage(), c);
    rltest::advance(0.1);  // one pass done
    EXPECT_FALSE(iv->isAnimating());
    // After the last pass the view shows its own image again, which was set to null above.
    EXPECT_EQ(iv->displayedImage(), nullptr);
    // A repeat count of 0 runs until stopped: 5 seconds is more than sixteen passes.
    iv->animationRepeatCount = 0;
    iv->startAnimating();
    rltest::advance(5);
    EXPECT_TRUE(iv->isAnimating());
    iv->stopAnimating();
    EXPECT_EQ(iv->currentFrame(), -1);

    // The app may answer the natural size of every image view itself.
    ImageView::intrinsicContentSizeHook = [](const ImageView& v) { return v.image() ? Size(7, 7) : Size(0, 0); };
    EXPECT_EQ(ImageView::create()->intrinsicContentSize(), Size(0, 0));
    EXPECT_EQ(ImageView::withImage(solidImage(40, 20))->intrinsicContentSize(), Size(7, 7));
    // The hook is shared by all image views and would change sizes in later tests if it stayed.
    ImageView::intrinsicContentSizeHook = nullptr;
    EXPECT_EQ(ImageView::create()->intrinsicContentSize(), Size(-1, -1));
}
