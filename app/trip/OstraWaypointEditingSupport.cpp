#include "app/trip/OstraWaypointEditingSupport.h"

#include <mutex>

#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/widgets/ScreenByName.h"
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

ShareLinkHooks ShareLinkHooks::defaults() {
    ShareLinkHooks hooks;
    hooks.connect = [](int network, OAuth oauth, std::function<void()> success, std::function<void()>) {
        const std::string name = network == 0 ? "sina" : "tencent";
        auto user = OstraModel::sharedInstance()->currentUserInfo();
        if (user && user->connectedTo(name)) {
            if (success) success();
            return;
        }
        auto signIn = ScreenByName::make("OstraOAuthController", {{"snsName", ui::Value(name)}}, "ShareLinkHooks");
        if (signIn && oauth) oauth(signIn);
    };
    return hooks;
}

ShareLinkHooks& ShareLinkHooks::shared() {
    static ShareLinkHooks hooks = defaults();
    static std::once_flag registered;
    std::call_once(registered, [] { core::registerResetHook([] { hooks = defaults(); }); });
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
