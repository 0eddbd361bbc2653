#pragma once
// A small feed screen on the feed list base and the answers it reads, for
// the feed tests and benchmarks: GET /feeds/sample/?start=<cursor>
// answering {"feeds": [{"type", "waypoint", "count"}], "next_start"}, and
// builders of waypoints, users and comments from short descriptions.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/feed/RLFeedItem.h"
#include "app/feed/RLFeedViewController.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraJsonResponse.h"
#include "platform/core/Json.h"
#include "tests/support/ApiFixture.h"

namespace feedtest {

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
        if (auto page = read(response ? response->responseJSON() : nullptr)) {
            feeds = std::move(page->items);
            moreDataIndex = page->cursor;
        }
        ++pagesEnded;
        RLFeedViewController::loadModelSucceed(response);
    }
    void loadMoreSucceed(const std::shared_ptr<OstraJsonResponse>& response) override {
        if (auto page = read(response ? response->responseJSON() : nullptr)) {
            if (!feeds) feeds.emplace();
            for (auto& item : page->items) feeds->push_back(std::move(item));
            moreDataIndex = page->cursor;
        }
        ++pagesEnded;
        RLFeedViewController::loadMoreSucceed(response);
    }

    struct Page {
        std::vector<std::shared_ptr<RLFeedItem>> items;
        uint64_t cursor = 0;
    };
    // Entries without a waypoint object are skipped; none for an answer
    // that is not an object.
    static std::optional<Page> read(const Json* json) {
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

}  // namespace feedtest
