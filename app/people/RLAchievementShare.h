#pragma once
// The texts and composer of the achievement shares, written once for the
// achievement pages and the second profile layout. Main loop only.
#include <cstdint>
#include <string>

namespace RLAchievementShare {

// "http://<web host>/u/<id>", the host without a leading "www." when
// `withoutWww`, and a closing "/" when `trailingSlash`.
std::string userPageLink(uint64_t userId, bool withoutWww, bool trailingSlash);
// The text share composer ("OstraShareTextViewController") with its default
// text, post path and share type, pushed on the stack the user sees. False
// when nothing opened.
bool openComposer(const std::string& text, const std::string& postUrl, int shareType);
// A user's achievements: share type 0 to "accounts/share_to_sns/achievement/".
bool shareAchievements(uint64_t userId);

}  // namespace RLAchievementShare
