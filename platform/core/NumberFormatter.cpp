/*
 * Formats and parses numbers through an ICU DecimalFormat that is created on first use and kept. A
 * change of style only marks the kept formatter as stale; the next format or parse call goes
 * through prepared(), which makes a new one for a new locale or sends it the settings that differ.
 * The mutex is held from prepared() until ICU is done, since the formatter is shared by all calls
 * on the object. Parsing to an unsigned integer goes through decimal text, not a double, to keep
 * every digit.
 */
#include "platform/core/NumberFormatter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

#include <unicode/decimfmt.h>
#include <unicode/fmtable.h>
#include <unicode/numfmt.h>

#include "platform/core/DateIcu.h"

namespace core {

namespace {

// ICU's decimal text of a parsed number ("1.8446744073709551615E+19",
// "-12", "0.5") as an exact u64; 0 when negative, too large or unreadable.
uint64_t exactUnsigned(std::string_view decimal) {
    if (decimal.empty() || decimal[0] == '-') return 0;
    // Gathers the digits without the point, then works out how many of them are integer digits.
    // "1.8446744073709551615E+19" has 20 digits, its point after 1 and exponent 19, so all 20
    // count and the result is the largest u64.
    std::string digits;
    long pointAt = -1;
    long exponent = 0;
    size_t i = 0;
    for (; i < decimal.size(); ++i) {
        char c = decimal[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits.push_back(c);
        } else if (c == '.' && pointAt < 0) {
            // The number of digits before the point; a second point falls through to the last
            // branch and gives 0.
            pointAt = static_cast<long>(digits.size());
        } else if (c == 'E' || c == 'e') {
            std::string_view rest = decimal.substr(i + 1);
            bool negative = !rest.empty() && rest[0] == '-';
            if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) rest.remove_prefix(1);
            // At most six exponent digits, so the sum below stays under 1000000 and cannot
            // overflow.
            if (rest.empty() || rest.size() > 6) return 0;
            for (char e : rest) {
                if (!std::isdigit(static_cast<unsigned char>(e))) return 0;
                exponent = exponent * 10 + (e - '0');
            }
            if (negative) exponent = -exponent;
            break;
        } else if (c != '+') {
            return 0;
        }
    }
    if (digits.empty()) return 0;
    // "12.5E-1" has digits 125, its point after 2 and exponent -1, which leaves one integer digit:
    // the result is 1. The fraction is cut off, not rounded.
    long integerDigits = (pointAt < 0 ? static_cast<long>(digits.size()) : pointAt) + exponent;
    if (integerDigits <= 0) return 0;
    // The largest u64 has 20 digits; the check also bounds the loop below.
    if (integerDigits > 20) return 0;
    uint64_t value = 0;
    for (long k = 0; k < integerDigits; ++k) {
        // Places past the written digits count as 0: "12E+3" has two digits but five integer
        // places, giving 12000.
        unsigned d = k < static_cast<long>(digits.size()) ? static_cast<unsigned>(digits[k] - '0') : 0;
        // Tested before multiplying, as the product could wrap. After 1844674407370955161 a 5
        // still fits, while a 6 lowers the bound to 1844674407370955160 and gives 0.
        if (value > (std::numeric_limits<uint64_t>::max() - d) / 10) return 0;
        value = value * 10 + d;
    }
    return value;
}

}  // namespace

// One ICU formatter, tied to the locale it was made for. `applied` says whether it is up to date;
// appliedSettings outlives a change so that prepared() can compare old with new.
struct NumberFormatter::Cache {
    std::string localeId;
    std::unique_ptr<icu::DecimalFormat> format;
    bool applied = false;  // settings copied into `format`
    // What `format` holds (nullopt: nothing applied yet).
    std::optional<Settings> appliedSettings;
};

NumberFormatter::NumberFormatter() = default;

NumberFormatter::NumberFormatter(const NumberFormatter& other) {
    // Only the source needs locking, as no one else can see the new object yet. The cache is not
    // copied; the copy makes its own on first use.
    std::lock_guard lock(other.mutex_);
    settings_ = other.settings_;
    locale_ = other.locale_;
}

NumberFormatter& NumberFormatter::operator=(const NumberFormatter& other) {
    // Needed for more than speed: the line below would otherwise lock the same mutex twice.
    if (this == &other) return *this;
    // scoped_lock takes both without deadlock, even if a = b and b = a run at once on two threads.
    std::scoped_lock lock(mutex_, other.mutex_);
    settings_ = other.settings_;
    locale_ = other.locale_;
    cache_.reset();
    return *this;
}

NumberFormatter::~NumberFormatter() = default;

void NumberFormatter::changed() {
    // Clears only the flag, so the formatter and the record of its settings remain for the
    // comparison in prepared(). Call with mutex_ held.
    if (cache_) cache_->applied = false;
}

NumberFormatter::Style NumberFormatter::numberStyle() const { return get(&Settings::style); }
bool NumberFormatter::usesGroupingSeparator() const { return get(&Settings::grouping); }
void NumberFormatter::setUsesGroupingSeparator(bool uses) { set(&Settings::grouping, uses); }
int NumberFormatter::groupingSize() const { return get(&Settings::groupingSize); }
// Size 0 is allowed and turns grouping off in prepared(), whatever the grouping flag says.
void NumberFormatter::setGroupingSize(int size) { set(&Settings::groupingSize, std::max(size, 0)); }
bool NumberFormatter::usesSignificantDigits() const { return get(&Settings::significant); }
void NumberFormatter::setUsesSignificantDigits(bool uses) { set(&Settings::significant, uses); }
int NumberFormatter::minimumSignificantDigits() const { return get(&Settings::minSignificant); }
void NumberFormatter::setMinimumSignificantDigits(int digits) { set(&Settings::minSignificant, std::max(digits, 1)); }
int NumberFormatter::maximumSignificantDigits() const { return get(&Settings::maxSignificant); }
// Not checked against the minimum here; prepared() settles a maximum below the minimum.
void NumberFormatter::setMaximumSignificantDigits(int digits) { set(&Settings::maxSignificant, std::max(digits, 1)); }
int NumberFormatter::minimumFractionDigits() const { return get(&Settings::minFraction); }
void NumberFormatter::setMinimumFractionDigits(int digits) { set(&Settings::minFraction, std::max(digits, 0)); }
int NumberFormatter::maximumFractionDigits() const { return get(&Settings::maxFraction); }
void NumberFormatter::setMaximumFractionDigits(int digits) { set(&Settings::maxFraction, std::max(digits, 0)); }
std::string NumberFormatter::positiveSuffix() const { return get(&Settings::positiveSuffix); }
void NumberFormatter::setPositiveSuffix(std::string_view suffix) { set(&Settings::positiveSuffix, std::string(suffix)); }

void NumberFormatter::setNumberStyle(Style style) {
    std::lock_guard lock(mutex_);
    // Starts from default settings and keeps only the suffix, so set the style before the other
    // settings: a maximum of 1 fraction digit set earlier becomes 3 under Decimal.
    Settings fresh;
    fresh.style = style;
    fresh.positiveSuffix = settings_.positiveSuffix;
    if (style == Style::Decimal) {
        fresh.grouping = true;
        fresh.maxFraction = 3;
    }
    settings_ = fresh;
    changed();
}

Locale NumberFormatter::locale() const {
    std::lock_guard lock(mutex_);
    return locale_ ? *locale_ : Locale::currentLocale();
}

void NumberFormatter::setLocale(std::optional<Locale> locale) {
    std::lock_guard lock(mutex_);
    // No changed() is needed, as prepared() compares locale identifiers on each call. Without a
    // value, the formatter follows the current locale.
    locale_ = std::move(locale);
}

// Call with mutex_ held, and use the result only while it is. `format` is null when ICU could make
// no formatter, so callers check it; the next call then tries again.
NumberFormatter::Cache& NumberFormatter::prepared() const {
    Locale locale = locale_ ? *locale_ : Locale::currentLocale();
    if (!cache_ || cache_->localeId != locale.localeIdentifier() || !cache_->format) {
        auto fresh = std::make_unique<Cache>();
        fresh->localeId = locale.localeIdentifier();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> made(
            icu::NumberFormat::createInstance(dateicu::toIcu(locale), UNUM_DECIMAL, status));
        // The cast also fails on a null pointer, so one test covers no formatter and one of
        // another class. The root locale is the fallback.
        if (U_FAILURE(status) || !dynamic_cast<icu::DecimalFormat*>(made.get())) {
            status = U_ZERO_ERROR;
            made.reset(icu::NumberFormat::createInstance(icu::Locale::getRoot(), UNUM_DECIMAL, status));
        }
        fresh->format.reset(dynamic_cast<icu::DecimalFormat*>(made.release()));
        cache_ = std::move(fresh);
    }
    Cache& cache = *cache_;
    if (cache.format && !cache.applied) {
        icu::DecimalFormat& f = *cache.format;
        const Settings& s = settings_;
        // Every ICU setter rebuilds the formatter, and callers that rewrite
        // all settings before each call (short counts) change one or two:
        // only the groups that differ from what the format holds are set.
        const Settings* old = cache.appliedSettings ? &*cache.appliedSettings : nullptr;
        if (!old || old->grouping != s.grouping || old->groupingSize != s.groupingSize) {
            // Size 0 is never sent to ICU as a group size; it switches grouping off instead.
            f.setGroupingUsed(s.grouping && s.groupingSize > 0);
            if (s.groupingSize > 0) f.setGroupingSize(s.groupingSize);
        }
        // Some locales, such as Indian English, group 1234567 as 12,34,567. With 0, each group has
        // the primary size: 1,234,567. No setting changes this, so once per formatter is enough.
        if (!old) f.setSecondaryGroupingSize(0);
        if (!old || old->significant != s.significant || old->minSignificant != s.minSignificant ||
            old->maxSignificant != s.maxSignificant) {
            f.setSignificantDigitsUsed(s.significant);
            if (s.significant) {
                f.setMinimumSignificantDigits(s.minSignificant);
                // The minimum wins a conflict: 4 and 2 are sent as 4 and 4. The fraction digits
                // below follow the same rule.
                f.setMaximumSignificantDigits(std::max(s.minSignificant, s.maxSignificant));
            }
        }
        if (!old || old->minFraction != s.minFraction || old->maxFraction != s.maxFraction) {
            f.setMinimumFractionDigits(s.minFraction);
            f.setMaximumFractionDigits(std::max(s.minFraction, s.maxFraction));
        }
        if (!old || old->positiveSuffix != s.positiveSuffix) f.setPositiveSuffix(dateicu::toUnicode(s.positiveSuffix));
        // Recorded after every group has been compared, so the next change is measured against
        // what the formatter now holds.
        cache.appliedSettings = s;
        cache.applied = true;
    }
    return cache;
}

std::string NumberFormatter::stringFromNumber(double number) const {
    if (std::isnan(number)) return "";
    std::lock_guard lock(mutex_);
    Cache& cache = prepared();
    if (!cache.format) return "";
    icu::UnicodeString text;
    cache.format->format(number, text);
    return dateicu::toUtf8(text);
}

std::string NumberFormatter::stringFromInteger(int64_t number) const {
    std::lock_guard lock(mutex_);
    Cache& cache = prepared();
    if (!cache.format) return "";
    icu::UnicodeString text;
    // Uses ICU's 64-bit overload: as a double, 9007199254740993 would lose its last digit.
    cache.format->format(static_cast<int64_t>(number), text);
    return dateicu::toUtf8(text);
}

std::optional<double> NumberFormatter::numberFromString(std::string_view text) const {
    if (text.empty() || text.size() > 1024) return std::nullopt;
    icu::UnicodeString input = dateicu::toUnicode(text);
    std::lock_guard lock(mutex_);
    Cache& cache = prepared();
    if (!cache.format) return std::nullopt;
    icu::Formattable result;
    icu::ParsePosition position(0);
    cache.format->parse(input, result, position);
    // The whole text must be a number: "12abc" stops at index 2 of 5 and is refused. Both the
    // index and length() count UTF-16 units.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    double value = result.getDouble(status);
    if (U_FAILURE(status)) return std::nullopt;
    return value;
}

uint64_t NumberFormatter::unsignedLongLongFromString(std::string_view text) const {
    // Failures give 0 here, so a caller cannot tell them from a parsed "0".
    if (text.empty() || text.size() > 1024) return 0;
    icu::UnicodeString input = dateicu::toUnicode(text);
    std::lock_guard lock(mutex_);
    Cache& cache = prepared();
    if (!cache.format) return 0;
    icu::Formattable result;
    icu::ParsePosition position(0);
    cache.format->parse(input, result, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return 0;
    UErrorCode status = U_ZERO_ERROR;
    // The piece points into storage owned by `result`, so it is read before `result` goes out of
    // scope.
    icu::StringPiece decimal = result.getDecimalNumber(status);
    if (U_FAILURE(status)) return 0;
    return exactUnsigned(std::string_view(decimal.data(), static_cast<size_t>(decimal.size())));
}

}  // namespace core
