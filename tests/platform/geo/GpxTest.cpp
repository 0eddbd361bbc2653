/*
 * Covers two stages: turning GPX text or a file into a GpxTrack, and replaying such a track as
 * location fixes. The parsing tests run tables of small documents, many built with gpx(), and
 * compare points, name or error. The replay tests authorise the shared LocationSource, start a
 * manager whose delegate collects fixes, then move the virtual clock with advance() and count what
 * has arrived. Authorising and starting come before the clock moves, as fixes reach just those
 * managers that are updating in an authorised app.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/geo/Gpx.h"
#include "platform/geo/LocationManager.h"
#include "platform/geo/LocationSource.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using geo::GpxTrack;

namespace {

std::filesystem::path samplePath() { return rltest::sourceDir() / "tests/platform/geo/data/beijing-walk.gpx"; }

std::string gpx(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n" + body +
           "\n</gpx>\n";
}

// Collects the pushed fixes. A manager does not keep its delegate alive, so the tests hold this in
// a shared_ptr of their own for as long as they count.
struct Fixes : geo::LocationManagerDelegate {
    std::vector<geo::Location> fixes;
    void locationManagerDidUpdateToLocation(geo::LocationManager&, const geo::Location& l,
                                            const std::optional<geo::Location>&) override {
        fixes.push_back(l);
    }
};

}  // namespace

TEST(Gpx, SampleTrackReadsEveryPointOfEverySegmentInOrder) {
    auto track = GpxTrack::load(samplePath());
    ASSERT_TRUE(track.ok()) << track.error().message;
    EXPECT_EQ(track->name, "Chang'an walk");
    ASSERT_EQ(track->points.size(), 12u);
    const auto& first = track->points.front();
    EXPECT_DOUBLE_EQ(first.coordinate.latitude, 39.9075);
    EXPECT_DOUBLE_EQ(first.coordinate.longitude, 116.3912);
    EXPECT_DOUBLE_EQ(*first.elevation, 44.0);
    EXPECT_EQ(*first.time, core::Date(1398909600));  // 2014-05-01 02:00:00 UTC
    // Twelve points 30 seconds apart make eleven gaps, so the last lies 330 seconds after the
    // first.
    EXPECT_EQ(*track->points.back().time, core::Date(1398909600 + 11 * 30));
    // The walk heads east, so a longitude that fails to grow would betray points or segments
    // joined out of order.
    for (size_t i = 1; i < track->points.size(); ++i)
        EXPECT_GT(track->points[i].coordinate.longitude, track->points[i - 1].coordinate.longitude);
}

TEST(Gpx, AcceptsTheVariationsRealFilesHave) {
    // Rows 2 and 3, counting from 0, are parsed again by index after the loop, so a new row
    // belongs at the end.
    struct Case {
        const char* what;
        // In the prefixed row the name is put together from a CDATA part, where & stands for
        // itself, a space that is kept, and one hexadecimal and one decimal character reference.
        // The padded ' 10 ' and the signed '+20' still count as numbers.
        std::string text;
        // Points of the track, or of the route when there is no track; the waypoint row holds two
        // positions and yields 1.
        size_t points;
        // May come from the route, the track, the metadata or the root, and is empty when none is
        // given.
        std::string name;
    } cases[] = {
        {"routes when there is no track",
         gpx("<rte><name>R</name><rtept lat='1' lon='2'/><rtept lat='1.5' lon='2.5'></rtept></rte>"), 2, "R"},
        {"waypoints are not a path",
         gpx("<wpt lat='9' lon='9'/><trk><trkseg><trkpt lat='1' lon='2'/></trkseg></trk>"), 1, ""},
        {"prefixed elements, comments, CDATA and references",
         "\xEF\xBB\xBF<?xml version='1.0'?><!-- c --><g:gpx xmlns:g='x'><g:trk><g:name><![CDATA[A&B]]> &#x4E2D;&#22269;"
         "</g:name><!-- inside --><g:trkseg><g:trkpt lat=' 10 ' lon='+20'><g:ele>-3.5</g:ele></g:trkpt>"
         "</g:trkseg></g:trk></g:gpx><!-- after -->",
         1, "A&B 中国"},
        {"GPX 1.0 speed, course and the name on the root",
         "<gpx version='1.0'><name>Old</name><trk><trkseg><trkpt lat='1' lon='2'><speed>3.5</speed>"
         "<course>90</course><time>2014-05-01T10:00:00.250+08:00</time></trkpt></trkseg></trk></gpx>",
         1, "Old"},
        {"the metadata name", gpx("<metadata><name>Meta</name></metadata><trk><trkseg><trkpt lat='0' lon='0'/>"
                                  "</trkseg></trk>"),
         1, "Meta"},
    };
    for (const auto& c : cases) {
        auto track = GpxTrack::parse(c.text);
        ASSERT_TRUE(track.ok()) << c.what << ": " << track.error().message;
        EXPECT_EQ(track->points.size(), c.points) << c.what;
        EXPECT_EQ(track->name, c.name) << c.what;
    }
    auto old = GpxTrack::parse(cases[3].text);
    EXPECT_DOUBLE_EQ(*old->points[0].speed, 3.5);
    EXPECT_DOUBLE_EQ(*old->points[0].course, 90);
    // 10:00:00.250 at +08:00 is 02:00:00.250 UTC, so the offset is subtracted and the fraction is
    // kept.
    EXPECT_DOUBLE_EQ(old->points[0].time->timeIntervalSince1970(), 1398909600 + 0.25);
    auto prefixed = GpxTrack::parse(cases[2].text);
    EXPECT_DOUBLE_EQ(prefixed->points[0].coordinate.latitude, 10);
    EXPECT_DOUBLE_EQ(*prefixed->points[0].elevation, -3.5);
}

TEST(Gpx, MalformedOrMeaninglessFilesAreRefusedWithAClearError) {
    std::string sample = *core::readText(samplePath());
    std::string deep;
    // None of these tags is closed, yet the expected message is about depth: the limit has to trip
    // before the parser reaches the end and finds them open.
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    struct Case {
        const char* what;
        // The row that begins with a NUL byte passes its length of 5, because a string built from
        // the bare literal would end at the NUL.
        std::string text;
        // Tells apart text refused as XML, a document with another root, one without track or
        // route points, and one with a point that cannot be used.
        int code;
        // A fragment the message must hold, so the wording around it may change. Points are
        // counted from 1: in the latitude row the first point is fine and the error names point 2.
        // In the last row the untimed middle point does not reset the check, so 09:59:59 is still
        // compared with 10:00:00.
        const char* mentions;
    } cases[] = {
        {"empty", "", geo::kGpxErrorMalformed, "no root element"},
        {"plain text", "hello", geo::kGpxErrorMalformed, "text before the root"},
        {"JSON", "{\"gpx\": []}", geo::kGpxErrorMalformed, "line 1"},
        {"truncated", sample.substr(0, sample.find("</trkseg>")), geo::kGpxErrorMalformed, "<trkseg> is not closed"},
        {"mismatched tags", gpx("<trk><trkseg></trk></trkseg>"), geo::kGpxErrorMalformed, "line 3"},
        {"unquoted attribute", gpx("<trk><trkseg><trkpt lat=1 lon=2/></trkseg></trk>"), geo::kGpxErrorMalformed,
         "without quotes"},
        {"attribute twice", gpx("<trk><trkseg><trkpt lat='1' lat='2' lon='2'/></trkseg></trk>"),
         geo::kGpxErrorMalformed, "given twice"},
        {"unknown entity", gpx("<trk><name>&bogus;</name></trk>"), geo::kGpxErrorMalformed, "&bogus;"},
        {"bad character reference", gpx("<trk><name>&#xD800;</name></trk>"), geo::kGpxErrorMalformed,
         "character reference"},
        {"document type (no entity expansion)",
         "<?xml version='1.0'?><!DOCTYPE gpx [<!ENTITY a 'aaaa'>]><gpx>&a;</gpx>", geo::kGpxErrorMalformed,
         "document type"},
        {"two roots", gpx("") + "<gpx/>", geo::kGpxErrorMalformed, "after the root"},
        {"unterminated comment", gpx("<!-- never ends"), geo::kGpxErrorMalformed, "unterminated comment"},
        {"hostile nesting", "<gpx>" + deep, geo::kGpxErrorMalformed, "nested too deeply"},
        {"binary garbage", std::string("\x00\xFF<\x01>", 5), geo::kGpxErrorMalformed, "line 1"},
        {"another root", "<kml><trkpt lat='1' lon='2'/></kml>", geo::kGpxErrorNotGpx, "<kml>"},
        {"no points", gpx("<trk><trkseg></trkseg></trk>"), geo::kGpxErrorNoPoints, "no track"},
        {"only waypoints", gpx("<wpt lat='1' lon='2'/>"), geo::kGpxErrorNoPoints, "no track"},
        {"missing lon", gpx("<trk><trkseg><trkpt lat='1'/></trkseg></trk>"), geo::kGpxErrorBadPoint,
         "point 1 (line 3)"},
        {"latitude out of range", gpx("<trk><trkseg><trkpt lat='1' lon='2'/><trkpt lat='91' lon='2'/></trkseg></trk>"),
         geo::kGpxErrorBadPoint, "point 2"},
        {"not a number", gpx("<trk><trkseg><trkpt lat='1,5' lon='2'/></trkseg></trk>"), geo::kGpxErrorBadPoint,
         "must be numbers"},
        {"infinite", gpx("<trk><trkseg><trkpt lat='inf' lon='2'/></trkseg></trk>"), geo::kGpxErrorBadPoint,
         "must be numbers"},
        {"NaN elevation", gpx("<trk><trkseg><trkpt lat='1' lon='2'><ele>nan</ele></trkpt></trkseg></trk>"),
         geo::kGpxErrorBadPoint, "<ele>"},
        {"bad time", gpx("<trk><trkseg><trkpt lat='1' lon='2'><time>2014-02-30T00:00:00Z</time></trkpt></trkseg></trk>"),
         geo::kGpxErrorBadPoint, "<time>"},
        {"time with junk", gpx("<trk><trkseg><trkpt lat='1' lon='2'><time>2014-02-03T00:00:00Zx</time></trkpt></trkseg></trk>"),
         geo::kGpxErrorBadPoint, "<time>"},
        {"time going backwards",
         gpx("<trk><trkseg><trkpt lat='1' lon='2'><time>2014-05-01T10:00:00Z</time></trkpt><trkpt lat='1' lon='2'/>"
             "<trkpt lat='1' lon='2'><time>2014-05-01T09:59:59Z</time></trkpt></trkseg></trk>"),
         geo::kGpxErrorBadPoint, "earlier than the point before"},
    };
    for (const auto& c : cases) {
        auto track = GpxTrack::parse(c.text);
        ASSERT_FALSE(track.ok()) << c.what;
        EXPECT_EQ(track.error().domain, geo::kGpxErrorDomain) << c.what;
        EXPECT_EQ(track.error().code, c.code) << c.what << ": " << track.error().message;
        EXPECT_NE(track.error().message.find(c.mentions), std::string::npos)
            << c.what << ": \"" << track.error().message << "\" should mention \"" << c.mentions << "\"";
    }
}

TEST(Gpx, MissingFilesAreUnreadableAndNothingIsReplayed) {
    rltest::TempHome home;
    auto missing = geo::LocationSource::shared()->replayGpx(home.root() / "nope.gpx");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, geo::kGpxErrorUnreadable);
    EXPECT_NE(missing.error().message.find("nope.gpx"), std::string::npos);

    auto broken = home.root() / "broken.gpx";
    ASSERT_TRUE(core::writeAtomically(broken, std::string("<gpx><trk>")).ok());
    auto malformed = geo::LocationSource::shared()->replayGpx(broken);
    ASSERT_FALSE(malformed.ok());
    EXPECT_EQ(malformed.error().code, geo::kGpxErrorMalformed);
    // Counts timers on the one main loop, so anything else left pending there would fail this too.
    EXPECT_EQ(core::RunLoop::main().pendingTimers(), 0u);
}

TEST(GpxReplay, PushesEachPointAtItsTimeOnTheLoopClock) {
    rltest::TempHome home;
    auto source = geo::LocationSource::shared();
    source->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedAlways);
    auto manager = geo::LocationManager::create();
    auto log = std::make_shared<Fixes>();
    manager->delegate = log;
    manager->startUpdatingLocation();

    bool finished = false;
    // Read before the replay starts. The clock stands still between calls to advance(), so fix
    // dates can be compared exactly.
    const core::Date start = core::Date::now();
    {
        auto replay = source->replayGpx(samplePath(), {.startDelay = 5});
        ASSERT_TRUE(replay.ok()) << replay.error().message;
        (*replay)->finished = [&] { finished = true; };
        // Offsets in seconds from the start of the replay: 5 of delay, then eleven gaps of 30 up
        // to 335.
        EXPECT_EQ((*replay)->schedule().front(), 5);
        EXPECT_EQ((*replay)->schedule().back(), 5 + 11 * 30);
    }  // dropped: the replay keeps itself going

    // Stops just short of the due time, then lands on it, so a fix that came early or late would
    // show.
    rltest::advance(4.9);
    EXPECT_TRUE(log->fixes.empty());
    rltest::advance(0.1);
    ASSERT_EQ(log->fixes.size(), 1u);
    EXPECT_EQ(log->fixes[0].timestamp, start.dateByAddingTimeInterval(5)) << "dated when pushed, not in 2014";
    EXPECT_EQ(log->fixes[0].horizontalAccuracy, 5);
    EXPECT_EQ(log->fixes[0].altitude, 44.0);
    rltest::advance(29.9);
    EXPECT_EQ(log->fixes.size(), 1u);
    rltest::advance(0.1);
    ASSERT_EQ(log->fixes.size(), 2u);
    // Speed and course from the step between the two points: about 50 m in 30 s, due east.
    EXPECT_NEAR(log->fixes[1].speed, 50.0 / 30.0, 0.01);
    EXPECT_NEAR(log->fixes[1].course, 90, 0.1);

    // 35 seconds have passed, so 300 more reach 335, when the last point is due.
    rltest::advance(10 * 30);
    ASSERT_EQ(log->fixes.size(), 12u);
    EXPECT_TRUE(finished);
    EXPECT_EQ(source->currentLocation()->coordinate, log->fixes.back().coordinate);
    EXPECT_EQ(core::RunLoop::main().pendingTimers(), 0u);
}

TEST(GpxReplay, RateIntervalAndCancel) {
    rltest::TempHome home;
    auto source = geo::LocationSource::shared();
    source->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedAlways);
    auto manager = geo::LocationManager::create();
    auto log = std::make_shared<Fixes>();
    manager->delegate = log;
    manager->startUpdatingLocation();

    // Points without times follow each other by the interval; a rate of 2 halves every gap.
    auto track = GpxTrack::parse(
        gpx("<trk><trkseg><trkpt lat='1' lon='2'><time>2014-05-01T10:00:00Z</time></trkpt>"
            "<trkpt lat='1' lon='2.001'><time>2014-05-01T10:00:20Z</time></trkpt>"
            "<trkpt lat='1' lon='2.002'/><trkpt lat='1' lon='2.003'/></trkseg></trk>"));
    ASSERT_TRUE(track.ok()) << track.error().message;
    auto replay = source->replayTrack(*track, {.rate = 2, .interval = 4});
    // The recorded 20 second gap becomes 10. The untimed points follow by the interval of 4,
    // halved to 2, which gives 12 and 14.
    EXPECT_EQ(replay->schedule(), (std::vector<double>{0, 10, 12, 14}));
    // The point at 0 needs no movement of the clock, just a turn of the loop.
    rltest::drain();
    EXPECT_EQ(log->fixes.size(), 1u);
    rltest::advance(10);
    EXPECT_EQ(log->fixes.size(), 2u);
    // Divided by the recorded 20 seconds and not by the 10 the replay took: the rate changes when
    // fixes come, not the speed they report.
    EXPECT_NEAR(log->fixes[1].speed, geo::distanceBetween({1, 2}, {1, 2.001}) / 20, 1e-9);
    rltest::advance(2);
    ASSERT_EQ(log->fixes.size(), 3u);
    EXPECT_LT(log->fixes[2].speed, 0) << "no speed without both times";
    // Cancelled at 12, two seconds before the last point, which then stays away however far the
    // clock runs. A cancelled replay is not a finished one, and deliveredCount() keeps the number
    // pushed so far.
    replay->cancel();
    rltest::advance(100);
    EXPECT_EQ(log->fixes.size(), 3u);
    EXPECT_TRUE(replay->isCancelled());
    EXPECT_FALSE(replay->isFinished());
    EXPECT_EQ(replay->deliveredCount(), 3u);
}
