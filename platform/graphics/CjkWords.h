#pragma once
// Words of Chinese text, so that lines break between words and not inside
// one. Line breaking by the Unicode rules alone may break between any two
// ideographs; a break that has to move back before a quotation mark (which
// holds to the text after it) then lands inside a word ("旅|程"). The word
// segmenter of the system's ICU, with its dictionary, knows the words.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace gfx::text {

// The byte ranges [first, second) of `utf8` that are words of two to four
// ideographs, in order. Empty for text without ideographs. Any thread.
std::vector<std::pair<size_t, size_t>> ideographicWords(const std::string& utf8);

}  // namespace gfx::text
