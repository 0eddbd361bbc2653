/*
 * Splits a sign-in into reading the user and storing it, so that a caller can stop at a null user
 * before the app state or the defaults change.
 */
#include "app/account/OstraSignIn.h"

#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "platform/core/UserDefaults.h"

std::shared_ptr<OstraUserInfo> signedInUserFromAnswer(const Json* answer) {
    if (!answer || !answer->is_object()) return nullptr;
    auto user = OstraUserInfo::userInfoFromDict(*answer);
    if (!user || user->userId == 0) return nullptr;
    return user;
}

void storeSignedInUser(const std::shared_ptr<OstraUserInfo>& user, const std::vector<http::Cookie>& cookies) {
    OstraModel::sharedInstance()->setCurrentUserInfo(user);
    auto defaults = core::UserDefaults::standardUserDefaults();
    bool stored = false;
    for (const auto& cookie : cookies) {
        if (cookie.name != "sessionid") continue;
        // If several cookies have this name, the last one wins.
        defaults->setObject(cookie.properties(), kSessionIdDefaultsKey);
        stored = true;
    }
    if (stored) defaults->synchronizeOrLog();
}
