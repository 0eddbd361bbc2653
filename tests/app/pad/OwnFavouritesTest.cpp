// The signed-in user's favourite-trips pane while its trips change on their
// pages: a trip opened from the pane and no longer a favourite leaves it, one
// made a favourite again comes back, and the pane's title and the Me page's
// tile count alike all the way.
#include <atomic>
#include <memory>
#include <string>

#include "app/model/OstraTrip.h"
#include "app/net/RLInterfaceManager.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadContainerCell.h"
#include "app/pad/RLPadRootTabBarController.h"
#include "app/pad/RLPadTripViewController.h"
#include "app/pad/RLPadUserTripsViewController.h"
#include "app/pad/RLPadUserViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/TableView.h"
#include "tests/app/pad/PadTripTestSupport.h"
#include "tests/support/Fingers.h"

namespace {

using padtest::Reply;

constexpr uint64_t kFavouriteTripId = 42;

class OwnFavouritesTest : public padtriptest::PadTripTest {
protected:
    void SetUp() override {
        padtriptest::PadTripTest::SetUp();
        api.on("GET", "/trips/42/waypoints/", [this](const rltest::RecordedRequest&) {
            Json trip = padtriptest::tripJson(kFavouriteTripId, "summary");
            trip["recommended"] = favourite->load();
            trip["days"] = Json::array(
                {padtriptest::dayJson(1, "2014-01-03", Json::array({padtriptest::waypointJson(1, 0, 0, "Tea")}))});
            return Reply::json(trip);
        });
        api.on("GET", "/trips/42/trackpoints/", Reply::json({{"trackpoints", Json::array()}}));
        // The service's own list follows what the app sent it.
        api.on("POST", "/recommendations/delete/", [this](const rltest::RecordedRequest&) {
            favourite->store(false);
            return Reply::json({{"ok", true}});
        });
        api.on("POST", "/recommendations/add/", [this](const rltest::RecordedRequest&) {
            favourite->store(true);
            return Reply::json({{"ok", true}});
        });
        api.on("GET", "/users/1/", [this](const rltest::RecordedRequest&) {
            Json user = padtest::userJson(1, "demo", 5);
            user["recommendations"] = favourite->load() ? 1 : 0;
            return Reply::json(user);
        });
        api.on("GET", "/users/1/recommendations/", [this](const rltest::RecordedRequest&) {
            Json list = Json::array();
            Json trip = padtriptest::tripJson(kFavouriteTripId);
            trip["recommended"] = favourite->load();
            if (favourite->load()) list.push_back(trip);
            return Reply::json({{"recommendations", list}, {"recommendation_count", list.size()}});
        });
    }
    std::string tile() const { return own->favCountButton.lock()->titleForState(ui::ControlStateNormal).value_or(""); }
    static std::string title(int count) {
        return core::format(core::localized("PAD_USER_DETAILS_FAV_TITLE"), static_cast<long>(count));
    }
    // The trip page on top of the outer stack, its trip read.
    std::shared_ptr<RLPadTripViewController> shownPage() {
        std::shared_ptr<RLPadTripViewController> page;
        if (!rltest::runUntil(
                [&] {
                    page = std::dynamic_pointer_cast<RLPadTripViewController>(nav->topViewController());
                    return page && page->trip && page->trip->userInfo != nullptr;
                },
                10, "the trip page"))
            return nullptr;
        return page;
    }
    // A finger on the page's heart, the service's answer, then back.
    void heartAndBack(const std::shared_ptr<RLPadTripViewController>& page, const char* path) {
        settle(1);  // the page slid in
        const size_t asked = api.requestCount(path);
        ASSERT_TRUE(ui::sim::tap(page->likeButton.lock())) << "the heart takes the finger";
        ASSERT_TRUE(rltest::runUntil(
            [&] { return api.requestCount(path) > asked && RLInterfaceManager::shared()->operations().empty(); }, 10,
            path));
        rltest::drain();
        ASSERT_TRUE(ui::sim::tap(page->backButton.lock())) << "back";
        settle(0.5);
    }

    std::shared_ptr<std::atomic<bool>> favourite = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<RLPadUserViewController> own;
};

TEST_F(OwnFavouritesTest, ATripNoLongerAFavouriteLeavesThePaneAndComesBackWhenItIsOneAgain) {
    signIn(1);
    startRoot();
    touchTab(2);
    settle();
    own = std::dynamic_pointer_cast<RLPadUserViewController>(root->childViewControllerWithTitle(pad::kUserTabTitle));
    ASSERT_TRUE(own);
    ASSERT_TRUE(rltest::runUntil([&] { return tile() == "1"; }, 10, "the profile read"));
    ASSERT_TRUE(ui::sim::tap(own->favCountButton.lock())) << "the tile opens its pane";
    settle();
    auto pane = std::dynamic_pointer_cast<RLPadUserFavViewController>(pad::topOf(own->leftPanelContentViewController.lock()));
    ASSERT_TRUE(pane);
    ASSERT_TRUE(rltest::runUntil([&] { return pane->trips && pane->trips->size() == 1; }, 10, "the pane's list"));
    EXPECT_EQ(pane->titleText, title(1));

    // Opened from its tile and no longer a favourite.
    auto row = std::dynamic_pointer_cast<RLPadContainerCell>(pane->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(row && row->tileAt(0));
    ASSERT_TRUE(ui::sim::tap(row->tileAt(0))) << "the trip's tile";
    auto page = shownPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->trip->isRecommended());
    heartAndBack(page, "/recommendations/delete/");
    ASSERT_EQ(pad::topOf(own->leftPanelContentViewController.lock()), pane) << "the pane stayed open";
    EXPECT_TRUE(pane->trips && pane->trips->empty()) << "no longer listed";
    EXPECT_EQ(pane->table()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(pane->titleText, title(0));
    EXPECT_EQ(tile(), "0");

    // The same trip a favourite again, from its page.
    auto trip = page->trip;
    auto again = pad::makeScreen<RLPadTripViewController>();
    ASSERT_TRUE(again);
    again->setTrip(trip);
    push(again);
    page = shownPage();
    ASSERT_TRUE(page);
    // A stored answer of the trip from before may come first; the fresh one says it is no favourite.
    ASSERT_TRUE(rltest::runUntil(
        [&] { return !page->trip->isRecommended() && RLInterfaceManager::shared()->operations().empty(); }, 10,
        "the trip read again"));
    heartAndBack(page, "/recommendations/add/");
    ASSERT_TRUE(pane->trips);
    ASSERT_EQ(pane->trips->size(), 1u) << "listed again";
    EXPECT_EQ(pane->trips->front()->travelId, kFavouriteTripId);
    EXPECT_EQ(pane->titleText, title(1));
    EXPECT_EQ(tile(), "1");
}

}  // namespace
