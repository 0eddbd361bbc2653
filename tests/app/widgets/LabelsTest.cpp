// Tight text measuring, the wrapping label view, the two-colour enabled
// look and the icon-and-count labels.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/category/UILabel+Enabled.h"
#include "app/category/UILabel+Multiline.h"
#include "app/widgets/OstraImageLabel.h"
#include "app/widgets/OstraLabel.h"
#include "platform/core/Settings.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/support/TempHome.h"

namespace {

// Ten-point text: 5 points a character, lines of 12 points.
class LabelsTest : public ::testing::Test {
protected:
    // The language and the measurer are process-wide settings, so they are set again before each
    // test. The last test swaps the measurer for the real one, and this call undoes that for
    // whichever test runs next.
    void SetUp() override {
        core::setPreferredLanguages({"en"});
        // The factors scale with the point size: 0.5 * 10 gives 5 points a character and 1.2 * 10
        // a line of 12. The same factors give 6 points a character at 12 points, which the icon
        // labels below count on.
        gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>(0.5, 1.0, 1.2));
    }
    static gfx::FontPtr font10() { return gfx::Font::systemFontOfSize(10); }
    // Three lines at 40 points wide (eight characters a line).
    static constexpr const char* kThreeLines = "aaaaaa bbbbbb cccccc";

    rltest::TempHome home;
};

// The strict height is (lines - 1) * 12 + 10 plus the padding twice, rounded up. Three lines give
// 34, a limit of two gives 22, and padding 3 on top of that gives 28. Padding 0.2 makes 10.4,
// which becomes 11. Empty text stays at 0 whatever the padding.
TEST_F(LabelsTest, TheStrictHeightCountsTheLastLineAsItsPointSize) {
    struct Case {
        const char* what;
        std::string text;
        int lines;
        double padding;
        double height;
    };
    const Case cases[] = {
        {"three lines", kThreeLines, 0, 0, 2 * 12 + 10},
        {"three lines, limit 2", kThreeLines, 2, 0, 12 + 10},
        {"limit 2 with padding 3", kThreeLines, 2, 3, 6 + 12 + 10},
        {"one line", "abc", 0, 0, 10},
        {"fractional padding rounds up", "abc", 0, 0.2, 11},
        {"empty", "", 0, 0, 0},
        {"empty with padding", "", 0, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The offered width of 39.2 comes back as 40, even for "abc" and for empty text, so the
        // width follows the rectangle and not the text. Neither the origin nor the horizontal
        // padding of 4 shows in it.
        const gfx::Size size = Multiline::strictSizeForText(c.text, font10(), gfx::LineBreakMode::WordWrap,
                                                            {7, 9, 39.2, 1e9}, {4, c.padding}, c.lines);
        EXPECT_EQ(size.width, 40);
        EXPECT_EQ(size.height, c.height);
    }
    // Odd rectangles and fonts measure nothing, never fail.
    EXPECT_EQ(
        Multiline::strictSizeForText(kThreeLines, nullptr, gfx::LineBreakMode::WordWrap, {0, 0, NAN, NAN}, {0, NAN}, 0)
            .width,
        0);
    EXPECT_EQ(OstraLabel::sizeForText("", font10(), gfx::LineBreakMode::WordWrap, 40, 100).height, 0);
    // The last argument limits the lines: one line of the three is 10 points high.
    EXPECT_EQ(OstraLabel::sizeForText(kThreeLines, font10(), gfx::LineBreakMode::WordWrap, 40, 1e9, 1).height, 10);
}

// Setting the padding is not idempotent for the frame. Each call with 3 moves the top up by 3 and
// adds 6 to the height, so two calls take y from 20 to 14 and the height from 30 to 42. The stored
// padding is the last value set, not the sum.
TEST_F(LabelsTest, PaddingMovesTheLabelEachTimeItIsSet) {
    auto label = ui::Label::create({10, 20, 100, 30});
    EXPECT_EQ(Multiline::verticalPadding(label), 0);
    Multiline::setVerticalPadding(label, 3);
    Multiline::setVerticalPadding(label, 3);
    EXPECT_EQ(label->frame(), (ui::Rect{10, 14, 100, 42}));
    EXPECT_EQ(Multiline::verticalPadding(label), 3);

    // Half the leading, rounded up, plus a shadow's height.
    auto shadowed = ui::Label::create({0, 0, 40, 10});
    shadowed->setFont(font10());
    shadowed->shadowColor = gfx::Color::black();
    shadowed->shadowOffset = {0, 2};
    Multiline::setDefaultVerticalPadding(shadowed, 1);
    // Half the leading is (12 - 10) / 2 = 1, the extra passed in is 1 and the shadow's offset adds
    // 2.
    EXPECT_EQ(Multiline::verticalPadding(shadowed), 1 + 1 + 2);
    // A null label is accepted: setting does nothing and reading answers 0.
    Multiline::setVerticalPadding(nullptr, 3);
    EXPECT_EQ(Multiline::verticalPadding(nullptr), 0);
}

TEST_F(LabelsTest, LabelsFitTheirTextTightlyAndTellWhenCut) {
    auto label = ui::Label::create({0, 0, 40, 5});
    label->setFont(font10());
    label->setText(kThreeLines);
    label->numberOfLines = 2;
    EXPECT_TRUE(Multiline::isTruncated(label));
    // The adjusted values are differences to add to the present frame, not sizes. Two lines need
    // 22 and the frame has 5, so 17 are missing.
    EXPECT_EQ(Multiline::adjustedHeightThatTightlyFits(label), 22 - 5);
    EXPECT_EQ(Multiline::heightThatTightlyFitsWithoutPadding(label), 22);
    // The width comes from dividing the one-line width by the line limit, without regard to where
    // words break.
    EXPECT_EQ(Multiline::widthThatFits(label), 100.0 / 2);  // 20 characters on one line, two lines
    EXPECT_EQ(Multiline::adjustedWidthThatFits(label), 50 - 40);
    Multiline::sizeToTightlyFit(label);
    EXPECT_EQ(label->frame().height(), 22);
    // Two lines need 22 points and do not fit in 12, so the height drops to that of a single line.
    Multiline::sizeToTightlyFitWithinHeight(label, 12);
    EXPECT_EQ(label->frame().height(), 10) << "one line fits in 12 points";

    label->numberOfLines = 0;
    // Truncation is judged by the line limit and not by the frame: the label is still 10 points
    // high here, while its three lines need 34.
    EXPECT_FALSE(Multiline::isTruncated(label));
    // Without a line limit there is nothing to divide by, so the present width of 40 is the answer
    // and the adjustment is 0.
    EXPECT_EQ(Multiline::widthThatFits(label), 40);
    EXPECT_EQ(Multiline::adjustedWidthThatFits(label), 0);
    label->setText("");
    // Empty text asks for no change at all, although the frame is still 10 points high; the result
    // is not -10.
    EXPECT_EQ(Multiline::adjustedHeightThatTightlyFits(label), 0);
    EXPECT_EQ(Multiline::adjustedHeightThatFits(label), 0);
}

TEST_F(LabelsTest, TheLabelViewSpansItsTextAndItsLabelReachesThePaddingBeyond) {
    auto view = OstraLabel::create({12, 30, 200, 50});
    view->setFont(font10());
    // The view takes the tight height of 2 * 12 + 10 = 34, while its inner label gets 36 and
    // starts at -1. Clipping has to stay off, or the label's extra point at either edge would be
    // cut.
    view->displayText(kThreeLines, 40, 1e9);
    // Padding 1 (half of 12 - 10): the label reaches one point above and below.
    EXPECT_EQ(view->frame(), (ui::Rect{12, 30, 40, 34}));
    EXPECT_EQ(view->label()->frame(), (ui::Rect{0, -1, 40, 36}));
    EXPECT_FALSE(view->clipsToBounds());
    view->displayAt(5, 6);
    EXPECT_EQ(view->frame().origin, (ui::Point{5, 6}));
    // Twenty characters of 5 points fill the 100 exactly, so the text no longer wraps and the
    // height falls to 10.
    view->renderWithWidth(100);  // the same text, one line now
    EXPECT_EQ(view->frame().size, (ui::Size{100, 10}));
    view->displayText("", 40, 1e9);
    EXPECT_EQ(view->frame().height(), 0) << "no text, no lines";
}

TEST_F(LabelsTest, EnabledLabelsSwitchBetweenTheirTwoColoursAndStayEnabled) {
    Enabled::load();
    auto label = ui::Label::create();
    label->textColor = gfx::Color::red();
    // Only the disabled colour is given here. The red the label already had answers as its enabled
    // colour, so the text colour is set first.
    Enabled::setDisabledTextColor(label, gfx::Color::gray());
    EXPECT_EQ(Enabled::enabledTextColor(label), gfx::Color::red());
    label->setEnabled(false);
    EXPECT_EQ(label->textColor, gfx::Color::gray());
    EXPECT_TRUE(label->isEnabled()) << "only the colour changes";
    // A label that was really disabled could have its colour dimmed by the drawing as well.
    // Keeping it enabled leaves the stored grey as it is.
    EXPECT_EQ(label->currentTextColor(), gfx::Color::gray()) << "not dimmed on top";
    label->setEnabled(true);
    EXPECT_EQ(label->textColor, gfx::Color::red());

    auto plain = ui::Label::create();
    plain->textColor = gfx::Color::blue();
    // Without a stored pair the switch does not keep the label's own colour: blue becomes black.
    plain->setEnabled(false);
    EXPECT_EQ(plain->textColor, gfx::Color::black()) << "no colour stored: the default text colour";
    EXPECT_EQ(Enabled::disabledTextColor(plain), std::nullopt);
}

class TapRecorder : public OstraImageLabelDelegate {
public:
    // The answer is a plain field, so a test can turn it off between two taps and see that the
    // label asks again.
    bool respondsToImageLabelClicked() const override { return answers; }
    void imageLabelClicked(OstraImageLabel&) override { ++taps; }
    bool answers = true;
    int taps = 0;
};

TEST_F(LabelsTest, IconAndCountLabelsLayOutTheirPartsAndSizeThemselves) {
    // The default face at 12 points: 6 points a character.
    auto like = OstraImageLabel::create<OstraLikeLabel>({20, 30, 100, 15});
    like->setCount(12);
    // The width of 100 passed to create is replaced by the sum of the parts: 14 for the icon, a
    // gap of 1 and two digits of 6 points, 27 in all. The tap button reaches 10 points beyond on
    // every side, hence 47 by 35.
    EXPECT_EQ(like->frame(), (ui::Rect{20, 30, 14 + 0 + 1 + 12, 15}));
    EXPECT_EQ(like->imageView()->frame(), (ui::Rect{0, 1, 12, 12}));
    EXPECT_EQ(like->numberLabel()->frame(), (ui::Rect{15, 0, 12, 15}));
    EXPECT_EQ(like->numberLabel()->text(), "12");
    EXPECT_NE(like->imageView()->image(), nullptr);
    EXPECT_EQ(like->backgroundBtn()->frame(), (ui::Rect{-10, -10, 47, 35}));
    EXPECT_EQ(like->subviews().back(), like->backgroundBtn()) << "the tap button is on top";

    auto waypoints = OstraImageLabel::create<OstraWaypointLabel>({0, 0, 50, 15});
    waypoints->setLikeCount(3);
    EXPECT_EQ(waypoints->label()->text(), "Moments");
    // The caption takes 7 * 6 = 42 points after the 11 of the icon, so the number starts at 54.
    EXPECT_EQ(waypoints->numberLabel()->frame().x(), 11 + 7 * 6 + 1);

    auto comments = OstraImageLabel::create<OstraCommentLabel>({0, 0, 50, 15});
    // A count of 0 is still shown here and takes one digit's width, unlike the mileage label
    // below, which hides itself at 0.
    comments->setCount(0);
    EXPECT_EQ(comments->frame().size, (ui::Size{13 + 1 + 6, 15}));

    auto mileage = OstraImageLabel::create<OstraMileageLabel>({0, 0, 50, 15});
    mileage->setCount(0);
    EXPECT_TRUE(mileage->isHidden());
    mileage->setCount(12);
    EXPECT_FALSE(mileage->isHidden());
    EXPECT_EQ(mileage->numberLabel()->text(), "12km");
    EXPECT_EQ(mileage->numberLabel()->font()->pointSize(), 10);

    auto time = OstraImageLabel::create<OstraTimeLabel>({0, 0, 50, 15});
    time->setText("3 days");
    const ui::Rect before = time->frame();
    // A time label shows no number: the count changes neither its frame nor its subviews.
    time->setCount(5);
    EXPECT_EQ(time->frame(), before);
    EXPECT_EQ(time->numberLabel()->superview(), nullptr);
    EXPECT_EQ(before.size, (ui::Size{6 * 6 + 17.5, 15}));

    auto small = OstraImageLabel::create<OstraTimeLabel12>({0, 0, 50, 15});
    small->setText("3 days");
    EXPECT_EQ(small->frame().size, (ui::Size{36 + 14, 12}));
    // The caption is 16 points high in a frame of 12, so it starts at -2 to stay centred.
    EXPECT_EQ(small->label()->frame(), (ui::Rect{14, -2, 36, 16}));
    // The tap area is still that of the 15-point parent, 53.5 + 20 by 15 + 20, and not the smaller
    // 70 by 32.
    EXPECT_EQ(small->backgroundBtn()->frame().size, (ui::Size{36 + 17.5 + 20, 35})) << "the parent's tap area";

    auto place = OstraImageLabel::create<OstraLocationLabel>({0, 0, 50, 15});
    place->setText("Lhasa");
    EXPECT_EQ(place->frame().size, (ui::Size{10, 15})) << "maxWidth 0 shows no caption";
    place->maxWidth = 20;
    // The text is set again so that the layout takes up the new limit. "Lhasa" needs 30 points and
    // is held to 20.
    place->setText("Lhasa");
    EXPECT_EQ(place->label()->frame(), (ui::Rect{12, 0, 20, 15}));
    EXPECT_EQ(place->label()->textColor, gfx::RGB(74, 189, 204));
}

TEST_F(LabelsTest, ATapUpToTenPointsOutsideReachesTheDelegateWhenItAnswers) {
    auto window = ui::Window::create({0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto like = OstraImageLabel::create<OstraLikeLabel>({50, 50, 40, 15});
    like->setCount(7);
    window->addSubview(like);
    auto recorder = std::make_shared<TapRecorder>();
    like->delegate = recorder;
    // With one digit the label is 21 by 15, so its button covers x from -10 to 31 and y from -10
    // to 25. The points (-9, 5) and (5, 24) lie just inside, and (-12, 5) lies outside.
    EXPECT_TRUE(ui::sim::tap(like, ui::Point{-9, 5}));
    EXPECT_TRUE(ui::sim::tap(like, ui::Point{5, 24}));
    EXPECT_EQ(recorder->taps, 2);
    EXPECT_FALSE(ui::sim::tap(like, ui::Point{-12, 5}));
    EXPECT_EQ(recorder->taps, 2);
    recorder->answers = false;
    ui::sim::tap(like);
    EXPECT_EQ(recorder->taps, 2);

    auto time = OstraImageLabel::create<OstraTimeLabel>({50, 100, 40, 15});
    time->setText("now");
    window->addSubview(time);
    time->delegate = recorder;
    recorder->answers = true;
    time->removeButton();
    ui::sim::tap(time);
    EXPECT_EQ(recorder->taps, 2);
    // Removing the button also drops the delegate. The recorder itself is still alive, so the
    // empty pointer is the label's doing.
    EXPECT_EQ(time->delegate.lock(), nullptr);
}

TEST_F(LabelsTest, ACardRowOfLabelsDrawsItsIcons) {
    gfx::TextMeasurer::install(nullptr);  // real faces for the picture
    auto card = ui::View::create({0, 0, 320, 40});
    card->setBackgroundColor(gfx::Color::white());
    auto like = OstraImageLabel::create<OstraLikeLabel>({15, 12, 0, 15});
    like->setCount(128);
    auto comments = OstraImageLabel::create<OstraCommentLabel>({70, 12, 0, 15});
    comments->setCount(12);
    auto waypoints = OstraImageLabel::create<OstraWaypointLabel>({120, 12, 0, 15});
    waypoints->setCount(36);
    auto time = OstraImageLabel::create<OstraTimeLabel>({230, 12, 0, 15});
    time->setText("3 days");
    // The labels have different types, so the list names their common base to let one loop add
    // them.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{like, comments, waypoints, time})
        card->addSubview(v);
    double x = 0;
    for (const auto& v : card->subviews()) {
        // Real faces give no fixed widths, so only the order is checked: each label starts at or
        // after its left neighbour's end, and the last one ends within the card's 320 points.
        EXPECT_GE(v->frame().x(), x) << v->className() << " overlaps its left neighbour";
        x = v->frame().maxX();
        auto label = std::dynamic_pointer_cast<OstraImageLabel>(v);
        ASSERT_NE(label->imageView()->image(), nullptr) << v->className();
    }
    EXPECT_LE(x, 320);
    EXPECT_FALSE(ui::renderToImage(card, 2).empty());
    // The picture is written to disk only when the variable names a directory; otherwise rendering
    // it in memory is enough.
    if (const char* dir = std::getenv("RL_WIDGETS_PNG_DIR")) {
        EXPECT_TRUE(ui::renderToPng(card, std::string(dir) + "/icon_labels.png", 2).ok());
    }
}

}  // namespace
