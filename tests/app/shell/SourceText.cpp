/*
 * Reads C++ source by scanning characters rather than parsing it. codeOnly() overwrites comments,
 * raw strings and character literals with spaces, and readAppCode() passes the text of the sources
 * it finds through it. The helpers for brackets, splitting, trimming and words expect that blanked
 * text, so a bracket in a comment or a character literal cannot upset their counts, while they
 * step over plain literals themselves. They keep no state between calls and trade in offsets,
 * which stay valid because blanking does not change the length.
 */
#include "tests/app/shell/SourceText.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace sourcetext {

namespace {
constexpr size_t npos = std::string::npos;
}  // namespace

std::string codeOnly(const std::string& code) {
    std::string out = code;
    // Overwrites instead of erasing, so an offset in the result is the same place in the input.
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < out.size(); ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const char next = i + 1 < code.size() ? code[i + 1] : '\0';
        size_t stop = i;
        if (c == '/' && next == '/') {
            stop = code.find('\n', i);
        } else if (c == '/' && next == '*') {
            stop = code.find("*/", i + 2);
            if (stop != std::string::npos) stop += 2;
        } else if (c == 'R' && next == '"' && (i == 0 || !isIdentifierChar(code[i - 1]))) {
            // The delimiter before '(' belongs to the closing mark: R"x(a)x" ends at )x", so a
            // bare )" inside would not end it. Without an end, the rest of the text is blanked.
            const size_t open = code.find('(', i + 2);
            const std::string close = open == std::string::npos ? "" : ")" + code.substr(i + 2, open - i - 2) + "\"";
            stop = open == std::string::npos ? std::string::npos : code.find(close, open);
            if (stop != std::string::npos) stop += close.size();
        } else if (c == '\'') {
            // A backslash takes the next character with it, so '\'' ends at its third quote and
            // not its second.
            stop = i + 1;
            while (stop < code.size() && code[stop] != '\'') stop += code[stop] == '\\' ? 2 : 1;
            ++stop;
        } else if (c == '"') {
            // A plain literal stays as it is.
            ++i;
            while (i < code.size() && code[i] != '"') i += code[i] == '\\' ? 2 : 1;
            // i rests on the closing quote, which the loop steps past, so a // inside a literal
            // does not start a comment.
            continue;
        } else {
            continue;
        }
        if (stop == std::string::npos || stop > code.size()) stop = code.size();
        blank(i, stop);
        // One short of stop because the loop adds one; after a line comment the scan goes on at
        // its newline.
        i = stop - 1;
    }
    return out;
}

std::vector<CodeFile> readAppCode(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "app")) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) paths.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting gives the same file order on each run.
    std::sort(paths.begin(), paths.end());
    std::vector<CodeFile> files;
    for (const auto& path : paths) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        files.push_back({std::filesystem::relative(path, root).string(), codeOnly(text.str())});
    }
    return files;
}

int lineAt(const std::string& code, size_t at) {
    at = std::min(at, code.size());
    return 1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<long>(at), '\n'));
}

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

namespace {

// From `from`, the first bracket that closes one opened before `from`, or
// with `separators` the first ';' or ',' outside brackets, whichever comes
// first; npos when neither does.
size_t walkBrackets(const std::string& c, size_t from, bool separators) {
    int depth = 0;
    for (size_t i = from; i < c.size(); ++i) {
        const char ch = c[i];
        if (ch == '"') {
            for (++i; i < c.size() && c[i] != '"'; ++i)
                if (c[i] == '\\') ++i;
        } else if (ch == '(' || ch == '[' || ch == '{') {
            ++depth;
        } else if (ch == ')' || ch == ']' || ch == '}') {
            // Tested before the count drops: in "a(b))" from 0 the first ')' brings depth from 1
            // to 0, and the second is returned.
            if (depth-- == 0) return i;
        } else if (separators && (ch == ';' || ch == ',') && depth == 0) {
            return i;
        }
    }
    return npos;
}

}  // namespace

size_t closingOf(const std::string& c, size_t open) { return walkBrackets(c, open + 1, false); }

size_t openingOf(const std::string& c, size_t close) {
    int depth = 0;
    for (size_t i = close + 1; i-- > 0;) {
        const char ch = c[i];
        if (ch == '"' && !(i > 0 && c[i - 1] == '\\')) {
            while (i-- > 0 && !(c[i] == '"' && !(i > 0 && c[i - 1] == '\\'))) {
            }
            // i-- wraps to npos when the text starts before an opening quote is found.
            if (i == npos) return npos;
        } else if (ch == ')' || ch == ']' || ch == '}') {
            ++depth;
        } else if (ch == '(' || ch == '[' || ch == '{') {
            if (--depth == 0) return i;
        }
    }
    return npos;
}

std::vector<std::pair<size_t, size_t>> splitTopLevel(const std::string& c, size_t from, size_t to, char sep) {
    std::vector<std::pair<size_t, size_t>> parts;
    size_t start = from;
    for (size_t i = from; i < to; ++i) {
        const char ch = c[i];
        if (ch == '"' || ch == '(' || ch == '[' || ch == '{') {
            const size_t end = ch == '"' ? [&] {
                size_t k = i + 1;
                while (k < to && c[k] != '"') k += c[k] == '\\' ? 2 : 1;
                return k;
            }()
                                         : closingOf(c, i);
            // A bracket or literal that does not end before `to` stops the cutting, and everything
            // since the last separator becomes the final part.
            if (end == npos || end >= to) break;
            i = end;
        } else if (ch == sep) {
            parts.emplace_back(start, i);
            start = i + 1;
        }
    }
    // Added even when empty, so an empty range gives one empty part and "a,,b" gives three.
    parts.emplace_back(start, to);
    return parts;
}

void trimRange(const std::string& c, size_t& from, size_t& to) {
    while (from < to && std::isspace(static_cast<unsigned char>(c[from]))) ++from;
    while (to > from && std::isspace(static_cast<unsigned char>(c[to - 1]))) --to;
}

// `value` is the text of the one or more adjacent literals that make up
// [from, to).
bool literalsOnly(const std::string& c, size_t from, size_t to, std::string& value) {
    value.clear();
    size_t i = from;
    bool any = false;
    while (i < to) {
        if (std::isspace(static_cast<unsigned char>(c[i]))) {
            ++i;
            continue;
        }
        if (c[i] != '"') return false;
        for (++i; i < to && c[i] != '"'; ++i) {
            if (c[i] == '\\' && i + 1 < to) ++i;
            value += c[i];
        }
        ++i;
        any = true;
    }
    // False for a range that is empty or all spaces.
    return any;
}

// The identifier ending just before `at` (spaces skipped).
std::string wordBefore(const std::string& c, size_t at, size_t* start) {
    size_t end = at;
    while (end > 0 && std::isspace(static_cast<unsigned char>(c[end - 1]))) --end;
    size_t begin = end;
    while (begin > 0 && isIdentifierChar(c[begin - 1])) --begin;
    if (start) *start = begin;
    return c.substr(begin, end - begin);
}

size_t expressionEnd(const std::string& c, size_t from) {
    const size_t end = walkBrackets(c, from, true);
    return end == npos ? c.size() : end;
}

bool isWordAt(const std::string& c, size_t at, std::string_view word) {
    // `at` may equal the size but not exceed it, since compare() throws beyond that. "tab" does
    // not match at the start of "tabs", because an identifier character follows.
    return c.compare(at, word.size(), word) == 0 && (at == 0 || !isIdentifierChar(c[at - 1])) &&
           (at + word.size() >= c.size() || !isIdentifierChar(c[at + word.size()]));
}

}  // namespace sourcetext
