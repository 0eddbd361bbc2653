#pragma once
// The bytes of the request bodies being read or served at once (and of
// large answers while they are written): at most `limit` together, and at
// most `perClient` of them for one client address, so that many large
// bodies at once cost bounded memory and one client's bodies never leave
// another's upload without room.
//
// Room is kept for a client that holds nothing else: a body whose client
// holds no other finds the budget full, bodies of other clients that have
// fallen below their pace give up their share (each is told, and woken),
// and it waits for that room for a while. A body has fallen below its pace
// when, at the rate it arrived over the last pace window, the rest it
// announced cannot arrive before its request's time is up: it would end
// 408 anyway, and meanwhile held room another client needs. A body younger
// than a window, or whole, is never judged.
//
// No HTTP library here; thread-safe.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace standin {

class BodyBudget {
public:
    using Clock = std::chrono::steady_clock;

    // One body's share, owned by the connection reading it.
    struct Body {
        std::string client;
        size_t expected = 0;            // the bytes it announced (its Content-Length, else the largest body)
        Clock::time_point deadline;     // when its request's time is up
        std::atomic<bool> giveUp{false};  // told to give up its share
        int wakeFd = -1;                // written once when told (an eventfd the reader polls)

    private:
        friend class BodyBudget;
        size_t held = 0;      // bytes of it in the budget
        size_t received = 0;  // bytes taken so far
        bool registered = false;
        bool waiting = false;  // waiting for room: never judged meanwhile
        struct Sample {
            Clock::time_point at;
            size_t received;
        };
        std::deque<Sample> samples;  // the first is the newest at least a window old, when there is one
    };

    struct Limits {
        size_t limit = 0;
        size_t perClient = 0;
        int paceWindowMs = 2000;
        int roomWaitMs = 8000;  // the longest a body of a client holding nothing else waits for room
    };
    void setLimits(const Limits& limits) { limits_ = limits; }

    // Takes `bytes` more for `body`. When there is no room, a body whose
    // client holds nothing else waits for others to give up their share (see
    // above); a refused body's own bytes go back in the same step, so that two
    // bodies that both reach the bound never both end refused.
    [[nodiscard]] bool take(Body& body, size_t bytes);
    // Gives back all `body` holds and forgets it (its connection is done).
    void release(Body& body);

    // An answer's bytes, with no waiting and no pace: taken when there is room.
    [[nodiscard]] bool takeLoose(const std::string& client, size_t bytes);
    void giveLoose(const std::string& client, size_t bytes);

    // The bytes held now, for tests.
    size_t held();

private:
    bool fits(const std::string& client, size_t bytes) const;
    void giveLocked(const std::string& client, size_t bytes);
    bool belowPace(Body& body, Clock::time_point now) const;
    void sample(Body& body, Clock::time_point now) const;
    // Tells the bodies of other clients that fell below their pace to give up; whether any was told.
    bool askSlowBodiesToGiveUp(const Body& asking, Clock::time_point now);

    Limits limits_;
    std::mutex mutex_;
    std::condition_variable roomFreed_;
    std::map<std::string, size_t> used_;  // by client, under mutex_
    size_t total_ = 0;                    // under mutex_
    std::set<Body*> bodies_;              // holding bytes, under mutex_
};

}  // namespace standin
