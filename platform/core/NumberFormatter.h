#pragma once
// Numbers to text and back in a locale's digits and separators: decimal
// style with grouping, significant or fraction digits, and a suffix after
// positive numbers ("1.2K"). Rounding is half-even.
//
// Defaults follow the style: Decimal groups by three and shows up to three
// fraction digits; None shows whole numbers without grouping. A formatter
// whose locale was never set follows the current locale at each call. One
// formatter may be shared by several threads: every call takes its lock.
// Formatters with rules of their own may derive from it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Locale.h"

namespace core {

class NumberFormatter {
public:
    enum class Style { None, Decimal };

    NumberFormatter();
    NumberFormatter(const NumberFormatter& other);
    NumberFormatter& operator=(const NumberFormatter& other);
    virtual ~NumberFormatter();

    Style numberStyle() const;
    // Resets grouping and digit limits to the style's defaults.
    void setNumberStyle(Style style);
    Locale locale() const;
    void setLocale(std::optional<Locale> locale);  // nullopt: follow the current locale

    bool usesGroupingSeparator() const;
    void setUsesGroupingSeparator(bool uses);
    int groupingSize() const;
    void setGroupingSize(int size);  // 0 turns grouping off
    // Significant digits, when used, replace the fraction-digit limits.
    bool usesSignificantDigits() const;
    void setUsesSignificantDigits(bool uses);
    int minimumSignificantDigits() const;
    void setMinimumSignificantDigits(int digits);  // 0 counts as 1
    int maximumSignificantDigits() const;
    void setMaximumSignificantDigits(int digits);
    int minimumFractionDigits() const;
    void setMinimumFractionDigits(int digits);
    int maximumFractionDigits() const;
    void setMaximumFractionDigits(int digits);
    std::string positiveSuffix() const;
    void setPositiveSuffix(std::string_view suffix);

    // "" for NaN; infinities as the locale writes them.
    std::string stringFromNumber(double number) const;
    std::string stringFromInteger(int64_t number) const;
    // The whole text as a number (grouping as this formatter's settings
    // allow); nullopt when it does not read as one.
    std::optional<double> numberFromString(std::string_view text) const;
    // The whole text as an unsigned 64-bit value, exact up to 2^64-1; a
    // fraction is cut off. 0 for a text that is not a number, a negative
    // number or one too large.
    uint64_t unsignedLongLongFromString(std::string_view text) const;

private:
    struct Settings {
        Style style = Style::None;
        bool grouping = false;
        int groupingSize = 3;
        bool significant = false;
        int minSignificant = 1;
        int maxSignificant = 6;
        int minFraction = 0;
        int maxFraction = 0;
        std::string positiveSuffix;
    };
    struct Cache;
    Cache& prepared() const;  // with mutex_ held
    void changed();           // with mutex_ held
    template <typename T>
    T get(T Settings::*field) const {
        std::lock_guard lock(mutex_);
        return settings_.*field;
    }
    template <typename T>
    void set(T Settings::*field, T value) {
        std::lock_guard lock(mutex_);
        settings_.*field = std::move(value);
        changed();
    }

    Settings settings_;
    std::optional<Locale> locale_;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<Cache> cache_;
};

}  // namespace core
