// What a hostile or oversized picture gets: a refusal before any pixel
// memory is taken, or a decode that never holds more than the size asked for.
#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageDecoding.h"
#include "tests/platform/graphics/ImageFixtures.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using gfx::Image;

namespace {

void put32(core::Data& d, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = std::uint8_t(v >> (24 - 8 * i));
}

core::Data pngClaiming(std::uint32_t w, std::uint32_t h) {
    core::Data png = *rltest::gradientImage(16, 16).pngData();
    put32(png, 16, w);
    put32(png, 20, h);
    put32(png, 29, rltest::pngChunkCrc(&png[12], 17));
    return png;
}

// A small real JPEG whose frame header claims another size: a few hundred
// bytes that ask the decoder for w x h pixels.
core::Data jpegClaiming(std::uint16_t w, std::uint16_t h) {
    core::Data jpeg = *rltest::gradientImage(16, 16).jpegData(0.5);
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {  // baseline frame: length, precision, height, width
            jpeg[i + 5] = std::uint8_t(h >> 8);
            jpeg[i + 6] = std::uint8_t(h);
            jpeg[i + 7] = std::uint8_t(w >> 8);
            jpeg[i + 8] = std::uint8_t(w);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header in the encoded JPEG";
    return jpeg;
}

}  // namespace

TEST(ImageDecodeLimits, HeadersClaimingMoreThanThePixelLimitAreRefused) {
    struct Case {
        const char* what;
        core::Data data;
        std::uint64_t maxPixels;
    } cases[] = {
        {"JPEG claiming 10000 x 10000", jpegClaiming(10000, 10000), gfx::kDefaultMaxPixels},
        {"JPEG claiming 65000 x 800", jpegClaiming(65000, 800), gfx::kDefaultMaxPixels},
        {"PNG claiming 10000 x 10000", pngClaiming(10000, 10000), gfx::kDefaultMaxPixels},
        {"PNG claiming 8000 x 7000", pngClaiming(8000, 7000), gfx::kDefaultMaxPixels},
        {"real JPEG over a caller's own limit", *rltest::gradientImage(120, 100).jpegData(0.8), 11999},
        {"real PNG over a caller's own limit", *rltest::gradientImage(120, 100).pngData(), 11999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.data.size(), 5000u);
        gfx::DecodeOptions options;
        options.maxPixels = c.maxPixels;
        options.maxPixelSize = 1600;  // shrinking while decoding does not make a hostile claim acceptable
        auto r = Image::decode(c.data, options);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().domain, gfx::kImageErrorDomain);
        EXPECT_EQ(r.error().code, gfx::kImageErrorTooLarge) << r.error().message;
    }
    // At the limit a picture still decodes.
    gfx::DecodeOptions exact;
    exact.maxPixels = 12000;
    EXPECT_TRUE(Image::decode(*rltest::gradientImage(120, 100).jpegData(0.8), exact).ok());
    EXPECT_TRUE(Image::decode(*rltest::gradientImage(120, 100).pngData(), exact).ok());
}

TEST(ImageDecodeLimits, PngIsShrunkWhileReadingToTheSizeAsked) {
    // Half the picture transparent red: averaging must not tint the opaque half.
    Image src = rltest::gradientImage(1203, 901);
    for (int y = 0; y < 901; ++y)
        for (int x = 0; x < 300; ++x) rltest::setPixel(src, x, y, 255, 0, 0, 0);
    auto png = src.pngData();
    ASSERT_TRUE(png.ok());
    struct Case {
        int maxPixelSize, w, h;
    } cases[] = {{0, 1203, 901}, {1203, 1203, 901}, {1000, 1000, 749}, {600, 600, 449}, {300, 300, 225}, {97, 97, 73}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxPixelSize);
        gfx::DecodeOptions options;
        options.maxPixelSize = c.maxPixelSize;
        auto img = Image::decode(*png, options);
        ASSERT_TRUE(img.ok()) << img.error().description();
        EXPECT_EQ(img->pixelWidth(), c.w);
        EXPECT_EQ(img->pixelHeight(), c.h);
        Image expected = src.scaledTo(c.w, c.h, gfx::Interpolation::High);
        EXPECT_LT(rltest::meanDifference(*img, expected), 3.0);
        // Well inside the opaque part the colour is the ramp's, not red.
        const std::uint8_t* p = rltest::pixelAt(*img, c.w * 3 / 4, c.h / 2);
        const std::uint8_t* q = rltest::pixelAt(expected, c.w * 3 / 4, c.h / 2);
        EXPECT_EQ(p[3], 255);
        EXPECT_NEAR(p[0], q[0], 4);
        EXPECT_NEAR(p[2], 96, 2);
    }
}

TEST(ImageDecodeLimits, BackgroundDecodeAnswersOnTheMainLoop) {
    rltest::TempHome home;
    struct Case {
        const char* what;
        core::Data data;
        bool decodes;
        int code;
    } cases[] = {
        {"a photo", *rltest::gradientImage(640, 480).jpegData(0.8), true, 0},
        {"a header claiming 10000 x 10000", jpegClaiming(10000, 10000), false, gfx::kImageErrorTooLarge},
        {"not a picture", core::Data{'{', '}'}, false, gfx::kImageErrorUnknownFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gfx::DecodeOptions options;
        options.maxPixelSize = 320;
        std::optional<core::Result<Image>> result;
        gfx::decodeInBackground(c.data, options, [&](core::Result<Image> r) {
            EXPECT_TRUE(core::RunLoop::main().isMainThread());
            result = std::move(r);
        });
        EXPECT_FALSE(result.has_value());  // never from inside the call
        ASSERT_TRUE(rltest::runUntil([&] { return result.has_value(); }));
        ASSERT_EQ(result->ok(), c.decodes);
        if (c.decodes) {
            EXPECT_EQ((*result)->pixelWidth(), 320);
            EXPECT_EQ((*result)->pixelHeight(), 240);
        } else {
            EXPECT_EQ(result->error().code, c.code);
        }
    }
}
