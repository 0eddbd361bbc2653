/*
 * Builds a searchable index of C++ code by scanning its text for brackets and words, without a
 * real parser. The constructor reads the files, blanks their preprocessor lines and then runs
 * three finders over each: structs and classes, functions, and string constants. The struct pass
 * has to come first, because the function pass looks up a method's class in the bodies it
 * recorded. Positions are offsets into the blanked code, and file numbers are indexes into files.
 * The lookups at the end return pointers into the index, or null when nothing fits.
 */
#include "tests/app/shell/SourceIndex.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "tests/app/shell/SourceText.h"

namespace sourcetext {

namespace fs = std::filesystem;
namespace {
constexpr size_t kNoPos = std::string::npos;
}  // namespace

SourceIndex::SourceIndex(const fs::path& root) {
    for (auto& read : readAppCode(root)) {
        SourceFile file;
        file.rel = std::move(read.rel);
        file.code = std::move(read.code);
        // Preprocessor lines name headers, not pictures.
        for (size_t at = 0; at < file.code.size();) {
            size_t first = file.code.find_first_not_of(" \t", at);
            size_t end = file.code.find('\n', at);
            if (end == kNoPos) end = file.code.size();
            // Overwritten with spaces, not removed, so offsets and line breaks stay as they were.
            // On an empty line first lands on the line break, which equals end, and nothing is
            // touched.
            if (first != kNoPos && first < end && file.code[first] == '#')
                std::fill(file.code.begin() + static_cast<long>(first), file.code.begin() + static_cast<long>(end), ' ');
            at = end + 1;
        }
        const fs::path rel(file.rel);
        file.header = rel.extension() == ".h";
        // src/A.h and src/A.cpp both give src/A, which is how structFor pairs a source with its
        // header.
        file.stem = (rel.parent_path() / rel.stem()).string();
        files.push_back(std::move(file));
    }
    // These run parallel to files, so one file number serves them all.
    functions.resize(files.size());
    constants.resize(files.size());
    classBodies_.resize(files.size());
    for (size_t f = 0; f < files.size(); ++f) {
        findStructs(f);
        findFunctions(f);
        findConstants(f);
        if (!files[f].header) continue;
        const std::string& c = files[f].code;
        for (size_t at = 0; at < c.size(); ++at)
            if (c[at] == '(') headerCalls.insert(wordBefore(c, at));
    }
}

// Starts at a '{' and reads backwards to see whether a function head ends there. For "int A::f(int
// x) const {" it steps over const, pairs the ')' with its '(' and finds the name f, the owner A
// and the parameter x.
void SourceIndex::findFunctions(size_t file) {
    static const std::set<std::string> kQualifiers = {"const", "override", "noexcept", "final", "mutable"};
    static const std::set<std::string> kNotFunctions = {"if",     "for",      "while",  "switch",        "catch",
                                                        "return", "sizeof",   "decltype", "static_assert", "alignof",
                                                        "defined", "operator"};
    const std::string& c = files[file].code;
    for (size_t open = c.find('{'); open != kNoPos; open = c.find('{', open + 1)) {
        size_t at = open;
        // Qualifiers and a trailing return type between ')' and '{'.
        for (int guard = 0; guard < 4; ++guard) {
            size_t start = 0;
            const std::string word = wordBefore(c, at, &start);
            if (!word.empty() && kQualifiers.count(word)) {
                at = start;
                continue;
            }
            // An arrow counts as a trailing return type if it is near and only type text follows
            // it. In "if (p->ok()) {" the parentheses after the arrow rule it out.
            const size_t arrow = c.rfind("->", at);
            if (arrow != kNoPos && at - arrow < 48 &&
                std::all_of(c.begin() + static_cast<long>(arrow) + 2, c.begin() + static_cast<long>(at), [](char ch) {
                    return isIdentifierChar(ch) || std::isspace(static_cast<unsigned char>(ch)) || ch == ':' ||
                           ch == '<' || ch == '>' || ch == '*' || ch == '&' || ch == ',';
                })) {
                at = arrow;
                continue;
            }
            break;
        }
        size_t close = at;
        while (close > 0 && std::isspace(static_cast<unsigned char>(c[close - 1]))) --close;
        // Namespaces, class bodies, plain initialisers and lambdas without parentheses have no ')'
        // here and are passed over.
        if (close == 0 || c[close - 1] != ')') continue;
        --close;
        size_t paren = openingOf(c, close);
        if (paren == kNoPos) continue;
        SourceFunction fn;
        fn.file = file;
        fn.open = open;
        // A constructor's initialisers, "Name(...) : a(x), b{y} {": back to its own parameters.
        for (int guard = 0; guard < 64 && paren != kNoPos; ++guard) {
            size_t start = 0;
            // Goes back one initialiser per turn. For "A(int x) : a{x}, b(y) {" paren moves from
            // b's '(' to a's '{', and then the ':' leads to the '(' of "(int x)".
            if (wordBefore(c, paren, &start).empty()) break;
            size_t sep = start;
            while (sep > 0 && std::isspace(static_cast<unsigned char>(c[sep - 1]))) --sep;
            if (sep == 0) break;
            if (c[sep - 1] == ':' && !(sep > 1 && c[sep - 2] == ':')) {
                // Moving open to the ':' makes enclosing() count the initialisers as part of the
                // constructor.
                fn.open = sep - 1;
                size_t before = sep - 1;
                while (before > 0 && std::isspace(static_cast<unsigned char>(c[before - 1]))) --before;
                if (before == 0 || c[before - 1] != ')') {
                    paren = kNoPos;
                    break;
                }
                close = before - 1;
                paren = openingOf(c, close);
                break;
            }
            if (c[sep - 1] != ',') break;
            size_t item = sep - 1;
            while (item > 0 && std::isspace(static_cast<unsigned char>(c[item - 1]))) --item;
            if (item == 0 || (c[item - 1] != ')' && c[item - 1] != '}')) {
                paren = kNoPos;
                break;
            }
            paren = openingOf(c, item - 1);
        }
        if (paren == kNoPos) continue;
        // Matched from the body's own brace, since fn.open may now stand at the ':'.
        fn.close = closingOf(c, open);
        if (fn.close == kNoPos) continue;
        size_t before = paren;
        while (before > 0 && std::isspace(static_cast<unsigned char>(c[before - 1]))) --before;
        if (before > 0 && c[before - 1] == ']') {
            fn.lambda = true;
            const size_t bracket = openingOf(c, before - 1);
            if (bracket == kNoPos) continue;
            size_t eq = bracket;
            while (eq > 0 && std::isspace(static_cast<unsigned char>(c[eq - 1]))) --eq;
            // In "auto f = [&](int i) {" the name is f. A lambda that isn't assigned is still
            // recorded, with an empty name.
            if (eq > 0 && c[eq - 1] == '=') fn.name = wordBefore(c, eq - 1, &fn.nameAt);
        } else {
            size_t start = 0;
            fn.name = wordBefore(c, paren, &start);
            if (fn.name.empty() || kNotFunctions.count(fn.name) || std::isdigit(static_cast<unsigned char>(fn.name[0])))
                continue;
            fn.nameAt = start;
            if (start >= 2 && c.compare(start - 2, 2, "::") == 0) fn.owner = wordBefore(c, start - 2);
            size_t typeStart = start;
            while (typeStart > 0 && std::string_view(";{}").find(c[typeStart - 1]) == kNoPos) --typeStart;
            // The text since the last ';', '{' or '}', so it includes white space and, for A::f,
            // the "A::".
            fn.returnType = c.substr(typeStart, start - typeStart);
        }
        for (const auto& [from, to] : splitTopLevel(c, paren + 1, close, ',')) {
            // Cuts off a default value: "int n = 4" leaves "int n ", with the name n.
            size_t end = std::min(to, c.find('=', from));
            const std::string param = c.substr(from, end - from);
            size_t words = 0;
            std::string last;
            for (size_t i = 0; i < param.size();) {
                if (isIdentifierChar(param[i])) {
                    size_t j = i;
                    while (j < param.size() && isIdentifierChar(param[j])) ++j;
                    last = param.substr(i, j - i);
                    ++words;
                    i = j;
                } else {
                    ++i;
                }
            }
            // One word alone is a type without a name, so it gives an empty string. The entry is
            // still added, which keeps params and paramTypes in step.
            fn.params.push_back(words > 1 ? last : "");
            fn.paramTypes.push_back(param);
        }
        // A function written inside its class has no "A::" in front and takes its owner from a
        // class body around its name.
        if (fn.owner.empty() && !fn.lambda)
            for (const auto& [range, owner] : classBodies_[file])
                if (range.first < fn.nameAt && fn.nameAt < range.second) fn.owner = owner;
        if (!fn.lambda) owners[fn.name].insert(fn.owner);
        functions[file].push_back(std::move(fn));
    }
}

// Looks at string literals that follow '=' or '{' and keeps those whose name is a k and a capital,
// as in kName = "text". A name defined with several values keeps them all.
void SourceIndex::findConstants(size_t file) {
    const std::string& c = files[file].code;
    for (size_t q = c.find('"'); q != kNoPos;) {
        size_t end = q + 1;
        while (end < c.size() && c[end] != '"') end += c[end] == '\\' ? 2 : 1;
        size_t before = q;
        while (before > 0 && std::isspace(static_cast<unsigned char>(c[before - 1]))) --before;
        // An '=' that ends "==", "!=", "<=" or ">=" belongs to a comparison, not a definition.
        if (before > 0 && (c[before - 1] == '=' || c[before - 1] == '{') &&
            !(before > 1 && std::string_view("=!<>").find(c[before - 2]) != kNoPos)) {
            const std::string name = wordBefore(c, before - 1);
            std::string value;
            if (name.size() > 1 && name[0] == 'k' && std::isupper(static_cast<unsigned char>(name[1])) &&
                literalsOnly(c, q, end + 1, value)) {
                constants[file][name].insert(value);
                allConstants[name].insert(value);
            }
        }
        // Goes on behind the closing quote, which would otherwise be taken for an opening one.
        q = c.find('"', end + 1);
    }
}

void SourceIndex::findStructs(size_t file) {
    const std::string& c = files[file].code;
    for (const char* keyword : {"struct", "class"}) {
        const std::string kw = keyword;
        for (size_t at = c.find(kw); at != kNoPos; at = c.find(kw, at + 1)) {
            if (!isWordAt(c, at, kw)) continue;
            size_t i = at + kw.size();
            while (i < c.size() && std::isspace(static_cast<unsigned char>(c[i]))) ++i;
            size_t j = i;
            while (j < c.size() && isIdentifierChar(c[j])) ++j;
            if (j == i) continue;
            const std::string name = c.substr(i, j - i);
            // A ';' or '(' before the brace means a forward declaration or a mere use of the type,
            // not a definition.
            const size_t brace = c.find_first_of("{;()", j);
            if (brace == kNoPos || c[brace] != '{') continue;
            const size_t end = closingOf(c, brace);
            if (end == kNoPos) continue;
            // Recorded before the members are read, so a class without data members still serves
            // as an owner for findFunctions.
            classBodies_[file].push_back({{brace, end}, name});
            SourceStruct def;
            def.file = file;
            // Members end at a top-level ';' or at the '}' of a body.
            size_t start = brace + 1;
            for (size_t k = brace + 1; k < end; ++k) {
                const char ch = c[k];
                if (ch == '"' || ch == '(' || ch == '[' || ch == '{') {
                    // Jumps over strings and bracketed text, so a ';' inside a function body
                    // doesn't end the member.
                    const size_t close = ch == '"' ? c.find('"', k + 1) : closingOf(c, k);
                    if (close == kNoPos || close > end) break;
                    k = close;
                    if (ch != '{') continue;
                    // A body (of a function or a nested type) ends its member; a
                    // brace initialiser goes on to the ';'.
                    const std::string member = c.substr(start, k + 1 - start);
                    const bool body = member.find('(') != kNoPos || member.find("struct") != kNoPos ||
                                      member.find("class") != kNoPos || member.find("enum") != kNoPos ||
                                      member.find("union") != kNoPos;
                    if (body) start = k + 1;
                    continue;
                }
                if (ch != ';') continue;
                std::string member = c.substr(start, k - start);
                start = k + 1;
                // An access label has no ';' of its own, so it still stands in front of the member
                // that follows it.
                for (const char* access : {"public:", "private:", "protected:"}) {
                    const size_t p = member.find(access);
                    if (p != kNoPos) member = member.substr(p + std::string_view(access).size());
                }
                const size_t first = member.find_first_not_of(" \t\n");
                if (first == kNoPos) continue;
                member = member.substr(first);
                bool skip = false;
                // These count as whole words at the start: "static int n" is skipped, "staticCount
                // n" isn't.
                for (const char* notData : {"static", "using", "typedef", "friend", "enum", "template", "struct",
                                            "class", "virtual", "explicit", "constexpr", "inline"})
                    skip = skip || (member.rfind(notData, 0) == 0 && !isIdentifierChar(member[std::strlen(notData)]));
                const size_t init = std::min(member.find('='), member.find('{'));
                const std::string declarators = member.substr(0, init);
                if (skip || declarators.find('(') != kNoPos) continue;
                for (const auto& [from, to] : splitTopLevel(declarators, 0, declarators.size(), ',')) {
                    size_t nameStart = 0;
                    std::string name = wordBefore(declarators, to, &nameStart);
                    if (name.empty()) continue;
                    // For "int a, b" the fields are a and b. types holds the text before the name,
                    // so b's is "int a, ".
                    def.fields.push_back(name);
                    def.types.push_back(declarators.substr(0, nameStart));
                }
            }
            // The same name can be stored several times, once per definition, and structFor
            // chooses among them.
            if (!def.fields.empty()) structs.emplace(name, std::move(def));
        }
    }
}

// Of the functions around a position, the one that opens last is the innermost, such as a lambda
// inside a method. The ends themselves don't count as inside.
const SourceFunction* SourceIndex::enclosing(size_t file, size_t at) const {
    const SourceFunction* best = nullptr;
    for (const auto& fn : functions[file])
        if (fn.open < at && at < fn.close && (!best || fn.open > best->open)) best = &fn;
    return best;
}

// Prefers a definition in the same file, then one in a file with the same stem, then one in some
// header. A type defined only in an unrelated .cpp gives null.
const SourceStruct* SourceIndex::structFor(const std::string& name, size_t file) const {
    auto range = structs.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.file == file) return &it->second;
    for (auto it = range.first; it != range.second; ++it)
        if (files[it->second.file].stem == files[file].stem) return &it->second;
    for (auto it = range.first; it != range.second; ++it)
        if (files[it->second.file].header) return &it->second;
    return nullptr;
}

}  // namespace sourcetext
