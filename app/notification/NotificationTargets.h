#pragma once
// Opening what a notification row is about, the same way from both
// notification lists: the target screen (OstraNotificationInfo::
// presentViewControler) pushed, a profile pushed on the list's own stack,
// a placeholder for a target class that is not registered, the
// app's store page for a type this version does not know, else nothing.
// Main loop only.
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ViewController;
}
class OstraNotificationInfo;
class OstraUserInfo;

namespace NotificationTargets {

enum class Opened { Nothing, OlderScreen, Profile, OtherScreen, Placeholder, StorePage };

// The app's own page in the store, opened for types above 25.
inline constexpr const char* kStorePageURL = "itms-apps://itunes.apple.com/app/id723958414";

// The screen class a notification of this kind opens, when it has a target.
std::optional<std::string> targetClassName(const OstraNotificationInfo& notification);

// The profile of `user` pushed on the navigation controller of `screen`
// (a placeholder when the profile class is not registered); nothing without
// either. `area` names the caller in the log.
void showProfile(const std::shared_ptr<OstraUserInfo>& user, const std::shared_ptr<ui::ViewController>& screen,
                 const std::string& area);

// Opens the target from `list` (the screen showing the row).
Opened open(const OstraNotificationInfo& notification, const std::shared_ptr<ui::ViewController>& list);

}  // namespace NotificationTargets
