/*
 * Counts the bytes held per client and in total, and decides whether a body may take more. Bytes
 * enter through take or takeLoose and leave through release, giveLoose or a refused take; used_
 * and total_ change together under the mutex, and each return of bytes wakes the waiting takes. A
 * body told to give up is only marked and woken: its bytes stay counted until its own side calls
 * take or release.
 */
#include "tools/roamlight-api/BodyBudget.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace standin {

namespace {

double secondsOf(BodyBudget::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

// The caller holds the mutex. Both bounds are inclusive: a request that lands exactly on the limit
// fits.
bool BodyBudget::fits(const std::string& client, size_t bytes) const {
    const auto mine = used_.find(client);
    const size_t held = mine == used_.end() ? 0 : mine->second;
    return total_ + bytes <= limits_.limit && held + bytes <= limits_.perClient;
}

bool BodyBudget::take(Body& body, size_t bytes) {
    std::unique_lock lock(mutex_);
    const auto now = Clock::now();
    // bodies_ keeps the bare pointer from here on, so the body must neither move nor be destroyed
    // before release.
    if (!body.registered) {
        body.registered = true;
        bodies_.insert(&body);
        body.samples.push_back({now, 0});
    }
    if (!fits(body.client, bytes)) {
        const auto mine = used_.find(body.client);
        // True when the client's whole count is this body's own. Loose bytes count too, so a
        // client with an answer being written is refused without waiting.
        const bool holdsNothingElse = (mine == used_.end() ? 0 : mine->second) == body.held;
        if (holdsNothingElse && !body.giveUp) {
            // Room another client's slow body holds comes back as it ends: judged
            // again as its window moves on, for a while.
            const auto until = now + std::chrono::milliseconds(limits_.roomWaitMs);
            body.waiting = true;
            // Waiting lets go of the mutex, so others can give bytes back. It wakes at least every
            // 100 ms because a body can fall below its pace merely by time passing, which notifies
            // nobody.
            while (!fits(body.client, bytes) && Clock::now() < until && !body.giveUp) {
                askSlowBodiesToGiveUp(body, Clock::now());
                roomFreed_.wait_until(lock, std::min(until, Clock::now() + std::chrono::milliseconds(100)));
            }
            body.waiting = false;
        }
        // Room may have come just as the time ran out, so it is checked once more. A refused body
        // stays registered with nothing held, and still needs release.
        if (!fits(body.client, bytes) || body.giveUp) {
            giveLocked(body.client, body.held);
            body.held = 0;
            roomFreed_.notify_all();
            return false;
        }
    }
    used_[body.client] += bytes;
    total_ += bytes;
    body.held += bytes;
    body.received += bytes;
    // Reads the clock again, since the wait above may have made `now` seconds old.
    sample(body, Clock::now());
    return true;
}

void BodyBudget::release(Body& body) {
    std::lock_guard lock(mutex_);
    // Makes a second release, or one for a body that never took anything, do nothing.
    if (!body.registered) return;
    bodies_.erase(&body);
    body.registered = false;
    giveLocked(body.client, body.held);
    body.held = 0;
    roomFreed_.notify_all();
}

bool BodyBudget::takeLoose(const std::string& client, size_t bytes) {
    std::lock_guard lock(mutex_);
    if (!fits(client, bytes)) return false;
    used_[client] += bytes;
    total_ += bytes;
    return true;
}

void BodyBudget::giveLoose(const std::string& client, size_t bytes) {
    std::lock_guard lock(mutex_);
    giveLocked(client, bytes);
    roomFreed_.notify_all();
}

size_t BodyBudget::held() {
    std::lock_guard lock(mutex_);
    return total_;
}

void BodyBudget::giveLocked(const std::string& client, size_t bytes) {
    auto it = used_.find(client);
    if (it == used_.end()) return;
    // Capped at what the client holds, so neither unsigned count can wrap below zero. Dropping
    // entries at zero keeps the map to clients that hold bytes.
    const size_t given = std::min(bytes, it->second);
    it->second -= given;
    total_ -= given;
    if (it->second == 0) used_.erase(it);
}

void BodyBudget::sample(Body& body, Clock::time_point now) const {
    const auto window = std::chrono::milliseconds(limits_.paceWindowMs);
    // At most one sample per quarter window, 500 ms by default, keeps the list short however small
    // the chunks are.
    if (body.samples.empty() || now - body.samples.back().at >= window / 4) body.samples.push_back({now, body.received});
    // The first stays the newest sample at least a window old.
    while (body.samples.size() > 1 && body.samples[1].at <= now - window) body.samples.pop_front();
}

bool BodyBudget::belowPace(Body& body, Clock::time_point now) const {
    if (body.waiting || body.received >= body.expected || body.samples.empty()) return false;
    // Trimmed here as well, because a stalled body takes no new samples and its window would
    // otherwise stand still.
    const auto window = std::chrono::milliseconds(limits_.paceWindowMs);
    while (body.samples.size() > 1 && body.samples[1].at <= now - window) body.samples.pop_front();
    const Body::Sample& since = body.samples.front();
    if (now - since.at < window) return false;  // younger than a window: not judged yet
    const double rate = static_cast<double>(body.received - since.received) / secondsOf(now - since.at);
    const double left = secondsOf(body.deadline - now);
    // With 2 of 10 MB received, 1 MB of it in the last 2 s, the rate is 0.5 MB/s; with 10 s left
    // only 5 MB of the missing 8 can come, so it is below its pace.
    return left <= 0 || rate * left < static_cast<double>(body.expected - body.received);
}

bool BodyBudget::askSlowBodiesToGiveUp(const Body& asking, Clock::time_point now) {
    bool told = false;
    for (Body* other : bodies_) {
        // A body holding nothing would free no room, and one already told isn't woken twice.
        if (other == &asking || other->client == asking.client || other->held == 0 || other->giveUp) continue;
        if (!belowPace(*other, now)) continue;
        // Set before the write, so that the woken reader finds the flag.
        other->giveUp = true;
        told = true;
        if (other->wakeFd >= 0) {
            const uint64_t one = 1;
            (void)!::write(other->wakeFd, &one, sizeof one);
        }
    }
    return told;
}

}  // namespace standin
