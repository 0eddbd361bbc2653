#include "app/net/RLAuthService.h"

#include <mutex>

#include "app/category/NSNumber+idValue.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraNetHooks.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Reset.h"

namespace {

std::mutex& classLock() {
    static std::mutex m;
    return m;
}
std::shared_ptr<RLAuthService>& instanceSlot() {
    static std::shared_ptr<RLAuthService> instance;
    return instance;
}

void registerReset() {
    static std::once_flag once;
    std::call_once(once, [] {
        core::registerResetHook([] {
            std::lock_guard lock(classLock());
            instanceSlot().reset();
        });
    });
}

}  // namespace

std::shared_ptr<RLAuthService> RLAuthService::shared() {
    registerReset();
    {
        std::lock_guard lock(classLock());
        if (instanceSlot()) return instanceSlot();
    }
    if (auto made = allocate()) return made;
    std::lock_guard lock(classLock());
    return instanceSlot();
}

std::shared_ptr<RLAuthService> RLAuthService::allocate() {
    registerReset();
    std::lock_guard lock(classLock());
    if (instanceSlot()) return nullptr;
    instanceSlot() = std::shared_ptr<RLAuthService>(new RLAuthService());
    return instanceSlot();
}

bool RLAuthService::isSignedIn() const {
    const auto& current = OstraModelHooks::shared().currentUserInfo;
    return current && current() != nullptr;
}

core::Status RLAuthService::signedIn(const Json& user) {
    // A broken answer must not replace whoever is signed in by an empty user.
    if (!user.is_object()) return core::Error("RLAuthService", 1, "The sign-in answer holds no user dictionary");
    if (idValue::idValue(core::field(user, "id")) == 0) return core::Error("RLAuthService", 2, "The sign-in answer's user has no id");

    auto info = OstraUserInfo::userInfoFromDict(user);
    if (const auto& set = OstraModelHooks::shared().setCurrentUserInfo) set(info);
    if (const auto& login = OstraNetHooks::shared().userDidLogin) login();
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_AUTH_DID_SIGNIN);
    return {};
}
