// Screens open each other by name through the class registry and the
// storyboards, and a name nothing registers falls back to a placeholder or
// opens nothing without a word. So every screen name the app's sources give
// (a literal ending in "Controller", or the name handed to an opener by
// name, as a literal or a constant of the same file) must be a class the
// wired app registers or a scene of one of its storyboards.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/AppWiring.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Window.h"
#include "platform/ui/Storyboard.h"
#include "tests/app/shell/SourceText.h"
#include "tests/support/TempHome.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

bool screenNamesIsIdentifier(const std::string& text) {
    return !text.empty() && std::isupper(static_cast<unsigned char>(text[0])) &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// The functions that open, or ask about, a screen by the name they are
// given first: a class of the class registry (a placeholder or nothing
// stands in for one it does not know), or also a scene of a storyboard.
struct ScreenNamesOpener {
    const char* call;
    bool classOnly;
};
constexpr ScreenNamesOpener kScreenNamesOpeners[] = {
    {"screenOrPlaceholder(", true}, {"forClass(", true},   {"sceneOrPlaceholder(", true},
    {"ScreenByName::make(", true},  {"isRegistered(", true}, {"shell::makeScreen(", true},
    {"sceneOrOwn(", false},         {"makeScreen(", false},  {"instantiateViewControllerWithIdentifier(", false},
};

struct ScreenNameUse {
    std::string file;
    int line = 0;
    bool classOnly = false;  // handed to an opener that takes classes only
};
using ScreenNameUses = std::map<std::string, ScreenNameUse>;

// The screen names the sources under root/app give, each with its first use,
// and the storyboard names they give.
struct ScreenNamesFound {
    ScreenNameUses screens;
    std::set<std::string> storyboards;
};

ScreenNamesFound screenNamesInSources(const fs::path& root) {
    ScreenNamesFound found;
    for (const auto& read : sourcetext::readAppCode(root)) {
        const std::string& code = read.code;
        const std::string& file = read.rel;
        auto lineAt = [&](size_t at) { return sourcetext::lineAt(code, at); };
        auto use = [&](const std::string& name, size_t at, bool classOnly) {
            auto [it, added] = found.screens.try_emplace(name, ScreenNameUse{file, lineAt(at), classOnly});
            if (!added && classOnly && !it->second.classOnly) it->second = ScreenNameUse{file, lineAt(at), true};
        };
        // The literal opening at `at`, and where it ends.
        auto literalAt = [&](size_t at, size_t& end) {
            std::string literal;
            end = at + 1;
            while (end < code.size() && code[end] != '"') {
                if (code[end] == '\\' && end + 1 < code.size()) literal += code[end++];
                literal += code[end++];
            }
            ++end;
            return literal;
        };

        std::map<std::string, std::string> constants;  // kName = "Value" of this file
        for (size_t at = code.find('"'); at != std::string::npos;) {
            size_t end = 0;
            const std::string literal = literalAt(at, end);
            if (literal.find("Storyboard") != std::string::npos && screenNamesIsIdentifier(literal.substr(0, literal.find('~'))))
                found.storyboards.insert(literal);
            std::string constant;
            size_t before = at;
            while (before > 0 && code[before - 1] == ' ') --before;
            if (before > 1 && code[before - 1] == '=' && code[before - 2] != '=' && code[before - 2] != '!') {
                --before;
                while (before > 0 && code[before - 1] == ' ') --before;
                size_t start = before;
                while (start > 0 && sourcetext::isIdentifierChar(code[start - 1])) --start;
                const std::string name = code.substr(start, before - start);
                if (name.size() > 1 && name[0] == 'k') {
                    constants[name] = literal;
                    constant = name;
                }
            }
            // A class naming itself (its class name, its nib) or a log area named
            // after one opens nothing.
            const size_t classNameAt = code.rfind("className()", at);
            const bool namesItself = constant == "kClassName" || constant == "kNibName" ||
                                     (classNameAt != std::string::npos && at - classNameAt < 48 &&
                                      code.find(';', classNameAt) > at);
            const bool notOpened = namesItself || constant.ends_with("Log") || constant.ends_with("Area");
            if (!notOpened && screenNamesIsIdentifier(literal) &&
                (literal.ends_with("Controller") || literal.ends_with("Controller_ver2")))
                use(literal, at, false);
            at = code.find('"', end);
        }
        // The first argument of each opener: a literal, or a constant of this file.
        for (const auto& opener : kScreenNamesOpeners) {
            const std::string call = opener.call;
            for (size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
                if (at > 0 && sourcetext::isIdentifierChar(code[at - 1])) continue;  // another function's name ends so
                size_t arg = at + call.size();
                while (arg < code.size() && std::isspace(static_cast<unsigned char>(code[arg]))) ++arg;
                if (arg >= code.size()) continue;
                std::string name;
                if (code[arg] == '"') {
                    size_t end = 0;
                    name = literalAt(arg, end);
                } else {
                    size_t end = arg;
                    while (end < code.size() && sourcetext::isIdentifierChar(code[end])) ++end;
                    const auto constant = constants.find(code.substr(arg, end - arg));
                    if (constant != constants.end()) name = constant->second;
                }
                if (screenNamesIsIdentifier(name)) use(name, arg, opener.classOnly);
            }
        }
    }
    return found;
}

// The names of `found` that neither the class registry nor a scene of its
// storyboards knows, one line each ("Name (file:line)").
std::vector<std::string> screenNamesUnknown(const ScreenNamesFound& found) {
    std::vector<std::shared_ptr<ui::Storyboard>> boards;
    for (const auto& name : found.storyboards)
        if (auto board = ui::Storyboard::storyboardWithName(name)) boards.push_back(board);
    std::vector<std::string> unknown;
    for (const auto& [name, use] : found.screens) {
        if (ui::ClassRegistry::shared().isRegistered(name)) continue;
        if (!use.classOnly && std::any_of(boards.begin(), boards.end(), [&](const auto& b) { return b->hasScene(name); })) continue;
        unknown.push_back(name + " (" + use.file + ":" + std::to_string(use.line) + ")");
    }
    return unknown;
}

std::string screenNamesJoined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "  " + l + "\n";
    return out;
}

class ScreenNames : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Screen::mainScreen().usePhone();
        shell::wireApp();
    }
    void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    rltest::TempHome home;
};

TEST_F(ScreenNames, EveryNameTheAppOpensIsRegistered) {
    auto found = screenNamesInSources(rltest::sourceDir().string());
    // The scan itself reads the sources: the profile page is opened by name
    // from many folders, and the destination storyboard holds scenes.
    ASSERT_TRUE(found.screens.count("RLUserViewController"));
    ASSERT_TRUE(found.storyboards.count("RLDestinationStoryboard"));
    // The tablet's tab bar makes a child for each of its tabs, but the root
    // takes the taps of these two (the new trip or its editor; the sign-out
    // sheet), so their children are never shown.
    for (const char* neverShown : {"RLPadLocalTripTab", "RLPadSettingsTab"}) {
        ASSERT_TRUE(found.screens.count(neverShown)) << neverShown << " is no longer opened by name: drop it here";
        found.screens.erase(neverShown);
    }
    const auto unknown = screenNamesUnknown(found);
    EXPECT_TRUE(unknown.empty()) << "screen names nothing registers:\n" << screenNamesJoined(unknown);
}

TEST_F(ScreenNames, AMisspeltOrUnregisteredNameIsReported) {
    // A small source tree of its own, each way a name reaches an opener.
    struct Case {
        const char* name;
        const char* code;
        const char* reported;  // nullptr: nothing to report
    };
    const Case cases[] = {
        {"a misspelt literal", "auto s = shell::screenOrPlaceholder(\"RLUserViewControler\", {}, title);\n",
         "RLUserViewControler (app/x/A.cpp:1)"},
        {"a constant handed over", "constexpr const char* kTarget = \"OstraWishList\";\n\nvoid f() { forClass(kTarget, t); }\n",
         "OstraWishList (app/x/A.cpp:3)"},
        {"a scene name of no storyboard", "board->registerSegue(s, \"x\", \"RLPadNoSuchScene\");\nsceneOrPlaceholder(\"RLPadNoSuchScene\", k);\n",
         "RLPadNoSuchScene (app/x/A.cpp:2)"},
        {"a controller name anywhere in code", "const char* names[] = {\"RLNoSuchViewController\"};\n",
         "RLNoSuchViewController (app/x/A.cpp:1)"},
        {"a class naming itself",
         "static constexpr const char* kClassName = \"RLNoSuchViewController\";\n"
         "std::string className() const override { return \"RLOtherViewController\"; }\n",
         nullptr},
        {"a class's own name handed to an opener",
         "static constexpr const char* kClassName = \"RLNoSuchViewController\";\nauto s = forClass(kClassName, t);\n",
         "RLNoSuchViewController (app/x/A.cpp:2)"},
        {"a registered class", "shell::screenOrPlaceholder(\"RLUserViewController\", {}, t);\n", nullptr},
        {"a scene handed to an opener of classes",
         "auto b = \"MainStoryboard~iPad\";\nauto s = forClass(\"RLPadSignInNavigationController\", t);\n",
         "RLPadSignInNavigationController (app/x/A.cpp:2)"},
        {"a scene of a storyboard", "auto b = \"MainStoryboard~iPad\";\nauto s = pad::makeScreen(\"RLPadSignInNavigationController\");\n",
         nullptr},
        {"a name in a comment", "// opens \"RLNoSuchViewController\" one day\n/* \"RLOtherViewController\" */\n", nullptr},
        {"a text that is no opener's argument", "label->setText(\"Nothing\");\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = home.root() / "sources";
        fs::remove_all(root);
        write(root / "app/x/A.cpp", c.code);
        const auto unknown = screenNamesUnknown(screenNamesInSources(root));
        if (c.reported)
            EXPECT_EQ(unknown, std::vector<std::string>{c.reported});
        else
            EXPECT_TRUE(unknown.empty()) << screenNamesJoined(unknown);
    }
}

}  // namespace
}  // namespace shelltest
