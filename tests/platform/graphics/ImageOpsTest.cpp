// Pixel operations: orientation, scaling, fitting, cropping, drawing, tint,
// blur, joining and stretchable caps.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/Image.h"
#include "tests/platform/graphics/ImageFixtures.h"

using gfx::Image;
using gfx::Interpolation;
using gfx::Orientation;
using gfx::PixelRect;

namespace {

// A 3 x 2 image whose red channel names each pixel: a b c / d e f.
Image letters() {
    // Green and blue stay 0, so red alone carries the character code. Index i runs along the rows:
    // i = 4 lands at column 4 % 3 = 1, row 4 / 3 = 1, and stores 'e' there.
    Image img(3, 2);
    const char* names = "abcdef";
    for (int i = 0; i < 6; ++i) rltest::setPixel(img, i % 3, i / 3, std::uint8_t(names[i]), 0, 0);
    return img;
}

// The picture read row by row, rows separated by '/'.
std::string spell(const Image& img) {
    std::string s;
    for (int y = 0; y < img.pixelHeight(); ++y) {
        // The separator goes in before a row, and row 0 skips it, so there is no trailing '/' and
        // the result can be compared directly with strings such as "abc/def".
        if (y) s += '/';
        for (int x = 0; x < img.pixelWidth(); ++x) s += char(rltest::pixelAt(img, x, y)[0]);
    }
    return s;
}

// Takes byte channels and hands them over as fractions of 1, which is what fromColor works in.
// Alpha stays separate from the colour, so a fully clear pixel can still carry colour bytes; the
// "copy replaces" row below relies on that.
Image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return Image::fromColor(gfx::RGBA{r / 255.0, g / 255.0, b / 255.0, a / 255.0}, w, h);
}

}  // namespace

TEST(ImageOps, RotateToUpTurnsEachOrientationAsACameraMeansIt) {
    // The stored pixels are abc/def in every row of the table and only the orientation tag
    // changes. For Right the upright picture is the stored one turned a quarter clockwise: the
    // left column read from the bottom, d then a, becomes the top row, giving da/eb/fc, which is 2
    // wide and 3 high.
    struct Case {
        Orientation o;
        const char* upright;
    } cases[] = {
        {Orientation::Up, "abc/def"},           {Orientation::UpMirrored, "cba/fed"},
        {Orientation::Down, "fed/cba"},         {Orientation::DownMirrored, "def/abc"},
        {Orientation::Right, "da/eb/fc"},       {Orientation::Left, "cf/be/ad"},
        {Orientation::LeftMirrored, "ad/be/cf"}, {Orientation::RightMirrored, "fc/eb/da"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.o));
        Image img = letters();
        img.setOrientation(c.o);
        // A scale other than 1 shows that turning the pixels carries the scale along instead of
        // resetting it.
        img.setScale(2);
        Image up = img.rotatedToUp();
        EXPECT_EQ(spell(up), c.upright);
        EXPECT_EQ(up.orientation(), Orientation::Up);
        EXPECT_DOUBLE_EQ(up.scale(), 2);
        // The tagged image has to report its upright width before it is turned. For Right, 3
        // stored columns become 2, so a width taken from the stored columns would differ here.
        EXPECT_DOUBLE_EQ(up.width(), img.width());
        // Cropping and scaling work on the same upright picture.
        EXPECT_EQ(spell(img.cropped(PixelRect{0, 0, up.pixelWidth(), 1})), spell(up).substr(0, up.pixelWidth()));
        // At the picture's own size and without interpolation the pixels must be copied one for
        // one. Mixing neighbours would turn the letter codes into other characters.
        EXPECT_EQ(spell(img.scaledTo(up.pixelWidth(), up.pixelHeight(), Interpolation::None)), c.upright);
    }
}

TEST(ImageOps, ExifValuesMapBothWays) {
    // Going from number to orientation and back gives the same number for 1 to 8, which also
    // proves that the eight numbers reach eight different orientations.
    for (int v = 1; v <= 8; ++v) EXPECT_EQ(gfx::exifOrientation(gfx::orientationFromExif(v)), v);
    // Values just outside the range, a negative one and a large one all fall back to Up, so a
    // damaged tag leaves the picture unturned.
    for (int v : {0, 9, -1, 255}) EXPECT_EQ(gfx::orientationFromExif(v), Orientation::Up);
}

TEST(ImageOps, DownscalingAveragesUnlessAskedForNearest) {
    // A one-pixel checkerboard halved: averaging gives grey, nearest keeps black or white.
    Image checker(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Pixel (0,0) is black and (1,0) white. Each 2 x 2 block therefore holds two of each,
            // and its mean is 127.5, hence the 128 with a tolerance of 2 below.
            std::uint8_t v = (x + y) % 2 ? 255 : 0;
            rltest::setPixel(checker, x, y, v, v, v);
        }
    for (auto q : {Interpolation::Default, Interpolation::Medium, Interpolation::High}) {
        Image half = checker.scaledTo(32, 32, q);
        EXPECT_NEAR(rltest::pixelAt(half, 10, 10)[0], 128, 2) << int(q);
        // The corner pixel checks the border: filter weights that reach past the picture must not
        // darken or brighten the result.
        EXPECT_NEAR(rltest::pixelAt(half, 31, 0)[1], 128, 2) << int(q);
    }
    Image nearest = checker.scaledTo(32, 32, Interpolation::None);
    const int v = rltest::pixelAt(nearest, 10, 10)[0];
    // Which of the two values is picked is left open, because it depends on where the sample
    // falls; a value in between would mean that pixels were mixed.
    EXPECT_TRUE(v == 0 || v == 255) << v;
}

TEST(ImageOps, ScalingKeepsFlatColoursAndSmoothRamps) {
    Image flat = solid(50, 30, 12, 200, 99);
    for (auto q : {Interpolation::None, Interpolation::Low, Interpolation::Medium, Interpolation::High}) {
        // One shrink, one unchanged size and one enlargement. 50 / 7 and 173 / 50 are not whole
        // numbers, so the filter weights differ from pixel to pixel and have to add up to one each
        // time.
        for (auto [w, h] : {std::pair{7, 3}, {50, 30}, {173, 91}}) {
            Image s = flat.scaledTo(w, h, q);
            ASSERT_EQ(s.pixelWidth(), w);
            ASSERT_EQ(s.pixelHeight(), h);
            // The comparison is exact: on a flat picture even a rounding error of one level in
            // some pixel would show.
            EXPECT_EQ(rltest::meanDifference(s, solid(w, h, 12, 200, 99)), 0.0) << int(q) << " " << w;
        }
    }
    // Enlarging a ramp and shrinking it back gives the ramp again.
    Image ramp = rltest::gradientImage(40, 40);
    for (auto q : {Interpolation::Low, Interpolation::High}) {
        // 40 to 160 and back is a factor of 4 each way. The mean may be off by less than two
        // levels, which leaves room for rounding and for the borders.
        Image round = ramp.scaledTo(160, 160, q).scaledTo(40, 40, Interpolation::High);
        EXPECT_LT(rltest::meanDifference(round, ramp), 2.0) << int(q);
    }
}

TEST(ImageOps, TransparentPixelsDoNotBleedTheirColour) {
    // Left half invisible red, right half opaque blue: the shrunk pixel is blue, half covered.
    Image img(2, 1);
    rltest::setPixel(img, 0, 0, 255, 0, 0, 0);
    rltest::setPixel(img, 1, 0, 0, 0, 255, 255);
    for (auto q : {Interpolation::Default, Interpolation::Low, Interpolation::High}) {
        // Colours have to be weighted by alpha. Red counts 255 * 0 and blue 255 * 1, and dividing
        // by the total coverage gives pure blue, while alpha is the plain mean 127.5. An
        // unweighted mean would give a purple of about 128, 0, 128.
        Image one = img.scaledTo(1, 1, q);
        const auto* p = rltest::pixelAt(one, 0, 0);
        EXPECT_EQ(p[0], 0) << int(q);
        EXPECT_EQ(p[2], 255) << int(q);
        EXPECT_NEAR(p[3], 128, 1) << int(q);
    }
}

TEST(ImageOps, FitFillAndAspectFillSizes) {
    // Fit uses the smaller of the two ratios and fill the larger. For 400 x 300 in a box of 100
    // they are 0.25 and 0.333, giving 100 x 75 and 133 x 100. In the 1000 x 1 row the fitted
    // height would be 0.01 and is held at 1 pixel, while fill grows by 10 to 10000 x 10. The 10 x
    // 10 row shows that small pictures are enlarged too.
    struct Case {
        int srcW, srcH;
        Orientation o;
        int boxW, boxH;
        int fitW, fitH, fillW, fillH;
    } cases[] = {
        {400, 300, Orientation::Up, 100, 100, 100, 75, 133, 100},
        {300, 400, Orientation::Up, 100, 100, 75, 100, 100, 133},
        {400, 300, Orientation::Right, 100, 100, 75, 100, 100, 133},  // seen upright: 300 x 400
        {800, 600, Orientation::Up, 160, 160, 160, 120, 213, 160},
        {10, 10, Orientation::Up, 120, 120, 120, 120, 120, 120},
        {1000, 1, Orientation::Up, 10, 10, 10, 1, 10000, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.srcW) + "x" + std::to_string(c.srcH));
        Image img(c.srcW, c.srcH);
        img.setOrientation(c.o);
        Image fit = img.scaledToFit(c.boxW, c.boxH);
        EXPECT_EQ(fit.pixelWidth(), c.fitW);
        EXPECT_EQ(fit.pixelHeight(), c.fitH);
        Image fill = img.scaledToFill(c.boxW, c.boxH);
        EXPECT_EQ(fill.pixelWidth(), c.fillW);
        EXPECT_EQ(fill.pixelHeight(), c.fillH);
        // Unlike scaledToFill, this gives exactly the box, with the overhang cut off.
        Image exact = img.aspectFilled(c.boxW, c.boxH);
        EXPECT_EQ(exact.pixelWidth(), c.boxW);
        EXPECT_EQ(exact.pixelHeight(), c.boxH);
    }
}

TEST(ImageOps, AspectFillKeepsTheCentre) {
    // Thirds: red, green, blue. A square cut shows only the green middle.
    Image img(300, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x)
            rltest::setPixel(img, x, y, x < 100 ? 255 : 0, x >= 100 && x < 200 ? 255 : 0, x >= 200 ? 255 : 0);
    // The centred square of a 300 x 100 picture is columns 100 to 199, which is just the green
    // third. The exact match also demands that the High filter takes nothing from the red and blue
    // columns next to the cut.
    Image sq = img.aspectFilled(80, 80, Interpolation::High);
    EXPECT_EQ(rltest::meanDifference(sq, solid(80, 80, 0, 255, 0)), 0.0);
}

TEST(ImageOps, CropClipsToThePicture) {
    Image ramp = rltest::gradientImage(20, 10);
    Image part = ramp.cropped(PixelRect{5, 2, 4, 3});
    ASSERT_EQ(part.pixelWidth(), 4);
    ASSERT_EQ(part.pixelHeight(), 3);
    // Compares all four bytes of the first cropped pixel with the source pixel at (5,2), the
    // rectangle's origin.
    EXPECT_EQ(std::vector<std::uint8_t>(rltest::pixelAt(part, 0, 0), rltest::pixelAt(part, 0, 0) + 4),
              std::vector<std::uint8_t>(rltest::pixelAt(ramp, 5, 2), rltest::pixelAt(ramp, 5, 2) + 4));
    // The rectangle is cut at the picture's border: 20 - 15 = 5 columns and 10 - 8 = 2 rows
    // remain.
    Image edge = ramp.cropped(PixelRect{15, 8, 100, 100});
    EXPECT_EQ(edge.pixelWidth(), 5);
    EXPECT_EQ(edge.pixelHeight(), 2);
    // Three ways to be left with nothing: starting exactly at the right border, ending at -5
    // before the picture begins, and having no width. Each gives an empty image.
    EXPECT_TRUE(ramp.cropped(PixelRect{20, 0, 5, 5}).empty());
    EXPECT_TRUE(ramp.cropped(PixelRect{-10, -10, 5, 5}).empty());
    EXPECT_TRUE(ramp.cropped(PixelRect{0, 0, 0, 5}).empty());
}

TEST(ImageOps, DrawingBlendsAndClips) {
    // The alpha argument multiplies the source alpha. Black at 0.5 over white gives 0 * 0.5 + 255
    // * 0.5 = 127.5, so 128. PlusLighter adds the weighted source: 200 * 0.5 + 100 = 200 in red,
    // while green keeps its 40. Copy takes the source bytes as they are, even with alpha 0.
    struct Case {
        const char* what;
        gfx::BlendMode mode;
        double alpha;
        std::uint8_t src[4];
        std::uint8_t dst[4];
        std::uint8_t expect[4];
    } cases[] = {
        {"black half over white", gfx::BlendMode::Normal, 0.5, {0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}},
        {"opaque over anything", gfx::BlendMode::Normal, 1, {10, 20, 30, 255}, {200, 0, 0, 90}, {10, 20, 30, 255}},
        {"over transparent", gfx::BlendMode::Normal, 1, {10, 20, 30, 128}, {0, 0, 0, 0}, {10, 20, 30, 128}},
        {"colours add up", gfx::BlendMode::PlusLighter, 0.5, {200, 0, 0, 255}, {100, 40, 0, 255}, {200, 40, 0, 255}},
        {"copy replaces", gfx::BlendMode::Copy, 1, {1, 2, 3, 0}, {200, 200, 200, 255}, {1, 2, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Image dst = solid(4, 4, c.dst[0], c.dst[1], c.dst[2], c.dst[3]);
        Image src = solid(2, 2, c.src[0], c.src[1], c.src[2], c.src[3]);
        // The rectangle has the size of the source, so no scaling interferes with the blended
        // values.
        dst.draw(src, PixelRect{1, 1, 2, 2}, c.alpha, c.mode);
        const auto* p = rltest::pixelAt(dst, 1, 1);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(p[k], c.expect[k], 1) << k;
        EXPECT_EQ(rltest::pixelAt(dst, 0, 0)[0], c.dst[0]);  // outside the rect: untouched
    }
    // Partly outside: only the visible part lands.
    Image dst = solid(4, 4, 0, 0, 0);
    // The rectangle covers columns 2 to 11 and rows -3 to 6, of which columns 2 and 3 and rows 0
    // to 3 lie in the picture. Pixel (3,0) turns white and (1,0) stays black.
    dst.draw(solid(10, 10, 255, 255, 255), PixelRect{2, -3, 10, 10});
    EXPECT_EQ(rltest::pixelAt(dst, 3, 0)[0], 255);
    EXPECT_EQ(rltest::pixelAt(dst, 1, 0)[0], 0);
    dst.draw(solid(2, 2, 9, 9, 9), PixelRect{50, 50, 2, 2});  // entirely outside
    dst.draw(Image(), PixelRect{0, 0, 4, 4});                  // nothing to draw
    EXPECT_EQ(rltest::pixelAt(dst, 0, 0)[0], 0);
}

TEST(ImageOps, TintKeepsCoverage) {
    Image icon(2, 1);
    rltest::setPixel(icon, 0, 0, 10, 200, 30, 255);
    rltest::setPixel(icon, 1, 0, 10, 200, 30, 64);
    // The tint replaces the colour and its alpha scales the coverage: 255 * 0.5 gives 128 and 64 *
    // 0.5 gives 32. Nothing of the old 10, 200, 30 remains.
    Image t = icon.tinted(gfx::RGBA{1, 0, 0, 0.5});
    EXPECT_EQ(std::vector<std::uint8_t>(t.rgba().begin(), t.rgba().end()),
              (std::vector<std::uint8_t>{255, 0, 0, 128, 255, 0, 0, 32}));
}

TEST(ImageOps, BlurSpreadsLightAndKeepsFlatAreas) {
    // An odd side puts the dot exactly in the middle, with 20 pixels on each side, so symmetry can
    // be checked and the corner is far enough away to stay black.
    Image dot = solid(41, 41, 0, 0, 0);
    rltest::setPixel(dot, 20, 20, 255, 255, 255);
    Image b = dot.blurred(3);
    EXPECT_LT(rltest::pixelAt(b, 20, 20)[0], 40);
    EXPECT_GT(rltest::pixelAt(b, 22, 20)[0], 0);
    EXPECT_GT(rltest::pixelAt(b, 20, 23)[0], 0);
    EXPECT_EQ(rltest::pixelAt(b, 0, 0)[0], 0);
    EXPECT_NEAR(rltest::pixelAt(b, 17, 20)[0], rltest::pixelAt(b, 23, 20)[0], 1);  // symmetric
    double total = 0;
    // Steps by 4 to add up red alone. Each pixel is rounded to a whole level, so the sum may stray
    // from 255; the tolerance of 30 covers that.
    for (size_t i = 0; i < b.rgba().size(); i += 4) total += b.rgba()[i];
    EXPECT_NEAR(total, 255, 30);  // light is moved, not lost

    Image flat = solid(30, 20, 90, 120, 150);
    EXPECT_LE(rltest::meanDifference(flat.blurred(8), flat), 0.5);
    // A radius of 0 must return the same bytes, not merely similar ones.
    EXPECT_EQ(flat.blurred(0).rgba(), flat.rgba());
}

TEST(ImageOps, BlurTintAndSaturation) {
    Image flat = solid(10, 10, 200, 100, 0);
    // Saturation 0 pulls the three channels together. The test asks only that they agree, not
    // which grey comes out.
    Image grey = flat.blurred(2, std::nullopt, 0.0);
    const auto* g = rltest::pixelAt(grey, 5, 5);
    EXPECT_NEAR(g[0], g[1], 1);
    EXPECT_NEAR(g[1], g[2], 1);
    // The tint is laid over the blurred picture: half black takes red from 200 to 100, and the
    // picture stays opaque.
    Image dark = flat.blurred(2, gfx::RGBA{0, 0, 0, 0.5});
    EXPECT_NEAR(rltest::pixelAt(dark, 5, 5)[0], 100, 1);
    EXPECT_EQ(rltest::pixelAt(dark, 5, 5)[3], 255);
    // Saturation above 1 pushes channels apart, so red minus green must exceed the original 200 -
    // 100.
    Image vivid = flat.blurred(2, std::nullopt, 1.8);
    EXPECT_GT(rltest::pixelAt(vivid, 5, 5)[0] - rltest::pixelAt(vivid, 5, 5)[1], 100);
}

TEST(ImageOps, ImageFromColour) {
    Image one = Image::fromColor(gfx::RGBA{1, 0.5, 0, 1});
    ASSERT_EQ(one.pixelWidth(), 1);
    // 0.5 * 255 = 127.5 is rounded up to 128. The four bytes also show that the default size is a
    // single pixel.
    EXPECT_EQ(std::vector<std::uint8_t>(one.rgba().begin(), one.rgba().end()), (std::vector<std::uint8_t>{255, 128, 0, 255}));
    Image clear = Image::fromColor(gfx::RGBA{0, 0, 0, 0}, 3, 2);
    EXPECT_EQ(clear.pixelWidth(), 3);
    EXPECT_FALSE(clear.isOpaque());
    EXPECT_TRUE(Image::fromColor(gfx::RGBA{}, 0, 3).empty());
}

TEST(ImageOps, JoinSideBySide) {
    Image tall = solid(2, 6, 255, 0, 0);
    Image wide = solid(4, 2, 0, 255, 0);
    wide.setOrientation(Orientation::Right);  // upright 2 x 4
    // The empty image in the middle adds neither width nor a second gap, so the total is 5 columns
    // and not 6.
    Image joined = Image::joinedSideBySide({tall, Image(), wide}, 1);
    ASSERT_EQ(joined.pixelWidth(), 2 + 1 + 2);
    ASSERT_EQ(joined.pixelHeight(), 6);
    EXPECT_EQ(rltest::pixelAt(joined, 0, 0)[0], 255);
    EXPECT_EQ(rltest::pixelAt(joined, 2, 3)[3], 0);    // the gap
    // The second picture is 4 high in a strip of 6, so it starts at row (6 - 4) / 2 = 1 and ends
    // at row 4.
    EXPECT_EQ(rltest::pixelAt(joined, 3, 0)[3], 0);    // above the centred short one
    EXPECT_EQ(rltest::pixelAt(joined, 3, 1)[1], 255);
    EXPECT_EQ(rltest::pixelAt(joined, 4, 4)[1], 255);
    EXPECT_TRUE(Image::joinedSideBySide({}).empty());
}

TEST(ImageOps, StretchableCapsKeepCornersAndStretchTheMiddle) {
    // 9 x 9 at scale 1: a 3-pixel red frame around a blue centre.
    Image frame(9, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            bool edge = x < 3 || y < 3 || x >= 6 || y >= 6;
            rltest::setPixel(frame, x, y, edge ? 255 : 0, 0, edge ? 0 : 255);
        }
    Image r = frame.resizableWithCapInsets(gfx::CapInsets{3, 3, 3, 3});
    EXPECT_DOUBLE_EQ(r.capInsets().left, 3);
    Image big = r.stretchedTo(40, 20);
    ASSERT_EQ(big.pixelWidth(), 40);
    ASSERT_EQ(big.pixelHeight(), 20);
    // With 3-pixel caps the middle runs over columns 3 to 36 and rows 3 to 16. These points lie in
    // the corners and on the stretched top and left edges. Plain scaling would widen the left edge
    // to about 13 pixels.
    for (auto [x, y] : {std::pair{0, 0}, {2, 2}, {39, 19}, {37, 17}, {20, 1}, {1, 10}})
        EXPECT_EQ(rltest::pixelAt(big, x, y)[0], 255) << x << "," << y;
    for (auto [x, y] : {std::pair{3, 3}, {36, 16}, {20, 10}}) EXPECT_EQ(rltest::pixelAt(big, x, y)[2], 255) << x << "," << y;

    // A plain scale would have widened the frame; caps at scale 2 are 2x in pixels.
    Image hi = frame.resizableWithCapInsets(gfx::CapInsets{1.5, 1.5, 1.5, 1.5});
    // The scale is set after the insets, so insets are kept in points and turned into pixels when
    // stretching: 1.5 * 2 = 3. Hence column 2 is still frame and column 3 already centre.
    hi.setScale(2);
    Image hiBig = hi.stretchedTo(30, 30);
    EXPECT_EQ(rltest::pixelAt(hiBig, 2, 15)[0], 255);
    EXPECT_EQ(rltest::pixelAt(hiBig, 3, 15)[2], 255);

    // A left cap of 4 in a width of 9 leaves one pixel to stretch, so the right cap is 9 - 4 - 1 =
    // 4, and the bottom follows in the same way. Caps of 0 mean no insets at all, not 8 on the far
    // side.
    Image old = frame.stretchableWithCaps(4, 4);
    EXPECT_DOUBLE_EQ(old.capInsets().left, 4);
    EXPECT_DOUBLE_EQ(old.capInsets().right, 4);
    EXPECT_DOUBLE_EQ(old.capInsets().bottom, 4);
    EXPECT_TRUE(frame.stretchableWithCaps(0, 0).capInsets().isZero());
    // Smaller than the caps: still exactly the size asked for.
    Image tiny = r.stretchedTo(4, 4);
    // The caps need 3 + 3 = 6 pixels and only 4 are there, so they cannot keep their full size.
    EXPECT_EQ(tiny.pixelWidth(), 4);
    EXPECT_TRUE(Image().stretchedTo(10, 10).empty());
}

TEST(ImageOps, EmptyImagesStayEmpty) {
    const Image e;
    EXPECT_TRUE(e.rotatedToUp().empty());
    EXPECT_TRUE(e.scaledTo(10, 10).empty());
    EXPECT_TRUE(e.scaledToFit(10, 10).empty());
    EXPECT_TRUE(e.aspectFilled(10, 10).empty());
    EXPECT_TRUE(e.cropped(PixelRect{0, 0, 1, 1}).empty());
    EXPECT_TRUE(e.tinted(gfx::RGBA{}).empty());
    EXPECT_TRUE(e.blurred(4).empty());
    // An image without pixels does not count as opaque, although no pixel of it is transparent.
    EXPECT_FALSE(e.isOpaque());
    Image some = solid(5, 5, 1, 1, 1);
    // A zero or negative target size gives an empty image even when the source has pixels.
    EXPECT_TRUE(some.scaledTo(0, 5).empty());
    EXPECT_TRUE(some.scaledToFit(-1, 5).empty());
}
