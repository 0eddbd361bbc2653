#pragma once
// Shared by the profile page tests: the shell's stage (fresh home, fixture
// server as the API, a phone window), the profile classes registered, the
// screens the page opens by name kept by stand-ins, and the answers of
// "users/<id>/v2/".
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/feed/RLAddFriendDialog.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/people/ProfileClasses.h"
#include "app/people/RLUserViewController.h"
#include "app/photo/XJImageCache.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Queues.h"
#include "platform/http/Reachability.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "tests/app/shell/FakeScreens.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/Fingers.h"

namespace profiletest {

using Reply = rltest::ApiFixture::Reply;
using fakescreens::FakeScreen;
using fakescreens::FakeScreenBase;

// Relation 1, the default, is the state from which the relation tests start a follow. The avatar
// address contains the id, so users with different ids have different avatars.
inline Json userJson(uint64_t id, const std::string& name, int relation = 1) {
    return {{"id", id},
            {"name", name},
            {"relationship", relation},
            {"followers_count", 12},
            {"followings_count", 7},
            {"avatar_l", "http://127.0.0.1:9/a" + std::to_string(id) + ".png"}};
}

// The three counts at the end differ on purpose: a text that swaps likes (5), comments (6) and
// recommendations (4) fails its comparison.
inline Json tripJson(uint64_t id, bool hot = false, bool featured = false) {
    return {{"id", id},
            {"name", "Trip " + std::to_string(id)},
            {"date_added", 1401710400},
            {"date_complete", 1401969600},
            {"day_count", 3},
            {"view_count", 1234},
            {"is_hot_trip", hot},
            {"is_featured_trip", featured},
            {"recommendations", 4},
            {"liked_count", 5},
            {"total_comments_count", 6}};
}

// Ids start at 1 while table rows start at 0, so row 1 of the trips section holds trip 2.
inline Json tripsJson(int count) {
    // Starting from an explicit array makes a count of 0 an empty list rather than a null value.
    Json trips = Json::array();
    for (int i = 1; i <= count; ++i) trips.push_back(tripJson(static_cast<uint64_t>(i)));
    return trips;
}

// The screens the page opens by name.
inline void registerProfileStandIns() {
    fakescreens::registerStandIn<FakeScreen<60>>("OstraUserLoginController");
    fakescreens::registerStandIn<FakeScreen<61>>("RLUnreadNotificationViewController");
    fakescreens::registerStandIn<FakeScreen<62>>("RLHistoryNotificationViewController");
    fakescreens::registerStandIn<FakeScreen<63>>("OstraUserFeedViewController");
    fakescreens::registerStandIn<FakeScreen<64>>("OstraUserListController");
    fakescreens::registerStandIn<FakeScreen<65>>("OstraTripViewController");
    fakescreens::registerStandIn<FakeScreen<66>>("RLOfflineContentViewController");
}

class ProfileTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        registerProfileClasses();
        registerProfileStandIns();
    }
    void TearDown() override {
        // The worker queues are emptied before the main queue is drained, so whatever they hand
        // back is taken in while the fixture still exists.
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        XJImageCache::sharedImageCache()->ioQueue->waitIdle();
        core::waitGlobalIdle();
        rltest::drain();
        // The forced status is static and would otherwise carry over into the next test.
        http::Reachability::setForcedStatus(std::nullopt);
    }

    std::shared_ptr<OstraUserInfo> signIn(uint64_t id = 99) {
        auto me = OstraUserInfo::userInfoFromDict(userJson(id, "Me", 5));
        OstraModel::sharedInstance()->setCurrentUserInfo(me);
        // Returns the user the model now holds, so later comparisons by pointer are made against
        // the model's own object.
        return OstraModel::sharedInstance()->currentUserInfo();
    }
    void serve(uint64_t id, const Json& answer, int status = 200) {
        api.on("GET", "/users/" + std::to_string(id) + "/v2/", Reply::json(answer, status));
    }
    std::string v2(uint64_t id) const { return "/users/" + std::to_string(id) + "/v2/"; }

    // A page of `user`, pushed; waits until its first answer has been taken
    // in (the loading indicator goes with it).
    std::shared_ptr<RLUserViewController> open(std::shared_ptr<OstraUserInfo> user, bool waitForAnswer = true) {
        auto page = RLUserViewController::create();
        if (!page) {
            ADD_FAILURE() << "the profile scene";
            return nullptr;
        }
        // The user is set before the push, so the page already has it when its view loads.
        page->userInfo = user;
        // Counted before the push, so an answer to an earlier page does not end the wait: if user
        // 2 was asked for once already, the wait needs a second request.
        const size_t before = user ? api.requestCount(v2(user->userId)) : 0;
        push(page);
        window->layoutIfNeeded();
        if (waitForAnswer && user) {
            // Both conditions are needed. The count alone rises before the answer has been taken
            // in, and a missing indicator alone may only mean that nothing has been asked yet.
            EXPECT_TRUE(rltest::runUntil(
                [&] { return api.requestCount(v2(user->userId)) > before && !indicatorShown(); }, 10,
                "the profile answer"));
            rltest::drain();
            window->layoutIfNeeded();
        }
        return page;
    }
    std::shared_ptr<RLUserViewController> openUser(uint64_t id, const Json& answer) {
        serve(id, answer);
        // The user carries nothing but its id, so a name or trips on the page must come from the
        // answer.
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = id;
        return open(user);
    }
    static bool indicatorShown() {
        return RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow)->superview() != nullptr;
    }
    std::shared_ptr<ui::ViewController> settledTop() {
        rltest::advance(1);
        rltest::drain();
        return nav->topViewController();
    }
    static std::shared_ptr<ui::ActionSheet> lastSheet() {
        auto sheets = ui::ActionSheet::visibleSheets();
        return sheets.empty() ? nullptr : sheets.back();
    }
    // A finger at the centre of `view`; true when the tap reached `target`
    // (the view itself when none is named) through hit testing.
    bool tapCentreOf(const std::shared_ptr<ui::View>& view, std::shared_ptr<ui::View> target = nullptr) {
        if (!target) target = view;
        window->layoutIfNeeded();
        // The centre goes through window coordinates into those of `target`, which may be a
        // different view from the one whose centre is tapped.
        const ui::Point centre = view->convertPointToView(view->bounds().center(), window);
        const bool landed = ui::sim::tap(target, target->convertPointFromView(centre, window));
        rltest::drain();
        return landed;
    }
    static std::string titleOf(const std::shared_ptr<ui::Button>& button) {
        // An attributed title wins over a plain one; a button with neither gives an empty string.
        if (auto runs = button->attributedTitleForState(ui::ControlStateNormal)) return gfx::plainText(*runs);
        return button->titleForState(ui::ControlStateNormal).value_or("");
    }

    // Signed out, "Block this user" under the page's `settings` asks for
    // the sign-in and sends nothing; once signed in, the block goes (user 2)
    // and says so.
    void blockWhileSignedOut(const std::shared_ptr<ui::View>& settings, const std::shared_ptr<OstraUserInfo>& user) {
        // Expects `user` to have id 2 and a relation other than 0, because the wait near the end
        // takes 0 as the sign that the block went through.
        ASSERT_FALSE(OstraModel::sharedInstance()->currentUserInfo());
        api.on("POST", "/accounts/blacklist/", Reply::json({{"ok", true}}));
        api.clearRequests();
        ASSERT_TRUE(tapCentreOf(settings));
        auto sheet = lastSheet();
        ASSERT_TRUE(sheet) << "the block sheet";
        ASSERT_TRUE(sheet->tapButtonWithTitle(core::localized("BLOCK_USER")));
        rltest::advance(1);
        rltest::drain();
        auto login = std::dynamic_pointer_cast<FakeScreen<60>>(OstraModel::sharedInstance()->visibleViewController());
        ASSERT_TRUE(login) << "no sign-in was asked for";
        EXPECT_EQ(api.requestCount("/accounts/blacklist/"), 0u);
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
        ASSERT_TRUE(login->has("loginBlock"));
        // The sign-in screen is handed the work to resume later. Both the pointer and the function
        // in it must be set before the call further down.
        auto after = login->values["loginBlock"].get<std::function<void()>>();
        ASSERT_TRUE(after && *after);

        // From here the test plays the sign-in screen's part: it signs in, closes the screen, then
        // runs what the screen was handed.
        signIn(99);
        login->presentingViewController()->dismissViewControllerAnimated(false);
        rltest::drain();
        (*after)();
        ASSERT_TRUE(rltest::runUntil([&] { return user->relation() == 0; }));
        rltest::drain();
        EXPECT_EQ(api.requestCount("/accounts/blacklist/"), 1u);
        EXPECT_EQ(api.requestsTo("/accounts/blacklist/").front().formValue("user_id"), "2");
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.back()->message, core::localized("SUCCEED_BLOCK_USER"));
        alerts.back()->tapButtonAtIndex(0);
        rltest::drain();
    }

};

}  // namespace profiletest
