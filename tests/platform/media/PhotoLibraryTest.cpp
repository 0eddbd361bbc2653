// The photo library over a real folder of photos made by the tests.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Files.h"
#include "platform/core/Settings.h"
#include "platform/core/TimeZone.h"
#include "platform/graphics/Exif.h"
#include "platform/media/PhotoLibrary.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using media::Asset;
using media::AssetsGroup;
using media::AuthorizationStatus;
using media::PhotoLibrary;
namespace fs = std::filesystem;

namespace {

// Makes an opaque gradient: red grows with the column, green with the row, blue stays at 60. The
// index steps four bytes per pixel, so i / 4 % w is the column and i / 4 / w the row. In a 64 by
// 48 picture i = 264 is pixel 66, column 2 of row 1, which gives red 2 * 255 / 64 = 7 and green 1
// * 255 / 48 = 5.
gfx::Image picture(int w, int h) {
    gfx::Image img(w, h);
    for (size_t i = 0; i < img.rgba().size(); i += 4) {
        // Multiplying before dividing matters in integer arithmetic: column / w alone would be 0
        // everywhere. The column is at most w - 1, so the result stays below 255 and fits the
        // byte.
        img.rgba()[i] = std::uint8_t(i / 4 % w * 255 / w);
        img.rgba()[i + 1] = std::uint8_t(i / 4 / w * 255 / h);
        img.rgba()[i + 2] = 60;
        img.rgba()[i + 3] = 255;
    }
    return img;
}

// A JPEG file at Pictures/<relative> with the given metadata.
fs::path putPhoto(const std::string& relative, const gfx::Exif& exif = {}, int w = 64, int h = 48) {
    core::Data data = *picture(w, h).jpegData(0.9);
    // A default Exif adds nothing, so the JPEG stays as encoded and the photo has no date or place
    // of its own. The tests that fall back on the file's time depend on this.
    if (exif.hasAnything()) data = *exif.write(data);
    // The relative path may name a subfolder, as in "Trips/x.jpg". No caller creates that folder
    // first, so the write has to do it.
    fs::path file = PhotoLibrary::folder() / relative;
    EXPECT_TRUE(core::writeAtomically(file, data).ok());
    return file;
}

// Moves the file's modification time into the past; a larger number means an older photo. Files
// written one right after another could otherwise carry times too close to give a dependable
// order.
void setFileTime(const fs::path& file, int secondsAgo) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

gfx::Exif datedExif(const std::string& date) {
    gfx::Exif e;
    e.dateTimeOriginal = date;
    return e;
}

// Collects what one enumeration reported. The closing call and the error are kept apart so that a
// test can check that a refused enumeration does not also report a normal end.
struct Enumerated {
    std::vector<std::shared_ptr<AssetsGroup>> groups;
    bool ended = false;
    std::optional<core::Error> error;
};

// Runs a whole group enumeration and waits for it. Either the closing call or the error callback
// ends the wait, so a refusal returns as quickly as a success, with error set and ended still
// false.
Enumerated enumerate(unsigned types = media::kAssetsGroupAll) {
    Enumerated out;
    bool done = false;
    // The library object is a temporary that this caller drops before the run loop turns, so the
    // answers have to arrive without anyone here holding it.
    PhotoLibrary::create()->enumerateGroups(
        types,
        [&](std::shared_ptr<AssetsGroup> g, bool&) {
            // A null group is the closing call and not an album, so it is never stored; tests may
            // use the entries of groups without a null check.
            if (g) out.groups.push_back(g);
            else out.ended = done = true;
        },
        [&](const core::Error& e) {
            out.error = e;
            done = true;
        });
    EXPECT_TRUE(rltest::runUntil([&] { return done; }));
    return out;
}

// Finds the asset behind a URL through a new library object. Null stands for both "no such photo"
// and a failure, since both callbacks end the wait and only the first one sets the result.
std::shared_ptr<Asset> lookUp(const core::Url& url) {
    std::shared_ptr<Asset> found;
    bool done = false;
    PhotoLibrary::create()->assetForUrl(
        url, [&](std::shared_ptr<Asset> a) { found = a; done = true; }, [&](const core::Error&) { done = true; });
    EXPECT_TRUE(rltest::runUntil([&] { return done; }));
    return found;
}

// What a save answered: a URL on success, an error on failure. Tests check the side they expect.
struct Written {
    std::optional<core::Url> url;
    std::optional<core::Error> error;
};

// Lets every kind of save share one wait. The caller's function receives the completion callback
// and passes it to whichever save it wants to test; the outcome is copied into w, and the loop is
// pumped until that has happened.
template <typename Start>
Written waitForWrite(Start start) {
    Written w;
    bool done = false;
    start([&](std::optional<core::Url> url, std::optional<core::Error> error) {
        w.url = url;
        w.error = error;
        done = true;
    });
    EXPECT_TRUE(rltest::runUntil([&] { return done; }));
    return w;
}

}  // namespace

TEST(PhotoLibrary, TheSavedPhotosAreNamedInTheDevicesLanguageUnlessRenamed) {
    rltest::TempHome home;
    putPhoto("IMG_0001.JPG");
    struct Case {
        const char* language;
        const char* renamed;  // nullptr: the device's own name
        const char* name;
    };
    const Case cases[] = {
        {"en", nullptr, "Camera Roll"},
        {"zh-Hans", nullptr, "相机胶卷"},
        {"zh-Hans", "Saved Photos", "Saved Photos"},
        {"en", "", "Camera Roll"},
    };
    // The cases share one home and nothing resets the name between them, so those that expect the
    // device's own name without renaming have to come before the one that sets "Saved Photos".
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + (c.renamed ? c.renamed : "-"));
        core::setPreferredLanguages({c.language});
        if (c.renamed) PhotoLibrary::setSavedPhotosName(c.renamed);
        // The name is checked in two places, the library's own answer and the first group of a new
        // enumeration, because the app may read either.
        EXPECT_EQ(PhotoLibrary::savedPhotosName(), c.name);
        Enumerated all = enumerate();
        ASSERT_FALSE(all.groups.empty());
        EXPECT_EQ(all.groups[0]->name(), c.name);
    }
    // Later tests expect "Camera Roll", so the language goes back to English at the end.
    core::setPreferredLanguages({"en"});
}

TEST(PhotoLibrary, GroupsAreTheCameraRollAndOneAlbumPerFolder) {
    rltest::TempHome home;
    // None of these three photos has an EXIF date, so the file times decide their order: 300, 200
    // and 100 seconds ago put IMG_0001.JPG first and Trips/x.jpg last.
    setFileTime(putPhoto("IMG_0001.JPG"), 300);
    setFileTime(putPhoto("b.jpeg"), 200);
    setFileTime(putPhoto("Trips/x.jpg"), 100);
    EXPECT_TRUE(core::createDirectories(PhotoLibrary::folder() / "Empty").ok());
    // This and the next two files must not be counted: a photo in a hidden folder, a text file and
    // a temporary file. The camera roll is expected to hold 3 photos, not more.
    putPhoto(".cache/hidden.jpg");
    EXPECT_TRUE(core::writeAtomically(PhotoLibrary::folder() / "notes.txt", std::string("not a photo")).ok());
    // The name contains ".JPG" but does not end in it, so a search for the extension anywhere in
    // the name would wrongly list a half-written file.
    EXPECT_TRUE(core::writeAtomically(PhotoLibrary::folder() / "IMG_0009.JPG.tmp-1-2", std::string("half")).ok());

    // The answer is still pending when this is checked and arrives while enumerate() below turns
    // the loop. The flag has to stay in scope until then, because the callback holds a reference
    // to it.
    bool called = false;
    PhotoLibrary::create()->enumerateGroups(media::kAssetsGroupAll, [&](auto, bool&) { called = true; }, nullptr);
    EXPECT_FALSE(called);  // answers come a turn later, on the main loop

    Enumerated all = enumerate();
    ASSERT_FALSE(all.error);
    EXPECT_TRUE(all.ended);
    // The three are the camera roll, then Empty and Trips. A folder without photos still counts as
    // an album, while .cache does not.
    ASSERT_EQ(all.groups.size(), 3u);
    EXPECT_EQ(all.groups[0]->name(), "Camera Roll");
    EXPECT_EQ(all.groups[0]->type(), media::kAssetsGroupSavedPhotos);
    // The camera roll also holds the photo inside Trips, which the Trips album counts again.
    EXPECT_EQ(all.groups[0]->numberOfAssets(), 3);
    EXPECT_EQ(all.groups[1]->name(), "Empty");
    EXPECT_EQ(all.groups[1]->numberOfAssets(), 0);
    EXPECT_TRUE(all.groups[1]->posterImage().empty());
    EXPECT_EQ(all.groups[2]->name(), "Trips");
    EXPECT_EQ(all.groups[2]->type(), media::kAssetsGroupAlbum);
    EXPECT_EQ(all.groups[2]->numberOfAssets(), 1);
    EXPECT_NE(all.groups[0]->url().absoluteString(), all.groups[2]->url().absoluteString());

    // Oldest first, with a closing call; reversed on request; stop ends it.
    std::vector<std::string> names;
    std::vector<int> indexes;
    // Unlike the groups, assets are handed over during the call itself, so the lists can be
    // compared right afterwards without turning the run loop. The closing call has a null asset
    // and index -1.
    all.groups[0]->enumerateAssets([&](std::shared_ptr<Asset> a, int index, bool&) {
        names.push_back(a ? a->relativePath() : "<end>");
        indexes.push_back(index);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"IMG_0001.JPG", "b.jpeg", "Trips/x.jpg", "<end>"}));
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, -1}));
    names.clear();
    all.groups[0]->enumerateAssets([&](std::shared_ptr<Asset> a, int, bool& stop) {
        names.push_back(a ? a->relativePath() : "<end>");
        // The flag turns true on the second photo. The expected list has no "<end>", so a stopped
        // enumeration gets no closing call either.
        stop = names.size() == 2;
    }, true);
    EXPECT_EQ(names, (std::vector<std::string>{"Trips/x.jpg", "b.jpeg"}));

    all.groups[0]->setAssetsFilter(media::AssetsFilter::AllVideos);
    // The filter works on the existing group object and hides assets without dropping them: the
    // count goes to 0 and comes back to 3 with the next filter.
    EXPECT_EQ(all.groups[0]->numberOfAssets(), 0);
    all.groups[0]->setAssetsFilter(media::AssetsFilter::AllPhotos);
    EXPECT_EQ(all.groups[0]->numberOfAssets(), 3);
    // The photos are only 64 by 48, so the poster has been scaled up to its fixed width.
    EXPECT_EQ(all.groups[0]->posterImage().pixelWidth(), 150);

    Enumerated saved = enumerate(media::kAssetsGroupSavedPhotos);
    ASSERT_EQ(saved.groups.size(), 1u);
    PhotoLibrary::setSavedPhotosName("相机胶卷");
    // A rename shows in the next enumeration, which builds its groups anew.
    EXPECT_EQ(enumerate(media::kAssetsGroupSavedPhotos).groups[0]->name(), "相机胶卷");
    // Asking for albums alone leaves the camera roll out, so Empty and Trips remain.
    EXPECT_EQ(enumerate(media::kAssetsGroupAlbum).groups.size(), 2u);
}

TEST(PhotoLibrary, StoppingEndsTheGroupEnumeration) {
    rltest::TempHome home;
    EXPECT_TRUE(core::createDirectories(PhotoLibrary::folder() / "A").ok());
    int calls = 0;
    PhotoLibrary::create()->enumerateGroups(media::kAssetsGroupAll, [&](auto, bool& stop) {
        ++calls;
        stop = true;
    }, nullptr);
    // Runs whatever is still queued, so that a call made after the stop would be counted. Without
    // the stop there would be three: the camera roll, album A and the closing call.
    rltest::drain();
    EXPECT_EQ(calls, 1);
}

TEST(PhotoLibrary, AssetDateLocationAndImages) {
    rltest::TempHome home;
    // The EXIF date is read in the default zone. Shanghai is eight hours ahead of UTC, so 10:20:30
    // there is the same instant as the 02:20:30 in the GPS stamp, which is in UTC. That is why the
    // date and the location's timestamp below share one number.
    core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
    gfx::Exif exif = datedExif("2014:05:01 10:20:30");
    exif.orientation = 6;
    exif.gps = gfx::GpsPosition{31.2304, 121.4737, 14.5, 30, "02:20:30", "2014:05:01"};
    // The stored pixels lie on their side: with orientation 6, a picture of 400 by 300 is 300 by
    // 400 when upright. The different sides let the size checks below tell the two apart.
    putPhoto("dated.jpg", exif, 400, 300);
    fs::path plain = putPhoto("plain.jpg");
    setFileTime(plain, 10);
    // Read back from the file after its time was changed, so the exact comparison at the end uses
    // the time as the file system stored it.
    const double plainTime = *core::modificationDate(plain);

    auto assets = enumerate().groups[0]->assets();
    ASSERT_EQ(assets.size(), 2u);
    // Picks the two photos by name, so the test does not depend on the order in which they are
    // listed.
    auto dated = assets[0]->relativePath() == "dated.jpg" ? assets[0] : assets[1];
    auto undated = dated == assets[0] ? assets[1] : assets[0];

    EXPECT_EQ(dated->type(), "ALAssetTypePhoto");
    ASSERT_TRUE(dated->date());
    EXPECT_DOUBLE_EQ(dated->date()->timeIntervalSince1970(), 1398910830);  // 10:20:30 in Shanghai
    EXPECT_TRUE(dated->dateFromMetadata());
    auto loc = dated->location();
    ASSERT_TRUE(loc);
    // EXIF keeps coordinates, altitude and accuracy as fractions, so they come back close to what
    // was written and not bit for bit.
    EXPECT_NEAR(loc->latitude, 31.2304, 1e-7);
    EXPECT_NEAR(loc->longitude, 121.4737, 1e-7);
    EXPECT_NEAR(loc->altitude, 14.5, 1e-3);
    EXPECT_NEAR(loc->horizontalAccuracy, 30, 1e-3);
    EXPECT_DOUBLE_EQ(loc->timestamp.timeIntervalSince1970(), 1398910830);
    Json md = dated->metadata();
    EXPECT_EQ(md["{Exif}"]["DateTimeOriginal"], "2014:05:01 10:20:30");
    EXPECT_EQ(md["{GPS}"]["LatitudeRef"], "N");
    EXPECT_EQ(md["Orientation"], 6);

    // Images: stored pixels with their orientation, or upright.
    auto rep = dated->defaultRepresentation();
    EXPECT_EQ(rep.filename(), "dated.jpg");
    EXPECT_GT(rep.size(), 0u);
    EXPECT_EQ(rep.pixelWidth(), 400);
    EXPECT_EQ(rep.orientation(), gfx::Orientation::Right);
    EXPECT_EQ(rep.url().absoluteString(), dated->url().absoluteString());
    auto full = rep.fullResolutionImage();
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full->pixelWidth(), 400);
    EXPECT_EQ(full->orientation(), gfx::Orientation::Right);
    auto screen = rep.fullScreenImage();
    ASSERT_TRUE(screen.ok());
    // The screen picture has the orientation applied to its pixels, so width and height have
    // changed places compared with the full picture.
    EXPECT_EQ(screen->pixelWidth(), 300);
    EXPECT_EQ(screen->pixelHeight(), 400);
    gfx::Image thumb = dated->thumbnail();
    // The thumbnail is a square whatever the shape of the photo.
    EXPECT_EQ(thumb.pixelWidth(), 150);
    EXPECT_EQ(thumb.pixelHeight(), 150);
    gfx::Image aspect = dated->aspectRatioThumbnail();
    // Worked out from the upright 300 by 400 picture: with the longer side brought to 256, the
    // width is 300 * 256 / 400 = 192.
    EXPECT_EQ(aspect.pixelWidth(), 192);
    EXPECT_EQ(aspect.pixelHeight(), 256);
    EXPECT_EQ(rep.data()->size(), rep.size());

    // Without metadata: the file's time, no place.
    EXPECT_FALSE(undated->dateFromMetadata());
    EXPECT_DOUBLE_EQ(undated->date()->timeIntervalSince1970(), plainTime);
    EXPECT_FALSE(undated->location());
}

TEST(PhotoLibrary, ReferenceUrlsAreStableAndFindTheirAsset) {
    rltest::TempHome home;
    putPhoto("a.jpg");
    putPhoto("Trips/b.jpg");
    auto first = enumerate().groups[0]->assets();
    ASSERT_EQ(first.size(), 2u);
    // Nothing sets the two file times apart, so either photo may be second. The checks below
    // compare with first[1] itself and need only the same order from both enumerations.
    const std::string url = first[1]->url().absoluteString();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The extension is in capitals in the URL although the file is named in small letters.
    EXPECT_EQ(url.rfind("assets-library://asset/asset.JPG?id=", 0), 0u) << url;
    EXPECT_NE(url.find("&ext=JPG"), std::string::npos);

    // A new library object (as after a relaunch) hands out the same URLs.
    auto again = enumerate().groups[0]->assets();
    EXPECT_EQ(again[1]->url().absoluteString(), url);
    auto found = lookUp(first[1]->url());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->relativePath(), first[1]->relativePath());

    // An id in the right form that belongs to no photo, a URL without an id and a URL of another
    // scheme. Each still has to be answered, or the wait inside lookUp fails the test.
    for (const char* other : {"assets-library://asset/asset.JPG?id=00000000-0000-0000-0000-000000000000&ext=JPG",
                              "assets-library://asset/asset.JPG", "http://example.com/a.jpg"}) {
        EXPECT_FALSE(lookUp(*core::Url::fromString(other))) << other;
    }
    // The asset object still gives its URL after the file has gone, but the lookup has to notice
    // that the photo is no longer there.
    EXPECT_TRUE(core::removeItem(first[1]->path()).ok());
    EXPECT_FALSE(lookUp(first[1]->url()));
}

TEST(PhotoLibrary, AccessFollowsTheAuthorisationStatus) {
    // One row: the status before, the answer the user would give if asked, the expected error code
    // and the status afterwards. The answer counts only in the NotDetermined rows; the Denied and
    // Restricted rows offer Authorized to show that it is ignored once a decision exists.
    struct Case {
        AuthorizationStatus status, answer;
        int code;  // 0: allowed
        AuthorizationStatus after;
    } cases[] = {
        {AuthorizationStatus::Authorized, AuthorizationStatus::Authorized, 0, AuthorizationStatus::Authorized},
        {AuthorizationStatus::Denied, AuthorizationStatus::Authorized, media::kAssetsLibraryAccessUserDeniedError, AuthorizationStatus::Denied},
        {AuthorizationStatus::Restricted, AuthorizationStatus::Authorized, media::kAssetsLibraryAccessGloballyDeniedError, AuthorizationStatus::Restricted},
        {AuthorizationStatus::NotDetermined, AuthorizationStatus::Authorized, 0, AuthorizationStatus::Authorized},
        {AuthorizationStatus::NotDetermined, AuthorizationStatus::Denied, media::kAssetsLibraryAccessUserDeniedError, AuthorizationStatus::Denied},
    };
    for (const auto& c : cases) {
        // Packs both enum values into one number, status in the tens and answer in the units, so a
        // failure message tells which row it came from.
        SCOPED_TRACE(int(c.status) * 10 + int(c.answer));
        // A new home for each row brings the status back to NotDetermined, which is checked before
        // the row sets its own.
        rltest::TempHome home;
        putPhoto("a.jpg");
        EXPECT_EQ(PhotoLibrary::authorizationStatus(), AuthorizationStatus::NotDetermined);
        PhotoLibrary::setAuthorizationStatus(c.status);
        PhotoLibrary::setAnswerWhenAsked(c.answer);
        // The enumeration runs first, so in the NotDetermined rows it is what triggers the
        // question. The write after it already meets the decided status and has to end the same
        // way.
        Enumerated e = enumerate();
        EXPECT_EQ(PhotoLibrary::authorizationStatus(), c.after);
        Written w = waitForWrite([](auto done) { PhotoLibrary::create()->writeImageToSavedPhotosAlbum(picture(8, 8), gfx::Orientation::Up, done); });
        if (c.code == 0) {
            EXPECT_FALSE(e.error);
            EXPECT_EQ(e.groups.size(), 1u);
            EXPECT_TRUE(w.url);
        } else {
            ASSERT_TRUE(e.error);
            EXPECT_EQ(e.error->domain, media::kAssetsLibraryErrorDomain);
            EXPECT_EQ(e.error->code, c.code);
            EXPECT_TRUE(e.groups.empty());
            // A refusal comes through the error callback alone, with no groups and no closing
            // call.
            EXPECT_FALSE(e.ended);
            ASSERT_TRUE(w.error);
            EXPECT_EQ(w.error->code, c.code);
            // A refused save must leave no trace: only the photo that was put there by hand
            // remains.
            EXPECT_EQ(core::listDirectory(PhotoLibrary::folder()), std::vector<std::string>{"a.jpg"});
        }
    }
}

TEST(PhotoLibrary, SavingWithMetadataWritesOrientationAndGps) {
    rltest::TempHome home;
    // What the waypoint editor hands over: the picker's metadata with orientation and GPS fixed.
    Json metadata = {{"Orientation", 6},
                     {"{Exif}", {{"DateTimeOriginal", "2013:07:08 09:10:11"}}},
                     {"{TIFF}", {{"Model", "Phone Camera"}}},
                     {"{GPS}", {{"Latitude", 33.9}, {"LatitudeRef", "S"}, {"Longitude", 18.4}, {"LongitudeRef", "W"},
                                {"DOP", 65}, {"Altitude", 12}, {"TimeStamp", "2013-07-08 01:10:11"}}}};
    Written w = waitForWrite([&](auto done) { PhotoLibrary::create()->writeImageToSavedPhotosAlbum(picture(120, 90), metadata, done); });
    ASSERT_FALSE(w.error) << w.error->description();
    ASSERT_TRUE(w.url);
    EXPECT_TRUE(core::fileExists(PhotoLibrary::folder() / "IMG_0001.JPG"));

    // Looks the photo up again by the returned URL, so the values below come from the saved file
    // and not from the dictionary passed in.
    auto asset = lookUp(*w.url);
    ASSERT_TRUE(asset);
    auto loc = asset->location();
    ASSERT_TRUE(loc);
    // The letters carry the sign: 33.9 with "S" becomes -33.9, and 18.4 with "W" becomes -18.4.
    EXPECT_NEAR(loc->latitude, -33.9, 1e-7);
    EXPECT_NEAR(loc->longitude, -18.4, 1e-7);
    Json md = asset->metadata();
    EXPECT_EQ(md["Orientation"], 6);
    EXPECT_EQ(md["{TIFF}"]["Model"], "Phone Camera");
    // The time was handed over as one string, "2013-07-08 01:10:11". Saving splits it into the two
    // EXIF fields and writes the date with colons.
    EXPECT_EQ(md["{GPS}"]["DateStamp"], "2013:07:08");
    EXPECT_EQ(md["{GPS}"]["TimeStamp"], "01:10:11");
    auto img = asset->defaultRepresentation().fullResolutionImage();
    ASSERT_TRUE(img.ok());
    // The pixels keep their stored width of 120: saving records the orientation and does not turn
    // the picture.
    EXPECT_EQ(img->pixelWidth(), 120);
    EXPECT_EQ(img->orientation(), gfx::Orientation::Right);

    // Plain save with an orientation; numbering goes on.
    Written plain = waitForWrite([](auto done) { PhotoLibrary::create()->writeImageToSavedPhotosAlbum(picture(20, 10), gfx::Orientation::Left, done); });
    ASSERT_TRUE(plain.url);
    // Left is number 8 in EXIF.
    EXPECT_EQ(lookUp(*plain.url)->metadata()["Orientation"], 8);
    EXPECT_EQ(lookUp(*plain.url)->relativePath(), "IMG_0002.JPG");
}

TEST(PhotoLibrary, SavingIntoAnAlbumAndAddingAlbums) {
    rltest::TempHome home;
    // No album of this name exists yet, so the save has to create it.
    Written w = waitForWrite([](auto done) { PhotoLibrary::create()->saveImage(picture(30, 30), Json::object(), "Roamlight", done); });
    ASSERT_TRUE(w.url);
    Enumerated e = enumerate();
    ASSERT_EQ(e.groups.size(), 2u);
    EXPECT_EQ(e.groups[0]->numberOfAssets(), 1);  // the camera roll has it too
    EXPECT_EQ(e.groups[1]->name(), "Roamlight");
    // The album hands out the same URL as the save did: it is one photo seen through two groups,
    // not a copy.
    EXPECT_EQ(e.groups[1]->assets().at(0)->url().absoluteString(), w.url->absoluteString());

    // The ".." in the name would lead out of the photo folder, so the save has to fail, and the
    // next check looks for anything left outside.
    Written bad = waitForWrite([](auto done) { PhotoLibrary::create()->saveImage(picture(30, 30), Json::object(), "../outside", done); });
    ASSERT_TRUE(bad.error);
    EXPECT_FALSE(core::fileExists(home.root() / "outside"));

    auto addAlbum = [](const std::string& name) {
        std::shared_ptr<AssetsGroup> group;
        bool done = false;
        // No error callback is passed, so a refusal can end the wait only by calling the first
        // callback with a null group.
        PhotoLibrary::create()->addAssetsGroupAlbum(name, [&](auto g) { group = g; done = true; }, nullptr);
        EXPECT_TRUE(rltest::runUntil([&] { return done; }));
        return group;
    };
    auto made = addAlbum("Summer");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), "Summer");
    EXPECT_TRUE(core::isDirectory(PhotoLibrary::folder() / "Summer"));
    EXPECT_FALSE(addAlbum("Summer"));  // taken
    // An album is a visible folder directly inside the photo folder, so a name that climbs up,
    // hides the folder or contains a separator is refused.
    for (const char* name : {"", "..", ".hidden", "a/b"}) EXPECT_FALSE(addAlbum(name)) << name;
}

TEST(PhotoLibrary, SavingDataKeepsItsFormatAndRefusesGarbage) {
    rltest::TempHome home;
    core::Data png = *picture(16, 16).pngData();
    Written w = waitForWrite([&](auto done) { PhotoLibrary::create()->writeImageDataToSavedPhotosAlbum(png, Json::object(), done); });
    ASSERT_TRUE(w.url);
    // No file name was given, so the extension must follow from the data itself.
    EXPECT_NE(w.url->absoluteString().find("asset.PNG"), std::string::npos);
    // Without metadata to add, the bytes are stored exactly as given and are not encoded again.
    EXPECT_EQ(*core::readData(PhotoLibrary::folder() / "IMG_0001.PNG"), png);

    core::Data jpeg = *picture(16, 16).jpegData(0.9);
    // Half a JPEG still begins with a valid header, so looking at the first bytes is not enough to
    // refuse it.
    core::Data cut(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    for (const core::Data& bad : {core::Data{}, core::Data{'n', 'o'}, cut}) {
        Written r = waitForWrite([&](auto done) { PhotoLibrary::create()->writeImageDataToSavedPhotosAlbum(bad, Json::object(), done); });
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->code, media::kAssetsLibraryWriteInvalidDataError);
        EXPECT_FALSE(r.url);
    }
    Written empty = waitForWrite([](auto done) { PhotoLibrary::create()->writeImageToSavedPhotosAlbum(gfx::Image(), gfx::Orientation::Up, done); });
    EXPECT_TRUE(empty.error);
    // Only the PNG from the start is there; none of the refused saves left a file behind.
    EXPECT_EQ(enumerate().groups[0]->numberOfAssets(), 1);
}

TEST(PhotoLibrary, ACrashDuringASaveLeavesNoPhoto) {
    rltest::TempHome home;
    // This fails a single write only, so the second save below goes through without switching
    // anything back.
    core::simulateCrashOnNextWrite(true);
    Written w = waitForWrite([](auto done) { PhotoLibrary::create()->writeImageToSavedPhotosAlbum(picture(40, 40), gfx::Orientation::Up, done); });
    ASSERT_TRUE(w.error);
    EXPECT_EQ(w.error->code, media::kAssetsLibraryWriteFailedError);
    // The interrupted save must not show up as a photo, not even as a broken one.
    EXPECT_EQ(enumerate().groups[0]->numberOfAssets(), 0);
    // The next save works and takes the first number.
    Written ok = waitForWrite([](auto done) { PhotoLibrary::create()->writeImageToSavedPhotosAlbum(picture(40, 40), gfx::Orientation::Up, done); });
    ASSERT_TRUE(ok.url);
    EXPECT_EQ(lookUp(*ok.url)->relativePath(), "IMG_0001.JPG");
}

TEST(PhotoLibrary, BrokenPhotoFilesAreListedButGiveNoImage) {
    rltest::TempHome home;
    core::Data jpeg = *picture(64, 64).jpegData(0.9);
    // Puts the first 100 bytes of a JPEG straight into the folder, because the library itself
    // refuses incomplete data when saving.
    EXPECT_TRUE(
        core::writeAtomically(PhotoLibrary::folder() / "broken.jpg", core::Data(jpeg.begin(), jpeg.begin() + 100))
            .ok());
    EXPECT_TRUE(core::writeAtomically(PhotoLibrary::folder() / "empty.png", core::Data{}).ok());
    auto assets = enumerate().groups[0]->assets();
    ASSERT_EQ(assets.size(), 2u);
    // Both files have to behave alike: metadata is still an object and the thumbnail an empty
    // picture, so a list can be drawn without special cases. Only asking for the full picture
    // gives an error.
    for (const auto& a : assets) {
        SCOPED_TRACE(a->relativePath());
        EXPECT_TRUE(a->metadata().is_object());
        EXPECT_FALSE(a->location());
        EXPECT_TRUE(a->date());  // the file's time
        EXPECT_TRUE(a->thumbnail().empty());
        auto img = a->defaultRepresentation().fullResolutionImage();
        ASSERT_FALSE(img.ok());
        EXPECT_EQ(img.error().code, media::kAssetsLibraryDataUnavailableError);
    }
}
