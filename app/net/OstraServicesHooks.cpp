#include "app/net/OstraServicesHooks.h"

#include <mutex>

#include "platform/core/Reset.h"

OstraServicesHooks OstraServicesHooks::defaults() {
    OstraServicesHooks hooks;
    hooks.shareNewMilageWithTrip = [](const std::shared_ptr<OstraTrip>&) {};
    hooks.shareFinishedTrip = [](const std::shared_ptr<OstraTrip>&) {};
    hooks.registerForDeviceID = [] {};
    hooks.fetchSplashImage = [] {};
    hooks.showSplashImage = [] {};
    hooks.checkNewVersion = [] {};
    hooks.readNotification = [](const std::shared_ptr<OstraNotificationInfo>&) {};
    hooks.handleTencentWeiboURL = [](const std::string&) { return false; };
    hooks.handleSinaWeiboURL = [](const std::string&) { return false; };
    hooks.askForSignUp = [] {};
    hooks.askForRating = [] {};
    hooks.askForSharingWithFriends = [] {};
    return hooks;
}

OstraServicesHooks& OstraServicesHooks::shared() {
    static OstraServicesHooks hooks = defaults();
    static std::once_flag registered;
    std::call_once(registered, [] { core::registerResetHook([] { hooks = defaults(); }); });
    return hooks;
}
