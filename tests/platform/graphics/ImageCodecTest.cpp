// Decoding and encoding real JPEG and PNG files, and what broken files get.
#include <gtest/gtest.h>

#include "platform/core/Files.h"
#include "platform/graphics/Image.h"
#include "tests/platform/graphics/ImageFixtures.h"
#include "tests/support/TempHome.h"

using gfx::Image;
using gfx::Orientation;

namespace {

// Rewrites the IHDR size of a PNG and fixes its checksum, so only the claim changes.
core::Data withClaimedPngSize(core::Data png, std::uint32_t w, std::uint32_t h) {
    // PNG numbers are big-endian, so the highest byte goes first.
    auto put = [&](size_t at, std::uint32_t v) {
        png[at] = std::uint8_t(v >> 24);
        png[at + 1] = std::uint8_t(v >> 16);
        png[at + 2] = std::uint8_t(v >> 8);
        png[at + 3] = std::uint8_t(v);
    };
    // IHDR is the first chunk: 8 bytes of signature, 4 of length and 4 of type put the width at 16
    // and the height at 20.
    put(16, w);
    put(20, h);
    // The checksum covers the type and the 13 data bytes, 17 in all from offset 12, and is stored
    // right behind them at 29. It must be computed after both sizes are written, or the decoder
    // would refuse the file for its checksum and never get to the claimed size.
    put(29, rltest::pngChunkCrc(&png[12], 17));
    return png;
}

}  // namespace

TEST(ImageCodec, JpegRoundTripKeepsSizeAndColours) {
    rltest::TempHome home;
    Image src = rltest::gradientImage(120, 80);
    auto data = src.jpegData(0.95);
    ASSERT_TRUE(data.ok()) << data.error().description();
    EXPECT_EQ(Image::sniff(data->data(), data->size()), gfx::ImageFormat::Jpeg);
    auto file = home.documents() / "ramp.jpg";
    ASSERT_TRUE(core::writeAtomically(file, *data).ok());

    auto back = Image::load(file);
    ASSERT_TRUE(back.ok()) << back.error().description();
    EXPECT_EQ(back->pixelWidth(), 120);
    EXPECT_EQ(back->pixelHeight(), 80);
    EXPECT_EQ(back->orientation(), Orientation::Up);
    EXPECT_TRUE(back->isOpaque());
    // JPEG is lossy, so the pixels are compared by mean difference on the 0 to 255 scale.
    // meanDifference returns 1e9 for buffers of unequal size, so a wrong size fails here too.
    EXPECT_LT(rltest::meanDifference(src, *back), 3.0);
}

TEST(ImageCodec, JpegQualityTradesSizeForFidelity) {
    Image src = rltest::gradientImage(200, 150);
    // Scattered white dots add sharp detail to a ramp that would otherwise compress well at any
    // quality. The row wraps at the height: i = 49 gives row 147, i = 56 gives 168 % 150 = 18.
    for (int i = 0; i < 200; i += 7) rltest::setPixel(src, i, (i * 3) % 150, 255, 255, 255);
    auto low = src.jpegData(0.1), high = src.jpegData(1.0);
    ASSERT_TRUE(low.ok() && high.ok());
    EXPECT_LT(low->size(), high->size());
    auto lowBack = Image::decode(*low), highBack = Image::decode(*high);
    ASSERT_TRUE(lowBack.ok() && highBack.ok());
    EXPECT_LT(rltest::meanDifference(src, *highBack), rltest::meanDifference(src, *lowBack));
    // Out-of-range qualities are clamped, not refused.
    EXPECT_TRUE(src.jpegData(-3).ok());
    EXPECT_TRUE(src.jpegData(7).ok());
}

TEST(ImageCodec, JpegDropsAlphaOntoBlack) {
    Image src(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) rltest::setPixel(src, x, y, 255, 255, 255, 0);
    auto back = Image::decode(*src.jpegData(1.0));
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(back->isOpaque());
    // The source pixels are white with alpha 0, so simply dropping the alpha channel would give
    // 255. A value near 0 shows that the colour was blended onto black; the margin of 8 allows for
    // JPEG error.
    EXPECT_LT(rltest::pixelAt(*back, 1, 1)[0], 8);
}

TEST(ImageCodec, PngRoundTripIsExactWithAlpha) {
    Image src = rltest::gradientImage(33, 17);
    // A fully transparent pixel that still has a colour: the exact comparison below fails if the
    // encoder or decoder clears or premultiplies colours under alpha.
    rltest::setPixel(src, 0, 0, 10, 20, 30, 0);
    rltest::setPixel(src, 5, 5, 200, 100, 50, 128);
    auto data = src.pngData();
    ASSERT_TRUE(data.ok()) << data.error().description();
    EXPECT_EQ(Image::sniff(data->data(), data->size()), gfx::ImageFormat::Png);
    auto back = Image::decode(*data);
    ASSERT_TRUE(back.ok()) << back.error().description();
    EXPECT_EQ(back->rgba(), src.rgba());
    EXPECT_FALSE(back->isOpaque());
}

TEST(ImageCodec, PngIsWrittenUpright) {
    Image src = rltest::gradientImage(6, 4);
    // Setting the orientation leaves the 6 x 4 pixels alone. The PNG encoder turns them, so the
    // file holds 4 x 6 pixels and reads back as Up.
    src.setOrientation(Orientation::Right);
    auto back = Image::decode(*src.pngData());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->pixelWidth(), 4);
    EXPECT_EQ(back->pixelHeight(), 6);
    EXPECT_EQ(back->orientation(), Orientation::Up);
    EXPECT_EQ(back->rgba(), src.rotatedToUp().rgba());
}

TEST(ImageCodec, JpegKeepsEveryOrientation) {
    for (int v = 1; v <= 8; ++v) {
        SCOPED_TRACE(v);
        Image src = rltest::gradientImage(40, 24);
        src.setOrientation(gfx::orientationFromExif(v));
        auto data = src.jpegData(0.9);
        ASSERT_TRUE(data.ok());
        // Reads the orientation from the encoded bytes alone, so a failure here points to the
        // encoder and one further down to the decoder.
        EXPECT_EQ(gfx::jpegOrientation(data->data(), data->size()), src.orientation());
        auto back = Image::decode(*data);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back->orientation(), src.orientation());
        EXPECT_EQ(back->pixelWidth(), 40);
        // EXIF values 5 to 8 lie on their side. The stored pixels stay 40 x 24, but width() and
        // height() describe the picture as shown, 24 x 40.
        const bool sideways = v >= 5;
        EXPECT_DOUBLE_EQ(back->width(), sideways ? 24 : 40);
        EXPECT_DOUBLE_EQ(back->height(), sideways ? 40 : 24);
    }
}

TEST(ImageCodec, DecoderShrinksLargeJpegsToTheRequestedSize) {
    Image src = rltest::gradientImage(800, 600);
    auto data = src.jpegData(0.9);
    ASSERT_TRUE(data.ok());
    // The limit bounds the longer side; 0 means no limit, and a limit above the real size does not
    // enlarge. The other side is rounded: 290 x 600 / 800 = 217.5 becomes 218, and for a limit of
    // 1 the height of 0.75 becomes 1.
    struct Case {
        int maxPixelSize, w, h;
    } cases[] = {{0, 800, 600}, {1000, 800, 600}, {800, 800, 600}, {400, 400, 300}, {290, 290, 218}, {100, 100, 75}, {1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxPixelSize);
        gfx::DecodeOptions opt;
        opt.maxPixelSize = c.maxPixelSize;
        auto img = Image::decode(*data, opt);
        ASSERT_TRUE(img.ok()) << img.error().description();
        EXPECT_EQ(img->pixelWidth(), c.w);
        EXPECT_EQ(img->pixelHeight(), c.h);
        // Still the same picture: compare with a plain downscale of the source.
        EXPECT_LT(rltest::meanDifference(*img, src.scaledTo(c.w, c.h, gfx::Interpolation::High)), 4.0);
    }
}

TEST(ImageCodec, ScaledDecodeKeepsOrientationAndScale) {
    Image src = rltest::gradientImage(600, 400);
    src.setOrientation(Orientation::Left);
    gfx::DecodeOptions opt;
    // Applies to the stored pixels before orientation: 600 x 400 becomes 150 x 100.
    opt.maxPixelSize = 150;
    opt.scale = 2;
    auto img = Image::decode(*src.jpegData(0.8), opt);
    ASSERT_TRUE(img.ok());
    EXPECT_EQ(img->pixelWidth(), 150);
    EXPECT_EQ(img->pixelHeight(), 100);
    EXPECT_EQ(img->orientation(), Orientation::Left);
    EXPECT_DOUBLE_EQ(img->scale(), 2);
    // Left swaps the sides, and the scale then divides them: 100 / 2 = 50 wide and 150 / 2 = 75
    // high.
    EXPECT_DOUBLE_EQ(img->width(), 50);
    EXPECT_DOUBLE_EQ(img->height(), 75);
}

TEST(ImageCodec, BrokenInputGivesAClearError) {
    Image src = rltest::gradientImage(64, 64);
    const core::Data jpeg = *src.jpegData(0.9);
    const core::Data png = *src.pngData();
    core::Data badCrc = png;
    // Offset 30 falls in the stored checksum itself (bytes 29 to 32), so the size fields stay
    // valid and only the checksum test can fail.
    badCrc[30] ^= 0xff;  // inside IHDR: its checksum no longer matches
    core::Data garbage(500);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = std::uint8_t(i * 131 + 7);
    core::Data jpegHeaderOnly(jpeg.begin(), jpeg.begin() + 20);
    // A start marker, an APP0 marker and half of its two-byte length: enough to be recognised as
    // JPEG, but nothing to decode.
    core::Data fakeJpeg = {0xff, 0xd8, 0xff, 0xe0, 0x00};

    // The code tells how far decoding got. Data that matches no known signature is UnknownFormat,
    // a recognised file that cannot be read is Corrupt, and a well-formed header that asks for too
    // many pixels is TooLarge. A width of 0 counts as Corrupt, because PNG does not allow it.
    struct Case {
        const char* what;
        core::Data data;
        int code;
    } cases[] = {
        {"empty", {}, gfx::kImageErrorUnknownFormat},
        {"garbage", garbage, gfx::kImageErrorUnknownFormat},
        {"truncated JPEG", core::Data(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), gfx::kImageErrorCorrupt},
        {"JPEG header only", jpegHeaderOnly, gfx::kImageErrorCorrupt},
        {"JPEG marker only", fakeJpeg, gfx::kImageErrorCorrupt},
        {"truncated PNG", core::Data(png.begin(), png.begin() + png.size() / 2), gfx::kImageErrorCorrupt},
        {"PNG with a broken checksum", badCrc, gfx::kImageErrorCorrupt},
        {"PNG claiming 60000 x 60000", withClaimedPngSize(png, 60000, 60000), gfx::kImageErrorTooLarge},
        {"PNG claiming 0 x 10", withClaimedPngSize(png, 0, 10), gfx::kImageErrorCorrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Image::decode(c.data);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().domain, gfx::kImageErrorDomain);
        EXPECT_EQ(r.error().code, c.code) << r.error().message;
        EXPECT_FALSE(r.error().message.empty());
    }
}

TEST(ImageCodec, CorruptScanDataNeverCrashes) {
    // Flipped bytes inside the compressed data: the decoder may recover or
    // refuse, but must answer.
    const core::Data jpeg = *rltest::gradientImage(64, 64).jpegData(0.9);
    // Damages about six spots, from a third of the way in to near the end, each in a new copy. The
    // last two bytes, the end marker, are left alone.
    for (size_t at = jpeg.size() / 3; at < jpeg.size() - 2; at += jpeg.size() / 9) {
        core::Data broken = jpeg;
        // XOR with a nonzero value changes every byte it touches, so each run really differs from
        // the original.
        for (size_t k = 0; k < 16 && at + k < broken.size() - 2; ++k) broken[at + k] ^= 0x5a;
        auto r = Image::decode(broken);
        if (r.ok()) {
            EXPECT_EQ(r->pixelWidth(), 64);
            EXPECT_EQ(r->pixelHeight(), 64);
        } else {
            EXPECT_EQ(r.error().code, gfx::kImageErrorCorrupt);
        }
    }
}

TEST(ImageCodec, MissingFileAndEmptyImages) {
    rltest::TempHome home;
    auto missing = Image::load(home.documents() / "nope.jpg");
    ASSERT_FALSE(missing.ok());
    // A file that cannot be opened has its own code, distinct from one that opens but holds bad
    // data.
    EXPECT_EQ(missing.error().code, gfx::kImageErrorUnreadable);

    // Zero and negative sizes make an empty image instead of failing; the error comes only when
    // such an image is encoded.
    for (const Image& empty : {Image(), Image(0, 10), Image(-4, -4)}) {
        EXPECT_TRUE(empty.empty());
        EXPECT_EQ(empty.jpegData(0.9).error().code, gfx::kImageErrorEmpty);
        EXPECT_EQ(empty.pngData().error().code, gfx::kImageErrorEmpty);
        EXPECT_DOUBLE_EQ(empty.width(), 0);
    }
}

TEST(ImageCodec, OrientationReaderIgnoresBrokenExif) {
    // A well-formed JPEG whose EXIF block lies about its sizes and offsets.
    Image src = rltest::gradientImage(16, 16);
    // Down differs from the fallback Up, so an Up result below can only mean that the damaged tag
    // was ignored.
    src.setOrientation(Orientation::Down);
    core::Data data = *src.jpegData(0.9);
    ASSERT_EQ(gfx::jpegOrientation(data.data(), data.size()), Orientation::Down);
    // The EXIF block starts right after SOI: FF E1, length, "Exif\0\0", TIFF.
    ASSERT_EQ(data[3], 0xe1);
    core::Data badOffset = data;
    // The offset adds up the markers (4), the block length (2), "Exif\0\0" (6) and the TIFF byte
    // order and magic number (4), which gives 16. It holds only while the EXIF block comes first
    // in the file, hence the check on data[3].
    badOffset[4 + 2 + 6 + 4] = 0x7f;  // IFD offset far beyond the block
    core::Data badValue = data;
    // Goes past the TIFF header (8), the entry count (2) and the entry's tag, type and count (8);
    // the final 1 picks the low byte of a big-endian value, at offset 31. Valid orientations run
    // from 1 to 8.
    badValue[4 + 2 + 6 + 8 + 2 + 8 + 1] = 77;  // orientation 77
    for (const auto& d : {badOffset, badValue}) {
        EXPECT_EQ(gfx::jpegOrientation(d.data(), d.size()), Orientation::Up);
        auto img = Image::decode(d);
        // Bad metadata costs only the orientation: the picture itself must still decode.
        ASSERT_TRUE(img.ok()) << img.error().description();
        EXPECT_EQ(img->orientation(), Orientation::Up);
    }
}
