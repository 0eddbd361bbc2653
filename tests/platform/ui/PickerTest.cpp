// Pickers and date pickers: selection in code and by finger, clamping, bad answers.
#include "platform/ui/PickerView.h"

#include <gtest/gtest.h>

#include "platform/core/TimeZone.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "tests/support/TempHome.h"

using namespace ui;

namespace {

// One object plays both data source and delegate. The outer index of rows is the wheel and the
// inner one the row, so a test can change rows behind the picker's back and then reload it.
class Wheels : public PickerViewDataSource, public PickerViewDelegate {
public:
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> calls;
    int numberOfComponentsInPickerView(PickerView&) override { return int(rows.size()); }
    // A wheel outside rows gets a negative count instead of a read past the vector's end, so
    // callers must not take the answer for a size without checking it.
    int numberOfRowsInComponent(PickerView&, int c) override { return c < int(rows.size()) ? int(rows[c].size()) : -4; }
    // Neither index is checked: row and c must lie within the counts reported above, or this reads
    // out of bounds.
    std::optional<std::string> titleForRow(PickerView&, int row, int c) override { return rows[c][row]; }
    void didSelectRow(PickerView&, int row, int c) override {
        // Logged wheel first, the reverse of the argument order: "0:1" is row 1 of wheel 0.
        calls.push_back(std::to_string(c) + ":" + std::to_string(row));
    }
};

std::string shownTitle(PickerView& p, int row, int component) {
    auto label = std::dynamic_pointer_cast<Label>(p.viewForRow(row, component));
    return label ? label->text() : "<none>";
}

}  // namespace

TEST(PickerView, SelectingInCodeIsSilentAFingerTellsOnce) {
    rltest::TempHome home;
    auto wheels = std::make_shared<Wheels>();
    wheels->rows = {{"Beijing", "Shanghai", "Kyoto", "Paris"}, {"1", "2"}};
    auto picker = PickerView::create();
    picker->setDataSource(wheels);
    picker->setDelegate(wheels);
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    // The cases share one picker and run in order, each starting where the last one stopped. With
    // four cities, row 99 ends at 3 and row -5 at 0; the spin of wheel 7 expects row 0 only
    // because the case before it left the wheel there.
    struct Case {
        std::function<void(PickerView&)> act;
        int row0;
        std::vector<std::string> calls;
    } cases[] = {
        {[](PickerView& p) { p.selectRow(2, 0); }, 2, {}},
        {[](PickerView& p) { p.selectRow(99, 0); }, 3, {}},  // clamped
        {[](PickerView& p) { p.spinToRow(1, 0); }, 1, {"0:1"}},
        {[](PickerView& p) { p.spinToRow(-5, 0); }, 0, {"0:0"}},
        {[](PickerView& p) { p.spinToRow(1, 7); }, 0, {}},  // no such wheel
    };
    for (auto& c : cases) {
        wheels->calls.clear();
        c.act(*picker);
        EXPECT_EQ(picker->selectedRowInComponent(0), c.row0);
        EXPECT_EQ(wheels->calls, c.calls);
    }
    picker->selectRow(1, 0);
    picker->layoutIfNeeded();
    EXPECT_EQ(shownTitle(*picker, 1, 0), "Shanghai");
    EXPECT_EQ(picker->viewForRow(1, 0)->frame().midY(), PickerView::kHeight / 2) << "the selected row sits in the band";
    EXPECT_EQ(shownTitle(*picker, 2, 0), "Kyoto");
    EXPECT_EQ(picker->viewForRow(2, 0)->frame().y(), picker->viewForRow(1, 0)->frame().maxY());
    // A tap one row below the band turns that wheel by one.
    wheels->calls.clear();
    // The frame is copied before the tap, since turning the wheel moves its rows. Its middle
    // serves as a point in the picker.
    Rect kyoto = picker->viewForRow(2, 0)->frame();
    EXPECT_TRUE(sim::tap(picker, Point{kyoto.midX(), kyoto.midY()}));
    EXPECT_EQ(wheels->calls, std::vector<std::string>{"0:2"});
    EXPECT_LT(picker->rowSizeForComponent(0).width, 320);
    EXPECT_EQ(picker->rowSizeForComponent(0).height, PickerView::kRowHeight);
}

TEST(PickerView, ReloadKeepsSelectionsInRangeAndSurvivesBadCounts) {
    rltest::TempHome home;
    auto wheels = std::make_shared<Wheels>();
    wheels->rows = {{"a", "b", "c"}};
    auto picker = PickerView::create();
    picker->setDataSource(wheels);
    picker->setDelegate(wheels);
    picker->selectRow(2, 0);
    // Row 2 was selected and only row 0 is left, so the reload has to pull the selection back.
    wheels->rows = {{"a"}};
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    // One wheel with no rows, not zero wheels: its selection becomes -1, and a spin on it reports
    // false.
    wheels->rows = {{}};
    picker->reloadComponent(0);
    EXPECT_EQ(picker->selectedRowInComponent(0), -1);
    EXPECT_FALSE(picker->spinToRow(0, 0));
    picker->setDataSource(nullptr);
    picker->layoutIfNeeded();
    EXPECT_EQ(picker->numberOfComponents(), 0);
}

TEST(DatePicker, DatesAreClampedToTheBounds) {
    rltest::TempHome home;
    // The zone decides which day the wheels show: 1705680000 is midnight on January 20 in Shanghai
    // but still January 19 in UTC.
    auto zone = core::TimeZone::timeZoneWithName("Asia/Shanghai");
    ASSERT_TRUE(zone);
    auto picker = DatePicker::create();
    picker->setTimeZone(zone);
    // The locale fixes the month names and the wheel order of month, day, year, which makes
    // component 1 the day wheel in the spins below.
    picker->setLocale(core::Locale("en_US"));
    picker->setDatePickerMode(DatePickerMode::Date);
    core::Date jan10(1704816000);  // 2024-01-10 00:00 Shanghai
    core::Date jan20(1705680000);
    int changes = 0;
    picker->addAction([&](const std::shared_ptr<Control>&, const Event*) { ++changes; }, ControlEventValueChanged);
    picker->setMinimumDate(jan10);
    picker->setMaximumDate(jan20);
    // Order matters here too: the NAN case expects 1705680000 because the case before it was
    // clamped to the maximum and NAN leaves that date alone.
    struct Case {
        double set;
        double expect;
    } cases[] = {
        {1705000000, 1705000000},  // inside
        {1600000000, 1704816000},  // before the minimum
        {1800000000, 1705680000},  // after the maximum
        {NAN, 1705680000},  // not a date: unchanged
    };
    for (auto& c : cases) {
        picker->setDate(core::Date(c.set));
        EXPECT_EQ(picker->date().timeIntervalSince1970(), c.expect) << c.set;
    }
    EXPECT_EQ(changes, 0) << "setting in code sends nothing";
    EXPECT_EQ(picker->selectedTexts(), (std::vector<std::string>{"January", "20", "2024"}));
    // A finger turns the day wheel: one step back, then far past the minimum.
    EXPECT_TRUE(picker->spinComponent(1, -1));
    EXPECT_EQ(picker->selectedTexts()[1], "19");
    // Thirty steps back from the 19th overshoots the minimum. The date stops at January 10, and
    // since it did move, this counts as the second change.
    EXPECT_TRUE(picker->spinComponent(1, -30));
    EXPECT_EQ(picker->date().timeIntervalSince1970(), jan10.timeIntervalSince1970());
    EXPECT_FALSE(picker->spinComponent(1, -1)) << "already at the minimum: no change, no event";
    EXPECT_EQ(changes, 2);
    // A bound set past the date moves the date.
    picker->setMinimumDate(core::Date(1705300000));
    // The date stood at January 10, and the new minimum is 14:26:40 on January 15 in Shanghai, so
    // the date is carried up to it.
    EXPECT_EQ(picker->date().timeIntervalSince1970(), 1705300000);
    picker->setDatePickerMode(DatePickerMode::Time);
    EXPECT_EQ(picker->numberOfComponents(), 2);
    // Seven does not divide sixty, and the interval reads back as 1.
    picker->setMinuteInterval(7);
    EXPECT_EQ(picker->minuteInterval(), 1);
    picker->setDatePickerMode(DatePickerMode::CountDownTimer);
    picker->setCountDownDuration(-5);
    EXPECT_EQ(picker->countDownDuration(), 0);
    // 3725 is 3600 + 2 * 60 + 5: one hour and two minutes on the wheels, with the last five
    // seconds not shown.
    picker->setCountDownDuration(3725);
    EXPECT_EQ(picker->selectedTexts(), (std::vector<std::string>{"1 hours", "2 min"}));
}
