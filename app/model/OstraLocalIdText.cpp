/*
 * Packs an id text ending in 16 hex digits, a dash and a number into a head and one 64-bit word,
 * and rebuilds the text on demand. assign picks the compact form only when the rebuilt text would
 * match its input character for character; other text stays whole in head_ with tail_ at 0.
 * Reading back puts tailText's output after the head when isCompact() holds, so parsing and
 * writing must agree on digit count, letter case and leading zeros.
 */
#include "app/model/OstraLocalIdText.h"

#include <charconv>
#include <ostream>

namespace {

// Set in every compact tail_, so that hex 0 with number 0 still differs from the 0 that marks
// whole text.
constexpr uint64_t kCompact = uint64_t(1) << 63;
constexpr int kNumberBits = 10;
constexpr uint64_t kNumberMask = (uint64_t(1) << kNumberBits) - 1;
// Bits 10 to 62 leave 53 bits for the hex value, so the digits of a compact id begin with 000 or
// 001.
constexpr uint64_t kHexLimit = uint64_t(1) << (63 - kNumberBits);
constexpr size_t kHexDigits = 16;
constexpr char kHex[] = "0123456789ABCDEF";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower case is kept whole: it would not read back the same
}

// Digits of the number, as written: no leading zero, at most four.
size_t numberDigits(uint64_t number) { return number < 10 ? 1 : number < 100 ? 2 : number < 1000 ? 3 : 4; }

}  // namespace

void OstraLocalIdText::assign(std::string_view text) {
    tail_ = 0;
    if (text.empty()) {
        head_.reset();
        return;
    }
    // "<head>-<16 hex>-<number>": the number's digits, then the hex digits.
    const size_t dash = text.rfind('-');
    const size_t digits = dash == std::string_view::npos ? 0 : text.size() - dash - 1;
    // The lower bound on dash keeps the index in range and leaves the head at least one character
    // before its own dash. A number written "07" is kept whole, since it would be rebuilt as "7".
    if (digits >= 1 && digits <= 4 && dash >= kHexDigits + 2 && text[dash - kHexDigits - 1] == '-' &&
        (digits == 1 || text[dash + 1] != '0')) {
        uint64_t number = 0;
        const auto [end, error] = std::from_chars(text.data() + dash + 1, text.data() + text.size(), number);
        uint64_t hex = 0;
        bool hexOk = true;
        for (size_t i = dash - kHexDigits; i < dash && hexOk; ++i) {
            const int value = hexValue(text[i]);
            hexOk = value >= 0;
            hex = hex << 4 | static_cast<uint64_t>(value < 0 ? 0 : value);
        }
        if (error == std::errc() && end == text.data() + text.size() && number <= kNumberMask && hexOk &&
            hex < kHexLimit) {
            // The head keeps its closing dash: "T-7-00000000000000FF-12" gives the head "T-7-" and
            // a tail_ of bit 63, 255 << 10 and 12.
            head_ = text.substr(0, dash - kHexDigits);
            tail_ = kCompact | hex << kNumberBits | number;
            return;
        }
    }
    head_ = text;
}

size_t OstraLocalIdText::size() const noexcept {
    if (!isCompact()) return head_ ? head_->size() : 0;
    return head_->size() + kHexDigits + 1 + numberDigits(tail_ & kNumberMask);
}

std::string_view OstraLocalIdText::tailText(char (&out)[kTailRoom]) const {
    // Bit 63 is cleared before the shift; otherwise it would land in bit 53 and change the third
    // hex digit.
    uint64_t hex = (tail_ & ~kCompact) >> kNumberBits;
    for (size_t i = kHexDigits; i-- > 0; hex >>= 4) out[i] = kHex[hex & 0xF];
    out[kHexDigits] = '-';
    const auto end = std::to_chars(out + kHexDigits + 1, out + kTailRoom, tail_ & kNumberMask).ptr;
    return {out, static_cast<size_t>(end - out)};
}

void OstraLocalIdText::appendTo(std::string& out) const {
    if (!isCompact()) {
        if (head_) out.append(*head_);
        return;
    }
    char tail[kTailRoom];
    out.append(*head_).append(tailText(tail));
}

std::string OstraLocalIdText::str() const {
    std::string text;
    if (isCompact()) text.reserve(size());
    appendTo(text);
    return text;
}

std::string_view OstraLocalIdText::view(std::string& scratch) const {
    if (!isCompact()) return head_ ? std::string_view(*head_) : std::string_view();
    scratch.clear();
    appendTo(scratch);
    return scratch;
}

bool operator==(const OstraLocalIdText& a, std::string_view b) {
    if (!a.isCompact()) return a.head_ ? std::string_view(*a.head_) == b : b.empty();
    // Compared in place: this runs in exit handlers too, after the thread's own objects are gone.
    const std::string_view head = *a.head_;
    char tail[OstraLocalIdText::kTailRoom];
    // The prefix test must come first: substr throws when its start lies past the end of b.
    return b.starts_with(head) && b.substr(head.size()) == a.tailText(tail);
}

std::string operator+(const OstraLocalIdText& a, std::string_view b) {
    std::string text;
    text.reserve(a.size() + b.size());
    a.appendTo(text);
    text.append(b);
    return text;
}

std::string operator+(std::string_view a, const OstraLocalIdText& b) {
    std::string text;
    text.reserve(a.size() + b.size());
    text.append(a);
    b.appendTo(text);
    return text;
}

std::ostream& operator<<(std::ostream& out, const OstraLocalIdText& id) { return out << '"' << id.str() << '"'; }
