#pragma once
// The tablet's date pickers.
//
// RLPadDatePickerViewController (320 x 250 popover content): five endless
// wheels (year 2000-2098, month, day 1-31, hour, minute) in the device's
// time zone, or in `timeZone` when set (a waypoint's own zone, so the wheels
// show the time its row shows). Every turn reads the wheels; a day the month does not have
// (30 February, 31 April) shows SHOW_TIME_ERROR and makes the picker
// invalid. When it goes away valid, finishBlock gets the chosen date (0
// seconds); untouched, the date it was opened with. Dates outside 2000-2098
// start the year wheel at the nearest end.
//
// RLPadDatePickerScrollerView: one wheel. Seven rows of a fifth of its
// height are laid out around `currentPage` (the value in the top visible
// row); the selected value is two rows below it, in the middle band.
// Scrolling past a row moves `currentPage` by one, wrapping at both ends.
//
// RLPadTripDatePickerViewController: the platform's date picker showing a
// waypoint's date in the waypoint's own zone; actionBlock hears every
// change, finishBlock the last value when it goes away.
//
// Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

class OstraWaypoint;
namespace ui {
class DatePicker;
class Label;
}
class RLPadDatePickerScrollerView;

class RLPadDatePickerScrollerViewDatasource {
public:
    virtual ~RLPadDatePickerScrollerViewDatasource() = default;
    virtual int numberOfPages(RLPadDatePickerScrollerView& wheel) = 0;
    virtual std::shared_ptr<ui::View> pageAtIndex(int index, RLPadDatePickerScrollerView& wheel) = 0;
};

class RLPadDatePickerScrollerViewDelegate {
public:
    virtual ~RLPadDatePickerScrollerViewDelegate() = default;
    virtual void scrollviewDidChangeNumber() {}
};

class RLPadDatePickerScrollerView : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr int kRows = 7;
    explicit RLPadDatePickerScrollerView(const ui::Rect& frame) : ui::View(frame) {}
    static std::shared_ptr<RLPadDatePickerScrollerView> create(const ui::Rect& frame);
    std::string className() const override { return "RLPadDatePickerScrollerView"; }

    std::shared_ptr<ui::ScrollView> scrollView;
    int totalPages = 0;
    int currentPage = 0;
    std::vector<std::shared_ptr<ui::View>> curViews;
    std::weak_ptr<RLPadDatePickerScrollerViewDatasource> datasource;
    std::weak_ptr<RLPadDatePickerScrollerViewDelegate> delegate;

    void setCurrentSelectPage(int page) { currentPage = page; }
    void setDataource(const std::weak_ptr<RLPadDatePickerScrollerViewDatasource>& source);
    void reloadData();
    void loadData();
    void getDisplayImagesWithCurpage(int page);
    int validPageValue(int index) const;
    double rowHeight() const { return bounds().height() / 5; }
    // The row in the selection band (row 3 of the strip).
    std::shared_ptr<ui::View> selectedRow() const;
    // Styles the five visible rows (1 to 5 of the strip).
    void setAfterScrollShowView();

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

private:
    void settle();
};

class RLPadDatePickerViewController : public ui::ViewController,
                                      public RLPadDatePickerScrollerViewDatasource,
                                      public RLPadDatePickerScrollerViewDelegate {
public:
    static constexpr const char* kClassName = "RLPadDatePickerViewController";
    static constexpr int kFirstYear = 2000;
    static constexpr int kYears = 99;
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 250;
    std::string className() const override { return kClassName; }

    std::optional<core::Date> date;
    std::optional<core::TimeZone> timeZone;
    std::function<void(core::Date)> finishBlock;
    std::shared_ptr<ui::View> timeBroadcastView;
    std::shared_ptr<RLPadDatePickerScrollerView> yearScrollView, monthScrollView, dayScrollView, hourScrollView,
        minuteScrollView;
    std::shared_ptr<ui::Label> selectTimeIsNotLegalLabel;
    bool vaild = true;

    void setDate(std::optional<core::Date> value) { date = value; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void setTimeBroadcastView();
    // Part 0..5 of `date` (year, month, day, hour, minute, second) in
    // timeZone (the device's without one); other parts 0.
    int setNowTimeShow(int part) const;
    // The first visible index of each wheel for a value.
    static int firstVisibleIndex(const RLPadDatePickerScrollerView* wheel, int value, const RLPadDatePickerViewController& picker);
    static int firstYearIndex(int year);
    static int firstMonthIndex(int month);
    static int firstDayIndex(int day);
    static int firstHourIndex(int hour);
    static int firstMinuteIndex(int minute);
    // Whether that month of that year has the day.
    static bool vaildDate(int year, int month, int day);
    static int daysInMonth(int year, int month);

    int numberOfPages(RLPadDatePickerScrollerView& wheel) override;
    std::shared_ptr<ui::View> pageAtIndex(int index, RLPadDatePickerScrollerView& wheel) override;
    void scrollviewDidChangeNumber() override;
};

class RLPadTripDatePickerViewController : public ui::ViewController {
public:
    static constexpr const char* kClassName = "RLPadTripDatePickerViewController";
    std::string className() const override { return kClassName; }

    std::shared_ptr<OstraWaypoint> waypoint;
    std::function<void(core::Date)> actionBlock;
    std::function<void(core::Date)> finishBlock;
    std::weak_ptr<ui::DatePicker> datePicker;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void onDatePicker();
};
