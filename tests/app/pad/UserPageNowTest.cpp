// The tablet's own page shows the account as it is now: the same account
// changed on the phone (its name, a trip deleted, its password) is read
// again whenever the page shows, and a session ended there says so once and
// leaves the tablet signed out.
#include <memory>
#include <string>
#include <vector>

#include "app/model/OstraModel.h"
#include "app/net/RLAuthService.h"
#include "app/pad/RLPadRootTabBarController.h"
#include "app/pad/RLPadUserTripsViewController.h"
#include "app/pad/RLPadUserViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toast.h"
#include "tests/app/pad/PadTestSupport.h"

namespace padusernow {
namespace {

using padtest::PadTest;
using padtest::Reply;

Json profile(const std::string& name, const Json& passports, const Json& pins) {
    Json user = padtest::userJson(1, name, 5);
    user["passports"] = passports;
    user["places"] = {{"items", pins}};
    user["mileage"] = 120.0;
    return user;
}

Json tripsOf(const Json& trips) { return {{"trips", trips}, {"trip_count", trips.size()}}; }

class UserPageNowTest : public PadTest {
protected:
    std::shared_ptr<RLPadUserViewController> ownPage() const {
        return std::dynamic_pointer_cast<RLPadUserViewController>(root->childViewControllerWithTitle(pad::kUserTabTitle));
    }
    static std::string shownName(const RLPadUserViewController& page) {
        auto label = page.usernameLabel.lock();
        return label ? label->text() : std::string("<none>");
    }
    // The stamps a user sees, each checked to lie inside the map block.
    static size_t visibleStamps(const RLPadUserMapContainerView& block) {
        size_t visible = 0;
        for (const auto& stamp : block.passportImageViews) {
            if (stamp->isHidden()) continue;
            ++visible;
            const ui::Rect frame = stamp->convertRectToView(stamp->bounds(), block.sharedAs<ui::View>());
            EXPECT_EQ(block.bounds().intersection(frame), frame) << "a stamp drawn outside the map block";
        }
        return visible;
    }
    size_t toastsOf(const std::string& text, size_t from) const {
        size_t n = 0;
        const auto& history = ui::Toast::history();
        for (size_t i = from; i < history.size(); ++i) n += history[i]->text() == text;
        return n;
    }
};

TEST_F(UserPageNowTest, TheOwnTabShowsTheAccountAsItIsNowAndAnEndedSessionOnce) {
    const Json swiss = Json::array({{{"name", "Switzerland"}, {"code", "CH"}, {"icon", api.url("media/ch.png")}}});
    const Json lucerne = Json::array({Json::array({8.31, 47.05})});
    const Json trip = {{"id", 100}, {"name", "Lucerne"}, {"waypoints", 7}, {"user", padtest::userJson(1, "roamer7")}};
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        OstraModel::sharedInstance()->chinese = std::string(language) == "zh-Hans";
        signIn(1, "roamer7");
        api.on("GET", "/users/1/", Reply::json(profile("roamer7", swiss, lucerne)));
        api.on("GET", "/users/1/trips/", Reply::json(tripsOf(Json::array({trip}))));
        startRoot();
        touchTab(2);
        settle();
        auto page = ownPage();
        ASSERT_TRUE(page);
        auto block = page->mapContainerView.lock();
        ASSERT_TRUE(block);
        ASSERT_TRUE(rltest::runUntil([&] { return shownName(*page) == "roamer7" && block->shownPassports() == 1; }, 10,
                                     "the profile"));
        auto trips = page->tripsViewController.lock();
        ASSERT_TRUE(trips);
        ASSERT_TRUE(rltest::runUntil([&] { return trips->trips && trips->trips->size() == 1; }, 10, "the trip"));
        settle();
        EXPECT_EQ(visibleStamps(*block), 1u);
        renderPng(window, std::string("pad_me_before_") + language + ".png");

        // On the phone: a new name, and the only trip (the Swiss one) deleted.
        api.on("GET", "/users/1/", Reply::json(profile("alpine_roamer", Json::array(), Json::array())));
        api.on("GET", "/users/1/trips/", Reply::json(tripsOf(Json::array())));
        touchTab(0);
        settle();
        touchTab(2);
        settle();
        ASSERT_TRUE(rltest::runUntil(
            [&] { return shownName(*page) == "alpine_roamer" && trips->trips && trips->trips->empty(); }, 10,
            "the account as it is now"));
        settle();
        EXPECT_EQ(block->shownPassports(), 0u);
        EXPECT_EQ(visibleStamps(*block), 0u) << "no stamp of the deleted trip stays";
        renderPng(window, std::string("pad_me_after_") + language + ".png");
        touchTab(4);
        ASSERT_TRUE(root->signOutSheet);
        EXPECT_EQ(root->signOutSheet->title, core::format(core::localized("AUTH_SIGNOUT_PROMPT"), "alpine_roamer"));
        root->signOutSheet->dismissWithClickedButtonIndex(1, false);
        settle();

        // The password changed on the phone: this session is over. The tab
        // touched again reads the profile and its trips, both refused.
        const Json ended = {{"error_code", 40101}, {"prompt", "Signed out: the password was changed on another device."}};
        api.on("GET", "/users/1/", Reply::json(ended, 401));
        api.on("GET", "/users/1/trips/", Reply::json(ended, 401));
        const size_t toastsBefore = ui::Toast::history().size();
        touchTab(2);
        ASSERT_TRUE(rltest::runUntil([] { return !RLAuthService::shared()->isSignedIn(); }, 10, "signed out"));
        settle(1);
        const std::string notice = core::localized("LOGIN_AGAIN_PASSWORD_CHANGED");
        EXPECT_NE(notice, "LOGIN_AGAIN_PASSWORD_CHANGED");
        EXPECT_EQ(toastsOf(notice, toastsBefore), 1u) << "said once";
        EXPECT_EQ(ui::Toast::history().size(), toastsBefore + 1) << "and nothing else";
        EXPECT_FALSE(page->user);
        EXPECT_EQ(shownName(*page), "");
        EXPECT_EQ(visibleStamps(*block), 0u);
        EXPECT_EQ(root->selectedIndex, 0) << "the signed-out tablet starts on the trips";
        renderPng(window, std::string("pad_me_session_ended_") + language + ".png");
        // Signed out, the user tab asks for the sign-in.
        touchTab(2);
        settle();
        EXPECT_TRUE(root->isLeftPanelShown());
        auto panel = root->leftPanelContentViewController.lock();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->title(), pad::kSegueAuth);
        EXPECT_EQ(ui::Toast::history().size(), toastsBefore + 1);
        touchTab(2);
        settle();
    }
    OstraModel::sharedInstance()->chinese = false;
    core::setPreferredLanguages({"en"});
}

}  // namespace
}  // namespace padusernow
