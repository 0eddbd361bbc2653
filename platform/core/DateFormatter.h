#pragma once
// Dates to text and back with a fixed pattern ("yyyy-MM-dd HH:mm:ss",
// "MMM d", "yyyy年MM月dd日", "eee", EXIF "yy:MM:dd HH:mm:ss") or a locale's
// date and time styles, in a time zone and a locale.
//
// Parsing is strict: the whole text must match, and a day that does not
// exist (30 February) gives nullopt. Two-digit years fall within
// 1950..2049; a "yy" field also takes a four-digit year as written. A wall
// time skipped by a daylight-saving change reads as the instant it would have
// been before the change (02:30 on the spring-forward night is 03:30 daylight
// time); of a time that occurs twice, the first is taken. Parts a pattern
// lacks ("HH:mm" has no day) are those of 1 January 2000, 00:00:00.
//
// A formatter whose zone or locale was never set follows the default zone
// and the current locale at each call. One formatter may be shared by
// several threads: every call takes its lock.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeZone.h"

namespace core {

class DateFormatter {
public:
    enum class Style { None, Short, Medium, Long, Full };

    DateFormatter();
    explicit DateFormatter(std::string_view pattern);
    DateFormatter(const DateFormatter& other);
    DateFormatter& operator=(const DateFormatter& other);
    ~DateFormatter();

    // The pattern; when none was set, the pattern of the styles (or "").
    std::string dateFormat() const;
    // Setting a pattern takes precedence over the styles.
    void setDateFormat(std::string_view pattern);
    Style dateStyle() const;
    Style timeStyle() const;
    // Setting a style drops the pattern.
    void setDateStyle(Style style);
    void setTimeStyle(Style style);
    TimeZone timeZone() const;
    void setTimeZone(std::optional<TimeZone> zone);  // nullopt: follow the default zone
    Locale locale() const;
    void setLocale(std::optional<Locale> locale);  // nullopt: follow the current locale
    // Lenient parsing rolls impossible values over (30 February is 2 March).
    bool isLenient() const;
    void setLenient(bool lenient);

    // "" when there is neither a pattern nor a style, or for a non-finite date.
    std::string stringFromDate(Date date) const;
    // nullopt when the text does not match (or there is nothing to match).
    std::optional<Date> dateFromString(std::string_view text) const;

    // Names in this formatter's locale; weekdays start with Sunday.
    std::vector<std::string> monthSymbols() const;       // "January" / "一月"
    std::vector<std::string> shortMonthSymbols() const;  // "Jan" / "1月"
    std::vector<std::string> weekdaySymbols() const;     // "Sunday" / "星期日"
    std::vector<std::string> shortWeekdaySymbols() const;

    // A date in styles, in the default zone and current locale.
    static std::string localizedStringFromDate(Date date, Style dateStyle, Style timeStyle);

    // `text` read with `pattern` in `zone` (nullopt: the default zone) and
    // `locale` (nullopt: the current locale), by a formatter this thread keeps
    // for the pattern: readers of many dated items prepare the pattern once,
    // not once per item. Any thread; the zone and locale are those of the call.
    static std::optional<Date> dateFromStringWithPattern(std::string_view text, std::string_view pattern,
                                                         std::optional<TimeZone> zone,
                                                         std::optional<Locale> locale = std::nullopt);

private:
    struct Cache;
    Cache& prepared() const;  // with mutex_ held
    std::vector<std::string> symbols(int which) const;

    std::string pattern_;
    Style dateStyle_ = Style::None;
    Style timeStyle_ = Style::None;
    std::optional<TimeZone> zone_;
    std::optional<Locale> locale_;
    bool lenient_ = false;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<Cache> cache_;
};

}  // namespace core
