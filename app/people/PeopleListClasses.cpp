/*
 * Makes the people screens available by name by calling each class's own registration, after the
 * shell's. A repeated call adds nothing for the follow lists, for instance, whose registerClass()
 * does its work once behind a function-local static.
 */
#include "app/people/PeopleListClasses.h"

#include "app/people/OstraTravelListController.h"
#include "app/people/OstraUserListController.h"
#include "app/people/RLUserAddSearchViewController.h"
#include "app/people/RLUserLikeViewController.h"
#include "app/people/RLUserLikesTabViewController.h"
#include "app/people/RLUserReviewListViewController.h"
#include "app/shell/RLWebViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/ThreadCheck.h"

void registerPeopleListClasses() {
    RL_ASSERT_MAIN_THREAD();
    shell::registerShellClasses();
    // The likes tab shows the bookmarked topics in the in-app browser.
    RLWebViewController::registerClass();
    OstraUserListController::registerClass();
    OstraTravelListController::registerClass();
    RLUserAddSearchViewController::registerClass();
    RLUserLikeViewController::registerClass();
    RLUserLikesTabViewController::registerClass();
    RLUserReviewListViewController::registerClass();
}
