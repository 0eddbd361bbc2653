#include "app/net/OstraSessionEnd.h"

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraNetHooks.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"
#include "platform/http/CookieStorage.h"

namespace ostraSession {

namespace {

bool endedElsewhere(const Json& answer) {
    return answer.is_object() && core::intValue(answer, "error_code") == kEndedElsewhereErrorCode;
}

uint64_t epoch = 0;

void forgetSessionCookie() {
    auto cookies = http::CookieStorage::shared();
    for (const auto& cookie : cookies->cookiesForURL(ostraAPIBase() + "/"))
        if (cookie.name == "sessionid") cookies->deleteCookie(cookie);
}

}  // namespace

std::string endedText(const Json& answer) {
    return core::localized(endedElsewhere(answer) ? "LOGIN_AGAIN_PASSWORD_CHANGED" : "LOGIN_AGAIN");
}

uint64_t currentEpoch() {
    RL_ASSERT_MAIN_THREAD();
    return epoch;
}

void sessionEnded(const Json& answer, uint64_t sentInEpoch) {
    RL_ASSERT_MAIN_THREAD();
    // Sent before the last session ended: whatever cookie is stored now is newer.
    if (sentInEpoch != epoch) return;
    forgetSessionCookie();
    auto& hooks = OstraNetHooks::shared();
    // Several requests were on their way with the ended session: the first
    // answer signs out and says so, the others find nobody signed in.
    if (hooks.signedIn && !hooks.signedIn()) return;
    ++epoch;
    if (hooks.userDidLogout) hooks.userDidLogout();
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_AUTH_DID_SIGNOUT);
    if (hooks.showToast)
        hooks.showToast(endedText(answer),
                        endedElsewhere(answer) ? kEndedElsewhereNoticeMilliseconds : kNoticeMilliseconds);
}

}  // namespace ostraSession
