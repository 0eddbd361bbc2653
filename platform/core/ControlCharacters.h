#pragma once
// Texts a person could not have typed. Defined beside the UTF-8 helpers
// (Strings.cpp), declared apart so that few files depend on it.
#include <string_view>

namespace core {

// Whether the text holds a control character (U+0000-U+001F, U+007F-U+009F):
// tabs, line breaks and NUL included.
[[nodiscard]] bool hasControlCharacter(std::string_view text);

// Whether the text holds a character that shows: not only spaces, control
// and format characters (a zero-width space, a joiner, a direction mark,
// a variation selector) or fillers that draw nothing. A password of such
// characters looks empty and could never be told from another.
[[nodiscard]] bool hasVisibleCharacter(std::string_view text);

}  // namespace core
