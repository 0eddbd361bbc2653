#pragma once
// The people lists, registered by name: the follow lists
// ("OstraUserListController"; keys "userinfo", "userId", "type"), the paged
// trip list ("OstraTravelListController"; "url", "noTripImageName",
// "ostraTitle"), the user search ("RLUserAddSearchViewController";
// "searchText"), the likes tab ("RLUserLikesTabViewController" in
// "RLUserStoryboard"; "data", "userId") with the liked photos
// ("RLUserLikeViewController"; "userinfo", "userId"), and a user's reviews
// ("RLUserReviewListViewController" in "RLUserStoryboard"; "userInfo",
// "userId"). Idempotent (registrations outlive test resets). Main loop only.

void registerPeopleListClasses();
