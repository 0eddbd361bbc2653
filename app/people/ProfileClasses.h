#pragma once
// The profile pages' classes, registered by name: the profile page
// ("RLUserViewController" in "RLUserStoryboard"; keys "userInfo", "data",
// "userId"), its friending dialog ("RLAddFriendDialog"), the find-friends
// screen ("RLUserAddViewController"; key "showWeixinActionSheet"), the
// social friends lists ("RLUserAddWeiboSinaViewController",
// "RLUserAddWeiboTencentViewController") and the recommended-users guide
// ("RLHotUserViewController"; keys "type", "followingTypes"). Idempotent
// (registrations outlive test resets). Main loop only.

void registerProfileClasses();
