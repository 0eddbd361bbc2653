// The profile page's own actions on another user (follow with the friending
// dialog, the following and friend sheets, block and unblock) and on the own
// page (the avatar and cover sheets through the camera and the uploads),
// plus the friending dialog itself.
#include <atomic>

#include "app/account/OstraLogic.h"
#include "app/account/OstraNewcoverOperation.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "app/category/NSString+Ostra.h"
#include "app/net/RLInterfaceManager.h"
#include "app/photo/RLPhotoGallery.h"
#include "app/photo/RLPhotoTaker.h"
#include "platform/graphics/Image.h"
#include "platform/media/Camera.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "tests/app/people/ProfileTestSupport.h"

namespace profiletest {
namespace {

// The fixture plays a small server with a memory. other() installs a GET that answers from
// `server`, and answer() installs relation requests that change it, so the page's reload after an
// action reads back what the action did. A test sets up its answers, opens the page, clears the
// recorded requests, taps, and then waits with settleReloaded() or settle() before it checks
// anything.
class ProfileActions : public ProfileTest {
protected:
    // User 2 as the server keeps it: its relation to the reader and its
    // followers, which the relation requests change (see answer()).
    struct ServerSide {
        // Both numbers are shared between the reply handlers and the test body, hence atomic. The
        // starting values matter little, since other() sets both again.
        std::atomic<int> relation{1};
        std::atomic<int> fans{12};
    };
    // Each handler captures a copy of this pointer instead of `this`, so the state lives as long
    // as any handler that still uses it.
    std::shared_ptr<ServerSide> server = std::make_shared<ServerSide>();

    // Signs in as 99 and opens user 2's page with `relation` as the server's starting state.
    // Followers go back to 12 on each call, so a loop's next round does not inherit the 13 or 11
    // left by the one before.
    std::shared_ptr<RLUserViewController> other(int relation) {
        signIn(99);
        server->relation = relation;
        server->fans = 12;
        // The handler reads the state when it answers, not when it is registered. That is why one
        // GET serves both the first load and the reload that follows an action.
        api.on("GET", v2(2), [server = server](const rltest::RecordedRequest&) {
            Json user = userJson(2, "Mika", server->relation);
            user["followers_count"] = server->fans.load();
            return Reply::json({{"user_info", user}, {"trips", Json::array()}});
        });
        // The page gets only the id. Name, relation and followers must come from the answer.
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = 2;
        auto page = open(user);
        // The request is in before its answer is: wait for the answer's relation.
        EXPECT_TRUE(rltest::runUntil([&] { return user->loaded; }));
        rltest::drain();
        return page;
    }
    // A relation request the server grants: the relation becomes `after`,
    // the followers move by `fans`.
    void answer(const std::string& method, const std::string& path, int after, int fans = 0) {
        // Nothing changes until the request is answered, so answer() may be called before other()
        // resets the state. `fans` is a difference: from 12, +1 gives 13 and -1 gives 11.
        api.on(method, path, [server = server, after, fans](const rltest::RecordedRequest&) {
            server->relation = after;
            server->fans += fans;
            return Reply::json({{"ok", true}});
        });
    }
    // The request and the page's load after it are in.
    void settleReloaded(const std::shared_ptr<RLUserViewController>& page) {
        // The GET is counted since the last clearRequests(), so a test must clear after opening
        // the page, or the first load would already satisfy this. Comparing the follower count
        // makes sure the answer has reached the user object, not merely arrived. Where an action
        // leaves the followers alone that comparison holds from the start, and the empty operation
        // list and hidden indicator do the waiting.
        ASSERT_TRUE(rltest::runUntil([&] {
            return api.requestCount(v2(2)) >= 1 && RLInterfaceManager::shared()->operations().empty() &&
                   !indicatorShown() && page->userInfo->fanCount == server->fans;
        }));
        rltest::advance(1);
        rltest::drain();
    }
    // Presses a button of the latest sheet. `key` is a localization key and is translated here, so
    // the tests hold in any language. An ASSERT inside this helper ends the helper alone; the
    // calling test goes on.
    void tap(const std::string& key) {
        auto sheet = lastSheet();
        ASSERT_TRUE(sheet) << key;
        ASSERT_TRUE(sheet->tapButtonWithTitle(core::localized(key)));
        rltest::advance(1);
        rltest::drain();
    }
    // Counts requests of every path since the last clear. It suits actions after which no reload
    // or new follower count can be waited for.
    void settle(size_t requests) {
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() >= requests && !indicatorShown(); }));
        rltest::advance(1);
        rltest::drain();
    }
    // Compares identity, so some other dialog in the page's view does not count as the friending
    // dialog.
    static bool dialogShown(const std::shared_ptr<RLUserViewController>& page) {
        return RLBaseDialog::dialogInView(page->view()) == page->friendingDialog;
    }
    // Looks only at the window's direct subviews, because the popup is put over the whole window
    // and not into the page's view.
    bool popupShown() const {
        for (const auto& view : window->subviews())
            if (std::dynamic_pointer_cast<KKImagePopup>(view)) return true;
        return false;
    }
};

// The follow moves the relation from 1 to 2 and the followers from 12 to 13, and then the dialog
// offers friendship. Accepting sends a second request and gives relation 4; declining sends none
// and leaves 2.
TEST_F(ProfileActions, FollowingShowsTheFriendingDialogJustBelowTheRelationButton) {
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "declined");
        answer("POST", "/accounts/followings/", 2, +1);
        answer("POST", "/accounts/friends/", 4);
        auto page = other(1);
        ASSERT_TRUE(page);
        // Forgets the load made on opening, so that the wait below needs the reload after the
        // follow and the counts start at zero.
        api.clearRequests();
        ASSERT_TRUE(tapCentreOf(page->btnRelation));
        settleReloaded(page);
        EXPECT_EQ(api.requestCount("/accounts/followings/"), 1u);
        EXPECT_EQ(page->userInfo->relation(), 2);
        EXPECT_EQ(page->userInfo->fanCount, 13) << "the server's count after the follow";
        EXPECT_EQ(page->btnRelation->accessibilityLabel, "profile_following");
        ASSERT_TRUE(dialogShown(page));
        // The button's frame is in its superview's coordinates and has to be converted to the
        // page's view before it can be compared. The dialog overlaps the button by 5 points: a
        // button ending at 60 puts the dialog's top at 55.
        const auto button = page->btnRelation->superview()->convertRectToView(page->btnRelation->frame(), page->view());
        EXPECT_DOUBLE_EQ(page->friendingDialog->dialogView->frame().y(), button.maxY() - 5);
        auto dialog = page->friendingDialog;
        EXPECT_EQ(dialog->confirmButton->titleForState(ui::ControlStateNormal), core::localized("FOLLOW_SUCCEED_FRIEND"));
        // The dialog has to finish its transition before the tap, and again afterwards before it
        // counts as gone. The extra 0.1 keeps the clock clear of the exact end.
        rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
        ASSERT_TRUE(ui::sim::tap(accept ? dialog->confirmButton : dialog->cancelButton));
        rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
        settleReloaded(page);
        EXPECT_FALSE(dialogShown(page));
        EXPECT_EQ(api.requestCount("/accounts/friends/"), accept ? 1u : 0u);
        EXPECT_EQ(page->userInfo->relation(), accept ? 4 : 2);
        pop();
    }
}

TEST_F(ProfileActions, TheFollowingAndFriendSheetsChangeTheRelationAndShowTheServersCount) {
    struct Case {
        int relation;
        const char* button;
        const char* method;
        const char* path;
        int after;
        int fans;
    };
    // Only dropping the follow costs a follower. DEFRIEND goes from 4 to 2 and keeps 12, while
    // DEFRIEND_UNFOLLOW goes from 4 straight to 1 and leaves 11. The DELETE paths carry the user's
    // id; the POST path does not.
    const Case cases[] = {{2, "ADD_FRIEND", "POST", "/accounts/friends/", 4, 0},
                          {2, "CANCEL_FOLLOW", "DELETE", "/accounts/followings/2/", 1, -1},
                          {4, "DEFRIEND", "DELETE", "/accounts/friends/2/", 2, 0},
                          {4, "DEFRIEND_UNFOLLOW", "DELETE", "/accounts/followings/2/", 1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        answer(c.method, c.path, c.after, c.fans);
        auto page = other(c.relation);
        ASSERT_TRUE(page);
        api.clearRequests();
        ASSERT_TRUE(tapCentreOf(page->btnRelation));
        tap(c.button);
        settleReloaded(page);
        EXPECT_EQ(api.requestCount(c.path), 1u);
        EXPECT_EQ(page->userInfo->relation(), c.after);
        EXPECT_EQ(page->userInfo->fanCount, 12 + c.fans);
        // Only the follow tap brings up the dialog. Becoming friends through the sheet does not.
        EXPECT_FALSE(dialogShown(page));
        pop();
    }
}

TEST_F(ProfileActions, FailedRelationRequestsChangeNothing) {
    api.on("POST", "/accounts/followings/", Reply::json({{"prompt", "No"}}, 500));
    api.on("DELETE", "/accounts/followings/2/", Reply::json({{"prompt", "No"}}, 500));
    // A tap at relation 1 sends the follow directly, with no sheet, so there is no button to name.
    // At relation 2 the tap opens the sheet first.
    for (auto [relation, button] : std::vector<std::pair<int, const char*>>{{1, nullptr}, {2, "CANCEL_FOLLOW"}}) {
        auto page = other(relation);
        ASSERT_TRUE(page);
        api.clearRequests();
        ASSERT_TRUE(tapCentreOf(page->btnRelation));
        if (button) tap(button);
        // One finished request is enough here, since a refused one need not be followed by a
        // reload.
        settle(1);
        EXPECT_EQ(page->userInfo->relation(), relation);
        EXPECT_FALSE(dialogShown(page));
        EXPECT_FALSE(indicatorShown());
        pop();
    }
}

TEST_F(ProfileActions, BlockingAndUnblockingAnotherUser) {
    answer("POST", "/accounts/blacklist/", 0);
    answer("DELETE", "/accounts/blacklist/2/", 1);
    struct Case {
        int relation;
        const char* button;
        const char* path;
        int after;
        const char* message;
    };
    // Blocking sets the relation to 0. Unblocking gives 1 and not the earlier 2, so a follow does
    // not come back with it.
    const Case cases[] = {{2, "BLOCK_USER", "/accounts/blacklist/", 0, "SUCCEED_BLOCK_USER"},
                          {0, "CANCEL_BLOCK_USER", "/accounts/blacklist/2/", 1, "SUCCEED_CANCEL_BLOCK_USER"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto page = other(c.relation);
        ASSERT_TRUE(page);
        api.clearRequests();
        ASSERT_TRUE(tapCentreOf(page->btnSetting));
        tap(c.button);
        // No indicator here: the relation tells when the answer is in.
        ASSERT_TRUE(rltest::runUntil([&] { return page->userInfo->relation() == c.after; }));
        rltest::drain();
        EXPECT_EQ(api.requestCount(c.path), 1u);
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.back()->message, core::localized(c.message));
        // The alert is closed so that it neither covers the next round's page nor gets mistaken
        // for that round's message.
        alerts.back()->tapButtonAtIndex(0);
        rltest::drain();
        pop();
    }
}

TEST_F(ProfileActions, SignedOutBlockingAsksForTheSignInThenBlocks) {
    // other() would sign the reader in, so this test serves its own fixed answer with relation 1.
    api.on("GET", v2(2), Reply::json({{"user_info", userJson(2, "Mika", 1)}, {"trips", Json::array()}}));
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = 2;
    auto page = open(user);
    ASSERT_TRUE(page);
    blockWhileSignedOut(page->btnSetting, page->userInfo);
}

TEST_F(ProfileActions, AnotherUsersAvatarOpensThePopupAndTheCoverIsInert) {
    auto page = other(2);
    ASSERT_TRUE(page);
    // The tap must land on the cover button and still open nothing, which is different from a tap
    // that misses.
    EXPECT_TRUE(tapCentreOf(page->btnCover)) << "the cover's centre is the cover's";
    EXPECT_FALSE(lastSheet());
    EXPECT_FALSE(popupShown());
    EXPECT_TRUE(tapCentreOf(page->imgAvatar, page->btnAvatar)) << "the ring lets the tap through to the avatar";
    EXPECT_FALSE(lastSheet()) << "no change sheet for another user";
    EXPECT_TRUE(popupShown());
}

// Each case picks twice while the first upload is still waiting for its answer. Both pictures are
// shown, only the first is sent, and both are recorded in the analytics.
TEST_F(ProfileActions, TheOwnAvatarAndCoverAreShownAtOnceAndUploaded) {
    auto me = signIn(99);
    serve(99, {{"user_info", userJson(99, "Me", 5)}, {"trips", Json::array()}});
    // The answers wait, so that a second pick arrives during the upload
    // however slowly the machine runs the picks.
    api.on("POST", "/accounts/upload_avatar/", Reply::json({{"avatar_l", "http://127.0.0.1:9/l.png"}}).after(3));
    api.on("POST", "/accounts/upload_usercover/", Reply::json({{"url", "http://127.0.0.1:9/c.png"}}).after(3));
    auto page = open(me);
    ASSERT_TRUE(page);
    media::Camera::setAvailable(true);
    struct Case {
        bool avatar;
        const char* sheetTitle;
        const char* path;
        const char* event;
    };
    for (const auto& c : {Case{true, "PROFILE_UPLOAD_AVATAR", "/accounts/upload_avatar/", "更新个人头像"},
                          Case{false, "PROFILE_UPLOAD_COVER", "/accounts/upload_usercover/", "更新个人封面"}}) {
        SCOPED_TRACE(c.sheetTitle);
        // Events add up across rounds, so the check below is made against the number before this
        // case.
        const size_t events = outside::Analytics::events(c.event).size();
        for (int pick = 0; pick < 2; ++pick) {
            // Told apart by their height: the avatar's crop keeps the shorter side.
            media::Camera::setNextPhoto(gfx::Image::fromColor({0.2, 0.4, 0.6, 1}, 80, 40 + pick), Json::object());
            // A finger at the centre of the avatar, or of the cover.
            if (c.avatar)
                ASSERT_TRUE(tapCentreOf(page->imgAvatar, page->btnAvatar));
            else
                ASSERT_TRUE(tapCentreOf(page->btnCover));
            auto sheet = lastSheet();
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->title, core::localized(c.sheetTitle));
            tap("TAKE_PHOTO");
            ASSERT_TRUE(page->photoTaker);
            EXPECT_EQ(page->photoTaker->pickerController()->allowsEditing, c.avatar) << "only the avatar is cropped";
            ASSERT_TRUE(page->photoTaker->pickerController()->takePicture());
            // The first pick is 40 high and the second 41, so the wait cannot be met by the
            // picture left from the pick before.
            auto shown = c.avatar ? page->imgAvatar : page->imgCoverView;
            ASSERT_TRUE(rltest::runUntil([&] { return shown->image() && shown->image()->height() == 40 + pick; }))
                << "shown at once";
        }
        // Carries the clock past the 3 seconds the answers are held back. Both operations belong
        // to a shared instance, so they must be idle before the next case or test begins.
        rltest::advance(5);
        ASSERT_TRUE(rltest::runUntil([&] { return !OstraLogic::sharedInstance()->uploadCoverOp()->isWorking() &&
                                                  !OstraLogic::sharedInstance()->uploadAvatarOp()->isWorking(); }));
        EXPECT_EQ(api.requestCount(c.path), 1u) << "the pick during the upload is not sent";
        auto recorded = outside::Analytics::events(c.event);
        // The event belongs to the pick and not to the upload, so two picks with one request still
        // give two events.
        ASSERT_EQ(recorded.size(), events + 2);
        EXPECT_EQ(recorded.back().label, "拍照");
    }
    EXPECT_EQ(outside::Analytics::events("更新个人头像").back().parameters,
              (Json{{"view_controller", "RLUserViewController"}}));
}

// The page's own picker: the camera or the library through the page's
// picker, and back; without a camera the alert and nothing presented.
TEST_F(ProfileActions, ThePagesOwnPickerTakesAndChoosesAndIsDismissed) {
    auto me = signIn(99);
    serve(99, {{"user_info", userJson(99, "Me", 5)}, {"trips", Json::array()}});
    auto page = open(me);
    ASSERT_TRUE(page);
    auto presenter = page->properController();
    ASSERT_TRUE(presenter);
    // Set explicitly, because the camera's availability is static and may have been left on by an
    // earlier test.
    media::Camera::setAvailable(false);
    page->photo_dotake();
    rltest::drain();
    EXPECT_FALSE(presenter->presentedViewController()) << "no camera, no picker";
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->message, core::localized("ERROR_NO_CAMERA"));
    alerts.back()->tapButtonAtIndex(0);
    rltest::drain();

    media::Camera::setAvailable(true);
    media::Camera::setNextPhoto(gfx::Image::fromColor({0.9, 0.1, 0.1, 1}, 30, 20), Json::object());
    page->photo_dotake();
    rltest::advance(1);
    auto picker = page->imagePickerController;
    ASSERT_TRUE(picker) << "made on first use";
    EXPECT_EQ(presenter->presentedViewController(), picker);
    EXPECT_EQ(picker->sourceType(), ui::ImagePickerControllerSourceType::Camera);
    ASSERT_TRUE(picker->takePicture());
    // The dismissal comes some time after the picture is taken, so it is waited for and not
    // checked at once.
    ASSERT_TRUE(rltest::runUntil([&] { return !presenter->presentedViewController(); })) << "photo_taken dismisses";

    page->photo_dochoose();
    rltest::advance(1);
    // The same picker is used again with another source type, so each call has to set the type;
    // otherwise the library request would open the camera.
    EXPECT_EQ(page->imagePickerController, picker) << "one picker for the page";
    EXPECT_EQ(presenter->presentedViewController(), picker);
    EXPECT_EQ(picker->sourceType(), ui::ImagePickerControllerSourceType::PhotoLibrary);
    ASSERT_TRUE(picker->cancel());
    rltest::drain();
    EXPECT_FALSE(presenter->presentedViewController()) << "cancel dismisses";
    // Availability outlives the test, so it is switched off again for those that follow.
    media::Camera::setAvailable(false);
}

// Runs all four combinations of button and actions. Either button must close the dialog even when
// no action is set.
TEST_F(ProfileActions, TheFriendingDialogRunsEitherActionBeforeTheFadeAndThenCloses) {
    auto host = ui::View::create({0, 0, 320, 568});
    for (bool confirm : {true, false})
        for (bool withActions : {true, false}) {
            SCOPED_TRACE(std::string(confirm ? "confirm" : "cancel") + (withActions ? " with actions" : " alone"));
            auto dialog = RLAddFriendDialog::create();
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->tag, RLBaseDialog::kDialogTag);
            EXPECT_EQ(dialog->cancelButton->titleForState(ui::ControlStateNormal),
                      core::localized("FOLLOW_SUCCEED_FOLLOW"));
            std::vector<std::string> ran;
            if (withActions) {
                dialog->setConfirmAction([&](RLAddFriendDialog& d) {
                    // Notes whether the dialog is still in its host when the action runs. An
                    // action run after the removal would record plain "confirm" and fail the
                    // comparison below.
                    ran.push_back(RLBaseDialog::dialogInView(host) == d.sharedAs<RLBaseDialog>() ? "confirm while shown"
                                                                                                 : "confirm");
                });
                dialog->setCancelAction([&](RLAddFriendDialog&) { ran.push_back("cancel"); });
            }
            dialog->showInView(host);
            rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
            EXPECT_EQ(dialog->frame(), host->bounds());
            ASSERT_TRUE(ui::sim::tap(confirm ? dialog->confirmButton : dialog->cancelButton));
            rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
            EXPECT_FALSE(RLBaseDialog::dialogInView(host));
            const std::vector<std::string> expected =
                !withActions ? std::vector<std::string>{}
                             : std::vector<std::string>{confirm ? "confirm while shown" : "cancel"};
            // Comparing the whole list also catches an action that runs twice, or the other
            // button's action running as well.
            EXPECT_EQ(ran, expected);
        }
}

}  // namespace
}  // namespace profiletest
