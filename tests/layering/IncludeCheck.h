#pragma once
// Reads the includes of app/ and platform/ and checks them against the
// folder order: an include may point to a folder of the same layer that
// ranks lower or the same (never in a circle between folders of one rank),
// platform/ includes only platform/, app/ only app/ and platform/. Folders
// whose outside users must go through one header say which. Includes that go
// against the order today are listed, each with its reason; an entry that no
// longer matches an include is reported too, so the list only shrinks.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace layering {

// One #include of a project header, paths relative to the source root
// ("app/model/OstraPlace.cpp" includes "app/model/OstraPlace.h").
struct Include {
    std::string file;
    int line = 0;
    std::string header;
};

struct FolderOrder {
    // Rank of each folder of a layer ("platform" and "app"): a folder may
    // include folders of its own layer with a rank up to its own.
    std::map<std::string, std::map<std::string, int>> ranks;
    // Folder -> the one header other folders may include ("platform/webengine"
    // -> "platform/webengine/WebEngine.h").
    std::map<std::string, std::string> interfaceOnly;
    // Folder -> the rank it counts as when other folders include it, where
    // that is lower than its own: the shell includes the screen folders, and
    // the screens include the shell's screen bases.
    std::map<std::string, int> includedAs;
};

struct AllowedInclude {
    std::string file;
    std::string header;
};

// Includes that go against the order today, grouped by why.
struct AllowedGroup {
    std::string reason;
    std::vector<AllowedInclude> includes;
};

// Every #include line (quoted or angled) of the .h and .cpp files under
// root/app and root/platform whose path starts with a folder of the source
// tree, or that names no folder at all ("Foo.h").
std::vector<Include> readIncludes(const std::filesystem::path& root);

// The folders right under root/app and root/platform that hold a .h or .cpp
// file ("app/model"); empty folders (new ones, or left behind) are left out.
std::vector<std::string> foldersWithCode(const std::filesystem::path& root);

// What goes against the order, one readable line each; empty when all is well.
std::vector<std::string> check(const std::vector<Include>& includes, const std::vector<std::string>& folders,
                               const FolderOrder& order, const std::vector<AllowedGroup>& allowed);

}  // namespace layering
