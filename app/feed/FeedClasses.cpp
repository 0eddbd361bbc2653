/*
 * Makes the feed folder's screens and rows known by name, in one call on the main thread. It
 * registers the shell's classes first and then lets each feed class register its own nib, scene or
 * class, so calling this once is enough before any of them is made by name.
 */
#include "app/feed/FeedClasses.h"

#include "app/feed/OstraCommentsViewController.h"
#include "app/feed/OstraLikeViewController.h"
#include "app/feed/OstraRootCommentsViewController.h"
#include "app/feed/OstraTravelItemAddCommentPageController.h"
#include "app/feed/OstraTripCommentsViewController.h"
#include "app/feed/RLFeaturedPhotosViewController.h"
#include "app/feed/RLFeaturedTripsViewController.h"
#include "app/feed/RLFeaturedViewController.h"
#include "app/feed/RLFeaturedWaypointViewController.h"
#include "app/feed/RLFeedCell.h"
#include "app/feed/RLFeedVacationViewController.h"
#include "app/feed/RLFeedViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/ThreadCheck.h"

void registerFeedClasses() {
    RL_ASSERT_MAIN_THREAD();
    shell::registerShellClasses();
    RLFeedViewController::registerNib();
    RLFeedCell::registerNibs();
    RLFeedVacationViewController::registerClass();
    RLFeaturedTripsViewController::registerScene();
    RLFeaturedViewController::registerScene();
    RLFeaturedPhotosViewController::registerScene();
    OstraCommentsViewController::registerClass();
    OstraLikeViewController::registerNib();
    // The likers row takes two steps: its nib is registered above, and here the class itself goes
    // under its kClassName through the shell's helper.
    shell::registerOlderScreen<OstraLikeViewController>(OstraLikeViewController::kClassName);
    OstraTravelItemAddCommentPageController::registerClass();
    OstraRootCommentsViewController::registerClass();
    OstraTripCommentsViewController::registerClass();
    RLFeaturedWaypointViewController::registerClass();
}
