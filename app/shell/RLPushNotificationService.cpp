/*
 * Turns a push payload into a notification, or a failure, for the caller's block. A payload
 * without an "id" is read as it stands, an unusable "id" fails without a request, and a good one
 * is fetched through RLInterfaceManager. Both failure paths build their answer with failureOf, so
 * the block finds the same two keys each time. Only a fetched notification goes on to
 * markReadIfShown.
 */
#include "app/shell/RLPushNotificationService.h"

#include <string>

#include "app/category/NSNumber+idValue.h"
#include "app/net/OstraServicesHooks.h"
#include "app/net/RLAuthService.h"
#include "app/net/RLInterfaceManager.h"
#include "app/notification/OstraNotificationInfo.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"

namespace {

constexpr const char* kUserSeguePrefix = "RLPadNotificationTransitionToUser";

// An empty message counts as none, so the user still gets the localized text; "error" is an empty
// string when there is no core::Error.
Json failureOf(const std::optional<std::string>& message, const std::optional<core::Error>& error) {
    std::string errorText = error ? error->message : std::string();
    std::string userText = message && !message->empty() ? *message : core::localized("ERROR_NETWORK_FAIL");
    return Json{{"error", errorText}, {"errorMessage", userText}};
}

// Marked read when it opens anything, except what needs a signed-in user
// while nobody is.
void markReadIfShown(const std::shared_ptr<OstraNotificationInfo>& notification) {
    auto segue = notification->presentedSegueIdentifier();
    if (!segue) return;
    // rfind limited to position 0 is a prefix test: an identifier that goes on after the prefix
    // needs a signed-in user too.
    if (segue->rfind(kUserSeguePrefix, 0) == 0 && !RLAuthService::shared()->isSignedIn()) return;
    OstraServicesHooks::shared().readNotification(notification);
}

}  // namespace

void RLPushNotificationService::handleNotification(const Json& payload, DispatchBlock dispatch) {
    RL_ASSERT_MAIN_THREAD();
    if (!core::field(payload, "id")) {
        auto notification = OstraNotificationInfo::broadcastNotificationFromDict(payload);
        if (notification && dispatch) dispatch({notification, nullptr});
        return;
    }
    // An "id" that is present but unusable, such as "abc", takes the failure path and is not read
    // as a broadcast.
    auto id = idValue::positiveId(core::field(payload, "id"));
    if (!id) {
        // Queued, not called here, so this failure arrives after handleNotification has returned.
        core::dispatchMain([dispatch] {
            if (dispatch)
                dispatch({nullptr, failureOf(std::nullopt, core::Error("RLPushNotificationService", 1,
                                                                       "the notification id is not a number"))});
        });
        return;
    }
    // Fresh only: an answer from the cache first would open and mark the
    // notification twice.
    RLInterfaceManager::shared()->get(
        core::format(kPathFormat, std::to_string(*id)), Json::object(), false,
        [dispatch](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
            auto notification = OstraNotificationInfo::notificationFromDict(json);
            if (!notification || !dispatch) return;
            dispatch({notification, nullptr});
            // Comes after the block, so the sign-in check sees any state the block has changed.
            markReadIfShown(notification);
        },
        [dispatch](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            if (dispatch) dispatch({nullptr, failureOf(message, error)});
        });
}
