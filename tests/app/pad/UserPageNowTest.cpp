// The tablet's own page shows the account as it is now: the same account
// changed on the phone (its name, a trip deleted, its password) is read
// again whenever the page shows, and a session ended there says so once and
// leaves the tablet signed out.
#include <memory>
#include <string>
#include <vector>

#include "app/model/OstraModel.h"
#include "app/net/RLAuthService.h"
#include "app/pad/RLPadContainerCell.h"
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
        // That one touch shows the signed-out user tab: the sign-in panel over
        // the trips, the user tab lit, as a touch on it signed out gives.
        EXPECT_EQ(root->selectedIndex, 0) << "the signed-out tablet starts on the trips";
        ASSERT_TRUE(root->isLeftPanelShown()) << "the sign-in panel opens on the same touch";
        auto panel = root->leftPanelContentViewController.lock();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->title(), pad::kSegueAuth);
        EXPECT_EQ(bar()->selectedIndex, 2) << "the user tab stays lit while its panel shows";
        renderPng(window, std::string("pad_me_session_ended_") + language + ".png");
        // A further touch closes it, as on any signed-out tablet, and the
        // next opens it again; nothing more is said.
        touchTab(2);
        settle();
        EXPECT_FALSE(root->isLeftPanelShown());
        EXPECT_EQ(bar()->selectedIndex, 0);
        touchTab(2);
        settle();
        EXPECT_TRUE(root->isLeftPanelShown());
        EXPECT_EQ(ui::Toast::history().size(), toastsBefore + 1);
        touchTab(2);
        settle();
    }
    OstraModel::sharedInstance()->chinese = false;
    core::setPreferredLanguages({"en"});
}

// The trip cards of the own tab count a trip's moments in the words the rest
// of the app uses for them, in the form the number takes, each count on its
// card where a finger (hit testing) finds it.
TEST_F(UserPageNowTest, TheOwnTripCardsCountMomentsInTheAppsOwnWords) {
    struct Case {
        const char* language;
        std::vector<std::string> counts;  // the large card, then the two of the row under it
    };
    const Case cases[] = {{"en", {"1 moment", "2 moments", "12 moments"}},
                          {"zh-Hans", {"1条足迹", "2条足迹", "12条足迹"}}};
    const int moments[] = {1, 2, 12};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        core::setPreferredLanguages({c.language});
        OstraModel::sharedInstance()->chinese = std::string(c.language) == "zh-Hans";
        Json trips = Json::array();
        for (int i = 0; i < 3; ++i)
            trips.push_back({{"id", 300 + i}, {"name", "Walk " + std::to_string(i)}, {"waypoints", moments[i]},
                             {"recommendations", 1}, {"user", padtest::userJson(1, "roamer7")}});
        signIn(1, "roamer7");
        api.on("GET", "/users/1/", Reply::json(profile("roamer7", Json::array(), Json::array())));
        api.on("GET", "/users/1/trips/", Reply::json(tripsOf(trips)));
        startRoot();
        touchTab(2);
        settle();
        auto page = ownPage();
        ASSERT_TRUE(page);
        auto list = page->tripsViewController.lock();
        ASSERT_TRUE(list);
        ASSERT_TRUE(rltest::runUntil([&] { return list->trips && list->trips->size() == 3; }, 10, "the trips"));
        settle();
        auto table = list->table();
        ASSERT_TRUE(table);
        // Whole on its card, and what a finger at its middle meets is this card.
        auto expectShown = [&](const std::shared_ptr<ui::Button>& count, const std::shared_ptr<ui::View>& card,
                               const std::string& text) {
            SCOPED_TRACE(text);
            ASSERT_TRUE(count && card);
            EXPECT_EQ(count->currentTitle().value_or(""), text);
            const auto frame = count->convertRectToView(count->bounds(), card);
            EXPECT_EQ(card->bounds().intersection(frame), frame) << "the count runs past its card";
            auto hit = window->hitTest(count->convertPointToView(count->bounds().center(), window), nullptr);
            EXPECT_TRUE(hit && (hit == card || hit->isDescendantOfView(card))) << "the count is covered";
        };
        auto top = std::dynamic_pointer_cast<RLPadUserTripsTopCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        ASSERT_TRUE(top) << "the large card shows first";
        expectShown(top->waypointCount, top, c.counts[0]);
        renderPng(window, std::string("pad_me_trip_cards_") + c.language + ".png");
        // The row under it, scrolled into view as a finger does.
        table->scrollToRowAtIndexPath(ui::IndexPath::forRow(1, 0), ui::TableViewScrollPosition::Bottom, false);
        settle();
        auto row = std::dynamic_pointer_cast<RLPadContainerCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
        ASSERT_TRUE(row) << "the row of two cards is on screen";
        for (int i = 0; i < 2; ++i) {
            auto tile = std::dynamic_pointer_cast<RLPadUserTripsContainerCellCoverView>(row->tileAt(i));
            ASSERT_TRUE(tile) << "card " << i << " of the row";
            expectShown(tile->waypointCount, tile, c.counts[static_cast<size_t>(i) + 1]);
        }
        renderPng(window, std::string("pad_me_trip_cards_row_") + c.language + ".png");
    }
    OstraModel::sharedInstance()->chinese = false;
    core::setPreferredLanguages({"en"});
}

}  // namespace
}  // namespace padusernow
