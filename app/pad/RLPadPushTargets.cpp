/*
 * Loads the destination of a trip, user or web push segue with the value its sender carries. The
 * identifier picks the branch, the sender is then checked against the type that branch expects,
 * and only a match reaches the destination. False means nothing was handed over.
 */
#include "app/pad/RLPadPushTargets.h"

#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadUserPageViewController.h"
#include "app/pad/RLPadWebViewController.h"
#include "platform/ui/Storyboard.h"

namespace pad {

bool preparePushSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) {
    if (!segue) return false;
    const auto& identifier = segue->identifier();
    auto destination = topOf(segue->destinationViewController());
    if (!destination) return false;
    if (identifier == kSegueToWeb) {
        auto address = sender.get<std::string>();
        auto page = std::dynamic_pointer_cast<RLPadWebViewController>(destination);
        if (!address || !page) return false;
        page->setUrl(*address);
        return true;
    }
    if (identifier == kSegueToUser) {
        auto user = sender.object<OstraUserInfo>();
        if (!user) return false;
        // The tablet's own user page takes the user through its setter; another destination gets
        // it by the key "user".
        if (auto holder = std::dynamic_pointer_cast<RLPadUserPageViewController>(destination))
            holder->setUser(user);
        else
            handOver(destination, "user", ui::Value(user));
        return true;
    }
    if (identifier == kSegueToTrip) {
        auto target = sender.object<RLPadTripTarget>();
        if (!target) return false;
        handOver(destination, "trip", ui::Value(target->trip));
        // A target without a waypoint leaves that key unset, while both comment flags are handed
        // over even when false.
        if (target->waypoint) handOver(destination, "waypoint", ui::Value(target->waypoint));
        handOver(destination, "showTripComment", ui::Value(target->showTripComment));
        handOver(destination, "showWaypointComment", ui::Value(target->showWaypointComment));
        return true;
    }
    return false;
}

}  // namespace pad
