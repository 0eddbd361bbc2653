#pragma once
// A fresh app home per test: Documents, Library/Caches, Library/Preferences
// and tmp in a new temporary folder, removed afterwards. Process state
// (singletons, defaults) is reset on entry and exit, and the main loop runs
// on a virtual clock.
#include <filesystem>

namespace rltest {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path documents() const { return root_ / "Documents"; }
    std::filesystem::path caches() const { return root_ / "Library/Caches"; }

private:
    std::filesystem::path root_;
};

// The source tree (for resources and fixture files).
std::filesystem::path sourceDir();

}  // namespace rltest
