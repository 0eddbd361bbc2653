#include "app/feed/FeedClasses.h"

#include "app/feed/OstraCommentsViewController.h"
#include "app/feed/OstraLikeViewController.h"
#include "app/feed/OstraTravelItemAddCommentPageController.h"
#include "app/shell/ShellClasses.h"

void registerFeedClasses() {
    OstraCommentsViewController::registerClass();
    OstraLikeViewController::registerNib();
    shell::registerOlderScreen<OstraLikeViewController>(OstraLikeViewController::kClassName);
    OstraTravelItemAddCommentPageController::registerClass();
}
