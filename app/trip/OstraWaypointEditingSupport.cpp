#include "app/trip/OstraWaypointEditingSupport.h"

#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/Reset.h"
#include "platform/media/Asset.h"

namespace waypointEditing {

SocialSignOnHooks& SocialSignOnHooks::shared() {
    static SocialSignOnHooks hooks;
    static std::once_flag registered;
    std::call_once(registered, [] { core::registerResetHook([] { hooks = SocialSignOnHooks(); }); });
    return hooks;
}

Json assetMetadata(const media::Asset& asset) { return asset.defaultRepresentation().metadata(); }

std::optional<geo::Location> assetLocation(const media::Asset& asset) {
    auto found = asset.location();
    if (!found) return std::nullopt;
    geo::Location location;
    location.coordinate = {found->latitude, found->longitude};
    location.altitude = found->altitude;
    location.horizontalAccuracy = found->horizontalAccuracy;
    location.timestamp = found->timestamp;
    return location;
}

}  // namespace waypointEditing
