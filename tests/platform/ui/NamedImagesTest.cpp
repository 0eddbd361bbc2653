/*
 * Checks how pictures are found by name in the bundle's images folder: what is shared, what is
 * read again and what counts as missing. Each test draws small PNG files into a bundle inside a
 * temporary home and compares the returned pointers or sizes. The bundle root has to be set before
 * a name is looked up, and changing it must change the result.
 */
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "tests/support/TempHome.h"

namespace {

class NamedImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::Device::setScreenScale(2);
        std::filesystem::create_directories(bundle / "images");
        core::Bundle::setRoot(bundle);
    }
    void drawPicture(const char* file, double w, double h) {
        // The canvas has scale 1, so the width and height are the file's pixels: 20 x 10 under an
        // @2x name reads as 10 x 5 points.
        gfx::Canvas canvas({w, h}, 1.0);
        canvas.fillRect({0, 0, w, h}, gfx::Color::red());
        ASSERT_TRUE(canvas.writePng(bundle / "images" / file).ok());
    }

    rltest::TempHome home;
    std::filesystem::path bundle = home.root() / "bundle";
};

TEST_F(NamedImagesTest, CachedPicturesAreSharedAndUncachedOnesReadAfresh) {
    drawPicture("dot@2x.png", 20, 10);
    auto cached = ui::imageNamed("dot.png");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(ui::imageSize(cached), (ui::Size{10, 5})) << "an @2x file is a picture of half its pixels";
    // The extension is optional: both spellings reach the same cached object.
    EXPECT_EQ(ui::imageNamed("dot"), cached);

    auto fresh = ui::imageNamedUncached("dot");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, cached);
    // The earlier picture is still held, so a different pointer proves a second read and not a
    // reused address.
    EXPECT_NE(ui::imageNamedUncached("dot"), fresh);
}

TEST_F(NamedImagesTest, MissingAndBrokenPicturesAnswerNothingUntilTheyExist) {
    EXPECT_EQ(ui::imageNamed("later"), nullptr);
    std::filesystem::path broken = bundle / "images" / "broken.png";
    FILE* f = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
    EXPECT_EQ(ui::imageNamed("broken"), nullptr);
    EXPECT_EQ(ui::imageNamedUncached("broken"), nullptr);
    // An empty name and one that leads out of the images folder are answered like a missing
    // picture.
    EXPECT_EQ(ui::imageNamed(""), nullptr);
    EXPECT_EQ(ui::imageNamed("../../etc/passwd"), nullptr);

    drawPicture("later.png", 4, 4);
    EXPECT_NE(ui::imageNamed("later"), nullptr) << "a miss is not remembered";
}

TEST_F(NamedImagesTest, ABundlePointedElsewhereHasItsOwnPictures) {
    drawPicture("mark.png", 4, 4);
    auto first = ui::imageNamed("mark");
    ASSERT_NE(first, nullptr);
    std::filesystem::path other = home.root() / "other";
    std::filesystem::create_directories(other / "images");
    gfx::Canvas canvas({8, 8}, 1.0);
    ASSERT_TRUE(canvas.writePng(other / "images" / "mark.png").ok());
    core::Bundle::setRoot(other);
    auto second = ui::imageNamed("mark");
    ASSERT_NE(second, nullptr);
    // The two files differ in size, so 8 x 8 shows that the picture cached for the first root was
    // not returned.
    EXPECT_EQ(ui::imageSize(second), (ui::Size{8, 8}));
}

}  // namespace
