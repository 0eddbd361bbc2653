#pragma once
// The remote-notification service stand-in. The app registers; the service
// answers a turn later on the main loop with a device token (a fixed 32-byte
// one unless configured) or with the configured failure. Tests and the
// runner push payloads ("aps", "id", "trip_id", "user_id", "destination",
// "html_url") that reach the installed notification handler a turn later,
// and can set the payload the app is launched with. The shell installs the
// handlers (it forwards them to its application delegate).
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"

namespace outside {

class PushService {
public:
    using TokenHandler = std::function<void(const core::Data& token)>;
    using FailureHandler = std::function<void(const core::Error& error)>;
    using NotificationHandler = std::function<void(const Json& payload)>;

    static void setHandlers(TokenHandler onToken, FailureHandler onFailure, NotificationHandler onNotification);

    // The app asks for notifications of these kinds (badge 1, sound 2, alert 4).
    static void registerForRemoteNotifications(unsigned types);
    static int registrations();
    static unsigned requestedTypes();

    // How registration answers.
    static void setDeviceToken(const core::Data& token);
    static void setRegistrationError(const core::Error& error);

    // A push arriving while the app runs.
    static void deliver(const Json& payload);
    // The push the app was started from (nullopt: a plain launch).
    static void setLaunchPayload(std::optional<Json> payload);
    static std::optional<Json> launchPayload();

    // The printed form of a token: "<0a1b2c3d 4e5f6071 ...>" (groups of four
    // bytes in lower-case hex), as the app trims it into its token text.
    static std::string tokenDescription(const core::Data& token);
};

}  // namespace outside
