#pragma once
// An index of the app's sources for the tests that read them: every .cpp
// and .h under <root>/app as code (SourceText.h), with the functions and
// lambdas defined in each (name, parameters, body; a constructor's body
// takes in its initialisers), the string constants ("kName = "...""), the
// structs and classes with their data members in order, and which classes
// define a function of a name. It reads C++ as this app writes it, not
// every C++.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sourcetext {

struct SourceFile {
    std::string rel;  // relative to the root
    std::string code;  // codeOnly(), preprocessor lines blanked too
    bool header = false;
    std::string stem;  // "app/x/A" for app/x/A.cpp and app/x/A.h
};

struct SourceFunction {
    size_t file = 0;
    std::string name;  // "" for a lambda handed straight to a call
    std::vector<std::string> params;      // names ("" for an unnamed one)
    std::vector<std::string> paramTypes;  // their whole declarations
    size_t nameAt = 0;
    size_t open = 0, close = 0;  // from a constructor's initialisers, or the body's '{', to its '}'
    bool lambda = false;
    std::string owner;       // the class of a member function
    std::string returnType;  // the text before the name
};

struct SourceStruct {
    size_t file = 0;
    std::vector<std::string> fields;  // data members, in order
    std::vector<std::string> types;   // and their types
};

class SourceIndex {
public:
    explicit SourceIndex(const std::filesystem::path& root);

    // The innermost function of `file` whose body holds `at`, or nullptr.
    const SourceFunction* enclosing(size_t file, size_t at) const;
    // The definition of struct `name` as `file` sees it: its own, else its
    // header's, else one in any header.
    const SourceStruct* structFor(const std::string& name, size_t file) const;

    std::vector<SourceFile> files;
    std::vector<std::vector<SourceFunction>> functions;                  // per file
    std::vector<std::map<std::string, std::set<std::string>>> constants;  // per file
    std::map<std::string, std::set<std::string>> allConstants;
    std::multimap<std::string, SourceStruct> structs;
    std::map<std::string, std::set<std::string>> owners;  // function name -> classes defining one
    std::set<std::string> headerCalls;                     // names followed by '(' in headers

private:
    void findFunctions(size_t file);
    void findConstants(size_t file);
    void findStructs(size_t file);
    std::vector<std::vector<std::pair<std::pair<size_t, size_t>, std::string>>> classBodies_;  // per file
};

}  // namespace sourcetext
