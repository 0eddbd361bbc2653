// The photo-taking base screen on a sample subclass: camera and library
// photos reach the hook with their date, place and metadata; no camera,
// cancel and a vanished asset; the picker comes and goes over the screen.
#include <cmath>

#include "app/map/MarsCoordinate.h"
#include "app/photo/OstraViewControllerBasePhoto.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Exif.h"
#include "platform/media/Camera.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Storyboard.h"
#include "tests/app/photo/PhotoTestSupport.h"

using namespace phototest;

namespace {

// Compared with exact equality below, because it is assigned as a marker and not computed.
constexpr double kUnknown = OstraViewControllerBasePhoto::kUnknownCoordinate;

// One entry per hook call. Date and metadata stay optional so that a test can tell "none given"
// from an empty value: a camera photo with an empty dictionary still has metadata, a vanished
// asset has none.
struct Taken {
    ui::ImagePtr photo;
    std::optional<core::Date> date;
    geo::Coordinate location;
    bool fromExif = false;
    std::optional<Json> metadata;
};

class SamplePhotoScreen : public OstraViewControllerBasePhoto {
public:
    static constexpr const char* kNibName = "SamplePhotoScreenView";
    std::vector<Taken> taken;
    int failures = 0;
    // Records the arguments before handing them on. The forward to the base is needed too: the
    // base hook dismisses the picker, which the tests check afterwards.
    void photo_taken(ui::ImagePtr photo, std::optional<core::Date> date, geo::Coordinate location, bool fromExif,
                     const std::optional<Json>& metadata) override {
        taken.push_back({photo, date, location, fromExif, metadata});
        OstraViewControllerBasePhoto::photo_taken(photo, date, location, fromExif, metadata);
    }
    void photo_dotake_failed() override { ++failures; }
};

// A test starts a choice or a shot, gets the presented picker, drives it as the user would, then
// runs the loop until the screen's hook has added to `taken`. The helpers wait for `taken` to be
// non-empty, so a test that takes several photos has to clear it in between.
class PhotoBaseScreenTest : public PhotoScreenTest {
protected:
    std::shared_ptr<SamplePhotoScreen> screen;

    PhotoBaseScreenTest() {
        // The nib has to be registered before the screen is created by its name. It holds a single
        // plain view, 320 by 504.
        ui::Nib::registerNib(SamplePhotoScreen::kNibName, [](const ui::Value&) -> std::vector<ui::Value> {
            return {ui::Value(ui::View::create({0, 0, 320, 504}))};
        });
        screen = OstraViewControllerBase::initWithNibName<SamplePhotoScreen>(SamplePhotoScreen::kNibName);
        showRoot(screen);
        // A fixed clock in July 2017, so "now" can be told from the 2014 capture dates used in the
        // tests.
        core::RunLoop::main().setNow(1500000000);
    }
    // What the user sees once the presentation's animation has ended.
    std::shared_ptr<ui::ImagePickerController> presentedPicker() {
        // This moves the clock by one second, so an expected "now" has to be read after the picker
        // has been fetched, not before.
        rltest::advance(1);
        return shownPicker();
    }
    // The loop's clock (it only moves when the test advances it).
    static double now() { return core::Date::now().timeIntervalSince1970(); }
    // Leaves the clock alone, so it also shows whether a dismissal took effect without waiting.
    // Null when nothing is presented or when the presented screen is not a picker.
    std::shared_ptr<ui::ImagePickerController> shownPicker() {
        return std::dynamic_pointer_cast<ui::ImagePickerController>(nav->presentedViewController());
    }
    // A library photo with the EXIF given, a day older than the clock.
    void putLibraryPhoto(const gfx::Exif& exif) {
        auto data = *gfx::Image::fromColor({0.3, 0.6, 0.2, 1}, 80, 60).jpegData(0.8);
        // An empty Exif leaves the JPEG as encoded, which is how tests get a photo without EXIF.
        if (exif.hasAnything()) data = *exif.write(data);
        // The vanished-asset test deletes the file by this same name, so the two must change
        // together.
        auto file = media::PhotoLibrary::folder() / "IMG_0001.JPG";
        ASSERT_TRUE(core::writeAtomically(file, data).ok());
    }
    // Chooses the first library photo and waits for the hook.
    void chooseFirst() {
        screen->photo_dochoose();
        auto picker = presentedPicker();
        ASSERT_TRUE(picker) << "presented over the screen the user sees";
        EXPECT_EQ(picker->sourceType(), ui::ImagePickerControllerSourceType::PhotoLibrary);
        // The photos load asynchronously, so index 0 can be picked only once the picker reports
        // them loaded.
        ASSERT_TRUE(rltest::runUntil([&] { return picker->isLoaded(); }));
        ASSERT_TRUE(picker->pickPhotoAtIndex(0));
        ASSERT_TRUE(rltest::runUntil([&] { return !screen->taken.empty(); }));
    }
    void shoot(const Json& metadata) {
        // Availability and the next photo are set before the screen is asked, since without a
        // camera it shows an alert in place of the picker.
        media::Camera::setAvailable(true);
        media::Camera::setNextPhoto(gfx::Image::fromColor({0.8, 0.2, 0.2, 1}, 64, 48), metadata);
        screen->photo_dotake();
        auto picker = presentedPicker();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->sourceType(), ui::ImagePickerControllerSourceType::Camera);
        ASSERT_TRUE(picker->takePicture());
        ASSERT_TRUE(rltest::runUntil([&] { return !screen->taken.empty(); }));
    }
};

TEST_F(PhotoBaseScreenTest, ACameraPhotoWithoutExifIsDatedNowAndGoesToTheAlbum) {
    shoot(Json::object());
    const Taken& t = screen->taken.back();
    ASSERT_TRUE(t.photo);
    ASSERT_TRUE(t.date);
    EXPECT_DOUBLE_EQ(t.date->timeIntervalSince1970(), now()) << "the moment it was taken";
    EXPECT_FALSE(t.fromExif);
    EXPECT_EQ(t.location.latitude, kUnknown);
    EXPECT_EQ(t.location.longitude, kUnknown);
    ASSERT_TRUE(t.metadata);
    EXPECT_FALSE(shownPicker()) << "the base hook dismissed the picker";
    // Waited for separately, as the hook having run does not mean the file has been written.
    ASSERT_TRUE(rltest::runUntil([&] { return !core::listDirectory(media::PhotoLibrary::folder()).empty(); }))
        << "camera photos are kept in the album";
}

TEST_F(PhotoBaseScreenTest, ACameraCaptureTimeIsUsedWhenItParsesButNeverCountsAsExif) {
    const struct {
        const char* text;
        // Only the sign matters: negative means "expect now", otherwise the date must lie in 2014
        // before the limit below.
        double expected;
    } cases[] = {{"2014:06:02 15:40:00", 0}, {"yesterday", -1}};
    for (const auto& c : cases) {
        // Without this the second shot's wait would end at once on the first shot's entry.
        screen->taken.clear();
        shoot({{"{Exif}", {{"DateTimeOriginal", c.text}}}});
        const Taken& t = screen->taken.back();
        ASSERT_TRUE(t.date) << c.text;
        if (c.expected < 0)
            EXPECT_DOUBLE_EQ(t.date->timeIntervalSince1970(), now()) << c.text << ": does not parse, taken now";
        else
            EXPECT_LT(t.date->timeIntervalSince1970(), 1.41e9) << c.text << ": the capture time of 2014";
        EXPECT_FALSE(t.fromExif) << c.text;
    }
}

TEST_F(PhotoBaseScreenTest, LibraryPhotosBringTheirExifDateAndPlace) {
    gfx::Exif exif;
    exif.dateTimeOriginal = "2014:10:02 08:31:44";
    gfx::GpsPosition gps;
    gps.latitude = 31.2400;
    gps.longitude = 121.4900;
    exif.gps = gps;
    putLibraryPhoto(exif);
    chooseFirst();
    const Taken& t = screen->taken.back();
    EXPECT_TRUE(t.fromExif);
    ASSERT_TRUE(t.date);
    ASSERT_TRUE(t.metadata);
    EXPECT_EQ(core::stringValue(core::objectValue(*t.metadata, "{Exif}"), "DateTimeOriginal"), "2014:10:02 08:31:44");
    // The expected place comes from the app's own conversion, so the narrow tolerance allows only
    // for rounding. The later check against 121.4900 proves that the conversion really moved the
    // point.
    const auto offset = MarsCoordinateFromWGS84({31.2400, 121.4900});
    EXPECT_NEAR(t.location.latitude, offset.latitude, 1e-9) << "the offset datum";
    EXPECT_NEAR(t.location.longitude, offset.longitude, 1e-9);
    EXPECT_NE(t.location.longitude, 121.4900);
    EXPECT_FALSE(shownPicker());
}

TEST_F(PhotoBaseScreenTest, ALibraryPhotoWithoutExifHasTheUnknownPlaceAndItsOwnDate) {
    putLibraryPhoto(gfx::Exif{});
    chooseFirst();
    const Taken& t = screen->taken.back();
    EXPECT_FALSE(t.fromExif);
    EXPECT_EQ(t.location.latitude, kUnknown);
    EXPECT_EQ(t.location.longitude, kUnknown);
    ASSERT_TRUE(t.date) << "the asset's own date (its file time)";
    // The file's time comes from the file system and not from the loop's clock, so the two differ.
    EXPECT_NE(t.date->timeIntervalSince1970(), now());
}

TEST_F(PhotoBaseScreenTest, AVanishedAssetStillReachesTheHookWithNowAndNothingElse) {
    putLibraryPhoto(gfx::Exif{});
    screen->photo_dochoose();
    auto picker = presentedPicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(rltest::runUntil([&] { return picker->isLoaded(); }));
    ASSERT_TRUE(picker->pickPhotoAtIndex(0));
    // Gone before the library looks it up.
    std::filesystem::remove(media::PhotoLibrary::folder() / "IMG_0001.JPG");
    ASSERT_TRUE(rltest::runUntil([&] { return !screen->taken.empty(); }));
    const Taken& t = screen->taken.back();
    ASSERT_TRUE(t.date);
    EXPECT_DOUBLE_EQ(t.date->timeIntervalSince1970(), now());
    EXPECT_FALSE(t.fromExif);
    EXPECT_EQ(t.location.latitude, kUnknown);
    EXPECT_FALSE(t.metadata);
}

TEST_F(PhotoBaseScreenTest, WithoutACameraAnAlertAndTheFailureHookAndNoPicker) {
    media::Camera::setAvailable(false);
    screen->photo_dotake();
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title.value_or(""), core::localized("ALERT_DEFAULT_TITLE"));
    EXPECT_EQ(alert->message.value_or(""), core::localized("ERROR_NO_CAMERA"));
    EXPECT_EQ(screen->failures, 1);
    EXPECT_FALSE(shownPicker());
    // Asking for the camera creates the picker object even when it is never presented.
    EXPECT_TRUE(screen->imagePickerController()) << "made on first use all the same";
}

TEST_F(PhotoBaseScreenTest, CancelDismissesThePickerAndTellsNoHook) {
    putLibraryPhoto(gfx::Exif{});
    screen->photo_dochoose();
    auto picker = presentedPicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->cancel());
    // Uses `shownPicker`, not `presentedPicker`, because the picker must be gone without the clock
    // moving.
    EXPECT_FALSE(shownPicker()) << "dismissed at once";
    EXPECT_TRUE(screen->taken.empty());
    // The same picker serves the next choice.
    screen->photo_dochoose();
    // Compares pointers: the screen keeps one picker and presents it again after a cancel.
    EXPECT_EQ(presentedPicker(), picker);
}

}  // namespace

namespace {

// Month 99 and latitude 999 are well formed but impossible. The test asks only for some date and
// finite coordinates, and leaves open which values are used.
TEST_F(PhotoBaseScreenTest, AbsurdExifGivesDefaultsNeverACrash) {
    gfx::Exif exif;
    exif.dateTimeOriginal = "9999:99:99 99:99:99";
    gfx::GpsPosition gps;
    gps.latitude = 999;
    gps.longitude = -999;
    exif.gps = gps;
    putLibraryPhoto(exif);
    chooseFirst();
    const Taken& t = screen->taken.back();
    ASSERT_TRUE(t.photo);
    ASSERT_TRUE(t.date) << "some date, never none";
    EXPECT_TRUE(std::isfinite(t.location.latitude));
    EXPECT_TRUE(std::isfinite(t.location.longitude));
    EXPECT_FALSE(shownPicker());
}

}  // namespace
