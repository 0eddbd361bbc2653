#pragma once
// The texts of replies in the comment threads. A reply is a comment that
// begins with the reply prefix of the answered user's name; the post names
// that user ("to") only while the text still holds the name. Blanks are
// spaces and tabs (and the other space separators), not line ends.
// Main loop only (the interface language is the app state's).
#include <optional>
#include <string>
#include <string_view>

namespace ReplyText {

// "%@%@: " in the Chinese interface, else "%@ %@: ", of the localized
// "REPLY" and the name.
std::string prefix(const std::string& userName);
std::string prefix(const std::string& userName, bool chinese);
// The text without leading and trailing blanks.
std::string trimmed(std::string_view text);
// The trimmed text is nothing but the reply prefix of the name (in either
// interface's form, trimmed too); false without a name.
bool isBarePrefix(std::string_view trimmedText, const std::optional<std::string>& userName);
// What follows the reply prefix of the name (either interface's form) that
// the text starts with, trimmed; the text as it is when it starts with none.
std::string withoutPrefix(std::string_view text, const std::string& userName);
// A name is given, is not empty, and occurs in the text.
bool mentions(std::string_view text, const std::optional<std::string>& userName);

}  // namespace ReplyText
