/*
 * Builds the default slots and keeps the one set that shared() hands out to the whole process. The
 * default getter and setter work on the same function-local user, so one returns what the other
 * stored. The first call of shared() also registers the reset hook and the language source of the
 * fonts.
 */
#include "app/model/OstraModelHooks.h"

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraUserInfo.h"
#include "platform/core/Reset.h"
#include "platform/core/Settings.h"

namespace {

// The signed-in user of the default slots.
std::shared_ptr<OstraUserInfo>& defaultCurrentUser() {
    static std::shared_ptr<OstraUserInfo> user;
    return user;
}

}  // namespace

OstraModelHooks OstraModelHooks::defaults() {
    OstraModelHooks hooks;
    hooks.currentUserInfo = [] { return defaultCurrentUser(); };
    hooks.setCurrentUserInfo = [](std::shared_ptr<OstraUserInfo> user) { defaultCurrentUser() = std::move(user); };
    hooks.chinese = [] { return core::currentLanguage() == "zh-Hans"; };
    hooks.currentTripLocalId = [] { return uint64_t{0}; };
    hooks.ownPhotoLikeChanged = [](bool liked) { OstraUserInfo::ownPhotoLikeChanged(liked); };
    return hooks;
}

OstraModelHooks& OstraModelHooks::shared() {
    static OstraModelHooks hooks = [] {
        // The hook may run only after this initializer has finished, because its call of shared()
        // would otherwise re-enter the static's own initialization.
        core::registerResetHook([] {
            defaultCurrentUser().reset();
            OstraModelHooks::shared() = OstraModelHooks::defaults();
        });
        // Fonts and date texts of the category folder follow the app state's flag.
        Gotham::setChineseInterfaceSource([] {
            // Looked up on each call, so a slot replaced later takes effect; an empty slot falls
            // back to the language rule.
            const auto& flag = OstraModelHooks::shared().chinese;
            return flag ? flag() : core::currentLanguage() == "zh-Hans";
        });
        return OstraModelHooks::defaults();
    }();
    return hooks;
}
