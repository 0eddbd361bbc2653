// The photo host of the stand-in: every seeded picture (JPEG photos, PNG
// avatars, the animated GIF) is served whole with its Content-Length and
// type, and the app's image downloader reads it with rising progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/model/OstraUserInfo.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/http/ImageDownloader.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

// Compares the picture files in a running StandIn's media directory with what comes back over
// HTTP, first through the plain test client for every file, then through the app's ImageDownloader
// for the GIF. Expected lengths come from the files on disk and the expected type from sniffing
// the received bytes, so the headers are not checked against themselves. Each test starts its own
// server, and the second finds its GIF by extension in the same directory.
TEST(StandInMedia, EverySeededPictureIsServedWholeWithItsLengthAndType) {
    rltest::TempHome home;
    StandIn api;
    Client client(api.baseUrl());
    std::map<std::string, int> byType;
    for (const auto& entry : std::filesystem::directory_iterator(api.dataDir() / "media")) {
        const std::string name = entry.path().filename().string();
        auto r = client.get("media/" + name);
        ASSERT_EQ(r.statusCode, 200) << name;
        // A missing header becomes an empty string, which matches none of the types below and so
        // fails the comparison.
        const std::string type = r.header("Content-Type").value_or("");
        ++byType[type];
        EXPECT_EQ(r.header("Content-Length").value_or(""), std::to_string(entry.file_size())) << name;
        EXPECT_EQ(r.body.size(), entry.file_size()) << name;
        auto image = gfx::Image::decode(r.body);
        ASSERT_TRUE(image.ok()) << name;
        const auto format = gfx::Image::sniff(r.body.data(), r.body.size());
        const std::map<gfx::ImageFormat, std::string> types = {{gfx::ImageFormat::Jpeg, "image/jpeg"},
                                                               {gfx::ImageFormat::Png, "image/png"},
                                                               {gfx::ImageFormat::Gif, "image/gif"}};
        // Stops at a format outside the table, because at() on the next line would throw for it.
        ASSERT_TRUE(types.count(format)) << name;
        EXPECT_EQ(type, types.at(format)) << name;
        if (format == gfx::ImageFormat::Gif) {
            EXPECT_TRUE(image->isAnimated()) << name;
            EXPECT_EQ(image->frames().size(), 3u) << name;
        }
    }
    // A type that was never served reads as 0 here, so its absence fails the check like any low
    // count.
    EXPECT_GT(byType["image/jpeg"], 10);
    EXPECT_GT(byType["image/png"], 3) << "avatars are PNG";
    EXPECT_EQ(byType["image/gif"], 1) << "one animated GIF";

    // The PNGs are avatars, as the app reads a user.
    auto demo = OstraUserInfo::userInfoFromDict(jsonOf(client.get("users/" + std::to_string(demoUser().id) + "/")));
    ASSERT_TRUE(demo && demo->avatar_m);
    EXPECT_TRUE(demo->avatar_m->absoluteString().ends_with(".png")) << demo->avatar_m->absoluteString();
}

TEST(StandInMedia, TheDownloaderSeesProgressRiseToTheContentLength) {
    rltest::TempHome home;
    StandIn api;
    std::string gifName;
    for (const auto& entry : std::filesystem::directory_iterator(api.dataDir() / "media"))
        if (entry.path().extension() == ".gif") gifName = entry.path().filename().string();
    // With an empty name the paths below would point at the media directory itself instead of a
    // picture.
    ASSERT_FALSE(gifName.empty());
    const auto size = int64_t(std::filesystem::file_size(api.dataDir() / "media" / gifName));

    auto downloader = std::make_shared<http::ImageDownloader>();
    std::vector<std::pair<int64_t, int64_t>> progress;
    http::ImagePtr image;
    bool done = false;
    downloader->download(
        api.url("media/" + gifName), 0, [&](int64_t got, int64_t expected) { progress.emplace_back(got, expected); },
        [&](http::ImagePtr img, const std::optional<core::Error>&, http::ImageCacheType) {
            // The image is stored before the flag is raised, since the wait below looks only at
            // done. A null image ends the wait too and is caught by the assertion after it.
            image = std::move(img);
            done = true;
        });
    ASSERT_TRUE(rltest::runUntil([&] { return done; }));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isAnimated());
    // Needed before back() below, which is undefined on an empty vector.
    ASSERT_FALSE(progress.empty());
    // Holds for every report, the first included, so a total that only becomes known midway would
    // fail.
    for (auto [got, expected] : progress) EXPECT_EQ(expected, size) << "the length is known from the start";
    EXPECT_EQ(progress.back().first, size);
}

}  // namespace
}  // namespace standintest
