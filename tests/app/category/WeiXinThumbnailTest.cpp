// The WeChat thumbnail: exactly 80 x 80, the middle of the picture kept,
// nothing for an empty picture.
#include <gtest/gtest.h>

#include "app/category/UIImage+WeiXin.h"
#include "platform/graphics/Image.h"

namespace {

// Encodes thumbnails of a wide, a square and a small picture, decodes them again and samples
// pixels near the edges, which must be green. The wide picture is 300 x 100 and scales to 240 x
// 80, so columns 80 to 159, the green stripe, remain. The small one has to be enlarged.
TEST(WeiXinThumbnail, EveryShapeBecomesTheMiddleOf80By80) {
    const gfx::RGBA red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    struct Case {
        const char* what;
        gfx::Image picture;
    };
    const std::vector<Case> cases = {
        // Three equal stripes: the thumbnail is the middle one.
        {"wide",
         gfx::Image::joinedSideBySide({gfx::Image::fromColor(red, 100, 100), gfx::Image::fromColor(green, 100, 100),
                                       gfx::Image::fromColor(blue, 100, 100)})},
        {"square", gfx::Image::fromColor(green, 500, 500)},
        {"small", gfx::Image::fromColor(green, 20, 10)},
    };
    for (const Case& c : cases) {
        // Names the picture in a failure message.
        SCOPED_TRACE(c.what);
        auto data = WeiXin::thumbnailData(c.picture);
        ASSERT_TRUE(data);
        auto thumb = gfx::Image::decode(*data);
        ASSERT_TRUE(thumb.ok());
        EXPECT_EQ(thumb->pixelWidth(), 80);
        EXPECT_EQ(thumb->pixelHeight(), 80);
        for (auto [x, y] : {std::pair{2, 2}, std::pair{77, 40}, std::pair{40, 77}}) {
            const gfx::RGBA p = thumb->pixel(x, y);
            // The limits leave room for small colour changes from scaling and encoding.
            EXPECT_GT(p.g, 0.9) << x << "," << y;
            EXPECT_LT(p.r + p.b, 0.1) << x << "," << y;
        }
    }
    EXPECT_FALSE(WeiXin::thumbnailData(gfx::Image())) << "nothing for an empty picture";
}

}  // namespace
