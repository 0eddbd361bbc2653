/*
 * Defines the tablet's main storyboard as a table of scene factories and named segues. Scenes are
 * registered first, then the segues that lead from one scene to another, and both sides are
 * matched by name strings, so a scene's name must be the same where it is registered and where a
 * segue points to it. Embeds put a scene inside its host, pushes go onto a navigation stack, and
 * panels that push further screens are wrapped in a navigation scene of their own. Factories run
 * when a scene is made, not while the board is being defined.
 */
#include "app/pad/PadBoard.h"

#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadEmbedSegue.h"
#include "app/pad/RLPadFrontPushSegue.h"
#include "app/pad/RLPadMapReplayViewController.h"
#include "app/pad/RLPadNavigationController.h"
#include "app/pad/RLPadRootTabBarController.h"
#include "app/pad/RLPadShareTripViewControllers.h"
#include "app/pad/RLPadShareViewControllers.h"
#include "app/pad/RLPadSignInViewControllers.h"
#include "app/pad/RLPadTripCommentViewController.h"
#include "app/pad/RLPadTripViewController.h"
#include "app/pad/RLPadTripsViewController.h"
#include "app/pad/RLPadUserAchievementViewController.h"
#include "app/pad/RLPadUserFollowViewControllers.h"
#include "app/pad/RLPadUserLikeWishViewControllers.h"
#include "app/pad/RLPadUserPMViewController.h"
#include "app/pad/RLPadUserPageViewController.h"
#include "app/pad/RLPadUserTripsViewController.h"
#include "app/pad/RLPadUserViewController.h"
#include "app/pad/RLPadWaypointCommentsViewController.h"
#include "app/pad/RLPadWebViewController.h"

namespace {

// Scenes of this storyboard's own.
constexpr const char* kSignInNavigationScene = "RLPadSignInNavigationController";
// The class's own name, because addScene() registers the screen under it. The same scene serves as
// a pane of the user page and as a push destination.
constexpr const char* kPMScene = RLPadUserPMViewController::kClassName;
// This and the other navigation names stand for stacks, not classes: each is registered below with
// a factory that wraps a first screen.
constexpr const char* kInboxNavigationScene = "RLPadUserInboxNavigationController";
constexpr const char* kUserWebNavigationScene = "RLPadUserWebNavigationController";
// The two tab names are also the class names that sceneOrPlaceholder() looks up, so registering a
// class under one of them replaces its placeholder.
constexpr const char* kLocalTripTabScene = "RLPadLocalTripTab";
constexpr const char* kSettingsTabScene = "RLPadSettingsTab";
constexpr const char* kTripCommentScene = RLPadTripCommentViewController::kClassName;
constexpr const char* kTripCommentNavigationScene = "RLPadTripCommentNavigationController";

// A push names only its destination; the stack that receives it is that of the screen performing
// the segue.
ui::SegueDefinition padPush(const std::string& destination) {
    return ui::SegueDefinition(ui::SegueKind::Push, destination);
}

// The sign-in panel and the push segues every host of web links offers.
void addHostSegues(ui::Storyboard& board, const std::string& scene) {
    // The panel embeds the sign-in stack, not the bare sign-in screen, because the sign-in flow
    // pushes its later steps.
    board.registerSegue(scene, pad::kSegueAuth, RLPadEmbedSegue::definition(kSignInNavigationScene, pad::kSegueAuth));
    board.registerSegue(scene, pad::kSegueToTrip, padPush(pad::kTripPageScene));
    board.registerSegue(scene, pad::kSegueToUser, padPush(RLPadUserPageViewController::kClassName));
    board.registerSegue(scene, pad::kSegueToWeb, padPush(RLPadWebPageViewController::kClassName));
}

}  // namespace

namespace padboard {

// Order matters in one place: the root's front pushes are registered after the common host segues,
// which use the same names. A new screen needs its scene here as well as the segues that reach it.
void defineMainStoryboard() {
    auto board = ui::Storyboard::define(pad::kMainStoryboard);
    padboard::addScene<RLPadRootTabBarController>(*board);
    // The initial scene is what the board opens with, so the tab bar controller is the root of
    // everything below.
    board->setInitialScene(RLPadRootTabBarController::kClassName);
    padboard::addScene<RLPadUserPageViewController>(*board);
    padboard::addScene<RLPadWebPageViewController>(*board);
    padboard::addScene<RLPadProductsViewController>(*board);
    padboard::addScene<RLPadUserWebViewController>(*board);
    padboard::addScene<RLPadUserInboxViewController>(*board);
    padboard::addScene<RLPadSignInViewController>(*board);
    padboard::addScene<RLPadSignUpViewController>(*board);
    padboard::addScene<RLPadSignUpAvatarViewController>(*board);
    padboard::addScene<RLPadSignUpChangeUsernameViewController>(*board);
    padboard::addScene<RLPadUserFollowingViewController>(*board);
    padboard::addScene<RLPadUserFollowerViewController>(*board);
    padboard::addScene<RLPadUserInviteViewController>(*board);
    padboard::addScene<RLPadShareSelectViewController>(*board);
    padboard::addScene<RLPadShareComposeViewController>(*board);
    padboard::addScene<RLPadTripShareSelectViewController>(*board);
    padboard::addScene<RLPadTripShareComposeViewController>(*board);
    padboard::addScene<RLPadTripShareComposePhotoViewController>(*board);
    padboard::addScene<RLPadWaypointShareSelectViewController>(*board);
    padboard::addScene<RLPadWaypointShareComposeViewController>(*board);
    // The stack begins at the sign-in screen; sign-up, the name change and the avatar step are
    // pushed on top of it by the segues at the end.
    board->registerScene(kSignInNavigationScene, [] {
        auto signIn = pad::makeScreen(RLPadSignInViewController::kClassName);
        return std::static_pointer_cast<ui::ViewController>(RLPadNavigationController::create(signIn));
    });
    // The share screens' stacks (a panel's, the waypoint popover's).
    const std::pair<const char*, const char*> shareStacks[] = {
        {pad::kShareNavigationScene, pad::kShareSelectScene},
        {pad::kTripShareNavigationScene, RLPadTripShareSelectViewController::kClassName},
        {pad::kWaypointShareNavigationScene, RLPadWaypointShareSelectViewController::kClassName}};
    // Each stack starts at its picker. The lambda copies just the pointer `first`, since the table
    // is gone by the time a scene is made; the names must therefore be constants that outlive this
    // function.
    for (const auto& [stack, first] : shareStacks)
        board->registerScene(stack, [first] {
            auto picker = pad::makeScreen(first);
            return std::static_pointer_cast<ui::ViewController>(RLPadNavigationController::create(picker));
        });
    // Unlike addScene(), this asks the class registry each time the scene is made, so a factory
    // registered later still takes effect. With none, the trip page's own class is built.
    board->registerScene(pad::kTripPageScene, padboard::sceneOrOwn<RLPadTripViewController>(pad::kTripPageScene));
    board->registerScene(pad::kHotTripsScene, padboard::sceneOrOwn<RLPadTripsViewController>(pad::kHotTripsScene));
    // Made through its own create(), which addScene() would bypass by constructing the object
    // directly.
    board->registerScene(RLPadMapReplayViewController::kClassName, [] {
        return std::static_pointer_cast<ui::ViewController>(RLPadMapReplayViewController::create());
    });
    board->registerScene(
        RLPadTripViewController::kWaypointCommentsScene,
        padboard::sceneOrOwn<RLPadWaypointCommentsViewController>(RLPadTripViewController::kWaypointCommentsScene));
    // The comments screen is wrapped for the trip page's panel. It is asked for by its scene name,
    // which is registered just below; that order is fine because the lambda runs later.
    board->registerScene(kTripCommentNavigationScene, [] {
        auto comments = pad::makeScreen(kTripCommentScene);
        return std::static_pointer_cast<ui::ViewController>(RLPadNavigationController::create(comments));
    });
    board->registerScene(kTripCommentScene, padboard::sceneOrOwn<RLPadTripCommentViewController>(kTripCommentScene));
    padboard::addScene<RLPadUserViewController>(*board);
    padboard::addScene<RLPadUserTripsViewController>(*board);
    padboard::addScene<RLPadUserFavViewController>(*board);
    padboard::addScene<RLPadUserLikeViewController>(*board);
    padboard::addScene<RLPadUserWishViewController>(*board);
    padboard::addScene<RLPadUserAchievementViewController>(*board);
    padboard::addScene<RLPadUserPMViewController>(*board);
    // These two panes push web pages and message screens, so each gets a stack. The pane's name is
    // copied into the lambda, which outlives the loop.
    for (auto [scene, pane] : {std::pair{kInboxNavigationScene, RLPadUserInboxViewController::kClassName},
                               std::pair{kUserWebNavigationScene, RLPadUserWebViewController::kClassName}})
        board->registerScene(scene, [pane = std::string(pane)] {
            return std::static_pointer_cast<ui::ViewController>(
                RLPadNavigationController::create(pad::makeScreen(pane)));
        });
    // The string key is the title shown while no class is registered for the tab.
    board->registerScene(kLocalTripTabScene, padboard::sceneOrPlaceholder(kLocalTripTabScene, "PAD_TAB_LOCAL_TRIP"));
    board->registerScene(kSettingsTabScene, padboard::sceneOrPlaceholder(kSettingsTabScene, "PAD_TAB_SETTINGS"));

    // The root: its tabs, the sign-in panel, the pages it pushes.
    const std::string root = RLPadRootTabBarController::kClassName;
    // The number ties each segue to a tab of the root, counted from 0: hot trips, products, user
    // page, local trip, settings. Reordering the tabs means changing these numbers as well.
    board->registerSegue(root, pad::tabEmbedSegue(0), RLPadEmbedSegue::definition(pad::kHotTripsScene));
    board->registerSegue(root, pad::tabEmbedSegue(1),
                         RLPadEmbedSegue::definition(RLPadProductsViewController::kClassName));
    // The tab embeds the user screen directly, while a pushed user page wraps the same scene in a
    // holder. It passes a title constant where the panel segues pass their own name.
    board->registerSegue(root, pad::tabEmbedSegue(2),
                         RLPadEmbedSegue::definition(pad::kUserPageScene, pad::kUserTabTitle));
    board->registerSegue(root, pad::tabEmbedSegue(3), RLPadEmbedSegue::definition(kLocalTripTabScene));
    board->registerSegue(root, pad::tabEmbedSegue(4), RLPadEmbedSegue::definition(kSettingsTabScene));
    // This gives the root plain pushes for trip, user and web under the same names as the front
    // pushes that follow, so it has to stay ahead of them. What it contributes for good is the
    // sign-in panel.
    addHostSegues(*board, root);
    // The root's pages come from links and opened pushes: in front of
    // whatever its stack presents (the trip editor), not behind it.
    board->registerSegue(root, pad::kSegueToTrip, RLPadFrontPushSegue::definition(pad::kTripPageScene));
    board->registerSegue(root, pad::kSegueToUser, RLPadFrontPushSegue::definition(RLPadUserPageViewController::kClassName));
    board->registerSegue(root, pad::kSegueToWeb, RLPadFrontPushSegue::definition(RLPadWebPageViewController::kClassName));

    // The trip page: its map, its panels and the user page.
    const std::string trip = RLPadTripViewController::kClassName;
    // The map is embedded under its class name, which is passed a second time as the definition's
    // second argument.
    board->registerSegue(trip, RLPadTripViewController::kSegueEmbedMap,
                         RLPadEmbedSegue::definition(RLPadMapReplayViewController::kClassName,
                                                     RLPadMapReplayViewController::kClassName));
    // The trip page does not use addHostSegues(): it takes the sign-in panel and its own push to a
    // user, without that helper's trip and web pushes.
    board->registerSegue(trip, pad::kSegueAuth, RLPadEmbedSegue::definition(kSignInNavigationScene, pad::kSegueAuth));
    board->registerSegue(
        trip, RLPadTripViewController::kSegueTripComment,
        RLPadEmbedSegue::definition(kTripCommentNavigationScene, RLPadTripViewController::kSegueTripComment));
    board->registerSegue(trip, RLPadTripViewController::kSegueToUser, padPush(RLPadUserPageViewController::kClassName));

    const std::string holder = RLPadUserPageViewController::kClassName;
    // The holder is the page that pushes lead to; its content is the same user scene the tab
    // embeds, so a change to that scene shows in both places.
    board->registerSegue(holder, pad::kSegueEmbedUser, RLPadEmbedSegue::definition(pad::kUserPageScene));
    addHostSegues(*board, holder);

    const std::string page = RLPadWebPageViewController::kClassName;
    // A web page is itself a host of links, so it can push another web page, a trip or a user.
    addHostSegues(*board, page);
    board->registerSegue(page, pad::kSegueTripShare,
                         RLPadEmbedSegue::definition(pad::kShareNavigationScene, pad::kSegueTripShare));
    // From a full web page the message screen is pushed on the page's own stack; the detail panes
    // further down have the same segue for the panel's stack.
    board->registerSegue(page, pad::kSegueToPM, padPush(kPMScene));

    // The share screens push their composers inside the panel's (or the
    // popover's) stack.
    const std::pair<const char*, const char*> composers[] = {
        {pad::kShareSelectScene, RLPadShareComposeViewController::kClassName},
        {RLPadTripShareSelectViewController::kClassName, RLPadTripShareComposeViewController::kClassName},
        {RLPadWaypointShareSelectViewController::kClassName, RLPadWaypointShareComposeViewController::kClassName}};
    // Three pickers times three services make nine segues. The services of one picker share a
    // composer, so only the segue's name tells which one was chosen. A new service needs one entry
    // in the inner list, a new kind of share one row in the table.
    for (const auto& [select, composer] : composers)
        for (const char* segue :
             {padshare::kSegueComposeSina, padshare::kSegueComposeQzone, padshare::kSegueComposeTencent})
            board->registerSegue(select, segue, padPush(composer));
    // Of the three composers, only the trip's gets a photo step here. It is pushed, so going back
    // returns to the text being composed.
    board->registerSegue(RLPadTripShareComposeViewController::kClassName, padshare::kSegueComposePhoto,
                         padPush(RLPadTripShareComposePhotoViewController::kClassName));
    // The trip page's share panel and waypoint share popover.
    board->registerSegue(pad::kTripPageScene, pad::kSegueTripShare,
                         RLPadEmbedSegue::definition(pad::kTripShareNavigationScene, pad::kSegueTripShare));
    // Neither a push nor an embed: the definition is built directly with the popover kind, and its
    // destination is a stack so that the picker can push its composer inside the popover.
    ui::SegueDefinition waypointShare(ui::SegueKind::Popover, pad::kWaypointShareNavigationScene);
    board->registerSegue(pad::kTripPageScene, pad::kSegueWaypointShare, waypointShare);
    // The user page: its trips, its panes, the pages it opens.
    const std::string userPage = RLPadUserViewController::kClassName;
    // The trips list is embedded without a second argument, unlike the panes below, which pass
    // their segue's name.
    board->registerSegue(userPage, paduser::kSegueUserTrips,
                         RLPadEmbedSegue::definition(RLPadUserTripsViewController::kClassName));
    // Each row pairs a segue with the scene it shows. Inbox and web name their navigation scenes,
    // since both push further screens; the message screen is embedded bare. A pane that starts to
    // push needs a wrapping scene first.
    const std::pair<const char*, const char*> panes[] = {
        {paduser::kPaneFollowing, RLPadUserFollowingViewController::kClassName},
        {paduser::kPaneFollower, RLPadUserFollowerViewController::kClassName},
        {paduser::kPaneFav, RLPadUserFavViewController::kClassName},
        {paduser::kPaneLike, RLPadUserLikeViewController::kClassName},
        {paduser::kPaneWish, RLPadUserWishViewController::kClassName},
        {paduser::kPaneAchievements, RLPadUserAchievementViewController::kClassName},
        {paduser::kPaneInvite, RLPadUserInviteViewController::kClassName},
        {paduser::kPaneInbox, kInboxNavigationScene},
        {paduser::kPanePM, kPMScene},
        {paduser::kPaneWeb, kUserWebNavigationScene}};
    // The segue's name goes in twice, as the key and as the definition's second argument, so a
    // pane can be told by the same name it was opened with.
    for (const auto& [segue, scene] : panes)
        board->registerSegue(userPage, segue, RLPadEmbedSegue::definition(scene, segue));
    // These pushes leave the panel and open full pages, in contrast to the web push of the detail
    // panes below.
    board->registerSegue(userPage, pad::kSegueToTrip, padPush(pad::kTripPageScene));
    board->registerSegue(userPage, pad::kSegueToUser, padPush(RLPadUserPageViewController::kClassName));
    board->registerSegue(userPage, pad::kSegueToWeb, padPush(RLPadWebPageViewController::kClassName));

    // The detail panes push inside the panel's stack.
    for (const char* pane : {RLPadUserWebViewController::kClassName, RLPadUserInboxViewController::kClassName}) {
        // Leads to the panel's web screen and not to the full web page, so a link followed in a
        // pane stays in the panel. From the web pane this stacks a second screen of the same
        // class.
        board->registerSegue(pane, pad::kSegueToWeb, padPush(RLPadUserWebViewController::kClassName));
        board->registerSegue(pane, pad::kSegueToPM, padPush(kPMScene));
    }

    // The sign-in flow.
    const std::string signIn = RLPadSignInViewController::kClassName;
    const std::string signUp = RLPadSignUpViewController::kClassName;
    const std::string changeName = RLPadSignUpChangeUsernameViewController::kClassName;
    // Sign-in can lead to sign-up or straight to the name change, and sign-up to the name change
    // or the avatar. All are pushes, so they rely on the stack that the sign-in navigation scene
    // provides.
    board->registerSegue(signIn, RLPadSignInViewController::kSignUpSegue, padPush(signUp));
    board->registerSegue(signIn, RLPadSignInViewController::kChangeNameSegue, padPush(changeName));
    // Sign-up reuses the segue name declared by the sign-in screen. Segues are registered per
    // scene, so the same name on both does not clash.
    board->registerSegue(signUp, RLPadSignInViewController::kChangeNameSegue, padPush(changeName));
    board->registerSegue(signUp, RLPadSignUpViewController::kAvatarSegue,
                         padPush(RLPadSignUpAvatarViewController::kClassName));
}

}  // namespace padboard
