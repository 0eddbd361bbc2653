/*
 * Checks a separator that draws a dashed line along the longer side of its frame. The background
 * must be set before awakeFromNib, which moves that colour into lineColor, clears the background
 * and takes the radius from the shorter side. The dash pattern, the line's ends and the drawing
 * then build on these values. The screen scale is shared through core::Device, so the drawing test
 * sets its own.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/widgets/RLDashedLineSeparator.h"
#include "platform/core/Device.h"
#include "platform/ui/Renderer.h"
#include "tests/support/TempHome.h"

namespace {

TEST(DashedLineSeparator, TakesItsColourAndWidthFromTheInterfaceFile) {
    rltest::TempHome home;
    auto line = RLDashedLineSeparator::create({0, 0, 320, 1});
    line->setBackgroundColor(gfx::RGB(200, 0, 0));
    line->awakeFromNib();
    EXPECT_EQ(line->lineColor, gfx::RGB(200, 0, 0));
    EXPECT_EQ(line->backgroundColor(), gfx::Color::clear());
    EXPECT_EQ(line->radius, 1);
    // With no dash or gap set, both lengths fall back to the radius, here 1.
    EXPECT_EQ(line->dashPattern(), (std::vector<double>{1, 1}));
    line->dash = 4;
    EXPECT_EQ(line->dashPattern(), (std::vector<double>{1, 1}));  // both or neither
    line->gap = 2;
    EXPECT_EQ(line->dashPattern(), (std::vector<double>{4, 2}));

    // Wider than high: along the top, except on screens of scale 1.
    EXPECT_EQ(line->lineEnds().second, gfx::Point(320, 0));
    core::Device::setScreenScale(1);
    EXPECT_EQ(line->lineEnds().second, gfx::Point(320, 1));
    auto vertical = RLDashedLineSeparator::create({0, 0, 2, 50});
    vertical->awakeFromNib();
    EXPECT_EQ(vertical->radius, 2);
    // Higher than wide, so the line runs down the left edge, from the top to the full height of
    // 50.
    EXPECT_EQ(vertical->lineEnds(), std::make_pair(gfx::Point(0, 0), gfx::Point(0, 50)));
    EXPECT_EQ(vertical->lineColor, gfx::Color::black());  // no background set
}

TEST(DashedLineSeparator, DrawsDashesAndNothingWithoutAWidth) {
    rltest::TempHome home;
    core::Device::setScreenScale(1);
    auto line = RLDashedLineSeparator::create({0, 0, 40, 4});
    line->setBackgroundColor(gfx::Color::black());
    line->awakeFromNib();
    auto image = ui::renderToImage(line, 1);
    ASSERT_EQ(image.pixelWidth(), 40);
    // Dashes of 4 and gaps of 4 along the line.
    EXPECT_GT(image.pixel(1, 1).a, 0.5);
    // Dashes cover 0 to 4 and 8 to 12 with a gap between, so x 5 falls in the gap and 1 and 9 on
    // dashes.
    EXPECT_LT(image.pixel(5, 1).a, 0.5);
    EXPECT_GT(image.pixel(9, 1).a, 0.5);
    auto empty = RLDashedLineSeparator::create({0, 0, 0, 0});
    empty->awakeFromNib();
    EXPECT_TRUE(ui::renderToImage(empty, 1).empty());
    auto negative = RLDashedLineSeparator::create({0, 0, 30, 10});
    // A negative width has to leave the pixels clear instead of being drawn as its absolute value.
    negative->radius = -2;
    EXPECT_EQ(ui::renderToImage(negative, 1).pixel(2, 2).a, 0);
}

}  // namespace
