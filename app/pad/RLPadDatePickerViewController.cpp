/*
 * Lets the user pick a moment by turning five looping wheels, or with the platform's own picker
 * for a waypoint. A wheel gets its rows from a datasource, steps its page when the strip has moved
 * a full row, then rebuilds the strip and recentres it, so a short scroll view can turn without
 * end. The controller is datasource and delegate of all five wheels. It tags each row with its
 * index plus one, and on every scroll report it reads the middle rows' tags back and builds `date`
 * anew.
 */
#include "app/pad/RLPadDatePickerViewController.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/NSString+DateFormat.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Bundle.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Format.h"
#include "platform/graphics/Font.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"

namespace {

const gfx::Color kPickerBackground = gfx::Color::fromBytes(251, 247, 237);
const gfx::Color kPickerBand = gfx::Color::fromBytes(74, 189, 204);
const gfx::Color kPickerLine = gfx::Color::fromBytes(237, 237, 237);
const gfx::Color kPickerBorder = gfx::Color::fromBytes(221, 221, 221);
const gfx::Color kPickerOuterRow = gfx::Color::fromBytes(186, 186, 186);
const gfx::Color kPickerInnerRow = gfx::Color::fromBytes(113, 113, 113);
constexpr double kPickerBoxWidth = 278.5;
// Gives five rows of 38 points each; the bands in setTimeBroadcastView are placed for that height,
// so change them together.
constexpr double kPickerBoxHeight = 190;

// Adding `count` once is enough: the callers below take at most 3 from a value of 0 or more, so
// the index is -3 at the lowest.
int datePickerWrapIndex(int index, int count) { return index < 0 ? index + count : index; }

}  // namespace

// ---- Wheel ----

std::shared_ptr<RLPadDatePickerScrollerView> RLPadDatePickerScrollerView::create(const ui::Rect& frame) {
    auto wheel = std::make_shared<RLPadDatePickerScrollerView>(frame);
    const double w = frame.width(), h = frame.height();
    wheel->scrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, w, h));
    wheel->scrollView->setDelegate(wheel);
    wheel->scrollView->setContentSize({w, 7 * h / 5});
    wheel->scrollView->showsVerticalScrollIndicator = false;
    wheel->scrollView->showsHorizontalScrollIndicator = false;
    // Row 0 lies hidden above the top edge and row 6 below the bottom one, so the strip can move a
    // row either way before it has to be rebuilt.
    wheel->scrollView->setContentOffset({0, h / 5});
    wheel->addSubview(wheel->scrollView);
    return wheel;
}

// Loads the rows at once around the present `currentPage`, so setCurrentSelectPage has to come
// first; a page set later shows only after the next loadData.
void RLPadDatePickerScrollerView::setDataource(const std::weak_ptr<RLPadDatePickerScrollerViewDatasource>& source) {
    datasource = source;
    reloadData();
}

void RLPadDatePickerScrollerView::reloadData() {
    auto source = datasource.lock();
    totalPages = source ? source->numberOfPages(*this) : 0;
    if (totalPages > 0) loadData();
}

// Brings a position that ran off either end back into the wheel. The strip reaches from one before
// the page to five after it, so for a page in range only -1 and totalPages to totalPages + 4 need
// mapping. With 12 months, -1 gives 11 and 13 gives 1. A longer strip would need a wider rule
// here.
int RLPadDatePickerScrollerView::validPageValue(int index) const {
    if (index == -1) return totalPages - 1;
    if (index >= totalPages && index <= totalPages + 4) return index - totalPages;
    return index;
}

void RLPadDatePickerScrollerView::getDisplayImagesWithCurpage(int page) {
    curViews.clear();
    auto source = datasource.lock();
    if (!source) return;
    for (int i = page - 1; i <= page + 5; ++i) curViews.push_back(source->pageAtIndex(validPageValue(i), *this));
}

// Rebuilds the strip around `currentPage`. The old rows leave the view first, because
// getDisplayImagesWithCurpage clears the vector through which they are found. For the hour wheel
// at page 22 the rows are 21, 22, 23, 0, 1, 2, 3, which puts hour 0 in the selection band.
void RLPadDatePickerScrollerView::loadData() {
    for (const auto& row : curViews)
        if (row) row->removeFromSuperview();
    getDisplayImagesWithCurpage(currentPage);
    const double h = rowHeight();
    for (size_t k = 0; k < curViews.size(); ++k) {
        const auto& row = curViews[k];
        if (!row) continue;
        auto frame = row->frame();
        frame.origin.y = h * static_cast<double>(k);
        row->setFrame(frame);
        scrollView->addSubview(row);
    }
    // After a step the contents have moved on by one row, so putting the offset back by about a
    // row keeps the same values in view.
    scrollView->setContentOffset({0, h});
}

std::shared_ptr<ui::View> RLPadDatePickerScrollerView::selectedRow() const {
    return curViews.size() > 3 ? curViews[3] : nullptr;
}

// Size and colour fade with the distance from row 3. The datasource delivers its rows in one plain
// style, so this has to run after a load for the selected look to show. Rows that are not labels
// are left alone.
void RLPadDatePickerScrollerView::setAfterScrollShowView() {
    for (size_t k = 1; k <= 5 && k < curViews.size(); ++k) {
        auto label = std::dynamic_pointer_cast<ui::Label>(curViews[k]);
        if (!label) continue;
        if (k == 3) {
            label->setFont(gfx::Font::systemFontOfSize(18));
            label->textColor = gfx::Color::white();
        } else if (k == 2 || k == 4) {
            label->setFont(gfx::Font::systemFontOfSize(16));
            label->textColor = kPickerInnerRow;
        } else {
            label->setFont(gfx::Font::systemFontOfSize(14));
            label->textColor = kPickerOuterRow;
        }
    }
}

// With a height of 190 the strip rests at 38: an offset of 77 steps forward, one below 1 steps
// back, and loadData returns it to 38 either way, so a long drag advances page by page. The
// delegate hears of every movement, even when the selected row stays the same.
void RLPadDatePickerScrollerView::scrollViewDidScroll(ui::ScrollView& strip) {
    const double h = bounds().height();
    const int y = static_cast<int>(strip.contentOffset().y);
    if (y > 2 * h / 5) {
        currentPage = validPageValue(currentPage + 1);
        loadData();
    } else if (y < 1) {
        currentPage = validPageValue(currentPage - 1);
        loadData();
    }
    if (static_cast<int>(strip.contentOffset().y / rowHeight()) != 1) setAfterScrollShowView();
    if (auto d = delegate.lock()) d->scrollviewDidChangeNumber();
}

void RLPadDatePickerScrollerView::scrollViewWillBeginDragging(ui::ScrollView&) { setAfterScrollShowView(); }

// Slides a strip that stopped part-way back to rest without changing `currentPage`: released at 60
// with rows of 38, it returns to 38 and the selection stays. It runs when the finger lifts and
// again when a glide ends, so the last styling and reading happen in both cases.
void RLPadDatePickerScrollerView::settle() {
    scrollView->setContentOffset({0, rowHeight()}, true);
    setAfterScrollShowView();
    if (auto d = delegate.lock()) d->scrollviewDidChangeNumber();
}

void RLPadDatePickerScrollerView::scrollViewDidEndDragging(ui::ScrollView&, bool) { settle(); }

void RLPadDatePickerScrollerView::scrollViewDidEndDecelerating(ui::ScrollView&) { settle(); }

// ---- Five-wheel picker ----

void RLPadDatePickerViewController::loadView() {
    setView(ui::View::create(ui::Rect(0, 0, kWidth, kHeight)));
    preferredContentSize = {kWidth, kHeight};
}

void RLPadDatePickerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTimeBroadcastView();
}

// Cuts the part out by position, so the pattern and the two tables must match. In "2024-03-09
// 14:05:00", part 1 takes two characters from position 5, "03", and gives 3. The 0 returned
// without a date still becomes a valid page in the index functions below.
int RLPadDatePickerViewController::setNowTimeShow(int part) const {
    if (!date || part < 0 || part > 5) return 0;
    const std::string text = timeZone ? DateFormat::stringWithDateFormat(*date, "yyyy-MM-dd HH:mm:ss", *timeZone)
                                      : DateFormat::stringWithDateFormat(*date, "yyyy-MM-dd HH:mm:ss");
    static constexpr size_t kStarts[] = {0, 5, 8, 11, 14, 17};
    static constexpr size_t kLengths[] = {4, 2, 2, 2, 2, 2};
    const auto at = kStarts[part];
    if (text.size() < at + kLengths[part]) return 0;
    return std::atoi(text.substr(at, kLengths[part]).c_str());
}

// Years outside the wheel start it at the nearest end (the wheel has no
// other years to show).
int RLPadDatePickerViewController::firstYearIndex(int year) {
    const int clamped = std::clamp(year, kFirstYear, kFirstYear + kYears - 1);
    // 2105 is clamped to 2098 and gives 98 - 2 = 96. 2000 gives -2, which wraps to 97, and two
    // rows further down the wheel is back at 2000.
    return datePickerWrapIndex(clamped - kFirstYear - 2, kYears);
}
// Months and days count from 1, so 3 comes off: one for the index, two for the visible rows above
// the selection. January gives -2 and wraps to 10, so the rows start November, December, January.
// Hours and minutes count from 0 and lose only the two rows.
int RLPadDatePickerViewController::firstMonthIndex(int month) { return datePickerWrapIndex(month - 3, 12); }
int RLPadDatePickerViewController::firstDayIndex(int day) { return datePickerWrapIndex(day - 3, 31); }
int RLPadDatePickerViewController::firstHourIndex(int hour) { return datePickerWrapIndex(hour - 2, 24); }
int RLPadDatePickerViewController::firstMinuteIndex(int minute) { return datePickerWrapIndex(minute - 2, 60); }

// A month outside 1 to 12 has 0 days, so vaildDate refuses every day in it and the table is not
// read out of range.
int RLPadDatePickerViewController::daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Counted from the year and month alone: no zone can move a day across a month.
bool RLPadDatePickerViewController::vaildDate(int year, int month, int day) {
    return day >= 1 && day <= daysInMonth(year, month);
}

// Places the wheels from `date` and `timeZone` as they are now. Assigning either one later does
// not move the wheels, so set both before the view loads.
void RLPadDatePickerViewController::setTimeBroadcastView() {
    vaild = true;
    if (!date) date = core::Date::now();
    auto root = view();
    timeBroadcastView = ui::View::create(ui::Rect(20, 20, kPickerBoxWidth, kPickerBoxHeight));
    timeBroadcastView->setCornerRadius(8);
    timeBroadcastView->setClipsToBounds(true);
    timeBroadcastView->layer()->borderWidth = 2;
    timeBroadcastView->layer()->borderColor = kPickerBorder;
    timeBroadcastView->setBackgroundColor(gfx::Color::white());
    root->addSubview(timeBroadcastView);
    auto band = [this](double y, double height, gfx::Color colour) {
        auto v = ui::View::create(ui::Rect(0, y, kPickerBoxWidth, height));
        v->setBackgroundColor(colour);
        timeBroadcastView->addSubview(v);
    };
    band(39, 1.5, kPickerLine);
    // The middle row spans 76 to 114, and this band lies behind it. The bands go in before the
    // wheels, whose rows have a clear background, so the text is drawn over them.
    band(75, 38, kPickerBand);
    band(150.5, 1.5, kPickerLine);

    struct Wheel {
        std::shared_ptr<RLPadDatePickerScrollerView>* slot;
        double width;
        int first;
    };
    // The widths add up to 264.5; with the start at 7 the last wheel ends at 271.5, which leaves 7
    // on the right as well.
    const Wheel wheels[] = {
        {&yearScrollView, 76, firstYearIndex(setNowTimeShow(0))},
        {&monthScrollView, 46, firstMonthIndex(setNowTimeShow(1))},
        {&dayScrollView, 50, firstDayIndex(setNowTimeShow(2))},
        {&hourScrollView, 48, firstHourIndex(setNowTimeShow(3))},
        {&minuteScrollView, 44.5, firstMinuteIndex(setNowTimeShow(4))},
    };
    // The wheels share the box's width, the hour's "23  :" in its large
    // selected font included.
    double x = 7;
    // The controller owns the wheels, and they hold it only weakly as delegate and datasource, so
    // no ownership cycle arises.
    auto self = sharedAs<RLPadDatePickerViewController>();
    for (const auto& w : wheels) {
        // The member must be filled before setDataource, which loads rows at once: numberOfPages
        // and pageAtIndex recognise a wheel by comparing it with the members, and an unknown one
        // gets 0 pages. The start page comes before it for the same reason, and the styling after
        // it because it needs rows.
        auto wheel = RLPadDatePickerScrollerView::create(ui::Rect(x, 0, w.width, kPickerBoxHeight));
        *w.slot = wheel;
        wheel->setCurrentSelectPage(w.first);
        wheel->delegate = std::static_pointer_cast<RLPadDatePickerScrollerViewDelegate>(self);
        wheel->setDataource(std::static_pointer_cast<RLPadDatePickerScrollerViewDatasource>(self));
        wheel->setAfterScrollShowView();
        timeBroadcastView->addSubview(wheel);
        x += w.width;
    }
    root->setBackgroundColor(kPickerBackground);
    selectTimeIsNotLegalLabel = ui::Label::create(ui::Rect(20, 219.5, kPickerBoxWidth, 15));
    selectTimeIsNotLegalLabel->setFont(gfx::Font::systemFontOfSize(15));
    selectTimeIsNotLegalLabel->textAlignment = gfx::TextAlignment::Center;
    selectTimeIsNotLegalLabel->setBackgroundColor(gfx::Color::clear());
    root->addSubview(selectTimeIsNotLegalLabel);
}

int RLPadDatePickerViewController::numberOfPages(RLPadDatePickerScrollerView& wheel) {
    if (&wheel == yearScrollView.get()) return kYears;
    if (&wheel == monthScrollView.get()) return 12;
    if (&wheel == dayScrollView.get()) return 31;
    if (&wheel == hourScrollView.get()) return 24;
    if (&wheel == minuteScrollView.get()) return 60;
    return 0;
}

// Makes a new label on each call. The tag is what leads from a row back to its value in
// scrollviewDidChangeNumber, so both must use the same offset of one. loadData sets the vertical
// position afterwards.
std::shared_ptr<ui::View> RLPadDatePickerViewController::pageAtIndex(int index, RLPadDatePickerScrollerView& wheel) {
    const auto frame = wheel.bounds();
    auto label = ui::Label::create(ui::Rect(0, 0, frame.width(), frame.height() / 5));
    label->tag = index + 1;
    label->textAlignment = gfx::TextAlignment::Center;
    label->setFont(gfx::Font::systemFontOfSize(12));
    label->setBackgroundColor(gfx::Color::clear());
    char twoDigits[16];
    std::string text;
    if (&wheel == yearScrollView.get()) {
        text = core::format("%d%@", kFirstYear + index, core::localized("SHOW_TIME_YEAR"));
    } else if (&wheel == monthScrollView.get()) {
        text = core::format("%d%@", index + 1, core::localized("SHOW_TIME_MONTH"));
    } else if (&wheel == dayScrollView.get()) {
        text = core::format("%d%@", index + 1, core::localized("SHOW_TIME_DAY"));
    } else if (&wheel == hourScrollView.get()) {
        std::snprintf(twoDigits, sizeof twoDigits, "%02d  :", index);
        text = twoDigits;
    } else {
        std::snprintf(twoDigits, sizeof twoDigits, "%02d", index);
        text = twoDigits;
    }
    label->setText(text);
    return label;
}

// Year tag 25 stands for 2024 and hour tag 1 for 0. A wheel that is absent or has no rows counts
// as tag 1, its first value.
void RLPadDatePickerViewController::scrollviewDidChangeNumber() {
    auto tagOf = [](const std::shared_ptr<RLPadDatePickerScrollerView>& wheel) {
        auto row = wheel ? wheel->selectedRow() : nullptr;
        return row ? row->tag : 1;
    };
    const int year = tagOf(yearScrollView) + kFirstYear - 1;
    const int month = tagOf(monthScrollView);
    const int day = tagOf(dayScrollView);
    const int hour = tagOf(hourScrollView) - 1;
    const int minute = tagOf(minuteScrollView) - 1;
    vaild = vaildDate(year, month, day);
    if (vaild) {
        char text[64];
        std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, 0);
        core::DateFormatter reader;
        reader.setDateFormat("yyyy-MM-dd HH:mm:ss");
        // The text is wall-clock time, so it is read in the zone that setNowTimeShow wrote it in;
        // another zone would shift the chosen moment.
        reader.setTimeZone(timeZone);
        date = reader.dateFromString(text);
        selectTimeIsNotLegalLabel->setText("");
    } else {
        // Turning 31 March to April ends here. Clearing `date` loses nothing, since the wheels
        // keep their values: turning on to May makes the day valid and the branch above builds the
        // date again.
        date.reset();
        selectTimeIsNotLegalLabel->textColor = gfx::Color::red();
        selectTimeIsNotLegalLabel->setText(core::localized("SHOW_TIME_ERROR"));
    }
}

void RLPadDatePickerViewController::viewWillDisappear(bool animated) {
    if (!vaild) return;
    ui::ViewController::viewWillDisappear(animated);
    if (finishBlock && date) finishBlock(*date);
}

// ---- System picker ----

void RLPadTripDatePickerViewController::loadView() {
    setView(ui::View::create(ui::Rect(0, 0, 320, 216)));
    auto picker = std::make_shared<ui::DatePicker>(ui::Rect(0, 0, 320, 216));
    picker->addTarget(sharedAs<RLPadTripDatePickerViewController>(), &RLPadTripDatePickerViewController::onDatePicker,
                      ui::ControlEventValueChanged);
    view()->addSubview(picker);
    // Held weakly, as the view keeps the picker alive; the other methods lock it and do nothing
    // with it once it is gone.
    datePicker = picker;
}

void RLPadTripDatePickerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto picker = datePicker.lock();
    if (!picker || !waypoint) return;
    if (waypoint->timezone) picker->setTimeZone(*waypoint->timezone);
    if (waypoint->date) picker->setDate(*waypoint->date);
}

void RLPadTripDatePickerViewController::onDatePicker() {
    auto picker = datePicker.lock();
    if (picker && actionBlock) actionBlock(picker->date());
}

void RLPadTripDatePickerViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    auto picker = datePicker.lock();
    if (picker && finishBlock) finishBlock(picker->date());
}
