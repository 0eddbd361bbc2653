#pragma once
// Reading the app's sources as code, for the tests that check the names the
// sources give (screens, pictures) against what the app holds.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sourcetext {

// `code` with its comments, raw strings and character literals blanked
// (newlines kept, so lines still count): what is left in quotes is a plain
// string literal.
std::string codeOnly(const std::string& code);

struct CodeFile {
    std::string rel;   // relative to the root: "app/x/A.cpp"
    std::string code;  // codeOnly() of its text
};
// Every .cpp and .h under <root>/app as code, sorted by path.
std::vector<CodeFile> readAppCode(const std::filesystem::path& root);

// The 1-based line of offset `at` in `code`.
int lineAt(const std::string& code, size_t at);

bool isIdentifierChar(char c);

// Reading code returned by codeOnly(); positions are offsets into it and
// ranges are [from, to). Literals are skipped wherever brackets are counted.

// The bracket closing the one at `open` ("(", "[" or "{"), or npos.
size_t closingOf(const std::string& code, size_t open);
// The bracket opening the one at `close`, or npos.
size_t openingOf(const std::string& code, size_t close);
// [from, to) cut at the separators outside brackets and literals.
std::vector<std::pair<size_t, size_t>> splitTopLevel(const std::string& code, size_t from, size_t to, char sep);
// The range without the spaces at its ends.
void trimRange(const std::string& code, size_t& from, size_t& to);
// Whether [from, to) is one or more adjacent literals; `value` their text.
bool literalsOnly(const std::string& code, size_t from, size_t to, std::string& value);
// The identifier ending just before `at` (spaces skipped); its start in `start`.
std::string wordBefore(const std::string& code, size_t at, size_t* start = nullptr);
// The end of the expression starting at `from`: a ';' or ',' outside
// brackets, or the bracket that closes around it.
size_t expressionEnd(const std::string& code, size_t from);
// Whether `word` stands at `at` as a whole identifier.
bool isWordAt(const std::string& code, size_t at, std::string_view word);

}  // namespace sourcetext
