// Saving photos to the album, read back from the JPEG files written into the
// photo library folder of a temporary home.
#include <filesystem>

#include "app/photo/UIImage+Save.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Exif.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Toast.h"
#include "tests/app/photo/PhotoTestSupport.h"

using namespace phototest;
namespace fs = std::filesystem;

namespace {

// The helpers save a real JPEG and read the file back, so these tests check what ends up on disk.
// The tests of the metadata functions alone work on the dictionaries and save nothing.
class SaveToAlbumTest : public PhotoTest {
protected:
    // The orientation is set on the decoded image as a property; the pixels stay 64 x 48 and are
    // not turned.
    gfx::Image photo(gfx::Orientation o = gfx::Orientation::Up) {
        auto img = *gfx::Image::decode(bytes(rltest::sampleJpeg(64, 48)));
        img.setOrientation(o);
        return img;
    }
    // The EXIF of the only photo saved so far.
    gfx::Exif savedExif() {
        auto files = core::listDirectory(media::PhotoLibrary::folder());
        // A function that returns a value cannot use the ASSERT macros, so a failure is recorded
        // here and an empty result is returned for the caller to go on with.
        EXPECT_EQ(files.size(), 1u);
        if (files.empty()) return {};
        auto exif = gfx::Exif::read(media::PhotoLibrary::folder() / files.front());
        EXPECT_TRUE(exif) << exif.error().message;
        return exif ? *exif : gfx::Exif{};
    }
    void saveAndWait(const gfx::Image& img, const std::optional<Json>& metadata, const std::optional<geo::Location>& at) {
        int done = 0;
        // A success adds 1 and a refusal 100, so a total of exactly 1 means one successful answer.
        // The counter is captured by reference, which is why the helper waits for the answer.
        Save::saveWithMetadata(img, metadata, at, [&](bool ok) { done += ok ? 1 : 100; });
        ASSERT_TRUE(rltest::runUntil([&] { return done > 0; }));
        ASSERT_EQ(done, 1) << "the album refused the photo";
    }
    static geo::Location fix(double lat, double lng, double altitude, double when) {
        // The 8 is the fix's accuracy, which the location test reads back from the file as dop.
        geo::Location l({lat, lng}, 8, core::Date::dateWithTimeIntervalSince1970(when));
        l.altitude = altitude;
        return l;
    }
};

TEST_F(SaveToAlbumTest, TheLocationGoesIntoTheGpsTagsWithReferencesAndUtcStamps) {
    // 2014-05-01 23:59:30 UTC: the local date in China is already the 2nd.
    saveAndWait(photo(gfx::Orientation::Left), std::nullopt, fix(-33.9, -18.4, -12.5, 1398988770));
    auto exif = savedExif();
    EXPECT_EQ(exif.orientation, 8) << "left is EXIF orientation 8";
    ASSERT_TRUE(exif.gps);
    // EXIF stores coordinates without a sign, beside a reference letter. Reading back negative
    // values therefore shows that S and W were written too.
    EXPECT_NEAR(exif.gps->latitude, -33.9, 1e-4) << "S 33.9";
    EXPECT_NEAR(exif.gps->longitude, -18.4, 1e-4) << "W 18.4";
    ASSERT_TRUE(exif.gps->altitude);
    EXPECT_NEAR(*exif.gps->altitude, -12.5, 1e-3) << "below sea level reads back as such";
    ASSERT_TRUE(exif.gps->dop);
    EXPECT_NEAR(*exif.gps->dop, 8, 1e-4);
    ASSERT_TRUE(exif.gps->timeStamp);
    // Just the hh:mm:ss part is compared, so the stamp may go on with fractions of a second.
    EXPECT_EQ(exif.gps->timeStamp->substr(0, 8), "23:59:30");
    EXPECT_EQ(exif.gps->dateStamp, "2014:05:01");
}

TEST_F(SaveToAlbumTest, TheGpsDictionaryTable) {
    // The signs move into the references: -33.9 becomes 33.9 with S, and -12.5 metres becomes 12.5
    // with reference 1. Zero counts as positive and gives N, E and 0. The fixes are all made at
    // time 0, hence the same 1970 stamps for every row.
    const struct {
        double lat, lng, alt;
        const char *latRef, *lngRef;
        double absLat, absLng, absAlt;
        int altRef;
    } cases[] = {{-33.9, -18.4, -12.5, "S", "W", 33.9, 18.4, 12.5, 1},
                 {39.9, 116.4, 44, "N", "E", 39.9, 116.4, 44, 0},
                 {0, 0, 0, "N", "E", 0, 0, 0, 0}};
    for (const auto& c : cases) {
        Json out = Save::fixGPSMetadata(Json::object(), fix(c.lat, c.lng, c.alt, 0));
        const Json& gps = out["{GPS}"];
        EXPECT_EQ(gps["LatitudeRef"], c.latRef);
        EXPECT_EQ(gps["LongitudeRef"], c.lngRef);
        EXPECT_NEAR(gps["Latitude"].get<double>(), c.absLat, 1e-5);
        EXPECT_NEAR(gps["Longitude"].get<double>(), c.absLng, 1e-5);
        EXPECT_NEAR(gps["Altitude"].get<double>(), c.absAlt, 1e-5);
        EXPECT_EQ(gps["AltitudeRef"], c.altRef);
        EXPECT_EQ(gps["TimeStamp"], "00:00:00");
        EXPECT_EQ(gps["DateStamp"], "1970:01:01");
    }
}

TEST_F(SaveToAlbumTest, ExistingMetadataIsKeptUnlessReplaced) {
    // A mixture of entries the location leaves alone (Speed, the Exif part) and entries it must
    // overwrite: latitude -10 turns the reference from N to S.
    Json metadata = {{"{Exif}", {{"DateTimeOriginal", "2013:02:03 04:05:06"}}},
                     {"{GPS}", {{"Speed", 3}, {"Latitude", 1.0}, {"LatitudeRef", "N"}}},
                     {"Orientation", 3}};
    Json out = Save::fixGPSMetadata(metadata, fix(-10, 20, 5, 0));
    EXPECT_EQ(out["{GPS}"]["Speed"], 3) << "an entry the location does not set stays";
    EXPECT_EQ(out["{GPS}"]["LatitudeRef"], "S");
    EXPECT_EQ(out["{Exif}"], metadata["{Exif}"]);
    EXPECT_EQ(Save::fixGPSMetadata(metadata, std::nullopt), metadata) << "no location, no change";
    EXPECT_EQ(Save::fixOrientationMetadata(photo(gfx::Orientation::Right), metadata)["Orientation"], 6);

    // The image is upright while the dictionary says 3, so the 1 read back can only come from the
    // image.
    saveAndWait(photo(), metadata, std::nullopt);
    auto exif = savedExif();
    EXPECT_EQ(exif.orientation, 1) << "the image's own orientation replaces the dictionary's";
    EXPECT_EQ(exif.dateTimeOriginal, "2013:02:03 04:05:06");
    // The dictionary has GPS entries of its own, so a GPS part in the file is allowed. It holds no
    // dop, so finding one would mean that a location had been written.
    EXPECT_FALSE(exif.gps.has_value() && exif.gps->dop) << "without a location only the orientation is corrected";
}

TEST_F(SaveToAlbumTest, APlainSaveTellsTheUserHowItWent) {
    bool saved = false;
    Save::saveToAlbum(photo(gfx::Orientation::Down), [&](bool ok) { saved = ok; });
    // The wait is for the toast, so finding saved set afterwards shows that the callback had run
    // by then as well.
    ASSERT_TRUE(rltest::runUntil([&] { return !ui::Toast::history().empty(); }));
    EXPECT_TRUE(saved);
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("PHOTO_SAVED"));
    EXPECT_EQ(ui::Toast::history().back()->durationMs(), 2000);
    EXPECT_EQ(savedExif().orientation, 3);

    media::PhotoLibrary::setAuthorizationStatus(media::AuthorizationStatus::Denied);
    // Empty until the callback answers, which keeps "no answer yet" apart from the expected false.
    std::optional<bool> second;
    Save::saveToAlbum(photo(), [&](bool ok) { second = ok; });
    ASSERT_TRUE(rltest::runUntil([&] { return second.has_value(); }));
    EXPECT_FALSE(*second);
    // The first toast still shows: the second waits for the centre.
    EXPECT_EQ(ui::Toast::history().size(), 1u);
    // Just past the first toast's 2000 ms, when the waiting one gets its turn.
    rltest::advance(2.01);
    ASSERT_EQ(ui::Toast::history().size(), 2u);
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("PHOTO_SAVE_FAILED"));
    EXPECT_NE(core::localized("PHOTO_SAVE_FAILED"), "PHOTO_SAVE_FAILED") << "the text is in the string table";
}

// A save on the way to something else (the map share) must not hide what
// that tells: a message showing keeps its place, the save's toast follows.
TEST_F(SaveToAlbumTest, TheSavesToastWaitsForAMessageShowing) {
    auto message = ui::Toast::show("The share failed");
    bool answered = false;
    Save::saveToAlbum(photo(), [&](bool) { answered = true; });
    // The wait is for the callback and not for the toast: a toast enters the history when it is
    // shown, and this one is still held back by the message.
    ASSERT_TRUE(rltest::runUntil([&] { return answered; }));
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(ui::Toast::history().size(), 1u);
    rltest::advance(2.01);
    EXPECT_FALSE(message->isVisible());
    ASSERT_EQ(ui::Toast::history().size(), 2u);
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("PHOTO_SAVED"));
    EXPECT_TRUE(ui::Toast::history().back()->isVisible());
}

}  // namespace
