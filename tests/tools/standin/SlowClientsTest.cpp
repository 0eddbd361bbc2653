// Clients that send slowly, or nothing at all, never take the workers from
// everybody else: a connection waits for its request's headers without a
// worker, a request must arrive whole within its time however steadily it
// drips, requests still arriving after a while share a quarter of the
// workers (the others are answered 408 at once), so do answers whose
// clients read them slowly, a slow body or answer that stops moving ends, and
// each address, loopback ones too, is a client of its own: one client's slow
// requests never queue another's.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Server.h"
#include "tools/roamlight-api/Service.h"

namespace standintest {
namespace {

// No single wait for bytes ends a request or its answer here: what ends one
// is its total time or the slow share.
standin::ServerOptions patientWaits() {
    standin::ServerOptions options;
    options.readTimeoutMs = 60000;
    options.writeTimeoutMs = 60000;
    options.requestTimeoutMs = 60000;
    return options;
}

std::string formHead(const std::string& path, size_t length) {
    return "POST /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

std::string loopback(int n) { return "127.0." + std::to_string(n / 250) + "." + std::to_string(2 + n % 250); }

TEST(StandInSlowClients, ARequestDrippedByteByByteEndsAtItsDeadline) {
    rltest::TempHome home;
    standin::ServerOptions options = patientWaits();
    options.requestTimeoutMs = 500;
    StandIn api(options);
    Client other(api.baseUrl());
    struct Case {
        const char* what;
        std::string start;
    };
    const std::vector<Case> cases = {
        {"a body", formHead("trips/create/", 1000) + "name="},
        {"headers", "GET /trips/hot/ HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient raw(api.server().port());
        ASSERT_TRUE(raw.send(c.start));
        // A byte every 20 ms, far more often than any wait for bytes ends,
        // for up to ten seconds: twenty times the request's time.
        int drips = 0;
        for (; drips < 500 && !raw.heardFrom(); ++drips) {
            if (!raw.send("a")) break;
            if (drips == 3) {
                EXPECT_EQ(other.get("trips/hot/?start=0&count=3").statusCode, 200) << "others are served meanwhile";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_LT(drips, 500) << "the drip was never cut";
        auto answer = raw.readAnswer(10);
        EXPECT_EQ(answer.status, 408) << answer.head;
        EXPECT_EQ(core::intValue(jsonOf(answer.body), "error_code"), 40800) << answer.body;
    }
}

TEST(StandInSlowClients, FortySlowClientsLeaveTheOthersServed) {
    rltest::TempHome home;
    standin::ServerOptions options = patientWaits();
    options.slowAfterMs = 200;
    StandIn api(options);
    const size_t share = static_cast<size_t>(options.workers / 4);
    // Forty clients, each from an address of its own, send their headers and
    // a tenth of their body, then nothing; forty more send half their headers.
    constexpr int kSlow = 40;
    std::vector<std::unique_ptr<RawClient>> bodies, headers;
    for (int i = 0; i < kSlow; ++i) {
        bodies.push_back(std::make_unique<RawClient>(api.server().port(), loopback(i)));
        ASSERT_TRUE(bodies.back()->send(formHead("trips/create/", 100) + "name=slow"));
        headers.push_back(std::make_unique<RawClient>(api.server().port(), loopback(kSlow + i)));
        ASSERT_TRUE(headers.back()->send("GET /trips/hot/ HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Half: "));
    }
    // The slow bodies beyond the share are answered as soon as they are slow;
    // the half headers wait without a worker.
    auto heard = [&] {
        size_t n = 0;
        for (const auto& c : bodies) n += c->heardFrom();
        return n;
    };
    ASSERT_TRUE(
        rltest::runUntil([&] { return heard() >= kSlow - share; }, 30, "the slow bodies beyond the share refused"));
    ASSERT_TRUE(
        rltest::runUntil([&] { return api.server().parkedConnections() == kSlow; }, 30, "the half headers parked"));
    // A refused body's worker is given back a moment after its client has
    // read the answer; then only the share holds one.
    ASSERT_TRUE(rltest::runUntil([&] { return api.server().servedConnections() == share; }, 30,
                                 "the refused bodies' workers given back"));

    // Everybody else is served meanwhile, writes included.
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(demo.get("trips/hot/?start=0&count=3").statusCode, 200);
    EXPECT_EQ(demo.post("trips/create/", {{"name", "Still served"}, {"time", "1500000000"}}).statusCode, 200);

    EXPECT_EQ(heard(), kSlow - share) << "the share is held, not more";
    for (const auto& c : bodies) {
        if (!c->heardFrom()) continue;
        auto answer = c->readAnswer(5);
        EXPECT_EQ(answer.status, 408) << answer.head;
    }
    for (const auto& c : headers) EXPECT_FALSE(c->heardFrom());
}

TEST(StandInSlowClients, FortySlowReadersOfALargeFileLeaveTheOthersServed) {
    rltest::TempHome home;
    standin::ServerOptions options = patientWaits();
    options.slowAfterMs = 200;
    StandIn api(options);
    const size_t share = static_cast<size_t>(options.workers / 4);
    // Far more than the sockets between a reader and the stand-in hold.
    const std::string key = "large_photo.jpg";
    ASSERT_EQ(api.server().service().storeUpload(key, std::string(8 * 1024 * 1024, 'p'), "image/jpeg", 1,
                                                 standin::KeyUse::NewOnly),
              standin::Service::Stored::Yes);
    // Forty readers on this machine, one client to the stand-in, ask for it and take none of it.
    constexpr int kReaders = 40;
    std::vector<std::unique_ptr<RawClient>> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.push_back(std::make_unique<RawClient>(api.server().port()));
        ASSERT_TRUE(readers.back()->send("GET /media/" + key + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    }
    // Once slow, only the slow share keeps its worker and its place; the others' answers end.
    ASSERT_TRUE(rltest::runUntil([&] { return api.server().servedConnections() <= share; }, 30,
                                 "the slow readers beyond the share let go"));
    Client other(api.baseUrl());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(other.get("trips/hot/?start=0&count=3").statusCode, 200);
    EXPECT_GT(api.server().servedConnections(), 0u) << "the share's readers are still served";
}

TEST(StandInSlowClients, SilentAndIdleConnectionsHoldNoWorker) {
    rltest::TempHome home;
    standin::ServerOptions options;
    options.workers = 4;
    options.keepAliveSeconds = 60;
    StandIn api(options);
    // A hundred connections that say nothing, and ten kept alive after an answer.
    std::vector<std::unique_ptr<RawClient>> silent, idle;
    for (int i = 0; i < 100; ++i) {
        silent.push_back(std::make_unique<RawClient>(api.server().port(), loopback(i)));
        ASSERT_TRUE(silent.back()->connected());
    }
    for (int i = 0; i < 10; ++i) {
        idle.push_back(std::make_unique<RawClient>(api.server().port(), loopback(100 + i)));
        ASSERT_TRUE(idle.back()->send("GET /splash_screen/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        ASSERT_EQ(idle.back()->readAnswer(10).status, 200);
    }
    ASSERT_TRUE(rltest::runUntil([&] { return api.server().parkedConnections() == 110; }, 30, "all of them parked"));
    EXPECT_EQ(api.server().servedConnections(), 0u);
    Client client(api.baseUrl());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(client.get("trips/hot/?start=0&count=3").statusCode, 200);
    // A kept-alive connection is served again when it asks.
    ASSERT_TRUE(idle[0]->send("GET /splash_screen/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_EQ(idle[0]->readAnswer(10).status, 200);
}

TEST(StandInSlowClients, EachAddressIsAClientOfItsOwnForItsBound) {
    rltest::TempHome home;
    standin::ServerOptions options = patientWaits();
    options.connectionsPerClient = 2;
    options.slowAfterMs = 60000;
    StandIn api(options);
    // Two requests from one address hold its two places.
    std::vector<std::unique_ptr<RawClient>> stalls;
    for (int i = 0; i < 2; ++i) {
        stalls.push_back(std::make_unique<RawClient>(api.server().port(), "127.0.0.2"));
        ASSERT_TRUE(stalls.back()->send(formHead("trips/create/", 100) + "name="));
    }
    ASSERT_TRUE(rltest::runUntil([&] { return api.server().servedConnections() == 2; }, 10, "both places taken"));
    // A third from that address waits for its turn without a worker.
    RawClient waiting(api.server().port(), "127.0.0.2");
    ASSERT_TRUE(waiting.send("GET /trips/hot/?start=0&count=3 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    ASSERT_TRUE(rltest::runUntil([&] { return api.server().waitingConnections() == 1; }, 10, "the third waiting"));
    EXPECT_FALSE(waiting.heardFrom());
    // Another address of this machine is another client: served meanwhile.
    RawClient other(api.server().port(), "127.0.0.3");
    ASSERT_TRUE(other.send("GET /splash_screen/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_EQ(other.readAnswer(10).status, 200);
    EXPECT_FALSE(waiting.heardFrom());
    // A place given up is the waiting one's at once.
    stalls[0]->close();
    auto answer = waiting.readAnswer(10);
    EXPECT_EQ(answer.status, 200) << answer.head;
    EXPECT_EQ(api.server().waitingConnections(), 0u);
}

TEST(StandInSlowClients, TwoHundredSlowReadersKeepNoOtherClientWaiting) {
    rltest::TempHome home;
    standin::ServerOptions options = patientWaits();
    // The readers keep their places for as long as the test runs.
    options.slowAfterMs = 60000;
    options.minSlowBytesPerSecond = 0;
    StandIn api(options);
    const std::string key = "large_photo.jpg";
    // Far more than the sockets between a reader and the stand-in hold.
    ASSERT_EQ(api.server().service().storeUpload(key, std::string(16 * 1024 * 1024, 'p'), "image/jpeg", 1,
                                                 standin::KeyUse::NewOnly),
              standin::Service::Stored::Yes);
    // Two hundred readers from one address ask for it and take none of it:
    // they hold every place of their address, and the rest wait their turn.
    constexpr int kReaders = 200;
    std::vector<std::unique_ptr<RawClient>> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.push_back(std::make_unique<RawClient>(api.server().port(), "127.0.0.2"));
        ASSERT_TRUE(readers.back()->send("GET /media/" + key + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    }
    const size_t places = static_cast<size_t>(options.connectionsPerClient);
    ASSERT_TRUE(rltest::runUntil(
        [&] {
            return api.server().servedConnections() == places &&
                   api.server().waitingConnections() == kReaders - places;
        },
        60, "the readers' places all taken"));
    // The app, another client on this machine, is answered meanwhile, reads and writes.
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(demo.get("trips/hot/?start=0&count=3").statusCode, 200);
    EXPECT_EQ(demo.post("trips/create/", {{"name", "Served beside them"}, {"time", "1500000000"}}).statusCode, 200);
    EXPECT_EQ(api.server().waitingConnections(), kReaders - places) << "none of the readers got further meanwhile";
}

TEST(StandInSlowClients, StalledBodiesLeaveAnotherClientRoomAndGiveTheirBytesBack) {
    rltest::TempHome home;
    standin::ServerOptions options = patientWaits();
    // Small bounds of the same shape as the real ones.
    options.maxBodyBytes = 1024 * 1024;
    options.maxBodiesInFlightBytes = 2 * 1024 * 1024;
    options.maxBodyBytesPerClient = 1024 * 1024 + 64 * 1024;
    options.slowAfterMs = 200;
    options.readTimeoutMs = 1000;
    StandIn api(options);
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    // Two bodies announced at the largest size, all but a little sent, then a
    // byte now and then: never a whole wait without one.
    const size_t length = options.maxBodyBytes - 1024;
    std::vector<std::unique_ptr<RawClient>> stalls;
    for (int i = 0; i < 2; ++i) {
        stalls.push_back(std::make_unique<RawClient>(api.server().port(), "127.0.0.2"));
        ASSERT_TRUE(stalls.back()->send(formHead("comments/add/", length) + "comment=" +
                                        std::string(length - 2048, 'x')));
    }
    // An upload from another client finds room meanwhile.
    const std::string picture = jpegBytes(64, 64) + std::string(700 * 1024, '\0');
    auto uploaded =
        demo.send("POST", "accounts/upload_avatar/", {}, {{"avatar", "a.jpg", "image/jpeg",
                                                            core::Data(picture.begin(), picture.end())}});
    EXPECT_NE(uploaded.statusCode, 503) << uploaded.bodyText();
    EXPECT_EQ(uploaded.statusCode, 200) << uploaded.bodyText();
    // One of the address's two bodies passed its share and was refused (which
    // one depends on how their bytes arrived); the other holds its bytes until
    // it is seen to have stopped moving: it ends long before the request's own
    // time (a minute), however it drips.
    auto lastDrip = std::chrono::steady_clock::now();
    ASSERT_TRUE(rltest::runUntil(
        [&] {
            if (std::chrono::steady_clock::now() - lastDrip > std::chrono::milliseconds(100)) {
                for (const auto& stall : stalls)
                    if (!stall->heardFrom()) (void)stall->send("x");
                lastDrip = std::chrono::steady_clock::now();
            }
            return stalls[0]->heardFrom() && stalls[1]->heardFrom();
        },
        30, "both bodies ended"));
    std::vector<int> statuses{stalls[0]->readAnswer(5).status, stalls[1]->readAnswer(5).status};
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{408, 503})) << "one refused for room, one ended for stalling";
    // Its bytes are back: a body as large from the same address is read whole.
    RawClient next(api.server().port(), "127.0.0.2");
    ASSERT_TRUE(next.send(formHead("comments/add/", length) + "comment=" + std::string(length - 8, 'x')));
    auto answer = next.readAnswer(30);
    EXPECT_NE(answer.status, 503) << answer.head;
    EXPECT_NE(answer.status, 0);
}

// Seven bodies from three addresses, six of them most of the largest body
// and the seventh what is left of the budget but 2 MB, then each a trickle,
// hold the whole budget between them; an upload of 3 MB from a client that
// holds nothing still goes up: a body that has fallen below its pace (at its
// rate it can no longer arrive in its time) gives up its share, and ends 408.
TEST(StandInSlowClients, BodiesBelowTheirPaceGiveTheirShareToAClientHoldingNothing) {
    rltest::TempHome home;
    // The real bounds, but a request's own time long enough for the bodies
    // to arrive on a loaded machine before the upload comes: at 8 KB a second
    // none of them could still arrive in it, so each is as far below its pace.
    standin::ServerOptions options;
    options.requestTimeoutMs = 180000;
    StandIn api(options);
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    const size_t length = options.maxBodyBytes, sent = 20 * 1000 * 1000, room = 2 * 1000 * 1000;
    const std::string partHead =
        "--b0undary\r\nContent-Disposition: form-data; name=\"avatar\"; filename=\"a.jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\n";
    const std::string head = "POST /accounts/upload_avatar/ HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: multipart/form-data; boundary=b0undary\r\nContent-Length: " +
                             std::to_string(length) + "\r\n\r\n";
    std::vector<std::unique_ptr<RawClient>> bodies;
    std::atomic<bool> dripping{true};
    std::atomic<int> burstsSent{0};
    std::vector<std::thread> senders;
    // The senders end before the test does, however it ends.
    struct JoinSenders {
        std::atomic<bool>& dripping;
        std::vector<std::thread>& senders;
        ~JoinSenders() {
            dripping = false;
            for (auto& t : senders)
                if (t.joinable()) t.join();
        }
    } joinSenders{dripping, senders};
    // A connection opened as its body starts (an idle one is let go).
    const auto startBody = [&](const char* address, size_t bodyBytes) {
        bodies.push_back(std::make_unique<RawClient>(api.server().port(), address));
        senders.emplace_back([&, raw = bodies.back().get(), bodyBytes] {
            if (!raw->send(head + partHead + std::string(bodyBytes - partHead.size(), 'x'))) return;
            ++burstsSent;
            // Then 8 KB a second, until it is answered: what is due by the
            // clock, so a sender kept from running catches up as it wakes.
            const auto from = std::chrono::steady_clock::now();
            for (size_t dripped = 0; dripping && !raw->heardFrom();) {
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
                const size_t due = static_cast<size_t>(seconds * 8192) + 1024;
                if (due > dripped && !raw->send(std::string(due - dripped, 'x'))) break;
                dripped = std::max(dripped, due);
                std::this_thread::sleep_for(std::chrono::milliseconds(125));
            }
        });
    };
    // Why a body no longer holds its share, when one does not.
    const auto answered = [&] {
        std::string why;
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i]->heardFrom()) why += "\nbody " + std::to_string(i) + ": " + bodies[i]->readAnswer(1).body;
        return why + "\nheld: " + std::to_string(api.server().heldBodyBytes());
    };
    // Six hold their shares first (there is room for all six, and for what
    // they trickle meanwhile), then the seventh takes all but 2 MB of what
    // is left: none is refused on its way, and what the budget holds only grows.
    for (const char* address : {"127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.3", "127.0.0.4", "127.0.0.4"})
        startBody(address, sent);
    ASSERT_TRUE(rltest::runUntil([&] { return burstsSent == 6 && api.server().heldBodyBytes() >= 6 * sent; }, 120,
                                 "six bodies holding their shares"))
        << answered();
    const size_t heldBySix = api.server().heldBodyBytes();
    ASSERT_GT(options.maxBodiesInFlightBytes, heldBySix + room + 1024 * 1024);
    const size_t lastSent = options.maxBodiesInFlightBytes - heldBySix - room;
    startBody("127.0.0.2", lastSent);
    ASSERT_TRUE(rltest::runUntil([&] { return burstsSent == 7 && api.server().heldBodyBytes() >= heldBySix + lastSent; },
                                 120, "the seventh body holding the rest"))
        << answered();
    ASSERT_LT(options.maxBodiesInFlightBytes - api.server().heldBodyBytes(), 3 * 1000 * 1000u) << "no room for 3 MB";
    for (const auto& body : bodies)
        ASSERT_FALSE(body->heardFrom()) << "every body still holds its share" << answered();
    // A 3 MB photo from a client that holds nothing goes up.
    const std::string picture = jpegBytes(64, 64) + std::string(3 * 1000 * 1000, '\0');
    auto uploaded = demo.send("POST", "accounts/upload_avatar/", {},
                              {{"avatar", "a.jpg", "image/jpeg", core::Data(picture.begin(), picture.end())}});
    EXPECT_EQ(uploaded.statusCode, 200) << uploaded.bodyText();
    dripping = false;
    for (auto& t : senders) t.join();
    // Those that gave up their share were told why; the others end in their time.
    int gaveUp = 0;
    for (auto& body : bodies) {
        const int status = body->readAnswer(60).status;
        EXPECT_TRUE(status == 0 || status == 408 || status == 503) << status;
        gaveUp += status == 408;
    }
    EXPECT_GE(gaveUp, 1);
}

}  // namespace
}  // namespace standintest
