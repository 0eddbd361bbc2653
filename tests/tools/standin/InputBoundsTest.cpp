// Fields read under bounds that fit what the app sends: a JSON list of a
// million elements is refused without the stand-in building it (its memory
// peaks no higher than for a plain text of the same size), and texts longer
// than the app lets its users write are refused with a prompt the app shows,
// storing nothing; many huge bodies at once cost bounded memory, and so do
// many answers of a large file at once.
#include <malloc.h>

#include <fstream>
#include <iostream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Service.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace {

// The peaks below are glibc's heap at work. AddressSanitizer's allocator
// takes its place: it refuses mallopt and holds freed blocks back (its
// quarantine), so there a peak tells nothing of what a request cost and
// only the answers are checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeaksMeasurable = false;
#else
constexpr bool kPeaksMeasurable = true;
#endif

// The process's peak memory (the stand-in runs in it): reset to what it
// uses now, and read in KiB.
bool resetPeakMemory() {
    malloc_trim(0);  // what was freed leaves the peak too
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return static_cast<bool>(out.flush());
}

long peakMemoryKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

std::string sessionOf(const Client& client) {
    for (const auto& cookie : client.cookies()->cookies())
        if (cookie.name == "sessionid") return cookie.value;
    return {};
}

// A form of one field, and the answer.
RawClient::Answer postRaw(StandIn& api, const std::string& session, const std::string& path, const std::string& field,
                          const std::string& value) {
    RawClient raw(api.server().port());
    const std::string body = multipartBody("b0undary", {{field, value}});
    raw.send("POST /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: sessionid=" + session +
             "\r\nContent-Type: multipart/form-data; boundary=b0undary\r\nContent-Length: " +
             std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    return raw.readAnswer(60);
}

std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(StandInInputBounds, AListOfAMillionElementsIsRefusedWithoutBeingBuilt) {
    // One heap for the stand-in's threads (made after this), so that what a
    // request frees the next one reuses: a peak above the baseline is what
    // the list itself cost.
    if (kPeaksMeasurable) {
        ASSERT_EQ(mallopt(M_ARENA_MAX, 1), 1);
    }
    rltest::TempHome home;
    StandIn api;
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    const std::string session = sessionOf(demo);
    const uint64_t trip = core::idValue(jsonOf(demo.get("accounts/trips/resumable/")), "trip_id");
    ASSERT_NE(trip, 0u);
    const std::string tripPath = "trips/" + std::to_string(trip);
    // "[{},{},...]": a million empty objects, each a node of the tree the old reader built.
    constexpr size_t kElements = 1000000;
    const std::string list = "[" + repeated("{},", kElements - 1) + "{}]";
    // A text of the same size that is no list: what the request costs anyway.
    const std::string plain(list.size(), 'x');
    struct Case {
        const char* what;
        std::string path, field;
    };
    const std::vector<Case> cases = {
        {"notifications read at once", "accounts/read_notification/", "ids"},
        {"users followed at once", "accounts/followings/", "user_ids"},
        {"users unfollowed at once", "accounts/followings/delete/", "user_ids"},
        {"friends invited", "accounts/recommended_friends/sina/invites/", "openids"},
        {"track points", tripPath + "/add_trackpoints/", "trackpoints"},
    };
    auto& store = api.server().store();
    const int points = store.countTrackPoints(trip);
    ASSERT_TRUE(resetPeakMemory());
    ASSERT_GT(peakMemoryKiB(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(resetPeakMemory());
        auto baseline = postRaw(api, session, c.path, c.field, plain);
        EXPECT_EQ(baseline.status, 400) << baseline.body;
        const long baselinePeak = peakMemoryKiB();
        ASSERT_TRUE(resetPeakMemory());
        auto answer = postRaw(api, session, c.path, c.field, list);
        EXPECT_EQ(answer.status, 400) << answer.body;
        EXPECT_NE(core::stringValue(jsonOf(answer.body), "prompt").find("1000"), std::string::npos) << answer.body;
        // A tree of a million nodes takes some 100 MiB; the request's own copies a few times 3 MiB.
        if (kPeaksMeasurable) {
            EXPECT_LT(peakMemoryKiB() - baselinePeak, 32 * 1024) << "the list was built";
        }
        // The stand-in answers the others at once.
        EXPECT_EQ(demo.get("trips/hot/?start=0&count=3").statusCode, 200);
    }
    EXPECT_EQ(store.countTrackPoints(trip), points);
    // As many ids as the bound are taken.
    std::string ids = "[";
    for (int i = 0; i < 1000; ++i) ids += (i ? "," : "") + std::to_string(i + 1);
    EXPECT_EQ(demo.post("accounts/read_notification/", {{"ids", ids + "]"}}).statusCode, 200);
    EXPECT_EQ(demo.post("accounts/read_notification/", {{"ids", ids + ",1001]"}}).statusCode, 400);
    // A waypoint's EXIF dictionary is bounded the same way.
    auto exif = demo.post(tripPath + "/add_waypoint/",
                          {{"time", "1500000000"}, {"exif", "{\"a\":[" + repeated("0,", 100000) + "0]}"}});
    EXPECT_EQ(exif.statusCode, 400) << exif.bodyText();
}

TEST(StandInInputBounds, TextsLongerThanTheAppLetsUsersWriteAreRefused) {
    rltest::TempHome home;
    StandIn api;
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    const std::string trip = std::to_string(core::idValue(jsonOf(demo.get("accounts/trips/resumable/")), "trip_id"));
    auto& store = api.server().store();
    // Counted in UTF-16 units, as the app counts: "漫" is one (three bytes), "😀" two.
    const std::string cjk500 = repeated("漫", 500), emoji250 = repeated("😀", 250);
    struct Case {
        const char* what;
        std::string path;
        Pairs fits, tooLong;
        std::function<int()> stored;
    };
    const std::vector<Case> cases = {
        {"a comment",
         "comments/add/",
         {{"id", trip}, {"type", "0"}, {"comment", cjk500}},
         {{"id", trip}, {"type", "0"}, {"comment", cjk500 + "x"}},
         [&] { return store.countChildren("comment", std::stoull(trip)); }},
        {"a message",
         "message/2/send/",
         {{"content", emoji250}},
         {{"content", emoji250 + "x"}},
         [&] { return store.countChildren("message", uint64_t{1} << 32 | 2); }},
        {"a tip",
         "tips/add/",
         {{"content", cjk500}, {"rating", "4"}},
         {{"content", cjk500 + "x"}, {"rating", "4"}},
         [&] { return store.countOwned("tip", 1); }},
        {"a waypoint's text",
         "trips/" + trip + "/add_waypoint/",
         {{"time", "1500000000"}, {"text", cjk500}},
         {{"time", "1500000000"}, {"text", emoji250 + "x"}},
         [&] { return store.countChildren("waypoint", std::stoull(trip)); }},
        {"a trip's name",
         "trips/create/",
         {{"time", "1500000000"}, {"name", repeated("n", 50)}},
         {{"time", "1500000000"}, {"name", repeated("n", 51)}},
         [&] { return store.countOwned("trip", 1); }},
        {"a place's name",
         "place/pois/",
         {{"name", repeated("p", 100)}, {"latitude", "47.37"}, {"longitude", "8.54"}},
         {{"name", repeated("p", 101)}, {"latitude", "47.37"}, {"longitude", "8.54"}},
         [&] { return store.countOwned("place", 1); }},
        {"a place's address",
         "place/pois/",
         {{"name", "Kiosk"}, {"address", repeated("a", 200)}, {"latitude", "47.37"}, {"longitude", "8.54"}},
         {{"name", "Kiosk"}, {"address", repeated("a", 201)}, {"latitude", "47.37"}, {"longitude", "8.54"}},
         [&] { return store.countOwned("place", 1); }},
        {"a flight number",
         "trips/" + trip + "/flights/",
         {{"flight", "LX318"}},
         {{"flight", repeated("L", 101)}},
         [&] { return store.countChildren("flight", std::stoull(trip)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = c.stored();
        auto refused = demo.post(c.path, c.tooLong);
        EXPECT_EQ(refused.statusCode, 400) << refused.bodyText().substr(0, 200);
        EXPECT_EQ(core::intValue(jsonOf(refused), "error_code"), 40013) << refused.bodyText().substr(0, 200);
        EXPECT_NE(core::stringValue(jsonOf(refused), "prompt").find("at most"), std::string::npos);
        EXPECT_EQ(c.stored(), before) << "a refused text was kept";
        auto taken = demo.post(c.path, c.fits);
        EXPECT_EQ(taken.statusCode, 200) << taken.bodyText().substr(0, 200);
        EXPECT_EQ(c.stored(), before + 1);
    }
    // The prompt is in the reader's language.
    RawClient raw(api.server().port());
    const std::string body = "comment=" + repeated("x", 501) + "&id=" + trip + "&type=0";
    raw.send("POST /comments/add/ HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Language: zh-CN\r\nCookie: sessionid=" +
             sessionOf(demo) + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
             std::to_string(body.size()) + "\r\n\r\n" + body);
    auto answer = raw.readAnswer();
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(core::stringValue(jsonOf(answer.body), "prompt"), "评论最多 500 个字。");
}

TEST(StandInInputBounds, ManyHugeBodiesAtOnceCostBoundedMemory) {
    if (kPeaksMeasurable) {
        ASSERT_EQ(mallopt(M_ARENA_MAX, 1), 1);  // as above: a peak is what the requests cost
    }
    rltest::TempHome home;
    StandIn api;
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    const std::string session = sessionOf(demo);
    const std::string trip = std::to_string(core::idValue(jsonOf(demo.get("accounts/trips/resumable/")), "trip_id"));
    // Just under the largest body taken (24 MiB), so only what is inside refuses it.
    const std::string huge(23 * 1024 * 1024, 'x');
    const std::string boundary = "b0undary";
    struct Case {
        const char* what;
        std::string path, contentType, body;
    };
    const std::vector<Case> cases = {
        {"a URL-encoded field", "comments/add/", "application/x-www-form-urlencoded",
         "id=" + trip + "&type=0&comment=" + huge},
        {"a multipart field", "comments/add/", "multipart/form-data; boundary=" + boundary,
         multipartBody(boundary, {{"id", trip}, {"type", "0"}, {"comment", huge}})},
        {"a multipart file", "accounts/upload_avatar/", "multipart/form-data; boundary=" + boundary,
         "--" + boundary + "\r\nContent-Disposition: form-data; name=\"avatar\"; filename=\"a.jpg\"\r\n" +
             "Content-Type: image/jpeg\r\n\r\n" + huge + "\r\n--" + boundary + "--\r\n"},
    };
    constexpr int kAtOnce = 32;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string head = "POST /" + c.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: sessionid=" + session +
                                 "\r\nContent-Type: " + c.contentType +
                                 "\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n\r\n";
        ASSERT_TRUE(resetPeakMemory());
        const long baseline = peakMemoryKiB();
        std::vector<int> statuses(kAtOnce, -1);
        std::vector<std::thread> senders;
        for (int i = 0; i < kAtOnce; ++i)
            senders.emplace_back([&, i] {
                RawClient raw(api.server().port(), "127.0.1." + std::to_string(2 + i));
                // A refused body may end the connection before it is all sent.
                raw.send(head);
                raw.send(c.body);
                statuses[static_cast<size_t>(i)] = raw.readAnswer(60).status;
            });
        for (auto& t : senders) t.join();
        // Refused by its field's bound, the bodies' budget, the slow share or the photo's check; or
        // cut off while it was still sending.
        for (int status : statuses)
            EXPECT_TRUE(status == 0 || status == 400 || status == 408 || status == 413 || status == 503) << status;
        std::cout << c.what << ": " << (peakMemoryKiB() - baseline) / 1024 << " MiB\n";
        if (kPeaksMeasurable) {
            EXPECT_LT(peakMemoryKiB() - baseline, 400 * 1024) << "the bodies were held whole";
        }
        EXPECT_EQ(demo.get("trips/hot/?start=0&count=3").statusCode, 200);
    }
    // A body within every bound is still taken.
    EXPECT_EQ(demo.post("comments/add/", {{"id", trip}, {"type", "0"}, {"comment", "Still taken"}}).statusCode, 200);
}

// A file is answered from the disk, a range from its slice: 320 requests of
// one byte of a 20 MB photo at once, from four addresses, hold no copy of it.
TEST(StandInInputBounds, ManyRangesOfALargeFileAtOnceCostBoundedMemory) {
    if (kPeaksMeasurable) {
        ASSERT_EQ(mallopt(M_ARENA_MAX, 1), 1);  // as above: a peak is what the requests cost
    }
    rltest::TempHome home;
    StandIn api;
    const std::string key = "large_photo.jpg";
    {
        std::string photo(20 * 1000 * 1000, 'p');
        for (size_t i = 0; i < photo.size(); i += 4096) photo[i] = static_cast<char>('a' + i / 4096 % 26);
        ASSERT_EQ(api.server().service().storeUpload(key, photo, "image/jpeg", 1, standin::KeyUse::NewOnly),
                  standin::Service::Stored::Yes);
    }
    constexpr int kAtOnce = 320;
    for (int wave = 0; wave < 3; ++wave) {
        SCOPED_TRACE("wave " + std::to_string(wave));
        ASSERT_TRUE(resetPeakMemory());
        const long baseline = peakMemoryKiB();
        std::vector<std::unique_ptr<RawClient>> readers;
        for (int i = 0; i < kAtOnce; ++i) {
            readers.push_back(std::make_unique<RawClient>(api.server().port(), "127.0.2." + std::to_string(2 + i % 4)));
            const size_t at = static_cast<size_t>(i) * 4096 * 15;  // a byte that tells the place
            ASSERT_TRUE(readers.back()->send("GET /media/" + key + " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=" +
                                             std::to_string(at) + "-" + std::to_string(at) +
                                             "\r\nConnection: close\r\n\r\n"));
        }
        for (int i = 0; i < kAtOnce; ++i) {
            const auto answer = readers[static_cast<size_t>(i)]->readAnswer(60);
            ASSERT_EQ(answer.status, 206) << answer.head;
            const size_t at = static_cast<size_t>(i) * 4096 * 15;
            EXPECT_EQ(answer.body, std::string(1, static_cast<char>('a' + at / 4096 % 26)));
        }
        std::cout << "320 ranges: " << (peakMemoryKiB() - baseline) / 1024 << " MiB\n";
        if (kPeaksMeasurable) {
            EXPECT_LT(peakMemoryKiB() - baseline, 300 * 1000 * 1000 / 1024) << "the file was held whole";
        }
    }
    // The file whole is still the file.
    RawClient whole(api.server().port());
    ASSERT_TRUE(whole.send("GET /media/" + key + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    const auto answer = whole.readAnswer(60);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body.size(), 20u * 1000 * 1000);
}

}  // namespace
}  // namespace standintest
