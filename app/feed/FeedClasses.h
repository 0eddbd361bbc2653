#pragma once
// The feed folder's screens and rows, registered by name: the feed list
// base's nib and the feed rows' nibs, the travel-products tab
// ("RLFeedVacationViewController"), the featured trips list
// ("RLFeaturedTripsViewController" in "RLFeaturedStoryboard"), the featured
// tab ("RLFeaturedViewController") and the editors' photos
// ("RLFeaturedPhotosViewController"), both in "RLFeaturedStoryboard", the
// featured photo screen ("RLFeaturedWaypointViewController"; keys
// "waypoint", "data"), the waypoint
// comments screen ("OstraCommentsViewController"; keys "waypoint",
// "showCommentsAtBegining", "scrollToBottom", "needReload"), its likers row
// ("OstraLikeViewController") and the full-page comment editor
// ("OstraTravelItemAddCommentPageController"; keys "remoteId", "type",
// "toUserName", "toUserId"), the waypoint comments opened from outside the
// trip ("OstraRootCommentsViewController"; also "scrollToTargetComment",
// "targetCommentId") and a trip's comments ("OstraTripCommentsViewController";
// keys "trip", "targetCommentId", "fromNotificationCell"). Idempotent (registrations outlive test resets).
// Main loop only.

void registerFeedClasses();
