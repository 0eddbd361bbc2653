// The camera stand-in hands over what it was given, a turn later.
#include <gtest/gtest.h>

#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TimeZone.h"
#include "platform/graphics/Exif.h"
#include "platform/media/Camera.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using media::Camera;
using media::CapturedPhoto;

namespace {

// Turns the callback interface into a returned result by pumping the main run loop until the
// answer is in. The optional doubles as the arrival flag, so a failed result counts as an answer
// too and reaches the caller like a picture does.
core::Result<CapturedPhoto> take() {
    std::optional<core::Result<CapturedPhoto>> got;
    Camera::takePicture([&](core::Result<CapturedPhoto> r) { got.emplace(std::move(r)); });
    EXPECT_FALSE(got);  // never synchronously
    EXPECT_TRUE(rltest::runUntil([&] { return got.has_value(); }));
    // If the wait ran out, the caller still gets an ordinary failed result, which its ok() check
    // catches, instead of an empty optional.
    return got.value_or(core::Error("test", 0, "no answer"));
}

}  // namespace

TEST(Camera, UnconfiguredCameraHandsOverAPictureDatedNow) {
    rltest::TempHome home;
    core::TimeZone::setDefaultTimeZone(core::TimeZone::utc());
    // Zone and clock are both pinned before the shot because an EXIF date string carries no zone.
    // 1398910830 is 8430 seconds after midnight UTC on 1 May 2014, which is the 02:20:30 expected
    // below.
    core::RunLoop::main().setNow(1398910830);
    EXPECT_TRUE(Camera::isAvailable());
    auto photo = take();
    ASSERT_TRUE(photo.ok());
    EXPECT_EQ(photo->image.pixelWidth(), 1280);
    EXPECT_EQ(photo->image.pixelHeight(), 960);
    EXPECT_TRUE(photo->image.isOpaque());
    EXPECT_EQ(photo->metadata["{Exif}"]["DateTimeOriginal"], "2014:05:01 02:20:30");
    // Reads the same dictionary through the EXIF parser, so the default metadata has to be in the
    // shape that parser accepts.
    EXPECT_EQ(gfx::Exif::fromDictionary(photo->metadata).model, "Roamlight Camera");
    EXPECT_EQ(Camera::picturesTaken(), 1);
}

TEST(Camera, HandsOverTheConfiguredPhoto) {
    rltest::TempHome home;
    gfx::Image img(30, 20);
    img.setOrientation(gfx::Orientation::Right);
    // EXIF orientation 6 is the number for Right, so the picture and its metadata agree.
    Camera::setNextPhoto(img, {{"Orientation", 6}, {"{Exif}", {{"DateTimeOriginal", "2012:01:02 03:04:05"}}}});
    // Two shots in a row show that the configured photo is not used up by the first one.
    for (int i = 0; i < 2; ++i) {
        auto photo = take();
        ASSERT_TRUE(photo.ok());
        EXPECT_EQ(photo->image.pixelWidth(), 30);
        EXPECT_EQ(photo->image.orientation(), gfx::Orientation::Right);
        EXPECT_EQ(photo->metadata["Orientation"], 6);
    }
    EXPECT_EQ(Camera::picturesTaken(), 2);
    // The metadata here is a JSON string. It still has to come out as an object, because callers
    // look values up by key.
    Camera::setNextPhoto(img, Json("not a dictionary"));
    EXPECT_TRUE(take()->metadata.is_object());
    Camera::clearNextPhoto();
    EXPECT_EQ(take()->image.pixelWidth(), 1280);
}

TEST(Camera, PhotoFromAFileBringsItsMetadata) {
    rltest::TempHome home;
    gfx::Exif exif;
    exif.dateTimeOriginal = "2015:06:07 08:09:10";
    // South is a negative latitude here, while EXIF stores an unsigned number plus a reference
    // letter, hence the "S" checked below.
    exif.gps = gfx::GpsPosition{-33.9, 18.4, {}, {}, {}, {}};
    gfx::Image img(64, 32);
    auto file = home.documents() / "shot.jpg";
    ASSERT_TRUE(core::writeAtomically(file, *exif.write(*img.jpegData(0.8))).ok());
    ASSERT_TRUE(Camera::setNextPhotoFromFile(file).ok());
    auto photo = take();
    ASSERT_TRUE(photo.ok());
    EXPECT_EQ(photo->image.pixelWidth(), 64);
    EXPECT_EQ(photo->metadata["{Exif}"]["DateTimeOriginal"], "2015:06:07 08:09:10");
    EXPECT_EQ(photo->metadata["{GPS}"]["LatitudeRef"], "S");

    EXPECT_TRUE(core::writeAtomically(home.documents() / "bad.jpg", std::string("not a photo")).ok());
    // One file exists but holds no picture, the other does not exist; both have to give the same
    // error code.
    for (auto bad : {home.documents() / "bad.jpg", home.documents() / "missing.jpg"}) {
        auto status = Camera::setNextPhotoFromFile(bad);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().code, media::kCameraBadPhoto);
    }
    EXPECT_EQ(take()->image.pixelWidth(), 64);  // the good photo stays configured
}

TEST(Camera, NoCameraAnswersAnError) {
    rltest::TempHome home;
    Camera::setAvailable(false);
    EXPECT_FALSE(Camera::isAvailable());
    auto photo = take();
    ASSERT_FALSE(photo.ok());
    EXPECT_EQ(photo.error().domain, media::kCameraErrorDomain);
    EXPECT_EQ(photo.error().code, media::kCameraUnavailable);
    // A refused shot is not counted as a picture taken.
    EXPECT_EQ(Camera::picturesTaken(), 0);
}

TEST(Camera, SettingsResetBetweenTests) {
    {
        // The inner scope destroys this home before the next one is made, so both settings have to
        // be gone by the time the second home stands.
        rltest::TempHome home;
        Camera::setAvailable(false);
        Camera::setNextPhoto(gfx::Image(2, 2), Json::object());
    }
    rltest::TempHome home;
    EXPECT_TRUE(Camera::isAvailable());
    EXPECT_EQ(take()->image.pixelWidth(), 1280);
}
