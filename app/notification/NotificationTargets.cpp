/*
 * Turns a tap on a notification row into at most one step of navigation. open() first asks the
 * notification for a ready screen and looks at the type number only when there is none; there
 * targetClassName() serves to choose a placeholder. showProfile() is a separate way in for a
 * user's profile. No state is kept between calls.
 */
#include "app/notification/NotificationTargets.h"

#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"

namespace NotificationTargets {

namespace {

constexpr const char* kTargetsProfile = "RLUserViewController";

bool targetsOneOf(int type, std::initializer_list<int> types) {
    for (int t : types)
        if (t == type) return true;
    return false;
}

// The types that lead to a person, 16 included, take the sender's name. Without a sender they fall
// through to the trip's name like the others, and last to the localised list title.
std::string targetsPlaceholderTitle(const OstraNotificationInfo& n) {
    if (targetsOneOf(n.type, {7, 13, 14, 15, 16, 22, 23, 24}) && n.fromUser) return n.fromUser->userName;
    if (n.tripInfo && n.tripInfo->name()) return *n.tripInfo->name();
    return core::localized("NOTIFICATION_LIST");
}

}  // namespace

// The type picks the class and the attached objects decide whether there is a target at all: type
// 4 with a trip but no waypoint gives nullopt. Types not listed, such as 6 or 12, end at the last
// return.
std::optional<std::string> targetClassName(const OstraNotificationInfo& n) {
    if (targetsOneOf(n.type, {7, 13, 14, 15, 22, 23, 24})) return n.fromUser ? std::optional(kTargetsProfile) : std::nullopt;
    if (targetsOneOf(n.type, {3, 8, 9, 10}))
        return n.waypointInfo || n.tripInfo ? std::optional<std::string>("OstraTripViewController") : std::nullopt;
    if (targetsOneOf(n.type, {4, 5}))
        return n.waypointInfo ? std::optional<std::string>("OstraRootCommentsViewController") : std::nullopt;
    if (targetsOneOf(n.type, {1, 2, 11})) {
        // The waypoint goes before the trip: a type 1 notification carrying both opens the
        // waypoint's comments.
        if (n.waypointInfo) return "OstraRootCommentsViewController";
        if (n.tripInfo) return "OstraTripCommentsViewController";
        return std::nullopt;
    }
    if (n.type == 18) return n.tripInfo ? std::optional<std::string>("OstraTripCommentsViewController") : std::nullopt;
    if (n.type == 16) return n.fromUser ? std::optional<std::string>("OstraUserFeedViewController") : std::nullopt;
    return std::nullopt;
}

void showProfile(const std::shared_ptr<OstraUserInfo>& user, const std::shared_ptr<ui::ViewController>& screen,
                 const std::string& area) {
    RL_ASSERT_MAIN_THREAD();
    auto nav = screen ? screen->navigationController() : nullptr;
    if (!nav || !user) return;
    if (auto profile = RLPlaceholderViewController::screenOrPlaceholder(kTargetsProfile, {{"userInfo", ui::Value(user)}},
                                                                       user->userName, area))
        nav->pushViewController(profile, true);
}

Opened open(const OstraNotificationInfo& notification, const std::shared_ptr<ui::ViewController>& list) {
    RL_ASSERT_MAIN_THREAD();
    auto nav = list ? list->navigationController() : nullptr;
    auto target = notification.presentViewControler();
    // An older screen puts itself on the stack, so nav is not used for it.
    if (auto older = std::dynamic_pointer_cast<OstraViewControllerBase>(target)) {
        older->showInNavigationStackAnimated(true);
        return Opened::OlderScreen;
    }
    if (target && ui::ClassRegistry::shared().classNameOf(target) == kTargetsProfile) {
        if (nav) nav->pushViewController(target, true);
        return Opened::Profile;
    }
    // The cast lets negative types count as above 25 too: -1 becomes 4294967295.
    if (!target && static_cast<unsigned>(notification.type) > 25) {
        ui::Application::sharedApplication()->openURL(kStorePageURL);
        return Opened::StorePage;
    }
    if (!target) {
        // A screen of later work: a placeholder keeps the tap leading somewhere.
        const auto className = targetClassName(notification);
        // A placeholder stands in only for a class that is not registered. When the class exists
        // but the notification gave no screen, the tap does nothing.
        if (!className || ui::ClassRegistry::shared().isRegistered(*className) || !nav) return Opened::Nothing;
        nav->pushViewController(RLPlaceholderViewController::forClass(*className, targetsPlaceholderTitle(notification)),
                                true);
        return Opened::Placeholder;
    }
    return Opened::OtherScreen;
}

}  // namespace NotificationTargets
