/*
 * Holds a user page full screen. setUser or setNotification stores the user, loadView makes the
 * view the page goes into, and viewDidLoad runs the embed segue, which comes back through
 * prepareForSegue to place the page there. The user has to be set before the view loads, as it is
 * handed on only at that moment. Other segues go to the shared push handling, and the sign-in
 * panel slides over the same view.
 */
#include "app/pad/RLPadUserPageViewController.h"

#include "app/model/OstraUserInfo.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadPushTargets.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

std::string RLPadUserPageViewController::storyboardName() { return pad::kMainStoryboard; }

void RLPadUserPageViewController::setNotification(const std::shared_ptr<OstraNotificationInfo>& notification) {
    if (!notification) return;
    // Replaces the stored user even when the notification names neither, which leaves it null;
    // prepareForSegue then hands nothing over.
    user = notification->user ? notification->user : notification->fromUser;
}

void RLPadUserPageViewController::loadView() {
    RLViewController::loadView();
    auto root = view();
    root->setBackgroundColor(padlayout::kPageBackground);
    auto embed = ui::View::create(root->bounds());
    embed->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    root->addSubview(embed);
    userEmbedView = embed;
    leftPanelEmbedView = padlayout::addLeftPanelContainer(root, 0);
}

void RLPadUserPageViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    performSegueWithIdentifier(pad::kSegueEmbedUser, ui::Value(sharedAs<RLPadUserPageViewController>()));
}

void RLPadUserPageViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                  const ui::Value& sender) {
    RLViewController::prepareForSegue(segue, sender);
    if (segue->identifier() != pad::kSegueEmbedUser) {
        // The page's own trip, user and web links, handed up to the holder.
        pad::preparePushSegue(segue, sender);
        return;
    }
    auto page = segue->destinationViewController();
    auto embed = userEmbedView.lock();
    if (!page || !embed) return;
    // The user goes in before page->view() is first used, because that first use loads the page's
    // view, and the page should know its user by then.
    if (user) pad::handOver(page, "user", ui::Value(user));
    page->view()->setFrame(embed->bounds());
    page->view()->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    embed->addSubview(page->view());
}

void RLPadUserPageViewController::onBack() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void RLPadUserPageViewController::showAuthView() { showLeftPanel(pad::kSegueAuth); }

void RLPadUserPageViewController::hideAuthView() { hideLeftPanel(); }
