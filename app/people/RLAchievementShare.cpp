/*
 * Builds the link to a user's web page and opens the share composer with a prepared text.
 * shareAchievements() combines the two: localized text, link, post path and share type go to
 * openComposer().
 */
#include "app/people/RLAchievementShare.h"

#include "app/net/OstraAPIBase.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Url.h"

namespace RLAchievementShare {

std::string userPageLink(uint64_t userId, bool withoutWww, bool trailingSlash) {
    auto base = core::Url::fromString(ostraWebBase());
    // A web base that does not parse leaves the host empty instead of failing.
    std::string host = base ? base->host() : std::string();
    if (withoutWww && host.rfind("www.", 0) == 0) host.erase(0, 4);
    return core::format("http://%@/u/%llu%@", host, static_cast<unsigned long long>(userId), trailingSlash ? "/" : "");
}

bool openComposer(const std::string& text, const std::string& postUrl, int shareType) {
    auto screen = shell::makeScreen("OstraShareTextViewController", {{"defaultText", ui::Value(text)},
                                                                     {"postUrl", ui::Value(postUrl)},
                                                                     {"shareType", ui::Value(shareType)}});
    // A screen that could not be made ends the test early, so nothing is pushed.
    return screen && shell::showOnVisibleStack(screen);
}

bool shareAchievements(uint64_t userId) {
    // Text and link are joined without a space; a separator has to come from the localized text.
    return openComposer(core::localized("SHARE_ACHIEVEMENTS_TEXT") +
                            userPageLink(userId, true, false),
                        "accounts/share_to_sns/achievement/", 0);
}

}  // namespace RLAchievementShare
