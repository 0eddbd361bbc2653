// The destination service: its readers and its requests against the fixture.
#include "app/destination/RLDestinationList.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/RLReview.h"
#include "tests/app/destination/DestinationTestSupport.h"

namespace desttest {
namespace {

// The names of a row: a POI gives "P<id>", a pair "[P1,P2]", a text "text".
std::string rowShape(const ui::Value& row) {
    // The kinds of row are tried one after another. A "?" in a failed comparison means a row that
    // holds none of them.
    if (auto poi = row.object<OstraPOI>()) return poi->name;
    if (auto pair = row.get<RLDestinationPOIPair>()) {
        std::string out = "[";
        // The comma is put before each name but the first, so a group of one reads "[P5]".
        for (size_t i = 0; i < pair->size(); ++i) out += (i ? "," : "") + (*pair)[i]->name;
        return out + "]";
    }
    if (row.get<std::string>()) return "text";
    return "?";
}

// Texts are looked up in the bundle: the readers run in the app's home.
class DestinationListReaders : public DestinationTest {};

// The review count in the answer decides, not the number of tips it carries. A count of 5 with two
// tips gives 2 + 1 = 3 rows, the last being the text, while a count of 0 gives no section even
// with three tips.
TEST_F(DestinationListReaders, ReviewSectionEndsInAMoreRowFromFiveReviews) {
    struct Case {
        int count;
        size_t tips;
        size_t rows;
        bool more;
    };
    for (const Case& c : {Case{4, 4, 4, false}, Case{5, 2, 3, true}, Case{0, 3, 0, false}}) {
        Json answer = poiJson(1, c.count);
        answer["tips"] = Json::array();
        for (size_t i = 0; i < c.tips; ++i) answer["tips"].push_back({{"id", i + 1}, {"content", "Good"}});
        const auto detail = RLDestinationList::readPOI(answer);
        // Points into detail, so it is valid just as long as that object, here one turn of the
        // loop.
        const RLDestinationSection* reviews = nullptr;
        for (const auto& s : detail.poidetail)
            if (s.type == 2) reviews = &s;
        if (c.count == 0) {
            EXPECT_EQ(reviews, nullptr) << "no reviews, no section";
            continue;
        }
        ASSERT_NE(reviews, nullptr) << c.count;
        EXPECT_EQ(reviews->data.size(), c.rows) << c.count;
        EXPECT_EQ(reviews->more, c.more) << c.count;
        EXPECT_TRUE(reviews->data.front().object<RLReview>());
        if (c.more) {
            // The text shows the full count of 5, not the two reviews listed.
            EXPECT_EQ(*reviews->data.back().get<std::string>(), "All 5 reviews");
        }
    }
}

// Up to four points, an odd number puts a single one first and pairs the rest. From five on pairs
// start at once, and the last group may hold one point, as in "[P5]", because a closing text row
// follows.
TEST_F(DestinationListReaders, NearbyPointsAreGroupedInPairs) {
    const std::vector<std::vector<std::string>> expected = {
        {"P1"}, {"[P1,P2]"}, {"P1", "[P2,P3]"}, {"[P1,P2]", "[P3,P4]"}, {"[P1,P2]", "[P3,P4]", "[P5]"}};
    for (size_t n = 1; n <= 5; ++n) {
        Json answer = poiJson(100, 0, static_cast<int>(n));
        for (size_t i = 1; i <= n; ++i) answer["nearby"]["nearby_pois"].push_back(poiJson(i));
        answer["nearby"]["has_entertainment"] = true;
        const auto detail = RLDestinationList::readPOI(answer);
        // There is no review section, as the count is 0, so nearby is the third; indexing it
        // relies on this assertion.
        ASSERT_EQ(detail.poidetail.size(), 3u) << n;  // head, basic info, nearby
        const auto& around = detail.poidetail[2];
        EXPECT_EQ(around.type, 3);
        std::vector<std::string> shapes;
        for (const auto& row : around.data) shapes.push_back(rowShape(row));
        if (n == 5) {
            // Five and more: the "all nearby" row closes the section.
            ASSERT_EQ(shapes.back(), "text");
            // The closing row has been checked, so it is removed and the rest compares directly
            // with the table.
            shapes.pop_back();
            EXPECT_TRUE(*around.more);
        } else {
            EXPECT_FALSE(*around.more);
        }
        EXPECT_EQ(shapes, expected[n - 1]) << n;
        EXPECT_TRUE(detail.has_entertainment);
    }
}

// The values "<null>", the empty text and a real null all count as missing and make no row. The
// rows that remain are JSON objects with a type and a content.
TEST_F(DestinationListReaders, BasicInfoKeepsOnlyUsableValues) {
    Json answer = poiJson(7);
    answer["address"] = "<null>";
    answer["tel"] = "";
    answer["opening_time"] = nullptr;
    answer["fee"] = "80 CHF";
    answer["website"] = "http://sight.example/";
    auto detail = RLDestinationList::readPOI(answer);
    // The section after the head is read by index, so its presence is asserted first.
    ASSERT_GE(detail.poidetail.size(), 2u);
    const auto& info = detail.poidetail[1];
    EXPECT_EQ(info.title, "Basic information");
    std::vector<std::pair<int64_t, std::string>> rows;
    for (const auto& row : info.data) {
        const Json json = *row.get<Json>();
        rows.emplace_back(core::intValue(json, "type"), core::stringValue(json, "content"));
    }
    // A sight's fee is its ticket (kind 6); nothing else but the website is usable.
    EXPECT_EQ(rows, (std::vector<std::pair<int64_t, std::string>>{{6, "80 CHF"}, {9, "http://sight.example/"}}));
    EXPECT_FALSE(detail.has_entertainment) << "no nearby section, no flag";

    // Nothing usable: the section stays, empty.
    detail = RLDestinationList::readPOI(poiJson(8));
    ASSERT_GE(detail.poidetail.size(), 2u);
    EXPECT_EQ(detail.poidetail[1].type, 1);
    EXPECT_TRUE(detail.poidetail[1].data.empty());
}

// Which tools stay depends on the place type: 4 is kept for type 3 but not for type 1, 1 the other
// way round, and 5 and 6 for neither.
TEST_F(DestinationListReaders, ToolsAreKeptByPlaceType) {
    Json tools = Json::array();
    // Just type 8 has an address. The others are kept or dropped with an empty one, so an empty
    // url alone does not remove a tool.
    for (int type = 1; type <= 8; ++type) tools.push_back({{"type", type}, {"url", type == 8 ? "http://x.example/" : ""}});
    struct Case {
        int placeType;
        std::vector<int64_t> kept;
    };
    for (const Case& c : {Case{3, {2, 3, 4, 7, 8}}, Case{1, {1, 2, 3, 7, 8}}}) {
        Json answer = placeJson(c.placeType, 44, "Place");
        answer["tools"] = tools;
        const auto detail = RLDestinationList::readPlaceDetail(answer);
        ASSERT_EQ(detail.result.size(), 2u);
        EXPECT_FALSE(detail.result[0].more.has_value()) << "the head has no more key";
        std::vector<int64_t> kept;
        // Collected in the order of the rows, so the comparison checks the order as well as the
        // choice.
        for (const auto& row : detail.result[1].data) kept.push_back(core::intValue(*row.get<Json>(), "type"));
        EXPECT_EQ(kept, c.kept) << c.placeType;
    }
}

TEST_F(DestinationListReaders, HottestSitesGetAFooterFromSix) {
    for (size_t n : {5u, 6u}) {
        Json answer = placeJson(3, 44, "Kyoto");
        answer["hottest_sites"] = Json::array();
        for (size_t i = 0; i < n; ++i) answer["hottest_sites"].push_back(placeJson(5, 100 + i, "S"));
        // With n at 5 the raw list has six entries because of this one, yet there must be no
        // footer: the limit applies to the places that could be read.
        answer["hottest_sites"].push_back({{"type", 99}, {"id", 1}});  // not a place: left out
        const auto detail = RLDestinationList::readPlaceDetail(answer);
        ASSERT_EQ(detail.result.size(), 2u);
        const auto& sites = detail.result[1];
        EXPECT_EQ(sites.data.size(), n);
        // Here more is expected to have a value in both cases, false for five sites and true for
        // six.
        EXPECT_EQ(*sites.more, n > 5);
        EXPECT_EQ(sites.footer.empty(), n <= 5);
    }
}

TEST_F(DestinationListReaders, NextStartEndsOnlyOnNull) {
    // A missing key, a number and even an empty text mean that there is more. A real null and the
    // text "<null>" end the list.
    const std::vector<std::pair<Json, bool>> cases = {
        {Json::object(), true}, {{{"next_start", nullptr}}, false}, {{{"next_start", "<null>"}}, false},
        {{{"next_start", 20}}, true}, {{{"next_start", ""}}, true}};
    for (const auto& [answer, more] : cases) EXPECT_EQ(RLDestinationList::hasNextStart(answer), more) << answer.dump();
}

TEST_F(DestinationListReaders, BadAnswersReadAsEmpty) {
    // Covers no value, a text, an array, and an object whose fields have the wrong types; each
    // must give an empty result and not throw.
    for (const Json& answer : {Json(), Json("text"), Json::array({1, 2}), Json{{"elements", "no"}, {"search_data", 3}}}) {
        const auto home = RLDestinationList::readDestinations(answer);
        EXPECT_TRUE(home.destinations.empty()) << answer.dump();
        // Even where the answer has the number 3 in this field, the result is an array, so callers
        // can loop over it without a check.
        EXPECT_TRUE(home.searchdata.is_array());
        // Any object reads as a point of interest (its answers carry no type).
        if (!answer.is_object()) {
            EXPECT_FALSE(RLDestinationList::readPOI(answer).poi);
        }
        EXPECT_FALSE(RLDestinationList::readPlaceDetail(answer).place);
        EXPECT_TRUE(RLDestinationList::readPlaces(answer, "data").empty());
    }
    // Elements that are no objects, entries of unknown types, a null title.
    const Json answer = {{"elements",
                          {7, {{"title", nullptr}, {"more", true}, {"index", 12},
                               {"data", {placeJson(3, 1, "Bern"), {{"type", 42}}, "x", placeJson(1, 2, "Chile")}}}}}};
    const auto home = RLDestinationList::readDestinations(answer);
    // The bare 7 in the list is skipped, so the one real element comes first.
    ASSERT_EQ(home.destinations.size(), 1u);
    EXPECT_EQ(home.destinations[0].title, "");
    // The index arrives as the number 12 and is kept as text.
    EXPECT_EQ(home.destinations[0].index, "12");
    EXPECT_TRUE(home.destinations[0].more);
    // Of the four entries the one of type 42 and the text are left out, and the other two keep
    // their order.
    ASSERT_EQ(home.destinations[0].places.size(), 2u);
    EXPECT_EQ(home.destinations[0].places[1]->placeType(), 1);
}

// ---- Requests ----

class DestinationListRequests : public DestinationTest {};

TEST_F(DestinationListRequests, CitiesPageByTheCountHeld) {
    api.on("GET", "/destination/place/1/CH/cities/", [](const rltest::RecordedRequest& request) {
        // The fallback of -1 makes a request without a start stand out, as the first identifier
        // would then be 0 and not 1.
        const int start = std::stoi(request.queryValue("start").value_or("-1"));
        Json items = Json::array();
        for (int i = 0; i < 20; ++i) items.push_back(placeJson(3, static_cast<uint64_t>(start + i + 1), "City"));
        // The first page announces 20 as the next start, and any later one ends the list with the
        // text "<null>".
        return Reply::json({{"items", items}, {"next_start", start == 0 ? Json(20) : Json("<null>")}});
    });
    auto country = OstraPlace::placeFromDict(Json{{"type", 1}, {"id", "CH"}, {"name", "Switzerland"}});
    ASSERT_TRUE(country);
    std::vector<std::shared_ptr<OstraPlace>> cities;
    bool more = true;
    for (int page = 0; page < 2; ++page) {
        // The callbacks hold references to this counter, which lives for one turn of the loop, so
        // the wait below must last until no operation is left.
        size_t answers = 0;
        // The cities already held are passed in and their number becomes the start: 0 for the
        // first page, 20 for the second.
        RLDestinationList::destinationCitys(
            country, cities,
            [&](RLDestinationPage<OstraPlace> result) {
                // The result holds the earlier cities together with the new ones, so it replaces
                // the list; appending would give 20 + 40 = 60 after the second page.
                cities = std::move(result.items);
                more = result.next_start;
                ++answers;
            },
            [](const std::string& message, const auto&) { ADD_FAILURE() << message; });
        ASSERT_TRUE(rltest::runUntil([&] { return answers > 0 && RLInterfaceManager::shared()->operations().empty(); }, 10,
                                     "a page of cities"));
    }
    const auto requests = api.requestsTo("/destination/place/1/CH/cities/");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].queryValue("start"), "0");
    EXPECT_EQ(requests[1].queryValue("start"), "20");
    EXPECT_EQ(cities.size(), 40u) << "a repeated answer replaces, never doubles";
    // The last identifier of the second page is 20 + 19 + 1 = 40.
    EXPECT_EQ(cities.back()->placeId, 40u);
    EXPECT_FALSE(more);
}

TEST_F(DestinationListRequests, FailuresHandOverTheServersPrompt) {
    api.on("GET", "/destination/v3/", Reply::json({{"prompt", "Try later"}}, 500));
    // An optional keeps "not called" apart from a call with an empty message.
    std::optional<std::string> failed;
    bool succeeded = false;
    RLDestinationList::destinations([&](RLDestinationHome) { succeeded = true; },
                                    [&](const std::string& message, const auto&) { failed = message; });
    ASSERT_TRUE(rltest::runUntil([&] { return failed.has_value(); }, 10, "the failure"));
    EXPECT_EQ(*failed, "Try later");
    // Looked at after the failure has arrived; one request must not report both outcomes.
    EXPECT_FALSE(succeeded);
}

// One place has no identifier at all, the other has one with characters that would change the path
// of the request. The second can still be read from its dictionary, so it is the request that has
// to refuse it.
TEST_F(DestinationListRequests, APlaceWithoutAUsableIdentifierIsNotRequested) {
    auto bare = std::make_shared<OstraPlace>();
    auto odd = OstraPlace::placeFromDict(Json{{"type", 1}, {"id", "../x?y"}, {"name", "Odd"}});
    ASSERT_TRUE(odd);
    int failures = 0;
    for (const auto& place : {bare, odd})
        RLDestinationList::destinationPlaceDetail(place, [](RLDestinationPlaceDetail) { ADD_FAILURE() << "no request"; },
                                                  [&](const std::string&, const auto&) { ++failures; });
    // Both refusals must reach the failure callback, since a caller that heard nothing would wait
    // for ever.
    ASSERT_TRUE(rltest::runUntil([&] { return failures == 2; }, 10, "both refused"));
    // Called without a path, this counts the requests to any address.
    EXPECT_EQ(api.requestCount(), 0u);
}

}  // namespace
}  // namespace desttest
