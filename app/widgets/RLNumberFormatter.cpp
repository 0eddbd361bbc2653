#include "app/widgets/RLNumberFormatter.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/Bundle.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/ThreadCheck.h"

namespace {

struct SuffixTable {
    unsigned groupSize = 0;
    std::vector<std::string> suffixes;
};

const SuffixTable& englishTable() {
    static const SuffixTable table{3, {"K", "M", "B", "T"}};
    return table;
}

const SuffixTable& chineseTable() {
    static const SuffixTable table{4, {"万", "亿", "万亿", "亿亿"}};
    return table;
}

// The leading integer of a text, as the platform's intValue reads it
// ("4", " 3x" -> 3); 0 when there is none.
long leadingInteger(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

// Built on first use in a process (a test reset forgets it, so a new
// interface language takes effect).
SuffixTable localizedTable() {
    SuffixTable table;
    for (const char* key : {"NUMBER_FORMAT_SHORT_THOUSAND", "NUMBER_FORMAT_SHORT_MILLION",
                            "NUMBER_FORMAT_SHORT_BILLION", "NUMBER_FORMAT_SHORT_TRILLION"})
        table.suffixes.push_back(core::Bundle::localizedString(key, ""));
    const long size = leadingInteger(core::Bundle::localizedString("NUMBER_FORMAT_GROUPING_SIZE", ""));
    // Without a group size every count would be written in full, or divided
    // by 10^0: the English table is the sound default.
    if (size < 1) return englishTable();
    table.groupSize = static_cast<unsigned>(size);
    return table;
}

struct Shared {
    std::shared_ptr<RLNumberFormatter> formatter = std::make_shared<RLNumberFormatter>();
    SuffixTable localized = localizedTable();
};

std::shared_ptr<Shared> shared() {
    static core::SharedInstance<Shared> instance;
    return instance.get([] { return std::make_shared<Shared>(); });
}

int digitCount(double q) {
    // The integer part as a 32-bit integer; beyond it the count is that of the limit.
    const double f = std::floor(q);
    const long long i = f >= 2147483647.0 ? 2147483647LL : f <= -2147483648.0 ? -2147483648LL : (long long)f;
    return int(std::to_string(i).size());
}

// q rounded as the formatter will write it with `significant` digits (half even).
double roundedTo(double q, int significant, int digits) {
    const double scale = std::pow(10.0, significant - digits);
    return std::nearbyint(q * scale) / scale;
}

}  // namespace

RLNumberFormatter::RLNumberFormatter() { setNumberStyle(Style::Decimal); }

std::shared_ptr<RLNumberFormatter> RLNumberFormatter::shared() { return ::shared()->formatter; }

std::string RLNumberFormatter::abbreviationStringWithNumber(double number) {
    return shared()->abbreviationString(number);
}

std::string RLNumberFormatter::abbreviationStringWithNumber(double number, const std::optional<core::Locale>& locale) {
    return shared()->abbreviationString(number, locale);
}

std::string RLNumberFormatter::abbreviationString(double number) { return abbreviationString(number, std::nullopt); }

std::string RLNumberFormatter::abbreviationString(double number, const std::optional<core::Locale>& locale) {
    RL_ASSERT_MAIN_THREAD();
    const std::string id = locale ? locale->localeIdentifier() : "";
    const SuffixTable& table = id == "en_US" ? englishTable() : id == "zh_CN" ? chineseTable() : ::shared()->localized;
    return abbreviationString(number, table.groupSize, table.suffixes);
}

std::string RLNumberFormatter::abbreviationString(double v, unsigned groupSize,
                                                  const std::vector<std::string>& suffixes) {
    setGroupingSize(int(groupSize));
    setUsesSignificantDigits(std::fabs(v) >= 0.00001);
    setMinimumSignificantDigits(0);
    setMaximumSignificantDigits(3);
    setMinimumFractionDigits(0);
    setMaximumFractionDigits(2);
    const int n = int(suffixes.size());
    auto power = [&](int k) {
        // Exactly 10^(g(k+1)) as a decimal, then taken as a double.
        return std::strtod(("1e" + std::to_string(groupSize * unsigned(k + 1))).c_str(), nullptr);
    };
    for (int k = groupSize > 0 ? n - 1 : -1; k >= 0; --k) {
        if (!(v >= power(k))) continue;
        double q = v / power(k);
        int digits = digitCount(q);
        int significant = std::max(digits, 2);
        // 999999 would round to 1000 thousands: it is a million.
        if (k + 1 < n && roundedTo(q, significant, digits) >= power(k + 1) / power(k)) {
            ++k;
            q = v / power(k);
            digits = digitCount(q);
            significant = std::max(digits, 2);
        }
        setPositiveSuffix(suffixes[size_t(k)]);
        setMaximumSignificantDigits(significant);
        return stringFromNumber(q);
    }
    setPositiveSuffix("");
    setMaximumSignificantDigits(4);
    return stringFromNumber(v);
}
