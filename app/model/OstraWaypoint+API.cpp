// The waypoint's own request of the newer client: one waypoint by its ids.
#include "app/category/NSNumber+idValue.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"

void OstraWaypoint::waypoint(const Json& ids, WaypointBlock success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    auto tripId = idValue::positiveId(core::field(ids, "tripid"));
    auto waypointId = idValue::positiveId(core::field(ids, "waypointid"));
    if (!tripId || !waypointId) {
        core::dispatchMain([failure = std::move(failure)] {
            if (failure)
                failure(std::nullopt, core::Error("OstraWaypoint", 1, "the trip or waypoint id is not a number"));
        });
        return;
    }
    std::string path = core::format("trips/%@/waypoints/%@/", std::to_string(*tripId), std::to_string(*waypointId));
    RLInterfaceManager::shared()->get(
        path, Json::object(), false,
        [success](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
            if (success) success(waypointFromDict(json));
        },
        [failure](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            if (failure) failure(message, error);
        });
}
