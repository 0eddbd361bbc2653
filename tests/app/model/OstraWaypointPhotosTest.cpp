// The waypoint's photos: the kept picture and its files, and waypoints made
// from photos of the library.
#include <stdexcept>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UIImage+EditedImage.h"
#include "app/itinerary/ALAsset+POI.h"
#include "app/map/MarsCoordinate.h"
#include "app/model/OstraPOI.h"
#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/graphics/Exif.h"
#include "platform/media/Adjustments.h"
#include "platform/media/Asset.h"
#include "platform/outside/Analytics.h"
#include "tests/app/model/OstraWaypointTestSupport.h"

namespace {

using core::Date;
using waypointtest::FakeTrip;
using waypointtest::Waypoint;

// Makes a trip point with just the three things that the photo import looks at. Passing no
// coordinate leaves the point without a position, which the tests use for points that can give a
// zone but no place.
std::shared_ptr<OstraWaypoint> pointAt(Date date, std::optional<geo::Coordinate> coordinate, const char* zone) {
    auto p = std::make_shared<OstraWaypoint>();
    p->date = date;
    if (coordinate) p->setCoordinateOnly(*coordinate);
    p->timezone = core::TimeZone::timeZoneWithName(zone);
    return p;
}

}  // namespace

// --- Photos ----------------------------------------------------------------------------

TEST_F(Waypoint, SetImageKeepsAtMost1600AndSetsTheDisplaySize) {
    // The longer side is cut to 1600 and the other follows: 4000x3000 becomes 1600x1200, while
    // 800x600 is not enlarged. The display size has a fixed width of 290, so its height is 290 * h
    // / w, which is 217.5 for 4:3 and 386.6667 for 3:4.
    struct Case {
        int w, h;
        int keptW, keptH;
        double displayHeight;
    } cases[] = {
        {4000, 3000, 1600, 1200, 217.5},
        {3000, 4000, 1200, 1600, 386.6667},
        {800, 600, 800, 600, 217.5},
    };
    for (const auto& c : cases) {
        auto w = std::make_shared<OstraWaypoint>();
        w->setImage(picture(c.w, c.h));
        auto kept = w->image();
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->pixelWidth(), c.keptW);
        EXPECT_EQ(kept->pixelHeight(), c.keptH);
        EXPECT_EQ(w->imageSize.width, 290);
        EXPECT_NEAR(w->imageSize.height, c.displayHeight, 1e-3) << c.w << "x" << c.h;
    }
    auto w = std::make_shared<OstraWaypoint>();
    w->setImage(gfx::Image(400, 0));  // no height: the size stays, no division by zero
    // The picture without height is refused as a whole: the size is still the one a new waypoint
    // starts with, and no image is kept.
    EXPECT_EQ(w->imageSize, (gfx::Size{290, 218}));
    EXPECT_FALSE(w->image());
    w->setImage(picture(100, 50));
    w->setImage(std::nullopt);
    EXPECT_FALSE(w->image());
    // Removing the picture leaves the display size of the last one, 290 * 50 / 100 = 145, so the
    // layout does not jump.
    EXPECT_EQ(w->imageSize, (gfx::Size{290, 145}));
}

TEST_F(Waypoint, FittingTheDisplaySize) {
    auto w = std::make_shared<OstraWaypoint>();
    w->setType(OstraWaypointType::Photo);
    w->imageSize = {290, 217.5};
    // Fitting takes the smaller of the scales 145/290 = 0.5 and 435/217.5 = 2, giving 145 x
    // 108.75, and the height is cut to 108. Filling takes the larger one and gives 580x435, wider
    // than the box.
    EXPECT_EQ(w->imageSizeThatFits({145, 435}, OstraWaypoint::ScaleAspectFit), (gfx::Size{145, 108}));
    EXPECT_EQ(w->imageSizeThatFits({145, 435}, OstraWaypoint::ScaleAspectFill), (gfx::Size{580, 435}));
    EXPECT_THROW(w->imageSizeThatFits({1, 1}, 0), std::invalid_argument);
    w->setType(OstraWaypointType::Text);
    // Without a photo there is nothing to scale, so the box comes back unchanged.
    EXPECT_EQ(w->imageSizeThatFits({145, 200}, 7), (gfx::Size{145, 200}));
}

// Follows one photo from memory to its three files and back, then through a replacement and a
// removal. The steps build on each other, so their order matters.
TEST_F(Waypoint, PhotoFilesLifeCycle) {
    auto w = std::make_shared<OstraWaypoint>();
    w->setType(OstraWaypointType::Photo);
    w->setImage(picture(1000, 500));
    EXPECT_FALSE(w->originalImageStored());

    // Writes the big and small files only; the original needs its own call further down.
    w->saveThumbails();
    ASSERT_TRUE(w->bigImageStored());
    ASSERT_TRUE(w->smallImageStored());
    EXPECT_EQ(w->bigImagePath(), home_.documents() / "images" / (w->localId + "_bigImg.jpeg"));
    auto big = gfx::Image::load(w->bigImagePath());
    auto small = gfx::Image::load(w->smallImagePath());
    ASSERT_TRUE(big.ok() && small.ok());
    // Both sizes have a fixed width and keep the proportions: 580 and 250 wide, so 1000x500 gives
    // heights of 290 and 125.
    EXPECT_EQ(big->pixelWidth(), 580);
    EXPECT_EQ(big->pixelHeight(), 290);
    EXPECT_EQ(small->pixelWidth(), 250);
    EXPECT_EQ(small->pixelHeight(), 125);
    EXPECT_EQ(w->imageSize, (gfx::Size{290, 145}));

    w->saveOriginalImage();
    ASSERT_TRUE(w->originalImageStored());
    EXPECT_EQ(w->originalImagePath().filename(), w->localId + "_originalImg.jpeg");
    // Read back from the files now.
    EXPECT_EQ(w->image()->pixelWidth(), 1000);
    EXPECT_EQ(w->bigImage()->pixelWidth(), 580);
    EXPECT_EQ(w->smallImage()->pixelWidth(), 250);
    // The file is deleted after smallImage has read it once, so the second read can only be
    // answered from memory.
    EXPECT_TRUE(core::removeItem(w->smallImagePath()).ok());
    EXPECT_EQ(w->smallImage()->pixelWidth(), 250);  // kept in memory once read

    // A new photo replaces the files.
    w->setImage(picture(500, 1000, {1, 0, 0, 1}));
    // With a new photo in memory this call does not just delete: it writes all three files again
    // from that photo.
    w->removeExpiredImages();
    ASSERT_TRUE(w->originalImageStored() && w->bigImageStored() && w->smallImageStored());
    EXPECT_EQ(gfx::Image::load(w->originalImagePath())->pixelHeight(), 1000);
    EXPECT_EQ(gfx::Image::load(w->bigImagePath())->pixelHeight(), 1160);
    // The small picture kept in memory belonged to the old photo and had a height of 125. Getting
    // 500, which is 250 * 1000 / 500, shows that it was dropped along with the old file.
    EXPECT_EQ(w->smallImage()->pixelHeight(), 500);

    // Without a photo in memory the stale files go.
    w->removeExpiredImages();
    EXPECT_FALSE(w->originalImageStored() || w->bigImageStored() || w->smallImageStored());
    EXPECT_FALSE(w->image());
}

// Replacing a photo passes through a moment when the old files are outdated and the new ones not
// yet written. An interruption there must leave the new photo reachable and no half-written file
// behind.
TEST_F(Waypoint, ReplacingAPhotoNeverLeavesItOnlyInMemory) {
    auto w = std::make_shared<OstraWaypoint>();
    w->setType(OstraWaypointType::Photo);
    w->setImage(picture(800, 600));
    w->saveThumbails();
    w->saveOriginalImage();
    ASSERT_TRUE(w->originalImageStored());

    // The process dies while the new photo's first file is written.
    w->setImage(picture(600, 800, {0, 1, 0, 1}));
    core::simulateCrashOnNextWrite(true);
    w->removeExpiredImages();
    // Switched off again at once, because the saves at the end of the test have to work.
    core::simulateCrashOnNextWrite(false);
    // Every file on disk is whole, and the new photo is still in memory.
    for (const auto& path : {w->originalImagePath(), w->bigImagePath(), w->smallImagePath()}) {
        // How many files exist after the interruption is left open; the rule is only that each one
        // present can be read in full.
        if (core::fileExists(path)) {
            EXPECT_TRUE(gfx::Image::load(path).ok()) << path;
        }
    }
    ASSERT_TRUE(w->image());
    // The old photo was 600 high and the new one is 800, so the height tells which of the two is
    // in memory.
    EXPECT_EQ(w->image()->pixelHeight(), 800);
    // The next save completes the files of the new photo.
    if (!w->bigImageStored() || !w->smallImageStored()) w->saveThumbails();
    // Only what is missing gets written, as a caller would do on its next save.
    if (!w->originalImageStored()) w->saveOriginalImage();
    EXPECT_EQ(gfx::Image::load(w->originalImagePath())->pixelHeight(), 800);
    // 250 * 800 / 600 = 333.3, cut to 333; a small file of the old photo would be 187 or 188 high.
    EXPECT_EQ(gfx::Image::load(w->smallImagePath())->pixelHeight(), 333);
}

TEST_F(Waypoint, NoFilesWithoutAPhotoOrALocalId) {
    auto text = OstraWaypoint::waypointWithTrip(nullptr);
    text->setImage(picture(100, 100));
    text->saveThumbails();
    text->saveOriginalImage();
    EXPECT_FALSE(text->originalImageStored() || text->bigImageStored() || text->smallImageStored());
    // Lists the whole folder, which also catches a file written under an unexpected name.
    EXPECT_TRUE(core::listDirectory(OstraWaypoint::imageFolder()).empty());

    auto unnamed = std::make_shared<OstraWaypoint>();
    unnamed->setType(OstraWaypointType::Photo);
    // File names start with the local id. Without one, all such waypoints would share a single
    // name and overwrite each other's photos.
    unnamed->localId.clear();
    unnamed->setImage(picture(100, 100));
    unnamed->saveOriginalImage();
    EXPECT_FALSE(unnamed->originalImageStored());
    EXPECT_TRUE(core::listDirectory(OstraWaypoint::imageFolder()).empty());
}

TEST_F(Waypoint, MemoryWarningDropsPhotosOnlyWhenOnDisk) {
    auto w = std::make_shared<OstraWaypoint>();
    w->setType(OstraWaypointType::Photo);
    w->setImage(picture(300, 200));
    // The picture in memory is the only copy at this point, so giving it up would lose the photo.
    w->clearImageNow();
    ASSERT_TRUE(w->image());  // not on disk yet: kept
    w->saveOriginalImage();
    // Gets a different height from the saved picture, so the 200 below proves that the image was
    // read from the file again.
    w->setImage(picture(300, 100));
    w->clearImageNow();
    EXPECT_EQ(w->image()->pixelHeight(), 200);  // the file's photo
}

// --- Library photos ---------------------------------------------------------------

class LibraryPhoto : public Waypoint {
protected:
    // Writes a real 2000x1500 JPEG into the test's home and wraps it as a library asset. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value. The
    // asset is made last, when the file is complete.
    std::shared_ptr<media::Asset> photo(const char* name, const gfx::Exif& exif) {
        const auto file = home_.root() / "Pictures" / name;
        auto jpeg = picture(2000, 1500).jpegData(0.8);
        EXPECT_TRUE(jpeg.ok());
        EXPECT_TRUE(core::writeAtomically(file, *jpeg).ok());
        // An empty set of values leaves the file without EXIF data, which is what the test for the
        // file date needs.
        if (exif.hasAnything()) {
            EXPECT_TRUE(exif.write(file).ok());
        }
        return std::make_shared<media::Asset>(file, name);
    }
};

// The fullest import: position, date, camera and an attached place all at once, including the
// place's sleep link and the analytics event.
TEST_F(LibraryPhoto, PhotoWithPositionTakesItsPlacesZoneAndOffsetCoordinate) {
    gfx::Exif exif;
    exif.dateTimeOriginal = "2014:05:01 10:00:00";
    exif.model = "Phone 5s";
    gfx::GpsPosition gps;
    gps.latitude = 35.6895;
    gps.longitude = 139.6917;
    exif.gps = gps;
    auto asset = photo("tokyo.jpg", exif);
    auto poi = OstraPOI::poiFromDict({{"id", 8}, {"name", "Tower"}});
    poi->setlinkSleepID(42);
    // Attached to this asset object before the import, which picks the place up from there.
    POI::setPOI(*asset, poi);
    FakeTrip trip;

    auto w = OstraWaypoint::waypointFromAsset(asset, &trip);
    EXPECT_EQ(w->type(), OstraWaypointType::Photo);
    EXPECT_TRUE(w->includesEXIFDate());
    EXPECT_EQ(w->poi(), poi);
    EXPECT_EQ(w->linkedSleepIdentifier, 42u);
    ASSERT_TRUE(asset->location());
    // Compared with the position the asset reports and not with the numbers above, because EXIF
    // stores degrees as fractions and may not return them exactly.
    EXPECT_EQ(w->coordinate(), MarsCoordinateFromWGS84({asset->location()->latitude, asset->location()->longitude}));
    EXPECT_EQ(w->realCoordinate(), kOstraInvalidCoordinate);
    EXPECT_EQ(w->timezone->name(), "Asia/Tokyo");
    // 10:00 read in the device's zone, moved to 10:00 in Tokyo.
    EXPECT_EQ(DateFormat::stringWithDateFormat(*w->date, "yyyy-MM-dd HH:mm", *w->timezone), "2014-05-01 10:00");
    EXPECT_EQ(w->cameraName(), "Phone 5s");
    EXPECT_TRUE(w->syncSina);
    // 2000 wide is above the limit of 1600, so the kept picture is smaller than the file, while
    // the event below reports the original size.
    EXPECT_EQ(w->image()->pixelWidth(), 1600);
    EXPECT_NEAR(w->imageSize.height, 217.5, 1e-3);

    auto events = outside::Analytics::events("创建足迹图片");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "相册");
    EXPECT_EQ(events[0].parameters["image_size"], "{2000, 1500}");
    EXPECT_EQ(events[0].parameters["image_date"], w->date->description());
    EXPECT_EQ(events[0].parameters["image_coordinate"],
              core::format("%f_%f", w->coordinate().latitude, w->coordinate().longitude));
}

// A photo edited in the library comes in as edited; edits that cannot be
// read (or no renderer) leave the photo as taken, never no photo.
TEST_F(LibraryPhoto, APhotoEditedInTheLibraryComesInWithItsEdits) {
    struct Case {
        const char* what;
        bool renderer;
        std::string packet;
        int width, height;  // of the kept picture
    };
    // Applied in order, the crop turns 2000x1500 into 1000x1500 and the quarter turn makes that
    // 1500x1000. This is under 1600, so no scaling follows. An unedited photo would end at
    // 1600x1200 instead.
    const std::string halfAndTurned = media::adjustmentPacket(
        {{media::Adjustment::Kind::Crop, {0, 0, 0.5, 1}}, {media::Adjustment::Kind::Rotate, {90}}});
    const Case cases[] = {
        {"cropped to its left half and turned", true, halfAndTurned, 1500, 1000},
        {"edits that cannot be read", true, halfAndTurned.substr(0, halfAndTurned.find("crop")) + "blur 3\"/>",
         1600, 1200},
        {"no renderer", false, halfAndTurned, 1600, 1200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The renderer is shared by the whole program, so each case sets it, including the case
        // that needs none.
        EditedImage::setAdjustmentRenderer(c.renderer ? EditedImage::AdjustmentRenderer(media::renderAdjustments)
                                                      : nullptr);
        const auto file = home_.root() / "Pictures" / "edited.jpg";
        auto jpeg = picture(2000, 1500).jpegData(0.8);
        ASSERT_TRUE(jpeg.ok());
        auto edited = media::jpegWithPacket(*jpeg, c.packet);
        ASSERT_TRUE(edited.ok());
        ASSERT_TRUE(core::writeAtomically(file, *edited).ok());
        auto w = OstraWaypoint::waypointFromAsset(std::make_shared<media::Asset>(file, "edited.jpg"), nullptr);
        ASSERT_TRUE(w->image());
        EXPECT_EQ(w->image()->pixelWidth(), c.width);
        EXPECT_EQ(w->image()->pixelHeight(), c.height);
    }
    // Taken out again so that later tests don't inherit it.
    EditedImage::setAdjustmentRenderer(nullptr);
}

TEST_F(LibraryPhoto, PhotoPositionsInChinaAreShiftedToTheOffsetDatum) {
    gfx::Exif exif;
    gfx::GpsPosition gps;
    gps.latitude = 39.90872;
    gps.longitude = 116.39748;
    exif.gps = gps;
    auto w = OstraWaypoint::waypointFromAsset(photo("beijing.jpg", exif), nullptr);
    // The shift here is about 0.0014 degrees north and 0.0062 degrees east. The tolerance of
    // 0.0003 is well below both, so an unshifted position would fail.
    EXPECT_NEAR(w->coordinate().latitude, 39.91012, 3e-4);
    EXPECT_NEAR(w->coordinate().longitude, 116.40372, 3e-4);
    EXPECT_EQ(w->timezone->name(), "Asia/Shanghai");
}

TEST_F(LibraryPhoto, PhotoWithoutPositionBorrowsAPointWithin600Seconds) {
    gfx::Exif exif;
    exif.dateTimeOriginal = "2014:05:01 10:00:00";
    auto asset = photo("a.jpg", exif);
    const Date taken = at("2014-05-01 10:00:00");
    FakeTrip trip;
    // Only the third point qualifies: the first is located but 700 seconds away, the second is
    // close but has no position, and the third is located at 599 seconds.
    trip.points = {pointAt(taken.dateByAddingTimeInterval(-700), geo::Coordinate{30, 120}, "Asia/Shanghai"),
                   pointAt(taken.dateByAddingTimeInterval(-100), std::nullopt, "Asia/Shanghai"),
                   pointAt(taken.dateByAddingTimeInterval(599), geo::Coordinate{34.6937, 135.5023}, "Asia/Tokyo")};
    auto w = OstraWaypoint::waypointFromAsset(asset, &trip);
    EXPECT_EQ(w->coordinate(), (geo::Coordinate{34.6937, 135.5023}));
    // The zone comes from the point that gave the position, although the second point is nearer in
    // time and has another zone.
    EXPECT_EQ(w->timezone->name(), "Asia/Tokyo");

    trip.points.pop_back();  // nothing located within 600 s
    auto far = OstraWaypoint::waypointFromAsset(asset, &trip);
    EXPECT_EQ(far->coordinate(), kOstraInvalidCoordinate);
    // The borrowed zone labels the moment; the date itself is not moved.
    EXPECT_EQ(far->date, taken);
    EXPECT_EQ(far->timezone->name(), "Asia/Shanghai");  // from the last earlier point
}

TEST_F(LibraryPhoto, ZoneFromTheNearerOfTheSurroundingPoints) {
    auto asset = photo("b.jpg", [] {
        gfx::Exif e;
        e.dateTimeOriginal = "2014:05:01 10:00:00";
        return e;
    }());
    const Date taken = at("2014-05-01 10:00:00");
    // These points have no position, so no coordinate can be borrowed and the zone is decided by
    // time alone.
    auto w0 = [&](double offset, const char* zone) { return pointAt(taken.dateByAddingTimeInterval(offset), std::nullopt, zone); };
    // A later point counts only when an earlier one exists too; then the smaller distance wins, so
    // 3600 seconds beats 7200 but loses to 1800. A point at the very moment of the photo counts as
    // neither.
    struct Case {
        std::vector<std::shared_ptr<OstraWaypoint>> points;
        const char* zone;
    } cases[] = {
        {{}, "Asia/Shanghai"},                                                               // no points: system
        {{w0(3600, "Asia/Tokyo")}, "Asia/Shanghai"},                                         // first point later: system
        {{w0(-7200, "Asia/Seoul"), w0(3600, "Asia/Tokyo")}, "Asia/Tokyo"},                   // later one nearer
        {{w0(-1800, "Asia/Seoul"), w0(3600, "Asia/Tokyo")}, "Asia/Seoul"},                   // earlier one nearer
        {{w0(-7200, "Asia/Seoul"), w0(-60, "Europe/Paris")}, "Europe/Paris"},                // all earlier: the last
        {{w0(0, "Asia/Tokyo")}, "Asia/Shanghai"},                                            // same moment: no change
    };
    for (const auto& c : cases) {
        FakeTrip trip;
        trip.points = c.points;
        auto w = OstraWaypoint::waypointFromAsset(asset, &trip);
        EXPECT_EQ(w->timezone->name(), c.zone) << c.points.size();
    }
}

TEST_F(LibraryPhoto, AnEmptyPlaceBeforeTheNextPointGivesNoZone) {
    auto asset = photo("c.jpg", [] {
        gfx::Exif e;
        e.dateTimeOriginal = "2014:05:01 10:00:00";
        return e;
    }());
    FakeTrip trip;
    // The empty entry stands where the earlier point would be. It must not be read, and the later
    // point alone is not enough to give its zone.
    trip.points = {nullptr, pointAt(at("2014-05-01 11:00:00"), std::nullopt, "Asia/Tokyo")};
    auto w = OstraWaypoint::waypointFromAsset(asset, &trip);
    ASSERT_TRUE(w->timezone);
    EXPECT_EQ(w->timezone->name(), "Asia/Shanghai");  // the device's
}

// Nothing in the file tells a date, a camera or a position, and there is no trip to borrow from,
// so each value falls back on its own.
TEST_F(LibraryPhoto, PhotoWithoutExifDateUsesTheFileDate) {
    auto asset = photo("plain.jpg", gfx::Exif());
    auto w = OstraWaypoint::waypointFromAsset(asset, nullptr);
    EXPECT_FALSE(w->includesEXIFDate());
    ASSERT_TRUE(w->date && asset->date());
    EXPECT_NEAR(w->date->timeIntervalSince1970(), asset->date()->timeIntervalSince1970(), 1e-3);
    EXPECT_FALSE(w->cameraName());
    EXPECT_EQ(w->timezone, core::TimeZone::systemTimeZone());
    // The event still carries a coordinate, which is the invalid one written out as numbers.
    EXPECT_EQ(outside::Analytics::events("创建足迹图片")[0].parameters["image_coordinate"], "2147483647.000000_2147483647.000000");
}

TEST(AssetPOI, TheAssociationLivesOnThatAssetObjectOnly) {
    rltest::TempHome home;
    const auto file = home.root() / "Pictures" / "p.jpg";
    ASSERT_TRUE(core::writeAtomically(file, *gfx::Image::fromColor({1, 1, 1, 1}, 4, 4).jpegData(0.5)).ok());
    auto asset = std::make_shared<media::Asset>(file, "p.jpg");
    // A second object for the same file, to show that the place belongs to the object and not to
    // the photo behind it.
    auto again = std::make_shared<media::Asset>(file, "p.jpg");
    auto poi = OstraPOI::poiFromDict({{"id", 1}});
    EXPECT_FALSE(POI::POI(*asset));
    POI::setPOI(*asset, poi);
    EXPECT_EQ(POI::POI(*asset), poi);
    EXPECT_FALSE(POI::POI(*again));  // another object for the same photo
    // Setting nullptr removes the association.
    POI::setPOI(*asset, nullptr);
    EXPECT_FALSE(POI::POI(*asset));

    // A freed asset's place does not pass to a new object at the same address.
    POI::setPOI(*again, poi);
    // Kept only to compare addresses; it is never dereferenced after the object is gone.
    const media::Asset* address = again.get();
    again.reset();
    auto fresh = std::make_shared<media::Asset>(file, "p.jpg");
    // Whether the allocator hands out the same address again is not certain. Only when it does is
    // there something to check, so on other runs this part passes without a check.
    if (fresh.get() == address) {
        EXPECT_FALSE(POI::POI(*fresh));
    }
}
