// The itinerary screen against the fixture's schedule answers: sections and
// rows, bad answers, the owner's flight buttons, collapsing, the flight
// update and where the rows lead.
#include <gtest/gtest.h>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/NSString+DateFormat.h"
#include "app/itineraryscreen/OstraFlyCell.h"
#include "app/itineraryscreen/OstraJourneyCell.h"
#include "app/itineraryscreen/OstraTripJourneyViewController.h"
#include "app/itineraryscreen/RLFlightInputDialog.h"
#include "app/model/OstraJourneyDay.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/place/RLDestinationPOIViewController.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/model/OstraDay.h"
#include "app/trip/OstraTripSmartDays.h"
#include "app/trip/OstraTripViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/app/itineraryscreen/ItineraryStage.h"
#include "tests/support/Fingers.h"

namespace itinerarytest {
namespace {

using Reply = rltest::ApiFixture::Reply;
// Opens the itinerary screen on a navigation stack, feeds it schedule answers from the fixture
// server and reads the outcome from its table, sheets and dialog. Each test builds an answer,
// signs a user in where ownership matters, and calls open(), which serves the answer, pushes the
// screen and waits for the request to end. The trip and the screen are kept in the fixture, so a
// test that opens the screen repeatedly replaces the trip and pops to the root between cases. The
// links tests add what may lie below the screen, where a tapped row looks for a related waypoint.
constexpr const char* kSchedulePath = "/trips/42/schedule/";
// makeTrip() gives the trip to this user, so signing in with this id makes the signed-in user the
// owner.
constexpr uint64_t kOwner = 7;

// Keeps the trip and the screen opened last. table() and rowHeight() go through that screen, so
// they may be used only after open().
class JourneyScreenTest : public ItineraryStage {
protected:
    // The id 42 has to agree with the one in kSchedulePath, or the screen would ask for a path
    // that open() has not prepared an answer for.
    std::shared_ptr<OstraTrip> makeTrip() {
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = 42;
        trip->userInfo = std::make_shared<OstraUserInfo>();
        trip->userInfo->userId = kOwner;
        return trip;
    }
    // The screen over `below` (or the plain root), after the answer arrived.
    std::shared_ptr<OstraTripJourneyViewController> open(const Reply& answer,
                                                         std::shared_ptr<ui::ViewController> below = nullptr) {
        api.on("GET", kSchedulePath, answer);
        // Counted before the push, so that requests from an earlier open() in the same test do not
        // satisfy the wait. The answer is registered first because pushing the screen sets off the
        // request.
        const size_t before = api.requestCount(kSchedulePath);
        // A trip the test has already set is kept, so that the screen can share it with a trip
        // page; otherwise a new one is made.
        if (!trip) trip = makeTrip();
        screen = OstraTripJourneyViewController::initWithDefaultView();
        screen->trip = trip;
        // Replaces the whole stack, so that the given page lies directly under the screen once it
        // is pushed.
        if (below) nav->setViewControllers({root, below}, false);
        push(screen);
        waitForAnswers(screen, before + 1);
        return screen;
    }
    // Every request of the screen answered and delivered.
    void waitForAnswers(const std::shared_ptr<OstraViewControllerBase>& on, size_t scheduleRequests = 1) {
        // Both conditions are needed: an empty list of running requests would also hold before the
        // screen has sent anything, and the count alone would not tell that the answer was
        // delivered. A timeout is recorded as a failure, but the test goes on to its own checks.
        EXPECT_TRUE(rltest::runUntil([&] {
            return api.requestCount(kSchedulePath) >= scheduleRequests && on->accessor() &&
                   on->accessor()->transportRequests().empty();
        }));
        settle();
    }
    ui::TableView& table() { return *screen->table; }
    // Read from the table's layout, so the row needs no cell on show.
    double rowHeight(int section, int row) { return table().rectForRowAtIndexPath({section, row}).size.height; }

    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<OstraTripJourneyViewController> screen;
};

// Bad entries are dropped one by one, not with the whole answer. The day of wrong types is still
// an object and gives a section, but none of its flights, points of interest or stays becomes a
// row; list items that are not objects give no section at all.
TEST_F(JourneyScreenTest, AnEmptyOrUnreadableScheduleSaysThereIsNoItinerary) {
    struct Case {
        const char* name;
        Reply answer;
        int sections;
    };
    const std::vector<Case> cases = {
        {"empty list", Reply::json(Json::array()), 0},
        {"an object, not a list", Reply::json({{"days", 1}}), 0},
        {"items that are not objects", Reply::json({1, "day", nullptr, Json::array()}), 0},
        {"a day of wrong types", Reply::json({{{"date", nullptr}, {"days", "<null>"}, {"places", "x"},
                                               {"flights", {nullptr, 3, "LX"}}, {"noloc_pois", {nullptr, "poi", 4}},
                                               {"noloc_hotels", "<null>"}}}),
         1},
        {"not JSON at all", Reply::text("<html>", "text/html"), 0},
    };
    for (const auto& c : cases) {
        // The trip stores the schedule text it received in journeyJsonString, so each case starts
        // with a new trip and carries nothing over from the one before.
        trip.reset();
        api.clearRequests();
        open(c.answer);
        EXPECT_EQ(c.sections, table().numberOfSections()) << c.name;
        for (int s = 0; s < table().numberOfSections(); ++s) EXPECT_EQ(0, table().numberOfRowsInSection(s)) << c.name;
        // The text about the missing itinerary is checked only where the trip kept an answer.
        // Where journeyJsonString is unset, the case checks just that the table has no sections.
        if (c.sections == 0 && trip->journeyJsonString) {
            EXPECT_FALSE(screen->noJourneyLabel->isHidden()) << c.name;
            EXPECT_EQ(core::localized("NO_JOURNEY"), screen->noJourneyLabel->text()) << c.name;
            EXPECT_TRUE(screen->backgroundView->isHidden()) << c.name;
        }
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

// A failed answer is not stored in the trip, which keeps a failure apart from a schedule that was
// read.
TEST_F(JourneyScreenTest, AFailedRequestHidesTheIndicatorAndKeepsAnEmptyTable) {
    open(Reply::withStatus(500, "{}"));
    EXPECT_FALSE(trip->journeyJsonString.has_value());
    EXPECT_EQ(0, table().numberOfSections());
    // Holds whether the indicator was removed or just hidden. It is looked for by class name
    // anywhere under the screen's view.
    EXPECT_TRUE(findAll<ui::View>(screen->view(), [](const ui::View& v) {
                    return v.className() == "RLActivityIndicatorView" && !v.isHidden();
                }).empty());
}

// Day 1 has one point of interest and three stays, all without a place, which make rows 0 to 3 in
// that order. Day 2 has a single place with one item.
TEST_F(JourneyScreenTest, RowsHeadersAndFootersOfTheDays) {
    // Built from the clock, so the second day falls in the current year whenever the test runs.
    const std::string thisYear = DateFormat::stringWithDateFormat(core::Date::now(), "yyyy") + "-06-02";
    Json stays = {stayJson(1, hotelJson(70, "Hotel A")), stayJson(2, hotelJson(71, "Hotel B")),
                  stayJson(3, hotelJson(72, "Hotel C"), "0", "CHF")};
    Json schedule = {dayJson(1, "2014-06-02", Json::array(), Json::array(), Json::array({poiJson(11, "Rigi")}), stays),
                     dayJson(2, thisYear, Json::array({placeEntry(cityJson(3, "Luzern"), Json::array({poiJson(12, "Kapellbrücke")}))}))};
    open(Reply::json(schedule));
    ASSERT_EQ(2, table().numberOfSections());
    ASSERT_EQ(4, table().numberOfRowsInSection(0));
    // The point of interest is followed by stays: thin; the stays 41, the last 60.
    for (int row : {0, 1, 2}) EXPECT_EQ(41, rowHeight(0, row)) << row;
    EXPECT_EQ(60, rowHeight(0, 3));
    // Tag 4 is the row's separator. A missing cell or separator gives an empty rect, which fails
    // the comparison instead of crashing.
    auto separatorOf = [&](int row) {
        auto cell = table().cellForRowAtIndexPath({0, row});
        auto rule = cell ? cell->contentView()->viewWithTag(4) : nullptr;
        return rule ? rule->frame() : ui::Rect();
    };
    // The thin line ends at 40 + 1 = 41, the full height of its row. The last row's line is
    // thicker but ends at the same 38 + 3 = 41, which leaves 19 of that row's 60 points free below
    // it.
    EXPECT_EQ(ui::Rect(52, 40, 242, 1), separatorOf(0));
    EXPECT_EQ(ui::Rect(52, 40, 242, 1), separatorOf(2));
    EXPECT_EQ(ui::Rect(40, 38, 266, 3), separatorOf(3));
    // The stay with a price shows it; the one at "0" shows its name alone.
    auto priced = table().cellForRowAtIndexPath({0, 1});
    EXPECT_EQ(1u, findAll<ui::Label>(priced->contentView(), [](const ui::Label& l) { return l.text() == "CHF"; }).size());
    auto free = table().cellForRowAtIndexPath({0, 3});
    // Tag 2 is the name. Hotel C has a currency, but its fee is "0", so there is no price line and
    // the name sits at y 10.
    auto name = std::dynamic_pointer_cast<ui::Label>(free->contentView()->viewWithTag(2));
    ASSERT_TRUE(name);
    EXPECT_EQ(10, name->frame().origin.y);
    EXPECT_TRUE(findAll<ui::Label>(free->contentView(), [](const ui::Label& l) { return l.text() == "CHF"; }).empty());

    // Footers: 25 between days, none after the last.
    EXPECT_EQ(25, table().rectForFooterInSection(0).size.height);
    EXPECT_EQ(0, table().rectForFooterInSection(1).size.height);
    // Headers: the first label sits 2 points higher; a day of this year in a
    // trip that began in 2014 says its year too.
    auto labelOf = [&](int section) {
        // findAll() accepts a null view and then returns nothing, so a missing header ends as a
        // null label and is caught by the assertion below.
        auto header = table().headerViewForSection(section);
        auto labels = findAll<ui::Label>(header);
        return labels.empty() ? nullptr : labels.front();
    };
    auto first = labelOf(0), second = labelOf(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(-5, first->frame().origin.y);
    EXPECT_EQ(-3, second->frame().origin.y);
    // Formats the expected date with the app's own localized pattern, so the checks are about
    // which day and which pattern a header uses, not about the wording. The text must be a valid
    // yyyy-MM-dd date, as the parsed result is dereferenced.
    const auto date = [](const std::string& text, const char* key) {
        return DateFormat::stringWithDateFormat(*DateFormat::dateWithDateFormat(text, "yyyy-MM-dd"),
                                                core::localized(key));
    };
    EXPECT_EQ(core::format(core::localized("TripDateHeader"), 1, date("2014-06-02", "DateFormatLong")), first->text());
    EXPECT_EQ(core::format(core::localized("TripDateHeader"), 2, date(thisYear, "DateFormatLong")), second->text());
    ui::renderToPng(screen->view(), pngPath("journey_rows.png")).ignore();  // for a look only
}

// The 3 in the expected header is the answer's own "days" value; the day is the only section, so
// counting sections would have given 1. The preferred language and the model's flag are changed
// together, and before open(), so that the screen is built with both.
TEST_F(JourneyScreenTest, TheChineseScreenUsesItsOwnDayHeader) {
    core::setPreferredLanguages({"zh-Hans"});
    OstraModel::sharedInstance()->chinese = true;
    open(Reply::json(Json::array({dayJson(3, "2014-06-04", Json::array({placeEntry(cityJson(3, "琉森"),
                                                                                   Json::array({poiJson(12, "卡佩尔廊桥")}))}))})));
    EXPECT_EQ(core::localized("TRIP_ITINERARY_PAGE_TITLE"), screen->ostraTitle());
    auto header = table().headerViewForSection(0);
    auto labels = findAll<ui::Label>(header);
    ASSERT_EQ(1u, labels.size());
    EXPECT_EQ("第3天  2014年6月4日", labels[0]->text());
    ui::renderToPng(screen->view(), pngPath("journey_rows_zh.png")).ignore();  // for a look only
    // The language and the flag are shared state outside the screen, so both are put back to
    // English.
    core::setPreferredLanguages({"en"});
    OstraModel::sharedInstance()->chinese = false;
}

// The flight has no route, the case in which an owner's cell shows its button, so here the
// button's visibility follows editable alone.
TEST_F(JourneyScreenTest, OnlyTheOwnerGetsTheFlightButtons) {
    Json schedule = Json::array({dayJson(1, "2014-06-01", Json::array(), Json::array({flightJson(5, "RL404")}))});
    struct Case {
        const char* name;
        // Empty means that nobody is signed in.
        std::optional<uint64_t> signedIn;
        bool editable;
    };
    for (const auto& c : std::vector<Case>{{"signed out", std::nullopt, false},
                                           {"another user", 8, false},
                                           {"the owner", kOwner, true}}) {
        trip.reset();
        // The user is set before open(), so the rows are built with that user already in place.
        if (c.signedIn) signIn(*c.signedIn);
        else OstraModel::sharedInstance()->setCurrentUserInfo(nullptr);
        open(Reply::json(schedule));
        auto cell = std::dynamic_pointer_cast<OstraFlyCell>(table().cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell) << c.name;
        EXPECT_EQ(111, rowHeight(0, 0));
        EXPECT_EQ(c.editable, cell->editable) << c.name;
        EXPECT_EQ(!c.editable, cell->completeInformationBtn->isHidden()) << c.name;
        // A tap on a flight row does nothing.
        ASSERT_TRUE(rltest::tapRow(screen->table, {0, 0})) << c.name;
        EXPECT_EQ(screen, nav->topViewController()) << c.name;
        // open() pushes a new screen for every case, so the old one is popped first.
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

// On day 1 the flight is row 0 and Luzern row 1; on day 2 Luzern is row 0 and Bern row 1.
// Collapsing goes by place and not by row: both Luzern entries have id 3, so one tap on day 1
// shrinks the row on day 2 as well.
TEST_F(JourneyScreenTest, APlaceOfTwoDaysCollapsesInBothAndAnUpdateExpandsAll) {
    signIn(kOwner);
    auto luzern = cityJson(3, "Luzern");
    Json schedule = {dayJson(1, "2014-06-02", Json::array({placeEntry(luzern, Json::array({poiJson(12, "Kapellbrücke")}))}),
                             Json::array({flightJson(5, "RL404")})),
                     dayJson(2, "2014-06-03", Json::array({placeEntry(luzern, Json::array({poiJson(13, "Lion Monument")})),
                                               placeEntry(cityJson(4, "Bern"), Json::array({poiJson(14, "Zytglogge")}))}))};
    open(Reply::json(schedule));
    // With one item the expanded cell is 45 + 59 = 104 high and its row one point less, 103.
    // Collapsed, the row is 59 - 1 = 58.
    EXPECT_EQ(45 + 59 - 1, rowHeight(0, 1));
    auto cell = std::dynamic_pointer_cast<OstraJourneyCell>(table().cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    auto toggle = findAll<ui::Button>(cell, [](const ui::Button& b) { return b.accessibilityLabel == "collapse"; });
    ASSERT_EQ(1u, toggle.size());
    ASSERT_TRUE(ui::sim::tap(toggle[0]));
    settle();
    EXPECT_EQ(58, rowHeight(0, 1));
    EXPECT_EQ(58, rowHeight(1, 0));
    EXPECT_EQ(45 + 59 - 1, rowHeight(1, 1));  // Bern stays open

    // Completing the flight's route sends the cities, then reads the itinerary again, all open.
    api.on("PUT", "/flights/5/info/", Reply::json({{"ok", true}}));
    auto flightCell = std::dynamic_pointer_cast<OstraFlyCell>(table().cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(flightCell);
    ASSERT_TRUE(ui::sim::tap(flightCell->completeInformationBtn));
    settle();
    // The dialog lies inside the screen's own view and not on the navigation stack, so that is
    // where it is looked up.
    auto dialog = std::dynamic_pointer_cast<RLFlightInputDialog>(RLBaseDialog::dialogInView(screen->view()));
    ASSERT_TRUE(dialog);
    dialog->departureField->setText("Luzern");
    dialog->arrivalField->setText("Bern");
    ASSERT_TRUE(ui::sim::tap(dialog->confirmButton));
    // The count is read after the tap. The itinerary is read again only after the flight's update
    // has been sent, so the one further schedule request waited for here is that reload.
    waitForAnswers(screen, api.requestCount(kSchedulePath) + 1);
    const auto sent = api.requestsTo("/flights/5/info/");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("Luzern", sent[0].formValue("departure_city").value_or(""));
    EXPECT_EQ("Bern", sent[0].formValue("arrival_city").value_or(""));
    // The reload forgets the collapsed places, so Luzern's row is back at 103 although its expand
    // button was not tapped again.
    EXPECT_TRUE(screen->collapsedPlaces().empty());
    EXPECT_EQ(45 + 59 - 1, rowHeight(0, 1));
}

// Three airports in order make three forward pairs, and the cancel button at index 3 makes four.
// The choice at index 2 is Istanbul to Beijing, and the request carries the airports' own ids, 3
// and 2, not their positions in the list.
TEST_F(JourneyScreenTest, TheStopoverSheetOffersEveryLegAndSendsTheChosenAirports) {
    signIn(kOwner);
    Json statuses = {{"departure_airport", airportJson(1, "ZRH", "Zürich")},
                     {"arrival_airport", airportJson(2, "PEK", "Beijing")},
                     {"stopovers", {{"airports", {airportJson(1, "ZRH", "Zürich"), airportJson(3, "IST", "Istanbul"),
                                                  airportJson(2, "PEK", "Beijing")}}}}};
    open(Reply::json(Json::array({dayJson(1, "2014-06-07", Json::array(), Json::array({flightJson(5, "TK1912", statuses)}))})));
    api.on("PUT", "/flights/5/airports/", Reply::json({{"ok", true}}));
    auto cell = std::dynamic_pointer_cast<OstraFlyCell>(table().cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ui::sim::tap(cell->completeInformationBtn));
    auto sheets = ui::ActionSheet::visibleSheets();
    ASSERT_EQ(1u, sheets.size());
    EXPECT_EQ(OstraTripJourneyViewController::kStopoverSheetTag, sheets[0]->tag);
    ASSERT_EQ(4, sheets[0]->numberOfButtons());
    EXPECT_EQ("Zürich-Istanbul", sheets[0]->buttonTitleAtIndex(0));
    EXPECT_EQ("Istanbul-Beijing", sheets[0]->buttonTitleAtIndex(2));
    EXPECT_EQ(3, sheets[0]->cancelButtonIndex);
    sheets[0]->tapButtonAtIndex(2);
    // The fields can be read only once the request has arrived, so the test waits for exactly one.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/flights/5/airports/") == 1; }));
    const auto sent = api.requestsTo("/flights/5/airports/")[0];
    EXPECT_EQ("3", sent.formValue("departure_airport").value_or(""));
    EXPECT_EQ("2", sent.formValue("arrival_airport").value_or(""));
}

// ---- Where the rows lead ----

// A trip page that notes the waypoint it is to scroll to each time it shows
// its model (it clears the mark then).
class NotingTripPage : public OstraTripViewController {
public:
    // Grows by one entry each time the model loads with a waypoint set, so comparing it with a
    // list of one also shows that the page did not scroll twice.
    std::vector<std::shared_ptr<OstraWaypoint>> scrolledTo;
    void modelDidLoad() override {
        // Must be read before the base method runs, since the mark is used up there.
        if (waypointScrollTo()) scrolledTo.push_back(waypointScrollTo());
        OstraTripViewController::modelDidLoad();
    }
};

// Adds a trip page with one known waypoint, to be placed under the itinerary screen as the page
// that its links lead back to.
class JourneyLinksTest : public JourneyScreenTest {
protected:
    // A trip page below whose day 1 holds a waypoint at point of interest 12.
    std::shared_ptr<NotingTripPage> tripPage() {
        // Sets the fixture's own trip, so the open() that follows keeps it and the page and the
        // screen work on the same trip.
        trip = makeTrip();
        // Read as Unix seconds, date_added is 08:00 UTC on 2 June 2014, the date that the
        // schedule's day carries in the links test. With the time zone set to UTC the waypoint
        // stays on that date.
        Json wp = {{"id", 900},      {"text", "At the bridge"}, {"date_added", 1401696000.0},
                   {"timezone", "UTC"}, {"poi", {{"id", 12}, {"name", "Kapellbrücke"}, {"type", 11}}}};
        auto waypoint = OstraWaypoint::waypointFromDict(wp);
        trip->points.push_back(waypoint);
        // The subclass is loaded from the base class's nib, so it gets the same views as the real
        // trip page.
        auto page = OstraViewControllerBase::initWithNibName<NotingTripPage>(OstraTripViewController::kNibName);
        page->setTrip(trip);
        // Has to come after the trip is set and the waypoint is among its points, because it
        // groups those points into the days that are asked for below.
        page->generateModelData();
        related = waypoint;
        // Checks the setup itself: one day with index 1, the same as the schedule's day, holding a
        // waypoint whose point of interest is 12. Otherwise the footprint cases would fail for a
        // reason that has nothing to do with the screen.
        auto days = page->smartDaysObj()->daysContainsWaypointsOnly(true);
        EXPECT_EQ(1u, days.size());
        if (!days.empty()) {
            EXPECT_EQ(1, days[0]->dayIndex);
            EXPECT_EQ(1u, days[0]->pointsWithWaypointsOnly(true).size());
        }
        EXPECT_TRUE(waypoint->poi() && waypoint->poi()->id == 12);
        return page;
    }
    // The waypoint made by the latest tripPage(). The tests compare it by pointer, so the page
    // must be handed this very object.
    std::shared_ptr<OstraWaypoint> related;
};

// Two facts decide where a row leads: a verified item has a page of its own, and an item with a
// waypoint that day has a footprint. With both, a sheet lets the user choose; with neither, the
// tap does nothing. A stay follows the same rule through its hotel, which takes the id from the
// table.
TEST_F(JourneyLinksTest, APointOfInterestOrStayLeadsToItsSheetPageFootprintOrNothing) {
    // The stage registers the shell, trip and itinerary classes; the page for a point of interest
    // is registered here as well, as the "page" case opens it.
    RLDestinationPOIViewController::registerClass();
    struct Case {
        const char* name;
        bool verified;
        uint64_t poi;  // 12 has a waypoint that day
        bool stay;
        const char* expect;  // "sheet", "page", "footprint", "nothing"
    };
    const std::vector<Case> cases = {
        {"verified with footprint", true, 12, false, "sheet"},
        {"verified only", true, 40, false, "page"},
        {"footprint only", false, 12, false, "footprint"},
        {"neither", false, 40, false, "nothing"},
        {"a stay, verified with footprint", true, 12, true, "sheet"},
        {"a stay, footprint only", false, 12, true, "footprint"},
        {"a stay, neither", false, 40, true, "nothing"},
    };
    for (const auto& c : cases) {
        auto page = tripPage();
        Json item = c.stay ? Json(stayJson(1, hotelJson(c.poi, "Here", c.verified))) : poiJson(c.poi, "Here", c.verified);
        Json day = c.stay ? dayJson(1, "2014-06-02", Json::array(), Json::array(), Json::array(), Json::array({item}))
                          : dayJson(1, "2014-06-02", Json::array(), Json::array(), Json::array({item}));
        open(Reply::json(Json::array({day})), page);
        // Clears the mark after the screen has opened, so whatever the page records later comes
        // from the tap.
        page->setWaypointScrollTo(nullptr);
        ASSERT_TRUE(rltest::tapRow(screen->table, {0, 0})) << c.name;
        settle();
        const std::string expect = c.expect;
        auto sheets = ui::ActionSheet::visibleSheets();
        EXPECT_EQ(expect == "sheet", sheets.size() == 1) << c.name;
        if (expect == "page") {
            auto poiPage = std::dynamic_pointer_cast<RLDestinationPOIViewController>(nav->topViewController());
            ASSERT_TRUE(poiPage) << c.name;
            ASSERT_TRUE(poiPage->poi) << c.name;
            EXPECT_EQ(poiPage->poi->id, c.poi) << c.name;
        }
        if (expect == "footprint") {
            EXPECT_EQ(page, nav->topViewController()) << c.name;
            EXPECT_EQ(std::vector<std::shared_ptr<OstraWaypoint>>{related}, page->scrolledTo) << c.name;
        }
        // Checked before a choice is made in the sheet: showing the sheet alone must not move the
        // navigation or make the page scroll.
        if (expect == "nothing" || expect == "sheet") {
            EXPECT_EQ(screen, nav->topViewController()) << c.name;
            EXPECT_TRUE(page->scrolledTo.empty()) << c.name;
        }
        if (expect == "sheet") {
            ASSERT_EQ(1u, sheets.size()) << c.name;
            EXPECT_EQ(OstraTripJourneyViewController::kVenueSheetTag, sheets[0]->tag);
            // The footprint is the second of the sheet's other buttons, counted from
            // firstOtherButtonIndex().
            EXPECT_EQ(core::localized("GO_FOOTPRINT"), sheets[0]->buttonTitleAtIndex(sheets[0]->firstOtherButtonIndex() + 1));
            // Back to the trip page, which takes the waypoint to scroll to as it shows again.
            sheets[0]->tapButtonWithTitle(core::localized("GO_FOOTPRINT"));
            settle();
            EXPECT_EQ(page, nav->topViewController()) << c.name;
            EXPECT_EQ(std::vector<std::shared_ptr<OstraWaypoint>>{related}, page->scrolledTo) << c.name;
        }
        // Brings the stack back to the root, since the next case builds its own trip, page and
        // screen.
        nav->popToRootViewControllerAnimated(false);
        settle();
        settle();
    }
}

TEST_F(JourneyLinksTest, BelowAnotherScreenNoWaypointIsRelated) {
    // The offline trip page (or any other screen) has no day grouping to ask.
    auto other = std::make_shared<ui::ViewController>();
    open(Reply::json(Json::array({dayJson(1, "2014-06-02", Json::array(), Json::array(), Json::array({poiJson(12, "Kapellbrücke", false)}))})),
         other);
    // The test set no trip, so open() made one, and the screen filled its itineraries from the
    // answer.
    auto day = trip->itineraries.front();
    // Asked directly first and then through a tap. The item is unverified, so without a related
    // waypoint there is nowhere to go and the itinerary stays on top.
    EXPECT_EQ(nullptr, screen->relatedWaypointWithPOI(day->unlocatedPois.front(), day));
    ASSERT_TRUE(rltest::tapRow(screen->table, {0, 0}));
    settle();
    EXPECT_EQ(screen, nav->topViewController());
}

TEST_F(JourneyLinksTest, APlaceOpensItsPlacePage) {
    open(Reply::json(Json::array({dayJson(1, "2014-06-02", Json::array({placeEntry(cityJson(3, "Luzern"))}))})));
    // A place without items has a cell height of 62, and its row is one point less, 61.
    EXPECT_EQ(62 - 1, rowHeight(0, 0));
    ASSERT_TRUE(rltest::tapRow(screen->table, {0, 0}));
    settle();
    auto placeholder = std::dynamic_pointer_cast<RLPlaceholderViewController>(nav->topViewController());
    ASSERT_TRUE(placeholder);
    // The placeholder names the screen it was opened for, so the destination is checked by that
    // name.
    EXPECT_EQ("RLDestinationPlaceViewController", placeholder->standsInFor());
}

}  // namespace
}  // namespace itinerarytest
