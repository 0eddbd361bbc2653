#pragma once
// Small helpers of the waypoint editor: the
// single sign-on of the social apps (the services hub's clients, reached
// through a hook that shell::wireApp() fills) and
// what a library asset says about a photo, the share buttons of the trip
// sheets. Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/OstraEditorLinks.h"
#include "platform/core/Json.h"
#include "platform/geo/Location.h"

class OstraTrip;
namespace media {
class Asset;
}
namespace ui {
class Button;
class ViewController;
}  // namespace ui

namespace waypointEditing {

// The installed app of a social network signs the user in: appInstalled
// says whether it can ("sina", "tencent"); logIn runs the sign-on and calls
// `finished` when the app answers (linked or not). Without them (before the
// wiring) the web sign-in screen is pushed. Reset with the process state.
struct SocialSignOnHooks {
    std::function<bool(const std::string& network)> appInstalled;
    std::function<void(const std::string& network, std::function<void()> finished)> logIn;
    static SocialSignOnHooks& shared();
};

// A share button of a sheet (its tag the network's number) linked through
// ShareLinkHooks: the sign-in screen, when one is needed, is pushed on
// `screen`'s navigation controller; once linked the button flips and the
// trip's switch of that network (connectToSina, connectToTencent) follows
// it. Nothing is kept.
void linkShareButton(const std::shared_ptr<ui::ViewController>& screen, const std::shared_ptr<ui::Button>& button,
                     const std::shared_ptr<OstraTrip>& trip);

// The asset's default representation's metadata.
Json assetMetadata(const media::Asset& asset);
// The asset's location (global datum), when it has one.
std::optional<geo::Location> assetLocation(const media::Asset& asset);

}  // namespace waypointEditing
