#pragma once
// Test programs compile their files in batches, so a name one file defines at
// file scope (in an unnamed namespace, or static) is in scope for the files
// after it in its batch. Two such definitions of one name fail to compile, but
// a file-scope name that matches one a test-support header declares does not:
// a file that reaches the header's name through `using namespace` silently
// takes the other file's instead, and tests fail only once the batches move.
// This finds those names before they share a batch.
#include <filesystem>
#include <string>
#include <vector>

namespace layering {

struct BatchedNameClash {
    std::string definingFile;  // the .cpp with the file-scope name
    std::string name;
    std::string reachingFile;  // the .cpp reaching the header's name by `using namespace`
    std::string header;        // the test-support header declaring it
};

// The file-scope names of one file: declarations at the start of a line in
// its unnamed namespaces and `static` ones (the source tree's format puts a
// namespace's declarations at column 0).
std::vector<std::string> fileScopeNames(const std::string& text);

// The names a header declares at the start of a line.
std::vector<std::string> declaredNames(const std::string& text);

// Clashes among the .cpp files of one program folder; paths are given and
// returned relative to root, and headers are read from there.
std::vector<BatchedNameClash> findBatchedNameClashes(const std::filesystem::path& root,
                                                     const std::vector<std::string>& files);

}  // namespace layering
