// The tablet's date pickers: the five endless wheels and the system picker.
#include <memory>
#include <optional>
#include <string>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/NSString+DateFormat.h"
#include "app/model/OstraWaypoint.h"
#include "app/pad/RLPadDatePickerViewController.h"
#include "platform/core/Bundle.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "tests/app/pad/PadTestSupport.h"

namespace {

// The text has to match the pattern, because the parsed date is dereferenced directly.
core::Date localDate(const char* text) { return *DateFormat::dateWithDateFormat(text, "yyyy-MM-dd HH:mm:ss"); }

std::string localText(core::Date date) { return DateFormat::stringWithDateFormat(date, "yyyy-MM-dd HH:mm:ss"); }

// Each open() replaces `picker` but leaves `result` alone, so a test that closes a picker twice
// has to reset `result` in between to tell the second answer from the first.
class DatePickerTest : public padtest::PadTest {
protected:
    std::shared_ptr<RLPadDatePickerViewController> open(std::optional<core::Date> date) {
        picker = std::make_shared<RLPadDatePickerViewController>();
        picker->setDate(date);
        picker->finishBlock = [this](core::Date chosen) { result = chosen; };
        // Asking for the view makes the controller load it, which the wheels need before a test
        // can read or turn them.
        picker->view();
        return picker;
    }
    // Turns a wheel by `rows` (positive: later values into the band).
    static void turn(RLPadDatePickerScrollerView& wheel, int rows) {
        // One finished drag moves the wheel by one row, so a turn of several rows repeats the
        // drag. An offset just past two row heights steps forward and offset 0 steps back; the
        // drag end is reported by hand, without deceleration.
        for (int i = 0; i < std::abs(rows); ++i) {
            const double h = wheel.rowHeight();
            wheel.scrollView->setContentOffset({0, rows > 0 ? 2 * h + 1 : 0});
            wheel.scrollViewDidEndDragging(*wheel.scrollView, false);
        }
    }
    // Gives an empty string when the selected row is no label, so a comparison fails with readable
    // text instead of a null access.
    static std::string selectedText(const std::shared_ptr<RLPadDatePickerScrollerView>& wheel) {
        auto label = std::dynamic_pointer_cast<ui::Label>(wheel->selectedRow());
        return label ? label->text() : std::string();
    }
    std::shared_ptr<RLPadDatePickerViewController> picker;
    std::optional<core::Date> result;
};

TEST_F(DatePickerTest, WheelsStartAroundTheOpeningDate) {
    open(localDate("2014-01-03 09:05:00"));
    // currentPage is the index of the top visible row, two above the selected one, and it wraps.
    // 2014 is index 14 of the years, so 14 - 2 = 12; January is index 0 of 12, so 0 - 2 wraps to
    // 10; day 3 is index 2, which gives 0.
    EXPECT_EQ(picker->yearScrollView->currentPage, 12);
    EXPECT_EQ(picker->monthScrollView->currentPage, 10);
    EXPECT_EQ(picker->dayScrollView->currentPage, 0);
    EXPECT_EQ(picker->hourScrollView->currentPage, 7);
    EXPECT_EQ(picker->minuteScrollView->currentPage, 3);
    EXPECT_EQ(selectedText(picker->yearScrollView), "2014" + core::localized("SHOW_TIME_YEAR"));
    EXPECT_EQ(selectedText(picker->monthScrollView), "1" + core::localized("SHOW_TIME_MONTH"));
    EXPECT_EQ(selectedText(picker->dayScrollView), "3" + core::localized("SHOW_TIME_DAY"));
    EXPECT_EQ(selectedText(picker->hourScrollView), "09  :");
    EXPECT_EQ(selectedText(picker->minuteScrollView), "05");
    // November and December above January.
    auto above = std::dynamic_pointer_cast<ui::Label>(picker->monthScrollView->curViews[1]);
    // The row at position 1 shows November, index 10, which is also currentPage: the visible rows
    // begin at position 1 of curViews, not at 0.
    EXPECT_EQ(above->text(), "11" + core::localized("SHOW_TIME_MONTH"));
    EXPECT_EQ(picker->view()->frame().size, (ui::Size{320, 250}));
}

TEST_F(DatePickerTest, FirstVisibleIndicesWrapAndYearsAreClamped) {
    struct Case {
        const char* name;
        int value;
        int (*first)(int);
        int expected;
    };
    // The expected values follow from (index - 2) modulo the wheel's length. There are 99 years,
    // 2000 to 2098, so 2001 gives 1 - 2 = -1, which wraps to 98, and 1995 is first clamped to
    // index 0 and gives 97. Day 1 on a wheel of 31 gives 29, hour 0 gives 22.
    const Case cases[] = {
        {"year 2014", 2014, &RLPadDatePickerViewController::firstYearIndex, 12},
        {"year 2001 wraps", 2001, &RLPadDatePickerViewController::firstYearIndex, 98},
        {"year 1995 clamps to 2000", 1995, &RLPadDatePickerViewController::firstYearIndex, 97},
        {"year 2150 clamps to 2098", 2150, &RLPadDatePickerViewController::firstYearIndex, 96},
        {"month 2", 2, &RLPadDatePickerViewController::firstMonthIndex, 11},
        {"day 1", 1, &RLPadDatePickerViewController::firstDayIndex, 29},
        {"hour 0", 0, &RLPadDatePickerViewController::firstHourIndex, 22},
        {"minute 59", 59, &RLPadDatePickerViewController::firstMinuteIndex, 57},
    };
    for (const auto& c : cases) EXPECT_EQ(c.first(c.value), c.expected) << c.name;

    // An opening date before 2000 shows 2000, never a year the wheel lacks.
    open(localDate("1998-06-10 12:00:00"));
    EXPECT_EQ(selectedText(picker->yearScrollView), "2000" + core::localized("SHOW_TIME_YEAR"));
    // Called directly to make the picker rebuild its date from the wheels, which proves that the
    // clamped year reaches the date as well as the label.
    picker->scrollviewDidChangeNumber();
    EXPECT_EQ(localText(*picker->date).substr(0, 4), "2000");
}

TEST_F(DatePickerTest, MinutesWrapBothWays) {
    open(localDate("2014-01-03 09:59:00"));
    // Only the minute label is checked: 59 steps to 00 and back to 59.
    turn(*picker->minuteScrollView, 1);
    EXPECT_EQ(selectedText(picker->minuteScrollView), "00");
    turn(*picker->minuteScrollView, -1);
    EXPECT_EQ(selectedText(picker->minuteScrollView), "59");
    // The year wheel wraps from 2098 to 2000.
    open(localDate("2098-03-01 10:00:00"));
    turn(*picker->yearScrollView, 1);
    EXPECT_EQ(selectedText(picker->yearScrollView), "2000" + core::localized("SHOW_TIME_YEAR"));
}

TEST_F(DatePickerTest, OnlyExistingDaysAreValid) {
    struct Case {
        int year, month, day;
        bool valid;
    };
    // The century years matter here: 2000 divides by 400 and is a leap year, 2100 does not and has
    // no 29 February.
    const Case cases[] = {{2016, 2, 29, true}, {2015, 2, 29, false}, {2000, 2, 29, true}, {2100, 2, 29, false},
                          {2014, 4, 31, false}, {2014, 3, 31, true},  {2014, 12, 31, true}, {2014, 2, 30, false}};
    for (const auto& c : cases)
        EXPECT_EQ(RLPadDatePickerViewController::vaildDate(c.year, c.month, c.day), c.valid)
            << c.year << "-" << c.month << "-" << c.day;
}

TEST_F(DatePickerTest, AnImpossibleDayShowsTheErrorAndReturnsNothing) {
    open(localDate("2015-02-27 08:30:00"));
    // The wheel offers 31 days whatever the month is, so two steps from the 27th pass the 28th and
    // land on a day that 2015 does not have.
    turn(*picker->dayScrollView, 2);  // 29 February 2015
    EXPECT_FALSE(picker->vaild);
    EXPECT_FALSE(picker->date);
    EXPECT_EQ(picker->selectTimeIsNotLegalLabel->text(), core::localized("SHOW_TIME_ERROR"));
    // Closing is what runs finishBlock, so the missing result shows that an invalid choice is held
    // back.
    picker->viewWillDisappear(false);
    EXPECT_FALSE(result) << "no block while invalid";

    turn(*picker->dayScrollView, -1);  // back to the 28th
    EXPECT_TRUE(picker->vaild);
    EXPECT_EQ(picker->selectTimeIsNotLegalLabel->text(), "");
    picker->viewWillDisappear(false);
    ASSERT_TRUE(result);
    EXPECT_EQ(localText(*result), "2015-02-28 08:30:00");
}

TEST_F(DatePickerTest, ChosenTimesHaveNoSecondsAndAnUntouchedPickerReturnsItsDate) {
    // The 41 seconds tell the two cases apart: an untouched picker gives them back, while one turn
    // of the hour wheel rebuilds the date from hour and minute and yields 10:05:00.
    const core::Date opened = localDate("2014-01-03 09:05:41");
    open(opened);
    picker->viewWillDisappear(false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->timeIntervalSince1970(), opened.timeIntervalSince1970()) << "untouched";
    result.reset();
    turn(*picker->hourScrollView, 1);
    picker->viewWillDisappear(false);
    ASSERT_TRUE(result);
    EXPECT_EQ(localText(*result), "2014-01-03 10:05:00");
    // Opened without a date: now.
    open(std::nullopt);
    // Five seconds of slack cover the time between opening the picker and reading the clock here.
    ASSERT_TRUE(picker->date);
    EXPECT_LT(std::abs(picker->date->timeIntervalSince1970() - core::Date::now().timeIntervalSince1970()), 5);
}

TEST_F(DatePickerTest, TheRunnerHandsTheDateInSeconds) {
    pad::registerPadClasses();
    auto made = ui::ClassRegistry::shared().make<ui::ViewController>(RLPadDatePickerViewController::kClassName);
    auto shown = std::dynamic_pointer_cast<RLPadDatePickerViewController>(made);
    ASSERT_TRUE(shown);
    // The date goes in by key as an unsigned integer and has to arrive as a core::Date, so this
    // covers the conversion as well as the class lookup by name.
    ASSERT_TRUE(ui::ClassRegistry::shared().setValueForKey(made, "date", ui::Value(static_cast<uint64_t>(1388711100))).ok());
    ASSERT_TRUE(shown->date);
    EXPECT_EQ(shown->date->timeIntervalSince1970(), 1388711100);
}

TEST_F(DatePickerTest, TheSystemPickerShowsTheWaypointsZoneAndReports) {
    auto waypoint = std::make_shared<OstraWaypoint>();
    // In UTC this is 2014-01-03 01:05, which Tokyo shows as 10:05; the zone changes what is
    // displayed, not the instant compared below.
    waypoint->date = core::Date(1388711100);
    waypoint->timezone = core::TimeZone::timeZoneWithName("Asia/Tokyo");
    auto system = std::make_shared<RLPadTripDatePickerViewController>();
    system->waypoint = waypoint;
    std::vector<core::Date> changes;
    std::optional<core::Date> finished;
    system->actionBlock = [&](core::Date d) { changes.push_back(d); };
    system->finishBlock = [&](core::Date d) { finished = d; };
    system->view();
    auto control = system->datePicker.lock();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->date().timeIntervalSince1970(), 1388711100);
    ASSERT_TRUE(control->timeZone());
    EXPECT_EQ(control->timeZone()->name(), "Asia/Tokyo");
    // One hour later. Setting the date in code is followed by an explicit value-changed event, and
    // the exact count of one shows that a single report reaches actionBlock.
    control->setDate(core::Date(1388714700));
    control->sendActionsForControlEvents(ui::ControlEventValueChanged);
    ASSERT_EQ(changes.size(), 1u);
    system->viewWillDisappear(false);
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->timeIntervalSince1970(), 1388714700);
}

}  // namespace
