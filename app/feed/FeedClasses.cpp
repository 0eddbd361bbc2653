#include "app/feed/FeedClasses.h"

#include "app/feed/RLFeaturedTripsViewController.h"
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
}
