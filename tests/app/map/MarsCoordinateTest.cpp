/*
 * Checks the conversion between WGS84 and shifted "Mars" coordinates against a grid of offsets
 * loaded from the bundle resource "localcache". A coordinate is turned into the key of its
 * 0.1-degree cell, the cell's value is split into two pixel offsets at zoom 18, and the shifted
 * Mercator pixels are turned back into degrees. A coordinate without a cell comes back unchanged.
 * The first tests need no grid, the FixtureGrid ones write a small scrambled grid into a bundle of
 * their own, and the GeneratedGrid ones use the grid of the build. For those the references are
 * published pairs and a separately written formula.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/map/MarsCoordinate.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/PropertyList.h"
#include "tests/support/TempHome.h"

namespace {

// 360 degrees over the 2^26 pixels of the zoom-18 world.
constexpr double kDegreesPerPixel = 360.0 / 67108864.0;

// The scrambling as the resource format states it, written independently of
// the app's: key index starts at N mod 17.
core::Data scrambled(core::Data bytes, size_t start) {
    // XOR undoes itself, so the same step scrambles and unscrambles. For a list of 20 bytes the
    // start is 20 mod 17 = 3: byte 0 meets key[3], and byte 14 is back at key[0].
    const std::string_view key = kCoordinateOffsetGridKey;
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= static_cast<uint8_t>(key[(start + i) % key.size()]);
    return bytes;
}

// A bundle of its own holding only a "localcache" made from `grid`.
class FixtureGrid : public ::testing::Test {
protected:
    // Points the bundle lookup at an empty directory. Until writeGrid() runs there is no
    // "localcache", which the test of the absent resource relies on.
    void SetUp() override {
        bundle_ = home_.root() / "Bundle";
        EXPECT_TRUE(core::createDirectories(bundle_).ok());
        core::Bundle::setRoot(bundle_);
    }

    // The start index follows from the length of the serialized list, so it must be worked out
    // after serializing and differs between formats. Passing keyStart forces another index, to
    // make a file that cannot be read.
    void writeGrid(const Json& grid, core::PropertyList::Format format = core::PropertyList::Format::Binary,
                   std::optional<size_t> keyStart = std::nullopt) {
        auto bytes = core::PropertyList::dataWithPropertyList(grid, format);
        ASSERT_TRUE(bytes.ok());
        const size_t start = keyStart.value_or(bytes->size() % kCoordinateOffsetGridKey.size());
        ASSERT_TRUE(core::writeAtomically(bundle_ / "localcache", scrambled(*bytes, start)).ok());
    }

    rltest::TempHome home_;
    core::fs::path bundle_;
};

// The tolerance is in degrees and applies to latitude and longitude separately.
void expectNear(geo::Coordinate actual, geo::Coordinate expected, double tolerance) {
    EXPECT_NEAR(actual.latitude, expected.latitude, tolerance);
    EXPECT_NEAR(actual.longitude, expected.longitude, tolerance);
}

}  // namespace

TEST(MarsCoordinate, CellKeysRoundHalfUpAndTruncateTowardZero) {
    struct Case {
        double latitude, longitude;
        int64_t key;
    } cases[] = {
        {39.9, 116.4, 3991164},
        {39.95, 116.4, 4001164},    // tenfold ends in .5: next cell
        {39.949, 116.449, 3991164},
        {39.86, 116.36, 3991164},
        {-0.06, 0.0, 0},            // -0.1 truncates to 0, not -1
        {-0.16, 0.0, -10000},
        {0.0, -0.06, 0},
    };
    for (const auto& c : cases) {
        auto key = CoordinateOffsetGridKey(c.latitude, c.longitude);
        ASSERT_TRUE(key.has_value()) << c.latitude << "," << c.longitude;
        EXPECT_EQ(*key, c.key) << c.latitude << "," << c.longitude;
    }
    // Such input must be refused before the conversion to an integer, which C++ leaves undefined
    // for NaN.
    EXPECT_FALSE(CoordinateOffsetGridKey(2147483647, 2147483647));
    EXPECT_FALSE(CoordinateOffsetGridKey(NAN, 116.4));
}

TEST(MarsCoordinate, MercatorHelpersUseTheAppsConstantsAndInvertEachOther) {
    // The world is 2^26 pixels wide at zoom 18, so the meridian and the equator both lie at 2^25 =
    // 33554432.
    EXPECT_DOUBLE_EQ(MercatorPixelXFromLongitude(0, 18), 33554432.0);
    EXPECT_DOUBLE_EQ(MercatorPixelXFromLongitude(-180, 18), 0.0);
    EXPECT_DOUBLE_EQ(MercatorPixelYFromLatitude(0, 18), 33554432.0);
    EXPECT_DOUBLE_EQ(LongitudeFromMercatorPixelX(67108864.0, 18), 180.0);
    // The truncated pi shows: 3.1415926 is not M_PI.
    const double s = std::sin(39.9 * 3.1415926 / 180);
    // 6.2831852 is twice the truncated pi. The comparison allows a few units in the last place, so
    // a change to M_PI in the helper would fail here.
    EXPECT_DOUBLE_EQ(MercatorPixelYFromLatitude(39.9, 18), 33554432.0 * (1 - std::log((1 + s) / (1 - s)) / 6.2831852));
    for (double lat : {-60.0, 0.0, 22.5, 39.9, 53.5}) {
        EXPECT_NEAR(LatitudeFromMercatorPixelY(MercatorPixelYFromLatitude(lat, 18), 18), lat, 1e-9);
    }
    // Zoom 3 instead of 18: the pair has to invert at other zooms too.
    for (double lon : {-179.0, 0.0, 116.4}) {
        EXPECT_NEAR(LongitudeFromMercatorPixelX(MercatorPixelXFromLongitude(lon, 3), 3), lon, 1e-9);
    }
}

TEST_F(FixtureGrid, OffsetsOfTheCellAreAppliedInPixels) {
    // dx = +100, dy = -50 pixels.
    writeGrid({{"3991164", CoordinateOffsetGridValue(100, -50)}});
    // A value packs both offsets, each raised by 2000 to stay positive: (-50 + 2000) * 10000 +
    // (100 + 2000) = 19502100.
    EXPECT_EQ(CoordinateOffsetForGridKey(3991164), 19502100);
    EXPECT_EQ(CoordinateOffsetForGridKey(3991165), 0);
    ASSERT_TRUE(IsCoordinateInOffsetGrid(39.9, 116.4));

    const geo::Coordinate wgs{39.91, 116.41};
    const geo::Coordinate mars = MarsCoordinateFromWGS84(wgs);
    // 100 pixels are about 0.000536 degrees, so 116.41 becomes about 116.410536.
    EXPECT_NEAR(mars.longitude, 116.41 + 100 * kDegreesPerPixel, 1e-10);
    // 50 pixels up (north) at this latitude: about 50 * cos(lat) pixel degrees.
    EXPECT_NEAR(mars.latitude, 39.91 + 50 * kDegreesPerPixel * std::cos(39.91 * M_PI / 180), 1e-7);

    // Both in the same cell: back to the start up to rounding.
    expectNear(WGS84CoordinateFromMars(mars), wgs, 1e-9);
}

TEST_F(FixtureGrid, InverseUsesTheCellOfTheOffsetCoordinate) {
    // Shifted by 2000 pixels east, the point leaves its cell; the inverse
    // then uses the neighbour's (empty) cell and gives its input back.
    writeGrid({{"3991164", CoordinateOffsetGridValue(1999, 0)}});
    const geo::Coordinate wgs{39.9, 116.44};
    const geo::Coordinate mars = MarsCoordinateFromWGS84(wgs);
    // 1999 pixels are about 0.0107 degrees, so 116.44 becomes 116.4507. Tenfold plus 0.5 that is
    // 1165.007, one cell further east than the 1164 it began in.
    ASSERT_EQ(CoordinateOffsetGridKey(mars.latitude, mars.longitude), 3991165);
    // Exact equality is right here: a point without a cell is handed back as it came, without a
    // trip through pixels.
    EXPECT_EQ(WGS84CoordinateFromMars(mars), mars);
}

TEST_F(FixtureGrid, StoredValuesAreReadAsIntegersAndOtherValuesAsZero) {
    writeGrid({{"3991164", "20502100"},       // numeric text: dx 100, dy 50
               {"3991165", "not a number"},   // 0: both offsets -2000
               {"3991166", Json::array({1})}, // 0 as well
               {"03991167", 20002000}});      // never asked for under "%d"
    EXPECT_EQ(CoordinateOffsetForGridKey(3991164), 20502100);
    // 0 is the answer for an unreadable value as well as for an absent cell. The conversion still
    // tells them apart: an absent cell changes nothing, while a stored value that reads as 0 is
    // unpacked to -2000 in both directions, as the last lines show.
    EXPECT_EQ(CoordinateOffsetForGridKey(3991165), 0);
    EXPECT_EQ(CoordinateOffsetForGridKey(3991166), 0);
    // 116.7 asks for "3991167". The stored name has a leading zero, and keys are matched as text,
    // so the cell is not found.
    EXPECT_FALSE(IsCoordinateInOffsetGrid(39.9, 116.7));

    const geo::Coordinate mars = MarsCoordinateFromWGS84({39.9, 116.5});
    EXPECT_NEAR(mars.longitude, 116.5 - 2000 * kDegreesPerPixel, 1e-10);
    EXPECT_GT(mars.latitude, 39.9);  // dy -2000: pixel rows grow southward, so north
}

TEST_F(FixtureGrid, XmlPropertyListsAreAcceptedToo) {
    // Nothing but the file's content tells the loader which format it has.
    writeGrid({{"3991164", CoordinateOffsetGridValue(10, 10)}}, core::PropertyList::Format::Xml);
    EXPECT_TRUE(IsCoordinateInOffsetGrid(39.9, 116.4));
}

TEST_F(FixtureGrid, KeyScrambledFromTheWrongIndexDoesNotLoad) {
    Json grid = {{"3991164", CoordinateOffsetGridValue(10, 10)}};
    auto bytes = core::PropertyList::dataWithPropertyList(grid, core::PropertyList::Format::Binary);
    ASSERT_TRUE(bytes.ok());
    // If the length were a multiple of 17, index 0 would be the right start and the file would
    // load, so the test would show nothing.
    ASSERT_NE(bytes->size() % 17, 0u);
    writeGrid(grid, core::PropertyList::Format::Binary, 0);
    EXPECT_EQ(LoadCoordinateOffsetGrid(), nullptr);
    EXPECT_EQ(MarsCoordinateFromWGS84({39.9, 116.4}), (geo::Coordinate{39.9, 116.4}));
}

TEST_F(FixtureGrid, WithoutTheResourceNothingChangesAndTheLoadIsRetried) {
    const geo::Coordinate c{39.9, 116.4};
    // A failed load must not be remembered, or the good file written at the end would go
    // unnoticed.
    EXPECT_EQ(LoadCoordinateOffsetGrid(), nullptr);
    EXPECT_EQ(MarsCoordinateFromWGS84(c), c);
    EXPECT_EQ(WGS84CoordinateFromMars(c), c);
    // With a version before 6 the function does reach the conversion, so its unchanged result
    // comes from the absent grid and not from the version check.
    core::Device::setSystemVersion("5.1");
    EXPECT_EQ(WGS84CoordinateFromMarsBeforeIOS6(c), c);
    EXPECT_FALSE(IsCoordinateInOffsetGrid(39.9, 116.4));
    EXPECT_EQ(CoordinateOffsetForGridKey(3991164), 0);

    // A broken file is no better than none.
    ASSERT_TRUE(core::writeAtomically(bundle_ / "localcache", std::string("garbage, not a property list")).ok());
    EXPECT_EQ(MarsCoordinateFromWGS84(c), c);

    // Once a good file is there, the next conversion loads it.
    writeGrid({{"3991164", CoordinateOffsetGridValue(100, 0)}});
    EXPECT_NE(MarsCoordinateFromWGS84(c), c);
}

TEST_F(FixtureGrid, BeforeIOS6BranchFollowsTheSystemVersionNumerically) {
    writeGrid({{"3991164", CoordinateOffsetGridValue(100, 100)}});
    const geo::Coordinate mars{39.9, 116.4};
    struct Case {
        const char* version;
        // Compared as text "10.0" would sort before "6.0" and be converted; compared as numbers it
        // is not.
        bool converts;
    } cases[] = {{"5.1", true}, {"5.1.1", true}, {"6.0", false}, {"7.1", false}, {"10.0", false}};
    for (const auto& c : cases) {
        core::Device::setSystemVersion(c.version);
        const geo::Coordinate out = WGS84CoordinateFromMarsBeforeIOS6(mars);
        // The grid holds a non-zero offset for this cell, so a conversion shows as a changed
        // coordinate.
        EXPECT_EQ(out != mars, c.converts) << c.version;
        if (c.converts) {
            EXPECT_EQ(out, WGS84CoordinateFromMars(mars));
        }
    }
}

TEST_F(FixtureGrid, FirstLoadFromManyThreadsAgrees) {
    writeGrid({{"3991164", CoordinateOffsetGridValue(100, 100)}});
    std::vector<geo::Coordinate> results(8);
    std::vector<const CoordinateOffsetGrid*> grids(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        // The index is captured by value because the loop goes on while the threads run. Each
        // thread writes its own elements, so the vectors need no lock.
        threads.emplace_back([&, i] {
            results[i] = MarsCoordinateFromWGS84({39.9, 116.4});
            grids[i] = LoadCoordinateOffsetGrid();
        });
    }
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i], results[0]);
        // Equal pointers mean that the threads ended up sharing one grid, even if several of them
        // began loading at once.
        EXPECT_EQ(grids[i], grids[0]);
    }
    // Without this the test would also pass if the threads agreed on an unconverted point.
    EXPECT_NE(results[0], (geo::Coordinate{39.9, 116.4}));
}

// The grid the build generates.
class GeneratedGrid : public ::testing::Test {
protected:
    // Unlike the fixture above, this one sets no bundle root, so the resource is looked up where
    // the build put it.
    rltest::TempHome home_;
};

TEST_F(GeneratedGrid, IsFoundInTheBuildAndCoversMainlandChina) {
    ASSERT_TRUE(core::Bundle::pathForResource("localcache", "").has_value());
    ASSERT_NE(LoadCoordinateOffsetGrid(), nullptr);
    EXPECT_TRUE(IsCoordinateInOffsetGrid(39.9, 116.4));  // key 3991164
    EXPECT_NE(CoordinateOffsetForGridKey(3991164), 0);
    EXPECT_GT(LoadCoordinateOffsetGrid()->offsets.size(), 50000u);
}

TEST_F(GeneratedGrid, MatchesTheShiftedDatumWithinACellsError) {
    // Published pairs of the shifted datum (global -> shifted).
    struct Case {
        const char* place;
        geo::Coordinate wgs, mars;
    } cases[] = {
        {"Beijing", {39.90872, 116.39748}, {39.91012, 116.40372}},
        {"Shanghai", {31.23958, 121.49972}, {31.23757, 121.50415}},
        {"Guangzhou", {23.12908, 113.26436}, {23.12640, 113.26969}},
        {"Urumqi", {43.82663, 87.61688}, {43.82783, 87.61973}},
        {"Lhasa", {29.65262, 91.17211}, {29.64983, 91.17358}},
        {"Harbin", {45.80377, 126.53497}, {45.80575, 126.54101}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        // About 30 metres: the offset varies a little inside a 0.1-degree cell.
        expectNear(MarsCoordinateFromWGS84(c.wgs), c.mars, 0.0003);
        // Starts from the published shifted point and not from the result above, so an error in
        // one direction cannot cancel out in the other.
        expectNear(WGS84CoordinateFromMars(c.mars), c.wgs, 0.0003);
    }
}

TEST_F(GeneratedGrid, PlacesOutsideMainlandChinaAreUnchanged) {
    const geo::Coordinate outside[] = {
        {48.8566, 2.3522},      // Paris
        {35.6850, 139.7514},    // Tokyo
        {22.2819, 114.1583},    // Hong Kong, Central
        {22.3193, 114.1694},    // Hong Kong, Kowloon
        {25.0330, 121.5654},    // Taipei
        {24.1477, 120.6736},    // Taichung
        {43.2220, 76.8512},     // Almaty
        {21.0285, 105.8542},    // Hanoi
        {47.9077, 106.8832},    // Ulaanbaatar
        {2147483647, 2147483647},  // the app's invalid coordinate
    };
    // Makes the version-dependent function take its converting branch below; on a later system it
    // would return its input whatever the grid said.
    core::Device::setSystemVersion("5.1");
    for (const auto& c : outside) {
        // Exact equality: a point outside the grid may not pick up even a rounding error.
        EXPECT_EQ(MarsCoordinateFromWGS84(c), c) << c.latitude << "," << c.longitude;
        EXPECT_EQ(WGS84CoordinateFromMars(c), c);
        EXPECT_EQ(WGS84CoordinateFromMarsBeforeIOS6(c), c);
    }
}

namespace {

// The public formula of the shifted datum, written out on its own as the
// reference the grid is held to.
geo::Coordinate publicShiftedDatum(geo::Coordinate wgs) {
    // a and ee serve below as the semi-major axis and the squared eccentricity of an ellipsoid.
    // The shift itself is worked out in metres, from the distance in degrees to 105 east, 35
    // north.
    const double pi = 3.14159265358979323846, a = 6378245.0, ee = 0.00669342162296594323;
    const double x = wgs.longitude - 105.0, y = wgs.latitude - 35.0;
    const double waves = (20.0 * std::sin(6.0 * x * pi) + 20.0 * std::sin(2.0 * x * pi)) * 2.0 / 3.0;
    const double north = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x)) + waves +
                         (20.0 * std::sin(y * pi) + 40.0 * std::sin(y / 3.0 * pi)) * 2.0 / 3.0 +
                         (160.0 * std::sin(y / 12.0 * pi) + 320.0 * std::sin(y * pi / 30.0)) * 2.0 / 3.0;
    const double east = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x)) + waves +
                        (20.0 * std::sin(x * pi) + 40.0 * std::sin(x / 3.0 * pi)) * 2.0 / 3.0 +
                        (150.0 * std::sin(x / 12.0 * pi) + 300.0 * std::sin(x / 30.0 * pi)) * 2.0 / 3.0;
    const double s = std::sin(wgs.latitude * pi / 180.0);
    const double w = 1 - ee * s * s;
    // The lengths of one degree along the meridian and along the parallel, at this latitude.
    // Dividing the metres by them gives the shift in degrees.
    const double metresPerDegreeNorth = a * (1 - ee) / (w * std::sqrt(w)) * pi / 180.0;
    const double metresPerDegreeEast = a / std::sqrt(w) * std::cos(wgs.latitude * pi / 180.0) * pi / 180.0;
    return {wgs.latitude + north / metresPerDegreeNorth, wgs.longitude + east / metresPerDegreeEast};
}

// Treats the surface as flat, which is enough for distances of tens of metres. A degree of
// longitude is shortened by the cosine of p's latitude; 0.0001 degrees to the north come to about
// 11 m.
double metresBetween(geo::Coordinate p, geo::Coordinate q) {
    const double north = (p.latitude - q.latitude) * 111320.0;
    const double east = (p.longitude - q.longitude) * 111320.0 * std::cos(p.latitude * 3.14159265358979323846 / 180.0);
    return std::hypot(north, east);
}

struct City {
    std::string name;
    geo::Coordinate where;
};

// The mainland cities of the time-zone table's source (every row coded CN).
std::vector<City> mainlandCities() {
    std::vector<City> out;
    std::ifstream in(rltest::sourceDir() / "resources/data/cities-timezones.csv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, ',');) f.push_back(x);
        // Fields 2 and 3 are latitude and longitude. std::stod throws on text that is no number,
        // which would fail the test.
        if (f.size() == 6 && f[1] == "CN") out.push_back({f[0], {std::stod(f[2]), std::stod(f[3])}});
    }
    return out;
}

}  // namespace

TEST_F(GeneratedGrid, EveryMainlandCityConvertsAsThePublicFormulaDoes) {
    const auto cities = mainlandCities();
    // Guards the loop below, which would pass on an empty list.
    ASSERT_EQ(cities.size(), 400u);
    for (const auto& c : cities) {
        const geo::Coordinate converted = MarsCoordinateFromWGS84(c.where);
        // A cell holds one offset; the formula varies by up to about 25 m inside it.
        EXPECT_LT(metresBetween(converted, publicShiftedDatum(c.where)), 25.0) << c.name;
    }
}

TEST_F(GeneratedGrid, ShenzhenNextToHongKongConverts) {
    // The districts along the Hong Kong border, and the border towns a
    // coarse outline of boxes left out.
    const City places[] = {
        {"Shenzhen, Nanshan", {22.5330, 113.9300}},  {"Shenzhen, Futian", {22.5410, 114.0550}},
        {"Shenzhen, Luohu", {22.5485, 114.1315}},    {"Shenzhen, Yantian", {22.5570, 114.2370}},
        {"Manzhouli", {49.5978, 117.3786}},           {"Heihe", {50.2449, 127.4902}},
        {"Sansha, Woody Island", {16.8310, 112.3390}},
    };
    for (const auto& p : places) {
        // Names beginning with "Shenzhen" are held to 15 m, the other towns to 25 m.
        const double tolerance = std::string_view(p.name).substr(0, 8) == "Shenzhen" ? 15.0 : 25.0;
        EXPECT_LT(metresBetween(MarsCoordinateFromWGS84(p.where), publicShiftedDatum(p.where)), tolerance) << p.name;
    }
}
