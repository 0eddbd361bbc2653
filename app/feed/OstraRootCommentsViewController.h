#pragma once
// A waypoint's comments opened from outside its trip: a notification row,
// an own link ("comment" with a waypoint) or a page's jump to the comments.
// Besides what the waypoint comments screen does, it can scroll once to the
// comment a notification is about, its bar button opens the trip at the
// waypoint, and its full-page reply answers that comment's author.
//
// The target: while scrollToTargetComment is set, a completed load that
// finds the list at offset 0 looks for targetCommentId among the comments
// held; found, the comment becomes notificationComment and its row goes to
// the top; found or not, the flag is then cleared. A load that finds the
// list scrolled keeps the flag for a later load. A target beyond the first
// page, or deleted meanwhile, is not found: nothing scrolls and the reply
// names nobody.
//
// By class name ("OstraRootCommentsViewController") the keys of the
// waypoint comments screen and "scrollToTargetComment", "targetCommentId".
// Signed out, the full-page reply opens the sign-in screen first.
// Main loop only.
#include <cstdint>
#include <memory>

#include "app/feed/OstraCommentsViewController.h"

class OstraRootCommentsViewController : public OstraCommentsViewController {
public:
    static constexpr const char* kClassName = "OstraRootCommentsViewController";

    static std::shared_ptr<OstraRootCommentsViewController> initWithDefaultView();
    static void registerClass();
    std::string className() const override { return kClassName; }

    uint64_t targetCommentId = 0;
    bool scrollToTargetComment = false;
    // The held comment the target named, once found.
    std::shared_ptr<OstraCommentInfo> notificationComment;

    // The trip page at this waypoint (the bar button).
    void jumpToTrip();

    void viewDidLoad() override;
    void modelDidLoad() override;
    void doClickReply() override;
};
