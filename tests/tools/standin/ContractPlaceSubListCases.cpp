// Contract cases of a place's sub-lists: one category around a point of
// interest, the photos of a city, and the introduction, experience and
// nearby-products pages, each read with the app's own readers.
#include <gtest/gtest.h>

#include "app/destination/RLDestinationPlaceExplorePhotoViewController.h"
#include "app/destination/RLPOIsNearby.h"
#include "app/model/OstraPlace.h"
#include "platform/core/Strings.h"
#include "tests/tools/standin/ContractCases.h"

namespace standintest {

namespace {

// Returns the id of the first city in the index whose name_en equals name exactly. The callers
// pass the umlaut in "Zürich", so the seeded English names must keep it.
uint64_t subListCityId(Seeds& s, const std::string& name) {
    const Json answer = jsonOf(s.demo->get("destination/index_places/cities/"));
    for (const auto& city : core::arrayValue(answer, "data"))
        if (core::stringValue(city, "name_en") == name) return core::idValue(city, "id");
    // ADD_FAILURE marks the test failed but does not stop it, so the caller goes on with id 0 and
    // its request is built for place 0.
    ADD_FAILURE() << "no seeded city " << name;
    return 0;
}

// The sight the 45 seeded sights surround, found by the point search.
uint64_t subListHotSight(Seeds& s) {
    // The name holds a space, so it is percent-escaped before it is joined to the query.
    const Json found = jsonOf(s.demo->get("place/pois/?keyword=" + core::percentEscapeQueryValue("Kilchberg Lookout") +
                                          "&category=11&count=20"));
    const auto& items = core::arrayValue(found, "items");
    // Checked before front(), which must not be called on an empty array.
    if (items.empty()) {
        ADD_FAILURE() << "no hot sight: " << found.dump().substr(0, 300);
        return 0;
    }
    return core::idValue(items.front(), "id");
}

}  // namespace

std::vector<ContractCase> placeSubListCases() {
    std::vector<ContractCase> c;
    // Fills in what all these cases share: the GET method, the signedIn flag as false and the two
    // unused slots as null. A case then gives only its pattern, the path built from the seeds and
    // the check of the answer.
    auto add = [&c](std::string pattern, std::function<std::string(Seeds&)> path,
                    std::function<void(const http::Response&, Seeds&)> read) {
        c.push_back({"GET", std::move(pattern), std::move(path), nullptr, std::move(read), false, nullptr});
    };

    // 45 sights around the hot sight: three pages of 20; one category is empty.
    add("destination/place/nearbypoi/{type}/{name}/{category}",
        [](Seeds& s) { return "destination/place/nearbypoi/5/" + id(subListHotSight(s)) + "/11?sort=distance&start=0"; },
        [](const http::Response& r, Seeds& s) {
            // The sight is looked up again because the path and read lambdas share nothing but the
            // seeds. Type 5 and this id repeat what the path asked for.
            auto parent = OstraPlace::placeFromDict(Json{{"type", 5}, {"id", subListHotSight(s)}, {"name", "Sight"}});
            auto model = RLPOIsNearby::nearby(parent);
            // Matches the category 11 in the requested path and is set before the first page is
            // read.
            model->currentType = 11;
            // The second argument is the start of the page being read. It is 0 here; the later
            // reads pass the length of the list so far, which is 20 and then 40 when each page
            // adds 20 rows, the same as the start in their queries.
            model->readPage(jsonOf(r), 0);
            EXPECT_EQ(model->list.size(), 20u);
            // nextStart is the start to ask for next, and 0 after the last page.
            EXPECT_EQ(model->nextStart, 20);
            const std::string base = "destination/place/nearbypoi/5/" + id(subListHotSight(s));
            model->readPage(jsonOf(s.demo->get(base + "/11?sort=distance&start=20")), model->list.size());
            model->readPage(jsonOf(s.demo->get(base + "/11?sort=distance&start=40")), model->list.size());
            // A lower bound, so a few more seeded sights nearby do not break the case; three pages
            // of 20 have room for 60.
            EXPECT_GE(model->list.size(), 45u);
            EXPECT_EQ(model->nextStart, 0) << "the last page";
            for (const auto& poi : model->list) EXPECT_EQ(poi->placeType(), 5);
            // One empty category among the four is enough. The |= does not short-circuit, so all
            // four are requested even after an empty one is found.
            bool someEmpty = false;
            for (int category : {5, 6, 10, 21})
                someEmpty |= core::arrayValue(jsonOf(s.demo->get(base + "/" + std::to_string(category) +
                                                                 "?sort=default&start=0&latitude=47.37&longitude=8.54")),
                                              "items")
                                 .empty();
            EXPECT_TRUE(someEmpty);
        });
    // Luzern's photos: 18 a page, the cursor null at the end.
    add("destination/place/{type}/{name}/photos/",
        [](Seeds& s) { return "destination/place/3/" + id(subListCityId(s, "Luzern")) + "/photos/?gallery_mode=1&count=18"; },
        [](const http::Response& r, Seeds& s) {
            // The controller is driven by hand: its place is set, each answer goes through
            // handleResponse, and loadModelMoreURL gives the path of the next page.
            auto wall = RLDestinationPlaceExplorePhotoViewController::create();
            wall->place = OstraPlace::placeFromDict(Json{{"type", 3}, {"id", subListCityId(s, "Luzern")}, {"name", "Luzern"}});
            Json answer = jsonOf(r);
            wall->handleResponse(&answer);
            EXPECT_EQ(wall->waypointCount(), 18u);
            // Without a second page the loop below would not run, so the case ends here.
            ASSERT_TRUE(wall->hasMoreData());
            // The guard allows at most 20 further pages, so a cursor that never ends fails the
            // check below instead of looping forever.
            for (int guard = 0; guard < 20 && wall->hasMoreData(); ++guard) {
                Json next = jsonOf(s.demo->get(*wall->loadModelMoreURL()));
                wall->handleResponse(&next);
            }
            EXPECT_FALSE(wall->hasMoreData());
            EXPECT_GT(wall->waypointCount(), 18u);
            for (const auto& waypoint : *wall->waypoints) EXPECT_TRUE(waypoint->image_m) << waypoint->remoteId;
        });
    // The introduction reports its height and links to the map.
    add("mobile/destination/{type}/{name}/intro/",
        [](Seeds& s) { return "mobile/destination/3/" + id(subListCityId(s, "Zürich")) + "/intro/"; },
        [](const http::Response& r, Seeds& s) {
            const std::string page = r.bodyText();
            // Only the text of the page is searched and no script runs, so these two strings must
            // appear in it literally.
            EXPECT_NE(page.find("app:ready:resetheight:"), std::string::npos);
            EXPECT_NE(page.find(":map\""), std::string::npos);
            // One city has none, and its details say so.
            const uint64_t none = subListCityId(s, "Lauterbrunnen");
            // The missing page and the details must agree: a 404 here goes with hasDescription
            // being false below.
            EXPECT_EQ(s.demo->get("mobile/destination/3/" + id(none) + "/intro/").statusCode, 404);
            auto details = OstraPlace::placeDetailFromDict(jsonOf(s.demo->get("destination/place/3/" + id(none) + "/")));
            ASSERT_TRUE(details);
            EXPECT_FALSE(details->hasDescription);
            // The opposite case: with a city that has an introduction the flag must be true, which
            // shows that it is read from the answer and is not just false throughout.
            auto zurich = OstraPlace::placeDetailFromDict(
                jsonOf(s.demo->get("destination/place/3/" + id(subListCityId(s, "Zürich")) + "/")));
            ASSERT_TRUE(zurich);
            EXPECT_TRUE(zurich->hasDescription);
        });
    // The heading is matched with the name of the city, so a page for another place would fail.
    add("m/destination/{type}/{name}/experience/",
        [](Seeds& s) { return "m/destination/3/" + id(subListCityId(s, "Zürich")) + "/experience/"; },
        [](const http::Response& r, Seeds&) { EXPECT_NE(r.bodyText().find("Experiences in Zürich"), std::string::npos); });
    // The latitude must come back in the page with the same six decimals as in the query.
    add("m/nearby/products", [](Seeds&) { return std::string("m/nearby/products?lat=47.370000&lng=8.540000"); },
        [](const http::Response& r, Seeds&) { EXPECT_NE(r.bodyText().find("47.370000"), std::string::npos); });
    return c;
}

}  // namespace standintest
