/*
 * Answers registrations and passes on pushes from one shared, mutex-guarded state. Registering
 * only records the request; a block queued on the main loop then reads the configured error or
 * token and calls the matching handler. Handlers are copied out under the lock and run after its
 * release, because the mutex is not recursive and a handler may call back into the service.
 */
#include "platform/outside/PushService.h"

#include <cstdio>

#include "platform/core/RunLoop.h"
#include "platform/outside/StandInState.h"

namespace outside {

namespace {

// Byte i is 0xa0 + i * 7 cut to eight bits: a0, a7, ae, b5 and so on, wrapping at i = 14, where
// 258 becomes 02.
core::Data defaultToken() {
    core::Data t(32);
    for (size_t i = 0; i < t.size(); ++i) t[i] = std::uint8_t(0xa0 + i * 7);
    return t;
}

struct PushServiceState {
    PushService::TokenHandler onToken;
    PushService::FailureHandler onFailure;
    PushService::NotificationHandler onNotification;
    int registrations = 0;
    unsigned types = 0;
    core::Data token = defaultToken();
    std::optional<core::Error> error;
    std::optional<Json> launch;
};

}  // namespace

void PushService::setHandlers(TokenHandler onToken, FailureHandler onFailure, NotificationHandler onNotification) {
    detail::withState<PushServiceState>([&](PushServiceState& s) {
        s.onToken = std::move(onToken);
        s.onFailure = std::move(onFailure);
        s.onNotification = std::move(onNotification);
    });
}

void PushService::registerForRemoteNotifications(unsigned types) {
    detail::withState<PushServiceState>([&](PushServiceState& s) {
        ++s.registrations;
        s.types = types;
    });
    // The answer is looked up when the block runs, so a token or error set after registering but
    // before that turn still counts.
    core::dispatchMain([] {
        auto [onToken, onFailure, token, error] = detail::withState<PushServiceState>([](PushServiceState& s) {
            return std::make_tuple(s.onToken, s.onFailure, s.token, s.error);
        });
        if (error) {
            if (onFailure) onFailure(*error);
        } else if (onToken) {
            onToken(token);
        }
    });
}

int PushService::registrations() { return detail::withState<PushServiceState>([](PushServiceState& s) { return s.registrations; }); }
unsigned PushService::requestedTypes() { return detail::withState<PushServiceState>([](PushServiceState& s) { return s.types; }); }

void PushService::setDeviceToken(const core::Data& token) {
    detail::withState<PushServiceState>([&](PushServiceState& s) {
        s.token = token;
        // A stored error outranks the token, so it must go for the new token to be reported.
        s.error.reset();
    });
}

void PushService::setRegistrationError(const core::Error& error) { detail::withState<PushServiceState>([&](PushServiceState& s) { s.error = error; }); }

void PushService::deliver(const Json& payload) {
    // The payload is captured by copy to outlive the caller's; with no handler installed by then,
    // it is dropped.
    core::dispatchMain([payload] {
        auto handler = detail::withState<PushServiceState>([](PushServiceState& s) { return s.onNotification; });
        if (handler) handler(payload);
    });
}

void PushService::setLaunchPayload(std::optional<Json> payload) { detail::withState<PushServiceState>([&](PushServiceState& s) { s.launch = std::move(payload); }); }
std::optional<Json> PushService::launchPayload() { return detail::withState<PushServiceState>([](PushServiceState& s) { return s.launch; }); }

std::string PushService::tokenDescription(const core::Data& token) {
    std::string out = "<";
    for (size_t i = 0; i < token.size(); ++i) {
        // A space precedes bytes 4, 8 and so on, so 32 bytes give 64 digits, 7 spaces and 2
        // brackets: 73 characters.
        if (i && i % 4 == 0) out += ' ';
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", token[i]);
        out += hex;
    }
    return out + ">";
}

}  // namespace outside
