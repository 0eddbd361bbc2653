#include "platform/core/SearchFold.h"

#include <algorithm>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "platform/core/Strings.h"

namespace core {

namespace {

// The combining accents of the Latin, Greek and Cyrillic letters; the marks
// of other scripts (the kana's voicing marks) change the letter and stay.
bool isAccentMark(UChar32 cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
           (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F);
}

}  // namespace

std::string foldedForSearch(std::string_view text) {
    auto utf8 = [](const icu::UnicodeString& s) {
        return fromUtf16(std::u16string_view(s.getBuffer(), static_cast<size_t>(std::max(s.length(), 0))));
    };
    const std::u16string units = toUtf16(text);
    icu::UnicodeString folded(units.data(), static_cast<int32_t>(units.size()));
    // Folding first: "ß" becomes "ss", and capitals decompose as small letters do.
    folded.foldCase();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return utf8(folded);
    const icu::UnicodeString decomposed = nfd->normalize(folded, status);
    if (U_FAILURE(status)) return utf8(folded);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 cp = decomposed.char32At(i);
        if (!isAccentMark(cp)) bare.append(cp);
        i += U16_LENGTH(cp);
    }
    const icu::UnicodeString composed = nfc->normalize(bare, status);
    return utf8(U_SUCCESS(status) ? composed : bare);
}

bool containsFolded(std::string_view text, std::string_view keyword) {
    if (keyword.empty()) return true;
    return contains(foldedForSearch(text), foldedForSearch(keyword));
}

}  // namespace core
