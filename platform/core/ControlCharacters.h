#pragma once
// Texts a person could not have typed. Defined beside the UTF-8 helpers
// (Strings.cpp), declared apart so that few files depend on it.
#include <string_view>

namespace core {

// Whether the text holds a control character (U+0000-U+001F, U+007F-U+009F):
// tabs, line breaks and NUL included.
[[nodiscard]] bool hasControlCharacter(std::string_view text);

}  // namespace core
