// What the browser does with the shown photo: like (against the fixture),
// comment, share and view trip (screens of other parts, registered here as
// doubles), the finished share, the long press and saving, copying,
// e-mailing, and sending to WeChat with its description cut and its report.
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraServicesHooks.h"
#include "app/photo/GVPhotoBrowserHUD.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "platform/core/Strings.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/MailComposer.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Pasteboard.h"
#include "tests/app/photo/BrowserTestSupport.h"

using namespace browsertest;

namespace {

// Stand-ins for the screens of other parts, opened by name.
struct CommentsDouble : ui::ViewController {
    // Starts false, so that a true value can only have been set by the browser.
    bool showCommentsAtBegining = false;
    std::shared_ptr<OstraWaypoint> waypoint;
};
struct ShareSheetDouble : ui::ViewController {
    std::shared_ptr<OstraWaypoint> sharedWaypoint;
};
struct TripPageDouble : ui::ViewController {
    std::shared_ptr<OstraWaypoint> waypointScrollTo;
    // Zero until the browser hands over the trip, which is 7 in these tests.
    uint64_t tripId = 0;
};

// Puts doubles behind the class names the browser opens, so a test can read what it handed to each
// screen through the registered properties. Every test starts with three photos and nobody signed
// in.
class ActionsTest : public BrowserTest {
protected:
    // One entry per reported share: the trip's id, and whether it went to a chat session.
    std::vector<std::pair<uint64_t, bool>> weChatReports;

    ActionsTest() {
        auto& registry = ui::ClassRegistry::shared();
        // A bare view controller is enough here, since loginShown() looks at how the screen is
        // presented and not at its class.
        registry.registerClass<ui::ViewController>("OstraUserLoginController");
        // The property strings are the keys under which the browser's values reach the double. A
        // key that differs from the one the browser uses would leave the member at its default,
        // and the tests on it would fail.
        registry.registerClass<CommentsDouble, ui::ViewController>("OstraCommentsViewController")
            .property("showCommentsAtBegining", &CommentsDouble::showCommentsAtBegining)
            .property("waypoint", &CommentsDouble::waypoint);
        registry.registerClass<ShareSheetDouble, ui::ViewController>("RLShareCustomUIActionSheetViewController")
            .property("sharedWaypoint", &ShareSheetDouble::sharedWaypoint);
        registry.registerClass<TripPageDouble, ui::ViewController>("OstraTripViewController")
            .property("waypointScrollTo", &TripPageDouble::waypointScrollTo)
            .property("tripId", &TripPageDouble::tripId);
        // Points the shared hook at this fixture, so that a report ends up in weChatReports.
        OstraServicesHooks::shared().reportShareToWeixin = [this](uint64_t trip, bool session) {
            weChatReports.emplace_back(trip, session);
        };
        givePhotos(3);
    }
    // Has to come before a tap on like or share, which otherwise ends at the sign-in screen.
    static void signIn() {
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = 1;
        OstraModel::sharedInstance()->setCurrentUserInfo(user);
    }
    // Valid only while a photo is shown: the loading page's index lies one past the last photo, so
    // the lookup would run off the end. The cast is unchecked and needs each photo in the source
    // to be an RLPhoto.
    std::shared_ptr<OstraWaypoint> shownWaypoint() const {
        return std::static_pointer_cast<RLPhoto>(source->photos[browser->currentPageIndex()])->waypoint;
    }
    // What the browser presented over itself, as the given class.
    template <class T>
    std::shared_ptr<T> presentedScreen() const {
        // The browser wraps the screens it presents in a navigation controller of their own, so
        // the screen looked for is that controller's top. The result is null when nothing is
        // presented, when the presented screen is not wrapped, or when the top is of another
        // class.
        auto presented = std::dynamic_pointer_cast<ui::NavigationController>(stack->presentedViewController());
        return presented ? std::dynamic_pointer_cast<T>(presented->topViewController()) : nullptr;
    }
    // The sign-in screen is presented bare, while the other screens come wrapped in a navigation
    // controller, and that difference is the whole test. Another bare controller would count as
    // the login too.
    bool loginShown() const {
        return std::dynamic_pointer_cast<ui::ViewController>(stack->presentedViewController()) != nullptr &&
               !std::dynamic_pointer_cast<ui::NavigationController>(stack->presentedViewController());
    }
};

TEST_F(ActionsTest, LikeSendsTheOppositeAndTheCounterFollowsTheAnswer) {
    // The two answers carry different counts, 4 and 3, so the counter can be seen to take the
    // server's number each time.
    api.on("POST", "/recommendations/add/", Reply::json({{"ok", true}, {"recommendations", 4}}));
    api.on("POST", "/recommendations/delete/", Reply::json({{"ok", true}, {"recommendations", 3}}));
    signIn();
    open(1);
    auto waypoint = shownWaypoint();
    EXPECT_TRUE(ui::sim::tap(browser->likeView()->iconButton()));
    // Waits for the model to change; the drain after it lets the counter's view catch up before it
    // is read.
    ASSERT_TRUE(rltest::runUntil([&] { return waypoint->isRecommended(); }));
    rltest::drain();
    auto request = api.lastRequest();
    EXPECT_EQ(request.path, "/recommendations/add/");
    // Photo 1 has the waypoint id 101, as photo 0 has 100.
    EXPECT_EQ(request.formValue("id"), "101");
    EXPECT_EQ(request.formValue("type"), "1");
    EXPECT_EQ(waypoint->likeCount(), 4);
    EXPECT_EQ(browser->likeView()->likeCount(), 4);
    EXPECT_TRUE(browser->likeView()->isRecommended());

    // The same button now takes the like back, because the waypoint is recommended since the first
    // answer.
    ASSERT_TRUE(ui::sim::tap(browser->likeView()->iconButton()));
    ASSERT_TRUE(rltest::runUntil([&] { return !waypoint->isRecommended(); }));
    rltest::drain();
    EXPECT_EQ(api.lastRequest().path, "/recommendations/delete/");
    EXPECT_EQ(browser->likeView()->likeCount(), 3);
    EXPECT_FALSE(browser->likeView()->isRecommended());
}

TEST_F(ActionsTest, AFailedLikeLeavesTheCounterAndSaysSo) {
    // The answer carries a prompt of its own, "no", but the toast has to be the app's general
    // network message.
    api.on("POST", "/recommendations/add/", Reply::json({{"error_code", 500}, {"prompt", "no"}}, 500));
    signIn();
    open(0);
    ASSERT_TRUE(ui::sim::tap(browser->likeView()->iconButton()));
    ASSERT_TRUE(rltest::runUntil([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts().back(), core::localized("ERROR_NETWORK_FAIL"));
    // Still the 3 it opened with: neither the view nor the waypoint keeps a like the server
    // refused.
    EXPECT_EQ(browser->likeView()->likeCount(), 3);
    EXPECT_FALSE(browser->likeView()->isRecommended());
    EXPECT_FALSE(shownWaypoint()->isRecommended());
}

TEST_F(ActionsTest, SignedOutLikeAndShareAskForASignInAndSendNothing) {
    open(0);
    ASSERT_TRUE(ui::sim::tap(browser->likeView()->iconButton()));
    settle();
    EXPECT_TRUE(loginShown());
    // Counts requests to every path, so nothing at all may have been sent.
    EXPECT_EQ(api.requestCount(), 0u);
    // The first sign-in screen has to go, or the check after the share tap would find it and pass
    // without a new one.
    stack->dismissViewControllerAnimated(false);
    settle();
    ASSERT_TRUE(ui::sim::tap(browser->shareView()->iconButton()));
    settle();
    EXPECT_TRUE(loginShown());
    // A share sheet joins the stack as a child controller instead of being presented, so it is
    // looked for among the children: one child means the browser alone.
    EXPECT_TRUE(browser->childViewControllers().empty() && stack->childViewControllers().size() == 1u)
        << "no share sheet";
}

TEST_F(ActionsTest, NothingHappensOnTheLoadingPageOrWhileThePictureLoads) {
    source->photos = {urlPhoto(0, serveJpeg("/slow.jpg", 300, 200, 0.5))};
    // Adds a loading page behind the single photo, at index 1, which the second half of the test
    // scrolls to.
    source->hasMore = true;
    // Signed in, so that the missing like request cannot be put down to the sign-in check.
    signIn();
    open(0);
    ASSERT_TRUE(ui::sim::tap(browser->likeView()->iconButton()));
    browser->handleLongPress();
    browser->copyPhoto();
    EXPECT_FALSE(browser->actionsSheet());
    EXPECT_FALSE(ui::Pasteboard::generalPasteboard()->dataForPasteboardType(ui::kPasteboardTypePng));
    // One page width along is index 1, the loading page, where no photo stands behind the buttons.
    browser->pagingScrollView()->setContentOffset({kPageWidth, 0});
    ASSERT_TRUE(browser->isLoadingMorePageAtIndex(browser->currentPageIndex()));
    ASSERT_TRUE(ui::sim::tap(browser->commentView()->iconButton()));
    ASSERT_TRUE(ui::sim::tap(browser->shareView()->iconButton()));
    ASSERT_TRUE(ui::sim::tap(browser->viewTripButtonItem()->customView));
    settle();
    EXPECT_FALSE(stack->presentedViewController());
    // Covers the like tapped in the first half, while the picture was on its way.
    EXPECT_EQ(api.requestCount("/recommendations/add/"), 0u);
    EXPECT_EQ(outside::Analytics::events("相册模式打开行程").size(), 1u) << "view trip still records its event";
}

TEST_F(ActionsTest, CommentOpensTheWaypointsCommentsOnlyForAServerWaypoint) {
    open(1);
    ASSERT_TRUE(ui::sim::tap(browser->commentView()->iconButton()));
    settle();
    auto comments = presentedScreen<CommentsDouble>();
    ASSERT_TRUE(comments) << "no sign-in needed for comments";
    EXPECT_TRUE(comments->showCommentsAtBegining);
    EXPECT_EQ(comments->waypoint, shownWaypoint());
    stack->dismissViewControllerAnimated(false);
    settle();

    // The id is looked at when the button is tapped, so changing the shown waypoint in place is
    // enough.
    shownWaypoint()->remoteId = 0;
    ASSERT_TRUE(ui::sim::tap(browser->commentView()->iconButton()));
    settle();
    EXPECT_FALSE(stack->presentedViewController()) << "a waypoint not yet on the server has no comments";
}

TEST_F(ActionsTest, TheLocalPreviewLikesAndCommentsNothingButShares) {
    // With a user signed in, the missing request comes from the preview mode and not from the
    // sign-in check.
    signIn();
    open(0, [](GVPhotoBrowser& b) { b.localPreviewMode = true; });
    ASSERT_TRUE(ui::sim::tap(browser->likeView()->iconButton()));
    ASSERT_TRUE(ui::sim::tap(browser->commentView()->iconButton()));
    settle();
    EXPECT_FALSE(browser->likeWaypointBR()) << "no like request is ever made";
    EXPECT_FALSE(stack->presentedViewController());
    ASSERT_TRUE(ui::sim::tap(browser->shareView()->iconButton()));
    settle();
    std::shared_ptr<ShareSheetDouble> sheet;
    // The sheet is not presented, so presentedScreen() would not find it; it sits among the
    // stack's child controllers, with its view laid directly in the stack's view.
    for (const auto& child : stack->childViewControllers())
        if (auto s = std::dynamic_pointer_cast<ShareSheetDouble>(child)) sheet = s;
    ASSERT_TRUE(sheet) << "the share sheet joins the browser's stack";
    EXPECT_EQ(sheet->sharedWaypoint, shownWaypoint());
    EXPECT_EQ(sheet->view()->superview(), stack->view());
}

TEST_F(ActionsTest, AFinishedShareAddsItsTargetsToTheCount) {
    open(0);
    auto screen = ui::ViewController::create();
    // Called as the share screen would call it. The waypoint opens with 1 share, so three targets
    // make 1 + 3 = 4. The failed call after it also names two targets, but the count stays at 4
    // and only the toast changes.
    browser->shareTripViewControllerFinishedShare(*screen, true, 3);
    EXPECT_EQ(shownWaypoint()->sharedCount(), 4);
    EXPECT_EQ(browser->shareView()->shareCount(), 4);
    EXPECT_EQ(toasts().back(), core::localized("SHARE_SUCCEED"));
    browser->shareTripViewControllerFinishedShare(*screen, false, 2);
    EXPECT_EQ(shownWaypoint()->sharedCount(), 4);
    EXPECT_EQ(toasts().back(), core::localized("ERROR_NETWORK_FAIL"));
}

TEST_F(ActionsTest, ViewTripOpensTheTripPageOnTheWaypointAndHidesTheBarUntilBack) {
    // The view trip button takes the place of play only with several trips, so the mode is needed
    // to have it in the bar.
    open(2, [](GVPhotoBrowser& b) { b.multiTripMode = true; });
    auto button = browser->viewTripButtonItem()->customView;
    EXPECT_TRUE(ui::sim::tap(button));
    settle();
    auto trip = presentedScreen<TripPageDouble>();
    ASSERT_TRUE(trip);
    // The same object and not a copy, so the trip page scrolls to the waypoint the browser shows.
    EXPECT_EQ(trip->waypointScrollTo, shownWaypoint());
    EXPECT_EQ(trip->tripId, 7u);
    EXPECT_FALSE(trip->navigationController()->navigationBar()->translucent) << "an opaque bar";
    EXPECT_TRUE(stack->isNavigationBarHidden());
    // Tapping records one event, under the same name as on the loading page, where no trip opens.
    auto events = outside::Analytics::events("相册模式打开行程");
    ASSERT_EQ(events.size(), 1u);
    stack->dismissViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(stack->isNavigationBarHidden()) << "back with the controls shown";
}

// Screens of other parts of the app that are not built yet: a placeholder
// standing in for each, presented over the browser.
class UnbuiltScreensTest : public BrowserTest {
protected:
    UnbuiltScreensTest() {
        // Other tests of this program register stand-ins under these names.
        for (const char* name :
             {"OstraCommentsViewController", "RLShareCustomUIActionSheetViewController", "OstraTripViewController"})
            ui::ClassRegistry::shared().unregisterClass(name);
        givePhotos(2);
    }
};

TEST_F(UnbuiltScreensTest, CommentShareAndViewTripOpenAPlaceholderUntilTheirScreensExist) {
    // Share asks for a sign-in first, so without a user its case would meet the login instead of a
    // placeholder.
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = 1;
    OstraModel::sharedInstance()->setCurrentUserInfo(user);
    open(1, [](GVPhotoBrowser& b) { b.multiTripMode = true; });
    // Filled after open(), when the browser has its buttons. Comments and share take a localized
    // title, while the trip's placeholder carries the trip's own name.
    const struct {
        const char* className;
        std::shared_ptr<ui::View> control;
        std::string title;
    } cases[] = {
        {"OstraCommentsViewController", browser->commentView()->iconButton(), core::localized("PHOTO_COMMENTS_TITLE")},
        {"RLShareCustomUIActionSheetViewController", browser->shareView()->iconButton(), core::localized("SHARE_TO")},
        {"OstraTripViewController", browser->viewTripButtonItem()->customView, "Swiss rails and lakes"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ui::sim::tap(c.control)) << c.className;
        settle();
        // Here the share screen is presented in a navigation controller like the other two,
        // although a registered share sheet joins the stack as a child.
        auto presented = std::dynamic_pointer_cast<ui::NavigationController>(stack->presentedViewController());
        ASSERT_TRUE(presented) << c.className;
        auto placeholder = std::dynamic_pointer_cast<RLPlaceholderViewController>(presented->topViewController());
        ASSERT_TRUE(placeholder) << c.className;
        EXPECT_EQ(placeholder->standsInFor(), c.className);
        EXPECT_EQ(placeholder->title(), c.title) << c.className;
        // The next control lies under the presented screen until that is gone.
        stack->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(ActionsTest, ALongPressOffersToSaveAndTheAlbumAnswers) {
    // The album's permission is set by hand, so the first save can succeed; it is changed to
    // denied further down for the failing one.
    media::PhotoLibrary::setAuthorizationStatus(media::AuthorizationStatus::Authorized);
    open(0);
    auto page = pageAt(0);
    EXPECT_TRUE(ui::sim::longPress(page->photoImageView()));
    auto sheet = browser->actionsSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag, 1002);
    EXPECT_FALSE(sheet->title);
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex), core::localized("CANCEL"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->firstOtherButtonIndex()), core::localized("SAVE_PHOTO"));
    // Cancel and save, and nothing else.
    EXPECT_EQ(sheet->numberOfButtons(), 2);

    // Cancel: nothing is written.
    ASSERT_TRUE(sheet->tapButtonAtIndex(sheet->cancelButtonIndex));
    settle();
    // The browser lets go of its sheet once a button is chosen, so a null sheet means it is
    // closed.
    EXPECT_FALSE(browser->actionsSheet());
    EXPECT_TRUE(toasts().empty());

    browser->handleLongPress();
    ASSERT_TRUE(browser->actionsSheet()->tapButtonWithTitle(core::localized("SAVE_PHOTO")));
    ASSERT_TRUE(rltest::runUntil([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts().back(), core::localized("PHOTO_SAVED_SUCCESS"));
    EXPECT_FALSE(core::fs::is_empty(media::PhotoLibrary::folder()));

    media::PhotoLibrary::setAuthorizationStatus(media::AuthorizationStatus::Denied);
    browser->handleLongPress();
    ASSERT_TRUE(browser->actionsSheet()->tapButtonWithTitle(core::localized("SAVE_PHOTO")));
    // The toasts add up over the test, so the second save has answered when there are two; waiting
    // for a non-empty list would end at once on the first.
    ASSERT_TRUE(rltest::runUntil([&] { return toasts().size() == 2; }));
    EXPECT_EQ(toasts().back(), core::localized("PHOTO_SAVED_FAILED"));
}

// Choosing save only queues the work for a later turn of the loop. A finished save shows a toast
// whether it worked or not, so no toast at all means that it never ran.
TEST_F(ActionsTest, ALeavingBrowserCancelsTheDeferredSave) {
    open(0);
    browser->handleLongPress();
    ASSERT_TRUE(browser->actionsSheet()->tapButtonWithTitle(core::localized("SAVE_PHOTO")));
    ASSERT_TRUE(ui::sim::tap(browser->backButtonItem()->customView));  // before the next turn of the loop
    settle();
    rltest::drain();
    EXPECT_TRUE(toasts().empty());
}

TEST_F(ActionsTest, CopyPutsThePngOnThePasteboardUnderTheOverlay) {
    open(0);
    browser->copyPhoto();
    auto hud = browser->progressHUD();
    // Read before the loop turns: copyPhoto() puts up the overlay and blocks the navigation bar at
    // once, and leaves the picture's encoding for the drain below. Done in one go, the overlay
    // would never be seen in its busy state.
    EXPECT_TRUE(hud->isShown());
    EXPECT_EQ(hud->labelText(), core::localized("Copying") + "…");
    EXPECT_EQ(hud->mode, GVPhotoBrowserHUD::Mode::Indeterminate);
    EXPECT_FALSE(stack->navigationBar()->userInteractionEnabled);
    rltest::drain();
    auto png = ui::Pasteboard::generalPasteboard()->dataForPasteboardType("public.png");
    ASSERT_TRUE(png);
    auto decoded = gfx::Image::decode(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 640);
    EXPECT_EQ(hud->labelText(), core::localized("Copied"));
    EXPECT_EQ(hud->mode, GVPhotoBrowserHUD::Mode::CustomView);
    // The bar takes taps again as soon as the copy is done, while the overlay still shows its
    // result.
    EXPECT_TRUE(stack->navigationBar()->userInteractionEnabled);
    EXPECT_GE(hud->square()->frame().width(), 120);
    // 1.49 s is just short of the 1.5 s and 1.49 + 0.02 = 1.51 s just past it, which pins the
    // delay from both sides.
    rltest::advance(1.49);
    EXPECT_TRUE(hud->isShown());
    rltest::advance(0.02);
    EXPECT_FALSE(hud->isShown()) << "hidden 1.5 s after completing";
}

TEST_F(ActionsTest, EmailAttachesThePngAndAFailureIsTold) {
    open(0);
    browser->emailPhoto();
    EXPECT_EQ(browser->progressHUD()->labelText(), core::localized("Preparing") + "…");
    rltest::drain();
    auto composer = outside::MailComposer::lastPresented();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->subject(), core::localized("Photo"));
    ASSERT_EQ(composer->attachments().size(), 1u);
    EXPECT_EQ(composer->attachments()[0].mimeType, "png");
    EXPECT_EQ(composer->attachments()[0].fileName, "Photo.png");
    // Long enough for the overlay's minimum time to run out.
    rltest::advance(1.01);
    EXPECT_FALSE(browser->progressHUD()->isShown()) << "hidden once the composer is up (after the minimum time)";
    // Plays the user's side: the composer reports a failure, which has to close it and bring up
    // the alert.
    composer->finish(outside::MailComposeResult::Failed);
    rltest::drain();
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, core::localized("Email"));
    EXPECT_EQ(alert->message, core::localized("Email failed to send. Please try again."));
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex), core::localized("Dismiss"));
    EXPECT_FALSE(composer->isPresented());
}

TEST_F(ActionsTest, TheWeChatDescriptionIsCutWithoutSplittingACharacter) {
    auto wp = waypoint(0);
    const std::string emoji = "\xF0\x9F\x8F\x94";  // outside the BMP: two UTF-16 units
    // The limit is 1024 UTF-16 units, and a longer text is cut to its first 1023. With 1022
    // letters, the emoji and "bb" there are 1026 units, and the cut would fall between the emoji's
    // two, so it goes and 1022 letters stay. With 1021 letters there are 1025 units, and the emoji
    // ends exactly at 1021 + 2 = 1023, so it stays.
    const struct {
        const char* name;
        std::string note;
        std::string expected;
    } cases[] = {
        {"1024 units stay whole", std::string(1024, 'a'), std::string(1024, 'a')},
        {"1025 units: the first 1023", std::string(1025, 'a'), std::string(1023, 'a')},
        {"a pair across the cut goes whole", std::string(1022, 'a') + emoji + "bb", std::string(1022, 'a')},
        {"a pair before the cut stays", std::string(1021, 'a') + emoji + "bb", std::string(1021, 'a') + emoji},
        {"no note: the web site's domain", "", "www.roamlight.com"},
    };
    for (const auto& c : cases) {
        wp->note = c.note;
        const std::string description = GVPhotoBrowser::weChatDescription(*wp);
        EXPECT_EQ(description, c.expected) << c.name;
        // Half a character would make the text invalid UTF-8, so this catches a bad split even
        // where the expected text was wrong.
        EXPECT_TRUE(core::isValidUtf8(description)) << c.name;
        EXPECT_LE(core::utf16Length(description), 1024u) << c.name;
    }
    // The link is built from the trip's id, 7, and ends in an anchor with the waypoint's id, 100.
    EXPECT_EQ(GVPhotoBrowser::wayPointWebLink(*wp), "http://www.roamlight.com/trips/7/?d=weixin.roamlight.com#wp100");
}

TEST_F(ActionsTest, SendingToWeChatFetchesTheMediumPhotoAndReportsTheShare) {
    outside::WXApi::registerApp("wx-test");
    const std::string medium = serveJpeg("/medium.jpg", 400, 200);
    open(1);
    // Set on the waypoint after opening, and before the download that reads it.
    shownWaypoint()->image_m = core::Url::fromString(medium);
    browser->downloadWayPointImage();
    ASSERT_TRUE(rltest::runUntil([&] { return !outside::WeChatApp::sentMessages().empty(); }));
    const auto sent = outside::WeChatApp::sentMessages().back();
    // Not a plain text message: the link and the thumbnail travel in the media message.
    EXPECT_FALSE(sent.bText);
    EXPECT_EQ(sent.scene, outside::WXSceneSession);
    EXPECT_EQ(sent.message.title, "Swiss rails and lakes");
    EXPECT_EQ(sent.message.description, "A note");
    ASSERT_TRUE(sent.message.mediaObject);
    EXPECT_EQ(sent.message.mediaObject->webpageUrl, "http://www.roamlight.com/trips/7/?d=weixin.roamlight.com#wp101");
    auto thumb = gfx::Image::decode(sent.message.thumbData);
    ASSERT_TRUE(thumb);
    // The 400 x 200 picture is scaled by the larger of 80/400 and 80/200, which is 0.4, giving 160
    // x 80. The part beyond the square is kept, not cropped.
    EXPECT_EQ(thumb->height(), 80) << "aspect fill of 80 x 80";
    EXPECT_EQ(thumb->width(), 160);
    // Compares the whole list, so a share reported twice fails as well.
    EXPECT_EQ(weChatReports, (std::vector<std::pair<uint64_t, bool>>{{7, true}}));
    auto events = outside::Analytics::events("分享足迹");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "微信好友");
}

TEST_F(ActionsTest, WeChatMissingOrThePhotoUnreachableIsTold) {
    open(0);
    // A path the test gives the server no picture for, so the download fails before anything could
    // be sent.
    shownWaypoint()->image_m = core::Url::fromString(api.url("/nothing.jpg"));
    browser->downloadWayPointImage();
    ASSERT_TRUE(rltest::runUntil([&] { return ui::AlertView::frontAlert() != nullptr; }));
    EXPECT_EQ(ui::AlertView::frontAlert()->message, core::localized("ERROR_NETWORK_FAIL"));
    EXPECT_FALSE(ui::AlertView::frontAlert()->title && !ui::AlertView::frontAlert()->title->empty());
    // The second wait looks for a front alert, and would end on this one if it were still up.
    ui::AlertView::frontAlert()->dismissWithClickedButtonIndex(0, false);

    outside::WeChatApp::setInstalled(false);
    // This time the picture can be fetched, which leaves the missing app as the only cause of the
    // alert.
    shownWaypoint()->image_m = core::Url::fromString(serveJpeg("/m.jpg"));
    browser->downloadWayPointImage();
    ASSERT_TRUE(rltest::runUntil([&] { return ui::AlertView::frontAlert() != nullptr; }));
    EXPECT_EQ(ui::AlertView::frontAlert()->message, core::localized("NO_WEIXIN_INSTALLED"));
    // Holds for both attempts: neither sends a message or reports a share.
    EXPECT_TRUE(outside::WeChatApp::sentMessages().empty());
    EXPECT_TRUE(weChatReports.empty());
}

}  // namespace
