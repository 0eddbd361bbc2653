/*
 * Passes a sign-in answer on to the app state through hooks and announces it. signedIn() checks
 * the value first and touches nothing until both checks pass; then it stores the user, runs the
 * login step and posts the notification, in that order, so observers hear of it last.
 */
#include "app/net/RLAuthService.h"

#include "app/category/NSNumber+idValue.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraNetHooks.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/ThreadCheck.h"

namespace {

// Made on first use, so it does not depend on the order in which other globals are initialised.
core::SharedInstance<RLAuthService>& holder() {
    static core::SharedInstance<RLAuthService> instance;
    return instance;
}

}  // namespace

std::shared_ptr<RLAuthService> RLAuthService::shared() {
    return holder().get([] { return std::shared_ptr<RLAuthService>(new RLAuthService()); });
}

std::shared_ptr<RLAuthService> RLAuthService::allocate() {
    return holder().makeIfNone([] { return std::shared_ptr<RLAuthService>(new RLAuthService()); });
}

bool RLAuthService::isSignedIn() const {
    const auto& current = OstraModelHooks::shared().currentUserInfo;
    // A hook that is not set counts as signed out.
    return current && current() != nullptr;
}

core::Status RLAuthService::signedIn(const Json& user) {
    RL_ASSERT_MAIN_THREAD();
    // A broken answer must not replace whoever is signed in by an empty user.
    if (!user.is_object()) return core::Error("RLAuthService", 1, "The sign-in answer holds no user dictionary");
    if (idValue::idValue(core::field(user, "id")) == 0) return core::Error("RLAuthService", 2, "The sign-in answer's user has no id");

    auto info = OstraUserInfo::userInfoFromDict(user);
    if (const auto& set = OstraModelHooks::shared().setCurrentUserInfo) set(info);
    // An unset hook skips its step; the notification is posted all the same.
    if (const auto& login = OstraNetHooks::shared().userDidLogin) login();
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_AUTH_DID_SIGNIN);
    return {};
}
