/*
 * Adds three things to the waypoint comments screen: a button to the trip, a single scroll to a
 * wanted comment, and a reply aimed at that comment. The opener sets the target fields, directly
 * or by key; modelDidLoad uses them up after a load and leaves the match in notificationComment.
 * doClickReply passes that on, and it is null as long as no target was found.
 */
#include "app/feed/OstraRootCommentsViewController.h"

#include <algorithm>

#include "app/feed/OstraCommentBar.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

std::shared_ptr<OstraRootCommentsViewController> OstraRootCommentsViewController::initWithDefaultView() {
    auto screen = initWithNibName<OstraRootCommentsViewController>(kNibName);
    screen->prepareDefaultView();
    return screen;
}

void OstraRootCommentsViewController::registerClass() {
    // The waypoint goes through its setter, while the target keys write their fields directly.
    // Both target keys belong together and must be set before the load completes: the flag alone
    // would spend the one search on id 0.
    shell::registerOlderScreen<OstraRootCommentsViewController>(kClassName)
        .receive<std::shared_ptr<OstraWaypoint>>(
            "waypoint", [](OstraRootCommentsViewController& screen,
                           std::shared_ptr<OstraWaypoint> waypoint) { screen.setWaypoint(std::move(waypoint)); })
        .receive<bool>("showCommentsAtBegining",
                       [](OstraRootCommentsViewController& screen, bool value) { screen.showCommentsAtBegining = value; })
        .receive<bool>("scrollToBottom",
                       [](OstraRootCommentsViewController& screen, bool value) { screen.scrollToBottom = value; })
        .receive<bool>("needReload", [](OstraRootCommentsViewController& screen, bool value) { screen.needReload = value; })
        .property("scrollToTargetComment", &OstraRootCommentsViewController::scrollToTargetComment)
        .property("targetCommentId", &OstraRootCommentsViewController::targetCommentId);
}

void OstraRootCommentsViewController::viewDidLoad() {
    OstraCommentsViewController::viewDidLoad();
    auto button = OstraViewFactory::tripButton();
    button->accessibilityLabel = "trip";
    // The button ends up in this screen's own navigation item, so its handler must not own the
    // screen.
    std::weak_ptr<OstraRootCommentsViewController> weak = sharedAs<OstraRootCommentsViewController>();
    CommentBar::onTap(button, [weak] {
        if (auto screen = weak.lock()) screen->jumpToTrip();
    });
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

void OstraRootCommentsViewController::jumpToTrip() {
    RL_ASSERT_MAIN_THREAD();
    const auto& point = waypoint();
    // Checked before the page is made, since the point supplies the trip's id and the page could
    // not be pushed without a navigation controller.
    if (!point || !navigationController()) return;
    auto page = ScreenByName::make("OstraTripViewController",
                                   {{"waypointScrollTo", ui::Value(point)}, {"tripId", ui::Value(point->travelId)}},
                                   kClassName);
    if (page) navigationController()->pushViewController(page, true);
}

void OstraRootCommentsViewController::modelDidLoad() {
    // The base goes first, so the search below sees the comments as its load handling leaves them.
    OstraCommentsViewController::modelDidLoad();
    // Only from the top: a list the user has scrolled meanwhile waits for a later load.
    if (!scrollToTargetComment || !table || table->contentOffset().y != 0) return;
    const auto& held = comments();
    if (held) {
        auto it = std::find_if(held->begin(), held->end(),
                               [&](const auto& comment) { return comment->commentId == targetCommentId; });
        if (it != held->end()) {
            notificationComment = *it;
            // The position in the held list, 2 for the third comment, is turned into a table row
            // by indexPathOfComment. The jump is not animated.
            table->scrollToRowAtIndexPath(indexPathOfComment(static_cast<size_t>(it - held->begin())),
                                          ui::TableViewScrollPosition::Top, false);
        }
    }
    // Reached without a match and without any comments too, so later loads do not pull the list
    // away from where the user is reading.
    scrollToTargetComment = false;
}

// When signInThen takes over, this call ends and the reply runs again later. The method pointer
// names the base, but doClickReply is virtual, so the repeat lands in this override and still
// carries notificationComment.
void OstraRootCommentsViewController::doClickReply() {
    RL_ASSERT_MAIN_THREAD();
    // As the base: after a sign-in, a second later.
    if (signInThen(1.0, &OstraCommentsViewController::doClickReply) || !waypoint()) return;
    CommentBar::presentAddCommentPage(*this, 1, waypoint()->remoteId, notificationComment,
                                      std::static_pointer_cast<OstraAddCommentDelegate>(self()));
}
