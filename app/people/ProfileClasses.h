#pragma once
// The profile pages' classes, registered by name: the profile page
// ("RLUserViewController" in "RLUserStoryboard"; keys "userInfo", "data",
// "userId"), its friending dialog ("RLAddFriendDialog"), the find-friends
// screen ("RLUserAddViewController"; key "showWeixinActionSheet"), the
// social friends lists ("RLUserAddWeiboSinaViewController",
// "RLUserAddWeiboTencentViewController") and the recommended-users guide
// ("RLHotUserViewController"; keys "type", "followingTypes"), the
// achievement page ("RLUserAchievementViewController" in "RLUserStoryboard";
// "user", "userId") and the achievement summary ("RLAchievementsViewController";
// "userinfo", "userId") and the second profile layout
// ("RLUserViewController_ver2"; "userInfo", "userId"). Idempotent
// (registrations outlive test resets). Main loop only.

void registerProfileClasses();
