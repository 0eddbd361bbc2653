// The photo taker: a camera photo (date from EXIF or now, never fromExif,
// no place, into the album), a library photo (EXIF date and offset place,
// else the library's date), an unreadable asset (the pick time), no camera,
// and a cancel that calls no block.
#include "app/map/MarsCoordinate.h"
#include "app/photo/RLPhotoTaker.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Exif.h"
#include "platform/media/Camera.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "tests/app/photo/PhotoTestSupport.h"

using namespace phototest;

namespace {

// One record per call of the taker's block, so an empty list means that the block was not called.
// Date and metadata are optional because a photo can come without them; a photo without a place
// has 2147483647 as both latitude and longitude.
struct Delivered {
    ui::ImagePtr image;
    std::optional<core::Date> date;
    geo::Coordinate location;
    bool fromExif = false;
    std::optional<Json> metadata;
};

class PhotoTakerTest : public PhotoScreenTest {
protected:
    std::shared_ptr<RLPhotoTaker> taker = RLPhotoTaker::create();
    std::vector<Delivered> delivered;

    PhotoTakerTest() {
        // Sets nav, on which shownPicker() looks for the presented picker.
        showRoot(std::make_shared<ui::ViewController>());
        // Gives the run loop's clock a known start, far from the real time at which the photo
        // files are written, so the pick time and a file's own date can be told apart.
        core::RunLoop::main().setNow(1500000000);
        taker->setPhotoTakenBlock([this](ui::ImagePtr image, std::optional<core::Date> date, geo::Coordinate at,
                                         bool fromExif, const std::optional<Json>& metadata) {
            delivered.push_back({image, date, at, fromExif, metadata});
        });
    }
    static double now() { return core::Date::now().timeIntervalSince1970(); }
    std::shared_ptr<ui::ImagePickerController> shownPicker() {
        // Lets a second pass first, so a picker on its way in has arrived and one on its way out
        // is gone. Null then means that no picker is up.
        rltest::advance(1);
        return std::dynamic_pointer_cast<ui::ImagePickerController>(nav->presentedViewController());
    }
    void putLibraryPhoto(const gfx::Exif& exif) {
        auto data = *gfx::Image::fromColor({0.3, 0.6, 0.2, 1}, 80, 60).jpegData(0.8);
        // With an empty Exif the JPEG stays as it was encoded, which gives the tests a photo with
        // no EXIF date or place.
        if (exif.hasAnything()) data = *exif.write(data);
        ASSERT_TRUE(core::writeAtomically(media::PhotoLibrary::folder() / "IMG_0001.JPG", data).ok());
    }
    // Chooses the first library photo; `beforeLookup` runs between the tap and the library's answer.
    void chooseFirst(const std::function<void()>& beforeLookup = {}) {
        taker->choosePhoto();
        auto picker = shownPicker();
        ASSERT_TRUE(picker);
        ASSERT_TRUE(rltest::runUntil([&] { return picker->isLoaded(); }));
        ASSERT_TRUE(picker->pickPhotoAtIndex(0));
        // The library answers on a later turn of the loop, so what runs here still comes before
        // its lookup, though the image is already chosen.
        if (beforeLookup) beforeLookup();
        ASSERT_TRUE(rltest::runUntil([&] { return !delivered.empty(); }));
    }
};

TEST_F(PhotoTakerTest, CameraPhotoWithoutExifIsDatedNowWithNoPlaceAndGoesToTheAlbum) {
    media::Camera::setAvailable(true);
    // Empty metadata holds no date, so the taker has to fall back on the present time. The
    // metadata still reaches the block, as an empty object and not as a missing one.
    media::Camera::setNextPhoto(gfx::Image::fromColor({0.8, 0.2, 0.2, 1}, 64, 48), Json::object());
    taker->takePhoto();
    auto picker = shownPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker, taker->pickerController());
    ASSERT_TRUE(picker->takePicture());
    ASSERT_TRUE(rltest::runUntil([&] { return !delivered.empty(); }));
    const auto& d = delivered.back();
    ASSERT_TRUE(d.image);
    ASSERT_TRUE(d.date);
    EXPECT_DOUBLE_EQ(d.date->timeIntervalSince1970(), now());
    EXPECT_FALSE(d.fromExif);
    EXPECT_EQ(d.location.latitude, 2147483647.0);
    EXPECT_EQ(d.location.longitude, 2147483647.0);
    ASSERT_TRUE(d.metadata);
    EXPECT_FALSE(shownPicker()) << "dismissed after the block";
    // Saving to the album ends after the block is called, so it is waited for. The home is new for
    // each test, so any file in the folder is this photo.
    ASSERT_TRUE(rltest::runUntil([] { return !core::listDirectory(media::PhotoLibrary::folder()).empty(); }));
}

TEST_F(PhotoTakerTest, LibraryPhotoWithGpsBringsTheOffsetPlaceAndItsExifDate) {
    gfx::Exif exif;
    exif.dateTimeOriginal = "2014:10:02 08:31:44";
    gfx::GpsPosition gps;
    gps.latitude = 31.24;
    gps.longitude = 121.49;
    exif.gps = gps;
    putLibraryPhoto(exif);
    chooseFirst();
    const auto& d = delivered.back();
    EXPECT_TRUE(d.fromExif);
    ASSERT_TRUE(d.date);
    // An upper bound and not an exact time, as the EXIF text names no time zone. It lies at about
    // 1.412e9, below the bound, while the clock of the test starts at 1.5e9, so the pick time
    // would fail here.
    EXPECT_LT(d.date->timeIntervalSince1970(), 1.42e9);
    // Expected through the app's own conversion: this checks that the offset was applied to the
    // place, not that the offset itself is right.
    const auto offset = MarsCoordinateFromWGS84({31.24, 121.49});
    EXPECT_NEAR(d.location.latitude, offset.latitude, 1e-9);
    EXPECT_NEAR(d.location.longitude, offset.longitude, 1e-9);
    ASSERT_TRUE(d.metadata);
    EXPECT_FALSE(shownPicker()) << "the library picker goes before the block";
}

TEST_F(PhotoTakerTest, LibraryPhotoWithoutExifHasTheAssetsDateAndNoPlace) {
    putLibraryPhoto(gfx::Exif{});
    chooseFirst();
    const auto& d = delivered.back();
    EXPECT_FALSE(d.fromExif);
    ASSERT_TRUE(d.date) << "the library's own date";
    // The file carries the real time of writing, the loop's clock another, so equal dates would
    // mean that the pick time had been used.
    EXPECT_NE(d.date->timeIntervalSince1970(), now());
    EXPECT_EQ(d.location.latitude, 2147483647.0);
}

TEST_F(PhotoTakerTest, UnreadableAssetStillDeliversTheImageWithThePickTime) {
    putLibraryPhoto(gfx::Exif{});
    // Removes the file after the tap and before the lookup. The image comes from the picker and
    // still arrives, while the asset can give neither date nor metadata.
    chooseFirst([] { std::filesystem::remove(media::PhotoLibrary::folder() / "IMG_0001.JPG"); });
    const auto& d = delivered.back();
    ASSERT_TRUE(d.image);
    ASSERT_TRUE(d.date);
    EXPECT_DOUBLE_EQ(d.date->timeIntervalSince1970(), now());
    EXPECT_FALSE(d.fromExif);
    EXPECT_EQ(d.location.latitude, 2147483647.0);
    EXPECT_FALSE(d.metadata);
}

TEST_F(PhotoTakerTest, CancelCallsNoBlockAndNoCameraShowsTheAlert) {
    // There is a photo to choose, so the empty result below comes from the cancel and not from an
    // empty library.
    putLibraryPhoto(gfx::Exif{});
    taker->choosePhoto();
    auto picker = shownPicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->cancel());
    rltest::advance(1);
    EXPECT_FALSE(shownPicker());
    EXPECT_TRUE(delivered.empty());

    media::Camera::setAvailable(false);
    taker->takePhoto();
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message.value_or(""), core::localized("ERROR_NO_CAMERA"));
    // The second that shownPicker() waits would also bring out a picker presented late, behind the
    // alert.
    EXPECT_FALSE(shownPicker());
    EXPECT_TRUE(delivered.empty());
}

}  // namespace
