/*
 * Keeps the process-wide sign-on hooks, reads metadata and place from a library asset, and ties a
 * share button to a trip's switch for a network. The hooks are one shared object that a reset
 * empties again. Linking a button hands two callbacks to the share hook, one to push a sign-in
 * screen and one to flip the button and the trip together. Both hold weak pointers, so a pending
 * sign-in keeps neither screen, button nor trip alive.
 */
#include "app/trip/OstraWaypointEditingSupport.h"

#include <mutex>

#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Log.h"
#include "platform/core/Reset.h"
#include "platform/media/Asset.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

namespace waypointEditing {

SocialSignOnHooks& SocialSignOnHooks::shared() {
    static SocialSignOnHooks hooks;
    static std::once_flag registered;
    // The reset hook is registered once, on first use. It assigns a fresh object in place, so
    // references handed out earlier stay valid but find empty functions.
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

namespace {
// These are compared with the button's tag, so a sheet must tag its share buttons with the same
// numbers.
constexpr int kShareNetworkSina = 0, kShareNetworkTencent = 2;
}  // namespace

void linkShareButton(const std::shared_ptr<ui::ViewController>& screen, const std::shared_ptr<ui::Button>& button,
                     const std::shared_ptr<OstraTrip>& trip) {
    auto& hooks = ShareLinkHooks::shared();
    // A null trip passes this check, and the linked callback then stops at its own test.
    if (!hooks.connect || !screen || !button) return;
    std::weak_ptr<ui::ViewController> weakScreen = screen;
    std::weak_ptr<ui::Button> weakButton = button;
    std::weak_ptr<OstraTrip> weakTrip = trip;
    hooks.connect(
        button->tag,
        [weakScreen](const std::shared_ptr<ui::ViewController>& signIn) {
            auto s = weakScreen.lock();
            if (!s || !signIn) return;
            if (auto nav = s->navigationController()) nav->pushViewController(signIn, true);
        },
        [weakScreen, weakButton, weakTrip] {
            auto b = weakButton.lock();
            auto t = weakTrip.lock();
            if (!weakScreen.lock() || !b || !t) return;
            // The button flips first and the trip copies its new state, so the two agree
            // afterwards. With another tag just the button changes.
            b->setSelected(!b->isSelected());
            if (b->tag == kShareNetworkSina)
                t->setConnectToSina(b->isSelected());
            else if (b->tag == kShareNetworkTencent)
                t->setConnectToTencent(b->isSelected());
        },
        nullptr);
}

}  // namespace waypointEditing
