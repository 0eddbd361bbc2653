// Archives the app wrote with the first keyed-archive format keep restoring:
// tests/app/model/data holds a current trip's archive and its points file as
// that format wrote them, and they must come back field by field to the
// trip and points they were made from (fixtureTrip, fixturePoints). So must
// the points files of each layout of a point's flat record since
// (points-layout1, points-layout2). Points written by today's code must
// restore to the same values too.
//
// The files were made once from fixtureTrip and fixturePoints; they are
// never remade (a change of format must keep reading them as they are).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "app/model/OstraPOI.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/KeyedUnarchiver.h"
#include "tests/support/TempHome.h"

namespace {

using core::Date;

std::string fixturePath(const char* name) { return (rltest::sourceDir() / "tests/app/model/data" / name).string(); }

// Opened as binary so that no byte of an archive is translated on the way in. A file that cannot
// be opened gives empty data rather than an error, so it shows up only in the caller's checks.
core::Data readFixture(const char* name) {
    std::ifstream in(fixturePath(name), std::ios::binary);
    return core::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every value follows from n, none from the clock, since the points must equal what the stored
// archives hold. For n = 3 the track id is 1400000003, the date 1400000030.5 and the last change
// 1400000130.25; both fractions are exact in a double. Changing a value here breaks the comparison
// with files that stay as they are.
std::shared_ptr<OstraWaypoint> fixedPoint(uint64_t n) {
    auto w = std::make_shared<OstraWaypoint>();
    w->localTrackId = 1400000000 + n;
    // Far above 2^53, where neighbouring doubles lie 256 apart: a stamp that passed through a
    // double would lose n, and all four points would come back with the same one.
    w->localStamp = 0x1234567800000000ull + n;
    w->localId = "1400000000-FIXED-" + std::to_string(n);
    w->date = Date(1400000000.5 + n * 10);
    w->lastModified = Date(1400000100.25 + n * 10);
    w->travelId = 900;
    w->timezone = core::TimeZone::timeZoneWithName("Asia/Shanghai");
    return w;
}

// One of each kind of point, with every archived field set somewhere, plus
// the values that are easy to lose (nil texts, invalid coordinates, huge ids).
std::vector<std::shared_ptr<OstraWaypoint>> fixturePoints() {
    std::vector<std::shared_ptr<OstraWaypoint>> points;
    // A track point as the trip's rows make them.
    auto track = fixedPoint(1);
    track->setType(OstraWaypointType::Trackpoint);
    track->remoteId = 100001;
    track->syncDate = track->lastModified;
    track->setCoordinateOnly({29.65, 91.13});
    // The two coordinates of a point differ slightly on purpose, so a reader that swaps them or
    // fills one from the other is caught.
    track->setRealCoordinate({29.6489, 91.1277});
    points.push_back(track);
    // A text waypoint with its place texts and share switches.
    auto text = fixedPoint(2);
    text->setType(OstraWaypointType::Text);
    text->note = "Tea by the lake, 拉萨";
    text->city = "Lhasa";
    text->province = "Tibet";
    text->countryCode = "CN";
    text->countryName = "中国";
    text->syncSina = true;
    text->syncTencent = true;
    text->privacy = 2;
    text->dirtyMode = 3;
    text->isStartPoint = true;
    text->setIsRecommended(true);
    text->setIncludesEXIFDate(false);
    text->setCoordinateOnly({29.6, 91.1});
    text->setRealCoordinate({29.59, 91.09});
    points.push_back(text);
    // A photo waypoint: size, URLs, camera, metadata, point of interest, stay link.
    auto photo = fixedPoint(3);
    photo->setType(OstraWaypointType::Photo);
    // The largest 64-bit value, 2^64 - 1. It fits neither a signed 64-bit integer nor a double, so
    // it comes back whole only if ids are kept as unsigned integers.
    photo->remoteId = 18446744073709551615ull;
    photo->syncDate = Date(1400000050);
    // Differs from the 320 by 320 that expectSamePoint demands of points without a photo, so a
    // size that was dropped cannot pass for one that was restored.
    photo->imageSize = {290, 217.5};
    photo->image_m = core::Url::fromString("http://photos.example.com/p/3.jpg");
    photo->image_s = core::Url::fromString("http://photos.example.com/p/3_s.jpg");
    photo->setCameraName("Field camera");
    photo->photoMetadata = Json{{"{TIFF}", {{"Model", "Field camera"}}}, {"Orientation", 1}};
    photo->cover = true;
    photo->imageUpdate = true;
    photo->isEndPoint = true;
    photo->linkedSleepIdentifier = 1400000777;
    auto poi = std::make_shared<OstraPOI>();
    poi->placeId = 4242;
    poi->name = "Jokhang";
    poi->coord = {29.653, 91.132};
    photo->setPoi(poi);
    photo->setCoordinateOnly({29.653, 91.132});
    photo->setRealCoordinate({29.652, 91.131});
    // Replaces the zone fixedPoint set, so one list holds two zones and each point has to come
    // back with its own.
    photo->timezone = core::TimeZone::timeZoneWithName("Asia/Kathmandu");
    points.push_back(photo);
    // A bare place point: nil texts, no zone, invalid coordinates, inactive.
    auto bare = fixedPoint(4);
    // Reset one by one, so the nil texts do not depend on what a new OstraWaypoint starts with.
    // Type and coordinates are left untouched and do keep their starting values.
    bare->note.reset();
    bare->city.reset();
    bare->province.reset();
    bare->countryCode.reset();
    bare->countryName.reset();
    bare->isActive = false;
    bare->lastModified = Date(1400000900);
    points.push_back(bare);
    return points;
}

// The trip behind trip-v1.archive. Its three dates all differ, so a mix-up between them shows. The
// trip test also spells these values out as literals, so the two places have to agree.
std::shared_ptr<OstraTrip> fixtureTrip() {
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = 900;
    trip->localId = 1400000000;
    trip->setName("Highlands");
    trip->endDate = Date(1400500000);
    trip->lastUpdated = Date(1400100000);
    trip->trivialLastUpdated = Date(1400200000);
    trip->cities = {"Lhasa", "Nyingchi"};
    trip->privacy = 1;
    trip->wifiOnly = true;
    trip->shouldUpload = true;
    trip->setIsCreatedInServer(true);
    trip->summary = "Ten days on the plateau";
    return trip;
}

// The archive's bytes as a string, for comparing two objects through everything their archives
// hold, including fields no check names. Gives an empty string when archiving fails.
std::string archiveText(const std::shared_ptr<const core::Archivable>& object) {
    auto data = core::KeyedArchiver::archivedDataWithRootObject(object);
    return data.ok() ? std::string(data->begin(), data->end()) : std::string();
}

// Stricter and laxer than ==: 0.0 and -0.0 are equal to == but differ in the sign bit, while a NaN
// is unequal even to itself but has the same bits as its copy.
bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
bool sameDate(const std::optional<Date>& a, const std::optional<Date>& b) {
    // Presence is compared first, so below this line both are set or both are empty, and testing a
    // alone is enough before either is dereferenced.
    if (a.has_value() != b.has_value()) return false;
    return !a || sameBits(a->timeIntervalSince1970(), b->timeIntervalSince1970());
}

// Every archived field, doubles and dates to the bit (NaN, -0); a point
// archived without a last change or a zone restores them as now and the
// system zone.
void expectSameBits(const OstraWaypoint& a, OstraWaypoint& b) {
    EXPECT_TRUE(sameDate(a.date, b.date));
    EXPECT_EQ(a.localTrackId, b.localTrackId);
    // A last change filled in at restore time differs from run to run, so without one in a only
    // its presence in b can be checked.
    if (a.lastModified)
        EXPECT_TRUE(sameDate(a.lastModified, b.lastModified));
    else
        EXPECT_TRUE(b.lastModified);
    EXPECT_TRUE(sameDate(a.syncDate, b.syncDate));
    EXPECT_EQ(a.remoteId, b.remoteId);
    EXPECT_EQ(a.isActive, b.isActive);
    EXPECT_EQ(a.localStamp, b.localStamp);
    EXPECT_EQ(a.localId, b.localId);
    EXPECT_EQ(a.dirtyMode, b.dirtyMode);
    EXPECT_EQ(a.type(), b.type());
    EXPECT_EQ(a.note, b.note);
    EXPECT_EQ(a.isRecommended(), b.isRecommended());
    EXPECT_EQ(a.privacy, b.privacy);
    EXPECT_EQ(a.travelId, b.travelId);
    EXPECT_TRUE(sameBits(a.coordinate().latitude, b.coordinate().latitude));
    EXPECT_TRUE(sameBits(a.coordinate().longitude, b.coordinate().longitude));
    EXPECT_TRUE(sameBits(a.realCoordinate().latitude, b.realCoordinate().latitude));
    EXPECT_TRUE(sameBits(a.realCoordinate().longitude, b.realCoordinate().longitude));
    EXPECT_EQ(a.city, b.city);
    EXPECT_EQ(a.province, b.province);
    EXPECT_EQ(a.countryCode, b.countryCode);
    EXPECT_EQ(a.countryName, b.countryName);
    EXPECT_EQ(a.syncSina, b.syncSina);
    EXPECT_EQ(a.syncTencent, b.syncTencent);
    EXPECT_EQ(a.cover, b.cover);
    EXPECT_EQ(a.imageUpdate, b.imageUpdate);
    EXPECT_EQ(a.linkedSleepIdentifier, b.linkedSleepIdentifier);
    EXPECT_EQ(a.includesEXIFDate(), b.includesEXIFDate());
    // The cast is there to call the accessor on a const point; b is taken as non-const for the
    // same call.
    EXPECT_EQ(const_cast<OstraWaypoint&>(a).cameraName(), b.cameraName());
    EXPECT_EQ(a.isStartPoint, b.isStartPoint);
    EXPECT_EQ(a.isEndPoint, b.isEndPoint);
    EXPECT_EQ(a.image_m, b.image_m);
    EXPECT_EQ(a.image_s, b.image_s);
    // The left side is a zone and the right an optional one, so the check also fails when b has no
    // zone at all.
    EXPECT_EQ(a.timezone.value_or(core::TimeZone::systemTimeZone()), b.timezone);
}

// Every field a point's archive holds (the "version" key aside, which is
// written for the record and never read).
void expectSamePoint(const OstraWaypoint& a, OstraWaypoint& b) {
    // Puts the point's id, such as 1400000000-FIXED-3, into each failure below; the tests call
    // this in a loop and the messages would otherwise not tell which point differs.
    SCOPED_TRACE(a.localId);
    expectSameBits(a, b);
    // The size is compared only for a photo. Any other point must come back as 320 by 320,
    // whatever size a itself has.
    if (a.hasPhoto()) {
        EXPECT_EQ(a.imageSize.width, b.imageSize.width);
        EXPECT_EQ(a.imageSize.height, b.imageSize.height);
    } else {  // not archived: an older archive's size
        EXPECT_EQ(320, b.imageSize.width);
        EXPECT_EQ(320, b.imageSize.height);
    }
    auto poiA = const_cast<OstraWaypoint&>(a).poi();
    auto poiB = b.poi();
    // Must come before the fields are read: if only one side has a point of interest, poiB could
    // be null below. The assertion leaves this function only, so the caller's loop goes on to the
    // next point.
    ASSERT_EQ(poiA == nullptr, poiB == nullptr);
    if (poiA) {
        EXPECT_EQ(poiA->placeId, poiB->placeId);
        EXPECT_EQ(poiA->name, poiB->name);
        EXPECT_EQ(poiA->coord.latitude, poiB->coord.latitude);
        EXPECT_EQ(poiA->coord.longitude, poiB->coord.longitude);
    }
    EXPECT_EQ(a.photoMetadata, b.photoMetadata);
}

class ArchiveFormat : public ::testing::Test {
protected:
    // Made anew for each test, as gtest builds a fresh fixture object every time. No test refers
    // to it by name; holding it for the length of the test is its whole use.
    rltest::TempHome home_;
};

// Restored points are matched to fixturePoints by index, so their order in the file is checked
// along with their fields. The size assertion keeps the loop from reading past a shorter list.
TEST_F(ArchiveFormat, FirstFormatPointsFileRestoresFieldByField) {
    const auto expected = fixturePoints();
    auto restored = core::KeyedUnarchiver::unarchiveArrayOfClassWithData<OstraWaypoint>(readFixture("points-v1.archive"));
    ASSERT_TRUE(restored.ok()) << restored.error().message;
    ASSERT_EQ(expected.size(), restored->size());
    for (size_t i = 0; i < expected.size(); ++i) expectSamePoint(*expected[i], *(*restored)[i]);
}

// The same points and checks as for the stored file, but through today's archiver. A failure here
// alone points to how points are written now or how that is read back, not to the reading of old
// files.
TEST_F(ArchiveFormat, PointsWrittenTodayRestoreFieldByField) {
    const auto expected = fixturePoints();
    auto data = core::KeyedArchiver::archivedDataWithRootObject(expected);
    ASSERT_TRUE(data.ok());
    auto restored = core::KeyedUnarchiver::unarchiveArrayOfClassWithData<OstraWaypoint>(*data);
    ASSERT_TRUE(restored.ok()) << restored.error().message;
    ASSERT_EQ(expected.size(), restored->size());
    for (size_t i = 0; i < expected.size(); ++i) expectSamePoint(*expected[i], *(*restored)[i]);
}

TEST_F(ArchiveFormat, FirstFormatTripRestoresItsFields) {
    const auto expected = fixtureTrip();
    auto restored = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraTrip>(readFixture("trip-v1.archive"));
    ASSERT_TRUE(restored.ok()) << restored.error().message;
    const OstraTrip& trip = **restored;
    // Compared with literals instead of the fields of expected, so an edit to fixtureTrip alone
    // cannot move both sides of these checks together.
    EXPECT_EQ(900u, trip.travelId);
    EXPECT_EQ(1400000000u, trip.localId);
    EXPECT_EQ(std::optional<std::string>("Highlands"), trip.name());
    EXPECT_EQ(std::optional(Date(1400500000)), trip.endDate);
    EXPECT_EQ(std::optional(Date(1400100000)), trip.lastUpdated);
    EXPECT_EQ(std::optional(Date(1400200000)), trip.trivialLastUpdated);
    EXPECT_EQ((std::vector<std::string>{"Lhasa", "Nyingchi"}), trip.cities);
    EXPECT_EQ(1, trip.privacy);
    EXPECT_TRUE(trip.wifiOnly);
    EXPECT_TRUE(trip.shouldUpload);
    EXPECT_TRUE(trip.isCreatedInServer());
    EXPECT_EQ(std::optional<std::string>("Ten days on the plateau"), trip.summary);
    // Nothing else changed on the way: today's archive of it is the same.
    EXPECT_EQ(archiveText(expected), archiveText(*restored));
}

TEST_F(ArchiveFormat, EachRecordLayoutsPointsFileRestoresFieldByField) {
    const auto expected = fixturePoints();
    // The trace names the file, as both go through identical checks. A file that does not restore
    // ends the whole test, so the second is then not tried.
    for (const char* name : {"points-layout1.archive", "points-layout2.archive"}) {
        SCOPED_TRACE(name);
        auto restored = core::KeyedUnarchiver::unarchiveArrayOfClassWithData<OstraWaypoint>(readFixture(name));
        ASSERT_TRUE(restored.ok()) << restored.error().message;
        ASSERT_EQ(expected.size(), restored->size());
        for (size_t i = 0; i < expected.size(); ++i) expectSamePoint(*expected[i], *(*restored)[i]);
    }
}

TEST_F(ArchiveFormat, AChangedPointsFileOrARecordOfALaterLayoutIsNotRestored) {
    // A byte changed after writing: the checksum finds it.
    core::Data changed = readFixture("points-layout2.archive");
    const std::string text(changed.begin(), changed.end());
    // Changes one letter inside a text and keeps the length, so the structure around it stays
    // intact and only the content no longer fits the checksum. This needs the fixture to hold the
    // city as plain text, because the result of find() is used directly as an index.
    changed[text.find("Lhasa")] = 'l';
    auto damaged = core::KeyedUnarchiver::unarchiveArrayOfClassWithData<OstraWaypoint>(changed);
    ASSERT_FALSE(damaged.ok());
    // The code is compared too, so that a refusal for some other reason does not pass as a
    // checksum failure.
    EXPECT_EQ(static_cast<int>(core::ArchiveError::Damaged), damaged.error().code);

    // A layout this build does not know is not guessed at, alone or in a list.
    const std::string later = R"({"$class":"OstraWaypoint","record":[3,1,1,1400000000]})";
    // The same record as a lone object and as a list of one, because the two are read in different
    // ways and each has to refuse it.
    for (const std::string& root : {later, "[" + later + "]"}) {
        SCOPED_TRACE(root);
        std::string document =
            R"({"$archiver":"RLKeyedArchiver","$version":1,"$records":2,"$top":{"root":)" + root + "}}";
        core::Data data(document.begin(), document.end());
        // Added last, over the finished bytes, so that a refusal comes from the record itself and
        // not from a checksum that does not match.
        core::KeyedArchiver::appendChecksum(data);
        if (root.starts_with('[')) {
            EXPECT_FALSE(core::KeyedUnarchiver::unarchiveArrayOfClassWithData<OstraWaypoint>(data).ok());
        } else {
            EXPECT_FALSE(core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraWaypoint>(data).ok());
        }
    }
}

// Each case alters a new point, which is then archived in a list and alone, restored both ways and
// compared to the bit. The comparison is expectSameBits, so image size, point of interest and
// photo metadata are not covered here; the fixture tests check those through expectSamePoint.
TEST_F(ArchiveFormat, EveryFieldRoundTripsWhetherSetUnsetOrOdd) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const uint64_t most = std::numeric_limits<uint64_t>::max();
    // Shared by two cases below. The lambdas capture by reference, so this and the constants above
    // must stay declared before the table and live as long as it does.
    const auto everything = [&](OstraWaypoint& w) {
        w.date = Date(1400000000.125);
        w.localTrackId = most;
        w.lastModified = Date(1400000100.5);
        w.syncDate = Date(1400000050);
        w.remoteId = most;
        w.isActive = true;
        w.localStamp = most;
        w.localId = "900-ABC-1";
        // Numbers here sit at the ends of their types: the largest 32-bit value for this one, the
        // most negative int for privacy.
        w.dirtyMode = std::numeric_limits<uint32_t>::max();
        w.setType(OstraWaypointType::Photo);
        w.note = "Yak butter tea at 4,500 m, 拉萨 🏔";
        w.setIsRecommended(true);
        w.privacy = std::numeric_limits<int>::min();
        // One less than the other huge ids, so a travelId mixed up with one of them shows, and so
        // does any rounding to a double.
        w.travelId = most - 1;
        w.setCoordinateOnly({-33.8688, 151.2093});
        w.setRealCoordinate({-33.87, 151.21});
        w.city = "Σύδνεϋ";
        w.province = "NSW";
        w.countryCode = "AU";
        w.countryName = "Australia";
        w.syncSina = w.syncTencent = w.cover = w.imageUpdate = w.isStartPoint = w.isEndPoint = true;
        w.linkedSleepIdentifier = most;
        w.setIncludesEXIFDate(true);
        w.setCameraName("Field camera \"II\"");
        // Must come back letter for letter: the %20 still encoded and the & unchanged.
        w.image_m = core::Url::fromString("http://photos.example.com/p/3.jpg?size=m&x=%20");
        w.image_s = core::Url::fromString("http://photos.example.com/p/3_s.jpg");
        w.timezone = core::TimeZone::timeZoneWithName("Australia/Sydney");
    };
    struct Case {
        const char* name;
        std::function<void(OstraWaypoint&)> make;
    };
    const std::vector<Case> cases = {
        {"a new point", [](OstraWaypoint&) {}},
        {"every field set", everything},
        {"every field set, switches off",
         [&](OstraWaypoint& w) {
             // Everything is set first and the switches are turned off afterwards; the other way
             // round they would be switched on again. An off switch has to come back as off beside
             // fields that are all set.
             everything(w);
             w.isActive = w.syncSina = w.syncTencent = w.cover = w.imageUpdate = w.isStartPoint = w.isEndPoint = false;
             w.setIsRecommended(false);
             w.setIncludesEXIFDate(false);
         }},
        {"nothing set",
         [](OstraWaypoint& w) {
             // Besides the texts this clears the last change and the zone, the two fields that do
             // not come back empty, so this case also takes the special branches of
             // expectSameBits.
             w.date.reset();
             w.localTrackId = 0;
             w.lastModified.reset();
             w.syncDate.reset();
             w.localStamp = 0;
             w.localId.clear();
             w.setType(OstraWaypointType::NotSet);
             w.note.reset();
             w.city.reset();
             w.province.reset();
             w.countryCode.reset();
             w.countryName.reset();
             w.setCameraName(std::nullopt);
             w.timezone.reset();
         }},
        {"empty texts",
         [](OstraWaypoint& w) {
             // An empty text is not a nil one: the optionals compare unequal if one turns into the
             // other on the way.
             w.note = w.city = w.province = w.countryCode = w.countryName = std::string();
             w.setCameraName(std::string());
         }},
        {"texts that need escaping",
         [](OstraWaypoint& w) {
             // Holds a quote, a backslash, a newline, a tab and a control character, none of which
             // may stand unescaped in a JSON string, and \x7f, which may.
             w.note = std::string("a \"quote\", a \\ and\na line\tand \x01 and \x7f");
             w.city = "München";
             w.province = "\\";
             w.countryCode = "\"";
             w.countryName = "日本";
             w.localId = "1-\"odd\"-id";
         }},
        {"values equal to others",
         [](OstraWaypoint& w) {
             // Three equal dates, two equal coordinates and a country name equal to its code: if a
             // record leaves out or shortens a repeated value, each field must still get its own
             // back.
             w.date = Date(1400000000);
             w.lastModified = Date(1400000000);
             w.syncDate = Date(1400000000);
             w.setCoordinateOnly({29.65, 91.13});
             w.setRealCoordinate({29.65, 91.13});
             w.countryCode = "CN";
             w.countryName = "CN";
         }},
        {"equal but for the sign of zero",
         [](OstraWaypoint& w) {
             // With == these dates are all equal, and so are the coordinates. A writer that used
             // it to skip a repeated value would bring -0.0 back as 0.0, which sameBits rejects.
             w.date = Date(0.0);
             w.lastModified = Date(-0.0);
             w.syncDate = Date(0.0);
             w.setCoordinateOnly({0.0, -0.0});
             w.setRealCoordinate({-0.0, 0.0});
         }},
        {"NaN and infinite coordinates and dates",
         [&](OstraWaypoint& w) {
             // JSON has no number for NaN or infinity, so these values need a form of their own in
             // the archive.
             w.setCoordinateOnly({nan, -inf});
             w.setRealCoordinate({inf, nan});
             w.date = Date(nan);
             w.lastModified = Date(inf);
         }},
        {"long and tiny doubles",
         [](OstraWaypoint& w) {
             w.date = Date(1400000000.123456789);
             w.lastModified = Date(1e300);
             w.syncDate = Date(-1.5);
             // 0.1 + 0.2 is 0.30000000000000004 as a double. Written with 15 digits it would read
             // back as 0.3, a different value, so doubles need up to 17 digits.
             w.setCoordinateOnly({1e-7, 0.1 + 0.2});
             w.setRealCoordinate({91.09002000000001, 9999999.99999999});
         }},
        {"a kind the app does not know", [](OstraWaypoint& w) { w.setType(static_cast<OstraWaypointType>(9)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto point = std::make_shared<OstraWaypoint>();
        c.make(*point);
        // In a list (read element by element, from the bytes) and alone (read as one JSON document).
        auto listData = core::KeyedArchiver::archivedDataWithRootObject(std::vector{point});
        auto aloneData = core::KeyedArchiver::archivedDataWithRootObject(point);
        ASSERT_TRUE(listData.ok());
        ASSERT_TRUE(aloneData.ok());
        auto inList = core::KeyedUnarchiver::unarchiveArrayOfClassWithData<OstraWaypoint>(*listData);
        auto alone = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraWaypoint>(*aloneData);
        ASSERT_TRUE(inList.ok()) << inList.error().message;
        ASSERT_TRUE(alone.ok()) << alone.error().message;
        // Checked before front() is called, which is undefined on an empty list.
        ASSERT_EQ(1u, inList->size());
        expectSameBits(*point, *inList->front());
        expectSameBits(*point, **alone);
        // Restored and archived again: the same bytes (nothing lost on the way).
        if (point->lastModified && point->timezone) {
            // Cases without a last change or a zone are left out, because the restored point has
            // both filled in and its archive need not match. Both restored points are held against
            // the same text, so the two ways of reading must also agree with each other.
            EXPECT_EQ(archiveText(point), archiveText(inList->front()));
            EXPECT_EQ(archiveText(point), archiveText(*alone));
        }
    }
}

}  // namespace

