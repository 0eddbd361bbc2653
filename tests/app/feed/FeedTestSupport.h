#pragma once
// Shared by the feed tests: a fresh app home and fixture server, a phone
// window whose navigation stack starts with a plain screen, stand-ins for
// the screens the rows open by name (each keeps the keys it was given), a
// small feed screen on the feed list base, and answers built from short
// descriptions.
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
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace feedtest {

using Reply = rltest::ApiFixture::Reply;

// A screen of other work: takes any key and keeps it.
class KeptScreen : public RLViewController, public ui::UndefinedKeyReceiver {
public:
    std::map<std::string, ui::Value> values;
    bool setValueForUndefinedKey(const std::string& key, const ui::Value& value) override {
        values[key] = value;
        return true;
    }
    bool has(const std::string& key) const { return values.count(key) > 0; }
    template <class T>
    std::shared_ptr<T> object(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : it->second.object<T>();
    }
    template <class T>
    std::optional<T> value(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? std::nullopt : it->second.get<T>();
    }
    bool shouldShowLoadingIndicator() override { return false; }
};
// One C++ type per class name (the registry names objects by their type).
template <int N>
class Kept : public KeptScreen {
public:
    std::string className() const override { return "FeedKept" + std::to_string(N); }
};

// The comments screen stays unregistered: its placeholder stands in.
inline void registerKeptScreens() {
    auto& r = ui::ClassRegistry::shared();
    r.registerClass<Kept<0>, RLViewController>("OstraUserLoginController");
    r.registerClass<Kept<1>, RLViewController>("RLUserViewController");
    r.registerClass<Kept<2>, RLViewController>("OstraTripViewController");
    r.registerClass<Kept<3>, RLViewController>("RLDestinationPOIViewController");
    r.registerClass<Kept<4>, RLViewController>("OstraLocationViewController");
}

// ---- Answers ----

// Nothing answers there: pictures fail at once and views keep their placeholders.
inline std::string unreachableImage(const std::string& name) { return std::string(rltest::kNoServer) + "/" + name; }

inline Json userJson(uint64_t id, const std::string& name, int relation = 1) {
    return {{"id", id}, {"name", name}, {"avatar_m", unreachableImage("a" + std::to_string(id) + ".png")},
            {"relationship", relation}};
}

inline Json commentJson(uint64_t id, const std::string& text, uint64_t author = 30) {
    return {{"id", id}, {"comment", text}, {"date_added", 1401700000 + id}, {"user", userJson(author, "Ren")}};
}

// A waypoint of a feed: a text, a photo of 580 x h (when h > 0), counts
// and the latest comments.
struct Point {
    uint64_t id = 1;
    std::string text;
    int photoHeight = 0;
    int comments = 0;
    int latest = 0;
    int likes = 0;
    uint64_t user = 7;
    std::string place = "Kyoto";
};

inline Json waypointJson(const Point& p) {
    Json w = {{"id", p.id},
              {"trip_id", 42},
              {"trip_name", "Three days in Kyoto"},
              {"text", p.text},
              {"date_added", 1401696000},
              {"timezone", "UTC"},
              {"comments", p.comments},
              {"recommendations", p.likes},
              {"user", userJson(p.user, "Mia")},
              {"city", p.place},
              {"country", "JP"},
              {"location", {{"latitude", 35.0116}, {"longitude", 135.7681}, {"lat", 35.0116}, {"lng", 135.7681}}}};
    if (p.photoHeight > 0) {
        w["photo"] = unreachableImage("p" + std::to_string(p.id) + ".jpg");
        w["photo_s"] = w["photo"];
        w["photo_info"] = {{"w", 580}, {"h", p.photoHeight * 2}};
    }
    Json latest = Json::array();
    for (int i = 0; i < p.latest; ++i) latest.push_back(commentJson(100 + i, "Comment " + std::to_string(i + 1)));
    if (!latest.empty()) w["comments_content"] = latest;
    return w;
}

// A page of the sample feed: entries of `type` for the points, and the cursor.
inline Json feedPage(const std::vector<Point>& points, Json nextStart, int type = 4) {
    Json feeds = Json::array();
    for (const auto& p : points) feeds.push_back({{"type", type}, {"waypoint", waypointJson(p)}, {"count", 1}});
    return {{"feeds", feeds}, {"next_start", nextStart}};
}

inline std::vector<Point> points(int count, uint64_t firstId = 1) {
    std::vector<Point> list;
    for (int i = 0; i < count; ++i) list.push_back({firstId + i, "Note " + std::to_string(firstId + i), 100});
    return list;
}

// A feed item made as a feed screen makes one.
inline std::shared_ptr<RLFeedItem> itemOf(const Point& p, RLFeedItemType type = RLFeedItemType::NearbyWaypoint) {
    auto item = std::make_shared<RLFeedItem>();
    item->type = type;
    item->waypoint = OstraWaypoint::waypointFromDict(waypointJson(p));
    item->user = item->waypoint->userInfo;
    return item;
}

// ---- A feed screen on the base ----

// GET /feeds/sample/?start=<cursor>; {"feeds": [{"type", "waypoint", "count"}],
// "next_start": <cursor>}. Entries without a waypoint object are skipped; an
// answer that is not an object keeps the list and the cursor.
class SampleFeed : public RLFeedViewController {
public:
    std::string className() const override { return "SampleFeed"; }
    static std::shared_ptr<SampleFeed> create() {
        RLFeedViewController::registerNib();
        return initWithNibName<SampleFeed>(kNibName);
    }
    std::optional<std::string> loadModelURL() override { return std::string("feeds/sample/?start=0"); }
    std::optional<std::string> loadModelMoreURL() override {
        return "feeds/sample/?start=" + std::to_string(moreDataIndex);
    }
    std::optional<std::string> emptyContentImageName() override { return std::string("feed_empty"); }
    // Pages that ended, in success or failure.
    int pagesEnded = 0;
    void loadFailed() override {
        ++pagesEnded;
        RLFeedViewController::loadFailed();
    }

    void loadModelSucceed(const std::shared_ptr<OstraJsonResponse>& response) override {
        if (auto page = read(response)) {
            feeds = std::move(page->items);
            moreDataIndex = page->cursor;
        }
        ++pagesEnded;
        RLFeedViewController::loadModelSucceed(response);
    }
    void loadMoreSucceed(const std::shared_ptr<OstraJsonResponse>& response) override {
        if (auto page = read(response)) {
            if (!feeds) feeds.emplace();
            for (auto& item : page->items) feeds->push_back(std::move(item));
            moreDataIndex = page->cursor;
        }
        ++pagesEnded;
        RLFeedViewController::loadMoreSucceed(response);
    }

private:
    struct Page {
        std::vector<std::shared_ptr<RLFeedItem>> items;
        uint64_t cursor = 0;
    };
    static std::optional<Page> read(const std::shared_ptr<OstraJsonResponse>& response) {
        const Json* json = response ? response->responseJSON() : nullptr;
        if (!json || !json->is_object()) return std::nullopt;
        Page page;
        for (const Json& entry : core::arrayValue(*json, "feeds")) {
            const Json* waypoint = entry.is_object() ? core::field(entry, "waypoint") : nullptr;
            if (!waypoint || !waypoint->is_object()) continue;
            auto item = std::make_shared<RLFeedItem>();
            item->type = static_cast<RLFeedItemType>(core::intValue(entry, "type", 4));
            item->waypoint = OstraWaypoint::waypointFromDict(*waypoint);
            item->user = item->waypoint->userInfo;
            item->waypointCount = static_cast<int>(core::intValue(entry, "count"));
            page.items.push_back(std::move(item));
        }
        page.cursor = core::idValue(*json, "next_start");
        return page;
    }
};

// ---- The fixture ----

class FeedTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<ui::ViewController> first;

    FeedTest() {
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        registerFeedClasses();
        registerKeptScreens();
        ui::Screen::mainScreen().usePhone(true);
        (void)ui::Application::sharedApplication()->launch(Json::object());
        window = ui::Window::create();
        window->setBackgroundColor(ui::Color::white());
        window->makeKeyAndVisible();
        first = std::make_shared<Kept<10>>();
        nav = RLNavigationController::create(first);
        window->setRootViewController(nav);
        OstraModel::sharedInstance()->rootNavigationController = nav;
        rltest::drain();
    }
    ~FeedTest() override {
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        XJImageCache::sharedImageCache()->ioQueue->waitIdle();
        core::waitGlobalIdle();
        rltest::drain();
        http::Reachability::setForcedStatus(std::nullopt);
    }

    void push(const std::shared_ptr<ui::ViewController>& screen) {
        ASSERT_TRUE(nav->pushViewController(screen, false));
        rltest::drain();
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
