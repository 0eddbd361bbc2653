/*
 * Gives each test its own store and trip, joined by a callback through which the store asks for
 * the current trip. A test fills trip->points, has the store save, then looks at the files through
 * dataFile and image or reads the points back through the store with savedIds. Ids made by
 * photoPoint and plainPoint follow one pattern, so a test can spell out the expected ids and
 * picture names.
 */
#pragma once
// The current-trip store's test fixture: a store over a temporary app home
// whose current trip is `trip` (local id 12), and points to fill it with.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Files.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/Queues.h"
#include "platform/graphics/Image.h"
#include "tests/support/TempHome.h"

namespace localcachetest {

namespace fs = std::filesystem;

class LocalCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The callback captures the fixture and reads `trip` at each call, so a test may put
        // another trip there later.
        trip = makeTrip(12);
        cache->currentTripSource = [this] { return trip; };
    }
    // Background work has to end here, while the store, the trip and the temporary home still
    // exist.
    void TearDown() override { core::waitGlobalIdle(); }

    static std::shared_ptr<OstraTrip> makeTrip(uint64_t localId) {
        auto t = std::make_shared<OstraTrip>();
        t->localId = localId;
        return t;
    }
    // photoPoint(12, 2, 2000) gets the id "12-device-2" and a plain 640 by 480 picture, so a save
    // has image files to write.
    static std::shared_ptr<OstraWaypoint> photoPoint(uint64_t trip, int n, double date) {
        auto w = std::make_shared<OstraWaypoint>();
        w->localId = std::to_string(trip) + "-device-" + std::to_string(n);
        w->setType(OstraWaypointType::Photo);
        w->date = core::Date(date);
        w->setImage(gfx::Image::fromColor({0.8, 0.2, 0.2, 1}, 640, 480));
        return w;
    }
    // The type number is cast unchecked, and only type 2 gets a note, such as "note 1" for n = 1.
    static std::shared_ptr<OstraWaypoint> plainPoint(uint64_t trip, int n, int type, double date) {
        auto w = std::make_shared<OstraWaypoint>();
        w->localId = std::to_string(trip) + "-device-" + std::to_string(n);
        w->setType(static_cast<OstraWaypointType>(type));
        w->date = core::Date(date);
        if (type == 2) w->note = "note " + std::to_string(n);
        return w;
    }
    // A track point of trip 12 as a reader makes it: a list takes it in as a row.
    static std::shared_ptr<OstraWaypoint> trackPoint(int n) {
        auto w = std::make_shared<OstraWaypoint>(uint64_t(12), OstraWaypoint::Author::None);
        w->setType(OstraWaypointType::Trackpoint);
        w->remoteId = 7000 + n;
        w->date = core::Date(1000 + n);
        w->setCoordinateOnly({30 + n * 1e-4, 120});
        return w;
    }
    fs::path dataFile(uint64_t trip) const { return home.documents() / "data" / std::to_string(trip); }
    // For "12-device-2" and "big" the file is images/12-device-2_bigImg.jpeg.
    fs::path image(const std::string& localId, const char* kind) const {
        return home.documents() / "images" / (localId + "_" + kind + "Img.jpeg");
    }
    // Whether trip 12's points file is byte for byte what `points` archive to
    // as objects (a copy's, which keeps the list's rows).
    ::testing::AssertionResult fileHoldsTheArchiveOf(const OstraPointList& points) const {
        auto copy = points.copyKeepingRows();
        auto expected = core::KeyedArchiver::archivedDataWithRootObject(copy.objects());
        if (!expected.ok()) return ::testing::AssertionFailure() << "the points cannot be archived";
        auto written = core::readData(dataFile(12));
        if (!written) return ::testing::AssertionFailure() << "no points file";
        if (!(*written == *expected)) return ::testing::AssertionFailure() << "the points file differs";
        return ::testing::AssertionSuccess();
    }
    // Gives an empty list when the store returns no points, so a comparison fails instead of the
    // test crashing.
    std::vector<std::string> savedIds(uint64_t tripId) {
        std::vector<std::string> ids;
        if (auto points = cache->pointsForTrip(tripId))
            for (const auto& p : *points) ids.push_back(p->localId);
        return ids;
    }
    // A failed ASSERT_ returns only from this helper; the calling test is marked failed but runs
    // on.
    static void touch(const fs::path& path, const std::string& content = "x") {
        ASSERT_TRUE(core::writeAtomically(path, content).ok());
    }

    // Declared before the store, so it is set up first and destroyed last.
    rltest::TempHome home;
    std::shared_ptr<OstraLocalCache> cache = std::make_shared<OstraLocalCache>();
    std::shared_ptr<OstraTrip> trip;
};

}  // namespace localcachetest
