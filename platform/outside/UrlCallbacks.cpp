/*
 * Queues and forwards URLs that other apps open. deliver posts each URL to the main loop, where
 * handOver either passes it to the opener or, with no opener set, parks it in pending. setOpener
 * takes the parked URLs out and posts them through handOver again, so one whose opener is cleared
 * before its turn is parked once more.
 */
#include "platform/outside/UrlCallbacks.h"

#include "platform/core/RunLoop.h"
#include "platform/outside/StandInState.h"

namespace outside {

namespace {

struct Waiting {
    core::Url url;
    std::string source;
};

struct UrlCallbacksState {
    UrlCallbacks::Opener opener;
    std::vector<core::Url> delivered;
    std::vector<Waiting> pending;
};

void handOver(const core::Url& url, const std::string& source) {
    auto opener = detail::withState<UrlCallbacksState>([&](UrlCallbacksState& s) {
        if (!s.opener) s.pending.push_back({url, source});
        else s.delivered.push_back(url);
        // The opener is copied out and called after withState has returned, so an opener that
        // calls back into this class does not enter the state from within itself.
        return s.opener;
    });
    if (opener) opener(url, source);
}

}  // namespace

void UrlCallbacks::setOpener(Opener opener) {
    auto waiting = detail::withState<UrlCallbacksState>([&](UrlCallbacksState& s) {
        s.opener = std::move(opener);
        std::vector<Waiting> w;
        if (s.opener) w.swap(s.pending);
        return w;
    });
    for (auto& w : waiting)
        core::dispatchMain([w] { handOver(w.url, w.source); });
}

void UrlCallbacks::deliver(const core::Url& url, const std::string& sourceApplication) {
    core::dispatchMain([url, sourceApplication] { handOver(url, sourceApplication); });
}

std::vector<core::Url> UrlCallbacks::delivered() {
    return detail::withState<UrlCallbacksState>([](UrlCallbacksState& s) { return s.delivered; });
}

std::vector<core::Url> UrlCallbacks::pending() {
    return detail::withState<UrlCallbacksState>([](UrlCallbacksState& s) {
        std::vector<core::Url> out;
        for (auto& w : s.pending) out.push_back(w.url);
        return out;
    });
}

}  // namespace outside
