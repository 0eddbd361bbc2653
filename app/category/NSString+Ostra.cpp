#include "app/category/NSString+Ostra.h"

#include <cstdint>

namespace Ostra {

namespace {

// Length of the space separator starting at `i`, or 0.
size_t spaceAt(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t') return 1;
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) return 2;  // U+00A0
    if (i + 2 >= s.size()) return 0;
    unsigned char c1 = static_cast<unsigned char>(s[i + 1]), c2 = static_cast<unsigned char>(s[i + 2]);
    if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;                 // U+1680
    if (c == 0xE2 && c1 == 0x80 && (c2 <= 0x8A || c2 == 0xAF)) return 3;  // U+2000..U+200A, U+202F
    if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;                 // U+205F
    if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;                 // U+3000
    return 0;
}

// Length of the space separator that ends just before `end`, or 0.
size_t spaceBefore(std::string_view s, size_t end) {
    for (size_t len = 1; len <= 3 && len <= end; ++len)
        if (spaceAt(s, end - len) == len) return len;
    return 0;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000)) return false;
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

std::string stringBytrimmingWhiteSpaces(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end) {
        size_t n = spaceAt(text, begin);
        if (n == 0) break;
        begin += n;
    }
    while (end > begin) {
        size_t n = spaceBefore(text, end);
        if (n == 0 || end - n < begin) break;
        end -= n;
    }
    return std::string(text.substr(begin, end - begin));
}

std::optional<std::string> URLDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    if (!isValidUtf8(out)) return std::nullopt;
    return out;
}

std::optional<std::string> getValueStringFromUrl(std::string_view url, std::string_view param) {
    if (url.empty()) return std::nullopt;
    std::string needle(param);
    needle.push_back('=');
    size_t at = url.find(needle);
    if (at == std::string_view::npos) return std::nullopt;
    size_t start = at + needle.size();
    size_t amp = url.find('&', start);
    std::string_view value = url.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    return URLDecode(value);
}

}  // namespace Ostra
