// The point-of-interest searches against the fixture server: what each page
// asks for, how the trip's own points and the server's merge, the rows, the
// choices handed back, and answers that cannot be read.
#include <gtest/gtest.h>

#include "app/itineraryscreen/OstraNewSleepViewController.h"
#include "app/itineraryscreen/OstraSearchPOIViewController.h"
#include "app/itineraryscreen/OstraTrip+POI.h"
#include "app/itineraryscreen/PoiSearchCells.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/RLContext.h"
#include "app/trip/OstraWaypointEditingPickers.h"
#include "app/widgets/OstraMoreCell.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Renderer.h"
#include "tests/app/itineraryscreen/ItineraryStage.h"
#include "tests/support/Fingers.h"

namespace itinerarytest {
namespace {

using Reply = rltest::ApiFixture::Reply;

// The six-decimal form of this centre is what the request checks below look for: 47.3769 goes out
// as 47.376900 and 8.5417 as 8.541700. Changing the point means changing those strings too.
const geo::Coordinate kZurich{47.3769, 8.5417};

// Takes the JSON by value, so the caller's object stays as it was. A point that does not go
// through here counts in these tests as one without a coordinate, which is how the "Nowhere" and
// "No place" points are made.
Json located(Json poi, double lat, double lng) {
    poi["location"] = {{"lat", lat}, {"lng", lng}};
    return poi;
}

// Builds the point with the model's own parser, so a trip's points and the server's answers pass
// through the same reading of the JSON.
std::shared_ptr<OstraPOI> poiOf(const Json& json) { return OstraPOI::poiFromDict(json); }

// The screen below the search: hears the choice.
class Opener : public ui::ViewController, public OstraSearchPOIDelegate {
public:
    // Both callbacks append instead of overwriting, so a test can tell one choice from a choice
    // reported twice, and an empty list proves that nothing came back.
    void didSelectPOI(const std::shared_ptr<OstraPOI>& poi) override { picked.push_back(poi); }
    void didLinkTo(const std::shared_ptr<OstraSleepInfo>& sleep) override { linked.push_back(sleep); }
    std::vector<std::shared_ptr<OstraPOI>> picked;
    std::vector<std::shared_ptr<OstraSleepInfo>> linked;
};

// Makes a trip that counts as created on the server, with one waypoint for each JSON point in the
// order given. The default id 123 is the value the waypoint search tests expect back as trip_id.
std::shared_ptr<OstraTrip> tripWithPoints(const std::vector<Json>& pois, uint64_t id = 123) {
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = id;
    trip->setIsCreatedInServer(true);
    for (const auto& p : pois) {
        auto waypoint = std::make_shared<OstraWaypoint>();
        waypoint->setPoi(poiOf(p));
        trip->points.push_back(waypoint);
    }
    return trip;
}

// Keeps an Opener at the bottom of the search, so that each test can see both what was handed back
// and whether the search closed. The helpers cover the usual course: open a screen, wait for its
// answer, then compare names and row counts.
class PoiSearch : public ItineraryStage {
protected:
    // The base stage is set up first and the opener pushed after it, so the opener lies under each
    // search. Tests that loop over several cases go back to it between rounds.
    void SetUp() override {
        ItineraryStage::SetUp();
        opener = std::make_shared<Opener>();
        push(opener);
    }
    // Loads the view, then configures, then pushes. Configuring after the load lets a test reach
    // subviews such as the field, and doing it before the push means the type, trip and centre are
    // in place when the screen appears. A test that needs the category set before the load has to
    // build the screen itself.
    template <class T = OstraSearchPOIViewController, class Configure>
    std::shared_ptr<T> open(const Configure& configure) {
        auto screen = T::initWithDefaultView();
        (void)screen->view();
        configure(*screen);
        push(screen);
        return screen;
    }
    // Waits for the answer of the request in flight.
    void answered(const OstraSearchPOIViewController& screen, size_t requests) {
        // Both conditions are needed: a request that has reached the server may still have no
        // answer on the screen. The number is the total since the last clearRequests, so a test
        // that opens several screens passes its earlier count plus one. A failed assertion here
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() >= requests && screen.result().has_value(); }));
        settle();
    }
    // Reads the merged result and not the table, so the add row and the load-more row never appear
    // among the names. A screen that has no answer yet gives an empty list.
    std::vector<std::string> rowNames(OstraSearchPOIViewController& screen) {
        std::vector<std::string> names;
        for (const auto& poi : screen.result().value_or(std::vector<std::shared_ptr<OstraPOI>>{}))
            names.push_back(poi->name);
        return names;
    }
    // Asks the data source directly, so this number does include the add row and the load-more
    // row. Comparing it with rowNames shows which extra rows are there.
    int rows(OstraSearchPOIViewController& screen) { return screen.numberOfRowsInSection(*screen.table, 0); }

    std::shared_ptr<Opener> opener;
};

TEST_F(PoiSearch, WithACentreAndNoKeywordTheTripsPointsComeFirstByDistanceThenTheServersOthers) {
    // The server repeats id 2, which the trip already has, and adds id 9, which it lacks. Only id
    // 9 may show up as a further row.
    api.on("GET", "/place/pois/nearby/",
           Reply::json({{"items", {located(poiJson(2, "Near"), 47.377, 8.542), located(poiJson(9, "Server only"), 47.38, 8.55)}},
                        {"more", false}}));
    // Five trip points shrink to three rows. The second id 1 goes as a duplicate and the point of
    // type 5 goes because the search is for type 11. Near, Far and Nowhere remain, and the
    // server's id 9 makes the fourth row.
    auto trip = tripWithPoints({located(poiJson(1, "Far", true, 11), 47.5, 8.7), located(poiJson(2, "Near", true, 11), 47.377, 8.542),
                                poiJson(3, "Nowhere", true, 11), located(poiJson(1, "Far again", true, 11), 47.5, 8.7),
                                located(poiJson(4, "A restaurant", true, 5), 47.377, 8.542)});
    // The centre is given after the trip's points have been filled in, so the order by distance
    // has to hold although the points came before there was anything to measure from.
    auto screen = open([&](OstraSearchPOIViewController& s) {
        s.type = 11;
        s.targetTrip = trip;
        s.prefillResultsFromTrip(*trip);
        s.setCenterCoord(kZurich);
    });
    answered(*screen, 1);
    const auto sent = api.requestsTo("/place/pois/nearby/");
    ASSERT_EQ(sent.size(), 1u);
    // The fallback "?" separates a keyword that is sent empty from one that is not sent at all.
    // Only the empty one passes.
    EXPECT_EQ(sent[0].queryValue("keyword").value_or("?"), "");
    EXPECT_EQ(sent[0].queryValue("category"), "11");
    EXPECT_EQ(sent[0].queryValue("latitude"), "47.376900");
    EXPECT_EQ(sent[0].queryValue("longitude"), "8.541700");
    // The page size. The paging tests rely on it too, since their second page begins at 20.
    EXPECT_EQ(sent[0].queryValue("count"), "20");
    // Same ids once; other categories left out; no coordinate last.
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"Near", "Far", "Nowhere", "Server only"}));
    // No keyword: no add row, no more row.
    EXPECT_EQ(rows(*screen), 4);
    auto cell = std::dynamic_pointer_cast<OstraPOICell>(screen->cellForRowAtIndexPath(*screen->table, {0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel->text(), "Near");
    EXPECT_EQ(cell->nameLabel->frame(), ui::Rect(57, 14, 239, 21));
    EXPECT_EQ(screen->heightForRowAtIndexPath(*screen->table, {0, 0}), 49);
    // The result is ignored on purpose, so a picture that cannot be written does not fail the
    // test.
    ui::renderToPng(screen->view(), pngPath("poi_search.png")).ignore();  // for a look only
}

// Works on a screen that is never pushed, as only the order of the prefilled list matters here.
TEST_F(PoiSearch, PrefillOrderIsStableAndPutsPointsWithoutACoordinateLast) {
    auto screen = OstraSearchPOIViewController::initWithDefaultView();
    // Ids 2 and 4 share one coordinate, so only a stable order keeps Tie 1 before Tie 2. Id 5 lies
    // exactly on the centre yet comes last in the input. The order 1, 2, 3, 4, 5 has to become 5,
    // 2, 4, 1, 3, with the two points without a place also keeping their order.
    std::vector<std::shared_ptr<OstraPOI>> pois = {poiOf(poiJson(1, "No place A")), poiOf(located(poiJson(2, "Tie 1"), 47.38, 8.54)),
                                                   poiOf(poiJson(3, "No place B")), poiOf(located(poiJson(4, "Tie 2"), 47.38, 8.54)),
                                                   poiOf(located(poiJson(5, "Nearest"), 47.3769, 8.5417))};
    screen->setPrefilledResults(pois);
    screen->setCenterCoord(kZurich);
    std::vector<std::string> names;
    for (const auto& poi : screen->prefilledResults()) names.push_back(poi->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Nearest", "Tie 1", "Tie 2", "No place A", "No place B"}));
}

TEST_F(PoiSearch, AKeywordIsEscapedListsOnlyTheServersPointsAndEndsWithTheAddRow) {
    // Both routes have to answer. Opening with a centre and no keyword asks the nearby route, and
    // the typed keyword then asks the plain one.
    api.on("GET", "/place/pois/nearby/", Reply::json({{"items", Json::array()}, {"more", false}}));
    api.on("GET", "/place/pois/", Reply::json({{"items", {poiJson(7, "A b&c hut")}}, {"more", true}}));
    auto trip = tripWithPoints({located(poiJson(1, "Trip point", true, 11), 47.38, 8.54)});
    auto screen = open([&](OstraSearchPOIViewController& s) {
        s.type = 11;
        s.prefillResultsFromTrip(*trip);
        s.setCenterCoord(kZurich);
    });
    answered(*screen, 1);
    // Forgets the opening request, so the count checked below covers the keyword search alone.
    api.clearRequests();
    typeInBarField(screen->field, "a b&c");
    // Waits for the key and not for the request, because the rows are read straight afterwards and
    // have to belong to the new keyword by then.
    ASSERT_TRUE(rltest::runUntil([&] { return screen->currentSearchKey() == std::optional<std::string>("a b&c"); }));
    const auto first = api.requestsTo("/place/pois/");
    ASSERT_EQ(first.size(), 1u);
    // Looks at the raw target, since queryValue gives the decoded text and would hide a wrong
    // escape. The space must become %20 and the ampersand %26. A bare ampersand would end the
    // keyword at "a b" and start another parameter named "c hut" or the like, here "c".
    EXPECT_NE(first[0].target.find("keyword=a%20b%26c&category=11&count=20&latitude=47.376900&longitude=8.541700"),
              std::string::npos)
        << first[0].target;
    // The trip's own point is gone although it was prefilled: once there is a keyword, only the
    // server decides which points match.
    EXPECT_EQ(rowNames(*screen), std::vector<std::string>{"A b&c hut"});
    // The point, the add row, the load-more row.
    EXPECT_EQ(rows(*screen), 3);
    auto addRow = std::dynamic_pointer_cast<OstraNewPOICell>(screen->cellForRowAtIndexPath(*screen->table, {0, 1}));
    ASSERT_TRUE(addRow);
    EXPECT_TRUE(addRow->notFoundLabel->isHidden()) << "a point was found";
    EXPECT_EQ(screen->heightForRowAtIndexPath(*screen->table, {0, 1}), 88);
    // Compares the pointers, so the load-more row has to be the very cell the screen holds, not
    // another one that looks like it.
    EXPECT_EQ(screen->cellForRowAtIndexPath(*screen->table, {0, 2}), screen->moreCell);

    // Page 2 starts at 20 and names the same query, centre included.
    api.clearRequests();
    // Replaces the earlier reply for the same route. It says there is no more, so the load-more
    // row has to go after this page.
    api.on("GET", "/place/pois/", Reply::json({{"items", {poiJson(8, "A b&c shed")}}, {"more", false}}));
    screen->loadMore();
    ASSERT_TRUE(rltest::runUntil([&] { return screen->loadedPageCount() == 2; }));
    const auto second = api.requestsTo("/place/pois/");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].queryValue("start"), "20");
    EXPECT_EQ(second[0].queryValue("keyword"), "a b&c");
    EXPECT_EQ(second[0].queryValue("latitude"), "47.376900");
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"A b&c hut", "A b&c shed"}));
    // Again three rows, but from another sum: two points and the add row. Before this page it was
    // one point, the add row and the load-more row.
    EXPECT_EQ(rows(*screen), 3);
}

// The keyword field sits in the bar's title view, which the bar may make
// narrower than the field was made; in either language and for every kind
// of search a finger reaches it end to end and Return searches.
TEST_F(PoiSearch, TheKeywordFieldTakesTapsAndSearchesOnReturnInBothLanguages) {
    api.on("GET", "/place/pois/nearby/", Reply::json({{"items", Json::array()}, {"more", false}}));
    api.on("GET", "/place/pois/", Reply::json({{"items", {poiJson(7, "Kunsthaus")}}, {"more", false}}));
    // Four rounds in all, two languages by two categories, each with a screen of its own, because
    // the width the bar leaves to the field may depend on what stands beside it.
    for (const char* language : {"en", "zh-Hans"})
        for (int type : {11, 10}) {
            SCOPED_TRACE(std::string(language) + " type " + std::to_string(type));
            useLanguage(language);
            // Counted before the screen opens: its first request may be in before the wait starts.
            const size_t before = api.requestCount();
            auto screen = open([&](OstraSearchPOIViewController& s) {
                s.type = type;
                s.setCenterCoord(kZurich);
            });
            answered(*screen, before + 1);
            typeInBarField(screen->field, "Kunst");
            ASSERT_TRUE(rltest::runUntil([&] { return screen->currentSearchKey() == std::optional<std::string>("Kunst"); }));
            // The requests of the earlier rounds are still recorded, so only the last one belongs
            // to this screen.
            EXPECT_EQ(api.requestsTo("/place/pois/").back().queryValue("keyword"), "Kunst");
            EXPECT_EQ(rowNames(*screen), std::vector<std::string>{"Kunsthaus"});
            // Goes back to the opener, so that the next round does not stack its search on top of
            // this one.
            ASSERT_TRUE(nav->popViewControllerAnimated(false));
            settle();
        }
    // Puts English back, so that the loop's last language does not carry over to what follows.
    useLanguage("en");
}

// Going back to the field to change the name raises the keyboard over the
// results: a finger still pulls the last of them (and the add row) above it
// and picks it.
TEST_F(PoiSearch, WhileANameIsTypedTheLastResultScrollsAboveTheKeyboardAndTakesATap) {
    // Twelve places with the ids 101 to 112, named Kunst 1 to Kunst 12. With the add row that
    // makes 13 rows: index 11 is the last place and index 12 the add row.
    Json found = Json::array();
    for (int i = 1; i <= 12; ++i) found.push_back(poiJson(100 + i, "Kunst " + std::to_string(i)));
    api.on("GET", "/place/pois/nearby/", Reply::json({{"items", Json::array()}, {"more", false}}));
    api.on("GET", "/place/pois/", Reply::json({{"items", found}, {"more", false}}));
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        useLanguage(language);
        // Each language expects exactly one choice, so the first round's choice must not be
        // counted in the second.
        opener->picked.clear();
        const size_t before = api.requestCount();
        auto screen = open<RLSearchPOIViewController>([&](RLSearchPOIViewController& s) { s.setCenterCoord(kZurich); });
        answered(*screen, before + 1);
        typeInBarField(screen->field, "Kunst");
        ASSERT_TRUE(rltest::runUntil([&] { return screen->currentSearchKey() == std::optional<std::string>("Kunst"); }));
        settle();
        ASSERT_EQ(rows(*screen), 13) << "twelve places and the add row";

        ASSERT_TRUE(ui::sim::tap(screen->field));
        // Changes the text without pressing Return, so no new search runs and the list still shows
        // the twelve results for "Kunst".
        EXPECT_TRUE(screen->field->insertText("haus"));
        settle();
        auto& keyboard = ui::Keyboard::shared();
        ASSERT_TRUE(keyboard.isVisible());
        // Taken in window coordinates. The row frames below are converted to the window as well,
        // so that the two can be compared.
        const double keyboardTop = keyboard.frame().minY();

        // Upward strokes, each starting above the keyboard, until the list stops.
        auto table = screen->table;
        const double x = table->bounds().width() / 2;
        for (int stroke = 0; stroke < 8; ++stroke) {
            // Worked out anew for each stroke, because the table's own coordinates shift as it
            // scrolls. The same spot on the glass, 20 points above the keyboard, is a different y
            // in the table after each stroke.
            const double fingerY = table->convertPointFromView({0, keyboardTop - 20}, window).y;
            (void)ui::sim::pan(table, {x, fingerY}, {x, fingerY - 250});
            // Gives the scroll time to slow down and come to rest before the next stroke, or the
            // next check, reads positions.
            rltest::advance(3);
            settle();
        }
        // Gives a row's frame in the window, wherever the list has been scrolled to.
        auto rowOnScreen = [&](int row) {
            return table->convertRectToView(table->rectForRowAtIndexPath(ui::IndexPath::forRow(row, 0)), window);
        };
        // Half a point is allowed for rounding.
        EXPECT_LE(rowOnScreen(12).maxY(), keyboardTop + 0.5) << "the add row comes above the keyboard";
        const ui::Rect last = rowOnScreen(11);
        ASSERT_LE(last.maxY(), keyboardTop + 0.5) << "the last place comes above the keyboard";
        // The row must not have gone too far either: its top has to lie at or below the table's
        // top edge, so that the whole row can be tapped.
        EXPECT_GE(last.minY(), table->convertRectToView(table->bounds(), window).minY());

        auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(11, 0));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(ui::sim::tap(cell));
        settle();
        ASSERT_EQ(opener->picked.size(), 1u);
        EXPECT_EQ(opener->picked[0]->name, "Kunst 12");
        EXPECT_EQ(nav->topViewController(), opener);
        EXPECT_FALSE(keyboard.isVisible()) << "the keyboard goes with the search";
    }
    useLanguage("en");
}

TEST_F(PoiSearch, AKeywordThatFindsNothingShowsTheAddRowAloneAndRaisesTheKeyboard) {
    // Only the plain route is set up. Without a centre the screen uses it even for the opening
    // search that has no keyword.
    api.on("GET", "/place/pois/", Reply::json({{"items", Json::array()}, {"more", false}}));
    auto screen = open([&](OstraSearchPOIViewController&) {});
    // No centre: waits for a fix; the fix fails, so the search goes without one.
    screen->locationManagerUpdateFailed(*RoamlightLocationManager::sharedInstance());
    answered(*screen, 1);
    typeInBarField(screen->field, "zzz");
    ASSERT_TRUE(rltest::runUntil([&] { return screen->currentSearchKey() == std::optional<std::string>("zzz"); }));
    const auto sent = api.lastRequest();
    // The failed fix must leave the coordinate out altogether, not send zeros, which would be a
    // real point off the coast of Africa.
    EXPECT_FALSE(sent.queryValue("latitude"));
    EXPECT_EQ(sent.queryValue("count"), "20");
    // No points and no further page, so only the add row remains and index 0 is that row.
    EXPECT_EQ(rows(*screen), 1);
    auto addRow = std::dynamic_pointer_cast<OstraNewPOICell>(screen->cellForRowAtIndexPath(*screen->table, {0, 0}));
    ASSERT_TRUE(addRow);
    EXPECT_FALSE(addRow->notFoundLabel->isHidden());
    EXPECT_EQ(addRow->notFoundLabel->text(), core::localized("POI_NO_FOUND"));
    EXPECT_TRUE(screen->field->isFirstResponder());
}

// The same answer arriving once the field has left the screen (the tablet's
// sheet moved on to a new place's form) raises no keyboard for it, which
// nothing the user sees could put away again.
TEST_F(PoiSearch, AnAnswerThatFindsNothingForAFieldOffTheScreenRaisesNoKeyboard) {
    api.on("GET", "/place/pois/", Reply::json({{"items", Json::array()}, {"more", false}}));
    auto screen = open([&](OstraSearchPOIViewController&) {});
    screen->locationManagerUpdateFailed(*RoamlightLocationManager::sharedInstance());
    answered(*screen, 1);
    typeInBarField(screen->field, "zzz");
    // The field goes away after the search was started and before its answer is taken in, so the
    // screen meets the empty answer with no field to raise the keyboard for.
    screen->field->removeFromSuperview();
    // The answer still counts: the key changes even though the field is gone. The missing keyboard
    // therefore comes from the field being away, not from an answer that was dropped.
    ASSERT_TRUE(rltest::runUntil([&] { return screen->currentSearchKey() == std::optional<std::string>("zzz"); }));
    settle();
    EXPECT_FALSE(screen->field->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(PoiSearch, WithoutACentreTheFixIsConvertedBeforeItIsSent) {
    api.on("GET", "/place/pois/nearby/", Reply::json({{"items", Json::array()}, {"more", false}}));
    auto screen = open([&](OstraSearchPOIViewController&) {});
    // Without a centre the screen sends nothing until a fix arrives or fails.
    EXPECT_EQ(api.requestCount(), 0u);
    // A fix in China: the request carries the offset coordinate.
    geo::Location fix;
    fix.coordinate = {31.2304, 121.4737};
    screen->locationManager(*RoamlightLocationManager::sharedInstance(), fix);
    answered(*screen, 1);
    const auto sent = api.requestsTo("/place/pois/nearby/");
    ASSERT_EQ(sent.size(), 1u);
    // A missing parameter becomes 0, which fails the nearness checks below instead of reading an
    // empty optional.
    const double lat = std::stod(sent[0].queryValue("latitude").value_or("0"));
    const double lng = std::stod(sent[0].queryValue("longitude").value_or("0"));
    // The pair of checks brackets the shift: the value has to change, but by less than 0.01
    // degrees, about 1.1 km of latitude. An unconverted fix would go out as 31.230400, which reads
    // back as exactly 31.2304 and fails here.
    EXPECT_NE(lat, 31.2304);
    EXPECT_NEAR(lat, 31.2304, 0.01);
    EXPECT_NEAR(lng, 121.4737, 0.01);
    EXPECT_NE(lng, 121.4737);
}

TEST_F(PoiSearch, AnswersThatCannotBeReadGiveAnEmptyPageWithNoMore) {
    // Two of the cases claim that more is to come, so the check on more() shows that an unreadable
    // page also ends the paging. The last case has a proper list whose entries are a number, a
    // string and a null, and each of them has to be skipped.
    const std::vector<std::pair<const char*, Reply>> cases = {
        {"a list", Reply::json(Json::array({poiJson(1, "x")}))},
        {"no items", Reply::json({{"more", true}})},
        {"items not a list", Reply::json({{"items", "x"}, {"more", true}})},
        {"items not objects", Reply::json({{"items", {1, "two", nullptr}}})},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        api.on("GET", "/place/pois/", reply);
        api.clearRequests();
        // The keyword is in the field before the search starts, so the first request already
        // carries it. That is why the add row shows in each case.
        auto screen = open([&](OstraSearchPOIViewController& s) { s.field->setText("k"); });
        screen->locationManagerUpdateFailed(*RoamlightLocationManager::sharedInstance());
        answered(*screen, 1);
        EXPECT_TRUE(screen->result()->empty());
        EXPECT_FALSE(screen->more());
        EXPECT_EQ(rows(*screen), 1);  // the add row alone
        nav->popToViewController(opener, false);
        settle();
    }
}

TEST_F(PoiSearch, TheWaypointSearchNamesTheTripOnItsFirstPageOnlyAndPrefillsVerifiedPoints) {
    api.on("GET", "/place/pois/nearby/", Reply::json({{"items", {poiJson(5, "Server")}}, {"more", true}}));
    // The third argument of poiJson is what tells the two apart. No type is set on this search, so
    // categories 5 and 11 would both be welcome, and only the unverified point is left out.
    auto trip = tripWithPoints({located(poiJson(1, "Verified", true, 5), 47.38, 8.54),
                                located(poiJson(2, "User made", false, 11), 47.38, 8.54)});
    auto screen = open<RLSearchPOIViewController>([&](RLSearchPOIViewController& s) {
        s.prefillResultsFromTrip(*trip);
        s.targetTrip = trip;
        s.setCenterCoord(kZurich);
    });
    answered(*screen, 1);
    auto first = api.lastRequest();
    EXPECT_EQ(first.queryValue("trip_id"), "123");
    EXPECT_FALSE(first.queryValue("category"));
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"Verified", "Server"}));
    EXPECT_EQ(screen->field->placeholder, core::localized("POI_SEARCH_SITE"));
    screen->loadMore();
    ASSERT_TRUE(rltest::runUntil([&] { return screen->loadedPageCount() == 2; }));
    auto second = api.lastRequest();
    EXPECT_FALSE(second.queryValue("trip_id"));
    // The next page starts at 20 although the first one brought a single point. The offset counts
    // pages of 20, not the rows received.
    EXPECT_EQ(second.queryValue("start"), "20");
    EXPECT_EQ(second.queryValue("latitude"), "47.376900");

    // Without a trip, no trip_id.
    nav->popToViewController(opener, false);
    settle();
    auto anywhere = open<RLSearchPOIViewController>([&](RLSearchPOIViewController& s) { s.setCenterCoord(kZurich); });
    // The first screen made two requests, one for each page, so the third is the one from this
    // screen.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() == 3 && anywhere->result().has_value(); }));
    EXPECT_FALSE(api.lastRequest().queryValue("trip_id"));
}

// The waypoint editor's Hotel, Sight, Food and Shop: the search of that kind.
TEST_F(PoiSearch, TheWaypointSearchOfACategoryAsksForItOnEveryPageAndNamesIt) {
    // The same hotel answers whatever category is asked for. It is listed even under sights and
    // restaurants, which shows that the category filters the trip's points on the screen while the
    // server's list is taken as it comes.
    api.on("GET", "/place/pois/nearby/", Reply::json({{"items", {hotelJson(5, "Server inn")}}, {"more", true}}));
    api.on("GET", "/place/pois/", Reply::json({{"items", Json::array()}, {"more", false}}));
    auto trip = tripWithPoints({located(hotelJson(1, "Stayed here"), 47.38, 8.54),
                                located(poiJson(2, "A sight seen", true, 11), 47.38, 8.54)});
    // One kind of search: the category sent, the key of the field's placeholder, and the trip's
    // points that belong to that category. The trip has none of 5 or 6, so those two start with
    // the server's place alone.
    struct Case {
        int category;
        const char* placeholder;
        std::vector<std::string> prefilled;
    };
    for (const auto& c : std::vector<Case>{{10, "POI_SEARCH_HOTEL", {"Stayed here"}},
                                           {11, "POI_SEARCH_ATTRACTION", {"A sight seen"}},
                                           {5, "POI_SEARCH_RESTAURANT", {}},
                                           {6, "POI_SEARCH_SHOP", {}}}) {
        SCOPED_TRACE(c.category);
        const size_t before = api.requestCount();
        // As the editor makes it by name: the category before the view loads.
        auto screen = RLSearchPOIViewController::initWithDefaultView();
        screen->type = c.category;
        (void)screen->view();
        screen->prefillResultsFromTrip(*trip);
        screen->targetTrip = trip;
        screen->setCenterCoord(kZurich);
        push(screen);
        answered(*screen, before + 1);
        EXPECT_EQ(api.lastRequest().queryValue("category"), std::to_string(c.category));
        EXPECT_EQ(api.lastRequest().queryValue("trip_id"), "123");
        auto expected = c.prefilled;
        expected.push_back("Server inn");
        EXPECT_EQ(rowNames(*screen), expected);
        EXPECT_EQ(screen->field->placeholder, core::localized(c.placeholder));
        screen->loadMore();
        // The first page was request before + 1, so the next page is before + 2.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() == before + 2; }));
        EXPECT_EQ(api.lastRequest().queryValue("category"), std::to_string(c.category)) << "the next page too";
        // A name that finds nothing offers a new place of that kind.
        typeInBarField(screen->field, "Nowhere");
        ASSERT_TRUE(rltest::runUntil([&] { return screen->currentSearchKey() == std::optional<std::string>("Nowhere"); }));
        EXPECT_EQ(api.requestsTo("/place/pois/").back().queryValue("category"), std::to_string(c.category));
        // The name finds nothing, so the add row is the only row and stands at index 0.
        auto add = std::dynamic_pointer_cast<OstraNewPOICell>(screen->table->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(add);
        // The add row has to carry the category on. Otherwise a place added from a hotel search
        // would lose its kind.
        EXPECT_EQ(add->poiType, c.category);
        nav->popToViewController(opener, false);
        settle();
    }
}

TEST_F(PoiSearch, AChosenPointGoesToTheScreenBelowAndTheSearchCloses) {
    // There is no "more" in this answer, and the screen has to cope without it. The sight is
    // tapped here; a hotel such as the second row takes another path, tested next.
    api.on("GET", "/place/pois/nearby/", Reply::json({{"items", {poiJson(5, "Sight"), hotelJson(6, "Inn")}}}));
    auto screen = open<RLSearchPOIViewController>([&](RLSearchPOIViewController& s) { s.setCenterCoord(kZurich); });
    answered(*screen, 1);
    ASSERT_TRUE(rltest::tapRow(screen->table, {0, 0}));
    settle();
    ASSERT_EQ(opener->picked.size(), 1u);
    EXPECT_EQ(opener->picked[0]->name, "Sight");
    EXPECT_EQ(nav->topViewController(), opener);
}

TEST_F(PoiSearch, AHotelChosenAwayFromAStayEditorStartsANewStayOnTheWaypointsDay) {
    api.on("GET", "/place/pois/nearby/", Reply::json({{"items", {hotelJson(6, "Inn")}}}));
    auto trip = tripWithPoints({});
    // Not midnight but 09:06:40 UTC. The editor's check-in date is compared for equality, so the
    // moment has to arrive unchanged, with its time of day.
    const core::Date day = core::Date(1401700000);  // 2014-06-02
    auto screen = open<RLSearchPOIViewController>([&](RLSearchPOIViewController& s) {
        s.targetTrip = trip;
        s.setCenterCoord(kZurich);
        // The day travels in the screen's context at index 0, and the search hands it on to the
        // new stay as its check-in date.
        s.context->setObejct(ui::Value(day), 0);
    });
    answered(*screen, 1);
    ASSERT_TRUE(rltest::tapRow(screen->table, {0, 0}));
    settle();
    auto editor = std::dynamic_pointer_cast<OstraNewSleepViewController>(nav->topViewController());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->editingSleep && editor->editingSleep->hotel);
    EXPECT_EQ(editor->editingSleep->hotel->name, "Inn");
    EXPECT_EQ(editor->editingSleep->checkinDate(), day);
    // With a hotel the choice goes into the new stay, so the opener must not hear of it as a
    // picked point as well.
    EXPECT_TRUE(opener->picked.empty());
    // The search stays below the editor.
    const auto& stack = nav->viewControllers();
    // Checked before the index below, since size() - 2 would wrap around on a shorter stack.
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack[stack.size() - 2], screen);
}

// A new stay's price is in the money of the hotel's country, else in the
// trip's last currency, else in the stay's own default.
TEST_F(PoiSearch, ANewStaysCurrencyFollowsTheHotelsCountry) {
    // The hotel's country, the trip's last currency and the unit the price field should show. The
    // cases go down the fallbacks one at a time: CH wins over the trip's EUR, no country leaves
    // EUR, and AQ with no trip currency ends at CNY.
    struct Case {
        const char* name;
        Json country;  // the answer's "country" of the hotel (null: none)
        std::optional<std::string> tripDefault;
        std::string shown;
    };
    // Each hotel is in this city, even the one of no country, which shows EUR and not CHF. The
    // city alone therefore does not settle the currency.
    const Json zurich = {{"id", 77}, {"type", 3}, {"name", "Zürich"}};
    // The id "jp" is in lower case while "CH" is in capitals, and both have to find their
    // currency.
    for (const auto& c : std::vector<Case>{{"in Zürich", Json{{"type", 1}, {"id", "CH"}}, "EUR", "CHF"},
                                           {"in Kyoto", Json{{"type", 1}, {"id", "jp"}}, std::nullopt, "JPY"},
                                           {"of no country", nullptr, "EUR", "EUR"},
                                           {"of a country without a table entry", Json{{"type", 1}, {"id", "AQ"}},
                                            std::nullopt, "CNY"}}) {
        SCOPED_TRACE(c.name);
        Json hotel = hotelJson(6, "Inn");
        hotel["city"] = zurich;
        // For the case without a country the key is left out of the answer, not sent as null.
        if (!c.country.is_null()) hotel["country"] = c.country;
        api.on("GET", "/place/pois/nearby/", Reply::json({{"items", {hotel}}}));
        auto trip = tripWithPoints({});
        trip->defaultCurrency = c.tripDefault;
        const size_t before = api.requestCount();
        auto screen = open<RLSearchPOIViewController>([&](RLSearchPOIViewController& s) {
            s.targetTrip = trip;
            s.setCenterCoord(kZurich);
        });
        answered(*screen, before + 1);
        ASSERT_TRUE(rltest::tapRow(screen->table, {0, 0}));
        settle();
        auto editor = std::dynamic_pointer_cast<OstraNewSleepViewController>(nav->topViewController());
        ASSERT_TRUE(editor && editor->priceInput);
        EXPECT_EQ(editor->priceInput->unit(), c.shown);
        nav->popToViewController(opener, false);
        settle();
    }
}

TEST_F(PoiSearch, TheStayEditorsHotelSearchListsSameNamedHotelsOnce) {
    auto trip = tripWithPoints({});
    // The two Krones have different ids, so it is the name that makes them one entry. Gone is
    // dropped because its stay is not active. Krone and Adler stay in the order of the trip's
    // stays.
    for (auto [id, name, active] : {std::tuple{1, "Krone", true}, std::tuple{2, "Krone", true},
                                    std::tuple{3, "Gone", false}, std::tuple{4, "Adler", true}}) {
        auto stay = std::make_shared<OstraSleepInfo>();
        stay->hotel = OstraHotelInfo::hotelFromPOI(poiOf(hotelJson(id, name)));
        stay->isActive = active;
        trip->sleeps.push_back(stay);
    }
    auto screen = OstraSearchPOIViewController::initWithDefaultView();
    screen->prefillExistingHotelsFrom(*trip);
    std::vector<std::string> names;
    for (const auto& poi : screen->prefilledResults()) names.push_back(poi->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Krone", "Adler"}));
}

TEST(PoiSearchRows, TheAddButtonTitleFollowsTheCategoryAndStaysNarrowEnough) {
    // A plain TEST has no stage to prepare it, so it makes this call itself before creating a
    // cell.
    registerOnce();
    auto cell = RLNewPOICellTableViewCell::create("row");
    cell->setPoiType(7);
    // The name does not matter for a category that cannot be added: the title is the refusal,
    // without the name in it.
    cell->setPoiName("Anything");
    cell->update();
    EXPECT_EQ(cell->addBtn->titleForState(ui::ControlStateNormal), std::optional<std::string>("This kind of place cannot be added"));
    cell->setPoiType(11);
    // Two hundred wide letters go far past the limit, so the button has to stop at exactly its
    // maximum width.
    cell->setPoiName(std::string(200, 'W'));
    cell->update();
    EXPECT_LE(cell->addBtn->frame().size.width, RLNewPOICellTableViewCell::kMaxButtonWidth);
    EXPECT_EQ(cell->addBtn->frame().size.width, RLNewPOICellTableViewCell::kMaxButtonWidth);
    // The same cell is used again with a short name, as a table would do. The width has to shrink
    // back and not keep the maximum from before, and the new title has to contain the name.
    cell->setPoiName("Hut");
    cell->update();
    EXPECT_LT(cell->addBtn->frame().size.width, 300);
    EXPECT_NE(cell->addBtn->titleForState(ui::ControlStateNormal)->find("Hut"), std::string::npos);
}

}  // namespace
}  // namespace itinerarytest

namespace itinerarytest {
namespace {

// No setup beyond the stage's own. These tests call the lookup directly and open no search screen.
class PhotoPlaces : public ItineraryStage {};

// The trip's places are expected in reverse order of its points, so the one added last counts as
// the newest.
TEST_F(PhotoPlaces, NearbyPlacesComeFirstThenTheTripsNewestFirst) {
    auto trip = std::make_shared<OstraTrip>();
    for (const char* name : {"Oldest", "Newest"}) {
        auto waypoint = std::make_shared<OstraWaypoint>();
        // The first letter serves as the id, 79 for "Oldest" and 78 for "Newest", which keeps the
        // two places distinct.
        waypoint->setPoi(OstraPOI::poiFromDict(poiJson(name[0], name)));
        trip->points.push_back(waypoint);
    }
    // This one has to be passed over when the trip's places are gathered, and must not appear as
    // an empty entry.
    trip->points.push_back(std::make_shared<OstraWaypoint>());  // no place
    auto names = [](const std::vector<std::shared_ptr<OstraPOI>>& pois) {
        std::vector<std::string> out;
        for (const auto& poi : pois) out.push_back(poi->name);
        return out;
    };

    // No locations: nothing sent, the trip's places at once.
    std::vector<std::string> got;
    // The completion runs before the call returns, since the names are checked on the next line
    // without waiting. A caller must be ready for that when it passes no locations.
    OstraTripPOI::POIWithTripCompletion({}, trip, [&](auto pois) { got = names(pois); });
    EXPECT_EQ(got, (std::vector<std::string>{"Newest", "Oldest"}));
    EXPECT_EQ(api.requestCount(), 0u);

    geo::Location a, b;
    a.coordinate = {47.3769, 8.5417};
    b.coordinate = {47.3769, 8.5417};
    // Latitude comes first and the numbers carry no padding zeros. Equal locations are both
    // written, so the text has as many pairs as the list has locations.
    EXPECT_EQ(OstraTripPOI::stringFromLocations({a, b}), "[[47.3769,8.5417],[47.3769,8.5417]]");

    // This route answers with a bare list, so an object holding "items" counts as unreadable here.
    // Unreadable entries inside a list are skipped one by one. An unreadable answer or an error
    // status still completes, with the trip's places alone.
    const std::vector<std::tuple<const char*, Reply, std::vector<std::string>>> cases = {
        {"places", Reply::json(Json::array({poiJson(7, "Near"), "junk"})), {"Near", "Newest", "Oldest"}},
        {"not a list", Reply::json({{"items", Json::array({poiJson(7, "Near")})}}), {"Newest", "Oldest"}},
        {"failure", Reply::withStatus(500), {"Newest", "Oldest"}},
    };
    for (const auto& [name, reply, expected] : cases) {
        SCOPED_TRACE(name);
        api.on("GET", "/trips/pois/nearby/", reply);
        api.clearRequests();
        got.clear();
        bool called = false;
        // A fresh cache key per case: the locations differ.
        geo::Location at;
        // Both counts are 0 at this point, as both were just cleared, so the length of the case's
        // name sets the latitude: 47.06 for "places", 47.10 for "not a list" and 47.07 for
        // "failure". A new case needs a name of another length.
        at.coordinate = {47.0 + api.requestCount() + got.size() + std::string(name).size() * 0.01, 8.5};
        OstraTripPOI::POIWithTripCompletion({at}, trip, [&](auto pois) {
            got = names(pois);
            called = true;
        });
        ASSERT_TRUE(rltest::runUntil([&] { return called; }));
        EXPECT_EQ(got, expected);
        // Exactly one request proves that the case was really asked of the server and not answered
        // from an earlier one.
        ASSERT_EQ(api.requestsTo("/trips/pois/nearby/").size(), 1u);
        EXPECT_EQ(api.requestsTo("/trips/pois/nearby/")[0].queryValue("locations"),
                  OstraTripPOI::stringFromLocations({at}));
    }
}

}  // namespace
}  // namespace itinerarytest
