#include "platform/graphics/CjkWords.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <memory>

namespace gfx::text {

namespace {

// Longer runs the dictionary rarely calls one word; a line must still be
// able to break inside an unknown run that does not fit.
constexpr int kLongestWord = 4;

bool isIdeograph(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_IDEOGRAPHIC); }

bool hasIdeograph(const std::string& utf8) {
    // Ideographs of the basic and extended planes are three or four bytes long.
    for (unsigned char c : utf8)
        if (c >= 0xE3) return true;
    return false;
}

// One segmenter per thread: a break iterator is not for two threads at once.
icu::BreakIterator* segmenter() {
    thread_local std::unique_ptr<icu::BreakIterator> words = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createWordInstance(icu::Locale::getChinese(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return words.get();
}

}  // namespace

std::vector<std::pair<size_t, size_t>> ideographicWords(const std::string& utf8) {
    std::vector<std::pair<size_t, size_t>> found;
    if (!hasIdeograph(utf8)) return found;
    icu::BreakIterator* words = segmenter();
    if (!words) return found;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    words->setText(text);
    // UTF-16 offsets to byte offsets, walking both texts together.
    int32_t unit = 0;
    size_t byte = 0;
    auto toByte = [&](int32_t target) {
        while (unit < target && unit < text.length()) {
            const UChar32 c = text.char32At(unit);
            byte += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
            unit += U16_LENGTH(c);
        }
        return byte;
    };
    for (int32_t start = words->first(), end = words->next(); end != icu::BreakIterator::DONE;
         start = end, end = words->next()) {
        int ideographs = 0;
        bool all = true;
        for (int32_t i = start; i < end; i += U16_LENGTH(text.char32At(i))) {
            if (!isIdeograph(text.char32At(i))) {
                all = false;
                break;
            }
            ++ideographs;
        }
        if (!all || ideographs < 2 || ideographs > kLongestWord) continue;
        const size_t from = toByte(start);
        found.emplace_back(from, toByte(end));
    }
    return found;
}

}  // namespace gfx::text
