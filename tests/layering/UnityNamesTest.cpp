// File-scope names that would silently replace a test-support header's name
// once two files of a test program share a batch.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/layering/UnityNames.h"
#include "tests/support/TempHome.h"

namespace {

// folder must be relative to root, and so are the paths returned, because findBatchedNameClashes
// joins each with root again.
std::vector<std::string> cppFilesUnder(const std::filesystem::path& root, const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root / folder))
        if (e.is_regular_file() && e.path().extension() == ".cpp")
            out.push_back(std::filesystem::relative(e.path(), root).string());
    return out;
}

}  // namespace

TEST(BatchedNames, NoTestFileTakesAnotherFilesNameForAHeadersOne) {
    const auto root = rltest::sourceDir();
    std::string text;
    size_t folders = 0;
    // One program per folder two levels under tests/ (tests/app/trip) or one (tests/layering).
    for (const auto& area : std::filesystem::directory_iterator(root / "tests")) {
        if (!area.is_directory() || area.path().filename() == "support") continue;
        std::vector<std::filesystem::path> programs;
        for (const auto& e : std::filesystem::directory_iterator(area.path()))
            if (e.is_directory()) programs.push_back(e.path());
        // An area without subfolders, like tests/layering, is one program itself. Where there are
        // subfolders, .cpp files lying directly in the area are not read.
        if (programs.empty()) programs.push_back(area.path());
        for (const auto& program : programs) {
            ++folders;
            const auto files = cppFilesUnder(root, std::filesystem::relative(program, root));
            // Runs per program, as only files of one program can share a batch.
            for (const auto& c : layering::findBatchedNameClashes(root, files))
                text += "\n  " + c.definingFile + " defines `" + c.name + "`, which " + c.reachingFile +
                        " means as " + c.header + "'s";
        }
    }
    // Finding no clash means nothing if hardly any folder was read, so the count is checked first
    // and stops the test.
    ASSERT_GT(folders, 20u) << "no test folders read under " << root;
    EXPECT_TRUE(text.empty()) << "rename the file-scope names:" << text;
}

// inner is left out because it is indented, and visible because it is outside the unnamed
// namespace and not static, while counter is picked for its static. The names come back sorted by
// character code, so Fixture stands before counter.
TEST(BatchedNames, TheCheckReadsDeclarationsAtFileScope) {
    const std::string source =
        "namespace {\n"
        "constexpr uint64_t kTripId = 501;\n"
        "static const int kRows[] = {1};\n"
        "std::shared_ptr<Trip> point(double minutes) {\n"
        "    int inner = 3;\n"
        "}\n"
        "class Fixture : public ::testing::Test {};\n"
        "}  // namespace\n"
        "static int counter(int x) { return x; }\n"
        "TEST_F(Fixture, Works) {}\n"
        "int visible(int x);\n";
    EXPECT_EQ(layering::fileScopeNames(source),
              (std::vector<std::string>{"Fixture", "counter", "kRows", "kTripId", "point"}));
    // The same reading without the namespace filter: names in a named namespace count, and the
    // inline in front of constexpr is accepted.
    EXPECT_EQ(layering::declaredNames("namespace support {\ninline constexpr uint64_t kTripId = 42;\n"
                                      "struct Page {};\n}  // namespace support\n"),
              (std::vector<std::string>{"Page", "kTripId"}));
}

TEST(BatchedNames, OnlyAFileThatReachesTheHeaderByAUsingDirectiveIsAtRisk) {
    rltest::TempHome home;
    const auto root = home.root() / "src";
    auto write = [&](const std::string& path, const std::string& text) {
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    // Only the second .cpp file has a using-directive. The third includes the same header but
    // writes support::kTripId, which the first file's kTripId cannot replace, so it reaches no
    // header for the check. That leaves one clash among the three files.
    write("tests/t/Support.h", "namespace support {\nconstexpr int kTripId = 42;\n}  // namespace support\n");
    write("tests/t/ADefinesTest.cpp", "namespace {\nconstexpr int kTripId = 501;\n}  // namespace\n");
    write("tests/t/BUsesTest.cpp", "#include \"tests/t/Support.h\"\nusing namespace support;\nint b = kTripId;\n");
    write("tests/t/CQualifiesTest.cpp", "#include \"tests/t/Support.h\"\nint c = support::kTripId;\n");
    const auto clashes = layering::findBatchedNameClashes(
        root, {"tests/t/ADefinesTest.cpp", "tests/t/BUsesTest.cpp", "tests/t/CQualifiesTest.cpp"});
    // Stops the test before clashes[0] could be read from an empty list.
    ASSERT_EQ(clashes.size(), 1u);
    EXPECT_EQ(clashes[0].definingFile, "tests/t/ADefinesTest.cpp");
    EXPECT_EQ(clashes[0].name, "kTripId");
    EXPECT_EQ(clashes[0].reachingFile, "tests/t/BUsesTest.cpp");
    EXPECT_EQ(clashes[0].header, "tests/t/Support.h");
}
