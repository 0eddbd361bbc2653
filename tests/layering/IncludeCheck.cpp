/*
 * Turns the text of a source tree into a list of includes and a list of folders, and judges both
 * against a folder order without reading the disk again. The readers give paths relative to the
 * root with forward slashes, the form in which the order and the allowed entries are matched.
 * Judging goes in a fixed sequence: unranked folders, single includes in reading order, circles
 * within one rank, then allowed entries that nothing used. The last two need the include loop
 * finished, because it fills the edges and the used set they read.
 */
#include "tests/layering/IncludeCheck.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace layering {

namespace {

const char* const kLayers[] = {"app", "platform"};
// Top folders of the source tree an include path can start with.
const std::set<std::string> kTopFolders = {"app", "platform", "tools", "tests", "bench"};

bool isSource(const fs::path& file) { return file.extension() == ".h" || file.extension() == ".cpp"; }

// "app/model/OstraPlace.h" -> {"app", "app/model"}; a path without two
// parts gives empty texts.
std::pair<std::string, std::string> layerAndFolder(const std::string& path) {
    const size_t first = path.find('/');
    if (first == std::string::npos) return {};
    const size_t second = path.find('/', first + 1);
    if (second == std::string::npos) return {path.substr(0, first), ""};
    return {path.substr(0, first), path.substr(0, second)};
}

// Drops the layer, so "app/model" gives "model", the key used inside ranks. Without a slash, npos
// + 1 wraps to 0 and the text comes back whole.
std::string nameOf(const std::string& folder) { return folder.substr(folder.find('/') + 1); }

std::string where(const Include& inc) { return inc.file + ":" + std::to_string(inc.line) + " includes " + inc.header; }

}  // namespace

std::vector<Include> readIncludes(const fs::path& root) {
    static const std::regex kLine(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
    std::vector<Include> out;
    for (const char* layer : kLayers) {
        if (!fs::is_directory(root / layer)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(root / layer))
            if (entry.is_regular_file() && isSource(entry.path())) files.push_back(entry.path());
        // Directory iteration has no fixed order. Sorting keeps the reports the same from run to
        // run, with app/ before platform/ from kLayers.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::ifstream in(file);
            std::string text;
            int line = 0;
            while (std::getline(in, text)) {
                ++line;
                std::smatch m;
                if (!std::regex_search(text, m, kLine)) continue;
                const std::string header = m[1];
                // find gives npos, the largest value, for a character that is not there, so a line
                // with a quote and no angle bracket counts as quoted.
                const bool quoted = text.find('"') < text.find('<');
                const auto slash = header.find('/');
                const bool project = slash != std::string::npos && kTopFolders.count(header.substr(0, slash));
                // An angled vector has no slash and an angled sys/stat.h starts with no top
                // folder, so both are dropped. A quoted "Call.h" is kept for check to refuse.
                if (project || (quoted && slash == std::string::npos))
                    out.push_back({fs::relative(file, root).generic_string(), line, header});
            }
        }
    }
    return out;
}

std::vector<std::string> foldersWithCode(const fs::path& root) {
    std::vector<std::string> out;
    for (const char* layer : kLayers) {
        if (!fs::is_directory(root / layer)) continue;
        for (const auto& entry : fs::directory_iterator(root / layer)) {
            if (!entry.is_directory()) continue;
            bool code = false;
            for (const auto& f : fs::recursive_directory_iterator(entry.path()))
                if (f.is_regular_file() && isSource(f.path())) {
                    code = true;
                    break;
                }
            if (code) out.push_back(fs::relative(entry.path(), root).generic_string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> check(const std::vector<Include>& includes, const std::vector<std::string>& folders,
                               const FolderOrder& order, const std::vector<AllowedGroup>& allowed) {
    std::vector<std::string> problems;
    const auto rankOf = [&](const std::string& folder) -> std::optional<int> {
        // The added "/x" supplies the second slash layerAndFolder cuts at: "app/model" becomes
        // "app/model/x" and splits into "app" and "app/model".
        const auto [layer, path] = layerAndFolder(folder + "/x");
        auto l = order.ranks.find(layer);
        if (l == order.ranks.end()) return std::nullopt;
        auto r = l->second.find(nameOf(path));
        if (r == l->second.end()) return std::nullopt;
        return r->second;
    };

    for (const auto& folder : folders)
        if (!rankOf(folder))
            problems.push_back(folder + " is not in the folder order: give it its place in tests/layering");

    std::set<std::pair<std::string, std::string>> allowedPairs;
    // Filled where an allowed entry stands in for a refusal or takes an include out of the circle
    // check. An entry for an include that goes down the order never gets here and is reported at
    // the end.
    std::set<std::pair<std::string, std::string>> used;
    for (const auto& group : allowed)
        for (const auto& a : group.includes) allowedPairs.insert({a.file, a.header});

    // Includes between folders of one rank, for the circle check.
    std::map<std::string, std::map<std::string, const Include*>> sameRank;

    for (const auto& inc : includes) {
        const auto [fromLayer, fromFolder] = layerAndFolder(inc.file);
        const auto [toLayer, toFolder] = layerAndFolder(inc.header);
        const std::pair<std::string, std::string> key{inc.file, inc.header};
        const auto refuse = [&](const std::string& why) {
            if (allowedPairs.count(key))
                used.insert(key);
            else
                problems.push_back(where(inc) + ": " + why);
        };
        // Comes before the layer rules, since a bare name has no layer and would be refused there
        // with the wrong reason.
        if (inc.header.find('/') == std::string::npos) {
            refuse("name the header from the source root (\"" + fromFolder + "/" + inc.header + "\")");
            continue;
        }
        if (fromLayer == "platform" && toLayer != "platform") {
            refuse("platform/ includes only platform/");
            continue;
        }
        if (fromLayer == "app" && toLayer != "app" && toLayer != "platform") {
            refuse("app/ includes only app/ and platform/");
            continue;
        }
        if (fromFolder == toFolder || fromFolder.empty() || toFolder.empty()) continue;
        // Stands before the app -> platform shortcut below, so app files are held to a module's
        // one header too.
        if (auto only = order.interfaceOnly.find(toFolder);
            only != order.interfaceOnly.end() && inc.header != only->second) {
            refuse(toFolder + " is reached only through " + only->second);
            continue;
        }
        if (fromLayer != toLayer) continue;  // app -> platform is always down
        const auto from = rankOf(fromFolder);
        auto to = rankOf(toFolder);
        if (!from || !to) continue;  // reported above (or a folder without code)
        // min can only lower the rank. With the shell at 4 and counted as 3, a rank 3 screen
        // includes it as an equal, while a rank 2 model still goes up. The shell's own includes
        // keep rank 4, so shell to screen goes down and adds no edge to a circle.
        if (auto as = order.includedAs.find(toFolder); as != order.includedAs.end()) to = std::min(*to, as->second);
        if (*to > *from) {
            refuse("goes up the folder order (" + fromFolder + " is below " + toFolder + ")");
            continue;
        }
        if (*to < *from) continue;
        // One rank: fine one way; the circle check below looks at the rest.
        if (allowedPairs.count(key))
            used.insert(key);
        else
            sameRank[fromFolder].emplace(toFolder, &inc);
    }

    // Folders of one rank may include each other one way only.
    std::set<std::string> reported;
    for (const auto& [start, _] : sameRank) {
        std::vector<std::string> path;
        std::set<std::string> onPath;
        // Depth-first search for a way back to start. Only folders that sort after start are
        // entered, so a circle is found from its first folder alone: with map and net including
        // each other, start map finds it and start net does not enter map. On success path is left
        // unpopped and holds the circle.
        std::function<bool(const std::string&)> walk = [&](const std::string& folder) {
            path.push_back(folder);
            onPath.insert(folder);
            auto edges = sameRank.find(folder);
            if (edges != sameRank.end())
                for (const auto& [next, inc] : edges->second) {
                    if (next == start) return true;
                    if (!onPath.count(next) && next > start && walk(next)) return true;
                }
            path.pop_back();
            onPath.erase(folder);
            return false;
        };
        if (!walk(start)) continue;
        std::string text = "folders include each other in a circle:";
        for (size_t i = 0; i < path.size(); ++i) {
            const std::string& next = path[(i + 1) % path.size()];
            // walk followed each of these pairs as an edge, including the last folder back to
            // start, so the lookups find existing entries and add none to the map being looped
            // over.
            text += " " + where(*sameRank[path[i]][next]) + ";";
        }
        if (reported.insert(text).second) problems.push_back(text);
    }

    for (const auto& group : allowed)
        for (const auto& a : group.includes)
            if (!used.count({a.file, a.header}))
                problems.push_back("allowed include no longer found (take it off the list): " + a.file + " -> " +
                                   a.header);
    return problems;
}

}  // namespace layering
