#pragma once
// A safe formatter for the app's printf-style texts, including those that
// come from the string tables: "%@ %s %d %i %u %ld %lld %llu %lu %x %f %.1f
// %.2f %2.0f %e %g %%", flags "-+ 0#", widths, precisions and positional
// "%1$@". Arguments are a small variant (nothing, text, signed, unsigned,
// floating) checked against the placeholders; no argument ever reaches
// printf unchecked, whatever the format text says.
//
// Policy, one for every caller:
// - "%@" / "%s" of nothing (nullptr, nullopt) renders "(null)", as the
//   phone's formatter does; that is not a mismatch.
// - "%@" of a number renders it as the number's text (3 -> "3",
//   0.5 -> "0.5"); that is not a mismatch either.
// - A missing argument renders "" for "%@" and 0 for numbers ("%.1f" ->
//   "0.0"); a text given for a number renders 0; a floating value given for
//   an integer is truncated, an integer given for a float converted; an
//   integer too big for "%d" / "%u" renders in full. All of these, extra
//   arguments, and placeholders we do not support (rendered as written,
//   e.g. "%n", "%*d") are mismatches: they are listed in the result of
//   formatChecked and sent to the mismatch handler by format.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace core {

// One argument: nothing, text, signed or unsigned 64-bit integer, double.
// bool and char count as integers; any other type does not compile.
class FormatArg {
public:
    enum class Kind { Nil, Text, Int, UInt, Double };

    FormatArg() = default;
    template <typename T>
    FormatArg(const T& v) {  // NOLINT: implicit on purpose, args are written inline
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, std::nullptr_t> || std::is_same_v<U, std::nullopt_t>) {
        } else if constexpr (std::is_same_v<U, bool>) {
            value_ = static_cast<int64_t>(v ? 1 : 0);
        } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
            value_ = static_cast<int64_t>(v);
        } else if constexpr (std::is_integral_v<U>) {
            value_ = static_cast<uint64_t>(v);
        } else if constexpr (std::is_enum_v<U>) {
            value_ = static_cast<int64_t>(v);
        } else if constexpr (std::is_floating_point_v<U>) {
            value_ = static_cast<double>(v);
        } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
            value_ = std::string(v);
        } else if constexpr (std::is_array_v<U> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char>) {
            value_ = std::string(v);
        } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
            if (v) value_ = std::string(v);
        } else if constexpr (std::is_same_v<U, std::optional<std::string>>) {
            if (v) value_ = *v;
        } else {
            static_assert(sizeof(U) == 0, "FormatArg takes texts, numbers, nullptr and std::optional<std::string>");
        }
    }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    const std::string* text() const { return std::get_if<std::string>(&value_); }
    const int64_t* intValue() const { return std::get_if<int64_t>(&value_); }
    const uint64_t* uintValue() const { return std::get_if<uint64_t>(&value_); }
    const double* doubleValue() const { return std::get_if<double>(&value_); }

private:
    std::variant<std::monostate, std::string, int64_t, uint64_t, double> value_;
};

// The rendered text and every mismatch found (empty when all was right).
struct Formatted {
    std::string text;
    std::vector<std::string> mismatches;
    bool ok() const { return mismatches.empty(); }
};

// Renders without reporting; the caller reads the mismatches.
Formatted formatChecked(std::string_view format, const std::vector<FormatArg>& args);

// Renders and sends each mismatch to the handler (one call per mismatch).
std::string formatArgs(std::string_view format, const std::vector<FormatArg>& args);

template <typename... Args>
std::string format(std::string_view fmt, const Args&... args) {
    return formatArgs(fmt, std::vector<FormatArg>{FormatArg(args)...});
}

// Who hears about mismatches: by default one line on stderr. Tests install
// their own; reset with the process state. Called on the formatting thread.
using FormatMismatchHandler = std::function<void(std::string_view format, const std::string& mismatch)>;
void setFormatMismatchHandler(FormatMismatchHandler handler);

// What each argument of a format should be, in argument order: '@' text or
// object, 'i' integer, 'f' floating; '?' for a position no
// placeholder uses. Unsupported placeholders are left out. Used to check
// that translations take the same arguments as the original text.
std::string placeholderKinds(std::string_view format);

}  // namespace core
