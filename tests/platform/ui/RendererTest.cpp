/*
 * Builds small view trees, draws them and checks single pixels, so that a failure points at one
 * drawing rule such as order, clipping, masks or shadows. The fixture gives each test a fresh 100
 * by 100 root; tests hang boxes, layers or controls on it, render, and read colours back as whole
 * numbers from 0 to 255. At scale 1 a pixel position equals a position in points, so expected
 * values follow from the frames. An image is a snapshot: after a change to a view, the test must
 * render again before it looks.
 */
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/support/TempHome.h"

using namespace ui;

namespace {

struct Px {
    int r, g, b, a;
};
// Rounds instead of cutting off, so colours that went through floating point can be compared as
// integers: 0.5 becomes 127.5 and then 128.
Px px(const gfx::Image& img, int x, int y) {
    gfx::RGBA c = img.pixel(x, y);
    return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255)), int(std::lround(c.a * 255))};
}

class RendererTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    // Has no background of its own, so pixels that no view touches keep alpha 0; the checks for
    // "nothing drawn" rely on that.
    std::shared_ptr<View> root = View::create({0, 0, 100, 100});
    std::shared_ptr<View> box(Rect frame, Color c) {
        auto v = View::create(frame);
        v->setBackgroundColor(c);
        return v;
    }
    gfx::Image render() { return renderToImage(root, 1); }
};

}  // namespace

TEST_F(RendererTest, BackgroundsSubviewsAndTheirOrder) {
    root->setBackgroundColor(Color::white());
    // Red covers 10 to 59 and blue 40 to 89 on both axes, so (45, 45) lies in both and shows which
    // is drawn last.
    auto red = box({10, 10, 50, 50}, Color::red());
    auto blue = box({40, 40, 50, 50}, Color::blue());
    root->addSubview(red);
    root->addSubview(blue);
    auto img = render();
    EXPECT_EQ(px(img, 5, 5).r, 255);   // white
    EXPECT_EQ(px(img, 5, 5).b, 255);
    EXPECT_EQ(px(img, 20, 20).g, 0);   // red
    EXPECT_EQ(px(img, 45, 45).b, 255);  // blue on top
    EXPECT_EQ(px(img, 45, 45).r, 0);
    red->layer()->zPosition = 1;  // now red is above
    img = render();
    EXPECT_EQ(px(img, 45, 45).r, 255);
}

TEST_F(RendererTest, HiddenAndTransparentViewsAndAlpha) {
    auto a = box({0, 0, 50, 50}, Color::black());
    auto b = box({50, 0, 50, 50}, Color::black());
    auto c = box({0, 50, 50, 50}, Color::black());
    a->setHidden(true);
    b->setAlpha(0);
    c->setAlpha(0.5);
    c->addSubview(box({0, 0, 50, 50}, Color::black()));  // the group fades as one
    for (auto& v : {a, b, c}) root->addSubview(v);
    auto img = render();
    EXPECT_EQ(px(img, 25, 25).a, 0);
    EXPECT_EQ(px(img, 75, 25).a, 0);
    // Fading each black box alone would stack to 0.75, about 191. Getting 128 means that view and
    // subview are combined first and faded once.
    EXPECT_NEAR(px(img, 25, 75).a, 128, 1);
}

TEST_F(RendererTest, ClippingAndRoundedCorners) {
    auto parent = box({10, 10, 40, 40}, Color::white());
    // The frame is relative to the parent: 10 + 20 puts the child at 30 to 89 in the root, while
    // the parent ends at 49. So (70, 70) is child alone and (45, 45) is in both.
    auto child = box({20, 20, 60, 60}, Color::red());
    parent->addSubview(child);
    root->addSubview(parent);
    auto img = render();
    EXPECT_EQ(px(img, 70, 70).r, 255);  // sticks out
    parent->setClipsToBounds(true);
    img = render();
    EXPECT_EQ(px(img, 70, 70).a, 0);
    EXPECT_EQ(px(img, 45, 45).r, 255);
    // Half of the 40-point side, centred on (30, 30). The pixel (11, 11) is about 26 points away,
    // beyond the radius of 20.
    parent->setCornerRadius(20);  // a circle now
    img = render();
    EXPECT_EQ(px(img, 11, 11).a, 0);
    EXPECT_EQ(px(img, 30, 30).a, 255);
}

TEST_F(RendererTest, APlainMaskShowsOnlyUnderItsFilledFrame) {
    auto star = box({0, 0, 100, 20}, Color::red());
    auto child = box({0, 0, 100, 20}, Color::blue());
    star->addSubview(child);
    root->addSubview(star);
    auto mask = Layer::layer();
    mask->backgroundColor = Color::black();
    mask->setFrame({0, 0, 30, 20});  // the left 30 points
    // The layer keeps the same mask object, so later edits to it show at the next render without
    // setting it again.
    star->layer()->mask = mask;
    auto img = render();
    EXPECT_EQ(px(img, 10, 10).b, 255);
    EXPECT_EQ(px(img, 50, 10).a, 0);
    mask->backgroundColor = std::nullopt;  // nothing filled: nothing shows
    img = render();
    EXPECT_EQ(px(img, 10, 10).a, 0);
    // The fill comes back first, so that the NaN width is the one reason left for an empty
    // picture.
    mask->backgroundColor = Color::black();
    mask->setFrame({0, 0, NAN, 20});  // a broken frame shows nothing, never fails
    img = render();
    EXPECT_EQ(px(img, 10, 10).a, 0);
}

TEST_F(RendererTest, BordersDrawOverSubviewsAndShadowsOutside) {
    auto card = box({20, 20, 60, 60}, Color::white());
    card->layer()->borderWidth = 4;
    card->layer()->borderColor = Color::blue();
    // Covers the whole card. Blue at x 21, within the 4-point border from 20 to 23, is possible
    // only if the border is drawn after the subviews.
    card->addSubview(box({0, 0, 60, 60}, Color::red()));
    card->layer()->shadowOpacity = 1;
    // Moves the shadow 6 points down, past the card's lower edge at 80, so the pixel at y 83 falls
    // inside it.
    card->layer()->shadowOffset = {0, 6};
    card->layer()->shadowRadius = 4;
    root->addSubview(card);
    auto img = render();
    EXPECT_EQ(px(img, 21, 50).b, 255);  // the border on top of the red subview
    EXPECT_EQ(px(img, 50, 50).r, 255);
    EXPECT_GT(px(img, 50, 83).a, 0);     // shadow below the card
    EXPECT_EQ(px(img, 5, 5).a, 0);
}

TEST_F(RendererTest, TransformsRotateAndScaleDrawing) {
    auto bar = box({0, 45, 100, 10}, Color::black());
    root->addSubview(bar);
    // The turn is about the view's centre (50, 50): the bar filled y 45 to 54 and now fills x 45
    // to 54.
    bar->setTransform(AffineTransform::rotation(3.14159265358979323846 / 2));  // now vertical through the centre
    auto img = render();
    EXPECT_EQ(px(img, 50, 10).a, 255);
    EXPECT_EQ(px(img, 10, 50).a, 0);
    bar->setTransform(AffineTransform::scale(0, 0));  // collapsed: nothing, no failure
    EXPECT_EQ(px(render(), 50, 50).a, 0);
}

TEST_F(RendererTest, BadGeometryNeverDrawsOutsideOrFails) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    auto weird = box({nan, nan, 50, 50}, Color::red());
    auto huge = box({-1e9, -1e9, 2e9, 2e9}, Color::green());
    // Read as a flipped rectangle, this would fill 50 to 79 and turn (70, 70) blue.
    auto negative = box({80, 80, -30, -30}, Color::blue());
    root->addSubview(huge);
    root->addSubview(weird);
    root->addSubview(negative);
    weird->setTransform({inf, 0, 0, 1, 0, 0});
    auto img = render();
    ASSERT_EQ(img.pixelWidth(), 100);
    EXPECT_EQ(px(img, 99, 99).g, 255);  // the huge view fills exactly the canvas
    EXPECT_EQ(px(img, 25, 25).r, 255);  // NaN origin is read as 0
    EXPECT_EQ(px(img, 70, 70).b, 0);    // negative sizes draw nothing
    // Nothing to draw: an error, and no file.
    auto empty = View::create({0, 0, 0, 100});
    auto path = home.root() / "empty.png";
    EXPECT_FALSE(renderToPng(empty, path).ok());
    EXPECT_FALSE(renderToPng(nullptr, path).ok());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(renderToImage(View::create({0, 0, 1e7, 10})).empty());
}

TEST_F(RendererTest, DecorationLayers) {
    auto v = View::create({0, 0, 100, 100});
    root->addSubview(v);
    auto gradient = GradientLayer::layer();
    gradient->setFrame({0, 0, 100, 50});
    // The blend runs from top to bottom over 50 rows: y 2 gives about 2.5 / 50 * 255 = 13, and y
    // 47 about 242.
    gradient->colors = {Color::black(), Color::white()};
    v->layer()->addSublayer(gradient);
    auto line = Layer::layer();  // a bottom border line
    line->name = "bottomBorder";
    line->setFrame({0, 99, 100, 1});
    line->backgroundColor = Color::red();
    v->layer()->addSublayer(line);
    auto star = ShapeLayer::layer();
    star->setFrame({50, 50, 50, 50});
    // The path uses the layer's own coordinates, so its centre lands at (75, 75) in the root. The
    // pixel (52, 52) is about 32 points from there, past the outer radius of 25.
    star->path = gfx::Path::star({25, 25}, 25, 10);
    star->fillColor = Color::blue();
    v->layer()->addSublayer(star);
    EXPECT_EQ(v->layer()->sublayerNamed("bottomBorder"), line);
    auto img = render();
    EXPECT_LT(px(img, 50, 2).r, 20);
    EXPECT_GT(px(img, 50, 47).r, 230);
    EXPECT_EQ(px(img, 50, 99).r, 255);
    EXPECT_EQ(px(img, 75, 75).b, 255);
    EXPECT_EQ(px(img, 52, 52).a, 0);  // outside the star
    line->removeFromSuperlayer();
    EXPECT_EQ(v->layer()->sublayerNamed("bottomBorder"), nullptr);
}

TEST_F(RendererTest, ImagesWithContentModesAndMissingImages) {
    auto wide = std::make_shared<gfx::Image>(gfx::Image::fromColor({0, 1, 0, 1}, 40, 20));
    auto iv = ImageView::withImage(wide);
    iv->setFrame({0, 0, 100, 100});
    // Fit scales 40 by 20 by 2.5 to 100 by 50, leaving bands of 25 points above and below. Fill
    // scales by 5 to 200 by 100, so y 10 is covered and the sides need clipping.
    iv->setContentMode(ContentMode::ScaleAspectFit);
    root->addSubview(iv);
    auto img = render();
    EXPECT_EQ(px(img, 50, 10).a, 0);  // letterboxed
    EXPECT_EQ(px(img, 50, 50).g, 255);
    iv->setContentMode(ContentMode::ScaleAspectFill);
    iv->setClipsToBounds(true);
    EXPECT_EQ(px(render(), 50, 10).g, 255);
    iv->setImage(gfx::placeholderImage("home_cover"));
    img = render();
    EXPECT_EQ(px(img, 50, 5).a, 255);  // a grey box where the image belongs
    EXPECT_NEAR(px(img, 50, 5).r, 219, 2);
}

TEST_F(RendererTest, LabelsAndButtonsDrawTheirText) {
    root->setBackgroundColor(Color::white());
    auto label = Label::create({0, 0, 100, 30});
    label->setText("Hello 世界");
    root->addSubview(label);
    auto button = Button::create({0, 50, 100, 40});
    button->setTitle("Tap");
    button->setTitleColor(Color::black());
    root->addSubview(button);
    auto img = render();
    // Looks for any dark pixel instead of exact glyph shapes, so the test does not depend on the
    // font. Rows 32 to 47 lie between the two controls and must stay clear.
    auto darkIn = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (px(img, x, y).r < 100) return true;
        return false;
    };
    EXPECT_TRUE(darkIn(0, 0, 100, 30));
    EXPECT_TRUE(darkIn(0, 50, 100, 90));
    EXPECT_FALSE(darkIn(0, 32, 100, 48));
}

TEST_F(RendererTest, WritesPngFilesWhole) {
    root->setBackgroundColor(Color::white());
    // The test makes no "screens" folder itself, so the write has to succeed without that. At
    // scale 2 the 100 points become 200 pixels.
    auto path = home.root() / "screens" / "root.png";
    ASSERT_TRUE(renderToPng(root, path, 2).ok());
    auto back = gfx::Image::load(path);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->pixelWidth(), 200);
}

TEST_F(RendererTest, AnAnimatedImagePlaysByTheLoopClock) {
    // Two frames: green for 0.2 s, then blue for 0.3 s.
    std::vector<gfx::ImageFrame> frames{{gfx::Image::fromColor({0, 1, 0, 1}, 4, 4), 0.2},
                                        {gfx::Image::fromColor({0, 0, 1, 1}, 4, 4), 0.3}};
    auto iv = ImageView::create({0, 0, 100, 100});
    iv->setImage(std::make_shared<gfx::Image>(gfx::Image::animated(std::move(frames))));
    root->addSubview(iv);
    EXPECT_EQ(px(render(), 50, 50).g, 255);
    // The clock is moved by hand, with no real waiting. At 0.25 s the green frame's 0.2 s are
    // over; 0.3 s more makes 0.55, which is 0.05 into the second round of 0.5.
    core::RunLoop::main().advance(0.25);
    EXPECT_EQ(px(render(), 50, 50).b, 255);
    core::RunLoop::main().advance(0.3);
    EXPECT_EQ(px(render(), 50, 50).g, 255) << "it loops";
}
