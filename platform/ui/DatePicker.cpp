/*
 * Shows a date, or a count-down duration, as columns of text rows around a middle band, and turns
 * taps into steps of one column. The setters store a value and ask for layout; layoutSubviews then
 * rebuilds the rows from wheels, stepped and text. A tap goes from touchesEnded through
 * spinComponent and stepped to land, which limits the result, stores it and sends ValueChanged.
 * The count-down duration passes through the same helpers as a date that many seconds after 1970.
 */
#include "platform/ui/DatePicker.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Calendar.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {
constexpr int kDateRowsAround = 2;
constexpr double kRowHeight = 32;
}  // namespace

DatePicker::DatePicker() : DatePicker(Rect{0, 0, 320, kHeight}) {}

DatePicker::DatePicker(const Rect& frame) : Control(frame), date_(core::Date::now()) {
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
}

void DatePicker::setDatePickerMode(DatePickerMode mode) {
    mode_ = mode;
    setNeedsLayout();
}

core::Date DatePicker::clamped(core::Date d) const {
    double s = d.timeIntervalSince1970();
    // NaN or infinity falls back to the current date; a NaN would slip through both comparisons
    // below.
    if (!std::isfinite(s)) s = date_.timeIntervalSince1970();
    if (minimum_ && s < minimum_->timeIntervalSince1970()) s = minimum_->timeIntervalSince1970();
    // The maximum is applied last, so it wins if the minimum lies after it.
    if (maximum_ && s > maximum_->timeIntervalSince1970()) s = maximum_->timeIntervalSince1970();
    return core::Date(s);
}

void DatePicker::setDate(core::Date date, bool) {
    date_ = clamped(date);
    setNeedsLayout();
}

void DatePicker::setMinimumDate(std::optional<core::Date> date) {
    if (date && !std::isfinite(date->timeIntervalSince1970())) date.reset();
    minimum_ = date;
    date_ = clamped(date_);
    setNeedsLayout();
}

void DatePicker::setMaximumDate(std::optional<core::Date> date) {
    if (date && !std::isfinite(date->timeIntervalSince1970())) date.reset();
    maximum_ = date;
    date_ = clamped(date_);
    setNeedsLayout();
}

void DatePicker::setTimeZone(std::optional<core::TimeZone> zone) {
    timeZone_ = std::move(zone);
    setNeedsLayout();
}

void DatePicker::setLocale(std::optional<core::Locale> locale) {
    locale_ = std::move(locale);
    setNeedsLayout();
}

void DatePicker::setMinuteInterval(int minutes) {
    // The test for 1 or more comes first, so zero never reaches the modulo. 15 is kept, while 7
    // (not a divisor of 60) and 60 (above 30) become 1.
    minuteInterval_ = minutes >= 1 && minutes <= 30 && 60 % minutes == 0 ? minutes : 1;
    setNeedsLayout();
}

void DatePicker::setCountDownDuration(double seconds) {
    if (!std::isfinite(seconds)) seconds = 0;
    // Rounds down to whole minutes, then limits to 23:59: 125 becomes 120 and 86400 becomes 86340.
    countDown_ = std::clamp(std::floor(seconds / 60) * 60, 0.0, 23 * 3600 + 59 * 60.0);
    setNeedsLayout();
}

// The order here sets the component numbers used by spinComponent and touches, and the order of
// selectedTexts.
std::vector<DatePicker::Wheel> DatePicker::wheels() const {
    using namespace core;
    switch (mode_) {
    case DatePickerMode::Date:
        return {{"MMMM", CalendarUnitMonth, 1}, {"d", CalendarUnitDay, 1}, {"yyyy", CalendarUnitYear, 1}};
    case DatePickerMode::Time:
        return {{"HH", CalendarUnitHour, 1}, {"mm", CalendarUnitMinute, minuteInterval_}};
    case DatePickerMode::DateAndTime:
        return {{"EEE MMM d", CalendarUnitDay, 1},
                {"HH", CalendarUnitHour, 1},
                {"mm", CalendarUnitMinute, minuteInterval_}};
    case DatePickerMode::CountDownTimer:
        return {{"H' hours'", CalendarUnitHour, 1}, {"m' min'", CalendarUnitMinute, minuteInterval_}};
    }
    return {};
}

int DatePicker::numberOfComponents() const { return int(wheels().size()); }

std::optional<core::Date> DatePicker::stepped(const Wheel& w, int rows, core::Date from) const {
    core::Calendar calendar;
    calendar.setTimeZone(timeZone_);
    core::DateComponents amount;
    // With an interval of 15, two rows on the minute wheel make 30 minutes; negative rows go back.
    int n = rows * w.step;
    switch (w.unit) {
    case core::CalendarUnitMonth:
        amount.month = n;
        break;
    case core::CalendarUnitYear:
        amount.year = n;
        break;
    case core::CalendarUnitDay:
        amount.day = n;
        break;
    case core::CalendarUnitHour:
        amount.hour = n;
        break;
    default:
        amount.minute = n;
        break;
    }
    return calendar.dateByAddingComponents(amount, from);
}

std::string DatePicker::text(const Wheel& w, core::Date d) const {
    core::DateFormatter f(w.pattern);
    if (mode_ == DatePickerMode::CountDownTimer) {
        // The duration is counted from 1970 in UTC, so another zone would add its offset to the
        // hours: 5400 must read as 1 hour and 30 minutes.
        f.setTimeZone(core::TimeZone::utc());
    } else {
        f.setTimeZone(timeZone_);
    }
    f.setLocale(locale_);
    return f.stringFromDate(d);
}

bool DatePicker::land(core::Date d) {
    if (mode_ == DatePickerMode::CountDownTimer) {
        double before = countDown_;
        // Turning past the end wraps: 90000 seconds (25 hours) lands on 3600. Below zero it stops
        // at 0.
        setCountDownDuration(std::fmod(std::max(0.0, d.timeIntervalSince1970()), 86400));
        if (countDown_ == before) return false;
    } else {
        core::Date next = clamped(d);
        // Compared after clamping, so a turn against a bound that leaves the date in place returns
        // false and sends no event.
        if (next.timeIntervalSince1970() == date_.timeIntervalSince1970()) return false;
        date_ = next;
    }
    setNeedsLayout();
    // Holds a reference while the actions run, since one of them may drop the last other owner of
    // the picker.
    auto self = sharedAs<DatePicker>();
    sendActionsForControlEvents(ControlEventValueChanged);
    return true;
}

bool DatePicker::spinComponent(int component, int steps) {
    auto ws = wheels();
    if (component < 0 || component >= int(ws.size()) || steps == 0) return false;
    core::Date from = mode_ == DatePickerMode::CountDownTimer ? core::Date(countDown_) : date_;
    auto to = stepped(ws[component], steps, from);
    return to && land(*to);
}

bool DatePicker::spinToDate(core::Date date) {
    if (!std::isfinite(date.timeIntervalSince1970())) return false;
    return land(date);
}

std::vector<std::string> DatePicker::selectedTexts() const {
    core::Date shown = mode_ == DatePickerMode::CountDownTimer ? core::Date(countDown_) : date_;
    std::vector<std::string> out;
    for (auto& w : wheels()) out.push_back(text(w, shown));
    return out;
}

void DatePicker::layoutSubviews() {
    auto ws = wheels();
    // Each layout builds new labels, so the old ones must leave the view first or they would show
    // among the new rows.
    for (auto& column : labels_)
        for (auto& l : column) l->removeFromSuperview();
    labels_.assign(ws.size(), {});
    core::Date shown = mode_ == DatePickerMode::CountDownTimer ? core::Date(countDown_) : date_;
    double w = bounds().width() / std::max<size_t>(1, ws.size());
    double mid = bounds().height() / 2;
    for (size_t i = 0; i < ws.size(); ++i) {
        for (int row = -kDateRowsAround; row <= kDateRowsAround; ++row) {
            auto d = row == 0 ? std::optional<core::Date>(shown) : stepped(ws[i], row, shown);
            if (!d) continue;
            // Rows past a bound are still shown, in a paler grey; a count-down ignores the bounds.
            bool outside = mode_ != DatePickerMode::CountDownTimer &&
                           ((minimum_ && d->timeIntervalSince1970() < minimum_->timeIntervalSince1970()) ||
                            (maximum_ && d->timeIntervalSince1970() > maximum_->timeIntervalSince1970()));
            auto label = Label::create({w * i, mid - kRowHeight / 2 + row * kRowHeight, w, kRowHeight});
            label->setText(text(ws[i], *d));
            label->textAlignment = gfx::TextAlignment::Center;
            label->setFont(gfx::Font::systemFontOfSize(row == 0 ? 21 : 18));
            label->textColor = row == 0 ? Color::black() : outside ? gfx::RGB(220, 220, 220) : gfx::RGB(160, 160, 160);
            addSubview(label);
            labels_[i].push_back(label);
        }
    }
}

void DatePicker::drawRect(gfx::Canvas& canvas, const Rect&) {
    double mid = bounds().height() / 2;
    Color line = gfx::RGB(200, 199, 204);
    canvas.fillRect({0, mid - kRowHeight / 2, bounds().width(), 0.5}, line);
    canvas.fillRect({0, mid + kRowHeight / 2 - 0.5, bounds().width(), 0.5}, line);
}

void DatePicker::touchesEnded(const std::vector<Touch>& touches, const Event* event) {
    if (!touches.empty() && isEnabled()) {
        Point p = touches.front().locationInView(sharedAs<View>());
        int n = numberOfComponents();
        int component = n > 0 ? std::clamp(int(p.x / (bounds().width() / n)), 0, n - 1) : -1;
        // Rounds the distance from the middle to whole rows: in a height of 216, y 150 gives 42 /
        // 32, so 1 step, while y 100 gives 0 and turns nothing.
        int steps = int(std::lround((p.y - bounds().height() / 2) / kRowHeight));
        if (component >= 0 && steps != 0) spinComponent(component, steps);
    }
    // Comes after the turn, so ValueChanged goes out before the base class handles the end of the
    // touch.
    Control::touchesEnded(touches, event);
}

}  // namespace ui
