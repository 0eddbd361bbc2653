// Photo metadata on real JPEG files: round trips, the dictionary shape, and
// broken or absurd metadata.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/core/Files.h"
#include "platform/graphics/Exif.h"
#include "platform/graphics/Image.h"
#include "tests/platform/graphics/ImageFixtures.h"
#include "tests/support/TempHome.h"

using gfx::Exif;
using gfx::GpsPosition;

namespace {

// Dereferences the encoder's result without a check, so it suits only sizes known to encode. The
// default 48 x 32 is repeated as literals in the round-trip test; change them together.
core::Data plainJpeg(int w = 48, int h = 32) { return *rltest::gradientImage(w, h).jpegData(0.9); }

// The southern latitude and the altitude below sea level are negative on purpose: EXIF stores
// magnitudes with separate reference tags, so a lost sign shows up. The pixel size stays unset
// here.
Exif fullExif() {
    Exif e;
    e.dateTimeOriginal = "2014:05:01 10:20:30";
    e.orientation = 6;
    e.model = "Pocket Camera 5";
    e.make = "Lens Works";
    GpsPosition g;
    g.latitude = -33.912345;
    g.longitude = 151.234567;
    g.altitude = -12.5;
    g.dop = 65;
    g.timeStamp = "08:20:30";
    g.dateStamp = "2014:05:01";
    e.gps = g;
    return e;
}

// Little-endian TIFF writer for hand-made (and deliberately absurd) EXIF blocks.
struct Tiff {
    std::vector<std::uint8_t> b;
    void u16(unsigned v) { b.push_back(std::uint8_t(v)); b.push_back(std::uint8_t(v >> 8)); }
    void u32(std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i))); }
    // An entry is 2 + 2 + 4 + 4 = 12 bytes, the size on which the hand-computed offsets below
    // depend. The value field holds the data itself when it fits in four bytes, and an offset
    // otherwise.
    void entry(unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) { u16(tag); u16(type); u32(count); u32(value); }
};

// Orientation 99, a latitude of 500° and a longitude with a zero denominator.
core::Data jpegWithAbsurdExif() {
    Tiff t;
    t.b = {'I', 'I', 42, 0};
    t.u32(8);              // IFD0 at 8
    t.u16(2);              // two entries
    t.entry(0x0112, 3, 1, 99);
    // Header 8, entry count 2, two entries 24 and the next-IFD link 4 add up to 38, the same
    // number as gpsAt. Adding an entry to IFD0 means changing both.
    t.entry(0x8825, 4, 1, 8 + 2 + 24 + 4);  // GPS IFD right after IFD0
    t.u32(0);
    // dataAt is 38 + 2 + 48 + 4 = 92, the first byte after the GPS directory. Latitude takes three
    // rationals of 8 bytes each, so longitude follows at 116.
    const std::uint32_t gpsAt = 38, gpsEntries = 4, dataAt = gpsAt + 2 + gpsEntries * 12 + 4;
    t.u16(gpsEntries);
    // Written little-endian, the character becomes 'N' and three zero bytes, so the two-byte
    // string with its terminator sits inside the entry.
    t.entry(0x0001, 2, 2, 'N');
    t.entry(0x0002, 5, 3, dataAt);
    t.entry(0x0003, 2, 2, 'E');
    t.entry(0x0004, 5, 3, dataAt + 24);
    t.u32(0);
    for (std::uint32_t v : {500u, 1u, 0u, 1u, 0u, 1u}) t.u32(v);   // latitude 500/1 0/1 0/1
    for (std::uint32_t v : {10u, 0u, 0u, 1u, 0u, 1u}) t.u32(v);    // longitude 10/0 ...
    core::Data app1 = {0xff, 0xe1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), t.b.begin(), t.b.end());
    // A JPEG segment length counts its own two bytes but not the marker, and is big-endian even
    // though the TIFF data is little-endian. Here the block is 10 + 140 = 150 bytes, so the length
    // is 148.
    const size_t len = app1.size() - 2;
    app1[2] = std::uint8_t(len >> 8);
    app1[3] = std::uint8_t(len);
    core::Data jpeg = plainJpeg();
    // Goes in right after the two-byte start-of-image marker, ahead of the encoder's own segments.
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

}  // namespace

TEST(Exif, RoundTripInMemoryKeepsEveryFieldAndThePixels) {
    const core::Data jpeg = plainJpeg();
    auto written = fullExif().write(jpeg);
    ASSERT_TRUE(written.ok()) << written.error().description();
    auto back = Exif::read(*written);
    ASSERT_TRUE(back.ok()) << back.error().description();
    EXPECT_EQ(back->dateTimeOriginal, "2014:05:01 10:20:30");
    EXPECT_EQ(back->orientation, 6);
    EXPECT_EQ(back->model, "Pocket Camera 5");
    EXPECT_EQ(back->make, "Lens Works");
    // fullExif sets no pixel size, so these numbers describe the picture that was written to.
    EXPECT_EQ(back->pixelWidth, 48);
    EXPECT_EQ(back->pixelHeight, 32);
    ASSERT_TRUE(back->gps);
    // Coordinates are stored as fractions, so they come back close rather than bit-equal; 1e-7
    // degrees is about a centimetre on the ground.
    EXPECT_NEAR(back->gps->latitude, -33.912345, 1e-7);
    EXPECT_NEAR(back->gps->longitude, 151.234567, 1e-7);
    EXPECT_NEAR(*back->gps->altitude, -12.5, 1e-3);
    EXPECT_NEAR(*back->gps->dop, 65, 1e-3);
    EXPECT_EQ(back->gps->timeStamp, "08:20:30");
    EXPECT_EQ(back->gps->dateStamp, "2014:05:01");

    // Metadata is added around the compressed picture, which is untouched.
    auto before = gfx::Image::decode(jpeg), after = gfx::Image::decode(*written);
    ASSERT_TRUE(before.ok() && after.ok());
    EXPECT_EQ(before->rgba(), after->rgba());
    // The decoder follows the written orientation.
    EXPECT_EQ(after->orientation(), gfx::Orientation::Right);
}

TEST(Exif, FileWritesKeepOtherTagsAndReplaceAtomically) {
    rltest::TempHome home;
    auto file = home.documents() / "photo.jpg";
    ASSERT_TRUE(core::writeAtomically(file, plainJpeg()).ok());
    Exif first;
    first.model = "Old Model";
    first.dateTimeOriginal = "2001:02:03 04:05:06";
    ASSERT_TRUE(first.write(file).ok());
    // Leaves model unset. An unset field means "keep what the file has", which is why "Old Model"
    // must survive this write while the date is replaced.
    Exif second;
    second.dateTimeOriginal = "2020:12:31 23:59:59";
    second.gps = GpsPosition{48.8584, 2.2945, {}, {}, {}, {}};
    ASSERT_TRUE(second.write(file).ok());

    auto back = Exif::read(file);
    ASSERT_TRUE(back.ok()) << back.error().description();
    EXPECT_EQ(back->model, "Old Model");
    EXPECT_EQ(back->dateTimeOriginal, "2020:12:31 23:59:59");
    ASSERT_TRUE(back->gps);
    EXPECT_NEAR(back->gps->latitude, 48.8584, 1e-7);
    EXPECT_FALSE(back->gps->altitude);
    EXPECT_EQ(core::listDirectory(home.documents()), std::vector<std::string>{"photo.jpg"});  // no temporary left

    // A failed write leaves the file as it was.
    core::simulateCrashOnNextWrite(true);
    Exif third;
    third.model = "Never Written";
    EXPECT_FALSE(third.write(file).ok());
    EXPECT_EQ(Exif::read(file)->model, "Old Model");
}

TEST(Exif, OrientationBlockOfTheEncoderIsReadBack) {
    gfx::Image img = rltest::gradientImage(20, 10);
    img.setOrientation(gfx::Orientation::Left);
    auto e = Exif::read(*img.jpegData(0.8));
    ASSERT_TRUE(e.ok()) << e.error().description();
    // Orientation::Left is stored as EXIF value 8, just as Right is stored as 6.
    EXPECT_EQ(e->orientation, 8);
    EXPECT_FALSE(e->gps);
    EXPECT_FALSE(e->dateTimeOriginal);
}

TEST(Exif, DictionaryShapeAndHemispheres) {
    struct Case {
        double lat, lon, alt;
        const char *latRef, *lonRef;
        double absLat, absLon;
        int altRef;
    } cases[] = {
        {-33.9, -18.4, 100, "S", "W", 33.9, 18.4, 0},
        {0, 0, 0, "N", "E", 0, 0, 0},
        {89.999, 179.999, -5, "N", "E", 89.999, 179.999, 1},
        {51.5, -0.12, 20, "N", "W", 51.5, 0.12, 0},
    };
    // Each position passes through a real JPEG before the dictionary is built, so signs must
    // survive both forms. Zero counts as north, east and altitude reference 0; -5 metres becomes 5
    // with reference 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lat) + "," + std::to_string(c.lon));
        Exif e;
        e.gps = GpsPosition{c.lat, c.lon, c.alt, {}, {}, {}};
        auto back = Exif::read(*e.write(plainJpeg()));
        ASSERT_TRUE(back.ok());
        Json d = back->toDictionary();
        const Json& g = d["{GPS}"];
        EXPECT_EQ(g["LatitudeRef"], c.latRef);
        EXPECT_EQ(g["LongitudeRef"], c.lonRef);
        EXPECT_NEAR(g["Latitude"].get<double>(), c.absLat, 1e-7);
        EXPECT_NEAR(g["Longitude"].get<double>(), c.absLon, 1e-7);
        EXPECT_EQ(g["AltitudeRef"], c.altRef);
        EXPECT_NEAR(g["Altitude"].get<double>(), std::fabs(c.alt), 1e-3);
    }

    Exif full = fullExif();
    // Set by hand because this Exif was not read from a file that could supply a size.
    full.pixelWidth = 4032;
    full.pixelHeight = 3024;
    Json d = full.toDictionary();
    EXPECT_EQ(d["Orientation"], 6);
    EXPECT_EQ(d["PixelWidth"], 4032);
    EXPECT_EQ(d["{Exif}"]["DateTimeOriginal"], "2014:05:01 10:20:30");
    EXPECT_EQ(d["{TIFF}"]["Model"], "Pocket Camera 5");
    EXPECT_EQ(d["{GPS}"]["TimeStamp"], "08:20:30");
    EXPECT_EQ(d["{GPS}"]["DOP"], 65);
    Exif again = Exif::fromDictionary(d);
    // Compares dictionaries, so a key that toDictionary writes but fromDictionary ignores would
    // make the two differ.
    EXPECT_EQ(again.toDictionary(), d);
    EXPECT_TRUE(Exif().toDictionary().empty());
}

TEST(Exif, DictionaryWrittenByTheAppIsUnderstood) {
    // The album save puts a whole UTC date into "TimeStamp" and numbers as text here and there.
    Json d = Json::parse(R"({
        "Orientation": 3,
        "{Exif}": {"DateTimeOriginal": "2013:07:08 09:10:11"},
        "{GPS}": {"Latitude": 33.9, "LatitudeRef": "S", "Longitude": "18.4", "LongitudeRef": "W",
                  "DOP": 65, "Altitude": 12, "TimeStamp": "2013-07-08 01:10:11", "Speed": 3}
    })");
    // The dictionary has no date key for GPS, so the date must be split off "TimeStamp":
    // "2013-07-08 01:10:11" becomes the date 2013:07:08, with colons, and the time 01:10:11. The
    // longitude arrives as text and turns negative through its "W".
    Exif e = Exif::fromDictionary(d);
    EXPECT_EQ(e.orientation, 3);
    ASSERT_TRUE(e.gps);
    EXPECT_DOUBLE_EQ(e.gps->latitude, -33.9);
    EXPECT_DOUBLE_EQ(e.gps->longitude, -18.4);
    EXPECT_EQ(e.gps->dateStamp, "2013:07:08");
    EXPECT_EQ(e.gps->timeStamp, "01:10:11");
    auto back = Exif::read(*e.write(plainJpeg()));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->gps->timeStamp, "01:10:11");
    EXPECT_EQ(back->gps->dateStamp, "2013:07:08");
    EXPECT_EQ(back->dateTimeOriginal, "2013:07:08 09:10:11");
}

TEST(Exif, BadDictionaryValuesAreLeftOut) {
    // Covers an orientation out of range, as text, fractional and null; a latitude that is text,
    // null or past 90; sections of the wrong type; and roots that are not objects. The longitude
    // of 3 is fine by itself, but half a position must not produce gps.
    struct Case {
        const char* json;
    } cases[] = {
        {R"({"Orientation": 99, "{GPS}": {"Latitude": "abc", "Longitude": 3}})"},
        {R"({"Orientation": "<null>", "{GPS}": [1, 2], "{Exif}": "text"})"},
        {R"({"Orientation": 2.5, "{GPS}": {"Latitude": 500, "Longitude": 3}, "{TIFF}": {"Model": 7}})"},
        {R"({"Orientation": null, "{GPS}": {"Latitude": null, "Longitude": 3}, "{Exif}": {"DateTimeOriginal": null}})"},
        {R"([1, 2, 3])"},
        {R"("just text")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        Exif e = Exif::fromDictionary(Json::parse(c.json));
        EXPECT_FALSE(e.hasAnything());
        // Writing an Exif with nothing set must still succeed rather than be reported as an error.
        auto out = e.write(plainJpeg());
        EXPECT_TRUE(out.ok());
    }
}

TEST(Exif, AbsurdMetadataInAFileIsDropped) {
    const core::Data jpeg = jpegWithAbsurdExif();
    auto e = Exif::read(jpeg);
    ASSERT_TRUE(e.ok()) << e.error().description();
    // Valid orientations run from 1 to 8, so 99 is dropped. The read as a whole still succeeds,
    // because one bad tag must not hide the others.
    EXPECT_FALSE(e->orientation);
    // Either coordinate would be enough to reject the position: 500 degrees is out of range and
    // 10/0 has no value.
    EXPECT_FALSE(e->gps);
    auto img = gfx::Image::decode(jpeg);
    ASSERT_TRUE(img.ok()) << img.error().description();
    // The image decoder meets the same bad tag and must fall back to upright.
    EXPECT_EQ(img->orientation(), gfx::Orientation::Up);
    // Writing good values over absurd ones repairs them.
    auto fixed = fullExif().write(jpeg);
    ASSERT_TRUE(fixed.ok()) << fixed.error().description();
    auto back = Exif::read(*fixed);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->orientation, 6);
    ASSERT_TRUE(back->gps);
    EXPECT_NEAR(back->gps->latitude, -33.912345, 1e-7);
}

TEST(Exif, BrokenInputGivesErrorsNotCrashes) {
    rltest::TempHome home;
    auto missing = Exif::read(home.documents() / "missing.jpg");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, gfx::kExifErrorUnreadable);
    EXPECT_EQ(Exif().write(home.documents() / "missing.jpg").error().code, gfx::kExifErrorUnreadable);

    const core::Data withExif = *fullExif().write(plainJpeg());
    core::Data text = {'h', 'e', 'l', 'l', 'o'};
    core::Data cutInExif(withExif.begin(), withExif.begin() + 40);
    core::Data bigClaim = withExif;
    // Bytes 0 to 3 are the start marker and the first segment's marker, so 4 and 5 hold that
    // segment's length. It becomes 0xfff0, or 65520.
    bigClaim[4] = 0xff;  // the EXIF block claims more than there is
    bigClaim[5] = 0xf0;
    // Damaged files may be read or refused here; what matters is that a refusal carries the Exif
    // error domain and, for reads, a message. The exact code is fixed below just for empty and
    // non-JPEG input.
    for (const core::Data& d : {core::Data{}, text, cutInExif, bigClaim}) {
        auto r = Exif::read(d);
        if (!r.ok()) {
            EXPECT_EQ(r.error().domain, gfx::kExifErrorDomain);
            EXPECT_FALSE(r.error().message.empty());
        }
        auto w = fullExif().write(d);
        if (!w.ok()) {
            EXPECT_EQ(w.error().domain, gfx::kExifErrorDomain);
        }
    }
    EXPECT_EQ(Exif::read(core::Data{}).error().code, gfx::kExifErrorFormat);
    EXPECT_EQ(Exif::read(text).error().code, gfx::kExifErrorFormat);
}

TEST(Exif, ReadsFromSeveralThreadsAtOnce) {
    const core::Data jpeg = *fullExif().write(plainJpeg());
    // Several threads add to this count, so it must be atomic. The workers only count, and the
    // check runs on the main thread.
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                auto e = Exif::read(jpeg);
                if (e.ok() && e->model == "Pocket Camera 5") ++good;
            }
        });
    // The workers hold jpeg and good by reference, so they must finish before the count is read
    // and before those locals go away. Four threads with 25 reads give 100.
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 100);
}
