/*
 * Measures, cuts, trims, converts, escapes and searches UTF-8 text, and parses numbers out of it.
 * Code that needs whole characters walks the text with one decoder, which reports a malformed
 * sequence one byte at a time and so keeps moving forward; each caller decides what a bad byte
 * means, such as one UTF-16 unit or a replacement character. Code that looks only for ASCII works
 * on bytes, since no byte of a multi-byte character is below 0x80. Trimming and escaping are
 * templates given a character test, and the number parsers share the step that skips blanks and a
 * sign.
 */
#include "platform/core/Strings.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <memory>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "platform/core/ControlCharacters.h"

namespace core {

namespace {

// Lies above U+10FFFF, so no decoded character can equal it. It would pass a test like cp >=
// 0x10000, which is why callers rule it out before counting two units.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one code point at `i`; sets `len` to the bytes consumed (1 for a
// bad byte). Overlong forms, surrogates and values above U+10FFFF are bad.
char32_t decodeAt(std::string_view s, size_t i, size_t& len) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The failure returns below leave this at 1, so a caller steps over one byte and tries again
    // at the next: the cut-off pair E4 B8 counts as two bad bytes.
    len = 1;
    if (b0 < 0x80) return b0;
    int extra;
    char32_t cp;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        return kInvalid;
    }
    // The last continuation byte must exist before the loop reads it. For C3 A9 at the end of the
    // text, i + 1 is the last index and passes.
    if (i + static_cast<size_t>(extra) >= s.size()) return kInvalid;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return kInvalid;
        cp = (cp << 6) | (b & 0x3F);
    }
    // `min` is the smallest value that needs this many bytes: C0 80 yields 0, below 0x80, and is
    // refused as overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalid;
    len = static_cast<size_t>(extra) + 1;
    return cp;
}


bool isSpaceSeparator(char32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool isWhitespaceOrNewline(char32_t c) {
    return isSpaceSeparator(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

template <typename Pred>
std::string trimIf(std::string_view text, Pred pred) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t len;
        char32_t cp = decodeAt(text, begin, len);
        if (cp == kInvalid || !pred(cp)) break;
        begin += len;
    }
    // Find the end by walking forward and remembering the last non-blank.
    size_t end = begin;
    size_t i = begin;
    while (i < text.size()) {
        size_t len;
        char32_t cp = decodeAt(text, i, len);
        i += len;
        // A bad byte counts as text and is kept. For " a b " begin is 1, end moves to 2 and then
        // 4, and "a b" is left; a text of blanks alone leaves end at begin and gives an empty
        // string.
        if (cp == kInvalid || !pred(cp)) end = i;
    }
    return std::string(text.substr(begin, end - begin));
}

bool isAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isLegalUrlChar(unsigned char c) {
    if (isAsciiAlnum(c)) return true;
    // '%' is not listed, so a text that is already escaped gets escaped again: "%20" becomes
    // "%2520".
    static constexpr std::string_view legal = "!$&'()*+,-./:;=?@_~";
    return legal.find(static_cast<char>(c)) != std::string_view::npos;
}

template <typename Keep>
std::string escapeIf(std::string_view text, Keep keep) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up are escaped whatever `keep` would say, one escape per byte: "é"
        // becomes "%C3%A9".
        if (c < 0x80 && keep(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Position after leading white space and an optional sign; `negative` set.
size_t skipSpaceAndSign(std::string_view t, bool& negative) {
    size_t i = 0;
    while (i < t.size()) {
        size_t len;
        char32_t cp = decodeAt(t, i, len);
        if (cp == kInvalid || !isWhitespaceOrNewline(cp)) break;
        i += len;
    }
    negative = false;
    // Takes one sign at most. In "+-5" the '-' stays, and the number parsers find no digit there
    // and give 0.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    return i;
}


}  // namespace

// Does not check `cp`: the caller must pass a code point up to U+10FFFF that is not a surrogate.
// The first byte holds the top bits and each later one six more, so U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t utf16Length(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        size_t len;
        char32_t cp = decodeAt(text, i, len);
        // A bad byte counts as one unit, the same as the U+FFFD that toUtf16() puts in its place,
        // so the length here matches the size of that result.
        n += (cp != kInvalid && cp >= 0x10000) ? 2 : 1;
        i += len;
    }
    return n;
}

std::string utf16Substring(std::string_view text, size_t start, size_t length) {
    std::string out;
    size_t unit = 0;
    // Stops at SIZE_MAX instead of wrapping round, so a huge `length` means "to the end of the
    // text".
    const size_t end = (length > SIZE_MAX - start) ? SIZE_MAX : start + length;
    for (size_t i = 0; i < text.size() && unit < end;) {
        size_t len;
        char32_t cp = decodeAt(text, i, len);
        // In "a😀b" the emoji covers units 1 and 2. A range of 0 to 2 would split it and gives "a";
        // a range of 0 to 3 gives "a😀". Bad bytes take up a unit but are left out of the result.
        const size_t width = (cp != kInvalid && cp >= 0x10000) ? 2 : 1;
        // A character is kept only when both of its units lie inside the range.
        if (cp != kInvalid && unit >= start && unit + width <= end) appendUtf8(out, cp);
        unit += width;
        i += len;
    }
    return out;
}

std::string utf16Prefix(std::string_view text, size_t units) { return utf16Substring(text, 0, units); }

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    // Enough for the whole result: no character needs more UTF-16 units than it has UTF-8 bytes.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t len;
        char32_t cp = decodeAt(text, i, len);
        if (cp == kInvalid) cp = 0xFFFD;
        if (cp >= 0x10000) {
            // Splits the remaining 20 bits into two halves of ten: U+1F600 leaves 0xF600, which
            // gives D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

std::string fromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate counts only with a low one right after it. A lone half becomes U+FFFD
        // below, so appendUtf8() never receives a surrogate.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t len;
        if (decodeAt(text, i, len) == kInvalid) return false;
        i += len;
    }
    return true;
}

bool hasControlCharacter(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t len;
        const char32_t cp = decodeAt(text, i, len);
        // Tabs and line breaks count as controls too. kInvalid falls in neither range, so a stray
        // byte 0x85 is passed over, while C2 85, the encoded U+0085, is found.
        if (cp < 0x20 || (cp >= 0x7f && cp <= 0x9f)) return true;
        i += len;
    }
    return false;
}

namespace {

// Characters that draw nothing: white space, controls, the default-ignorable
// ones (format characters, variation selectors, tags) and the blank fillers.
bool drawsNothing(char32_t c) {
    if (c < 0x20 || (c >= 0x7f && c <= 0xa0) || isWhitespaceOrNewline(c)) return true;
    // Both ends of a range are included. The ranges are tried one by one, so their order does not
    // matter.
    static constexpr std::pair<char32_t, char32_t> kBlank[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
        {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x2800, 0x2800},
        {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},
        {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const auto& [first, last] : kBlank)
        if (c >= first && c <= last) return true;
    return false;
}

}  // namespace

// An empty text gives false, like one made only of blanks.
bool hasVisibleCharacter(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t len;
        const char32_t cp = decodeAt(text, i, len);
        if (cp == kInvalid || !drawsNothing(cp)) return true;  // a broken byte shows as a mark
        i += len;
    }
    return false;
}

std::string trimSpacesAndTabs(std::string_view text) { return trimIf(text, isSpaceSeparator); }

std::string trimWhitespace(std::string_view text) { return trimIf(text, isWhitespaceOrNewline); }

// Returns a view into the caller's buffer, not a copy, so it must not outlive that buffer. Other
// blanks, such as the no-break space, stay.
std::string_view trimAsciiSpacesAndTabs(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string asciiLowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Bytes of multi-byte characters are outside A to Z, so "É" keeps its case and the UTF-8
        // stays intact.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string asciiUppercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string replaceAll(std::string_view text, std::string_view target, std::string_view replacement) {
    // An empty target would be found at the same position again and again, and the loop would
    // never end.
    if (target.empty()) return std::string(text);
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(target, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(replacement);
        // The search goes on after the match in the original text, so inserted text is not
        // searched: "aaa" with "aa" replaced by "b" gives "ba".
        pos = hit + target.size();
    }
    out.append(text.substr(pos));
    return out;
}

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part. With
// a non-empty separator, join() with the same one restores the text.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
    if (separator.empty()) return {std::string(text)};
    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(separator, pos);
        if (hit == std::string_view::npos) break;
        parts.emplace_back(text.substr(pos, hit - pos));
        pos = hit + separator.size();
    }
    parts.emplace_back(text.substr(pos));
    return parts;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out.append(separator);
        out.append(parts[i]);
    }
    return out;
}

// Replaces every match using ICU. The error code tells which step failed: 1 the pattern, 2 making
// the matcher, 3 the replacement.
Result<std::string> regexReplace(std::string_view text, std::string_view pattern, std::string_view replacement) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const auto upattern = icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(upattern, 0, parseError, status));
    if (U_FAILURE(status) || !compiled) {
        return Error("core.regex", 1,
                     "bad pattern \"" + std::string(pattern) + "\" at offset " + std::to_string(parseError.offset) + ": " +
                         u_errorName(status));
    }
    const auto utext = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The matcher refers to `utext` and to the compiled pattern without copying them, so both must
    // be named objects that outlive it.
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(utext, status));
    if (U_FAILURE(status) || !matcher) return Error("core.regex", 2, std::string("cannot match: ") + u_errorName(status));
    const auto ureplacement =
        icu::UnicodeString::fromUTF8(icu::StringPiece(replacement.data(), static_cast<int32_t>(replacement.size())));
    // ICU reads the replacement as a template: $1 inserts the first group, and a literal '$' or
    // backslash needs a backslash before it.
    icu::UnicodeString result = matcher->replaceAll(ureplacement, status);
    if (U_FAILURE(status)) {
        return Error("core.regex", 3, "bad replacement \"" + std::string(replacement) + "\": " + u_errorName(status));
    }
    std::string out;
    result.toUTF8String(out);
    return out;
}

std::string percentEscapePath(std::string_view text) { return escapeIf(text, isLegalUrlChar); }

// Stricter than the path form, so a value cannot end its own field: "a&b=c" becomes "a%26b%3Dc".
std::string percentEscapeQueryValue(std::string_view text) {
    return escapeIf(text, [](unsigned char c) { return isAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; });
}

// `reserved` can only add characters to escape; it does not let through one that the URL test
// refuses.
std::string percentEscape(std::string_view text, std::string_view reserved) {
    return escapeIf(text, [reserved](unsigned char c) {
        return isLegalUrlChar(c) && reserved.find(static_cast<char>(c)) == std::string_view::npos;
    });
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two characters must follow the '%', so a text ending in "%4" fails as a whole.
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = hexValue(text[i + 1]);
        int lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    // Checked only at the end, because one character may be spread over several escapes: "%C3%A9"
    // is valid together, while "%C3" alone gives nullopt. A '+' is left as it is.
    if (!isValidUtf8(out)) return std::nullopt;
    return out;
}

bool boolValue(std::string_view text) {
    bool negative;
    size_t i = skipSpaceAndSign(text, negative);
    while (i < text.size() && text[i] == '0') ++i;
    // Leading zeros are already skipped, so "0" and "000" end here as false, while "007" goes on
    // to its '7' and is true.
    if (i >= text.size()) return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// Reads digits up to the first other character, so "12km" gives 12 and a text without digits gives
// 0. Values out of range stop at the nearest limit.
long long longLongValue(std::string_view text) {
    bool negative;
    size_t i = skipSpaceAndSign(text, negative);
    unsigned long long magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        // Tests before multiplying, because unsigned arithmetic would wrap silently. The flag
        // stays set even if a later digit would fit again.
        if (magnitude > (ULLONG_MAX - digit) / 10) {
            overflow = true;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    if (negative) {
        // The negative side reaches one further than LLONG_MAX. That magnitude does not fit in a
        // long long, so it is returned as LLONG_MIN instead of being negated.
        if (overflow || magnitude > static_cast<unsigned long long>(LLONG_MAX) + 1) return LLONG_MIN;
        return magnitude == static_cast<unsigned long long>(LLONG_MAX) + 1 ? LLONG_MIN : -static_cast<long long>(magnitude);
    }
    if (overflow || magnitude > static_cast<unsigned long long>(LLONG_MAX)) return LLONG_MAX;
    return static_cast<long long>(magnitude);
}

int intValue(std::string_view text) {
    const long long v = longLongValue(text);
    // Clamps where a plain cast would lose the high bits: "3000000000" gives INT_MAX.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double doubleValue(std::string_view text) {
    // Parse by hand up to the end of the number so the C locale's decimal
    // point is used whatever the process locale says.
    bool negative;
    size_t i = skipSpaceAndSign(text, negative);
    size_t start = i;
    while (i < text.size() && isAsciiDigit(text[i])) ++i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isAsciiDigit(text[i])) ++i;
    }
    // At least one digit is needed, before or after the point: ".5" and "5." pass, "." and an
    // empty text give 0.
    if (i == start || (i == start + 1 && text[start] == '.')) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // The exponent is taken only if it has a digit; otherwise the number ends before the 'e',
        // so "2em" reads as 2.
        if (j < text.size() && isAsciiDigit(text[j])) {
            while (j < text.size() && isAsciiDigit(text[j])) ++j;
            i = j;
        }
    }
    // Holds only digits, a point and an exponent, so strtod never sees the forms it would also
    // accept, such as "inf" or hexadecimal.
    std::string number(text.substr(start, i - start));
    // strtod honours LC_NUMERIC; switch to the C locale for this thread.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    locale_t old = c ? uselocale(c) : static_cast<locale_t>(0);
    double v = std::strtod(number.c_str(), nullptr);
    if (c) {
        // The earlier locale must be back in place before `c` is freed, since a locale still in
        // use must not be freed.
        uselocale(old);
        freelocale(c);
    }
    return negative ? -v : v;
}

// Orders texts byte by byte, but digit runs by value, so "img9" comes before "img10". A result of
// 0 does not mean identical texts: "a01" and "a1" compare equal.
int compareNumeric(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            // Compare the digit runs as numbers: skip leading zeros, then
            // the longer run is larger, then the first differing digit.
            size_t ie = i, je = j;
            while (ie < a.size() && isAsciiDigit(a[ie])) ++ie;
            while (je < b.size() && isAsciiDigit(b[je])) ++je;
            // Zero skipping stops at the last digit, so a run of zeros still keeps one and "00"
            // equals "0".
            size_t is = i, js = j;
            while (is + 1 < ie && a[is] == '0') ++is;
            while (js + 1 < je && b[js] == '0') ++js;
            // Comparing lengths first avoids converting to a number, so runs of any length work
            // without overflow.
            const size_t la = ie - is, lb = je - js;
            if (la != lb) return la < lb ? -1 : 1;
            int c = a.substr(is, la).compare(b.substr(js, lb));
            if (c != 0) return c < 0 ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        // Unsigned, so that non-ASCII bytes sort after ASCII even where char is signed.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up with no difference found, so the one with something left is the larger:
    // "a" comes before "ab".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace core
