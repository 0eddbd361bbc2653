// Bundle pictures without the cache, blur, avatars, enabled and disabled
// pictures of image views, and spinning views.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/category/UIImage+Avatar.h"
#include "app/category/UIImage+Color.h"
#include "app/category/UIImage+ImageBlur.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIImageView+RLAddition.h"
#include "app/category/UIView+Rotation.h"
#include "platform/core/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

class ImageExtensions : public ::testing::Test {
protected:
    rltest::TempHome home;
    // Pictures are held by pointer, so comparing two of them below asks whether they are the same
    // object, not whether their pixels match.
    static ui::ImagePtr solid(gfx::RGBA color, int w, int h) {
        return std::make_shared<gfx::Image>(gfx::Image::fromColor(color, w, h));
    }
};

TEST_F(ImageExtensions, UncachedPicturesAreReadAfreshByTheirExactName) {
    auto first = NoCache::imageNamedWithoutCache("navbar_ok.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 22);
    auto second = NoCache::imageNamedWithoutCache("navbar_ok.png");
    EXPECT_NE(first, second);  // a new picture each time
    // The picture from the ordinary lookup is another object too, so changing or dropping the
    // uncached one does not touch it.
    EXPECT_NE(first, ui::imageNamed("navbar_ok.png"));
    EXPECT_EQ(NoCache::imageNamedWithoutCache("navbar_ok"), nullptr);  // no extension, no file
    EXPECT_EQ(NoCache::imageNamedWithoutCache("no_such_picture.png"), nullptr);
    EXPECT_EQ(NoCache::imageNamedWithoutCache(""), nullptr);
    // A name that climbs out of the picture folder finds nothing.
    EXPECT_EQ(NoCache::imageNamedWithoutCache("../../etc/passwd.png"), nullptr);
    // This variant takes the name without its extension, which imageNamedWithoutCache refuses
    // above.
    ASSERT_NE(NoCache::imageWithFileName("navbar_ok"), nullptr);
    EXPECT_EQ(NoCache::imageWithFileName(""), nullptr);

    auto pixel = Color::imageFromColor(gfx::RGB(10, 20, 30));
    EXPECT_EQ(pixel->pixelWidth(), 1);
    EXPECT_EQ(pixel->scale(), 1);
}

TEST_F(ImageExtensions, BlurSpreadsAPointAndDarkensAFlatPicture) {
    gfx::Image dot(9, 9);
    // Pixels lie row by row with four bytes each, so column 4 of row 4 starts at (4 * 9 + 4) * 4 =
    // 160. Offset 0 is red and offset 3 is alpha, which makes one opaque red dot in a clear
    // picture.
    dot.rgba()[(4 * 9 + 4) * 4 + 0] = 255;
    dot.rgba()[(4 * 9 + 4) * 4 + 3] = 255;
    auto blurred = ImageBlur::imageWithGaussianBlur(std::make_shared<gfx::Image>(dot));
    ASSERT_NE(blurred, nullptr);
    EXPECT_EQ(blurred->pixelWidth(), 9);
    EXPECT_GT(blurred->pixel(5, 4).a, 0);  // spread sideways
    EXPECT_GT(blurred->pixel(4, 6).a, 0);  // and down
    EXPECT_GT(blurred->pixel(5, 5).a, 0);  // diagonally through both passes
    // 0.22 x 0.22 is about 0.048, well below the limit of 0.1.
    EXPECT_LT(blurred->pixel(4, 4).a, 0.1);  // the centre keeps 0.22 x 0.22
    // The corner lies four pixels from the dot in both directions and gets nothing.
    EXPECT_EQ(blurred->pixel(0, 0).a, 0);

    auto flat = ImageBlur::imageWithGaussianBlur(solid({1, 1, 1, 1}, 20, 20));
    const auto centre = flat->pixel(10, 10);
    // Colour times alpha measures the loss whichever of the two channels carries it.
    const double v = centre.r * centre.a;
    EXPECT_NEAR(v, 0.96 * 0.96, 0.05);  // the weights add up to 0.96 a pass (less some 8-bit steps)
    // 0.96 x 0.96 is 0.9216, and the tolerance above would allow up to 0.9716. This lowers the
    // upper end to 0.95.
    EXPECT_LT(v, 0.95);
    EXPECT_EQ(ImageBlur::imageWithGaussianBlur(nullptr), nullptr);
    // No picture gives none, while a picture without pixels gives an empty one.
    EXPECT_TRUE(ImageBlur::imageWithGaussianBlur(std::make_shared<gfx::Image>())->empty());
}

TEST_F(ImageExtensions, AvatarsAreCirclesAndRingsAtTheScreensScale) {
    // Set before any avatar is drawn: at scale 2, 40 points become 80 pixels. Sizes are passed in
    // points but pixel() counts pixels, so the middle is at (40, 40).
    core::Device::setScreenScale(2);
    auto photo = solid({0, 0, 1, 1}, 100, 100);
    auto round = Avatar::roundedImageWithBounds(photo, {0, 0, 40, 40});
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->width(), 40);
    EXPECT_EQ(round->pixelWidth(), 80);
    EXPECT_EQ(round->pixel(1, 1).a, 0);  // corner cut
    EXPECT_EQ(round->pixel(40, 40).b, 1);  // middle shows the photo
    EXPECT_EQ(round->pixel(40, 1).a, 1);  // the circle touches the top edge

    // The ring takes 2 points from each side, leaving a photo circle of 36 points. Down the middle
    // column that is ring in rows 0 to 3 and photo from row 4, so row 6 lies clear of the edge.
    auto ring = Avatar::roundedImageWithBounds(photo, {0, 0, 40, 40}, 2, gfx::Color::red());
    EXPECT_EQ(ring->pixel(40, 1).r, 1);  // 2-point ring at the top (pixels 0-3)
    EXPECT_EQ(ring->pixel(40, 2).b, 0);
    EXPECT_EQ(ring->pixel(40, 6).b, 1);  // the 36-point photo circle inside
    EXPECT_EQ(ring->pixel(40, 6).r, 0);
    EXPECT_EQ(ring->pixel(2, 2).a, 0);

    // Bad sizes give empty pictures; no picture gives none.
    for (gfx::Rect bad : {gfx::Rect(0, 0, 0, 0), gfx::Rect(0, 0, -5, 10), gfx::Rect(0, 0, std::nan(""), 10)})
        EXPECT_TRUE(Avatar::roundedImageWithBounds(photo, bad)->empty());
    EXPECT_EQ(Avatar::roundedImageWithBounds(nullptr, {0, 0, 40, 40}), nullptr);
    // A ring of 100 points leaves no room for the photo, as 40 - 200 is negative, yet a picture is
    // still drawn.
    EXPECT_FALSE(Avatar::roundedImageWithBounds(photo, {0, 0, 40, 40}, 100, gfx::Color::red())->empty());
}

TEST_F(ImageExtensions, ImageViewsSwitchBetweenTheirEnabledAndDisabledPictures) {
    auto a = solid({1, 0, 0, 1}, 4, 4), grey = solid({0.5, 0.5, 0.5, 1}, 4, 4);
    auto view = ui::ImageView::withImage(a);
    // No enabled picture has been set, so the one the view shows now takes that part. That is what
    // lets setEnabled bring it back after the grey one.
    RLAddition::setdisabledImage(view, grey);
    EXPECT_EQ(RLAddition::enabledImage(view), a);
    EXPECT_EQ(RLAddition::disabledImage(view), grey);
    RLAddition::setEnabled(view, false);
    EXPECT_EQ(view->image(), grey);
    RLAddition::setEnabled(view, true);
    EXPECT_EQ(view->image(), a);
    auto b = solid({0, 1, 0, 1}, 4, 4);
    RLAddition::setenabledImage(view, b);
    // The view is enabled already; after this repeated call it has to show the newly set picture.
    RLAddition::setEnabled(view, true);
    EXPECT_EQ(view->image(), b);
    // Another view has its own pictures.
    auto other = ui::ImageView::create();
    EXPECT_EQ(RLAddition::disabledImage(other), nullptr);
    RLAddition::setEnabled(other, false);
    EXPECT_EQ(other->image(), nullptr);
    // A null view must pass without a crash.
    RLAddition::setEnabled(nullptr, true);
}

TEST_F(ImageExtensions, SpinningUsesOneKeyAndStops) {
    auto view = ui::View::create({0, 0, 20, 20});
    EXPECT_FALSE(Rotation::isRotating(view));
    Rotation::startRotate(view);
    // Starting twice leaves one animation, as both use the same key, so a single stop ends the
    // spin.
    Rotation::startRotate(view);
    EXPECT_EQ(ui::Animation::animationKeys(view->layer()), std::vector<std::string>{"rotationAnimation"});
    auto spin = ui::Animation::animationForKey(view->layer(), "rotationAnimation");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->keyPath, "transform.rotation.z");
    // One cycle is a full turn about the z axis. Being cumulative, each repeat goes on from the
    // angle reached.
    EXPECT_DOUBLE_EQ(*spin->toValue, 2 * M_PI);
    EXPECT_TRUE(spin->cumulative);
    rltest::advance(10);
    EXPECT_TRUE(Rotation::isRotating(view));  // still turning after ten turns
    Rotation::stopRotate(view);
    EXPECT_FALSE(Rotation::isRotating(view));
    // Null views are accepted: stopping one does nothing, and it counts as not rotating.
    Rotation::stopRotate(nullptr);
    EXPECT_FALSE(Rotation::isRotating(nullptr));
}

}  // namespace
