/*
 * Judges whether a host can be reached by opening a TCP connection to it. refresh() resolves and
 * connects on a background queue, posts the outcome to the main loop, and apply() reports it only
 * when the status differs from the last one. A forced status, shared by all monitors, takes
 * precedence over the measured one. Monitors are listed weakly under a mutex so that
 * setForcedStatus() can reach the live ones.
 */
#include "platform/http/Reachability.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/core/Queues.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/http/UrlParts.h"

namespace http {

namespace {

std::optional<NetworkStatus>& forced() {
    static std::optional<NetworkStatus> f;  // main loop only
    return f;
}

// Live monitors, so a forced status reaches all of them.
std::mutex& monitorsMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::weak_ptr<Reachability>>& monitors() {
    static std::vector<std::weak_ptr<Reachability>> v;
    return v;
}

void registerHookOnce() {
    static std::once_flag once;
    // A reset of the process state clears the forced status, so it does not carry over; the once
    // flag keeps the hook from being registered again.
    std::call_once(once, [] { core::registerResetHook([] { forced().reset(); }); });
}

bool connectOnce(const addrinfo* ai, double timeout) {
    // Non-blocking, so that connect() returns at once with EINPROGRESS and the wait is bounded by
    // poll() instead of the system's own connect time-out.
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) return false;
    bool ok = false;
    int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (rc == 0) {
        ok = true;
    } else if (errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        // poll() takes milliseconds: a timeout of 2.5 becomes 2500. Both 0 (time is up) and -1
        // (error) leave ok false.
        if (::poll(&p, 1, static_cast<int>(timeout * 1000)) == 1) {
            int err = 0;
            socklen_t len = sizeof err;
            // Writable means only that the attempt is over. A refused connection wakes poll() as
            // well, and SO_ERROR tells the two apart.
            ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

const char* describe(NetworkStatus status) {
    switch (status) {
    case NetworkStatus::Unknown: return "unknown";
    case NetworkStatus::NotReachable: return "not reachable";
    case NetworkStatus::ReachableViaOther: return "reachable (other)";
    case NetworkStatus::ReachableViaWiFi: return "reachable (Wi-Fi)";
    }
    return "?";
}

Reachability::Reachability(std::string host, int port) : host_(std::move(host)), port_(port) {}

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(std::string host, int port) {
    registerHookOnce();
    std::shared_ptr<Reachability> r(new Reachability(std::move(host), port));
    std::lock_guard lock(monitorsMutex());
    auto& list = monitors();
    // Entries of destroyed monitors are cleared whenever a new one is made, which keeps the list
    // from growing with dead pointers.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    list.push_back(r);
    return r;
}

std::shared_ptr<Reachability> Reachability::reachabilityForURL(std::string_view url) {
    auto parts = parseHttpUrl(url);
    // Callers must expect nullptr for a URL that cannot be parsed.
    if (!parts) return nullptr;
    return reachabilityWithHostName(parts->host, parts->port);
}

Reachability::~Reachability() {
    if (timer_) timer_->invalidate();
}

void Reachability::setForcedStatus(std::optional<NetworkStatus> status) {
    registerHookOnce();
    forced() = status;
    // Strong pointers are gathered under the lock and the tasks posted after it is released, so
    // the mutex covers no more than the walk over the list.
    std::vector<std::shared_ptr<Reachability>> live;
    {
        std::lock_guard lock(monitorsMutex());
        for (auto& w : monitors()) {
            if (auto r = w.lock()) live.push_back(r);
        }
    }
    for (auto& r : live) {
        std::weak_ptr<Reachability> weak = r;
        core::dispatchMain([weak] {
            auto self = weak.lock();
            if (!self) return;
            // Back to measuring: a running monitor measures afresh rather
            // than reporting a stale or unknown status in between.
            if (!forced() && self->notifying_) self->refresh();
            else self->apply();
        });
    }
}

std::optional<NetworkStatus> Reachability::forcedStatus() { return forced(); }

bool Reachability::startNotifier() {
    // A second start returns false and leaves the running timer as it is.
    if (notifying_) return false;
    notifying_ = true;
    // Measures now; otherwise the first status would come only after a full checkInterval.
    refresh();
    std::weak_ptr<Reachability> weak = weak_from_this();
    // The closure holds the monitor weakly, as the monitor owns the timer and a strong pointer
    // would keep both alive.
    timer_ = core::Timer::scheduled(checkInterval, true, [weak](core::Timer& t) {
        if (auto self = weak.lock()) self->refresh();
        else t.invalidate();
    });
    return true;
}

void Reachability::stopNotifier() {
    notifying_ = false;
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void Reachability::refresh() {
    // No connection is tried while a status is forced. The report is still posted, so the callback
    // does not run inside startNotifier().
    if (forced()) {
        std::weak_ptr<Reachability> weak = weak_from_this();
        core::dispatchMain([weak] {
            if (auto self = weak.lock()) self->apply();
        });
        return;
    }
    std::weak_ptr<Reachability> weak = weak_from_this();
    // Host, port and timeout are copied, so the background work reads no member; the monitor is
    // looked up again only on the main loop.
    core::dispatchGlobal([weak, host = host_, port = port_, timeout = connectTimeout] {
        NetworkStatus s = measure(host, port, timeout);
        core::dispatchMain([weak, s] {
            if (auto self = weak.lock()) {
                self->measured_ = s;
                self->apply();
            }
        });
    });
}

void Reachability::apply() {
    NetworkStatus now = forced() ? *forced() : measured_;
    if (now == status_) return;
    // Stored before the callback, which may then read the new status.
    status_ = now;
    if (changed_) changed_(now);
}

NetworkStatus Reachability::measure(const std::string& host, int port, double timeout) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return NetworkStatus::NotReachable;
    bool ok = false;
    // Tries the addresses in the order given and stops at the first that connects. Each has its
    // own timeout, so three silent addresses at 2 seconds take about 6; together with the blocking
    // name lookup, that keeps this off the main loop.
    for (addrinfo* ai = found; ai && !ok; ai = ai->ai_next) ok = connectOnce(ai, timeout);
    ::freeaddrinfo(found);
    // The kind of link is not examined: any successful connection counts as ReachableViaWiFi.
    return ok ? NetworkStatus::ReachableViaWiFi : NetworkStatus::NotReachable;
}

}  // namespace http
