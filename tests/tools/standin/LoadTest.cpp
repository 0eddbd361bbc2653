// A load run: 32 clients at once send 5,000 requests of every kind between
// them (reads, waypoints, track points, comments, tokens and photo
// uploads). Every request is answered, and every write is there exactly
// once afterwards: nothing lost, nothing doubled.
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace {

// Drives 32 signed-in clients against one StandIn server, then compares what its store holds with
// what each client noted as sent. A Lane has one request in flight at a time: startNext picks the
// kind from the lane's own counter, and the main loop collects the answer, keeps any token and
// starts that lane's next request until its quota is sent. Each note, comment and upload carries a
// mark made of lane and request number, by which the closing checks find it. The lanes' trips have
// to exist before the first request, because paths use their ids and comments go to the first
// lane's trip.
constexpr int kClients = 32;
constexpr int kRequests = 5000;
constexpr int kPointsPerLoadBatch = 5;

// The order matters: Token comes just before Upload, so a lane has a token in hand when its upload
// is due. Count must stay last, as its value (8) is the number of kinds that startNext cycles
// through.
enum class LoadKind { HotTrips, Waypoint, TripPage, TrackPoints, Comment, Token, Upload, User, Count };

struct Lane {
    std::unique_ptr<Client> client;
    uint64_t user = 0, trip = 0;
    int planned = 0, sent = 0;
    // The kind really sent, after any switch from Upload to Token, so the main loop knows whether
    // to read a token from the answer.
    LoadKind kind = LoadKind::HotTrips;
    std::string token;
    // Null means no request is out, an empty optional means one is in flight, and a value means
    // its answer waits to be collected.
    std::shared_ptr<std::optional<http::Response>> pending;
    // What this lane wrote, to find afterwards.
    std::vector<std::string> waypoints, comments, uploads;
    int pointBatches = 0;
};

// The dash between the numbers keeps marks distinct: lane 1, request 23 gives "load-1-23" and lane
// 12, request 3 gives "load-12-3".
std::string loadMark(size_t lane, int request) { return "load-" + std::to_string(lane) + "-" + std::to_string(request); }

TEST(StandInLoad, ThirtyTwoClientsAndFiveThousandRequestsLoseAndDoubleNothing) {
    rltest::TempHome home;
    StandIn api;
    const auto users = seedUsers();
    const std::string jpeg = jpegBytes(48, 32);
    uint64_t sharedTrip = 0;  // a public trip every lane comments on
    std::vector<Lane> lanes(kClients);
    for (size_t l = 0; l < lanes.size(); ++l) {
        Lane& lane = lanes[l];
        const SeedUser& user = users[l % users.size()];
        lane.client = std::make_unique<Client>(api.baseUrl());
        ASSERT_EQ(lane.client->signIn(user.name, user.password).statusCode, 200);
        lane.user = user.id;
        lane.trip = core::idValue(
            jsonOf(lane.client->post("trips/create/", {{"name", loadMark(l, -1)}, {"time", "1500000000"}})), "id");
        ASSERT_NE(lane.trip, 0u);
        // Shares out the remainder so the quotas add up to kRequests exactly, which the main loop
        // waits for: 5000 / 32 is 156 with 8 left over, so lanes 0 to 7 send 157 and the others
        // 156.
        lane.planned = kRequests / kClients + (static_cast<int>(l) < kRequests % kClients ? 1 : 0);
        if (l == 0) sharedTrip = lane.trip;
    }

    auto startNext = [&](size_t l) {
        Lane& lane = lanes[l];
        const int r = lane.sent++;
        lane.kind = static_cast<LoadKind>(r % static_cast<int>(LoadKind::Count));
        // An upload needs a token, so a lane without one, say after a failed token request, asks
        // for a token in this turn instead.
        if (lane.kind == LoadKind::Upload && lane.token.empty()) lane.kind = LoadKind::Token;
        lane.pending = std::make_shared<std::optional<http::Response>>();
        const std::string trip = "trips/" + std::to_string(lane.trip);
        Pairs form;
        std::vector<http::FilePart> files;
        std::string method = "GET", path;
        switch (lane.kind) {
            case LoadKind::HotTrips: path = "trips/hot/?start=0&count=18"; break;
            case LoadKind::TripPage: path = trip + "/waypoints/"; break;
            case LoadKind::User: path = "users/" + std::to_string(lane.user) + "/"; break;
            case LoadKind::Token: path = "misc/qiniu_upload_token/"; break;
            case LoadKind::Waypoint:
                method = "POST";
                path = trip + "/add_waypoint/";
                form = {{"time", std::to_string(1500000000 + r)}, {"timezone", "UTC"}, {"text", loadMark(l, r)},
                        {"lat", "47.37"}, {"lon", "8.54"}};
                // Noted when sent, not when answered, so a write that fails on the way also shows
                // up as missing in the closing checks.
                lane.waypoints.push_back(loadMark(l, r));
                break;
            case LoadKind::TrackPoints: {
                method = "POST";
                path = trip + "/add_trackpoints/";
                // The times of one lane's batches never overlap: request 3 covers seconds 30 to 34
                // after the base time and request 11 covers 110 to 114.
                Json points = Json::array();
                for (int i = 0; i < kPointsPerLoadBatch; ++i)
                    points.push_back({{"lat", 47.0 + l * 0.01}, {"lng", 8.0 + i * 0.001}, {"time", 1500000000.0 + r * 10 + i}});
                form = {{"trackpoints", points.dump()}};
                ++lane.pointBatches;
                break;
            }
            case LoadKind::Comment:
                method = "POST";
                path = "comments/add/";
                form = {{"id", std::to_string(sharedTrip)}, {"type", "0"}, {"comment", loadMark(l, r)}};
                lane.comments.push_back(loadMark(l, r));
                break;
            case LoadKind::Upload:
                method = "POST";
                path = "upload/";
                form = {{"token", lane.token}, {"key", loadMark(l, r) + ".jpg"}};
                files = {{"file", "photo.jpg", "image/jpeg", core::Data(jpeg.begin(), jpeg.end())}};
                lane.uploads.push_back(loadMark(l, r) + ".jpg");
                lane.token.clear();  // used up
                break;
            case LoadKind::Count: break;
        }
        lane.client->start(method, path, std::move(form), std::move(files), lane.pending);
    };

    for (size_t l = 0; l < lanes.size(); ++l) startNext(l);
    int answered = 0, failed = 0;
    while (answered < kRequests) {
        ASSERT_TRUE(rltest::runUntil(
            [&] {
                for (const auto& lane : lanes)
                    if (lane.pending && lane.pending->has_value()) return true;
                return false;
            },
            60, "an answer (" + std::to_string(answered) + " so far)"));
        for (size_t l = 0; l < lanes.size(); ++l) {
            Lane& lane = lanes[l];
            if (!lane.pending || !lane.pending->has_value()) continue;
            // Copied out first, because the reset on the next line may free the optional that
            // holds it. The reset also keeps a finished lane from being counted again.
            const http::Response answer = **lane.pending;
            lane.pending.reset();
            ++answered;
            if (answer.statusCode != 200) {
                // Only the first five failures are printed, while failed goes on counting. The
                // counter sent has already moved past this request, hence the minus one.
                if (++failed <= 5) ADD_FAILURE() << "lane " << l << " request " << lane.sent - 1 << ": " << answer.statusCode << " "
                                                 << answer.bodyText();
            } else if (lane.kind == LoadKind::Token) {
                lane.token = core::stringValue(jsonOf(answer), "token");
            }
            if (lane.sent < lane.planned) startNext(l);
        }
    }
    EXPECT_EQ(failed, 0);

    auto& store = api.server().store();
    std::map<std::string, int> comments;
    for (const auto& c : store.children("comment", sharedTrip)) ++comments[core::stringValue(c.doc, "comment")];
    size_t commentsSent = 0;
    for (size_t l = 0; l < lanes.size(); ++l) {
        const Lane& lane = lanes[l];
        SCOPED_TRACE("lane " + std::to_string(l));
        std::map<std::string, int> waypoints;
        for (const auto& wp : store.children("waypoint", lane.trip)) ++waypoints[core::stringValue(wp.doc, "text")];
        // Compared before the lookups below, since operator[] adds an entry for a text that isn't
        // there.
        EXPECT_EQ(waypoints.size(), lane.waypoints.size());
        for (const auto& text : lane.waypoints) EXPECT_EQ(waypoints[text], 1) << text;
        // A lane of 156 requests sends 20 batches (requests 3, 11, up to 155), so 100 points are
        // expected.
        EXPECT_EQ(store.countTrackPoints(lane.trip), lane.pointBatches * kPointsPerLoadBatch);
        for (const auto& text : lane.comments) EXPECT_EQ(comments[text], 1) << text;
        commentsSent += lane.comments.size();
        for (const auto& key : lane.uploads) {
            auto upload = store.upload(key);
            ASSERT_TRUE(upload) << key;
            EXPECT_EQ(upload->owner, lane.user) << key;
        }
    }
    // The lanes share one trip for comments, so strays can only be seen against the sum over all
    // lanes: 19 each plus one more from lanes 0 to 7, 616 in all.
    EXPECT_EQ(comments.size(), commentsSent);
}

}  // namespace
}  // namespace standintest
