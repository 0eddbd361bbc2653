/*
 * Renders printf-style format strings from typed arguments and reports mismatches instead of
 * reading arguments blindly. walk splits a format into literals and placeholders, and
 * parsePlaceholder sorts each placeholder into a family that selects renderObject, renderInteger
 * or renderFloating. Numbers reach snprintf through a directive rebuilt to fit the C type actually
 * passed, so the caller's text is not used as a printf format. formatChecked returns the text with
 * its mismatches, while formatArgs passes them to the handler shared under gHandlerMutex, or to
 * the log. placeholderKinds uses the same walk to describe the arguments a format expects.
 */
#include "platform/core/Format.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/Reset.h"

namespace core {

namespace {

constexpr int kMaxWidth = 4096;  // beyond this a width is a mistake, not layout

// Chooses the renderer. Unsupported is the default, so a placeholder that parsing abandons halfway
// is printed as written.
enum class Family { Object, Signed, Unsigned, Floating, Unsupported };

struct Placeholder {
    std::string raw;  // the placeholder as written
    int position = 0; // 1-based "%n$", 0 when sequential
    std::string flags;
    // -1 means not given, which differs from 0: "%.0f" prints no decimals, while "%f" uses
    // printf's default of six.
    int width = -1;
    int precision = -1;
    std::string length;
    char conversion = 0;
    Family family = Family::Unsupported;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Consumes all the digits but stops accumulating at INT_MAX, so a very long number neither
// overflows nor leaves digits behind. Without digits it returns 0, which makes "%.f" mean
// precision 0, as in C.
int readNumber(std::string_view s, size_t& i) {
    long long n = 0;
    while (i < s.size() && isDigit(s[i])) {
        if (n < INT_MAX) n = n * 10 + (s[i] - '0');
        ++i;
    }
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

// Parses the placeholder starting at `start` (on the "%"); `end` is set past it.
Placeholder parsePlaceholder(std::string_view f, size_t start, size_t& end) {
    Placeholder ph;
    size_t i = start + 1;
    // "%12$@": digits followed by "$" are a position, otherwise a width.
    size_t j = i;
    while (j < f.size() && isDigit(f[j])) ++j;
    // `j` only looks ahead. Unless a "$" follows the digits, `i` has not moved and they are read
    // again below as flags and width.
    if (j > i && j < f.size() && f[j] == '$') {
        ph.position = readNumber(f, i);
        ++i;
        if (ph.position == 0) ph.position = -1;  // "%0$d" is no position
    }
    while (i < f.size() && std::string_view("-+ 0#").find(f[i]) != std::string_view::npos) ph.flags += f[i++];
    // "*" is consumed so that `raw` covers the whole placeholder, but no argument is taken for it
    // and the family stays Unsupported.
    bool star = false;
    if (i < f.size() && f[i] == '*') {
        star = true;
        ++i;
    } else if (i < f.size() && isDigit(f[i])) {
        ph.width = readNumber(f, i);
    }
    if (i < f.size() && f[i] == '.') {
        ++i;
        if (i < f.size() && f[i] == '*') {
            star = true;
            ++i;
        } else {
            ph.precision = readNumber(f, i);
        }
    }
    // The two-letter lengths come first; otherwise "%lld" would match "l" and take the second "l"
    // for the conversion.
    static constexpr std::string_view lengths[] = {"hh", "ll", "h", "l", "q", "z", "j", "t", "L"};
    for (auto len : lengths) {
        if (f.substr(i, len.size()) == len) {
            ph.length = std::string(len);
            i += len.size();
            break;
        }
    }
    // The format ended before a conversion, as in "50%". The rest is kept as raw text and `end` is
    // the end of the format, which stops walk.
    if (i >= f.size()) {
        end = f.size();
        ph.raw = std::string(f.substr(start));
        return ph;
    }
    // Flags include the space, so "100% sure" reads "% s" as a text placeholder; a literal percent
    // sign has to be written "%%".
    ph.conversion = f[i++];
    end = i;
    ph.raw = std::string(f.substr(start, end - start));
    if (star || ph.position < 0 || ph.length == "L") return ph;
    switch (ph.conversion) {
        case '@':
        case 's':
            // A length on text, as in "%ls", leaves the placeholder unsupported, because text
            // arguments come in one form only.
            if (ph.length.empty()) ph.family = Family::Object;
            break;
        case 'd':
        case 'i':
            ph.family = Family::Signed;
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            ph.family = Family::Unsigned;
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            if (ph.length.empty() || ph.length == "l") ph.family = Family::Floating;
            break;
        default:
            break;
    }
    return ph;
}

// 64-bit conversions for "l", "ll", "q", "z", "j", "t"; 32-bit (C's int) otherwise.
bool isWide(const Placeholder& s) { return !s.length.empty() && s.length != "h" && s.length != "hh"; }

// Rebuilds the directive from its parts. The position is dropped and the length comes from the
// caller, who knows the C type it passes: "%2$08ld" with "ll" becomes "%08lld", the 0 being a flag
// and 8 the width.
std::string printfDirective(const Placeholder& s, const char* length) {
    std::string flags = s.flags;
    // "#" has no meaning for decimal integers; keep printf out of undefined ground.
    if (s.conversion == 'd' || s.conversion == 'i' || s.conversion == 'u') std::erase(flags, '#');
    std::string out = "%" + flags;
    if (s.width >= 0) out += std::to_string(std::min(s.width, kMaxWidth));
    if (s.precision >= 0) out += "." + std::to_string(std::min(s.precision, kMaxWidth));
    out += length;
    out += s.conversion;
    return out;
}

// `value` must have the type that the directive in `ph` names, since snprintf cannot check it.
// Results under 128 bytes use the stack buffer; longer ones, such as 1e308 under "%f", are
// formatted a second time into a string of the reported size.
template <typename T>
std::string cformat(const std::string& ph, T value) {
    char small[128];
    int n = std::snprintf(small, sizeof small, ph.c_str(), value);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    // One byte more for the terminating zero that snprintf writes; the resize below takes it off
    // again.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), ph.c_str(), value);
    big.resize(static_cast<size_t>(n));
    return big;
}

std::string shortestDouble(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

size_t codePoints(std::string_view s) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so the two bytes of "é"
    // count as one.
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Width and precision on text count characters, never splitting one.
std::string padText(std::string text, const Placeholder& s) {
    // Cuts before padding, so the width applies to the shortened text. With precision 2, "héllo"
    // stops at the first "l", byte 3, and keeps both bytes of "é"; width 5 then adds three spaces.
    if (s.precision >= 0) {
        size_t count = 0;
        size_t i = 0;
        for (; i < text.size(); ++i) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                if (count == static_cast<size_t>(s.precision)) break;
                ++count;
            }
        }
        text.resize(i);
    }
    const size_t width = static_cast<size_t>(std::min(s.width, kMaxWidth));
    // The test of s.width comes first because a missing width, -1, turns into a huge number in the
    // cast above. Padding is with spaces even when the "0" flag is given.
    if (s.width > 0 && codePoints(text) < width) {
        std::string pad(width - codePoints(text), ' ');
        text = s.flags.find('-') != std::string::npos ? text + pad : pad + text;
    }
    return text;
}

const char* kindName(FormatArg::Kind k) {
    switch (k) {
        case FormatArg::Kind::Nil: return "nothing";
        case FormatArg::Kind::Text: return "a text";
        case FormatArg::Kind::Int: return "a signed integer";
        case FormatArg::Kind::UInt: return "an unsigned integer";
        case FormatArg::Kind::Double: return "a floating number";
    }
    return "?";
}

// Integers are printed from the argument's own kind, so a mismatch between signed and unsigned or
// between 32 and 64 bits does not cut the number short. Problems are added to `issues` while some
// text is still returned.
std::string renderInteger(const Placeholder& s, const FormatArg* arg, std::vector<std::string>& issues) {
    const bool isSigned = s.family == Family::Signed;
    const bool wide = isWide(s);
    if (!arg) {
        issues.push_back(s.raw + ": missing argument, rendered 0");
        return isSigned ? cformat(printfDirective(s, "ll"), 0LL) : cformat(printfDirective(s, "ll"), 0ULL);
    }
    // `sv` and `uv` hold the same 64 bits in two readings. `negative` is kept apart because an
    // unsigned value above INT64_MAX makes `sv` negative though the number is not.
    int64_t sv = 0;
    uint64_t uv = 0;
    bool negative = false;  // the value as a signed number is negative
    switch (arg->kind()) {
        case FormatArg::Kind::Int:
            sv = *arg->intValue();
            uv = static_cast<uint64_t>(sv);
            negative = sv < 0;
            break;
        case FormatArg::Kind::UInt:
            uv = *arg->uintValue();
            sv = static_cast<int64_t>(uv);
            break;
        case FormatArg::Kind::Double: {
            double d = *arg->doubleValue();
            issues.push_back(s.raw + ": given " + std::string(kindName(arg->kind())) + ", truncated to an integer");
            // Converting NaN or a value outside int64_t to an integer is undefined in C++. NaN
            // becomes 0 and the rest is held within 9.2e18, a little below the limit of about
            // 9.223e18.
            if (d != d) d = 0;
            if (d >= 9.2e18) d = 9.2e18;
            if (d <= -9.2e18) d = -9.2e18;
            sv = static_cast<int64_t>(d);
            uv = static_cast<uint64_t>(sv);
            negative = sv < 0;
            break;
        }
        default:
            issues.push_back(s.raw + ": given " + std::string(kindName(arg->kind())) + ", rendered 0");
            break;
    }
    const bool isUIntArg = arg->kind() == FormatArg::Kind::UInt;
    // "h" and "hh" come here too and are treated as plain int, so 70000 under "%hd" prints as
    // 70000 and is not wrapped to 16 bits.
    if (!wide) {
        // C's int: values that fit print exactly as printf would (including
        // -1 under "%u"); larger ones are printed whole and reported.
        const bool fits = isUIntArg ? uv <= UINT32_MAX && (!isSigned || uv <= INT32_MAX)
                                    : sv >= INT32_MIN && sv <= static_cast<int64_t>(UINT32_MAX) && (!isSigned || sv <= INT32_MAX);
        // A signed argument fits "%u" from INT32_MIN to UINT32_MAX, so -1 prints as 4294967295.
        // Under "%d" the upper limit is INT32_MAX.
        if (fits) {
            if (isSigned) return cformat(printfDirective(s, ""), static_cast<int>(sv));
            return cformat(printfDirective(s, ""), static_cast<unsigned>(uv));
        }
        issues.push_back(s.raw + ": value out of range for a 32-bit placeholder, printed in full");
        // The conversion follows the sign of the value: 3000000000 under "%d" is printed with
        // "%llu", and -5000000000 under "%x" with "%lld". 5000000000 under "%x" stays hexadecimal
        // and gives 12a05f200.
        if (negative) {
            Placeholder signedPh = s;
            if (!isSigned) signedPh.conversion = 'd';
            return cformat(printfDirective(signedPh, "ll"), static_cast<long long>(sv));
        }
        Placeholder unsignedPh = s;
        if (isSigned) unsignedPh.conversion = 'u';
        return cformat(printfDirective(unsignedPh, "ll"), static_cast<unsigned long long>(uv));
    }
    if (isSigned) {
        if (isUIntArg && uv > static_cast<uint64_t>(INT64_MAX)) {
            // An id above the signed range under "%lld": show the real number.
            Placeholder unsignedPh = s;
            unsignedPh.conversion = 'u';
            return cformat(printfDirective(unsignedPh, "ll"), static_cast<unsigned long long>(uv));
        }
        return cformat(printfDirective(s, "ll"), static_cast<long long>(sv));
    }
    // A negative signed argument shows its 64-bit pattern here, as in C: -1 under "%llu" prints
    // 18446744073709551615.
    return cformat(printfDirective(s, "ll"), static_cast<unsigned long long>(uv));
}

// An integer under a floating placeholder is converted and reported; beyond 2^53 the conversion
// may round it. A missing or unsuitable argument leaves `v` at 0, still shaped by the placeholder,
// so "%.2f" prints "0.00".
std::string renderFloating(const Placeholder& s, const FormatArg* arg, std::vector<std::string>& issues) {
    double v = 0;
    if (!arg) {
        issues.push_back(s.raw + ": missing argument, rendered 0");
    } else if (auto d = arg->doubleValue()) {
        v = *d;
    } else if (auto i = arg->intValue()) {
        v = static_cast<double>(*i);
        issues.push_back(s.raw + ": given " + std::string(kindName(arg->kind())) + ", converted");
    } else if (auto u = arg->uintValue()) {
        v = static_cast<double>(*u);
        issues.push_back(s.raw + ": given " + std::string(kindName(arg->kind())) + ", converted");
    } else {
        issues.push_back(s.raw + ": given " + std::string(kindName(arg->kind())) + ", rendered 0");
    }
    return cformat(printfDirective(s, ""), v);
}

// Takes an argument of whatever kind and turns it into text, then applies width and precision to
// that text. Nil prints "(null)" and is not reported; only a missing argument is.
std::string renderObject(const Placeholder& s, const FormatArg* arg, std::vector<std::string>& issues) {
    if (!arg) {
        issues.push_back(s.raw + ": missing argument, rendered empty");
        return padText("", s);
    }
    switch (arg->kind()) {
        case FormatArg::Kind::Nil: return padText("(null)", s);
        case FormatArg::Kind::Text: return padText(*arg->text(), s);
        case FormatArg::Kind::Int: return padText(std::to_string(*arg->intValue()), s);
        case FormatArg::Kind::UInt: return padText(std::to_string(*arg->uintValue()), s);
        case FormatArg::Kind::Double: return padText(shortestDouble(*arg->doubleValue()), s);
    }
    return {};
}

// Calls back in the order of the format, with literals as views into it. parsePlaceholder sets
// `end` beyond the "%", so each round moves forward and the loop ends.
template <typename OnLiteral, typename OnPlaceholder>
void walk(std::string_view f, OnLiteral onLiteral, OnPlaceholder onPlaceholder) {
    size_t i = 0;
    while (i < f.size()) {
        size_t pct = f.find('%', i);
        if (pct == std::string_view::npos) {
            onLiteral(f.substr(i));
            return;
        }
        if (pct > i) onLiteral(f.substr(i, pct - i));
        // Handled before parsing, so "%%d" gives the literal "%" followed by the literal "d" and
        // takes no argument.
        if (pct + 1 < f.size() && f[pct + 1] == '%') {
            onLiteral("%");
            i = pct + 2;
            continue;
        }
        size_t end;
        Placeholder ph = parsePlaceholder(f, pct, end);
        onPlaceholder(ph);
        i = end;
    }
}

std::mutex gHandlerMutex;
FormatMismatchHandler gHandler;

void defaultHandler(std::string_view format, const std::string& mismatch) {
    logWarning("core", "format \"" + std::string(format) + "\": " + mismatch);
}

// The variable exists for its initializer, which registers the hook during static initialization.
// A reset drops the handler, and mismatches go to the log again.
const bool gFormatResetRegistered = [] {
    registerResetHook([] {
        std::lock_guard lock(gHandlerMutex);
        gHandler = nullptr;
    });
    return true;
}();

}  // namespace

Formatted formatChecked(std::string_view format, const std::vector<FormatArg>& args) {
    Formatted out;
    std::vector<bool> used(args.size(), false);
    // Counts sequential placeholders only. Positions do not move it, so "%2$@ %@" with the
    // arguments a and b gives "b a".
    size_t next = 0;
    walk(
        format, [&](std::string_view lit) { out.text.append(lit); },
        [&](const Placeholder& ph) {
            // Returns before an index is taken, so an unsupported placeholder does not shift the
            // arguments of those after it.
            if (ph.family == Family::Unsupported) {
                out.text += ph.raw;
                out.mismatches.push_back(ph.raw + ": unsupported placeholder, rendered as written");
                return;
            }
            size_t index = ph.position > 0 ? static_cast<size_t>(ph.position - 1) : next++;
            // An index past the end gives a null pointer, which the render functions report as a
            // missing argument.
            const FormatArg* arg = index < args.size() ? &args[index] : nullptr;
            if (arg) used[index] = true;
            switch (ph.family) {
                case Family::Object: out.text += renderObject(ph, arg, out.mismatches); break;
                case Family::Signed:
                case Family::Unsigned: out.text += renderInteger(ph, arg, out.mismatches); break;
                case Family::Floating: out.text += renderFloating(ph, arg, out.mismatches); break;
                case Family::Unsupported: break;
            }
        });
    // An argument shown twice through positions counts as used once; the leftovers share a single
    // mismatch.
    size_t unused = 0;
    for (bool u : used) unused += !u;
    if (unused) out.mismatches.push_back(std::to_string(unused) + " argument(s) not used by any placeholder");
    return out;
}

std::string formatArgs(std::string_view format, const std::vector<FormatArg>& args) {
    Formatted f = formatChecked(format, args);
    if (!f.ok()) {
        FormatMismatchHandler handler;
        {
            std::lock_guard lock(gHandlerMutex);
            // Copied under the lock and called after its release, so a handler may itself call
            // formatArgs or setFormatMismatchHandler without locking the mutex twice.
            handler = gHandler;
        }
        for (const auto& m : f.mismatches) {
            if (handler) {
                handler(format, m);
            } else {
                defaultHandler(format, m);
            }
        }
    }
    // A member of a local is not moved on return by itself, so without std::move the text would be
    // copied.
    return std::move(f.text);
}

void setFormatMismatchHandler(FormatMismatchHandler handler) {
    std::lock_guard lock(gHandlerMutex);
    gHandler = std::move(handler);
}

// Gives one letter per argument, ordered by argument index and not by place in the format: "%2$d
// %1$@" gives "@i". Signed and unsigned integers share "i".
std::string placeholderKinds(std::string_view format) {
    std::string kinds;
    size_t next = 0;
    walk(
        format, [](std::string_view) {},
        [&](const Placeholder& ph) {
            char k;
            switch (ph.family) {
                case Family::Object: k = '@'; break;
                case Family::Signed:
                case Family::Unsigned: k = 'i'; break;
                case Family::Floating: k = 'f'; break;
                default: return;
            }
            // Must follow the same index rule as formatChecked, or the letters would describe
            // other arguments than those rendered.
            size_t index = ph.position > 0 ? static_cast<size_t>(ph.position - 1) : next++;
            if (kinds.size() <= index) kinds.resize(index + 1, '?');
            kinds[index] = k;
        });
    return kinds;
}

}  // namespace core
