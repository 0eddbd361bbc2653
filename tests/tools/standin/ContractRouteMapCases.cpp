// Contract cases of the route maps: a destination's list, a route's basic
// information, summary, points, stamps and map file, each read with the
// reader the app's route list, downloader and pages use.
#include <map>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "app/model/OstraPlace.h"
#include "app/model/OstraPlaceRoute.h"
#include "app/model/OstraWaypoint.h"
#include "app/offline/OstraWaypoint+Route.h"
#include "platform/core/Url.h"
#include "tests/tools/standin/ContractCases.h"

namespace standintest {

namespace {

// The route the cases read after the list found it: the seed's first,
// the one with every kind of point and the largest map.
struct RouteMapWalk {
    // Empty until the list case has read its two pages. The later cases build their paths from it,
    // so if that case stops early they ask for "route_maps//info/" and fail too.
    std::string id;
    std::string mapPath;  // the map file's path on the stand-in, from "map_url"
    // Taken from "size_map_file" in the basic information and compared with the length of the
    // downloaded body in the last case.
    int64_t mapBytes = 0;
    Json stamps;
};

// Takes the dictionary by value, so setting "type" leaves the caller's page as it was answered.
// The cast gives null when placeFromDict returns nothing or an object of another class, so callers
// assert the result before they use it.
std::shared_ptr<OstraPlaceRoute> routeMapRead(Json dict) {
    dict["type"] = 800;  // as the route list sets it
    return std::dynamic_pointer_cast<OstraPlaceRoute>(OstraPlace::placeFromDict(dict));
}

// Stamps that the last_modified answer and the basic information both carry; the case for
// last_modified compares them key by key.
const char* const kRouteMapStampKeys[] = {"last_modified_basic_info", "last_modified_summary", "last_modified_map_file",
                                          "last_modified_points"};

}  // namespace

// The lambdas share one walk through a shared_ptr, which keeps it alive after this function
// returns. The order of the cases matters: the list sets the id, the basic information sets the
// map file's path and size, and the file case reads those two. Another call makes a fresh walk, so
// two tables don't see each other's values.
std::vector<ContractCase> routeMapCases() {
    auto walk = std::make_shared<RouteMapWalk>();
    std::vector<ContractCase> c;
    // Makes a GET case without form or files. The false is signedIn, so the walk sends these
    // requests with its anonymous client, while the extra requests inside the readers go through
    // s.demo.
    auto add = [&c](std::string pattern, std::function<std::string(Seeds&)> path,
                    std::function<void(const http::Response&, Seeds&)> read) {
        c.push_back({"GET", std::move(pattern), std::move(path), nullptr, std::move(read), false, nullptr});
    };

    // Switzerland's twelve routes in pages of ten; the second page ends the list.
    add("destination/place/{id}/{name}/route_maps/", [](Seeds&) { return "destination/place/1/CH/route_maps/?start=0"; },
        [walk](const http::Response& r, Seeds& s) {
            // The walk sent start=0 itself; the reader fetches the second page with the start the
            // first one names, 10.
            const Json first = jsonOf(r);
            EXPECT_EQ(core::intValue(first, "next_start"), 10);
            const Json second = jsonOf(s.demo->get("destination/place/1/CH/route_maps/?start=10"));
            EXPECT_TRUE(core::isMissing(core::field(second, "next_start")));
            std::vector<std::shared_ptr<OstraPlaceRoute>> routes;
            // The pages are listed by address because an initializer list of Json values would
            // copy both of them.
            for (const Json* page : {&first, &second})
                for (const auto& item : core::arrayValue(*page, "items")) routes.push_back(routeMapRead(item));
            // 10 routes from the first page and 2 from the second. The assertion also guarantees
            // that front() below has an element.
            ASSERT_EQ(routes.size(), 12u);
            std::set<std::string> ids;
            size_t withoutCover = 0;
            // At least one id must exceed 4294967295, so that an id cut to 32 bits anywhere on the
            // way can't go unnoticed.
            bool beyond32Bits = false;
            for (const auto& route : routes) {
                ASSERT_TRUE(route);
                ASSERT_TRUE(route->mapId());
                ids.insert(*route->mapId());
                EXPECT_FALSE(route->name.empty());
                EXPECT_GT(route->downloads_count, 0) << route->name;
                // The total is the sum of the four parts, so a change to one part's size has to
                // reach "size" as well.
                EXPECT_EQ(route->size, route->size_basic_info + route->size_summary + route->size_map_file + route->size_points);
                EXPECT_GT(route->size_map_file, 0) << route->name << ": its map file was not drawn";
                EXPECT_GT(route->last_modified_map_file, 0);
                // The negated cover is a bool and adds 1 for a route without one; the seed has
                // exactly one such route.
                withoutCover += !route->coverUrl;
                beyond32Bits |= std::stoull(*route->mapId()) > 0xffffffffull;
            }
            // A set drops duplicates, so 12 ids here mean that no route appears on both pages.
            EXPECT_EQ(ids.size(), 12u);
            EXPECT_EQ(withoutCover, 1u);
            EXPECT_TRUE(beyond32Bits);
            // The first item of the first page; mapId() was asserted in the loop, so it holds a
            // value.
            walk->id = *routes.front()->mapId();
            // Another place has none.
            const Json none = jsonOf(s.demo->get("destination/place/1/JP/route_maps/?start=0"));
            EXPECT_TRUE(core::arrayValue(none, "items").empty());
        });

    // The path is built when the walk reaches this case. While the table is being made walk->id is
    // still empty, which is why it is a lambda and not a ready string.
    add("route_maps/{id}/info/", [walk](Seeds&) { return "route_maps/" + walk->id + "/info/"; },
        [walk](const http::Response& r, Seeds&) {
            auto route = routeMapRead(jsonOf(r));
            ASSERT_TRUE(route);
            EXPECT_EQ(route->mapId(), walk->id);
            EXPECT_EQ(route->name, "Grand tour of Switzerland");
            ASSERT_TRUE(route->coverUrl);
            // Parsed and asserted first, since path() needs a URL that could be read.
            auto map = core::Url::fromString(route->map_url);
            ASSERT_TRUE(map) << route->map_url;
            const std::string mapPath = map->path();
            EXPECT_TRUE(mapPath.ends_with("/" + walk->id + ".mbtiles")) << mapPath;
            // Drops the leading slash, as case paths are relative: for id 7,
            // "/route_maps/files/7.mbtiles" becomes "route_maps/files/7.mbtiles".
            walk->mapPath = mapPath.substr(1);
            walk->mapBytes = route->size_map_file;
            EXPECT_GT(walk->mapBytes, 1024 * 1024) << "the largest map file shows progress and resumes";
        });

    // Sections, texts and picture strips; pictures of a trip waypoint, of a
    // place and plain ones; a kind the app does not draw.
    add("route_maps/{id}/summary/", [walk](Seeds&) { return "route_maps/" + walk->id + "/summary/"; },
        [](const http::Response& r, Seeds& s) {
            // Kept in a named value because summary is bound by reference and has to stay valid
            // through the loop.
            const Json answer = jsonOf(r);
            const Json& summary = core::arrayValue(answer, "summary");
            std::map<std::string, int> models;
            std::set<int64_t> contentTypes;
            for (const auto& item : summary) {
                ++models[core::stringValue(item, "model")];
                for (const auto& image : core::arrayValue(item, "images")) {
                    EXPECT_TRUE(core::Url::fromString(core::stringValue(image, "url"))) << image.dump();
                    const int64_t type = core::intValue(image, "content_type");
                    contentTypes.insert(type);
                    // A picture of type 2 carries a trip and a waypoint id. Both go into one path,
                    // so the request also proves that the waypoint belongs to that trip.
                    if (type == 2) {
                        const std::string trip = std::to_string(core::idValue(image, "trip_id"));
                        const std::string waypoint = std::to_string(core::idValue(image, "waypoint_id"));
                        EXPECT_EQ(s.demo->get("trips/" + trip + "/waypoints/" + waypoint + "/").statusCode, 200)
                            << "the picture names a seeded waypoint of a seeded trip";
                    }
                    // A picture of type 3 carries a whole place, which must be readable by the
                    // same factory the routes go through.
                    if (type == 3) {
                        auto place = OstraPlace::placeFromDict(core::objectValue(image, "place"));
                        ASSERT_TRUE(place) << image.dump();
                        EXPECT_FALSE(place->name.empty());
                    }
                }
            }
            // operator[] gives 0 for a model that never came, so a missing one shows as an
            // ordinary mismatch.
            EXPECT_EQ(models["dividing"], 3);
            EXPECT_EQ(models["text"], 3);
            EXPECT_EQ(models["image"], 3);
            EXPECT_EQ(models["notice"], 1);
            // Compared as a whole set: a missing type fails, and so does an additional one.
            EXPECT_EQ(contentTypes, (std::set<int64_t>{1, 2, 3}));
        });

    // 2,000 rows along the line, start and end marked; off the line every
    // kind of marker the app draws, and a point without a place.
    add("route_maps/{id}/", [walk](Seeds&) { return "route_maps/" + walk->id + "/?download=1"; },
        [walk](const http::Response& r, Seeds&) {
            OstraPlaceRoute route;
            routes::setPoiDict(route, jsonOf(r));
            // Asserted, not just expected, because front() and back() below need a line that isn't
            // empty.
            ASSERT_EQ(route.linePoints.size(), 2000u);
            EXPECT_EQ(routes::markerImageName(*route.linePoints.front()), "map_flag");
            EXPECT_EQ(routes::markerImageName(*route.linePoints.back()), "map_endpoint");
            size_t noted = 0, placed = 0;
            // Both conditions are bools, so the two counters grow by 0 or 1 for a point.
            for (const auto& point : route.linePoints) noted += point->hasText(), placed += point->poi() != nullptr;
            EXPECT_EQ(noted, 4u) << "the path's notes, each on its nearest row";
            EXPECT_EQ(placed, 5u);
            // A multiset ignores the order of the points but keeps duplicates. A point without an
            // image is entered as "none", which is not in the expected list and so fails the
            // comparison.
            std::multiset<std::string> markers;
            for (const auto& point : route.isolatedPoints) markers.insert(routes::markerImageName(*point).value_or("none"));
            EXPECT_EQ(markers, (std::multiset<std::string>{"pin_car.png", "pin_restaurant", "pin_shoping", "pin_hotel",
                                                            "pin_relaxation.png", "map_text"}));
        });

    add("route_maps/{id}/last_modified/", [walk](Seeds&) { return "route_maps/" + walk->id + "/last_modified/"; },
        [walk](const http::Response& r, Seeds& s) {
            const Json answer = jsonOf(r);
            // Fetched anew, so both answers describe the same route at the time of this case.
            const Json info = jsonOf(s.demo->get("route_maps/" + walk->id + "/info/"));
            for (const char* key : kRouteMapStampKeys) {
                // Without this check a stamp missing from both answers would compare as equal on
                // the next line.
                EXPECT_GT(core::doubleValue(answer, key), 0) << key;
                EXPECT_EQ(core::doubleValue(answer, key), core::doubleValue(info, key)) << key;
            }
            for (const char* key : {"size", "size_basic_info", "size_summary", "size_map_file", "size_points"})
                EXPECT_EQ(core::intValue(answer, key), core::intValue(info, key)) << key;
        });

    // The map file itself: an SQLite database of the size the stamps announce.
    add("route_maps/files/{name}", [walk](Seeds&) { return walk->mapPath; },
        [walk](const http::Response& r, Seeds&) {
            EXPECT_EQ(static_cast<int64_t>(r.body.size()), walk->mapBytes);
            // The header is 15 characters and a closing zero byte. The explicit length 16 keeps
            // that byte; built from the literal alone, the string would end at 15 and never equal
            // the 16 bytes read.
            EXPECT_EQ(r.bodyText().substr(0, 16), std::string("SQLite format 3\0", 16));
        });
    return c;
}

}  // namespace standintest
