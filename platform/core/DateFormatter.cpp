/*
 * Turns dates into text and text into dates through ICU formatters that are built on demand and
 * kept until the settings change. Setters only store values under the lock; the next formatting or
 * parsing call goes through prepared(), which compares the effective settings with those of the
 * cached formatters and rebuilds on a difference. Strict parsing may take up to three passes, to
 * tell a wall time missing from the zone from text that is wrong anywhere. Month and weekday names
 * bypass that cache and come straight from ICU's symbols for the locale.
 */
#include "platform/core/DateFormatter.h"

#include <algorithm>
#include <cmath>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>

#include "platform/core/DateIcu.h"

namespace core {

namespace {

// Two-digit years are read as 1950..2049, whatever the clock says.
constexpr double kTwoDigitYearStart = -631152000000.0;  // 1950-01-01 00:00 UTC, in ms

// None maps to kNone, which leaves that half out: a Short date with a None time gives a date
// alone.
icu::DateFormat::EStyle toIcu(DateFormatter::Style style) {
    switch (style) {
        case DateFormatter::Style::Short: return icu::DateFormat::kShort;
        case DateFormatter::Style::Medium: return icu::DateFormat::kMedium;
        case DateFormatter::Style::Long: return icu::DateFormat::kLong;
        case DateFormatter::Style::Full: return icu::DateFormat::kFull;
        case DateFormatter::Style::None: break;
    }
    return icu::DateFormat::kNone;
}

// Forces the Gregorian calendar, since a locale may bring its own: Thai would otherwise write 2014
// as the Buddhist year 2557.
icu::Locale gregorianLocale(const Locale& locale) {
    icu::Locale where = dateicu::toIcu(locale);
    UErrorCode status = U_ZERO_ERROR;
    where.setKeywordValue("calendar", "gregorian", status);
    return where;
}

}  // namespace

// ICU objects built for one combination of settings and replaced together when the key differs. A
// null format is cached too, so having nothing to format with is not worked out again on each
// call.
struct DateFormatter::Cache {
    std::string key;
    std::string localeId;
    std::unique_ptr<icu::DateFormat> format;  // null when there is nothing to format with
    std::unique_ptr<icu::DateFormat> utc;     // same pattern in UTC: tells a skipped wall time from a bad text
};

DateFormatter::DateFormatter() = default;

DateFormatter::DateFormatter(std::string_view pattern) : pattern_(pattern) {}

// Only the source needs locking, as no other thread can see the new object yet. The cache stays
// behind and is built on first use.
DateFormatter::DateFormatter(const DateFormatter& other) {
    std::lock_guard lock(other.mutex_);
    pattern_ = other.pattern_;
    dateStyle_ = other.dateStyle_;
    timeStyle_ = other.timeStyle_;
    zone_ = other.zone_;
    locale_ = other.locale_;
    lenient_ = other.lenient_;
}

DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
    // Needed before locking: on self-assignment the next line would lock the same non-recursive
    // mutex twice.
    if (this == &other) return *this;
    // Takes both mutexes with deadlock avoidance, so a = b on one thread and b = a on another
    // cannot block each other.
    std::scoped_lock lock(mutex_, other.mutex_);
    pattern_ = other.pattern_;
    dateStyle_ = other.dateStyle_;
    timeStyle_ = other.timeStyle_;
    zone_ = other.zone_;
    locale_ = other.locale_;
    lenient_ = other.lenient_;
    cache_.reset();
    return *this;
}

DateFormatter::~DateFormatter() = default;

std::string DateFormatter::dateFormat() const {
    std::lock_guard lock(mutex_);
    if (!pattern_.empty()) return pattern_;
    Cache& cache = prepared();
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(cache.format.get());
    // The cast also gives null for a null format, so a formatter with neither pattern nor style
    // ends here.
    if (!simple) return "";
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return dateicu::toUtf8(pattern);
}

// The cache needs no reset because the pattern is part of its key. An empty pattern hands control
// back to the styles.
void DateFormatter::setDateFormat(std::string_view pattern) {
    std::lock_guard lock(mutex_);
    pattern_ = pattern;
}

DateFormatter::Style DateFormatter::dateStyle() const {
    std::lock_guard lock(mutex_);
    return dateStyle_;
}

DateFormatter::Style DateFormatter::timeStyle() const {
    std::lock_guard lock(mutex_);
    return timeStyle_;
}

void DateFormatter::setDateStyle(Style style) {
    std::lock_guard lock(mutex_);
    dateStyle_ = style;
    pattern_.clear();
}

void DateFormatter::setTimeStyle(Style style) {
    std::lock_guard lock(mutex_);
    timeStyle_ = style;
    pattern_.clear();
}

TimeZone DateFormatter::timeZone() const {
    std::lock_guard lock(mutex_);
    return zone_ ? *zone_ : TimeZone::defaultTimeZone();
}

void DateFormatter::setTimeZone(std::optional<TimeZone> zone) {
    std::lock_guard lock(mutex_);
    zone_ = std::move(zone);
}

Locale DateFormatter::locale() const {
    std::lock_guard lock(mutex_);
    return locale_ ? *locale_ : Locale::currentLocale();
}

void DateFormatter::setLocale(std::optional<Locale> locale) {
    std::lock_guard lock(mutex_);
    locale_ = std::move(locale);
}

bool DateFormatter::isLenient() const {
    std::lock_guard lock(mutex_);
    return lenient_;
}

void DateFormatter::setLenient(bool lenient) {
    std::lock_guard lock(mutex_);
    lenient_ = lenient;
}

// The returned reference holds only while the caller keeps the mutex, since a later call may
// replace the cache.
DateFormatter::Cache& DateFormatter::prepared() const {
    TimeZone zone = zone_ ? *zone_ : TimeZone::defaultTimeZone();
    Locale locale = locale_ ? *locale_ : Locale::currentLocale();
    // Holds every setting that shapes the result, with the zone and locale already resolved, so a
    // changed default zone also forces a rebuild. A strict "HH:mm" formatter without styles gives
    // "HH:mm", "0/0", the zone name, the locale identifier and "S", split by a separator
    // character.
    std::string key = pattern_ + '\x1f' + std::to_string(static_cast<int>(dateStyle_)) + '/' +
                      std::to_string(static_cast<int>(timeStyle_)) + '\x1f' + zone.name() + '\x1f' +
                      locale.localeIdentifier() + '\x1f' + (lenient_ ? "L" : "S");
    if (cache_ && cache_->key == key) return *cache_;

    auto fresh = std::make_unique<Cache>();
    fresh->key = key;
    fresh->localeId = locale.localeIdentifier();
    icu::Locale where = gregorianLocale(locale);
    auto make = [&](icu::TimeZone* adoptedZone) -> std::unique_ptr<icu::DateFormat> {
        // Owns the zone at once, so the early returns below free it; release() later hands it to
        // the format.
        std::unique_ptr<icu::TimeZone> zoneOwner(adoptedZone);
        std::unique_ptr<icu::DateFormat> format;
        UErrorCode status = U_ZERO_ERROR;
        if (!pattern_.empty()) {
            format = std::make_unique<icu::SimpleDateFormat>(dateicu::toUnicode(pattern_), where, status);
        } else if (dateStyle_ != Style::None || timeStyle_ != Style::None) {
            format.reset(icu::DateFormat::createDateTimeInstance(toIcu(dateStyle_), toIcu(timeStyle_), where));
        } else {
            return nullptr;
        }
        if (!format || U_FAILURE(status)) return nullptr;
        format->adoptTimeZone(zoneOwner.release());
        // getCalendar() gives read-only access, so the wall-time options are set on a copy that
        // then replaces the original. Copying after the zone is adopted carries the zone along.
        std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
        calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        calendar->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
        format->adoptCalendar(calendar.release());
        // Lenience lives in the calendar too, so it is set after the replacement is in place.
        format->setLenient(lenient_);
        if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get())) {
            status = U_ZERO_ERROR;
            // With this start, "49" reads as 2049 and "50" as 1950.
            simple->set2DigitYearStart(kTwoDigitYearStart, status);
        }
        return format;
    };
    fresh->format = make(TimeZoneIcu::clone(zone));
    // Built for strict parsing alone; a lenient calendar already moves skipped times by itself.
    if (fresh->format && !lenient_) fresh->utc = make(icu::TimeZone::createTimeZone("UTC"));
    cache_ = std::move(fresh);
    return *cache_;
}

std::string DateFormatter::stringFromDate(Date date) const {
    if (!std::isfinite(date.timeIntervalSince1970())) return "";
    std::lock_guard lock(mutex_);
    Cache& cache = prepared();
    if (!cache.format) return "";
    icu::UnicodeString text;
    cache.format->format(dateicu::toUDate(date), text);
    return dateicu::toUtf8(text);
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const {
    if (text.empty() || text.size() > 4096) return std::nullopt;
    icu::UnicodeString input = dateicu::toUnicode(text);
    std::lock_guard lock(mutex_);
    Cache& cache = prepared();
    if (!cache.format) return std::nullopt;

    // Runs one parse on a scratch copy of the format's calendar, which keeps its zone, lenience
    // and wall-time options. "14:30" read with "HH:mm" becomes 14:30 on 1 January 2000 in that
    // zone.
    auto parseWhole = [&](icu::DateFormat& format) -> std::optional<double> {
        // Parts the pattern lacks come from 1 January 2000, 00:00:00.
        std::unique_ptr<icu::Calendar> calendar(format.getCalendar()->clone());
        calendar->clear();
        calendar->set(2000, UCAL_JANUARY, 1, 0, 0, 0);
        icu::ParsePosition position(0);
        format.parse(input, *calendar, position);
        // ICU accepts a matching prefix, so the end position is checked as well: "12:00x" with
        // "HH:mm" stops at 5 of 6 and is refused.
        if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        // The calendar resolves its fields here, so a strict one can still reject a day such as 30
        // February through the status.
        UDate ms = calendar->getTime(status);
        if (U_FAILURE(status) || !std::isfinite(ms)) return std::nullopt;
        return ms;
    };
    if (auto ms = parseWhole(*cache.format)) return dateicu::fromUDate(*ms);
    // UTC has no daylight-saving gaps, so text that fails there as well is simply invalid. 30
    // February fails both passes, while 02:30 on a spring-forward night fails only the first.
    if (!cache.utc || !parseWhole(*cache.utc)) return std::nullopt;

    // Valid as a wall time, yet not in this zone: it falls into a
    // daylight-saving gap. Let the calendar move it past the gap.
    cache.format->setCalendarLenient(true);
    auto ms = parseWhole(*cache.format);
    // The format is cached and outlives this call, so strictness must be restored before
    // returning. False is the right value because utc exists only for strict formatters.
    cache.format->setCalendarLenient(false);
    if (!ms) return std::nullopt;
    return dateicu::fromUDate(*ms);
}

std::vector<std::string> DateFormatter::symbols(int which) const {
    // locale() takes and releases the lock itself, so this method must not be called with mutex_
    // held.
    Locale locale = this->locale();
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(gregorianLocale(locale), status);
    std::vector<std::string> out;
    if (U_FAILURE(status)) return out;
    int32_t count = 0;
    const icu::UnicodeString* names = nullptr;
    using S = icu::DateFormatSymbols;
    switch (which) {
        case 0: names = symbols.getMonths(count, S::FORMAT, S::WIDE); break;
        case 1: names = symbols.getMonths(count, S::FORMAT, S::ABBREVIATED); break;
        case 2: names = symbols.getWeekdays(count, S::FORMAT, S::WIDE); break;
        default: names = symbols.getWeekdays(count, S::FORMAT, S::ABBREVIATED); break;
    }
    // Weekday arrays have an unused first slot (ICU counts Sunday as 1).
    int32_t first = which >= 2 ? 1 : 0;
    // For weekdays this skips slot 0 and copies slots 1 to 7, Sunday first.
    for (int32_t i = first; names && i < count; ++i) out.push_back(dateicu::toUtf8(names[i]));
    return out;
}

std::vector<std::string> DateFormatter::monthSymbols() const { return symbols(0); }
std::vector<std::string> DateFormatter::shortMonthSymbols() const { return symbols(1); }
std::vector<std::string> DateFormatter::weekdaySymbols() const { return symbols(2); }
std::vector<std::string> DateFormatter::shortWeekdaySymbols() const { return symbols(3); }

std::string DateFormatter::localizedStringFromDate(Date date, Style dateStyle, Style timeStyle) {
    DateFormatter formatter;
    formatter.setDateStyle(dateStyle);
    formatter.setTimeStyle(timeStyle);
    return formatter.stringFromDate(date);
}

std::optional<Date> DateFormatter::dateFromStringWithPattern(std::string_view text, std::string_view pattern,
                                                             std::optional<TimeZone> zone, std::optional<Locale> locale) {
    // A handful of patterns per thread; the least recently added goes first.
    constexpr size_t kKeptPatterns = 8;
    thread_local std::vector<std::unique_ptr<DateFormatter>> kept;
    auto found = std::find_if(kept.begin(), kept.end(),
                              [&](const std::unique_ptr<DateFormatter>& f) { return f->pattern_ == pattern; });
    if (found == kept.end()) {
        // A hit does not move its entry, so the front is the oldest addition even if it was used a
        // moment ago.
        if (kept.size() == kKeptPatterns) kept.erase(kept.begin());
        kept.push_back(std::make_unique<DateFormatter>(pattern));
        found = kept.end() - 1;
    }
    DateFormatter& formatter = **found;
    // Zone and locale are set on every call so that none linger from the previous one. Repeating
    // the same pair reuses the prepared ICU objects; alternating between zones rebuilds them each
    // time.
    formatter.setTimeZone(std::move(zone));
    formatter.setLocale(std::move(locale));
    return formatter.dateFromString(text);
}

}  // namespace core
