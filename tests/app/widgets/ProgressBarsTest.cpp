/*
 * Checks the geometry and value handling of two progress bars. For OCProgress, the current value
 * is placed between minimum and maximum, turned into a fill length, and from that into a path
 * whose bounds and tip are measured. Values outside the range, empty or reversed ranges and tiny
 * frames must give no fill or a capped one, while drawing still works. RLProgressBar clamps its
 * value when it is stored, and a rendered picture shows where the bar stops.
 */
#include <cmath>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "app/widgets/OCProgress.h"
#include "app/widgets/RLProgressBar.h"
#include "platform/ui/Renderer.h"
#include "tests/support/TempHome.h"

namespace {

TEST(OCProgressBar, FillsFromTheMinimumUpToTheRoundedEnd) {
    rltest::TempHome home;
    auto bar = OCProgress::create({0, 0, 100, 20});
    // Past the left end the right edge is the fill length plus H / 2: 0.5 gives 50 + 10 = 60, and
    // full gives 80 + 10 = 90.
    struct Case {
        double current;
        std::optional<double> fill;  // the fill's length before its right end
        std::optional<double> rightEdge;
    } cases[] = {
        {0, std::nullopt, std::nullopt},  // only the track
        {0.05, 5, 10},  // only the left end, x 4 to H / 2
        {0.5, 50, 60},  // to x 60 at mid-height
        {1, 80, 90},  // capped at W - H
        {3, 80, 90},
        {-1, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        bar->setCurrentValue(c.current);
        EXPECT_EQ(bar->fillLength(), c.fill);
        auto path = bar->fillPath();
        // Has to be an assertion that stops the test: the lines below dereference rightEdge
        // whenever there is a path.
        ASSERT_EQ(path.has_value(), c.rightEdge.has_value());
        if (!path) continue;
        EXPECT_NEAR(path->bounds().maxX(), *c.rightEdge, 1e-9);
        EXPECT_NEAR(path->bounds().minX(), 4, 1e-9);
        EXPECT_TRUE(path->contains({*c.rightEdge - 0.5, 10}));  // the tip is at mid-height
        if (*c.rightEdge > 10) {
            // Half a point before the right edge the path covers mid-height 10 but not 4.5, so the
            // end is not a straight vertical line.
            EXPECT_FALSE(path->contains({*c.rightEdge - 0.5, 4.5}));  // the tip narrows
        }
    }
    const gfx::Rect track = bar->trackPath().bounds();
    EXPECT_NEAR(track.minX(), 2, 1e-9);
    EXPECT_NEAR(track.minY(), 2, 1e-9);
    EXPECT_NEAR(track.maxX(), 98, 1e-9);
    EXPECT_NEAR(track.maxY(), 18, 1e-9);
}

TEST(OCProgressBar, TheRangeStartsAtTheMinimumAndAnEmptyRangeFillsNothing) {
    rltest::TempHome home;
    auto bar = OCProgress::create({0, 0, 100, 20});
    bar->setMinValue(10);
    bar->setMaxValue(20);
    bar->setCurrentValue(15);
    // (15 - 10) / (20 - 10) of 100 points is 50.
    EXPECT_EQ(bar->fillLength(), 50);  // half of the range, not 15 / 10 of the width
    bar->setCurrentValue(10);
    EXPECT_EQ(bar->fillLength(), std::nullopt);
    bar->setMaxValue(10);  // max = min: no division by zero
    bar->setCurrentValue(12);
    EXPECT_EQ(bar->fillLength(), std::nullopt);
    bar->setMaxValue(5);  // reversed
    EXPECT_EQ(bar->fillLength(), std::nullopt);
    // NaN compares false with everything, so a test such as max <= min does not catch it.
    bar->setMaxValue(std::nan(""));
    EXPECT_EQ(bar->fillLength(), std::nullopt);
    EXPECT_FALSE(ui::renderToImage(bar, 1).empty());  // the track still draws
}

TEST(OCProgressBar, SettersRedrawAndOddSizesDrawNothing) {
    rltest::TempHome home;
    auto bar = OCProgress::create({0, 0, 100, 20});
    auto before = bar->displayGeneration();
    bar->setLineColor(gfx::Color::red());
    bar->setProgressColor(gfx::Color::blue());
    bar->setProgressRemainingColor(gfx::Color::white());
    bar->setNewRect({5, 5, 200, 30});
    // Each of the four setters asks for one redraw, and setNewRect counts once although it changes
    // origin and size together.
    EXPECT_EQ(bar->displayGeneration(), before + 4);
    EXPECT_EQ(bar->frame(), gfx::Rect(5, 5, 200, 30));
    EXPECT_EQ(bar->backgroundColor(), gfx::Color::clear());
    for (gfx::Rect odd : {gfx::Rect(0, 0, 100, 6), gfx::Rect(0, 0, 0, 20), gfx::Rect(0, 0, 3, 3)}) {
        bar->setNewRect(odd);
        bar->setCurrentValue(0.5);
        EXPECT_EQ(bar->fillPath(), std::nullopt);
        ui::renderToImage(bar, 1);  // draws nothing, never crashes
    }
}

TEST(ThinProgressBar, ProgressStaysWithinZeroAndOne) {
    rltest::TempHome home;
    auto bar = RLProgressBar::create({0, 0, 100, 4});
    EXPECT_EQ(bar->progress(), 0);
    EXPECT_EQ(bar->barColor(), gfx::RGB(186, 212, 36));
    EXPECT_EQ(bar->backgroundColor(), gfx::Color::black().withAlpha(0.4));
    EXPECT_FALSE(bar->opaque);
    struct Case {
        // NaN compares false with both bounds, so where it ends depends on how the clamp is
        // written; it has to become 0.
        double given, stored;
    } cases[] = {{1.5, 1}, {-0.2, 0}, {0.25, 0.25}, {std::nan(""), 0}, {INFINITY, 1}};
    for (const auto& c : cases) {
        bar->setProgress(c.given);
        EXPECT_EQ(bar->progress(), c.stored) << c.given;
    }
    bar->setProgress(0.5);
    auto image = ui::renderToImage(bar, 1);
    // At 0.5 the bar ends at x 50, so x 10 lies inside it and x 80 outside. Green tells them
    // apart: 212 in the bar, next to none in the black background.
    EXPECT_EQ(image.pixel(10, 2).g, 212.0 / 255);  // the bar on the left half
    EXPECT_LT(image.pixel(80, 2).g, 0.1);  // the dark background beyond it
}

}  // namespace
