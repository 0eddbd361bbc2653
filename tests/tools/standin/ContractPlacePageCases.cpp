// Contract cases of place pages: a city's page with its tools, hottest
// sites and sub-list kinds, read as the place page reads it, and a page of
// its sights read by the sub-list model.
#include <gtest/gtest.h>

#include "app/destination/RLDestinationList.h"
#include "app/model/OstraPlace.h"
#include "app/model/RLPlaceSubitem.h"
#include "platform/core/Format.h"
#include "tests/tools/standin/ContractCases.h"
#include "tools/roamlight-api/Server.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {

namespace {

// The seeded city whose page has everything.
uint64_t placePageKyoto(Seeds& s) {
    // Reads the server's store directly instead of sending a request. The English name alone may
    // match places of other types, so only a record of type 3, a city, is accepted.
    for (const auto& place : s.api->server().store().withField("place", "name_en", "Kyoto"))
        if (core::intValue(place.doc, "type") == 3) return place.id;
    // The failure doesn't stop the case: its path is then built with id 0.
    ADD_FAILURE() << "no Kyoto among the seeded cities";
    return 0;
}

}  // namespace

std::vector<ContractCase> placePageCases() {
    std::vector<ContractCase> c;
    // Fixes what the cases here share: no form, no files and no sign-in needed.
    auto add = [&c](std::string method, std::string pattern, std::function<std::string(Seeds&)> path,
                    std::function<void(const http::Response&, Seeds&)> read) {
        c.push_back({std::move(method), std::move(pattern), std::move(path), nullptr, std::move(read), false, nullptr});
    };
    add("GET", "destination/place/{type}/{name}/",
        [](Seeds& s) { return core::format("destination/place/3/%llu/", static_cast<unsigned long long>(placePageKyoto(s))); },
        [](const http::Response& r, Seeds&) {
            auto detail = RLDestinationList::readPlaceDetail(jsonOf(r));
            ASSERT_TRUE(detail.place);
            EXPECT_TRUE(detail.place->hasRouteMaps);
            // Must stop the case on a mismatch, since the sections are indexed by position below.
            ASSERT_EQ(detail.result.size(), 3u);
            // Six tools (one of type 4 without an address is still a city's) and the route maps.
            EXPECT_EQ(detail.result[1].data.size(), 7u);
            EXPECT_EQ(detail.result[2].data.size(), 6u);
            EXPECT_TRUE(detail.result[2].more.value_or(false));
            std::vector<RLPlaceSubitemKind> kinds;
            // Collects the kinds so that the check is for presence alone: the order of the
            // sub-lists and any further kinds don't matter.
            for (const auto& list : *detail.place->subItemList) kinds.push_back(list->kind());
            for (auto kind : {RLPlaceSubitemKind::All, RLPlaceSubitemKind::Sights, RLPlaceSubitemKind::Route,
                              RLPlaceSubitemKind::Experience})
                EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << static_cast<int>(kind);
        });
    add("GET", "destination/place/{type}/{name}/pois/{segment}/",
        [](Seeds& s) {
            // Starting at 20 asks for the second page, so the offset and the sort order are tested
            // together.
            return core::format("destination/place/3/%llu/pois/sights/?sort=distance&start=20&latitude=35.011600&longitude=135.768100",
                                static_cast<unsigned long long>(placePageKyoto(s)));
        },
        [](const http::Response& r, Seeds&) {
            // A stand-alone city with a made-up id is enough, because the page is handed to the
            // model directly.
            auto city = OstraPlace::placeFromDict(Json{{"type", 3}, {"id", 1}});
            auto sights = RLPlaceSubitem::make(RLPlaceSubitemKind::Sights, city);
            sights->readPage(jsonOf(r));
            ASSERT_EQ(sights->list.size(), 20u);
            // The next start is this page's start plus its length, 20 + 20 = 40, which leaves
            // sights 41 to 45 for the last page.
            EXPECT_EQ(sights->nextStart, 40) << "45 sights: a third page of five";
            float last = 0;
            for (const auto& sight : sights->list) {
                EXPECT_TRUE(sight->isPOI()) << "sights and points of interest of no other kind";
                EXPECT_FALSE(sight->name.empty());
                // Equal distances pass. The comparison starts from 0, so it covers the order
                // within this page and not against the page before it.
                EXPECT_GE(sight->distanceInKM, last) << "nearest first";
                last = sight->distanceInKM;
            }
        });
    return c;
}

}  // namespace standintest
