/*
 * Checks that object graphs written by KeyedArchiver come back intact through KeyedUnarchiver, and
 * that damaged, foreign or badly nested archives are refused. Small model classes write their
 * fields by key in encodeWithCoder and rebuild themselves from the same keys in initWithCoder. The
 * tests send these models through bytes in memory or a file under the fixture's home, or feed the
 * reader archives written by hand as JSON. ArchTrip::decodeOrder is the one state that outlives a
 * test, so the fixture restores it. The last test compares one archiver, reset between objects,
 * with a fresh archiver for each.
 */
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Digest.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "tests/support/TempHome.h"

using core::ArchiveError;
using core::Data;
using core::Date;
using core::KeyedArchiver;
using core::KeyedUnarchiver;

// Small model classes in the shape of the app's archived models.
class ArchPlace : public core::Archivable {
public:
    uint64_t placeId = 0;
    double latitude = 0, longitude = 0;
    std::optional<core::Url> iconUrl;
    std::string name;
    // Another place of the same kind, so encoding and decoding recurse along this chain. A null
    // parent ends it.
    std::shared_ptr<ArchPlace> parentPlace;

    // Each key here must match the one in decodePlace letter for letter. A mismatch raises no
    // error: the reader treats the key as absent and hands back a default such as 0 or an empty
    // string.
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeUInt64(placeId, "placeId");
        coder.encodeDouble(latitude, "latitude");
        coder.encodeDouble(longitude, "longitude");
        coder.encodeUrl(iconUrl, "iconUrl");
        coder.encodeString(name, "name");
        coder.encodeObject(parentPlace, "parentPlace");
    }
    // Kept apart from initWithCoder so that a subclass can fill the inherited fields of an object
    // it has already made. initWithCoder creates a plain ArchPlace and would be of no use to
    // ArchPoi.
    void decodePlace(KeyedUnarchiver& coder) {
        placeId = coder.decodeUInt64ForKey("placeId");
        latitude = coder.decodeDoubleForKey("latitude");
        longitude = coder.decodeDoubleForKey("longitude");
        iconUrl = coder.decodeUrlForKey("iconUrl");
        name = coder.decodeStringForKey("name");
        parentPlace = coder.decodeObjectOfClass<ArchPlace>("parentPlace");
    }
    static std::shared_ptr<ArchPlace> initWithCoder(KeyedUnarchiver& coder) {
        auto p = std::make_shared<ArchPlace>();
        p->decodePlace(coder);
        return p;
    }
};
// The class name goes into archives as the "$class" text, and several tests spell it out in
// hand-written JSON. Renaming the class means changing those texts too.
RL_ARCHIVABLE_CLASS(ArchPlace);

// Stands for a subclass stored in a field declared as its base. ArchWaypoint::poi is typed
// ArchPlace, yet must come back as an ArchPoi with these extra fields filled.
class ArchPoi : public ArchPlace {
public:
    float rating = 0;
    int32_t commentcount = 0;
    bool verified = false;

    void encodeWithCoder(KeyedArchiver& coder) const override {
        // The base writes through the same coder, so inherited and own fields share one set of
        // keys. A key added here must not repeat one that ArchPlace uses.
        ArchPlace::encodeWithCoder(coder);
        coder.encodeFloat(rating, "rating");
        coder.encodeInt32(commentcount, "commentcount");
        coder.encodeBool(verified, "verified");
    }
    // Hides the base's static method of the same name. Without it, ArchPoi::initWithCoder would
    // resolve to ArchPlace's version and build an object without the rating, count and verified
    // flag.
    static std::shared_ptr<ArchPoi> initWithCoder(KeyedUnarchiver& coder) {
        auto p = std::make_shared<ArchPoi>();
        p->decodePlace(coder);
        p->rating = coder.decodeFloatForKey("rating");
        p->commentcount = coder.decodeInt32ForKey("commentcount");
        p->verified = coder.decodeBoolForKey("verified");
        return p;
    }
};
RL_ARCHIVABLE_CLASS(ArchPoi);

// Gathers the remaining kinds of value the coder handles: date, signed 64-bit number, optional
// text, time zone, raw bytes, plain JSON and a nested object. A new kind of value needs a field
// here, a line in both coder methods, a value in sampleWaypoint and a check in the round-trip
// test.
class ArchWaypoint : public core::Archivable {
public:
    std::optional<Date> date;
    int64_t localTrackId = 0;
    // Optional so that nil and an empty text stay two different values through the archive.
    std::optional<std::string> note;
    double reallatitude = 0;
    std::optional<core::TimeZone> timezone;
    Data thumbnail;
    Json photoMetadata;
    std::shared_ptr<ArchPlace> poi;
    std::string dollarKey;

    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeDate(date, "date");
        coder.encodeInt64(localTrackId, "localTrackId");
        coder.encodeString(note, "note");
        coder.encodeDouble(reallatitude, "reallatitude");
        coder.encodeTimeZone(timezone, "timezone");
        coder.encodeData(thumbnail, "thumbnail");
        coder.encodeJson(photoMetadata, "photoMetadata");
        coder.encodeObject(poi, "poi");
        coder.encodeString(dollarKey, "$class");  // a key that looks like the format's own
    }
    static std::shared_ptr<ArchWaypoint> initWithCoder(KeyedUnarchiver& coder) {
        auto w = std::make_shared<ArchWaypoint>();
        w->date = coder.decodeDateForKey("date");
        w->localTrackId = coder.decodeInt64ForKey("localTrackId");
        // The optional form is needed here. decodeStringForKey returns a plain string and would
        // turn a nil note into "".
        w->note = coder.decodeOptionalStringForKey("note");
        w->reallatitude = coder.decodeDoubleForKey("reallatitude");
        w->timezone = coder.decodeTimeZoneForKey("timezone");
        w->thumbnail = coder.decodeDataForKey("thumbnail");
        w->photoMetadata = coder.decodeJsonForKey("photoMetadata");
        // Asking for ArchPlace also accepts its registered subclasses, which is how an ArchPoi
        // gets through. An object of an unrelated class gives null and a noted problem.
        w->poi = coder.decodeObjectOfClass<ArchPlace>("poi");
        // Has to return the text stored by encodeWithCoder, "dollar" in the sample, and not the
        // class name that the format keeps under its own "$class".
        w->dollarKey = coder.decodeStringForKey("$class");
        return w;
    }
};
RL_ARCHIVABLE_CLASS(ArchWaypoint);

// Can reach one object by several paths: a waypoint through both points and cover, a place through
// both a waypoint and places. That makes it the model for testing that shared objects stay shared.
class ArchTrip : public core::Archivable {
public:
    std::vector<std::shared_ptr<ArchWaypoint>> points;
    std::shared_ptr<ArchWaypoint> cover;
    std::map<std::string, std::shared_ptr<ArchPlace>> places;

    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeArray(points, "points");
        coder.encodeObject(cover, "cover");
        coder.encodeDictionary(places, "places");
    }
    // Tests change the order keys are read in.
    static inline std::vector<std::string> decodeOrder{"points", "cover", "places"};
    static std::shared_ptr<ArchTrip> initWithCoder(KeyedUnarchiver& coder) {
        auto t = std::make_shared<ArchTrip>();
        // Reads only the keys named in decodeOrder, in that order. A key left out of the list
        // leaves its member empty, and a name that matches none of the three is passed over.
        for (const auto& key : decodeOrder) {
            if (key == "points") t->points = coder.decodeArrayOfClass<ArchWaypoint>("points");
            if (key == "cover") t->cover = coder.decodeObjectOfClass<ArchWaypoint>("cover");
            if (key == "places") t->places = coder.decodeDictionaryOfClass<ArchPlace>("places");
        }
        return t;
    }
};
RL_ARCHIVABLE_CLASS(ArchTrip);

// Holds a child that may point back at it: encoding must refuse the cycle.
class ArchNode : public core::Archivable {
public:
    // An owning pointer, so two nodes that point at each other keep each other alive until one
    // link is reset by hand.
    std::shared_ptr<ArchNode> child;
    void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeObject(child, "child"); }
    static std::shared_ptr<ArchNode> initWithCoder(KeyedUnarchiver& coder) {
        auto n = std::make_shared<ArchNode>();
        n->child = coder.decodeObjectOfClass<ArchNode>("child");
        return n;
    }
};
RL_ARCHIVABLE_CLASS(ArchNode);

// Nests its children in a list and carries plain JSON: the deepest archives
// the writer makes.
class ArchBranch : public core::Archivable {
public:
    // Each generation adds two levels of JSON nesting, the list and the object inside it, where
    // ArchNode adds one. The text therefore nests far deeper than the count of objects suggests.
    std::vector<std::shared_ptr<ArchBranch>> children;
    Json payload;
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeArray(children, "children");
        coder.encodeJson(payload, "payload");
    }
    static std::shared_ptr<ArchBranch> initWithCoder(KeyedUnarchiver& coder) {
        auto b = std::make_shared<ArchBranch>();
        b->children = coder.decodeArrayOfClass<ArchBranch>("children");
        b->payload = coder.decodeJsonForKey("payload");
        return b;
    }
};
RL_ARCHIVABLE_CLASS(ArchBranch);

// Writes its values as one flat record (only archived here, never read back).
class ArchFlatPoint : public core::Archivable {
public:
    double latitude = 30.25, longitude = 120.125;
    std::optional<std::string> city = "Hangzhou";
    void encodeWithCoder(KeyedArchiver& coder) const override {
        // Values inside a record carry no keys of their own, so the order of the calls is what
        // tells latitude from longitude. They must sit between beginRecord and endRecord.
        coder.beginRecord("v");
        coder.recordDouble(latitude);
        coder.recordDouble(longitude);
        coder.recordString(city);
        coder.endRecord();
    }
    static std::shared_ptr<ArchFlatPoint> initWithCoder(KeyedUnarchiver&) { return std::make_shared<ArchFlatPoint>(); }
};
RL_ARCHIVABLE_CLASS(ArchFlatPoint);

// Deliberately has no RL_ARCHIVABLE_CLASS line. Registering it would defeat the tests that expect
// encoding to fail with EncodeFailed.
class NotRegistered : public core::Archivable {
public:
    void encodeWithCoder(KeyedArchiver&) const override {}
};

namespace {

// Both helpers copy by iterator range and not through a C string, so zero bytes inside the content
// survive and the length stays exact.
Data bytesOf(const std::string& text) { return Data(text.begin(), text.end()); }
std::string textOf(const Data& data) { return std::string(data.begin(), data.end()); }

// Builds a new graph with the same values on each call. Two calls give equal content but no common
// objects, so a test that wants sharing has to link the objects itself. The values sit at the
// edges where a careless format loses something.
std::shared_ptr<ArchWaypoint> sampleWaypoint() {
    auto city = std::make_shared<ArchPlace>();
    city->placeId = 12;
    city->name = "Hangzhou";
    auto poi = std::make_shared<ArchPoi>();
    // 18446744073709551615 does not fit a signed 64-bit number, so it shows whether unsigned
    // values keep their full range.
    poi->placeId = std::numeric_limits<uint64_t>::max();
    poi->latitude = 30.2741;
    poi->longitude = 120.1551;
    // The "&" and the ready-made "%20" must come back as they are: escaping the address a second
    // time would turn "%20" into "%2520".
    poi->iconUrl = core::Url::fromString("http://img.example.com/icon.png?s=1&t=%20x");
    poi->name = "West Lake 西湖";
    poi->parentPlace = city;
    poi->rating = 4.5f;
    poi->commentcount = std::numeric_limits<int32_t>::min();
    poi->verified = true;

    auto w = std::make_shared<ArchWaypoint>();
    // The fraction .125 is exact in binary, so the test can compare dates with plain equality.
    w->date = Date(1400000000.125);
    // At this size neighbouring doubles lie 1024 apart and this number is odd, so passing it
    // through a double anywhere on the way would change it.
    w->localTrackId = -9000000000123456789;
    w->note = "";  // empty, not nil
    // JSON has no number for NaN, so the format needs another way to carry it.
    w->reallatitude = std::numeric_limits<double>::quiet_NaN();
    w->timezone = core::TimeZone::timeZoneWithName("Asia/Shanghai");
    // Begins and ends with a zero byte and holds 0xff, which is never valid in UTF-8. Handling it
    // as text would cut or change it.
    w->thumbnail = Data{0, 0xff, 0x10, 0};
    // The "$date" key starts like the format's own tags. Inside plain JSON it has to stay an
    // ordinary member and must not be read as a date.
    w->photoMetadata = Json{{"{Exif}", {{"DateTimeOriginal", "2014:05:13 10:00:00"}}}, {"$date", 1}};
    w->poi = poi;
    w->dollarKey = "dollar";
    return w;
}

class KeyedArchiverTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so this member is made and destroyed around
    // every one of them.
    rltest::TempHome home;
    core::fs::path file() const { return core::AppHome::documents() / "app.data"; }
    // decodeOrder is static and survives the fixture. Without this reset, the order set by one
    // test would carry over into the next.
    void TearDown() override { ArchTrip::decodeOrder = {"points", "cover", "places"}; }
};

TEST_F(KeyedArchiverTest, RoundTripKeepsEveryKindOfValue) {
    auto original = sampleWaypoint();
    auto data = KeyedArchiver::archivedDataWithRootObject(original);
    ASSERT_TRUE(data) << data.error().message;
    auto back = KeyedUnarchiver::unarchiveObjectOfClassWithData<ArchWaypoint>(*data);
    ASSERT_TRUE(back) << back.error().message;
    const ArchWaypoint& w = **back;

    EXPECT_EQ(w.date, Date(1400000000.125));
    EXPECT_EQ(w.localTrackId, -9000000000123456789);
    ASSERT_TRUE(w.note);
    EXPECT_EQ(*w.note, "");
    // NaN is unequal to everything, itself included, so EXPECT_EQ would fail here even on a
    // correct value.
    EXPECT_TRUE(std::isnan(w.reallatitude));
    ASSERT_TRUE(w.timezone);
    EXPECT_EQ(w.timezone->name(), "Asia/Shanghai");
    EXPECT_EQ(w.thumbnail, (Data{0, 0xff, 0x10, 0}));
    EXPECT_EQ(w.photoMetadata, original->photoMetadata);
    EXPECT_EQ(w.dollarKey, "dollar");

    // The cast succeeds only if the reader built the class named in the archive and not the
    // ArchPlace that the field declares.
    auto poi = std::dynamic_pointer_cast<ArchPoi>(w.poi);
    ASSERT_TRUE(poi) << "a subclass comes back as itself";
    EXPECT_EQ(poi->placeId, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(poi->latitude, 30.2741);
    EXPECT_EQ(poi->longitude, 120.1551);
    ASSERT_TRUE(poi->iconUrl);
    EXPECT_EQ(poi->iconUrl->absoluteString(), "http://img.example.com/icon.png?s=1&t=%20x");
    EXPECT_EQ(poi->name, "West Lake 西湖");
    EXPECT_EQ(poi->rating, 4.5f);
    EXPECT_EQ(poi->commentcount, std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(poi->verified);
    ASSERT_TRUE(poi->parentPlace);
    EXPECT_EQ(poi->parentPlace->name, "Hangzhou");
    EXPECT_EQ(poi->parentPlace->parentPlace, nullptr);
}

TEST_F(KeyedArchiverTest, TextsNeedingEscapesComeBackAndBrokenUtf8BecomesReplacementCharacters) {
    KeyedArchiver archiver;
    // The zero byte is added as a separate character because a string built from a plain literal
    // ends at the first one.
    archiver.encodeString(std::string("quote \" backslash \\ newline \n tab \t bell \x07 nul ", 39) + '\0' + " 西湖",
                          "escaped");
    // 0xff and 0xfe never occur in UTF-8, and e8 a5 are the first two bytes of a three-byte
    // character whose last byte is gone. The reader's result holds one replacement character for
    // each bad byte: two in the middle and two at the end.
    archiver.encodeString(std::string("bad \xff\xfe and cut \xe8\xa5"), "broken");
    // Keys that start with one or two dollar signs must not clash with the format's own members,
    // nor with each other once the writer has told them apart.
    archiver.encodeString("kept", "$weird");
    archiver.encodeString("kept too", "$$twice");
    auto data = archiver.encodedData();
    ASSERT_TRUE(data);
    auto opened = KeyedUnarchiver::forReadingWithData(*data);
    ASSERT_TRUE(opened) << opened.error().message;
    KeyedUnarchiver& u = **opened;
    EXPECT_EQ(u.decodeStringForKey("escaped"),
              std::string("quote \" backslash \\ newline \n tab \t bell \x07 nul ", 39) + '\0' + " 西湖");
    EXPECT_EQ(u.decodeStringForKey("broken"), "bad \uFFFD\uFFFD and cut \uFFFD\uFFFD");
    EXPECT_EQ(u.decodeStringForKey("$weird"), "kept");
    EXPECT_EQ(u.decodeStringForKey("$$twice"), "kept too");
}

// Compares pointers and not contents: a and b hold equal values, so only identity shows whether a
// shared object was rebuilt once or copied. The second order reads places first, although the
// writer met those same objects under points, so a reference has to resolve before its usual owner
// has been decoded.
TEST_F(KeyedArchiverTest, SharedObjectsComeBackSharedWhateverOrderTheyAreRead) {
    auto trip = std::make_shared<ArchTrip>();
    auto a = sampleWaypoint();
    auto b = sampleWaypoint();
    // Drops b's own POI. From here a and b are separate waypoints that own the same ArchPoi and,
    // through it, the same parent place.
    b->poi = a->poi;  // one POI under two waypoints
    trip->points = {a, b};
    trip->cover = b;
    trip->places = {{"poi", a->poi}, {"$weird", a->poi->parentPlace}};
    auto data = KeyedArchiver::archivedDataWithRootObject(trip);
    ASSERT_TRUE(data);

    for (auto order : std::vector<std::vector<std::string>>{{"points", "cover", "places"},
                                                             {"places", "cover", "points"}}) {
        SCOPED_TRACE(order.front());
        ArchTrip::decodeOrder = order;
        auto back = KeyedUnarchiver::unarchiveObjectOfClassWithData<ArchTrip>(*data);
        ASSERT_TRUE(back);
        const ArchTrip& t = **back;
        ASSERT_EQ(t.points.size(), 2u);
        EXPECT_EQ(t.cover, t.points[1]);
        EXPECT_NE(t.points[0], t.points[1]);
        EXPECT_EQ(t.points[0]->poi, t.points[1]->poi);
        ASSERT_EQ(t.places.size(), 2u);
        EXPECT_EQ(t.places.at("poi"), t.points[0]->poi);
        EXPECT_EQ(t.places.at("$weird"), t.points[0]->poi->parentPlace);
    }
}

// A key stored as nil and a key never stored decode to the same empty result. Only
// containsValueForKey tells them apart, and neither counts as a problem.
TEST_F(KeyedArchiverTest, MissingKeysGiveDefaultsAndNilIsStillAValue) {
    KeyedArchiver archiver;
    archiver.encodeString(std::nullopt, "nilText");
    archiver.encodeObject(nullptr, "nilObject");
    auto data = archiver.encodedData();
    ASSERT_TRUE(data);
    auto opened = KeyedUnarchiver::forReadingWithData(*data);
    ASSERT_TRUE(opened);
    KeyedUnarchiver& u = **opened;

    EXPECT_TRUE(u.containsValueForKey("nilText"));
    EXPECT_TRUE(u.containsValueForKey("nilObject"));
    EXPECT_FALSE(u.containsValueForKey("absent"));
    EXPECT_FALSE(u.decodeOptionalStringForKey("nilText"));
    EXPECT_EQ(u.decodeObjectForKey("nilObject"), nullptr);

    EXPECT_FALSE(u.decodeBoolForKey("absent"));
    EXPECT_EQ(u.decodeInt32ForKey("absent"), 0);
    EXPECT_EQ(u.decodeInt64ForKey("absent"), 0);
    EXPECT_EQ(u.decodeUInt64ForKey("absent"), 0u);
    EXPECT_EQ(u.decodeFloatForKey("absent"), 0.0f);
    EXPECT_EQ(u.decodeDoubleForKey("absent"), 0.0);
    EXPECT_EQ(u.decodeStringForKey("absent"), "");
    EXPECT_FALSE(u.decodeDateForKey("absent"));
    EXPECT_FALSE(u.decodeUrlForKey("absent"));
    EXPECT_FALSE(u.decodeTimeZoneForKey("absent"));
    EXPECT_TRUE(u.decodeDataForKey("absent").empty());
    EXPECT_TRUE(u.decodeJsonForKey("absent").is_null());
    EXPECT_EQ(u.decodeObjectForKey("absent"), nullptr);
    EXPECT_TRUE(u.decodeArrayOfClass<ArchPlace>("absent").empty());
    EXPECT_TRUE(u.decodeDictionaryOfClass<ArchPlace>("absent").empty());
    // The streamed front() runs only when the expectation fails, that is, when the list has at
    // least one entry.
    EXPECT_TRUE(u.problems().empty()) << u.problems().front();
}

// Hand-written top-level values read with the wrong (or a converting) call.
TEST_F(KeyedArchiverTest, WrongTypesGiveDefaultsAndAreNoted) {
    // readsAsExpected makes the call under test on key "v" and judges what it returns. noted says
    // whether that call must also leave an entry in problems(): a harmless conversion such as 3.0
    // to 3 leaves none, while a refused one does.
    struct Case {
        const char* what;
        Json value;
        std::function<bool(KeyedUnarchiver&)> readsAsExpected;
        bool noted;
    };
    const std::vector<Case> cases = {
        {"text as int32", "12", [](KeyedUnarchiver& u) { return u.decodeInt32ForKey("v") == 0; }, true},
        {"too big for int32", 5e10, [](KeyedUnarchiver& u) { return u.decodeInt32ForKey("v") == 0; }, true},
        {"int64 beyond int32", int64_t{1} << 40, [](KeyedUnarchiver& u) { return u.decodeInt32ForKey("v") == 0; }, true},
        {"negative as u64", -1, [](KeyedUnarchiver& u) { return u.decodeUInt64ForKey("v") == 0; }, true},
        {"u64 beyond int64", std::numeric_limits<uint64_t>::max(),
         [](KeyedUnarchiver& u) { return u.decodeInt64ForKey("v") == 0; }, true},
        {"whole double as int32", 3.0, [](KeyedUnarchiver& u) { return u.decodeInt32ForKey("v") == 3; }, false},
        {"bool as int32", true, [](KeyedUnarchiver& u) { return u.decodeInt32ForKey("v") == 1; }, false},
        {"int as double", 7, [](KeyedUnarchiver& u) { return u.decodeDoubleForKey("v") == 7.0; }, false},
        {"int as bool", 2, [](KeyedUnarchiver& u) { return u.decodeBoolForKey("v"); }, false},
        {"text as bool", "YES", [](KeyedUnarchiver& u) { return !u.decodeBoolForKey("v"); }, true},
        {"number as text", 5, [](KeyedUnarchiver& u) { return u.decodeStringForKey("v").empty(); }, true},
        {"text as date", "2014-05-01", [](KeyedUnarchiver& u) { return !u.decodeDateForKey("v"); }, true},
        {"bad URL", Json{{"$url", "not a url"}}, [](KeyedUnarchiver& u) { return !u.decodeUrlForKey("v"); }, true},
        {"unknown zone", Json{{"$timezone", "Mars/Base"}}, [](KeyedUnarchiver& u) { return !u.decodeTimeZoneForKey("v"); }, true},
        {"bad Base64", Json{{"$data", "!!"}}, [](KeyedUnarchiver& u) { return u.decodeDataForKey("v").empty(); }, true},
        {"raw JSON without tag", Json{{"a", 1}}, [](KeyedUnarchiver& u) { return u.decodeJsonForKey("v").is_null(); }, true},
        {"unknown class", Json{{"$class", "Nope"}}, [](KeyedUnarchiver& u) { return !u.decodeObjectForKey("v"); }, true},
        {"missing reference", Json{{"$ref", 99}}, [](KeyedUnarchiver& u) { return !u.decodeObjectForKey("v"); }, true},
        {"broken reference", Json{{"$ref", "x"}}, [](KeyedUnarchiver& u) { return !u.decodeObjectForKey("v"); }, true},
        {"text as object", "ArchPlace", [](KeyedUnarchiver& u) { return !u.decodeObjectForKey("v"); }, true},
        {"object of another class", Json{{"$class", "ArchNode"}},
         [](KeyedUnarchiver& u) { return !u.decodeObjectOfClass<ArchPlace>("v"); }, true},
        {"object as array", Json{{"$class", "ArchPlace"}},
         [](KeyedUnarchiver& u) { return u.decodeArrayOfClass<ArchPlace>("v").empty(); }, true},
        {"object as dictionary", Json{{"$class", "ArchPlace"}},
         [](KeyedUnarchiver& u) { return u.decodeDictionaryOfClass<ArchPlace>("v").empty(); }, true},
        {"array with junk", Json::array({1, Json{{"$class", "ArchPlace"}}, nullptr}),
         [](KeyedUnarchiver& u) { return u.decodeArrayOfClass<ArchPlace>("v").size() == 1; }, true},
    };
    // The two expectations work together. For int64_t{1} << 40 the low 32 bits are all zero, so a
    // plain cast to int32 would also give 0, and only the noted problem proves that the range was
    // checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json doc{{"$archiver", "RLKeyedArchiver"}, {"$version", 1}, {"$top", {{"v", c.value}}}};
        auto opened = KeyedUnarchiver::forReadingWithData(bytesOf(doc.dump()));
        ASSERT_TRUE(opened);
        // Must come before the look at problems(), because the decoding call is what adds to that
        // list.
        EXPECT_TRUE(c.readsAsExpected(**opened));
        EXPECT_EQ(!(*opened)->problems().empty(), c.noted);
    }
}

// Object 1 is still being built when its child asks for "$ref" 1. The reader answers null and
// notes a message containing "itself", so the caller gets a usable object and no ownership loop.
TEST_F(KeyedArchiverTest, AnObjectThatContainsItselfDecodesWithoutItsSelfReference) {
    Json doc{{"$archiver", "RLKeyedArchiver"},
             {"$version", 1},
             {"$top", {{"root", {{"$class", "ArchNode"}, {"$id", 1}, {"child", {{"$ref", 1}}}}}}}};
    auto opened = KeyedUnarchiver::forReadingWithData(bytesOf(doc.dump()));
    ASSERT_TRUE(opened);
    auto node = (*opened)->decodeObjectOfClass<ArchNode>("root");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->child, nullptr);
    ASSERT_FALSE((*opened)->problems().empty());
    EXPECT_NE((*opened)->problems().front().find("itself"), std::string::npos);
}

TEST_F(KeyedArchiverTest, EncodingRefusesUnregisteredClassesCyclesAndRunawayNesting) {
    auto unregistered = KeyedArchiver::archivedDataWithRootObject(std::make_shared<NotRegistered>());
    ASSERT_FALSE(unregistered);
    EXPECT_EQ(unregistered.error().code, static_cast<int>(ArchiveError::EncodeFailed));

    auto a = std::make_shared<ArchNode>();
    auto b = std::make_shared<ArchNode>();
    a->child = b;
    b->child = a;
    auto cyclic = KeyedArchiver::archivedDataWithRootObject(a);
    // Comes after the archiving attempt, which needs the cycle, and before the first ASSERT that
    // could leave the test early. Otherwise the two nodes would keep each other alive for good.
    b->child.reset();  // let the test's own cycle go
    ASSERT_FALSE(cyclic);
    EXPECT_NE(cyclic.error().message.find("cycle"), std::string::npos);

    auto head = std::make_shared<ArchNode>();
    auto node = head;
    // The inner assignment hangs a new node on the current one, and the outer one steps down to
    // it. With head this makes kMaxArchiveDepth + 6 objects, clearly past the limit.
    for (int i = 0; i < core::kMaxArchiveDepth + 5; ++i) node = node->child = std::make_shared<ArchNode>();
    auto deep = KeyedArchiver::archivedDataWithRootObject(head);
    EXPECT_FALSE(deep);

    // Within the limit a chain round-trips.
    auto shallow = std::make_shared<ArchNode>();
    shallow->child = std::make_shared<ArchNode>();
    auto data = KeyedArchiver::archivedDataWithRootObject(shallow);
    ASSERT_TRUE(data);
    auto back = KeyedUnarchiver::unarchiveObjectOfClassWithData<ArchNode>(*data);
    ASSERT_TRUE(back);
    ASSERT_TRUE((*back)->child);
    EXPECT_FALSE((*back)->child->child);
}

TEST_F(KeyedArchiverTest, BadFilesGiveErrorsAndAreKeptAside) {
    auto good = KeyedArchiver::archivedDataWithRootObject(sampleWaypoint());
    ASSERT_TRUE(good);
    const std::string whole = textOf(*good);
    struct Case {
        const char* what;
        std::string content;
        ArchiveError expected;
    };
    // The cases range from content that does not parse, through JSON without the right header,
    // version or root, to a root whose class is unknown or not the requested one. The hand-written
    // archives carry no checksum, which the reader accepts, so they get as far as these checks.
    // 1e400 is well-formed JSON but too large for a double, and counts as Broken.
    const std::vector<Case> cases = {
        {"empty", "", ArchiveError::Empty},
        {"truncated", whole.substr(0, whole.size() / 2), ArchiveError::Broken},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0", 10), ArchiveError::Broken},
        {"number beyond a double", R"({"$archiver":"RLKeyedArchiver","$version":1,"$top":{"root":1e400}})",
         ArchiveError::Broken},
        {"other JSON", R"({"name": "trip"})", ArchiveError::NotAnArchive},
        {"JSON array", "[1, 2]", ArchiveError::NotAnArchive},
        {"newer version", R"({"$archiver":"RLKeyedArchiver","$version":2,"$top":{}})", ArchiveError::NotAnArchive},
        {"no root", R"({"$archiver":"RLKeyedArchiver","$version":1,"$top":{}})", ArchiveError::NotAnArchive},
        {"unknown root class", R"({"$archiver":"RLKeyedArchiver","$version":1,"$top":{"root":{"$class":"Gone"}}})",
         ArchiveError::UnknownClass},
        {"root of another class",
         R"({"$archiver":"RLKeyedArchiver","$version":1,"$top":{"root":{"$class":"ArchNode"}}})",
         ArchiveError::WrongClass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left behind. The expectations below name ".broken-1", the
        // first suffix, so an earlier kept file must not be there to take that name.
        for (const auto& name : core::listDirectory(core::AppHome::documents()))
            EXPECT_TRUE(core::removeItem(core::AppHome::documents() / name).ok());
        ASSERT_TRUE(core::writeAtomically(file(), c.content));
        auto result = KeyedUnarchiver::unarchiveObjectOfClassWithFile<ArchWaypoint>(file());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().domain, core::kArchiveErrorDomain);
        EXPECT_EQ(result.error().code, static_cast<int>(c.expected)) << result.error().message;
        // A failed read renames the file and does not delete it: the original path is free again,
        // the content is kept byte for byte, and the error message tells where it went.
        EXPECT_FALSE(core::fileExists(file()));
        EXPECT_EQ(core::readText(file().string() + ".broken-1"), c.content);
        EXPECT_NE(result.error().message.find("app.data.broken-1"), std::string::npos);
    }
}

// Does a full read for each bit of the archive, so its cost grows with the square of the sample's
// size. Keep sampleWaypoint small.
TEST_F(KeyedArchiverTest, EveryFlippedBitOfAWrittenArchiveIsCaught) {
    auto written = KeyedArchiver::archivedDataWithRootObject(sampleWaypoint());
    ASSERT_TRUE(written);
    // Shows that the undamaged bytes do read. Without this, a reader that refused everything would
    // pass the loop below.
    ASSERT_TRUE(KeyedUnarchiver::unarchiveObjectOfClassWithData<ArchWaypoint>(*written));
    size_t accepted = 0;
    std::string firstAccepted;
    for (size_t i = 0; i < written->size(); ++i) {
        // Flips inside the checksum member count as well. A letter among its digits that changes
        // only its case must be refused too, although its value would be the same.
        for (int bit = 0; bit < 8; ++bit) {
            // Starts from a new copy each time, so exactly one bit differs from the written
            // archive.
            Data damaged = *written;
            damaged[i] ^= static_cast<uint8_t>(1u << bit);
            if (KeyedUnarchiver::unarchiveObjectOfClassWithData<ArchWaypoint>(damaged).ok()) {
                if (accepted++ == 0) firstAccepted = "byte " + std::to_string(i) + " bit " + std::to_string(bit);
            }
        }
    }
    EXPECT_EQ(accepted, 0u) << "first accepted: " << firstAccepted;
}

TEST_F(KeyedArchiverTest, ChecksumsTellDamageApartAndOlderArchivesStillRead) {
    auto written = KeyedArchiver::archivedDataWithRootObject(sampleWaypoint());
    ASSERT_TRUE(written);
    const std::string text = textOf(*written);
    // The covered bytes run from the opening brace up to the comma before "$checksum". They leave
    // out the closing brace of the whole, which has to be added back to get valid JSON.
    const auto covered = KeyedArchiver::checkedBytes(text);
    ASSERT_TRUE(covered);
    const std::string older = std::string(*covered) + "}";  // as written before checksums
    struct Case {
        const char* what;
        std::string content;
        std::optional<ArchiveError> expected;  // nullopt: reads
    };
    std::string wrongSum = text;
    // The archive ends with eight digits, a quote and a brace, so the third character from the end
    // is the last digit. Swapping it for another valid digit leaves the form right and only the
    // sum wrong.
    wrongSum[wrongSum.size() - 3] = wrongSum[wrongSum.size() - 3] == '0' ? '1' : '0';
    std::string renamedSum = text;
    // The tail from the comma to the last brace is 24 characters: 11 for the comma, quote and
    // $checksum, 3 for quote, colon and quote, 8 digits, and 2 to close. Replacing the first 11 by
    // 11 others changes the member's name and shifts nothing.
    renamedSum.replace(renamedSum.size() - 24, 11, R"(,"$checksun)");
    const std::vector<Case> cases = {
        {"as written", text, std::nullopt},
        {"older, without a checksum", older, std::nullopt},
        {"checksum of other bytes", wrongSum, ArchiveError::Damaged},
        {"checksum member renamed", renamedSum, ArchiveError::Damaged},
        {"checksum not at the end", std::string(*covered) + R"(,"$checksum":"00000000","x":1})", ArchiveError::Damaged},
        {"stranger at the top", older.substr(0, older.size() - 1) + R"(,"$note":1})", ArchiveError::Damaged},
    };
    // An archive without a checksum is accepted only if nothing unexpected stands at its top
    // level. Otherwise a damaged member name would make a new archive pass for an older one, and
    // its checksum would never be compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = KeyedUnarchiver::unarchiveObjectOfClassWithData<ArchWaypoint>(bytesOf(c.content));
        ASSERT_EQ(result.ok(), !c.expected);
        if (c.expected) {
            EXPECT_EQ(result.error().code, static_cast<int>(*c.expected)) << result.error().message;
        } else {
            EXPECT_EQ((*result)->localTrackId, sampleWaypoint()->localTrackId);
        }
    }
}

// A missing file has its own code, so callers can tell a first start from damage. The directory
// must stay empty, as there is nothing to keep aside.
TEST_F(KeyedArchiverTest, NoFileIsAnErrorThatMovesNothing) {
    auto result = KeyedUnarchiver::unarchiveObjectWithFile(file());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, static_cast<int>(ArchiveError::NoFile));
    EXPECT_TRUE(core::listDirectory(core::AppHome::documents()).empty());
}

TEST_F(KeyedArchiverTest, ArchivingIsAtomicUnderACrash) {
    auto first = sampleWaypoint();
    first->localTrackId = 1;
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(first, file()));
    auto second = sampleWaypoint();
    second->localTrackId = 2;
    // Armed only after the first archive is safely on disk, so the failure hits the write of the
    // second.
    core::simulateCrashOnNextWrite(true);
    auto written = KeyedArchiver::archiveRootObject(second, file());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, static_cast<int>(ArchiveError::WriteFailed));

    auto back = KeyedUnarchiver::unarchiveObjectOfClassWithFile<ArchWaypoint>(file());
    ASSERT_TRUE(back) << back.error().message;
    // The ids 1 and 2 tell the versions apart. Reading 1 shows that the interrupted write neither
    // replaced nor cut the earlier file.
    EXPECT_EQ((*back)->localTrackId, 1);
}

TEST_F(KeyedArchiverTest, ArrayRootsRoundTripThroughFilesAndRefuseStrangers) {
    std::vector<std::shared_ptr<ArchWaypoint>> points{sampleWaypoint(), sampleWaypoint()};
    points[1]->localTrackId = 77;
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(points, file()));
    auto back = KeyedUnarchiver::unarchiveArrayOfClassWithFile<ArchWaypoint>(file());
    ASSERT_TRUE(back) << back.error().message;
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[1]->localTrackId, 77);

    // An element that cannot be made fails the whole read (and keeps the file)
    // rather than returning a shorter list that would be saved back.
    const std::vector<std::pair<const char*, ArchiveError>> strangers = {
        {R"({"$class":"Gone"})", ArchiveError::NotAnArchive},
        {R"({"$class":"ArchNode"})", ArchiveError::WrongClass},
    };
    // The code differs from an object root's: an unknown class inside an array root gives
    // NotAnArchive, where an object root of an unknown class gives UnknownClass. A class that is
    // known but wrong gives WrongClass in both.
    for (const auto& [element, expected] : strangers) {
        SCOPED_TRACE(element);
        std::string text =
            std::string(R"({"$archiver":"RLKeyedArchiver","$version":1,"$top":{"root":[)") + element + "]}}";
        ASSERT_TRUE(core::writeAtomically(file(), text));
        auto result = KeyedUnarchiver::unarchiveArrayOfClassWithFile<ArchWaypoint>(file());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, static_cast<int>(expected)) << result.error().message;
        EXPECT_FALSE(core::fileExists(file()));
    }
    // An object root is not an array root, and the other way round.
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(points[0], file()));
    EXPECT_FALSE(KeyedUnarchiver::unarchiveArrayOfClassWithFile<ArchWaypoint>(file()));
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(points, file()));
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(file()));
}

// A stored nil root is a successful read that holds a null pointer, unlike an archive with no
// "root" key, which is NotAnArchive. Callers have to check the result first and then the pointer
// inside it.
TEST_F(KeyedArchiverTest, NilRootIsNotAnError) {
    auto data = KeyedArchiver::archivedDataWithRootObject(nullptr);
    ASSERT_TRUE(data);
    auto back = KeyedUnarchiver::unarchiveObjectOfClassWithData<ArchWaypoint>(*data);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, nullptr);
}

// Covers three depths: 100000 bare arrays, a chain too deep for the object decoder but still
// openable, and a chain refused on opening. A reader that recursed without a limit could run out
// of stack on the first.
TEST_F(KeyedArchiverTest, HostileNestingNeverCrashes) {
    // Deep plain nesting, and a deep chain of objects that all refer on.
    std::string deepArrays = std::string(R"({"$archiver":"RLKeyedArchiver","$version":1,"$top":{"root":{"$ref":5},"x":)") +
                             std::string(100000, '[') + std::string(100000, ']') + "}}";
    auto result = KeyedUnarchiver::unarchiveObjectWithData(bytesOf(deepArrays));
    EXPECT_FALSE(result);

    // Builds the text by hand because the writer refuses such depths. chainOf(2) gives a root node
    // whose child is a node whose child is null, with one closing brace for each object.
    auto chainOf = [](int objects) {
        std::string chain;
        for (int i = 0; i < objects; ++i) chain += R"({"$class":"ArchNode","child":)";
        chain += "null";
        chain += std::string(objects, '}');
        return bytesOf(std::string(R"({"$archiver":"RLKeyedArchiver","$version":1,"$top":{"root":)") + chain + "}}");
    };
    // Deeper than objects are decoded, and than plain JSON may nest: the
    // archive opens and its chain is cut.
    auto opened = KeyedUnarchiver::forReadingWithData(chainOf(core::kMaxJsonDepth + 100));
    ASSERT_TRUE(opened) << opened.error().message;
    auto root = (*opened)->decodeObjectOfClass<ArchNode>("root");
    ASSERT_TRUE(root);
    int depth = 0;
    for (auto n = root; n; n = n->child) ++depth;
    // Exactly kMaxArchiveDepth nodes survive, counting the root. The cut is not silent: it leaves
    // an entry in problems().
    EXPECT_EQ(depth, core::kMaxArchiveDepth);
    EXPECT_FALSE((*opened)->problems().empty());

    // Deeper than any writer nests: broken, never walked.
    auto tooDeep = KeyedUnarchiver::forReadingWithData(chainOf(5000));
    ASSERT_FALSE(tooDeep);
    EXPECT_EQ(tooDeep.error().code, static_cast<int>(core::ArchiveError::Broken));
}

// Ties the limits together: whatever the writer agrees to produce, the reader must open. Raising
// kMaxArchiveDepth or kMaxJsonDepth alone, without the nesting allowed when an archive is opened,
// would show up here.
TEST_F(KeyedArchiverTest, TheDeepestArchiveTheWriterMakesReadsBack) {
    // Objects nested as deep as the writer allows, each in its parent's
    // list, the innermost with plain JSON as deep as a reader takes.
    Json payload = "leaf";
    // Wraps the leaf in kMaxJsonDepth - 1 arrays, since the leaf itself counts as a level. The
    // parse check below confirms that this is still within the reader's limit.
    for (int i = 1; i < core::kMaxJsonDepth; ++i) payload = Json::array({payload});
    ASSERT_TRUE(core::parseJson(payload.dump()));
    auto root = std::make_shared<ArchBranch>();
    auto node = root;
    // Adds kMaxArchiveDepth - 1 descendants, which with the root makes exactly the limit. The root
    // owns the whole line, so moving node downwards frees nothing.
    for (int i = 1; i < core::kMaxArchiveDepth; ++i) node = node->children.emplace_back(std::make_shared<ArchBranch>());
    node->payload = payload;
    auto data = KeyedArchiver::archivedDataWithRootObject(root);
    ASSERT_TRUE(data) << data.error().message;

    auto back = KeyedUnarchiver::unarchiveObjectOfClassWithData<ArchBranch>(*data);
    ASSERT_TRUE(back) << back.error().message;
    int depth = 1;
    auto at = *back;
    for (; !at->children.empty(); at = at->children.front()) ++depth;
    EXPECT_EQ(depth, core::kMaxArchiveDepth);
    EXPECT_EQ(at->payload, payload);
}

}  // namespace

namespace {
// The top level's members of a whole archive, as it holds them.
std::string membersOf(const std::string& archive) {
    // Without a checksum member there is nothing to look in, and the empty view leads to the "(no
    // top level)" answer. That text matches no real members, so a comparison fails readably.
    const auto covered = KeyedArchiver::checkedBytes(archive).value_or(std::string_view());
    const auto from = covered.find(R"("$top":{)");
    if (from == std::string_view::npos) return "(no top level)";
    // The opening part, "$top" in quotes with its colon and brace, is 8 characters, and the last
    // covered character is the brace that closes it. For "$top":{"a":1} with 14 characters this
    // takes 5 from position 8, which is "a":1. It relies on "$top" being the last member before
    // the checksum.
    return std::string(covered.substr(from + 8, covered.size() - from - 9));
}
}  // namespace

// The order of the cases matters. Each one leaves something in the archiver that reset() must
// clear before the next: a record, a table of objects already met, or an error.
TEST_F(KeyedArchiverTest, OneArchiverResetBetweenObjectsWritesEachAsAFreshOneWould) {
    auto a = sampleWaypoint();
    auto twice = std::make_shared<ArchTrip>();
    twice->points = {a, a};
    struct Case {
        const char* name;
        std::shared_ptr<const core::Archivable> object;
        // What the archiver must report about itself after encoding: whether an object was met
        // more than once, whether a flat record was used, and whether encoding fails.
        bool shares = false, records = false, fails = false;
    };
    const std::vector<Case> cases = {
        {"nested places", sampleWaypoint()},
        {"a flat record", std::make_shared<ArchFlatPoint>(), false, true},
        {"after a record", sampleWaypoint()},
        {"an object inside twice", twice, true},
        {"an object of the last archive", a},
        {"an unregistered class", std::make_shared<NotRegistered>(), false, false, true},
        {"after a failure", sampleWaypoint()},
        {"nil", nullptr},
    };
    KeyedArchiver archiver;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the waypoint that follows the twice-held case would still be known from
        // the archive before and could be written as a reference to an object that is not there.
        archiver.reset();
        archiver.encodeObject(c.object, "root");
        auto members = archiver.encodedMembers();
        auto fresh = KeyedArchiver::archivedDataWithRootObject(c.object);
        ASSERT_EQ(members.ok(), !c.fails);
        ASSERT_EQ(fresh.ok(), !c.fails);
        if (c.fails) {
            EXPECT_EQ(members.error().code, static_cast<int>(ArchiveError::EncodeFailed));
            // A failed case has no bytes to compare. The case after it then shows that reset()
            // cleared the error too.
            continue;
        }
        const std::string whole = textOf(*fresh);
        EXPECT_EQ(archiver.sharesObjects(), c.shares);
        EXPECT_EQ(archiver.usesRecords(), c.records);
        // Shared objects get their "$id" only in the whole archive.
        if (!c.shares) {
            EXPECT_EQ(std::string(*members), membersOf(whole));
        }
        // The checksum member made from the CRC of the bytes before it ends the archive as written.
        const auto covered = KeyedArchiver::checkedBytes(whole);
        ASSERT_TRUE(covered.has_value());
        // The generated member includes the leading comma and the brace that ends the archive, so
        // appending it to the covered bytes gives the complete text.
        EXPECT_EQ(KeyedArchiver::checksumMember(core::crc32(*covered)), whole.substr(covered->size()));
    }
    // Once its bytes were taken, a reset archiver writes whole archives again.
    (void)archiver.takeEncodedData();
    archiver.reset();
    archiver.encodeObject(a, "root");
    auto again = archiver.takeEncodedData();
    ASSERT_TRUE(again.ok());
    // Byte-for-byte equality with a fresh archiver shows that handing the bytes over left nothing
    // behind that changes later output.
    EXPECT_EQ(textOf(*again), textOf(*KeyedArchiver::archivedDataWithRootObject(a)));
}
