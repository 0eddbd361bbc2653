// Eight signed-in clients uploading at the same time lose nothing: every
// photo, waypoint and track point each of them sent is there afterwards.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

// Drives eight clients through one shared run loop to show that overlapping writes are all kept.
// Sign-in, trip creation and token fetching happen one after another; the photo uploads and track
// point batches are then started together without waiting for answers. Each request gets its own
// shared slot, and the run loop is pumped until all slots are filled. The waypoint posts form a
// second burst, because they name photo keys that must have been uploaded by then. Finally a
// separate client reads every trip back and compares photos and row counts with what was sent.
constexpr int kPhotosEach = 6;
constexpr int kBatchesEach = 3;
constexpr int kPointsPerBatch = 50;

using Pending = std::shared_ptr<std::optional<http::Response>>;

// What went wrong with an answer: the transport's error, else the body.
std::string why(const http::Response& r) { return r.error ? r.error->message : r.bodyText(); }

// An empty slot means the answer is still outstanding. A failed request counts as answered too, so
// callers check the status codes after waiting.
bool allAnswered(const std::vector<Pending>& pending) {
    for (const auto& p : pending)
        if (!p->has_value()) return false;
    return true;
}

TEST(StandInConcurrency, EightClientsUploadingAtOnceLoseNothing) {
    rltest::TempHome home;
    StandIn api;
    auto users = seedUsers();
    // Checked before the resize, which would otherwise pad a shorter list with blank users.
    ASSERT_GE(users.size(), 8u);
    users.resize(8);
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<uint64_t> trips;
    std::vector<std::vector<std::string>> tokens;  // one per photo: a token is good for one upload
    for (size_t u = 0; u < users.size(); ++u) {
        clients.push_back(std::make_unique<Client>(api.baseUrl()));
        ASSERT_EQ(clients[u]->signIn(users[u].name, users[u].password).statusCode, 200) << users[u].name;
        auto created = clients[u]->post("trips/create/", {{"name", "Busy day " + users[u].name}, {"time", "1500000000"}});
        trips.push_back(core::idValue(jsonOf(created), "id"));
        ASSERT_NE(trips.back(), 0u);
        tokens.emplace_back();
        // Tokens are fetched here, one blocking request at a time, so that the burst below
        // consists of uploads alone.
        for (int k = 0; k < kPhotosEach; ++k)
            tokens.back().push_back(core::stringValue(jsonOf(clients[u]->get("misc/qiniu_upload_token/")), "token"));
    }
    // Distinct bytes per client and photo, to tell them apart afterwards.
    auto photoOf = [](size_t u, int k) { return jpegBytes(64 + static_cast<int>(u), 48 + k, static_cast<uint8_t>(20 * k + u)); };
    // One key serves as upload key, file name, waypoint text and photo reference, which is how a
    // photo is matched to its waypoint when read back. Client 2, photo 3 gives "busy_2_3.jpg".
    auto keyOf = [](size_t u, int k) { return "busy_" + std::to_string(u) + "_" + std::to_string(k) + ".jpg"; };

    // All photos and track point batches of all clients at once.
    std::vector<Pending> uploads;
    for (size_t u = 0; u < clients.size(); ++u) {
        for (int k = 0; k < kPhotosEach; ++k) {
            std::string jpeg = photoOf(u, k);
            // The slot is pushed first so that back() is the one handed to this request. Growth of
            // the vector moves only the pointers, so a pending request's slot stays where it is.
            uploads.push_back(std::make_shared<std::optional<http::Response>>());
            clients[u]->start("POST", "upload/", {{"token", tokens[u][static_cast<size_t>(k)]}, {"key", keyOf(u, k)}},
                              {{"file", keyOf(u, k), "image/jpeg", core::Data(jpeg.begin(), jpeg.end())}}, uploads.back());
        }
        for (int b = 0; b < kBatchesEach; ++b) {
            // Batches start 1000 seconds apart and hold 50 points one second apart: batch 1 covers
            // 1500001000 to 1500001049. No two points of a client share a time.
            Json points = Json::array();
            for (int i = 0; i < kPointsPerBatch; ++i)
                points.push_back({{"lat", 10.0 + u}, {"lng", 20.0 + i * 0.001}, {"time", 1500000000.0 + b * 1000 + i}});
            uploads.push_back(std::make_shared<std::optional<http::Response>>());
            clients[u]->start("POST", "trips/" + std::to_string(trips[u]) + "/add_trackpoints/",
                              {{"trackpoints", points.dump()}}, {}, uploads.back());
        }
    }
    // Past this assertion every slot holds a response, which the double dereference on the next
    // line relies on.
    ASSERT_TRUE(rltest::runUntil([&] { return allAnswered(uploads); }, 60, "every upload answered"));
    for (const auto& p : uploads) ASSERT_EQ((*p)->statusCode, 200) << why(**p);

    // Then every waypoint post at once, each naming its uploaded photo.
    std::vector<Pending> posts;
    for (size_t u = 0; u < clients.size(); ++u)
        for (int k = 0; k < kPhotosEach; ++k) {
            posts.push_back(std::make_shared<std::optional<http::Response>>());
            clients[u]->start("POST", "trips/" + std::to_string(trips[u]) + "/add_waypoint/",
                              {{"time", std::to_string(1500000000 + k * 60)}, {"timezone", "UTC"}, {"text", keyOf(u, k)},
                               {"photo_qn_key", keyOf(u, k)}, {"lat", "10"}, {"lon", "20"}},
                              {}, posts.back());
        }
    ASSERT_TRUE(rltest::runUntil([&] { return allAnswered(posts); }, 60, "every waypoint answered"));
    for (const auto& p : posts) ASSERT_EQ((*p)->statusCode, 200) << why(**p);

    // This client never signs in, so the trips are read back without any uploader's session.
    Client reader(api.baseUrl());
    for (size_t u = 0; u < clients.size(); ++u) {
        SCOPED_TRACE(users[u].name);
        Json page = jsonOf(reader.get("trips/" + std::to_string(trips[u]) + "/waypoints/"));
        std::map<std::string, std::string> photoByText;
        for (const auto& day : core::arrayValue(page, "days"))
            for (const auto& wp : core::arrayValue(day, "waypoints"))
                photoByText[core::stringValue(wp, "text")] = core::stringValue(wp, "photo");
        ASSERT_EQ(photoByText.size(), static_cast<size_t>(kPhotosEach));
        for (int k = 0; k < kPhotosEach; ++k) {
            // For a missing text the index operator inserts an empty URL, which the next assertion
            // reports under its key.
            const std::string& url = photoByText[keyOf(u, k)];
            ASSERT_FALSE(url.empty()) << keyOf(u, k);
            // Drops the base URL and the slash after it, since the client's get takes a path
            // relative to the base.
            auto bytes = reader.get(url.substr(api.baseUrl().size() + 1));
            EXPECT_EQ(bytes.bodyText(), photoOf(u, k)) << keyOf(u, k);
        }
        Json rows = jsonOf(reader.get("trips/" + std::to_string(trips[u]) + "/trackpoints/"));
        // The expected total is 3 * 50 + 6 = 156: the batch points plus one row for each waypoint,
        // which was posted with a position of its own.
        EXPECT_EQ(core::arrayValue(rows, "trackpoints").size(), static_cast<size_t>(kBatchesEach * kPointsPerBatch + kPhotosEach));
    }
}

}  // namespace
}  // namespace standintest
