/*
 * Checks which of two folders a resource is found in when the bundle has both its own root and a
 * generated one. The fixture writes the files, and the tests point Bundle at them and compare the
 * paths it returns. Both roots are process-wide, and setRoot clears the generated one, so
 * setGeneratedRoot has to come after it.
 */
#include <gtest/gtest.h>

#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Reset.h"
#include "tests/support/TempHome.h"

using core::Bundle;

// Files the build generates are found in a second root, after the bundle's own.
class BundleGeneratedRoot : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = home_.root() / "Bundle";
        generated_ = home_.root() / "Generated";
        // The same name is written with different contents in both roots, so the path returned
        // shows which root was searched first.
        ASSERT_TRUE(core::writeAtomically(root_ / "data" / "shared.txt", std::string("root")).ok());
        ASSERT_TRUE(core::writeAtomically(generated_ / "data" / "shared.txt", std::string("generated")).ok());
        ASSERT_TRUE(core::writeAtomically(generated_ / "data" / "grid", std::string("grid")).ok());
        ASSERT_TRUE(core::writeAtomically(generated_ / "top", std::string("top")).ok());
    }
    rltest::TempHome home_;
    core::fs::path root_, generated_;
};

TEST_F(BundleGeneratedRoot, IsSearchedAfterTheRoot) {
    Bundle::setRoot(root_);
    Bundle::setGeneratedRoot(generated_);
    EXPECT_EQ(Bundle::pathForResource("shared", "txt"), root_ / "data" / "shared.txt");
    EXPECT_EQ(Bundle::pathForResource("grid", ""), generated_ / "data" / "grid");
    EXPECT_EQ(Bundle::pathForResource("grid", "", "data"), generated_ / "data" / "grid");
    EXPECT_EQ(Bundle::pathForResource("top", ""), generated_ / "top");
    // The file does exist at that path, so an empty answer means the name was refused for climbing
    // out with "..".
    EXPECT_FALSE(Bundle::pathForResource("../Generated/top", ""));
    EXPECT_FALSE(Bundle::pathForResource("missing", ""));
}

TEST_F(BundleGeneratedRoot, PointingTheBundleElsewhereDropsIt) {
    Bundle::setGeneratedRoot(generated_);
    Bundle::setRoot(root_);
    EXPECT_FALSE(Bundle::generatedRoot());
    EXPECT_FALSE(Bundle::pathForResource("grid", ""));
    Bundle::setGeneratedRoot(generated_);
    Bundle::setGeneratedRoot(std::nullopt);
    EXPECT_FALSE(Bundle::pathForResource("grid", ""));
}

TEST_F(BundleGeneratedRoot, DefaultsToTheBuildTreeAndComesBackOnReset) {
    const auto byDefault = Bundle::generatedRoot();
    ASSERT_TRUE(byDefault);
    EXPECT_EQ(byDefault->filename(), "resources");
    Bundle::setRoot(root_);
    // setRoot has just dropped the generated root, so the default can come back only through the
    // reset.
    core::resetProcessState();
    EXPECT_EQ(Bundle::generatedRoot(), byDefault);
}
