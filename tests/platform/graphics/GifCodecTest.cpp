// Decoding GIF files: still and animated, frame composition (disposal,
// transparency, interlacing), timing, and broken or absurd files.
#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "tests/support/ImageSamples.h"

using gfx::Image;
using rltest::GifTestFrame;

namespace {

// The sample builders return strings while the decoder takes unsigned bytes, so the cast is kept
// in this one place.
core::Result<Image> decode(const std::string& bytes, gfx::DecodeOptions options = {}) {
    return Image::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), options);
}

// "R", "G", "B", "W" or "." (transparent) for one pixel.
char colourAt(const Image& img, int x, int y) {
    auto p = img.pixel(x, y);
    // Alpha is tested first, so a fully transparent pixel reads as '.' whatever colour is stored
    // under it.
    if (p.a == 0) return '.';
    // White must come before the single channels, because a white pixel also has r == 1 and would
    // otherwise read as 'R'. The exact comparisons suit the samples' full-strength colours; a
    // pixel with no channel at 1 gives '?'.
    if (p.r == 1 && p.g == 1 && p.b == 1) return 'W';
    if (p.r == 1) return 'R';
    if (p.g == 1) return 'G';
    if (p.b == 1) return 'B';
    return '?';
}

// One row of a frame as letters.
std::string row(const Image& img, int y) {
    std::string s;
    for (int x = 0; x < img.pixelWidth(); ++x) s += colourAt(img, x, y);
    return s;
}

}  // namespace

TEST(GifCodec, TwoFramesGiveAnAnimatedImageWithTheirDurations) {
    auto r = decode(rltest::twoFrameGif(8, 6));
    ASSERT_TRUE(r) << r.error().message;
    const Image& img = *r;
    // Six bytes are enough to recognise the format, as that is the length of the GIF signature.
    // The temporary string lives until the end of the full expression, so the pointer stays valid
    // during the call.
    EXPECT_EQ(gfx::Image::sniff(reinterpret_cast<const std::uint8_t*>(rltest::twoFrameGif().data()), 6),
              gfx::ImageFormat::Gif);
    ASSERT_TRUE(img.isAnimated());
    ASSERT_EQ(img.frames().size(), 2u);
    EXPECT_EQ(img.pixelWidth(), 8);
    EXPECT_EQ(img.pixelHeight(), 6);
    EXPECT_EQ(colourAt(img, 3, 3), 'R') << "the image itself shows the first frame";
    EXPECT_DOUBLE_EQ(img.frames()[0].duration, 0.2);
    EXPECT_DOUBLE_EQ(img.frames()[1].duration, 0.3);
    EXPECT_DOUBLE_EQ(img.animationDuration(), 0.5);
    // Which frame shows when, looping.
    const struct {
        // The loop lasts 0.2 + 0.3 = 0.5 s, and a frame's end already belongs to the next frame:
        // 0.2 shows blue and 0.5 is red again. 1.25 is two loops plus 0.25, so blue. -3 is a whole
        // number of loops before the start and gives the first frame.
        double t;
        char colour;
    } times[] = {{0, 'R'}, {0.19, 'R'}, {0.2, 'B'}, {0.49, 'B'}, {0.5, 'R'}, {1.25, 'B'}, {-3, 'R'}};
    for (const auto& c : times) EXPECT_EQ(colourAt(img.frameAt(c.t), 0, 0), c.colour) << "at " << c.t << " s";
}

TEST(GifCodec, OneFrameIsAStillImage) {
    auto r = decode(rltest::gifFile(4, 4, {{.color = rltest::kGifGreen}}));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->isAnimated());
    // A still image has no frame list at all, not a list of one, so callers must check
    // isAnimated() before they index frames().
    EXPECT_TRUE(r->frames().empty());
    EXPECT_EQ(r->animationDuration(), 0);
    EXPECT_EQ(row(*r, 0), "GGGG");
    // Compares addresses: for a still image frameAt hands back the image itself at any time, not a
    // copy.
    EXPECT_EQ(&r->frameAt(5), &*r);
}

struct CompositionCase {
    const char* name;
    std::vector<GifTestFrame> frames;
    // Each string is one row in the letters of colourAt, top row first.
    std::vector<std::string> lastFrameRows;  // rows of the last frame, 4 x 2 screen
};

class GifComposition : public ::testing::TestWithParam<CompositionCase> {};

// Only the last frame is compared, because it depends on how all the earlier ones were drawn and
// disposed of.
TEST_P(GifComposition, EachFrameIsTheWholePictureAtThatMoment) {
    const auto& c = GetParam();
    auto r = decode(rltest::gifFile(4, 2, c.frames));
    ASSERT_TRUE(r) << r.error().message;
    // This must be an ASSERT: back() on an empty frame list would be undefined.
    ASSERT_EQ(r->frames().size(), c.frames.size());
    const Image& last = r->frames().back().image;
    for (size_t y = 0; y < c.lastFrameRows.size(); ++y) EXPECT_EQ(row(last, int(y)), c.lastFrameRows[y]) << "row " << y;
}

// In "PreviousDisposalRestores" the blue 2 x 2 block is undone before the white pixel is drawn at
// (3, 0), which leaves RRRW over RRRR. In "FramePastTheScreenIsClipped" a 5 x 5 frame at (3, 1)
// has just one pixel inside the 4 x 2 screen. The last argument turns the case name into the test
// name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, GifComposition,
    ::testing::Values(
        // A smaller frame is drawn over what the previous one left.
        CompositionCase{"KeepsThePreviousFrame",
                        {{.color = rltest::kGifRed, .disposal = DISPOSE_DO_NOT},
                         {.left = 1, .top = 0, .width = 2, .height = 1, .color = rltest::kGifBlue}},
                        {"RBBR", "RRRR"}},
        // "Restore to background" clears the previous frame's area.
        CompositionCase{"BackgroundDisposalClears",
                        {{.color = rltest::kGifRed, .disposal = DISPOSE_BACKGROUND},
                         {.left = 0, .top = 1, .width = 1, .height = 1, .color = rltest::kGifGreen}},
                        {"....", "G..."}},
        // "Restore to previous" brings back the canvas from before that frame.
        CompositionCase{"PreviousDisposalRestores",
                        {{.color = rltest::kGifRed},
                         {.left = 0, .top = 0, .width = 2, .height = 2, .color = rltest::kGifBlue,
                          .disposal = DISPOSE_PREVIOUS},
                         {.left = 3, .top = 0, .width = 1, .height = 1, .color = rltest::kGifWhite}},
                        {"RRRW", "RRRR"}},
        // Transparent pixels let the previous picture show through.
        CompositionCase{"TransparentPixelsShowThrough",
                        {{.color = rltest::kGifRed},
                         {.color = rltest::kGifBlue,
                          .transparentColor = rltest::kGifWhite,
                          .colorAt = [](int x, int) { return x % 2 ? rltest::kGifWhite : rltest::kGifBlue; }}},
                        {"BRBR", "BRBR"}},
        // A frame reaching past the screen is cut at its edge.
        CompositionCase{"FramePastTheScreenIsClipped",
                        {{.color = rltest::kGifRed}, {.left = 3, .top = 1, .width = 5, .height = 5, .color = rltest::kGifGreen}},
                        {"RRRR", "RRRG"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GifCodec, InterlacedRowsLandInTheirPlaces) {
    auto colourOfRow = [](int, int y) { return y % 3; };  // red, green, blue, red...
    // An interlaced GIF stores rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7. Nine rows make the
    // first pass hold two of them. A decoder that left rows in file order would give "RBGBRGRBG"
    // instead of the repeating pattern.
    auto r = decode(rltest::gifFile(2, 9, {{.interlace = true, .colorAt = colourOfRow}}));
    ASSERT_TRUE(r) << r.error().message;
    std::string column;
    for (int y = 0; y < 9; ++y) column += colourAt(*r, 1, y);
    EXPECT_EQ(column, "RGBRGBRGB");
}

TEST(GifCodec, ShortDelaysShowForATenthOfASecond) {
    // The cut lies between 1 and 2 hundredths: 0 and 1 are raised to 0.1 s, while 2 is kept as
    // 0.02 s.
    auto r = decode(rltest::gifFile(2, 2, {{.delayCentiseconds = 0}, {.delayCentiseconds = 1}, {.delayCentiseconds = 2}}));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->frames().size(), 3u);
    EXPECT_DOUBLE_EQ(r->frames()[0].duration, 0.1);
    EXPECT_DOUBLE_EQ(r->frames()[1].duration, 0.1);
    EXPECT_DOUBLE_EQ(r->frames()[2].duration, 0.02);
}

TEST(GifCodec, ScaleAndSizeOptionsApplyToEveryFrame) {
    // The limit applies to the longer side: 40 x 20 shrinks by four to 10 x 5 pixels, and at scale
    // 2 the width is 10 / 2 = 5.
    auto r = decode(rltest::twoFrameGif(40, 20), {.maxPixelSize = 10, .scale = 2});
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->isAnimated());
    for (const auto& f : r->frames()) {
        EXPECT_EQ(f.image.pixelWidth(), 10);
        EXPECT_EQ(f.image.pixelHeight(), 5);
        EXPECT_EQ(f.image.scale(), 2);
    }
    EXPECT_EQ(r->width(), 5);
    EXPECT_EQ(colourAt(r->frames()[1].image, 2, 2), 'B');
    Image copy = *r;
    copy.setScale(1);
    EXPECT_EQ(copy.frames()[0].image.scale(), 1);
    EXPECT_EQ(r->frames()[0].image.scale(), 2) << "frames are shared, a change of scale must not reach the original";
}

TEST(GifCodec, OperationsGiveStillImages) {
    auto r = decode(rltest::twoFrameGif(8, 6));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->rotatedToUp().isAnimated());
    EXPECT_FALSE(r->scaledTo(4, 3).isAnimated());
    Image canvas = *r;
    // Drawing changes only the canvas's own pixels, so the frames it was copied with have to be
    // dropped or they would show the old picture.
    canvas.draw(Image::fromColor({0, 1, 0, 1}), {0, 0, 8, 6});
    EXPECT_FALSE(canvas.isAnimated()) << "drawn-over pixels are no longer the first frame";
}

TEST(GifCodec, BrokenAndAbsurdFilesGiveErrors) {
    const std::string good = rltest::twoFrameGif(8, 6);
    // Holds a single frame, so cutting its end leaves no whole frame to fall back on. The same cut
    // in a two-frame file would still decode, as the last test shows.
    const std::string first = rltest::gifFile(8, 6, {{.color = rltest::kGifRed}});
    // The screen claims 65535 x 65535: refused before anything is allocated.
    std::string huge = good;
    // Bytes 6 to 9 hold the screen's width and height, two bytes each, right after the six-byte
    // signature.
    huge[6] = huge[7] = huge[8] = huge[9] = char(0xff);
    // "header only" keeps 13 bytes: the signature (6) and the logical screen descriptor (7), with
    // no frame after them.
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    } cases[] = {
        {"header only", good.substr(0, 13), gfx::kImageErrorCorrupt},
        {"cut inside the first frame", first.substr(0, first.size() - 6), gfx::kImageErrorCorrupt},
        {"huge screen", huge, gfx::kImageErrorTooLarge},
        {"signature only", "GIF89a", gfx::kImageErrorCorrupt},
    };
    for (const auto& c : cases) {
        auto r = decode(c.bytes);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().code, c.code) << c.name << ": " << r.error().message;
    }
}

TEST(GifCodec, AnAnimationCutShortKeepsItsWholeFrames) {
    const std::string good = rltest::twoFrameGif(8, 6);
    // Losing the last 8 bytes damages the second frame only. One whole frame remains, and it
    // becomes a still image just as a one-frame file does.
    auto r = decode(good.substr(0, good.size() - 8));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_FALSE(r->isAnimated());
    EXPECT_EQ(colourAt(*r, 0, 0), 'R');
}
