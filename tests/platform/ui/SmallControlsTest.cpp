/*
 * Exercises the small controls one at a time: switch, slider, segmented control, page control,
 * activity indicator and progress view. Touches are simulated with helpers, and a counter attached
 * to value-changed events shows whether a change was announced. The common rule is that a user's
 * touch sends the event while a value set in code does not. The rest checks how out-of-range and
 * NaN values are handled.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "tests/platform/ui/UiTestHelpers.h"
#include "tests/support/TempHome.h"

using namespace ui;
using namespace uitest;

namespace {

class SmallControls : public ::testing::Test {
protected:
    rltest::TempHome home;
    int changes = 0;
    void count(const std::shared_ptr<Control>& c) {
        c->addAction([this](const std::shared_ptr<Control>&, const Event*) { ++changes; }, ControlEventValueChanged);
    }
};

}  // namespace

TEST_F(SmallControls, SwitchTogglesOnTapButNotInCode) {
    auto sw = Switch::create({10, 10, 200, 200});
    // The requested 200 by 200 is ignored: a switch keeps its origin but has a fixed size.
    EXPECT_EQ(sw->frame(), Rect(10, 10, 51, 31));
    count(sw);
    sw->setOn(true, true);
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(changes, 0);
    sw->simulateTap();
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(changes, 1);
    down(sw, {10, 10});
    up(sw, {400, 10});  // lifted far away: no toggle
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(changes, 1);
}

TEST_F(SmallControls, SliderFollowsTheFinger) {
    auto slider = Slider::create({0, 0, 228, 31});  // track from 14 to 214
    slider->setMinimumValue(0);
    slider->setMaximumValue(100);
    count(slider);
    // The track is 200 long and starts at 14, so (114 - 14) / 200 of the range gives 50; at 164
    // the same sum gives 75.
    down(slider, {114, 15});
    EXPECT_DOUBLE_EQ(slider->value(), 50);
    move(slider, {164, 15});
    EXPECT_DOUBLE_EQ(slider->value(), 75);
    move(slider, {1000, 15});  // beyond the end: the maximum
    up(slider, {1000, 15});
    EXPECT_DOUBLE_EQ(slider->value(), 100);
    // One for the touch down and one for each of the two moves. The lift changes nothing and adds
    // no event.
    EXPECT_EQ(changes, 3);  // continuous: each move that changed it

    // Without continuous events the value is announced once, on the lift: (64 - 14) / 200 gives
    // 25.
    slider->continuous = false;
    changes = 0;
    down(slider, {14, 15});
    move(slider, {64, 15});
    EXPECT_EQ(changes, 0);
    up(slider, {64, 15});
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(slider->value(), 25);

    slider->setValue(500);
    EXPECT_DOUBLE_EQ(slider->value(), 100);
    // NaN is not stored; the value still reads 100.
    slider->setValue(std::nan(""));
    EXPECT_DOUBLE_EQ(slider->value(), 100);
    // Narrowing the range pulls the current value in with it.
    slider->setMaximumValue(10);
    EXPECT_DOUBLE_EQ(slider->value(), 10);
    // A minimum above the maximum raises the maximum to match, and the value follows: all three
    // end at 20.
    slider->setMinimumValue(20);  // the range never inverts
    EXPECT_DOUBLE_EQ(slider->maximumValue(), 20);
    EXPECT_DOUBLE_EQ(slider->value(), 20);
}

TEST_F(SmallControls, SegmentedControlSelectsByTouch) {
    auto seg = SegmentedControl::withTitles({"Trips", "Places", "People"});
    seg->setFrame({0, 0, 300, 29});
    count(seg);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    // Three equal segments of 100, so 150 falls in the middle one.
    tapAt(seg, {150, 10});
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    EXPECT_EQ(changes, 1);
    tapAt(seg, {150, 10});  // the same again: no change
    EXPECT_EQ(changes, 1);
    seg->setEnabled(false, 2);
    // Lands on the disabled last segment, so the selection stays where it was.
    tapAt(seg, {250, 10});
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    seg->setSelectedSegmentIndex(0);  // in code: no event
    EXPECT_EQ(changes, 1);
    // An index past the end clears the selection rather than being clamped.
    seg->setSelectedSegmentIndex(7);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);

    // The first segment takes a fixed 200; the other two share the remaining 100, 50 each, so the
    // second runs from 200 to 250.
    seg->setWidth(200, 0);
    EXPECT_EQ(seg->rectForSegment(1), Rect(200, 0, 50, 29));
    EXPECT_EQ(seg->segmentAtPoint({210, 5}), 1);
    seg->insertSegmentWithTitle("New", 0);
    EXPECT_EQ(seg->numberOfSegments(), 4);
    EXPECT_EQ(seg->titleForSegmentAtIndex(0), std::optional<std::string>("New"));
    seg->setSelectedSegmentIndex(2);
    // Removing a segment before the selected one shifts the index from 2 to 1, so the same segment
    // stays selected.
    seg->removeSegmentAtIndex(0);
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);  // follows its segment
    seg->removeSegmentAtIndex(42);
    EXPECT_EQ(seg->titleForSegmentAtIndex(42), std::nullopt);

    seg->momentary = true;
    changes = 0;
    tapAt(seg, {10, 10});
    // A momentary control still announces the tap but keeps no selection afterwards.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
}

TEST_F(SmallControls, PageControlStepsOnePageAndClamps) {
    auto pc = PageControl::create({0, 0, 200, 37});
    pc->setNumberOfPages(3);
    count(pc);
    // The side of the middle decides the direction: 150 of 200 steps forward, 10 steps back.
    tapAt(pc, {150, 10});
    EXPECT_EQ(pc->currentPage(), 1);
    tapAt(pc, {150, 10});
    tapAt(pc, {150, 10});  // already on the last page
    EXPECT_EQ(pc->currentPage(), 2);
    // Three taps but two events, because the tap on the last page changed nothing.
    EXPECT_EQ(changes, 2);
    tapAt(pc, {10, 10});
    EXPECT_EQ(pc->currentPage(), 1);
    pc->setCurrentPage(-4);
    EXPECT_EQ(pc->currentPage(), 0);
    pc->setNumberOfPages(-1);
    EXPECT_EQ(pc->numberOfPages(), 0);
    EXPECT_EQ(PageControl::sizeForNumberOfPages(3), Size(39, 37));
    pc->setNumberOfPages(5);
    // The dots keep showing page 0 after the current page becomes 3, until
    // updateCurrentPageDisplay is called.
    pc->defersCurrentPageDisplay = true;
    pc->setCurrentPage(3);
    EXPECT_EQ(pc->displayedPage(), 0);
    pc->updateCurrentPageDisplay();
    EXPECT_EQ(pc->displayedPage(), 3);
}

TEST_F(SmallControls, ActivityIndicatorHidesWhenStopped) {
    auto large = ActivityIndicator::withStyle(ActivityIndicatorStyle::WhiteLarge);
    EXPECT_EQ(large->frame().size, Size(37, 37));
    // Hidden from the start, since a new indicator is not animating.
    EXPECT_TRUE(large->isHidden());
    large->startAnimating();
    EXPECT_FALSE(large->isHidden());
    EXPECT_TRUE(large->isAnimating());
    large->stopAnimating();
    EXPECT_TRUE(large->isHidden());
    large->setHidesWhenStopped(false);
    // Shown by hand, because the earlier stop left it hidden. The next stop must then leave it
    // visible.
    large->setHidden(false);
    large->stopAnimating();
    EXPECT_FALSE(large->isHidden());
    EXPECT_EQ(ActivityIndicator::withStyle(ActivityIndicatorStyle::Gray)->frame().size, Size(20, 20));
}

TEST_F(SmallControls, ProgressIsClamped) {
    auto p = ProgressView::withStyle();
    p->setProgress(0.4);
    EXPECT_DOUBLE_EQ(p->progress(), 0.4);
    p->setProgress(7);
    EXPECT_DOUBLE_EQ(p->progress(), 1);
    p->setProgress(-1);
    EXPECT_DOUBLE_EQ(p->progress(), 0);
    // NaN does not get through the clamp; the progress still reads 0.
    p->setProgress(std::nan(""));
    EXPECT_DOUBLE_EQ(p->progress(), 0);
}
