/*
 * Finds names by matching source text line by line with regular expressions, without parsing C++.
 * It relies on the source format: declarations start at column 0, bodies are indented, and an
 * unnamed namespace closes with its comment. One helper pulls names out of lines, and the
 * file-scope and header readers differ only in the lines they hand it. The clash search first
 * collects facts for each file and then compares the files with each other.
 */
#include "tests/layering/UnityNames.h"

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace layering {

namespace {

// A file that cannot be opened gives an empty text and so no names, not an error.
std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> namesOfLines(const std::vector<std::string>& lines) {
    // Neither = nor ( may come before the name, so a default argument in a function's parameters
    // is not taken for a constant.
    static const std::regex constant(R"(^(?:inline |static )*(?:constexpr|const) [^=(;]*?\b(\w+)\s*(?:=|\{|\[))");
    static const std::regex function(
        R"(^(?!TEST|TYPED_TEST|INSTANTIATE|namespace|using|template|class|struct|enum|return|if|for|while|#|\}|//)[A-Za-z_][\w:<>,\s*&]*?[\s*&](\w+)\()");
    // enum class stands before enum, so that "enum class Kind" gives Kind and not class.
    static const std::regex type(R"(^(?:class|struct|enum class|enum) (\w+)\b)");
    std::set<std::string> out;
    std::smatch m;
    for (const auto& line : lines)
        for (const auto* rx : {&constant, &function, &type})
            if (std::regex_search(line, m, *rx) && m[1] != "main" && m[1] != "operator") out.insert(m[1]);
    return {out.begin(), out.end()};
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::vector<std::string> fileScopeNames(const std::string& text) {
    static const std::regex opens(R"(^namespace \{)");
    // A bare brace does not close the block, since functions inside also end with one at column 0;
    // only the brace with its namespace comment does.
    static const std::regex closes(R"(^\}\s*//\s*namespace\s*$)");
    std::vector<std::string> picked;
    bool inside = false;
    for (const auto& line : linesOf(text)) {
        if (std::regex_search(line, opens)) {
            inside = true;
        } else if (inside && std::regex_search(line, closes)) {
            inside = false;
        } else if (inside) {
            picked.push_back(line);
        } else if (line.rfind("static ", 0) == 0) {
            picked.push_back(line.substr(7));
        }
    }
    return namesOfLines(picked);
}

std::vector<std::string> declaredNames(const std::string& text) { return namesOfLines(linesOf(text)); }

std::vector<BatchedNameClash> findBatchedNameClashes(const std::filesystem::path& root,
                                                     const std::vector<std::string>& files) {
    static const std::regex supportInclude(R"(#include "(tests/[^"]+\.h)\")");
    static const std::regex usingNamespace(R"((^|\n)\s*using namespace (?!std\b)\w)");
    struct FileFacts {
        std::vector<std::string> ownNames;
        std::vector<std::string> reachedHeaders;  // only when the file has a using-directive
    };
    std::map<std::string, FileFacts> facts;
    std::map<std::string, std::set<std::string>> headerNames;
    for (const auto& file : files) {
        const auto text = readWhole(root / file);
        FileFacts f;
        f.ownNames = fileScopeNames(text);
        // The directive is not matched to a header: any but one for std makes every tests/ header
        // the file itself includes count as reached.
        if (std::regex_search(text, usingNamespace)) {
            for (std::sregex_iterator it(text.begin(), text.end(), supportInclude), end; it != end; ++it) {
                const std::string header = (*it)[1];
                f.reachedHeaders.push_back(header);
                if (!headerNames.count(header)) {
                    auto names = declaredNames(readWhole(root / header));
                    headerNames[header] = {names.begin(), names.end()};
                }
            }
        }
        facts[file] = std::move(f);
    }
    std::vector<BatchedNameClash> out;
    // Compares every pair both ways, since either file may come first in a batch. The first pass
    // has filled headerNames for each reached header, so [] adds nothing here. The map gives
    // results sorted by reaching file.
    for (const auto& [reaching, r] : facts)
        for (const auto& header : r.reachedHeaders)
            for (const auto& [defining, d] : facts)
                if (defining != reaching)
                    for (const auto& name : d.ownNames)
                        if (headerNames[header].count(name)) out.push_back({defining, name, reaching, header});
    return out;
}

}  // namespace layering
