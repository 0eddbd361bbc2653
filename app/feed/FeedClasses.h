#pragma once
// Registers the feed folder's screens by class name (and their nibs), so
// the runner and screens of other folders can make them: the waypoint
// comments screen ("OstraCommentsViewController"; keys "waypoint",
// "showCommentsAtBegining", "scrollToBottom", "needReload"), its likers row
// ("OstraLikeViewController") and the full-page comment editor
// ("OstraTravelItemAddCommentPageController"; keys "remoteId", "type",
// "toUserName", "toUserId"). Idempotent. Main loop only.
void registerFeedClasses();
