#pragma once
// The tablet's way from a push payload to an inbox notification: with an
// "id" the notification is fetched (GET accounts/notifications/<id>/,
// fresh: one answer, so the block runs once and the notification is marked
// read once), read with notificationFromDict, handed to the block, then
// marked read (OstraServicesHooks::readNotification) when it opens a segue,
// except a conversation or web segue while nobody is signed in. Without an
// "id" the payload itself is read with broadcastNotificationFromDict.
//
// A failure reaches the block as {"error": the error's text, "errorMessage":
// the text for the user}: the answer's message, else ERROR_NETWORK_FAIL;
// an "id" that is not a positive decimal number fails the same way without
// a request.
//
// Main loop only; the block runs later on the main loop.
#include <functional>
#include <memory>

#include "platform/core/Json.h"

class OstraNotificationInfo;

class RLPushNotificationService {
public:
    // One of the two is set.
    struct Dispatch {
        std::shared_ptr<OstraNotificationInfo> notification;
        Json failure;
    };
    using DispatchBlock = std::function<void(const Dispatch& result)>;

    static constexpr const char* kPathFormat = "accounts/notifications/%@/";

    static void handleNotification(const Json& payload, DispatchBlock dispatch);
};
