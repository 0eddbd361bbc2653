#pragma once
// A date picker: wheels for the parts of a date, a time or both (or a
// count-down duration), in a time zone and locale.
//
// The date is kept within the minimum and maximum dates: a date set
// outside them is clamped, and setting a bound moves the date inside it.
// Setting the date in code sends no event; a finger turning a wheel
// (spinComponent, spinToDate, or a tap above or below the band) lands on a
// date within the bounds and sends ValueChanged once when the date changed.
//
// Wheels by mode: Date: month, day, year; Time: hour, minute;
// DateAndTime: day, hour, minute; CountDownTimer: hours, minutes.
//
// Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/Control.h"

namespace ui {

class Label;

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

class DatePicker : public Control {
public:
    static constexpr double kHeight = 216;

    DatePicker();
    explicit DatePicker(const Rect& frame);
    static std::shared_ptr<DatePicker> create(const Rect& frame = {0, 0, 320, kHeight}) {
        return std::make_shared<DatePicker>(frame);
    }
    std::string className() const override { return "DatePicker"; }

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode mode);
    core::Date date() const { return date_; }
    void setDate(core::Date date, bool animated = false);
    std::optional<core::Date> minimumDate() const { return minimum_; }
    void setMinimumDate(std::optional<core::Date> date);
    std::optional<core::Date> maximumDate() const { return maximum_; }
    void setMaximumDate(std::optional<core::Date> date);
    // nullopt: the default zone / the current locale.
    std::optional<core::TimeZone> timeZone() const { return timeZone_; }
    void setTimeZone(std::optional<core::TimeZone> zone);
    std::optional<core::Locale> locale() const { return locale_; }
    void setLocale(std::optional<core::Locale> locale);
    // Minutes between the minute wheel's rows: 1 unless a divisor of 60 up to 30.
    int minuteInterval() const { return minuteInterval_; }
    void setMinuteInterval(int minutes);
    // Seconds, in whole minutes from 0 to 23:59.
    double countDownDuration() const { return countDown_; }
    void setCountDownDuration(double seconds);

    // ---- A finger on the wheels (tests, the runner) ----
    int numberOfComponents() const;
    // Turns one wheel by `steps` rows (negative: up). Returns whether the date changed.
    bool spinComponent(int component, int steps);
    // Turns the wheels until they show `date` (within the bounds).
    bool spinToDate(core::Date date);
    // The texts in the band, one per wheel.
    std::vector<std::string> selectedTexts() const;

    Size sizeThatFits(Size size) const override { return {size.width > 0 ? size.width : 320, kHeight}; }
    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event* event) override;

private:
    struct Wheel {
        const char* pattern;
        unsigned unit;
        int step;  // units per row
    };
    std::vector<Wheel> wheels() const;
    core::Date clamped(core::Date date) const;
    std::optional<core::Date> stepped(const Wheel& wheel, int rows, core::Date from) const;
    std::string text(const Wheel& wheel, core::Date date) const;
    bool land(core::Date date);

    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    core::Date date_;
    std::optional<core::Date> minimum_, maximum_;
    std::optional<core::TimeZone> timeZone_;
    std::optional<core::Locale> locale_;
    int minuteInterval_ = 1;
    double countDown_ = 0;
    std::vector<std::vector<std::shared_ptr<Label>>> labels_;  // per wheel, rows -2..2
};

}  // namespace ui
