/*
 * Draws small scenes with Canvas and judges them by reading single pixels back, after checking
 * content-mode placement and Path geometry as plain numbers. Drawing calls take points, while px
 * and anyInk index pixels, so positions double on a canvas made with scale 2. A test draws, takes
 * the result with image(), then probes spots well inside or outside the expected shape, which
 * keeps soft edges from deciding the outcome. Tests that call drawText or write files declare a
 * TempHome before their canvas.
 */
#include "platform/graphics/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/TempHome.h"

using namespace gfx;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A pixel of the canvas's image as 0..255 components.
struct Px {
    int r, g, b, a;
};
// Rounds to the nearest byte, so a component of 0.5 gives lround(127.5) = 128. Half-transparent
// results are compared with a tolerance of 1, since a renderer storing bytes may hold 127 instead.
Px px(const Image& img, int x, int y) {
    RGBA c = img.pixel(x, y);
    return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255)), int(std::lround(c.a * 255))};
}

// Tolerates tiny floating-point error from curve arithmetic. The failure message prints the whole
// of a, so pass the computed rectangle first.
void expectNear(const Rect& a, const Rect& b) {
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-9) << a;
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-9) << a;
    EXPECT_NEAR(a.size.width, b.size.width, 1e-9) << a;
    EXPECT_NEAR(a.size.height, b.size.height, 1e-9) << a;
}

// The rectangle is in pixels, with max edges excluded and fractions cut off: a maxY of 39.5 makes
// row 38 the last one scanned. The slightest alpha counts as ink, so callers must keep a margin
// from antialiased edges.
bool anyInk(const Image& img, const Rect& pixels) {
    for (int y = int(pixels.minY()); y < int(pixels.maxY()); ++y)
        for (int x = int(pixels.minX()); x < int(pixels.maxX()); ++x)
            if (px(img, x, y).a > 0) return true;
    return false;
}

Image twoColourImage() {  // left half red, right half blue, 2 x 1
    Image img(2, 1);
    auto& p = img.rgba();
    // The assignment replaces the whole buffer, so it must supply width x height x 4 bytes, here 2
    // x 1 x 4 = 8.
    p = {255, 0, 0, 255, 0, 0, 255, 255};
    return img;
}

}  // namespace

TEST(ContentModes, PlaceContentInBounds) {
    const Rect b(10, 20, 100, 50);
    // The content has the same 2:1 shape as the bounds, so fit and fill both give b exactly.
    // Center works out as x = 10 + (100 - 20) / 2 = 50 and y = 20 + (50 - 10) / 2 = 40.
    const Size c{20, 10};
    struct Case {
        ContentMode mode;
        Rect expected;
    } cases[] = {
        {ContentMode::ScaleToFill, b},
        {ContentMode::ScaleAspectFit, {10, 20, 100, 50}},
        {ContentMode::ScaleAspectFill, {10, 20, 100, 50}},
        {ContentMode::Center, {50, 40, 20, 10}},
        {ContentMode::Top, {50, 20, 20, 10}},
        {ContentMode::Bottom, {50, 60, 20, 10}},
        {ContentMode::Left, {10, 40, 20, 10}},
        {ContentMode::Right, {90, 40, 20, 10}},
        {ContentMode::TopLeft, {10, 20, 20, 10}},
        {ContentMode::BottomRight, {90, 60, 20, 10}},
    };
    for (auto& k : cases) EXPECT_EQ(rectForContentMode(k.mode, c, b), k.expected) << int(k.mode);
    // Tall content: fit leaves bars at the sides, fill overflows top and bottom.
    EXPECT_EQ(rectForContentMode(ContentMode::ScaleAspectFit, {10, 50}, b), Rect(55, 20, 10, 50));
    // Fill takes the larger ratio, 100 / 10 = 10 against 50 / 50 = 1, giving 100 x 500. Centring
    // that puts y at 20 + (50 - 500) / 2 = -205.
    EXPECT_EQ(rectForContentMode(ContentMode::ScaleAspectFill, {10, 50}, b), Rect(10, -205, 100, 500));
    // Empty content has no aspect ratio to divide by; the expected answer is the bounds
    // themselves.
    EXPECT_EQ(rectForContentMode(ContentMode::ScaleAspectFit, {0, 0}, b), b);
}

TEST(Path, ShapesBoundsAndContainment) {
    Path r = Path::roundedRect({0, 0, 100, 40}, 10);
    expectNear(r.bounds(), Rect(0, 0, 100, 40));
    EXPECT_TRUE(r.contains({50, 20}));
    // The corner arc is centred at (10, 10), and (1, 1) lies about 12.7 from it, beyond the radius
    // of 10. At (10, 1) the straight top edge has begun, so that point is inside.
    EXPECT_FALSE(r.contains({1, 1}));  // cut off by the corner
    EXPECT_TRUE(r.contains({10, 1}));
    Path o = Path::oval({0, 0, 20, 20});
    EXPECT_TRUE(o.contains({10, 10}));
    EXPECT_FALSE(o.contains({1, 1}));
    Path s = Path::star({50, 50}, 40, 15);
    EXPECT_TRUE(s.contains({50, 50}));
    // With an outer radius of 40 the top tip is at (50, 10), so this point sits 4 below it, where
    // the tip is still narrow.
    EXPECT_TRUE(s.contains({50, 14}));   // inside the top tip
    EXPECT_FALSE(s.contains({80, 20}));  // between two tips
    Path arc;
    arc.addArc({0, 0}, 10, 0, kPi / 2, true);  // clockwise on screen: from +x down to +y
    // kPi / 2 is not exact in a double, so its cosine is a tiny non-zero number and the end point
    // needs a tolerance.
    EXPECT_NEAR(arc.currentPoint().x, 0, 1e-9);
    EXPECT_NEAR(arc.currentPoint().y, 10, 1e-9);
    Path t = Path::rect({0, 0, 10, 10});
    t.applyTransform(AffineTransform::translation(5, 5));
    EXPECT_EQ(t.bounds(), Rect(5, 5, 10, 10));
    // A radius larger than the rectangle is clamped to a capsule.
    expectNear(Path::roundedRect({0, 0, 40, 10}, 100).bounds(), Rect(0, 0, 40, 10));
}

TEST(Canvas, FillsAtTheScaleAndNowhereElse) {
    Canvas c({20, 20}, 2);
    ASSERT_TRUE(c.valid());
    EXPECT_EQ(c.pixelWidth(), 40);
    c.fillRect({0, 0, 10, 10}, Color::red());
    Image img = c.image();
    EXPECT_EQ(img.scale(), 2);
    // Ten points at scale 2 cover pixels 0 to 19. Pixel 19 is therefore the last filled one, and
    // 21 is just past the edge.
    auto in = px(img, 19, 19), out = px(img, 21, 21);
    EXPECT_EQ(in.r, 255);
    EXPECT_EQ(in.a, 255);
    EXPECT_EQ(out.a, 0);
}

TEST(Canvas, AlphaStateAndGroups) {
    Canvas c({10, 10});
    c.save();
    c.setAlpha(0.5);
    c.fillRect({0, 0, 5, 10}, Color::black());
    // Brings the alpha back to 1, which the opaque right half checks.
    c.restore();
    c.fillRect({5, 0, 5, 10}, Color::black());
    Image img = c.image();
    EXPECT_NEAR(px(img, 2, 5).a, 128, 1);
    EXPECT_EQ(px(img, 7, 5).a, 255);

    // Overlapping shapes in a group get the group's alpha once.
    Canvas g({10, 10});
    // Without the group, two fills at alpha 0.5 would build up to 0.5 + 0.5 x 0.5 = 0.75, about
    // 191. The group is flattened first and faded once, so 128 is expected.
    g.beginGroup();
    g.fillRect({0, 0, 10, 10}, Color::black());
    g.fillRect({0, 0, 10, 10}, Color::black());
    g.endGroup(0.5);
    EXPECT_NEAR(px(g.image(), 5, 5).a, 128, 1);
}

TEST(Canvas, BadGeometryDrawsNothingAndDoesNotBreakTheCanvas) {
    const double nan = std::nan("");
    Canvas c({10, 10});
    c.fillRect({nan, 0, 5, 5}, Color::red());
    c.fillRect({0, 0, std::numeric_limits<double>::infinity(), 5}, Color::red());
    c.fillOval({0, 0, -5, -5}, Color::red());  // standardised: draws up-left, off the canvas
    c.drawLine({nan, 0}, {5, 5}, Color::red());
    // The save and restore pair confines the singular scale and the NaN translation. If either
    // outlived restore, the green fill at the end could not land where it is checked.
    c.save();
    c.concat(AffineTransform::scale(0, 0));  // singular
    c.fillRect({0, 0, 10, 10}, Color::red());
    c.translate(nan, 0);
    c.restore();
    c.setLineDash({-1, 0});  // refused: solid
    c.setLineWidth(nan);
    EXPECT_FALSE(anyInk(c.image(), {0, 0, 10, 10}));
    // Still usable afterwards.
    c.fillRect({0, 0, 10, 10}, Color::green());
    EXPECT_EQ(px(c.image(), 5, 5).g, 255);
}

TEST(Canvas, EmptyOrAbsurdSizesGiveAnInvalidCanvas) {
    rltest::TempHome home;
    // One case for each kind of bad width: zero, negative, not a number and too large. The last
    // would need 2e9 x 20 pixels at scale 2, or 160 GB at four bytes a pixel.
    for (Size s : {Size{0, 10}, Size{-5, 10}, Size{std::nan(""), 10}, Size{1e9, 10}}) {
        Canvas c(s, 2);
        EXPECT_FALSE(c.valid());
        // Drawing on an invalid canvas must be harmless, so callers need not test valid() before
        // each call.
        c.fillRect({0, 0, 5, 5}, Color::red());
        c.drawText("text", {0, 0, 5, 5}, {});
        EXPECT_TRUE(c.image().empty());
        EXPECT_FALSE(c.pngData().ok());
        auto path = home.root() / "bad.png";
        EXPECT_FALSE(c.writePng(path).ok());
        // The refused write must not leave an empty or partial file behind.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(Canvas, ImagesFollowTheContentModeAndAlpha) {
    Canvas c({10, 10});
    Image two = twoColourImage();
    // The 2 x 1 image grows by min(10 / 2, 10 / 1) = 5, so the band covers y 2.5 to 7.5. Row 0 is
    // clear of it and row 5 inside.
    c.drawImage(two, Rect(0, 0, 10, 10), ContentMode::ScaleAspectFit);  // 10 x 5 band in the middle
    Image img = c.image();
    EXPECT_EQ(px(img, 5, 0).a, 0);  // bar above
    // Columns 1 and 8 stay away from the seam at x = 5, and the loose limit of 200 leaves room for
    // blending between the two source pixels.
    EXPECT_GT(px(img, 1, 5).r, 200);
    EXPECT_GT(px(img, 8, 5).b, 200);

    Canvas faint({4, 4});
    faint.drawImage(two, Rect(0, 0, 4, 4), 0.25);
    // 0.25 x 255 = 63.75, which rounds to 64.
    EXPECT_NEAR(px(faint.image(), 0, 0).a, 64, 1);

    Canvas empty({4, 4});
    empty.drawImage(Image(), Rect(0, 0, 4, 4));
    EXPECT_FALSE(anyInk(empty.image(), {0, 0, 4, 4}));
}

TEST(Canvas, ImagesKeepTheirOrientationAndCaps) {
    // Stored sideways: drawn upright, the red pixel lands at the top.
    Image img(1, 2);
    img.rgba() = {255, 0, 0, 255, 0, 0, 255, 255};
    img.setOrientation(Orientation::Right);  // turn 90 degrees clockwise to see it
    Canvas c({2, 1});
    c.drawImage(img, Rect(0, 0, 2, 1));
    Image out = c.image();
    // The stored column is red over blue. A clockwise quarter turn carries its top to the right,
    // so the upright 2 x 1 picture has blue on the left and red on the right.
    EXPECT_GT(px(out, 0, 0).b, 200);
    EXPECT_GT(px(out, 1, 0).r, 200);

    // A stretchable image keeps its caps: a 3 x 1 image with red caps drawn
    // 30 wide has red only at its ends.
    Image capped(3, 1);
    capped.rgba() = {255, 0, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255};
    // Insets of 1 on the left and right leave a single green column as the stretchable centre,
    // which must then cover the 28 points between the caps.
    Image stretchy = capped.resizableWithCapInsets({0, 1, 0, 1});
    Canvas s({30, 1});
    s.drawImage(stretchy, Rect(0, 0, 30, 1));
    Image so = s.image();
    EXPECT_GT(px(so, 0, 0).r, 200);
    EXPECT_GT(px(so, 15, 0).g, 200);
    EXPECT_GT(px(so, 29, 0).r, 200);
}

TEST(Canvas, MissingImagesDrawAsLabelledPlaceholders) {
    auto ph = placeholderImage("icon_missing", {30, 20});
    ASSERT_EQ(placeholderName(*ph), std::optional<std::string>("icon_missing"));
    EXPECT_FALSE(placeholderName(twoColourImage()).has_value());
    Canvas c({60, 40}, 2);
    c.drawImage(*ph, Rect(0, 0, 60, 40));
    Image img = c.image();
    // Pixel (4, 60) is point (2, 30) at scale 2, near the left side and below the label, so it
    // shows the plain box colour.
    EXPECT_EQ(px(img, 4, 60).a, 255);  // the box fills the whole rect
    EXPECT_NEAR(px(img, 4, 60).r, 219, 2);
    // The label leaves dark ink around the middle.
    bool dark = false;
    // The label's exact shape depends on the font, so a window around the centre pixel (60, 40) is
    // searched for one dark pixel instead of probing a fixed spot.
    for (int x = 20; x < 100 && !dark; ++x)
        for (int y = 30; y < 50; ++y)
            if (px(img, x, y).r < 100) dark = true;
    EXPECT_TRUE(dark);
}

TEST(Canvas, TextWrapsInsideItsRectangle) {
    rltest::TempHome home;
    Canvas c({100, 100});
    TextStyle style;
    style.font = Font::systemFontOfSize(12);
    Size used = c.drawText("Many words that will surely wrap", {10, 10, 60, 80}, style);
    EXPECT_LE(used.width, 60);
    // A single line at this size stays under 20, as the truncated case below checks, so a greater
    // height proves that the text wrapped.
    EXPECT_GT(used.height, 20);
    Image img = c.image();
    EXPECT_TRUE(anyInk(img, {10, 10, 60, used.height}));
    // The text rectangle ends at x = 70; two pixels of slack allow for soft glyph edges.
    EXPECT_FALSE(anyInk(img, {72, 0, 28, 100}));  // right of the rectangle
    // Starts 2 pixels below the reported height and runs to the bottom edge: 10 + h + 2 plus 100 -
    // 12 - h is 100 for whatever h was returned.
    EXPECT_FALSE(anyInk(img, {0, 10 + used.height + 2, 100, 100 - 12 - used.height}));

    // One line, truncated: nothing below the first line.
    Canvas t({100, 100});
    style.numberOfLines = 1;
    style.lineBreakMode = LineBreakMode::TruncateTail;
    Size one = t.drawText("Many words that will surely wrap", {0, 0, 60, 80}, style);
    EXPECT_LT(one.height, 20);
    EXPECT_FALSE(anyInk(t.image(), {0, 20, 100, 80}));
}

TEST(Canvas, ARunOfItsOwnColourIsDrawnInIt) {
    rltest::TempHome home;
    Canvas c({200, 30});
    TextStyle style;
    style.font = Font::systemFontOfSize(16);
    style.color = Color::black();
    // Both runs hold the same letters in the same font, so they are equally wide and the colour
    // change falls at half the used width. The first run names no colour and takes the style's
    // black.
    const AttributedText runs = {{"MMMM", nullptr, std::nullopt, std::nullopt},
                                 {"MMMM", nullptr, Color::red(), std::nullopt}};
    const Size used = c.drawText(runs, {0, 0, 200, 30}, style);
    ASSERT_GT(used.width, 20);
    const Image img = c.image();
    // Inked pixels: black in the first half of the text, red in the second.
    int black = 0, red = 0, other = 0;
    for (int y = 0; y < img.pixelHeight(); ++y)
        for (int x = 0; x < static_cast<int>(used.width * img.scale()); ++x) {
            const Px p = px(img, x, y);
            // Skips faint edge pixels, whose colour is too uncertain to class.
            if (p.a < 200) continue;
            // A recognised colour in the wrong half counts as other, so a swapped or leaking run
            // colour fails the test even when both totals are high.
            const bool left = x < used.width * img.scale() / 2;
            if (p.r < 80 && p.g < 80 && p.b < 80)
                left ? ++black : ++other;
            else if (p.r > 180 && p.g < 80 && p.b < 80)
                left ? ++other : ++red;
        }
    EXPECT_GT(black, 20);
    EXPECT_GT(red, 20);
    EXPECT_EQ(other, 0);
}

TEST(Canvas, DashedLinesLeaveGaps) {
    Canvas c({40, 4});
    c.setLineWidth(2);
    // Four on and four off from x = 0 inks 0 to 4 and 8 to 12, with a gap from 4 to 8. The 2-wide
    // stroke centred on y = 2 covers rows 1 and 2.
    c.setLineDash({4, 4});
    c.drawLine({0, 2}, {40, 2}, Color::black());
    Image img = c.image();
    EXPECT_EQ(px(img, 2, 2).a, 255);
    EXPECT_EQ(px(img, 6, 2).a, 0);
    EXPECT_EQ(px(img, 10, 2).a, 255);
    c.setLineDash({});  // solid again
    c.drawLine({0, 2}, {40, 2}, Color::black());
    EXPECT_EQ(px(c.image(), 6, 2).a, 255);
}

TEST(Canvas, ShadowsSpreadBeyondTheShape) {
    Canvas c({40, 40});
    c.drawShadow(Path::rect({10, 10, 20, 20}), {0, 4}, 4, Color::black());
    Image img = c.image();
    // The shape ends at y = 30 and the offset moves the shadow's edge to 34, so row 32 is inked by
    // the shadow beyond the shape.
    EXPECT_GT(px(img, 20, 32).a, 0);   // below the shape: offset and blur
    EXPECT_GT(px(img, 20, 20).a, 200);  // under the shape
    EXPECT_EQ(px(img, 2, 2).a, 0);
}

TEST(Canvas, GradientsRunFromStartToEnd) {
    Canvas c({10, 100});
    c.fillLinearGradient(Path::rect({0, 0, 10, 100}), {Color::black(), Color::white()}, {}, {0, 0}, {0, 100});
    Image img = c.image();
    EXPECT_LT(px(img, 5, 1).r, 10);
    EXPECT_GT(px(img, 5, 98).r, 245);
    // The centre of row 50 is 50.5% of the way down, about 129, which the tolerance of 4 covers.
    EXPECT_NEAR(px(img, 5, 50).r, 128, 4);
}

TEST(Canvas, WritesAPngWholeThatReadsBack) {
    rltest::TempHome home;
    Canvas c({32, 16}, 2);
    c.fillRoundedRect({0, 0, 32, 16}, 8, Color::blue());
    // The test does not create the out directory itself, so writePng has to.
    auto path = home.root() / "out" / "shot.png";
    ASSERT_TRUE(c.writePng(path).ok());
    auto back = Image::load(path);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->pixelWidth(), 64);
    EXPECT_EQ(back->pixelHeight(), 32);
    EXPECT_EQ(px(*back, 32, 16).b, 255);
    EXPECT_EQ(px(*back, 0, 0).a, 0);  // rounded corner
    // A failed write leaves the old file as it was.
    core::simulateCrashOnNextWrite(true);
    Canvas other({4, 4});
    EXPECT_FALSE(other.writePng(path).ok());
    // The refused picture is 4 pixels wide, so a width of 64 shows that the earlier file is still
    // in place.
    EXPECT_EQ(Image::load(path)->pixelWidth(), 64);
}
