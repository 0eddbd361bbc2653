/*
 * Checks how Color takes in byte, floating-point and hex components, and how it gives them back as
 * bytes, text, a premultiplied word and RGBA. Bad numbers are clamped, while unreadable hex text
 * yields the clear colour.
 */
#include "platform/graphics/Color.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gfx;

TEST(Color, FromTheAppsByteComponents) {
    Color teal = RGB(74, 189, 204);
    EXPECT_NEAR(teal.r(), 0.290196, 1e-6);
    EXPECT_NEAR(teal.g(), 0.741176, 1e-6);
    EXPECT_NEAR(teal.b(), 0.8, 1e-6);
    EXPECT_EQ(teal.a(), 1);
    EXPECT_EQ(teal.red8(), 74);
    EXPECT_EQ(teal.description(), "RGBA(74, 189, 204, 1)");
    EXPECT_EQ(Color::fromBytes(0, 0, 0, 0.4).alpha8(), 102);
}

TEST(Color, OutOfRangeAndNaNComponentsAreClamped) {
    // Clamping with plain comparisons can let NaN through, so it has its own case and must become
    // 0.
    Color c(2.0, -1.0, std::nan(""), 7);
    EXPECT_EQ(c.r(), 1);
    EXPECT_EQ(c.g(), 0);
    EXPECT_EQ(c.b(), 0);
    EXPECT_EQ(c.a(), 1);
    EXPECT_TRUE(Color().isClear());
    EXPECT_TRUE(Color::white().withAlpha(0).isClear());
}

TEST(Color, HexTexts) {
    EXPECT_EQ(Color::fromHex("#4abdcc"), RGB(74, 189, 204));
    EXPECT_EQ(Color::fromHex("fff"), Color::white());
    EXPECT_EQ(Color::fromHex("#00000080").alpha8(), 128);
    for (const char* bad : {"", "#12", "#zzzzzz", "#12345"}) EXPECT_TRUE(Color::fromHex(bad).isClear()) << bad;
}

TEST(Color, PremultipliedWord) {
    // Half alpha rounds from 127.5 to 0x80, and red is scaled by it to 0x80 too. Alpha takes the
    // top byte.
    EXPECT_EQ(Color::fromBytes(255, 0, 0, 0.5).premultipliedArgb(), 0x80800000u);
    EXPECT_EQ(Color::white().premultipliedArgb(), 0xFFFFFFFFu);
}

TEST(Color, ConvertsToTheImageColourType) {
    RGBA c = RGB(255, 0, 0).withAlpha(0.5).rgba();
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.a, 0.5);
    EXPECT_EQ(Color::fromRGBA(c), RGB(255, 0, 0).withAlpha(0.5));
}
