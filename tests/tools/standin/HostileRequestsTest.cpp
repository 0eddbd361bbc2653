// Requests an attacker on the same machine would send: each is refused with
// a 4xx answer (never a crash, a 500 or a long hold), stores nothing, and
// leaves the server answering everybody else.
#include <cstdio>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Files.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace {

// A depth of 3 gives "[[[]]]". The brackets balance, so the text is valid JSON and a refusal can
// only be about its depth, not its syntax.
std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Both callers sign in first and use the trip as the target of their writes, so the demo account
// must have a resumable trip.
uint64_t resumableTripOf(Client& demo) { return core::idValue(jsonOf(demo.get("accounts/trips/resumable/")), "trip_id"); }

// The counts are read straight from the store before and after the requests, so a request that was
// answered 400 but still wrote a waypoint or a track point would be noticed.
TEST(StandInHostile, JsonNestedTooDeepIsRefusedAndNeverStored) {
    rltest::TempHome home;
    StandIn api;
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    const uint64_t trip = resumableTripOf(demo);
    ASSERT_NE(trip, 0u);
    auto& store = api.server().store();
    const int waypoints = store.countChildren("waypoint", trip);
    const int points = store.countTrackPoints(trip);
    const std::string path = "trips/" + std::to_string(trip);

    struct Case {
        const char* what;
        std::string path;
        Pairs form;
    };
    // An object, so that the old reader took it and printed it when storing.
    const std::vector<Case> cases = {
        {"waypoint exif, 100,000 levels", path + "/add_waypoint/",
         {{"time", "1500000000"}, {"text", "deep"}, {"exif", "{\"a\":" + nestedArrays(100000) + "}"}}},
        {"waypoint exif, 50,000 levels", path + "/add_waypoint/",
         {{"time", "1500000000"}, {"text", "deep"}, {"exif", "{\"a\":" + nestedArrays(50000) + "}"}}},
        {"track points", path + "/add_trackpoints/", {{"trackpoints", "[" + nestedArrays(100000) + "]"}}},
        {"invitations", "accounts/recommended_friends/sina/invites/", {{"openids", nestedArrays(100000)}}},
    };
    // The same status and error code are expected whichever field holds the deep text: an EXIF
    // object, a track point list or a list of invited ids.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto answer = demo.post(c.path, c.form);
        EXPECT_EQ(answer.statusCode, 400) << answer.bodyText();
        EXPECT_EQ(core::intValue(jsonOf(answer), "error_code"), 40000) << answer.bodyText();
    }
    EXPECT_EQ(store.countChildren("waypoint", trip), waypoints);
    EXPECT_EQ(store.countTrackPoints(trip), points);
    // An ordinary EXIF dictionary still goes in.
    auto fine = demo.post(path + "/add_waypoint/",
                          {{"time", "1500000000"}, {"text", "fine"}, {"exif", "{\"{TIFF}\":{\"Model\":\"X\"}}"}});
    EXPECT_EQ(fine.statusCode, 200) << fine.bodyText();
    // Exactly one more than at the start. This also shows that the count does move when a waypoint
    // is stored, so the unchanged counts above mean something.
    EXPECT_EQ(store.countChildren("waypoint", trip), waypoints + 1);
}

TEST(StandInHostile, TextThatIsNotUtf8IsRefusedNeverA500) {
    rltest::TempHome home;
    StandIn api;
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    const std::string trip = std::to_string(resumableTripOf(demo));
    // The byte c3 opens a two-byte UTF-8 sequence, but a space follows it instead of a
    // continuation byte. The bytes ff and fe occur nowhere in UTF-8.
    const std::string bad = "caf\xc3 \xff\xfe";
    struct Case {
        const char* what;
        std::string path;
        Pairs form;
    };
    // The last case puts the bad bytes in a field's name while its values are valid, so checking
    // the values alone would not be enough.
    const std::vector<Case> cases = {
        {"a comment", "comments/add/", {{"id", trip}, {"type", "0"}, {"comment", bad}}},
        {"a new trip's name", "trips/create/", {{"name", bad}, {"time", "1500000000"}}},
        {"a trip's new name", "trips/update/", {{"id", trip}, {"name", bad}}},
        {"a waypoint's text", "trips/" + trip + "/add_waypoint/", {{"time", "1500000000"}, {"text", bad}}},
        {"a message", "message/2/send/", {{"content", bad}}},
        {"a field's name", "trips/update/", {{"id", trip}, {bad, "x"}}},
    };
    // The comment count, the trip's name and the number of trips owned are noted before the loop,
    // because the comment, rename and create cases would each change one of them if they were
    // stored.
    auto& store = api.server().store();
    const int comments = store.countChildren("comment", std::stoull(trip));
    const std::string name = core::stringValue(store.item("trip", std::stoull(trip))->doc, "name");
    const int trips = store.countOwned("trip", demoUser().id);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto answer = demo.post(c.path, c.form);
        EXPECT_EQ(answer.statusCode, 400) << answer.bodyText();
        EXPECT_EQ(core::intValue(jsonOf(answer), "error_code"), 40000) << answer.bodyText();
    }
    EXPECT_EQ(store.countChildren("comment", std::stoull(trip)), comments);
    EXPECT_EQ(core::stringValue(store.item("trip", std::stoull(trip))->doc, "name"), name);
    EXPECT_EQ(store.countOwned("trip", demoUser().id), trips);
    // The é takes two bytes and the cup three, both well formed. Only malformed bytes are refused,
    // not text outside ASCII.
    EXPECT_EQ(demo.post("comments/add/", {{"id", trip}, {"type", "0"}, {"comment", "café ☕"}}).statusCode, 200);
}

// Servers with a long read time-out: whatever is answered here is answered
// while the client still holds back its body, not when the server gives up.
standin::ServerOptions patientOptions(size_t maxBody = 256 * 1024) {
    // Both callers keep the default limit of 256 * 1024 = 262,144 bytes, and the sizes in their
    // cases are chosen around it. Changing the default means checking those sizes again.
    standin::ServerOptions options;
    options.maxBodyBytes = maxBody;
    options.readTimeoutMs = 60000;
    return options;
}

// A body in chunks of 8 KB, with no length given.
std::string inChunks(const std::string& body) {
    std::string out;
    // A body of 10,000 bytes becomes a piece of 8,192 and one of 1,808, announced as "2000" and
    // "710". An empty body skips the loop and sends only the closing chunk.
    for (size_t at = 0; at < body.size(); at += 8192) {
        const std::string piece = body.substr(at, 8192);
        char size[16];
        // Chunk sizes are written in hexadecimal. The largest, 8,192, takes four digits, so the
        // buffer has room to spare.
        std::snprintf(size, sizeof size, "%zx", piece.size());
        out += std::string(size) + "\r\n" + piece + "\r\n";
    }
    // The chunk of size 0 and the blank line after it end the body. Without them the server would
    // go on waiting for more.
    return out + "0\r\n\r\n";
}

// The path comes without its leading slash, and each header line must bring its own line end,
// since the last one added here is the blank line that closes the headers. No length is worked
// out: the caller gives the framing and appends any body.
std::string rawPost(const std::string& path, const std::string& headers) {
    return "POST /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

// As no body is ever sent, an answer can only come from a decision made on the headers. A server
// that waited for the body first would sit out the 60-second time-out.
TEST(StandInHostile, BodiesTooLargeOrBadlyFramedAreRefusedAtTheHeaders) {
    rltest::TempHome home;
    StandIn api(patientOptions());
    struct Case {
        const char* what;
        std::string head;  // sent alone: no body follows
        int status;
    };
    // A hundred lines of a little over 1,000 bytes come to about 101 KB. That is below the 256 KB
    // allowed for bodies, so the 431 has to come from a separate limit on headers.
    std::string manyHeaders;
    for (int i = 0; i < 100; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'f') + "\r\n";
    // A body announced as too large gets 413, and framing that is contradictory or unreadable gets
    // 400. The second case stands one byte past the limit, at 262,145. The last one asks for leave
    // to send its body and must get the refusal, not a 100.
    const std::vector<Case> cases = {
        {"a length of a terabyte", rawPost("upload/", "Content-Length: 1000000000000\r\n"), 413},
        {"a length just above the limit", rawPost("upload/", "Content-Length: " + std::to_string(256 * 1024 + 1) + "\r\n"), 413},
        {"a length that is no whole number", rawPost("upload/", "Content-Length: 1e12\r\n"), 400},
        {"two lengths", rawPost("upload/", "Content-Length: 5\r\nContent-Length: 6\r\n"), 400},
        {"a length and chunks", rawPost("upload/", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n"), 400},
        {"an encoding other than chunks", rawPost("upload/", "Transfer-Encoding: gzip\r\n"), 400},
        {"headers above their limit", "GET /trips/hot/ HTTP/1.1\r\nHost: 127.0.0.1\r\n" + manyHeaders + "\r\n", 431},
        {"a request too large to ask for", rawPost("upload/", "Content-Length: 1000000000\r\nExpect: 100-continue\r\n"), 413},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own connection, so nothing left over from a refused request can be
        // taken for the start of the next.
        RawClient raw(api.server().port());
        ASSERT_TRUE(raw.connected());
        raw.send(c.head);
        auto answer = raw.readAnswer();
        EXPECT_EQ(answer.status, c.status) << answer.head;
        // Refusals made before any route is reached must still carry a JSON object, as the routes'
        // own errors do.
        EXPECT_TRUE(jsonOf(answer.body).is_object()) << answer.body;
    }
    Client client(api.baseUrl());
    EXPECT_EQ(client.get("trips/hot/").statusCode, 200);
}

// Two limits are at work here: the number of parts, and the bytes that arrive, with part headers
// and boundaries included. The cases go past one or the other while the parts' content stays empty
// or tiny.
TEST(StandInHostile, MultipartPartsCountTowardTheLimitsNotOnlyTheirContent) {
    rltest::TempHome home;
    StandIn api(patientOptions());
    const std::string boundary = "b0undary";
    const std::string type = "Content-Type: multipart/form-data; boundary=" + boundary + "\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    // Under the byte limit, but thousands of (empty) parts.
    const std::string manyParts = multipartBody(boundary, {{"token", "x"}}, 3000);
    // This guards the case itself: if the body outgrew the byte limit, the 413 would come from its
    // size and the number of parts would go untested.
    ASSERT_LT(manyParts.size(), 256u * 1024);
    // Empty parts in chunks with no length given: only what arrives counts.
    const std::string flood = multipartBody(boundary, {{"token", "x"}}, 100000);
    const std::string chunked = inChunks(flood);
    // Two hundred parts whose names (headers, not content) pass the limit together.
    Pairs named;
    // 200 names of 2,000 characters make over 400,000 bytes against a limit of 262,144, though
    // every value is empty. The number at the end keeps the names distinct.
    for (int i = 0; i < 200; ++i) named.emplace_back(std::string(2000, 'n') + std::to_string(i), "");
    const std::string namedParts = inChunks(multipartBody(boundary, named));
    const std::string plain = inChunks(std::string(1024 * 1024, 'x'));
    // The last case uses the same route, content type and token as the multipart cases above it,
    // but with few parts. Its 401 shows that those were stopped by their size or number and not by
    // their form.
    const std::vector<Case> cases = {
        {"3,000 parts", rawPost("upload/", type + "Content-Length: " + std::to_string(manyParts.size()) + "\r\n") + manyParts, 413},
        {"6 MB of parts in chunks", rawPost("upload/", type + "Transfer-Encoding: chunked\r\n") + chunked, 413},
        {"400 KB of part names in chunks", rawPost("upload/", type + "Transfer-Encoding: chunked\r\n") + namedParts, 413},
        {"1 MB of form in chunks",
         rawPost("trips/create/", "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n") + plain, 413},
        {"a few parts", rawPost("upload/", type + "Content-Length: " + std::to_string(multipartBody(boundary, {{"token", "x"}}, 10).size()) + "\r\n") +
                            multipartBody(boundary, {{"token", "x"}}, 10),
         401},  // read whole and answered by the route: no such token
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient raw(api.server().port());
        ASSERT_TRUE(raw.connected());
        raw.send(c.request);  // the server may stop reading early: what it answers is what counts
        auto answer = raw.readAnswer();
        EXPECT_EQ(answer.status, c.status) << answer.head << answer.body;
    }
    Client client(api.baseUrl());
    EXPECT_EQ(client.get("trips/hot/").statusCode, 200);
}

TEST(StandInHostile, HeadersOrBodiesThatStopComingAreAnswered408) {
    rltest::TempHome home;
    standin::ServerOptions options;
    // Short, because each case has to wait this time-out out before its answer comes.
    options.readTimeoutMs = 100;
    StandIn api(options);
    struct Case {
        const char* what;
        std::string sent;
    };
    // The first request breaks off inside a header line, before the blank line. The second
    // announces 30 bytes and sends 15, so the server is left waiting once in the headers and once
    // in the body.
    const std::vector<Case> cases = {
        {"half the headers", "GET /trips/hot/ HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: "},
        {"a third of the body", rawPost("trips/create/", "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 30\r\n") +
                                     "name=slow&time="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient raw(api.server().port());
        ASSERT_TRUE(raw.send(c.sent));
        // The client keeps the connection open and sends nothing more, so the answer has to be
        // prompted by the server's own clock.
        auto answer = raw.readAnswer();
        EXPECT_EQ(answer.status, 408) << answer.head;
        EXPECT_EQ(core::intValue(jsonOf(answer.body), "error_code"), 40800) << answer.body;
    }
}

TEST(StandInHostile, TheHostHeaderNeverMakesTheAddressesOfAnswers) {
    rltest::TempHome home;
    StandIn api;
    for (const std::string path : {"splash_screen/", "users/1/"}) {
        SCOPED_TRACE(path);
        RawClient raw(api.server().port());
        raw.send("GET /" + path + " HTTP/1.1\r\nHost: attacker.example:80\r\nConnection: close\r\n\r\n");
        auto answer = raw.readAnswer();
        ASSERT_EQ(answer.status, 200) << answer.head;
        // Both checks are needed. An answer without any address would pass this one, and the next
        // shows that media addresses are there and start with the server's own base.
        EXPECT_EQ(answer.body.find("attacker.example"), std::string::npos) << answer.body;
        EXPECT_NE(answer.body.find(api.baseUrl() + "/media/"), std::string::npos) << answer.body;
    }
}

TEST(StandInHostile, WhatAKilledUploadLeftIsRemovedAtStart) {
    rltest::TempHome home;
    StandIn api;
    const auto media = api.dataDir() / "media";
    const auto incoming = api.dataDir() / "incoming";
    std::string kept;
    // Directory order is not defined and any stored file will do, so the last one seen is kept.
    // The check after the loop stops the test if the folder was empty.
    for (const auto& entry : std::filesystem::directory_iterator(media)) kept = entry.path().filename();
    ASSERT_FALSE(kept.empty());
    // As a kill mid-write leaves them: an atomic write's temporary file, and an upload not yet given its key.
    const std::vector<std::filesystem::path> leftovers = {media / (kept + ".tmp-999999-3"), incoming / "photo_d_1.jpg.7"};
    for (const auto& file : leftovers) ASSERT_TRUE(core::writeAtomically(file, std::string("half a photo")).ok());
    // The leftovers are written while the server runs, so only the new start can clear them. One
    // lies among the real media and begins with a real file's name, so the clean-up must tell the
    // two apart.
    api.restart();
    for (const auto& file : leftovers) EXPECT_FALSE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(std::filesystem::exists(media / kept));
    Client client(api.baseUrl());
    // The kept file must still be served and not merely exist. The client is made after the
    // restart, so it uses the address the server has now.
    EXPECT_EQ(client.get("media/" + kept).statusCode, 200);
}

}  // namespace
}  // namespace standintest
