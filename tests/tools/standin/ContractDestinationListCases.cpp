// Contract cases of the lists a place leads to: its cities, the around
// tab's sections, the experience question, its trips and feeds, each read
// with the app's own readers.
#include <gtest/gtest.h>

#include "app/destination/RLDestinationList.h"
#include "app/destination/RLDestinationPlaceFeeds.h"
#include "app/destination/RLPhoneDestinationAroundViewController.h"
#include "app/destination/RLPhoneDestinationTripViewController.h"
#include "app/model/OstraPlace.h"
#include "tests/tools/standin/ContractCases.h"

namespace standintest {

namespace {

// A seeded city's id, found through the destination lists.
uint64_t destinationCityId(Seeds& s, const std::string& name) {
    // Asks the server again on each call, so nothing is cached between cases. Names are compared
    // with the English field, whatever language the answer's other names are in.
    const Json answer = jsonOf(s.demo->get("destination/index_places/cities/"));
    for (const auto& city : core::arrayValue(answer, "data"))
        if (core::stringValue(city, "name_en") == name) return core::idValue(city, "id");
    // A miss is recorded without stopping the caller: the 0 returned goes into the path, and the
    // case carries on with that id. The answer is cut to 600 bytes to keep the message readable.
    ADD_FAILURE() << "no seeded city " << name << " in " << answer.dump().substr(0, 600);
    return 0;
}

// A sight of Zürich, as its around answer lists it.
uint64_t destinationZurichSight(Seeds& s) {
    // The city's id is looked up first, so one call of this helper costs two requests.
    const Json around =
        jsonOf(s.demo->get("destination/place/poi/3/" + id(destinationCityId(s, "Zürich")) + "/?v=1"));
    // Section "11" holds the sights. Any of them will do for the nearby case, so the first is
    // taken.
    const auto& sights = core::arrayValue(core::objectValue(around, "11"), "places");
    if (sights.empty()) {
        ADD_FAILURE() << "Zürich lists no sights";
        return 0;
    }
    return core::idValue(sights.front(), "id");
}

// Feeds an answer to the app's own around controller without presenting it, so the cases check the
// state its screen is built on. The callers pass a stub place with id 1: the type and name are
// given by hand, and the sections come from the answer.
std::shared_ptr<RLPhoneDestinationAroundViewController> destinationAroundOf(const Json& place, const Json& answer) {
    auto screen = RLPhoneDestinationAroundViewController::create();
    screen->setPlace(OstraPlace::placeFromDict(place));
    screen->readAnswer(answer);
    return screen;
}

}  // namespace

std::vector<ContractCase> destinationListCases() {
    std::vector<ContractCase> c;
    // Everything here is a GET without form or files, marked as not needing a sign-in. Paths are
    // passed as functions because the ids in them can be looked up only once a server and a client
    // exist, not while the table is being built.
    auto add = [&c](std::string pattern, std::function<std::string(Seeds&)> path,
                    std::function<void(const http::Response&, Seeds&)> read) {
        c.push_back({"GET", std::move(pattern), std::move(path), nullptr, std::move(read), false, nullptr});
    };

    // The cities of Switzerland, one page.
    add("destination/place/{type}/{name}/cities/", [](Seeds&) { return std::string("destination/place/1/CH/cities/?start=0"); },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            const auto cities = RLDestinationList::readPlaces(answer, "items");
            EXPECT_GE(cities.size(), 3u);
            // In these paths type 1 is a country and type 3 a city, so a region or sight slipping
            // into the list fails here.
            for (const auto& city : cities) EXPECT_EQ(city->placeType(), 3);
            EXPECT_FALSE(RLDestinationList::hasNextStart(answer)) << "one page";
        });
    // Zürich has all six sections: 3 activities, previews of 7 with larger totals.
    add("destination/place/poi/{type}/{name}/",
        [](Seeds& s) { return "destination/place/poi/3/" + id(destinationCityId(s, "Zürich")) + "/?v=1"; },
        [](const http::Response& r, Seeds&) {
            auto around = destinationAroundOf({{"type", 3}, {"id", 1}, {"name", "Zürich"}}, jsonOf(r));
            // The section numbers used below are positions in this array, so they mean what their
            // messages say only when all six keys are present and in order.
            EXPECT_EQ(around->poikeysArray, RLPhoneDestinationAroundViewController::allKeys());
            EXPECT_TRUE(around->hasActivity);
            EXPECT_EQ(around->getPOIArrWithDatasource(ui::IndexPath::forItem(0, 5)).size(), 3u) << "activities";
            EXPECT_EQ(around->getPOIArrWithDatasource(ui::IndexPath::forItem(0, 1)).size(), 7u) << "sights";
            // The total is separate from the preview: seven sights are listed, while the count
            // must come from the answer's larger figure and not from the list's length.
            EXPECT_GT(around->getPOICountWithDatasource(1), 7) << "the sights' total";
            EXPECT_TRUE(around->getPOIFromPOIArr(ui::IndexPath::forItem(0, 0))) << "a city";
        });
    // Around a sight: sights and restaurants.
    add("destination/place/nearbypoi/{type}/{name}/",
        [](Seeds& s) { return "destination/place/nearbypoi/5/" + id(destinationZurichSight(s)) + "/?v=1"; },
        [](const http::Response& r, Seeds&) {
            auto around = destinationAroundOf({{"type", 5}, {"id", 1}, {"name", "Sight"}}, jsonOf(r));
            // Compares the order as well as the content: sights come first, then restaurants, and
            // sections without points must not appear as keys.
            EXPECT_EQ(around->poikeysArray, (std::vector<std::string>{"11", "5"}));
            EXPECT_GT(around->allPOIsCount, 0);
        });
    // Asks about a spot in Zürich, then about one far away. The second request is needed because
    // an answer that is true everywhere would pass the first check.
    add("hasexperience/",
        [](Seeds&) { return std::string("hasexperience/?latitude=47.370000&longitude=8.540000"); },
        [](const http::Response& r, Seeds& s) {
            EXPECT_TRUE(core::boolValue(jsonOf(r), "has_experience"));
            const Json far = jsonOf(s.demo->get("hasexperience/?latitude=35.000000&longitude=135.700000"));
            EXPECT_FALSE(core::boolValue(far, "has_experience"));
        });
    // Luzern's trips take two pages; a city without trips has none.
    add("destination/place/{type}/{name}/trips/",
        [](Seeds& s) { return "destination/place/3/" + id(destinationCityId(s, "Luzern")) + "/trips/"; },
        [](const http::Response& r, Seeds& s) {
            const Json answer = jsonOf(r);
            const auto page = RLDestinationTripsPage::read(&answer);
            EXPECT_EQ(page.trips.size(), 20u);
            // The next start is the offset to ask for next, which the request below sends as
            // start=20.
            EXPECT_EQ(page.nextStart, 20u);
            const Json second = jsonOf(s.demo->get("destination/place/3/" + id(destinationCityId(s, "Luzern")) +
                                                   "/trips/?start=20"));
            const auto rest = RLDestinationTripsPage::read(&second);
            // With the 20 of the first page this makes at least 25 trips.
            EXPECT_GE(rest.trips.size(), 5u);
            // A next start of 0 marks the last page, so 0 can't be mistaken for an offset to
            // continue from.
            EXPECT_EQ(rest.nextStart, 0u);
        });
    // Luzern's feed: more than ten runs, so a cursor, then the rest.
    add("destination/place/{type}/{name}/feed/",
        [](Seeds& s) { return "destination/place/3/" + id(destinationCityId(s, "Luzern")) + "/feed/"; },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            const auto items = RLDestinationFeedReader::feedListFromJSON(core::arrayValue(answer, "items"));
            EXPECT_GT(items.size(), 10u);
            // A run without waypoints would have nothing to show, so a count of 0 points to a
            // field that wasn't read.
            for (const auto& item : items) EXPECT_GE(item->waypointCount, 1);
            // The reader's 0 stands for no further data, so a nonzero value shows that the feed
            // goes on.
            EXPECT_NE(RLDestinationFeedReader::moreDataIndexFromJSON(core::field(answer, "since_id")), 0u);
        });
    // Uses the same feed reader as the place feed, but the cursor has another form here, three
    // comma-separated parts, and needs a reader of its own.
    add("feeds/around/", [](Seeds&) { return std::string("feeds/around/?single=1&lat=47.050000&lng=8.310000"); },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            const auto items = RLDestinationFeedReader::feedListFromJSON(core::arrayValue(answer, "items"));
            EXPECT_GT(items.size(), 10u);
            // The reader is given the number of items along with the cursor and may return
            // nothing, hence the assertion before the dereference.
            const auto cursor = RLDestinationFeedReader::nearbyCursor(core::field(answer, "since_id"), items.size());
            ASSERT_TRUE(cursor) << "\"0,0,<id>\"";
            EXPECT_NE(*cursor, 0u);
        });
    return c;
}

}  // namespace standintest
