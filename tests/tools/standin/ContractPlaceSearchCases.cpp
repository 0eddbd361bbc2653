// Contract cases of the place searches: the pages of points the place
// pickers read, the points near photo locations, and a point added and
// changed by its maker. Each answer is read with the app's point reader.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "app/model/OstraPOI.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/geo/Location.h"
#include "tests/tools/standin/ContractCases.h"

namespace standintest {

namespace {

// Zürich's main station, the seeded points' centre.
const geo::Coordinate kPlaceSearchCentre{47.3769, 8.5417};

// The points of a search page as the search screen reads them.
std::vector<std::shared_ptr<OstraPOI>> placeSearchPage(const Json& answer) {
    std::vector<std::shared_ptr<OstraPOI>> out;
    for (const auto& item : core::arrayValue(answer, "items")) {
        EXPECT_TRUE(item.is_object()) << item.dump();
        if (auto poi = item.is_object() ? OstraPOI::poiFromDict(item) : nullptr) out.push_back(std::move(poi));
    }
    return out;
}

// A seeded point: its own values and its city, not the reader's defaults.
void expectSeededPoint(const OstraPOI& poi) {
    EXPECT_NE(poi.id, 0u);
    EXPECT_FALSE(poi.name.empty());
    EXPECT_GT(poi.type, 0);
    EXPECT_TRUE(geo::CoordinateIsValid(poi.coord));
    EXPECT_NE(poi.coord.latitude, 0);
    ASSERT_TRUE(poi.parentPlace) << poi.name;
    EXPECT_EQ(poi.parentPlace->placeType(), 3) << poi.name;
}

// The nearby page of sights from the centre, as the first page asks it.
std::string nearbySightsPath(int start) {
    return core::format("place/pois/nearby/?keyword=&category=11&start=%d&latitude=%f&longitude=%f&count=20", start,
                        kPlaceSearchCentre.latitude, kPlaceSearchCentre.longitude);
}

Pairs placeSearchPointForm(const std::string& name) {
    return {{"name", name},           {"category", "5"},
            {"latitude", "47.3702"},  {"longitude", "8.5391"},
            {"address", "Bahnhofstrasse 1"}, {"tel", "+41 44 000 00 00"}};
}

}  // namespace

std::vector<ContractCase> placeSearchCases() {
    std::vector<ContractCase> c;
    auto add = [&c](std::string method, std::string pattern, std::function<std::string(Seeds&)> path,
                    std::function<Pairs(Seeds&)> form, std::function<void(const http::Response&, Seeds&)> read,
                    bool signedIn) {
        c.push_back({std::move(method), std::move(pattern), std::move(path), std::move(form), std::move(read), signedIn,
                     nullptr});
    };

    // Sights nearest first, and a second page that goes on with the same
    // query: no point again, none nearer than the first page's last.
    add("GET", "place/pois/nearby/", [](Seeds&) { return nearbySightsPath(0); }, nullptr,
        [](const http::Response& r, Seeds& s) {
            const Json answer = jsonOf(r);
            EXPECT_TRUE(core::boolValue(answer, "more")) << "the seeded sights fill more than one page";
            const auto first = placeSearchPage(answer);
            ASSERT_EQ(first.size(), 20u);
            std::set<uint64_t> seen;
            double last = 0;
            for (const auto& poi : first) {
                expectSeededPoint(*poi);
                EXPECT_EQ(poi->type, 11) << poi->name;
                const double d = geo::distanceBetween(kPlaceSearchCentre, poi->coord);
                EXPECT_GE(d, last) << poi->name << " is out of order";
                // Each carries its distance, which the near-me grid shows.
                EXPECT_NEAR(poi->distanceInKM, d / 1000, 0.01) << poi->name;
                last = d;
                seen.insert(poi->id);
            }
            const Json nextAnswer = jsonOf(s.demo->get(nearbySightsPath(20)));
            const auto next = placeSearchPage(nextAnswer);
            ASSERT_FALSE(next.empty());
            for (const auto& poi : next) {
                EXPECT_EQ(poi->type, 11) << poi->name;
                EXPECT_FALSE(seen.count(poi->id)) << poi->name << " again on the second page";
                EXPECT_GE(geo::distanceBetween(kPlaceSearchCentre, poi->coord), last) << poi->name;
            }
        },
        false);
    // The waypoint editor's Hotel by a photo taken in Interlaken, as the app
    // asks in either language: hotels only, nearest first, each with its
    // country (whose money a new stay starts in) and its city in the
    // language asked.
    add("GET", "place/pois/nearby/",
        [](Seeds& s) {
            return core::format("place/pois/nearby/?keyword=&category=10&latitude=%f&longitude=%f&count=20&trip_id=%llu",
                                46.6863, 7.8632, static_cast<unsigned long long>(s.openTrip));
        },
        nullptr,
        [](const http::Response& r, Seeds& s) {
            const geo::Coordinate interlaken{46.6863, 7.8632};
            Client chinese(s.demo->baseUrl, s.demo->cookies());
            chinese.headers = {{"Accept-Language", "zh-Hans;q=1, en;q=0.9"}};
            const auto zhPage = placeSearchPage(jsonOf(chinese.get(r.url.substr(r.url.find("place/pois/")))));
            for (const auto& page : {placeSearchPage(jsonOf(r)), zhPage}) {
                ASSERT_GE(page.size(), 10u) << "a page of hotels";
                double last = 0;
                for (const auto& poi : page) {
                    EXPECT_EQ(poi->type, 10) << poi->name;
                    const double d = geo::distanceBetween(interlaken, poi->coord);
                    EXPECT_GE(d, last) << poi->name << " is out of order";
                    last = d;
                    const OstraPlace* country = poi.get();
                    while (country && country->placeType() != 1) country = country->parentPlace.get();
                    ASSERT_TRUE(country && country->code) << poi->name;
                    EXPECT_EQ(*country->code, "CH") << poi->name;
                }
            }
            ASSERT_TRUE(zhPage.front()->parentPlace);
            EXPECT_EQ(zhPage.front()->parentPlace->name, "因特拉肯") << "the city in the language asked";
        },
        false);
    // By name, whatever its case: the two hotels of one name, each in its city.
    add("GET", "place/pois/",
        [](Seeds&) { return "place/pois/?keyword=" + core::percentEscapeQueryValue("KRONE") + "&category=10&count=20"; },
        nullptr,
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            EXPECT_FALSE(core::boolValue(answer, "more"));
            const auto page = placeSearchPage(answer);
            ASSERT_EQ(page.size(), 2u) << r.bodyText();
            std::set<std::string> cities;
            for (const auto& poi : page) {
                expectSeededPoint(*poi);
                EXPECT_EQ(poi->name, "Hotel Krone");
                EXPECT_EQ(poi->type, 10);
                if (poi->parentPlace) cities.insert(poi->parentPlace->name_en);
            }
            EXPECT_NE(page[0]->id, page[1]->id);
            EXPECT_EQ(cities, (std::set<std::string>{"Zürich", "Bern"}));
        },
        false);
    // Points within 2 km of any photo location, from two cities at once.
    add("GET", "trips/pois/nearby/",
        [](Seeds&) {
            return "trips/pois/nearby/?locations=" + core::percentEscapeQueryValue("[[47.0517,8.3075],[46.9481,7.4474]]");
        },
        nullptr,
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            ASSERT_TRUE(answer.is_array()) << r.bodyText();
            const geo::Coordinate luzern{47.0517, 8.3075}, bern{46.9481, 7.4474};
            std::set<std::string> names;
            for (const auto& item : answer) {
                auto poi = OstraPOI::poiFromDict(item);
                ASSERT_TRUE(poi);
                expectSeededPoint(*poi);
                EXPECT_LE(std::min(geo::distanceBetween(luzern, poi->coord), geo::distanceBetween(bern, poi->coord)), 2000)
                    << poi->name;
                names.insert(poi->name);
            }
            EXPECT_TRUE(names.count("Kapellbrücke"));
            EXPECT_TRUE(names.count("Hotel Krone")) << "the Bern one";
        },
        false);
    // A point the demo adds, then changes: unverified, its maker's values.
    add("POST", "place/pois/", [](Seeds&) { return std::string("place/pois/"); },
        [](Seeds&) { return placeSearchPointForm("Contract café"); },
        [](const http::Response& r, Seeds& s) {
            auto poi = OstraPOI::poiFromDict(jsonOf(r));
            ASSERT_TRUE(poi);
            s.newPoi = poi->id;
            EXPECT_NE(poi->id, 0u) << r.bodyText();
            EXPECT_EQ(poi->name, "Contract café");
            EXPECT_EQ(poi->type, 5);
            EXPECT_FALSE(poi->verified);
            EXPECT_EQ(poi->address.value_or(""), "Bahnhofstrasse 1");
            EXPECT_EQ(poi->tel.value_or(""), "+41 44 000 00 00");
            EXPECT_DOUBLE_EQ(poi->coord.latitude, 47.3702);
            EXPECT_DOUBLE_EQ(poi->coord.longitude, 8.5391);
        },
        true);
    add("PUT", "place/pois/{id}/", [](Seeds& s) { return "place/pois/" + id(s.newPoi) + "/"; },
        [](Seeds&) { return placeSearchPointForm("Contract café, upstairs"); },
        [](const http::Response& r, Seeds& s) {
            auto poi = OstraPOI::poiFromDict(jsonOf(r));
            ASSERT_TRUE(poi);
            EXPECT_EQ(poi->id, s.newPoi);
            EXPECT_EQ(poi->name, "Contract café, upstairs");
            EXPECT_FALSE(poi->verified);
        },
        true);
    return c;
}

}  // namespace standintest
