// One user writing comments faster than a person does is slowed: past a
// bucket of them each waits its turn (429, "Retry-After", a prompt in the
// reader's language) and changes nothing, while every other client is
// answered beside the flood; and a trip's comments come a page at a time,
// as a waypoint's replies do.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "platform/core/Strings.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Server.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace {

std::string sessionOf(const Client& client) {
    for (const auto& cookie : client.cookies()->cookies())
        if (cookie.name == "sessionid") return cookie.value;
    return {};
}

std::string headerOf(const RawClient::Answer& answer, const std::string& name) {
    const std::string lower = core::asciiLowercase(answer.head);
    const auto at = lower.find("\r\n" + core::asciiLowercase(name) + ":");
    if (at == std::string::npos) return "";
    auto value = answer.head.substr(at + name.size() + 3);
    value = value.substr(0, value.find("\r\n"));
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    return value;
}

TEST(StandInWriteBound, AClientPostingTwentyThousandCommentsIsSlowedAndTheOthersAreServedBeside) {
    rltest::TempHome home;
    standin::ServerOptions options;
    StandIn api(options);
    auto& store = api.server().store();
    const auto trips = store.withField("trip", "name", "California coast, Highway 1");
    ASSERT_EQ(trips.size(), 1u);
    const standin::Item trip = trips.front();
    Client spammer(api.baseUrl());
    ASSERT_EQ(spammer.signIn(demoUser().name, demoUser().password).statusCode, 200);
    ASSERT_NE(trip.owner, demoUser().id);
    const std::string session = sessionOf(spammer);
    const int commentsBefore = store.countChildren("comment", trip.id);
    const int notesBefore = store.countOwned("notification", trip.owner);

    // The flood: 20,000 comments, a hundred at a time on each connection.
    constexpr int kComments = 20000, kPerConnection = 100;
    std::atomic<bool> flooding{true};
    int accepted = 0, slowed = 0, other = 0;
    RawClient::Answer firstSlowed;
    const auto started = std::chrono::steady_clock::now();
    std::thread flood([&] {
        for (int sent = 0; sent < kComments; sent += kPerConnection) {
            RawClient raw(api.server().port());
            std::string batch;
            for (int i = 0; i < kPerConnection; ++i) {
                const std::string body = "id=" + std::to_string(trip.id) + "&type=0&comment=flood" + std::to_string(sent + i);
                batch += "POST /comments/add/ HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: sessionid=" + session +
                         "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body;
            }
            if (!raw.send(batch)) break;
            for (int i = 0; i < kPerConnection; ++i) {
                auto answer = raw.readAnswer(60);
                if (answer.status == 200) {
                    ++accepted;
                } else if (answer.status == 429) {
                    if (slowed++ == 0) firstSlowed = answer;
                } else {
                    ++other;
                }
            }
        }
        flooding = false;
    });

    // Meanwhile another user reads and writes, and a reader who signed in
    // nowhere reads: each is answered while the flood still goes on.
    Client mika(api.baseUrl());
    const auto users = seedUsers();
    const auto another = std::find_if(users.begin(), users.end(),
                                      [&](const SeedUser& u) { return u.id != demoUser().id && u.id != trip.owner; });
    ASSERT_NE(another, users.end());
    ASSERT_EQ(mika.signIn(another->name, another->password).statusCode, 200);
    Client reader(api.baseUrl());
    int served = 0, servedDuringFlood = 0;
    for (int i = 0; i < 20; ++i) {
        const int statuses[] = {
            reader.get("trips/hot/?start=0&count=3").statusCode,
            reader.get("trips/" + std::to_string(trip.id) + "/comments/?count=20").statusCode,
            mika.post("comments/add/", {{"id", std::to_string(trip.id)}, {"type", "0"}, {"comment", "Beside it " + std::to_string(i)}})
                .statusCode,
        };
        const bool stillFlooding = flooding;
        for (int status : statuses) {
            EXPECT_EQ(status, 200);
            served += status == 200;
            servedDuringFlood += status == 200 && stillFlooding;
        }
    }
    flood.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    EXPECT_EQ(other, 0) << "every comment is taken or slowed";
    EXPECT_EQ(accepted + slowed, kComments);
    // The bucket, then one a second: however slow the machine, far from 20,000.
    EXPECT_GE(accepted, static_cast<int>(options.textBurst));
    EXPECT_LE(accepted, static_cast<int>(options.textBurst + std::ceil(seconds * options.textsPerSecond)) + 1);
    EXPECT_EQ(headerOf(firstSlowed, "Retry-After"), "1");
    EXPECT_EQ(core::intValue(jsonOf(firstSlowed.body), "error_code"), 42901);
    EXPECT_EQ(core::stringValue(jsonOf(firstSlowed.body), "prompt"),
              "You are writing too fast. Wait 1 second, then send it again.");
    // A slowed comment changes nothing: neither the thread nor the owner's inbox.
    EXPECT_EQ(store.countChildren("comment", trip.id), commentsBefore + accepted + 20);
    EXPECT_EQ(store.countOwned("notification", trip.owner), notesBefore + accepted + 20);
    EXPECT_EQ(served, 60);
    EXPECT_GT(servedDuringFlood, 0) << "the others were answered beside the flood, not after it";

    // The prompt in Chinese, for a reader who prefers it.
    RawClient raw(api.server().port());
    const std::string body = "id=" + std::to_string(trip.id) + "&type=0&comment=once+more";
    ASSERT_TRUE(raw.send("POST /comments/add/ HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Language: zh-CN\r\nCookie: sessionid=" +
                         session + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body));
    const auto chinese = raw.readAnswer();
    if (chinese.status == 429) {  // a second may have passed, and a comment gone through
        const std::string wait = headerOf(chinese, "Retry-After");
        EXPECT_EQ(core::stringValue(jsonOf(chinese.body), "prompt"), "你写得太快了，请 " + wait + " 秒后再发。");
    } else {
        EXPECT_EQ(chinese.status, 200);
    }
}

// Messages are bounded the same way; a bound of 0 a second bounds nothing.
TEST(StandInWriteBound, MessagesShareTheBoundAndNoRateMeansNoBound) {
    rltest::TempHome home;
    for (const double rate : {0.001, 0.0}) {
        SCOPED_TRACE(rate);
        standin::ServerOptions options;
        options.textBurst = 3;
        options.textsPerSecond = rate;
        StandIn api(options);
        Client demo(api.baseUrl());
        ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
        const std::string to = std::to_string(seedUsers().at(1).id);
        std::vector<int> statuses;
        for (int i = 0; i < 5; ++i)
            statuses.push_back(demo.post("message/" + to + "/send/", {{"content", "Hello " + std::to_string(i)}}).statusCode);
        if (rate > 0) {
            EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429, 429}));
        } else {
            EXPECT_EQ(statuses, (std::vector<int>(5, 200)));
        }
    }
}

// A trip's comments come as a waypoint's replies do: a page of at most a
// thousand from "start", oldest first, whatever "count" asks, with the count
// of them all; pages put together are the thread, once each.
TEST(StandInWriteBound, ATripsCommentsComeAPageAtATime) {
    rltest::TempHome home;
    StandIn api;
    auto& store = api.server().store();
    const auto trips = store.withField("trip", "name", "California coast, Highway 1");
    ASSERT_EQ(trips.size(), 1u);
    const uint64_t trip = trips.front().id;
    store.transaction([&] {
        for (int i = 0; i < 1500; ++i)
            store.insert("comment", trip, 2, 1500000000.0 + i,
                         {{"target_type", 0}, {"comment", "c" + std::to_string(i)}, {"date_added", 1500000000.0 + i}});
    });
    const int total = store.countChildren("comment", trip);
    Client reader(api.baseUrl());
    const std::string path = "trips/" + std::to_string(trip) + "/comments/";
    struct Case {
        std::string query;
        size_t size;
        size_t from;
    };
    const Case cases[] = {
        {"?count=2147483647", 1000, 0},
        {"", 1000, 0},
        {"?count=20", 20, 0},
        {"?start=1000&count=2147483647", static_cast<size_t>(total - 1000), 1000},
        {"?start=" + std::to_string(total) + "&count=50", 0, static_cast<size_t>(total)},
    };
    const auto all = store.children("comment", trip);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const Json answer = jsonOf(reader.get(path + c.query));
        EXPECT_EQ(core::intValue(answer, "comment_count"), total);
        const auto list = core::arrayValue(answer, "comments");
        ASSERT_EQ(list.size(), c.size);
        for (size_t i = 0; i < list.size(); ++i)
            ASSERT_EQ(core::idValue(list[i], "id"), all[c.from + i].id) << i;
    }
}

}  // namespace
}  // namespace standintest
