#pragma once
// Shared by the feed tests: a fresh app home and fixture server, a phone
// window whose navigation stack starts with a plain screen, and stand-ins
// for the screens the rows open by name (each keeps the keys it was given).
// The sample feed screen and its answers are in SampleFeed.h.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/feed/FeedClasses.h"
#include "app/feed/RLFeedCell.h"
#include "app/feed/RLFeedCellWaypointView.h"
#include "app/feed/RLFeedViewController.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonResponse.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/RLViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Queues.h"
#include "platform/http/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Window.h"
#include "tests/app/feed/SampleFeed.h"
#include "tests/app/shell/FakeScreens.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/Fingers.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace feedtest {

using Reply = rltest::ApiFixture::Reply;

using fakescreens::FakeScreen;
using KeptScreen = fakescreens::FakeScreenBase;

// The screens the rows open by name; the comments screen stays unregistered,
// so its placeholder stands in.
inline void registerKeptScreens() {
    fakescreens::registerStandIn<FakeScreen<40>>("OstraUserLoginController");
    fakescreens::registerStandIn<FakeScreen<41>>("RLUserViewController");
    fakescreens::registerStandIn<FakeScreen<42>>("OstraTripViewController");
    fakescreens::registerStandIn<FakeScreen<43>>("RLDestinationPOIViewController");
    fakescreens::registerStandIn<FakeScreen<44>>("OstraLocationViewController");
}

// ---- The fixture ----

class FeedTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        registerFeedClasses();
        registerKeptScreens();
    }
    void TearDown() override {
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        XJImageCache::sharedImageCache()->ioQueue->waitIdle();
        core::waitGlobalIdle();
        rltest::drain();
        http::Reachability::setForcedStatus(std::nullopt);
    }

    // Pushed without animation, started and laid out.
    void push(const std::shared_ptr<ui::ViewController>& screen) {
        ShellTest::push(screen);
        window->layoutIfNeeded();
    }
    // The screen on top once its push has ended.
    std::shared_ptr<ui::ViewController> settledTop() {
        rltest::advance(1);
        rltest::drain();
        return nav->topViewController();
    }
    void signIn(uint64_t id = 99) {
        OstraModel::sharedInstance()->setCurrentUserInfo(OstraUserInfo::userInfoFromDict(userJson(id, "Me", 5)));
    }
    // A sample feed pushed, its first page (from the route) loaded.
    std::shared_ptr<SampleFeed> openFeed() {
        auto feed = SampleFeed::create();
        push(feed);
        EXPECT_TRUE(rltest::runUntil([&] { return feed->isModelLoaded(); }, 10, "the first page"));
        rltest::drain();
        window->layoutIfNeeded();
        return feed;
    }
    size_t pageRequests() const { return api.requestCount("/feeds/sample/"); }
    // A sample feed showing `items` (its route answered an empty page first).
    std::shared_ptr<SampleFeed> host(std::vector<std::shared_ptr<RLFeedItem>> items) {
        api.on("GET", "/feeds/sample/", Reply::json(feedPage({}, 0)));
        auto feed = openFeed();
        feed->feeds = std::move(items);
        feed->modelDidLoad();
        window->layoutIfNeeded();
        return feed;
    }
    template <class Cell = RLFeedCell>
    std::shared_ptr<Cell> cellAt(const std::shared_ptr<SampleFeed>& feed, int row) {
        const auto path = ui::IndexPath::forRow(row, 0);
        feed->table->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Top, false);
        feed->table->layoutIfNeeded();
        return std::dynamic_pointer_cast<Cell>(feed->table->cellForRowAtIndexPath(path));
    }
};

}  // namespace feedtest
