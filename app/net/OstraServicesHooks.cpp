/*
 * Supplies the process-wide table of service callbacks and the defaults it starts with. Callers
 * reach it through shared(), and whoever installs a slot writes into that same table. A process
 * reset puts the defaults back, which discards installed slots.
 */
#include "app/net/OstraServicesHooks.h"

#include <mutex>

#include "app/net/OstraBusinessRequest.h"
#include "platform/core/Log.h"
#include "platform/core/Reset.h"

// removeTrip and markPhotoAsCover are not assigned here, so they stay empty. Calling an empty
// std::function throws, so callers must test these two first.
OstraServicesHooks OstraServicesHooks::defaults() {
    OstraServicesHooks hooks;
    hooks.shareNewMilageWithTrip = [](const std::shared_ptr<OstraTrip>&) {};
    hooks.shareFinishedTrip = [](const std::shared_ptr<OstraTrip>&) {};
    hooks.reportShareToWeixin = [](uint64_t tripId, bool isSession) {
        // Nobody hears the answer; the business registry keeps the request until it ends.
        auto report = OstraBusinessRequest::create<OstraBusinessRequest>();
        auto request = report->requestWithPath("accounts/shared_to_wechat/");
        request->setPostValue(tripId, "trip_id");
        request->setPostValue(isSession ? "1" : "2", "type");
        report->startRequest();
    };
    hooks.shareImage = [](const std::shared_ptr<const gfx::Image>&, const std::string& title, const std::string& url,
                          OstraShareTarget target, bool) {
        core::logWarning("OstraServices", "no sharing service to send \"" + title + "\" (" + url + ") to target " +
                                              std::to_string(static_cast<int>(target)));
    };
    hooks.registerForDeviceID = [] {};
    hooks.fetchSplashImage = [] {};
    hooks.showSplashImage = [] {};
    hooks.checkNewVersion = [] {};
    hooks.readNotification = [](const std::shared_ptr<OstraNotificationInfo>&) {};
    // False tells the caller that the URL was not handled.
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
    // Registered once, however often shared() is called. The reset assigns into the existing
    // object, so references handed out earlier stay valid and see the defaults again.
    std::call_once(registered, [] { core::registerResetHook([] { hooks = defaults(); }); });
    return hooks;
}
