// A place's sub-lists: their kind, the path of the next page, and paging
// against the fixture server.
#include <gtest/gtest.h>

#include "app/model/OstraPlace.h"
#include "app/model/RLPlaceSubitem.h"
#include "app/net/OstraAPIBase.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using Reply = rltest::ApiFixture::Reply;

// Checks a place's sub-lists in two ways: by the request paths, kinds and place types they
// compute, with nothing sent, and by loading pages from a local server. Every test gets its own
// temporary home, server and city, and the API base is pointed at that server before the test body
// runs. Paging tests register an answer with the server and then call the load helper, which turns
// the run loop until a callback reports the outcome. The entries, cursor and loaded flag stay on
// the sub-list between loads, so the steps inside a paging test depend on their order.
class PlaceSubitemTest : public ::testing::Test {
protected:
    void SetUp() override { setOstraAPIBase(server.baseUrl()); }

    // The type and id become the 3/1234 segment in the expected paths below.
    static std::shared_ptr<OstraPlace> city() {
        return OstraPlace::placeFromDict(Json{{"type", 3}, {"id", 1234}, {"name", "Beijing"}});
    }
    std::shared_ptr<RLPlaceSubitem> list(RLPlaceSubitemKind kind) { return RLPlaceSubitem::make(kind, place); }

    // Loads one page and answers whether it succeeded.
    bool load(const std::shared_ptr<RLPlaceSubitem>& subitem, geo::Coordinate coord = geo::kCoordinateInvalid,
              const std::string& sort = "default") {
        // Empty while waiting, then set by whichever callback runs. If the wait ends without an
        // answer, the expectation below records a failure and the helper returns false, so a test
        // that expects false cannot pass on a hang.
        std::optional<bool> outcome;
        subitem->loadListWithCoord(coord, sort, [&] { outcome = true; }, [&] { outcome = false; });
        EXPECT_TRUE(rltest::runUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(false);
    }

    // Members are built in this order and destroyed in reverse, so the home exists before the
    // server starts and outlives it.
    rltest::TempHome home;
    rltest::ApiFixture server;
    std::shared_ptr<OstraPlace> place = city();
};

TEST_F(PlaceSubitemTest, PathsByKindSortAndCoordinate) {
    const geo::Coordinate beijing{39.9, 116.4};
    const geo::Coordinate zero{0, 0};
    struct Case {
        RLPlaceSubitemKind kind;
        const char* sort;
        geo::Coordinate coord;
        const char* path;
    };
    // Whole strings are compared, so parameter order counts: points of interest put sort before
    // start, cities put start first. Coordinates carry six decimals, 39.9 becoming 39.900000, and
    // routes take neither sort nor position.
    const Case cases[] = {
        {RLPlaceSubitemKind::Sights, "distance", beijing,
         "destination/place/3/1234/pois/sights/?sort=distance&start=0&latitude=39.900000&longitude=116.400000"},
        {RLPlaceSubitemKind::Sights, "distance", geo::kCoordinateInvalid,
         "destination/place/3/1234/pois/sights/?sort=distance&start=0"},
        // A valid position of 0, 0 is sent for points of interest...
        {RLPlaceSubitemKind::Restaurant, "default", zero,
         "destination/place/3/1234/pois/restaurant/?sort=default&start=0&latitude=0.000000&longitude=0.000000"},
        // ...but gives cities neither sort nor location.
        {RLPlaceSubitemKind::City, "distance", zero, "destination/place/3/1234/cities/?start=0"},
        {RLPlaceSubitemKind::City, "distance", beijing,
         "destination/place/3/1234/cities/?start=0&sort=distance&latitude=39.900000&longitude=116.400000"},
        {RLPlaceSubitemKind::Route, "distance", beijing, "destination/place/3/1234/route_maps/?start=0"},
        {RLPlaceSubitemKind::All, "default", geo::kCoordinateInvalid, "destination/place/3/1234/pois/all/?sort=default&start=0"},
        {RLPlaceSubitemKind::Mall, "default", geo::kCoordinateInvalid, "destination/place/3/1234/pois/mall/?sort=default&start=0"},
        {RLPlaceSubitemKind::Hotel, "default", geo::kCoordinateInvalid, "destination/place/3/1234/pois/hotel/?sort=default&start=0"},
        {RLPlaceSubitemKind::Experience, "default", geo::kCoordinateInvalid,
         "destination/place/3/1234/pois/experience/?sort=default&start=0"},
    };
    // The optional is compared directly with the text, so a missing path fails just as a wrong one
    // does.
    for (const auto& c : cases) EXPECT_EQ(list(c.kind)->urlWithFilter(c.sort, c.coord), c.path) << c.path;

    // A country is named by its code.
    auto country = OstraPlace::placeFromDict(Json{{"type", 1}, {"id", "CH"}, {"name", "Switzerland"}});
    EXPECT_EQ(RLPlaceSubitem::make(RLPlaceSubitemKind::City, country)->urlWithFilter("default", geo::kCoordinateInvalid),
              "destination/place/1/CH/cities/?start=0");
    // Nothing to ask without a place, a usable identifier or a kind.
    EXPECT_EQ(RLPlaceSubitem::make(RLPlaceSubitemKind::Sights, nullptr)->urlWithFilter("default", beijing), std::nullopt);
    // Between slashes this id would read as a step up: destination/place/1/../cities/ resolves to
    // destination/place/cities/. No path is expected instead.
    auto dotted = OstraPlace::placeFromDict(Json{{"type", 1}, {"id", ".."}});
    EXPECT_EQ(RLPlaceSubitem::make(RLPlaceSubitemKind::City, dotted)->urlWithFilter("default", beijing), std::nullopt);
    // Built without make, so no kind is given; only the title could supply one, and this title
    // matches none.
    auto nameless = std::make_shared<RLPlaceSubitem>();
    nameless->setPlace(place);
    nameless->name = "Something else";
    EXPECT_EQ(nameless->urlWithFilter("default", beijing), std::nullopt);
}

TEST_F(PlaceSubitemTest, PlaceTypeByKind) {
    // Type 3 is shared by All, Experience, City and Unknown, so a kind cannot be worked back from
    // its place type.
    const std::pair<RLPlaceSubitemKind, int> cases[] = {
        {RLPlaceSubitemKind::All, 3},        {RLPlaceSubitemKind::Experience, 3}, {RLPlaceSubitemKind::City, 3},
        {RLPlaceSubitemKind::Restaurant, 5}, {RLPlaceSubitemKind::Mall, 5},       {RLPlaceSubitemKind::Hotel, 5},
        {RLPlaceSubitemKind::Sights, 4},     {RLPlaceSubitemKind::Route, 800},    {RLPlaceSubitemKind::Unknown, 3},
    };
    for (const auto& [kind, type] : cases) EXPECT_EQ(list(kind)->placeType(), type) << static_cast<int>(kind);
}

TEST_F(PlaceSubitemTest, TheKindOfAnAnswerSurvivesALanguageChange) {
    // Set before parsing, because the title checked below is the English one.
    core::setPreferredLanguages({"en"});
    auto page = OstraPlace::placeDetailFromDict(Json{
        {"type", 3},
        {"id", 1234},
        {"abstract", Json::array({Json{{"type", "sights"}, {"count", 45}, {"text", "45 sights"}},
                                  Json{{"type", "hotel"}, {"count", 3}}, Json{{"type", "volcano"}, {"count", 1}}, 7})}});
    ASSERT_TRUE(page && page->subItemList);
    // Four entries go in, two are dropped and an "all" entry is put in front: 4 - 2 + 1 = 3. That
    // is why sights sits at index 1.
    ASSERT_EQ(page->subItemList->size(), 3u) << "all, sights, hotels: the unknown type and the non-object are skipped";
    auto sights = (*page->subItemList)[1];
    EXPECT_EQ(sights->name, "Sights");
    core::setPreferredLanguages({"zh-Hans"});
    EXPECT_EQ(sights->kind(), RLPlaceSubitemKind::Sights) << "the title no longer matches, the kind still does";
    EXPECT_EQ(sights->placeType(), 4);
    EXPECT_EQ(sights->urlWithFilter("default", geo::kCoordinateInvalid),
              "destination/place/3/1234/pois/sights/?sort=default&start=0");
    // A sub-list made with a title only is matched by the title of today.
    auto titled = std::make_shared<RLPlaceSubitem>();
    // Looked up while Chinese is preferred, so the same text stops matching once English is back.
    // The kind found in between must not be remembered.
    titled->name = core::localized("DEST_HOTEL");
    EXPECT_EQ(titled->kind(), RLPlaceSubitemKind::Hotel);
    core::setPreferredLanguages({"en"});
    EXPECT_EQ(titled->kind(), RLPlaceSubitemKind::Unknown);
}

TEST_F(PlaceSubitemTest, PagesFollowNextStartUntilItEnds) {
    const std::string path = "/destination/place/3/1234/pois/sights/";
    server.on("GET", path, [](const rltest::RecordedRequest& request) {
        const int start = std::stoi(request.queryValue("start").value_or("0"));
        Json items = Json::array();
        // Ids follow the requested start, 1 to 20 and then 21 to 40, so the two pages never repeat
        // a sight.
        for (int i = 0; i < 20; ++i) items.push_back({{"type", 4}, {"id", start + i + 1}, {"name", "Sight"}});
        // An entry of an unknown type and a non-object make no place.
        items.push_back({{"type", 42}, {"id", 999}});
        items.push_back("not a place");
        Json answer = {{"items", items}};
        // Three endings: start 0 answers 20, start 20 answers null, and any other start leaves the
        // key out.
        if (start == 0) answer["next_start"] = 20;
        else if (start == 20) answer["next_start"] = nullptr;
        return Reply::json(answer);
    });
    auto sights = list(RLPlaceSubitemKind::Sights);
    ASSERT_TRUE(load(sights, {39.9, 116.4}, "distance"));
    EXPECT_TRUE(sights->loaded);
    // The server sent 22 entries; the last two make no place and are not counted.
    EXPECT_EQ(sights->list.size(), 20u);
    EXPECT_TRUE(sights->hasMore());
    EXPECT_EQ(sights->nextStart, 20);
    EXPECT_EQ(server.lastRequest().queryValue("latitude"), "39.900000");

    // No start is passed: the sub-list sends the cursor kept from the first page, and the new
    // sights are appended, 20 + 20 = 40.
    ASSERT_TRUE(load(sights));
    EXPECT_EQ(server.lastRequest().queryValue("start"), "20");
    EXPECT_EQ(sights->list.size(), 40u);
    EXPECT_FALSE(sights->hasMore()) << "a null \"next_start\" ends the paging";

    // A missing "next_start" ends it too; clearList starts over.
    sights->clearList();
    EXPECT_FALSE(sights->loaded);
    EXPECT_TRUE(sights->list.empty());
    // Moves the cursor by hand to reach the answer without the key. From 0 the server would answer
    // 20 again; from 40 the cursor must fall back to 0.
    sights->nextStart = 40;
    ASSERT_TRUE(load(sights));
    EXPECT_EQ(sights->nextStart, 0);
}

TEST_F(PlaceSubitemTest, AFailedOrBrokenPageChangesNothingItShouldNot) {
    const std::string path = "/destination/place/3/1234/pois/hotel/";
    // Sets the state the later steps are measured against: one hotel, cursor at 1, loaded.
    server.on("GET", path, Reply::json({{"items", Json::array({Json{{"type", 5}, {"id", 1}}})}, {"next_start", 1}}));
    auto hotels = list(RLPlaceSubitemKind::Hotel);
    ASSERT_TRUE(load(hotels));
    ASSERT_EQ(hotels->list.size(), 1u);

    server.on("GET", path, Reply::withStatus(500));
    // A server error must leave the entries, cursor and loaded flag as the good page left them, so
    // the same page can be asked for again.
    EXPECT_FALSE(load(hotels));
    EXPECT_EQ(hotels->list.size(), 1u);
    EXPECT_EQ(hotels->nextStart, 1);
    EXPECT_TRUE(hotels->loaded);

    // An answer that is no object: nothing appended (succeeded or failed).
    server.on("GET", path, Reply::text("[1, 2]", "application/json"));
    // The result is ignored because either outcome is accepted, but the helper still requires that
    // one arrives.
    load(hotels);
    EXPECT_EQ(hotels->list.size(), 1u);
    // "items" that is no list: nothing appended, the cursor still moves.
    server.on("GET", path, Reply::text(R"({"items": "none", "next_start": 5})", "application/json"));
    EXPECT_TRUE(load(hotels));
    EXPECT_EQ(hotels->list.size(), 1u);
    EXPECT_EQ(hotels->nextStart, 5);

    // Without a path nothing is sent, and the failure comes on a later turn.
    const size_t sent = server.requestCount();
    // Without a place there is no path, so the failure has to come from the sub-list itself; the
    // unchanged request count shows the server was not asked.
    auto orphan = RLPlaceSubitem::make(RLPlaceSubitemKind::Hotel, nullptr);
    EXPECT_FALSE(load(orphan));
    EXPECT_EQ(server.requestCount(), sent);
}

}  // namespace
