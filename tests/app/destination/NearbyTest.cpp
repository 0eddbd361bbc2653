// The near-me screen: the position, the experience question, the tabs it
// builds once, and the way out when no position comes.
#include "app/destination/RLPhoneDestinationNearbyViewController.h"
#include "app/map/MarsCoordinate.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/RLSlideTabBar.h"
#include "platform/geo/LocationSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toast.h"
#include "platform/core/Settings.h"
#include "tests/app/destination/DestinationTestSupport.h"

namespace desttest {
namespace {

class Nearby : public DestinationTest {
protected:
    void SetUp() override {
        DestinationTest::SetUp();
        // The grids and the experience page keep what they are given.
        fakescreens::registerStandIn<FakeScreen<65>>("RLPhoneDestinationMyNearbyCollectionViewController");
        fakescreens::registerStandIn<FakeScreen<66>>("RLPhoneDestinationExperienceViewController");
        geo::LocationSource::shared()->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
    }
    void TearDown() override {
        ui::ClassRegistry::shared().unregisterClass("RLPhoneDestinationMyNearbyCollectionViewController");
        ui::ClassRegistry::shared().unregisterClass("RLPhoneDestinationExperienceViewController");
        DestinationTest::TearDown();
    }
    std::shared_ptr<RLPhoneDestinationNearbyViewController> open() {
        auto screen = RLPhoneDestinationNearbyViewController::create();
        push(screen);
        return screen;
    }
    // Takes the screen from its wait to finished tabs, so the answer to the experience question
    // must already be set. The question has to be settled before the clock moves on by the delay
    // of the first tab. The layout at the end makes the frames ready to be read.
    void answerPosition(const std::shared_ptr<RLPhoneDestinationNearbyViewController>& screen) {
        geo::LocationSource::shared()->pushLocation(geo::Location({47.05, 8.31}, 10, core::Date::now()));
        EXPECT_TRUE(rltest::runUntil(
            [&] { return screen->isModelLoaded() && RLInterfaceManager::shared()->operations().empty(); }, 10,
            "the experience question"));
        rltest::advance(RLPhoneDestinationNearbyViewController::kFirstTabDelay);
        rltest::drain();
        window->layoutIfNeeded();
    }
};

TEST_F(Nearby, TheTabsWaitForThePositionAndTheExperienceAnswer) {
    api.on("GET", "/hasexperience/", Reply::json({{"has_experience", true}}));
    auto screen = open();
    EXPECT_EQ(screen->ostraTitle(), core::localized("DEST_MYNEARBY"));
    EXPECT_TRUE(screen->tabBar->isHidden()) << "no tabs before the answer";
    EXPECT_TRUE(screen->childViewControllers().empty());
    answerPosition(screen);

    // The server and the tabs get the converted coordinate, not the raw one. Using the same
    // conversion here spares the test from knowing how far it moves this point.
    const auto expected = MarsCoordinateFromWGS84(geo::CoordinateMake(47.05, 8.31));
    auto asked = api.requestsTo("/hasexperience/").front();
    EXPECT_EQ(asked.queryValue("latitude"), core::format("%f", expected.latitude));
    EXPECT_EQ(asked.queryValue("longitude"), core::format("%f", expected.longitude));
    EXPECT_TRUE(screen->hasExperience);
    EXPECT_FALSE(screen->tabBar->isHidden());
    ASSERT_EQ(screen->tabBar->itemCount(), 7);
    const auto& children = screen->childViewControllers();
    ASSERT_EQ(children.size(), 7u) << "six grids and the experience page";
    // The categories in tab order, 0 being the tab for all. The experience page follows them as
    // the seventh child.
    const int types[] = {0, 11, 10, 5, 21, 6};
    for (int i = 0; i < 6; ++i) {
        auto grid = std::dynamic_pointer_cast<KeptScreen>(children[static_cast<size_t>(i)]);
        ASSERT_TRUE(grid) << i;
        EXPECT_EQ(shell::classNameOf(grid), "RLPhoneDestinationMyNearbyCollectionViewController");
        EXPECT_EQ(grid->number<int>("type"), std::optional<int>(types[i])) << i;
        EXPECT_EQ(grid->number<geo::Coordinate>("centerCoord"), std::optional<geo::Coordinate>(expected));
    }
    auto experience = std::dynamic_pointer_cast<KeptScreen>(children[6]);
    ASSERT_TRUE(experience);
    EXPECT_EQ(shell::classNameOf(experience), "RLPhoneDestinationExperienceViewController");
    EXPECT_EQ(experience->number<geo::Coordinate>("coord"), std::optional<geo::Coordinate>(expected));
    EXPECT_EQ(screen->selectedIndex, 0);

    // The fresh answer after the stored one builds nothing again.
    screen->_load();
    EXPECT_TRUE(rltest::runUntil([&] { return api.requestCount("/hasexperience/") == 2; }, 10));
    EXPECT_TRUE(rltest::runUntil([&] { return RLInterfaceManager::shared()->operations().empty(); }, 10));
    // Leaves time for late tab building to show before the children are counted again.
    rltest::advance(1);
    rltest::drain();
    EXPECT_EQ(screen->childViewControllers().size(), 7u);
}

TEST_F(Nearby, WithoutExperiencesTheShoppingTabEndsTheStrip) {
    struct Case {
        const char* name;
        Reply reply;
        bool toast;
    };
    // A plain no, an answer without the field and a failed request all give six tabs, so the
    // screen stays usable. Just the failed request shows a message.
    for (const Case& c : {Case{"no experiences", Reply::json({{"has_experience", false}}), false},
                          Case{"no answer about them", Reply::json({{"other", 1}}), false},
                          Case{"a failed question", Reply::withStatus(500), true}}) {
        api.on("GET", "/hasexperience/", c.reply);
        // The history of toasts carries over between rounds, so a new one is found by growth and
        // not by the total.
        const size_t toasts = ui::Toast::history().size();
        auto screen = open();
        answerPosition(screen);
        EXPECT_FALSE(screen->hasExperience) << c.name;
        ASSERT_EQ(screen->tabBar->itemCount(), 6) << c.name;
        EXPECT_EQ(screen->childViewControllers().size(), 6u) << c.name;
        auto bar = std::dynamic_pointer_cast<RLSlideTabBar>(screen->tabBar);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->items.back(), screen->btnMall);
        // When the tabs are narrower than the bar, the bar's own width counts. With content of 300
        // in a bar of 320 the last button ends at 305; with content of 400 it ends at 385.
        const double right = std::max(bar->scrollView->contentSize().width, bar->scrollView->frame().width());
        EXPECT_DOUBLE_EQ(screen->btnMall->frame().maxX(), right - 15) << c.name;
        EXPECT_EQ(ui::Toast::history().size() > toasts, c.toast) << c.name;
        if (c.toast) {
            EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("LOCATION_GOT_FAILED"));
        }
        pop();
    }
}

TEST_F(Nearby, RendersItsTabsInBothLanguages) {
    api.on("GET", "/hasexperience/", Reply::json({{"has_experience", true}}));
    for (const char* language : {"zh-Hans", "en"}) {
        core::setPreferredLanguages({language});
        // The language is held in two places, the preferred languages and this flag. Both are set
        // before the screen opens, so its titles are built in the right one.
        OstraModel::sharedInstance()->chinese = std::string(language) == "zh-Hans";
        auto screen = open();
        answerPosition(screen);
        renderWindow(std::string("nearby-") + language + ".png");
        auto bar = std::dynamic_pointer_cast<RLSlideTabBar>(screen->tabBar);
        ASSERT_TRUE(bar);
        // Starts at the second tab, as each is compared with its left neighbour. Tabs may touch
        // but not overlap, which longer titles in one language could cause.
        for (size_t i = 1; i < bar->items.size(); ++i)
            EXPECT_LE(bar->items[i - 1]->frame().maxX(), bar->items[i]->frame().x()) << i;
        EXPECT_EQ(bar->items.front()->titleForState(ui::ControlStateNormal), core::localized("DESTINATION_FILTER_ALL"));
        pop();
    }
}

TEST_F(Nearby, NoPositionClosesTheScreenButOnlyWhileItIsOnTop) {
    auto screen = open();
    rltest::drain();
    // The drain before this lets the screen start listening, so the error finds it.
    geo::LocationSource::shared()->pushError(geo::kLocationErrorDenied);
    rltest::drain();
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("DESTINATION_GET_LOCATION_FAILED"));
    rltest::advance(1.2);
    rltest::drain();
    EXPECT_EQ(nav->topViewController(), screen) << "not before 1.3 s";
    // 1.2 and 0.2 seconds make 1.4, just past the delay of 1.3.
    rltest::advance(0.2);
    EXPECT_NE(settledTop(), screen);
    // The question needs a position, so none may have been sent.
    EXPECT_EQ(api.requestCount("/hasexperience/"), 0u);
    EXPECT_TRUE(RoamlightLocationManager::sharedInstance()->listeners().empty()) << "the source is let go";

    // A screen pushed over it meanwhile stays.
    screen = open();
    // Calls the failure handler directly, so the delayed closing is already pending when the other
    // screen is pushed.
    screen->locationManagerUpdateFailed(*RoamlightLocationManager::sharedInstance());
    auto over = RLPlaceholderViewController::forClass("Other", "Other");
    push(over);
    // Well past the delay of 1.3 seconds. Closing without a look at the top of the stack would
    // remove the wrong screen here.
    rltest::advance(2);
    rltest::drain();
    EXPECT_EQ(nav->topViewController(), over);
}

}  // namespace
}  // namespace desttest
