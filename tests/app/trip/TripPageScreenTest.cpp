// The trip page's table and header: sections and rows, row heights, the
// time line of the last row, the reply count, the counts of places, the
// mileage row, the map and the full-screen map, the bar it borrows, and the
// page drawn to PNG.
#include <condition_variable>
#include <mutex>
#include <regex>

#include "app/map/OstraCustomAnnotationMap.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/OstraFullScreenController.h"
#include "app/trip/OstraTripSmartDays.h"
#include "app/trip/OstraWaypointCell.h"
#include "app/trip/RLTripViewPOILabel.h"
#include "app/trip/RLTripViewPlaceLabel.h"
#include "app/trip/RLWaypointReviewCell.h"
#include "app/widgets/OstraComponentsView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Strings.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/http/Transport.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SystemChrome.h"
#include "tests/app/trip/TripPageSupport.h"
#include "tests/support/Fingers.h"
#include "tests/support/ReplyGate.h"

using namespace trippage;

namespace {

std::vector<std::vector<Point>> screenDays() {
    return {{{11, day(0, 1), "Station", 290, 218, true, 501}, {12, day(0, 3), "Shrine gates"}},
            {{21, day(1, 1), "Temple", 290, 218}, {22, day(1, 2), "Market"}},
            {{31, day(2, 1), "Bamboo", 290, 218}, {32, day(2, 2), "Bridge"}, {33, day(2, 4), "Train home"}}};
}

using TripPageScreen = TripPageTest;

TEST_F(TripPageScreen, DaysBecomeSectionsWhoseFirstRowIsOnePointLower) {
    serve(tripJson(screenDays()));
    auto page = open();
    auto& table = *page->table;
    ASSERT_EQ(table.numberOfSections(), 4);
    EXPECT_EQ(page->heightForHeaderInSection(table, 0), 0.0);
    EXPECT_EQ(page->heightForFooterInSection(table, 0), 19.0);
    for (int section = 1; section < 4; ++section) {
        EXPECT_EQ(page->heightForHeaderInSection(table, section), 34.0);
        EXPECT_EQ(page->heightForFooterInSection(table, section), 0.0);
        auto header = page->viewForHeaderInSection(table, section);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->frame(), ui::Rect(0, 0, 320, 34));
        // Pinned at the top while the rows scroll under it: nothing of them shows through.
        ASSERT_TRUE(header->backgroundColor());
        EXPECT_EQ(header->backgroundColor()->a(), 1.0);
        const auto& rows = page->rowsOfSection(section);
        for (size_t row = 0; row < rows.size(); ++row) {
            auto waypoint = std::get<std::shared_ptr<OstraWaypoint>>(rows[row]);
            const double expected = OstraWaypointCell::heightForWaypoint(waypoint) - (row == 0 ? 1 : 0);
            EXPECT_EQ(page->heightForRowAtIndexPath(table, ui::IndexPath::forRow(row, section)), expected)
                << section << "/" << row;
        }
    }
    EXPECT_EQ(page->heightForRowAtIndexPath(table, ui::IndexPath::forRow(0, 0)), page->tripInfo->frame().height() - 1);
    EXPECT_EQ(page->heightForRowAtIndexPath(table, ui::IndexPath::forRow(1, 0)), page->poiInfoView->frame().height());
    // The day header names the day and its date.
    auto header = page->viewForHeaderInSection(table, 2);
    std::string text;
    for (const auto& view : header->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) text = label->text();
    EXPECT_NE(text.find("2"), std::string::npos) << text;
}

// The card and the days of one trip read as the same days, whatever the
// device's zone: the card dates the start in the trip's zone (the answer's
// "first_timezone", else its first waypoint's), the days are dated as the
// answer names them. A start at 08:40 in Zürich is the evening before in Los
// Angeles; 08:30 in Tokyo is the evening before in UTC.
TEST_F(TripPageScreen, TheCardDatesTheStartInTheTripsZoneAsItsDayOne) {
    struct Case {
        const char* device;
        const char* tripZone;  // nullptr: the answer names none
        const char* pointZone;
        double start;
        const char* dayDate;
        const char* card;
        const char* dayOne;
    };
    const double zurich = 1401691200;  // 2014-06-02 06:40 UTC, 08:40 in Zürich
    const double tokyo = 1384385400;   // 2013-11-13 23:30 UTC, 11-14 08:30 in Tokyo
    for (const Case c : {
             Case{"UTC", "Europe/Zurich", "Europe/Zurich", zurich, "2014-06-02", "2014.06.02", "Jun 2, 2014"},
             Case{"America/Los_Angeles", "Europe/Zurich", "Europe/Zurich", zurich, "2014-06-02", "2014.06.02",
                  "Jun 2, 2014"},
             Case{"Asia/Tokyo", "Europe/Zurich", "Europe/Zurich", zurich, "2014-06-02", "2014.06.02", "Jun 2, 2014"},
             Case{"UTC", "Asia/Tokyo", "Asia/Tokyo", tokyo, "2013-11-14", "2013.11.14", "Nov 14, 2013"},
             Case{"UTC", nullptr, "Asia/Tokyo", tokyo, "2013-11-14", "2013.11.14", "Nov 14, 2013"},
         }) {
        SCOPED_TRACE(std::string(c.device) + " " + (c.tripZone ? c.tripZone : "no trip zone"));
        const auto zone = core::TimeZone::timeZoneWithName(c.device);
        ASSERT_TRUE(zone);
        core::TimeZone::setSystemTimeZone(zone);
        core::TimeZone::setDefaultTimeZone(zone);
        Json trip = tripJson({{{11, c.start + 1740, "Off the night train"}}},
                             {{"date_added", c.start}, {"first_timezone", c.tripZone ? Json(c.tripZone) : Json()}});
        trip["days"][0]["date"] = c.dayDate;
        trip["days"][0]["waypoints"][0]["timezone"] = c.pointZone;
        serve(trip);
        auto page = open(false);
        static const std::regex dated(R"((\d{4}\.\d{2}\.\d{2}) .*)");
        std::vector<std::string> cards;
        page->view()->visit([&](const std::shared_ptr<ui::View>& v) {
            std::smatch match;
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v))
                if (std::regex_match(label->text(), match, dated)) cards.push_back(match[1]);
            return true;
        });
        EXPECT_EQ(cards, std::vector<std::string>{c.card});
        auto header = page->viewForHeaderInSection(*page->table, 1);
        ASSERT_TRUE(header);
        std::string day;
        for (const auto& view : header->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) day = label->text();
        EXPECT_NE(day.find(c.dayOne), std::string::npos) << day;
        nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(TripPageScreen, TheCitiesShowWholeWhereTheCardHasRoomElseEndInAnEllipsis) {
    struct Case {
        std::vector<std::string> cities;
        bool whole;
    };
    const Case cases[] = {{{"Tokyo", "Kamakura", "Hakone", "Kyoto"}, true},
                          {{"Tokyo", "Kamakura", "Hakone", "Kyoto", "Nara", "Osaka", "Kobe", "Himeji"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cities.size());
        serve(tripJson(screenDays(), {{"cities", c.cities}}));
        auto page = open(false);
        auto& label = *page->locationLabel;
        ASSERT_FALSE(page->locationCover->isHidden());
        EXPECT_EQ(label.text(), core::join(c.cities, " \u2022 "));
        const double width = gfx::TextMeasurer::current().lineWidth(label.text(), *label.font());
        EXPECT_EQ(width <= label.frame().width(), c.whole) << width;
        EXPECT_EQ(label.lineBreakMode, gfx::LineBreakMode::TruncateTail) << "cut, it ends in an ellipsis";
        // The band spans the card's text width, as the name and the date do.
        EXPECT_EQ(page->locationCover->frame().width(), page->tripNameLabel->frame().width());
        nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(TripPageScreen, OnlyTheVeryLastRowOfTheTripEndsItsTimeLine) {
    struct Case {
        const char* name;
        bool tipLast;
    };
    for (const Case c : {Case{"a waypoint last", false}, Case{"a tip last", true}}) {
        Json trip = tripJson(screenDays());
        if (c.tipLast) trip["tips"] = {tipJson(1, 999, "At no waypoint's place: it ends the last day")};
        serve(trip);
        auto page = open();
        auto& table = *page->table;
        const int sections = table.numberOfSections();
        for (int section = 1; section < sections; ++section) {
            const int rows = table.numberOfRowsInSection(section);
            for (int row = 0; row < rows; ++row) {
                const bool last = section == sections - 1 && row == rows - 1;
                auto cell = page->cellForRowAtIndexPath(table, ui::IndexPath::forRow(row, section));
                if (auto waypoint = std::dynamic_pointer_cast<OstraWaypointCell>(cell)) {
                    EXPECT_EQ(waypoint->shadow()->isHidden(), last) << c.name << " " << section << "/" << row;
                } else {
                    auto tip = std::dynamic_pointer_cast<RLWaypointReviewCell>(cell);
                    ASSERT_TRUE(tip) << c.name;
                    EXPECT_EQ(tip->bar->isHidden(), last) << c.name << " " << section << "/" << row;
                }
            }
        }
        nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(TripPageScreen, TheReplyCountShowsUpToNineThenN) {
    for (const auto& [replies, shown] : std::vector<std::pair<int, std::string>>{{0, ""}, {9, "9"}, {12, "N"}}) {
        serve(tripJson(screenDays(), {{"comment_count", replies}}));
        auto page = open(false);
        EXPECT_EQ(page->tripbarReplyCountLabel->text(), shown) << replies;
        nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(TripPageScreen, TheCountsOfPlacesSetTheHeightOfTheirRow) {
    struct Case {
        const char* name;
        Json counts;
        Json cities;
        double height;
        std::string secondKey;  // the badge at (170, 35), empty for none
    };
    const Case cases[] = {
        {"flights and stays only", {{"flight", 1}, {"hotel", 0}}, Json::array(), 68, ""},
        {"sights and restaurants",
         {{"sights", 3}, {"restaurant", 1}, {"mall", 2}},
         Json::array(),
         102,
         "POI_RESTARAUNT"},
        {"shops without restaurants", {{"sights", 0}, {"mall", 2}}, Json::array(), 102, "POI_MALL"},
        {"with the places line", {{"sights", 1}}, Json::array({"Kyoto"}), 141, "POI_RESTARAUNT"},
    };
    for (const auto& c : cases) {
        serve(tripJson(screenDays(), {{"poi_infos_count", c.counts}, {"cities", c.cities}}));
        auto page = open(false);
        EXPECT_DOUBLE_EQ(page->poiInfoView->frame().height(), c.height) << c.name;
        std::shared_ptr<RLTripViewPOILabel> second;
        bool placeLine = false;
        for (const auto& view : page->poiInfoView->subviews()) {
            if (auto badge = std::dynamic_pointer_cast<RLTripViewPOILabel>(view);
                badge && badge->frame().origin == gfx::Point(170, 35))
                second = badge;
            if (std::dynamic_pointer_cast<RLTripViewPlaceLabel>(view)) placeLine = true;
        }
        EXPECT_EQ(placeLine, !c.cities.empty()) << c.name;
        if (c.secondKey.empty()) {
            EXPECT_FALSE(second) << c.name;
        } else {
            ASSERT_TRUE(second) << c.name;
            EXPECT_EQ(second->row()->items.back()->text, core::localized(c.secondKey)) << c.name;
        }
        nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(TripPageScreen, TheCurrentTripWithoutMileageShowsTheCupAlone) {
    serve(tripJson(screenDays(), {{"mileage", 0}}));
    auto page = open(false);
    ASSERT_EQ(page->mileageLabel->items.size(), 3u) << "another trip: the cup, 0 and km";
    EXPECT_EQ(page->mileageLabel->items[1]->text, "0");
    EXPECT_EQ(page->mileageLabel->items[2]->text, "km");
    EXPECT_DOUBLE_EQ(page->mileageLabel->frame().y(), 233);
    EXPECT_DOUBLE_EQ(page->mileageLabel->frame().midX(), 160) << "centred on the card";

    OstraModel::sharedInstance()->setCurrentTripInfo(page->trip());
    page->modelDidLoad();
    ASSERT_EQ(page->mileageLabel->items.size(), 1u);
    EXPECT_TRUE(page->mileageLabel->items[0]->image);
}

// The card reads the trip's own days (a day at least) and its kilometres
// rounded as every list rounds them, whatever the answer's days hold.
TEST_F(TripPageScreen, TheCardReadsTheTripsOwnDaysAndRoundedKilometres) {
    struct Case {
        const char* what;
        Json extra;
        const char* days;
        const char* km;
        const char* unit;  // apart from a shortened figure: never "10.6Kkm"
    };
    const Case cases[] = {
        {"days of points", {{"day_count", 3}, {"mileage", 162.5}}, "3 days", "163", "km"},
        {"no days", {{"days", Json::array()}, {"day_count", 5}, {"mileage", 162.4}}, "5 days", "162", "km"},
        {"days of the wrong type", {{"days", "three"}, {"day_count", 2}, {"mileage", 5.5}}, "2 days", "6", "km"},
        {"no days and no count", {{"days", Json::array()}, {"date_complete", nullptr}, {"mileage", 10612}}, "1 day",
         "10.6K", " km"},
        {"a count below the points' days", {{"day_count", 1}}, "3 days", "120", "km"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serve(tripJson(screenDays(), c.extra));
        auto page = open(false);
        const std::string date = page->dateLabel->text();
        EXPECT_NE(date.find(std::string(" ") + c.days + "  |  "), std::string::npos) << date;
        ASSERT_EQ(page->mileageLabel->items.size(), 3u);
        EXPECT_EQ(page->mileageLabel->items[1]->text, c.km);
        EXPECT_EQ(page->mileageLabel->items[2]->text, c.unit);
        popTop();
    }
}

// Those who keep the trip are counted in the words every list uses for them
// (favourites), in both languages; nobody yet, no count.
TEST_F(TripPageScreen, TheCountOfThoseWhoKeepTheTripReadsAsEveryListSaysIt) {
    struct Case {
        const char* language;
        int keepers;
        const char* shown;  // after the days; "" for none
    };
    const Case cases[] = {{"en", 1, "1 favourite"}, {"en", 5, "5 favourites"}, {"en", 99999, "99999 favourites"},
                          {"en", 0, ""},            {"zh-Hans", 5, "5人收藏"},  {"zh-Hans", 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.keepers));
        core::setPreferredLanguages({c.language});
        serve(tripJson(screenDays(), {{"recommendations", c.keepers}}));
        auto page = open(false);
        const std::string date = page->dateLabel->text();
        const size_t bar = date.find("  |  ");
        EXPECT_EQ(bar == std::string::npos ? "" : date.substr(bar + 5), c.shown) << date;
        EXPECT_EQ(date.find("like"), std::string::npos) << date;
        EXPECT_GE(page->dateLabel->frame().width(),
                  gfx::TextMeasurer::current().lineWidth(date, *page->dateLabel->font()))
            << date << " is cut";
        popTop();
    }
    core::setPreferredLanguages({"en"});
}

TEST_F(TripPageScreen, AnOngoingTripShowsItsTagAndNoEndPoint) {
    for (const bool ended : {true, false}) {
        Json trip = tripJson(screenDays());
        if (!ended) trip.erase("date_complete");
        serve(trip, trackJson(5));
        auto page = open();
        EXPECT_EQ(page->ongoingTag->isHidden(), ended);
        EXPECT_EQ(page->map->showEndpoint, ended);
        const auto& drawn = page->map->waypoints();
        const size_t listed = page->allPoints()->size();
        EXPECT_EQ(drawn.size(), ended ? listed + 1 : listed) << "the end point follows the last track point";
        nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

// The page draws the shared bar in its own dark style. However it goes (the
// back button, a screen pushed over it), the bar is as the screen under it
// had it: its title white on the app's colour, not the page's black.
TEST_F(TripPageScreen, TheBarIsGivenBackAsItWasWhenThePageGoes) {
    serve(tripJson(screenDays()));
    auto bar = nav->navigationBar();
    bar->barStyle = ui::BarStyle::Black;
    bar->barTintColor = ui::Color(0.3, 0.7, 0.8);
    bar->rebuild();
    first->setTitle("Settings");
    auto titleShown = [&](const std::string& text) -> std::shared_ptr<ui::ChromeLabel> {
        for (const auto& sub : bar->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::ChromeLabel>(sub); label && label->text == text) return label;
        return nullptr;
    };
    enum class Leave { Back, PushedOver };
    struct Case {
        const char* name;
        Leave leave;
        const char* title;
    } cases[] = {{"back", Leave::Back, "Settings"}, {"a screen pushed over it", Leave::PushedOver, "Editors' Choice"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = open();
        ASSERT_EQ(nav->topViewController(), page);
        EXPECT_EQ(bar->barStyle, ui::BarStyle::Default) << "the page's own style";
        if (c.leave == Leave::Back) {
            ASSERT_TRUE(rltest::tapBarButton(page, rltest::BarSide::Left));
        } else {
            auto over = std::make_shared<Kept<10>>();
            over->setTitle(c.title);
            ASSERT_TRUE(nav->pushViewController(over, true));
        }
        rltest::advance(1);
        settle();
        EXPECT_EQ(bar->barStyle, ui::BarStyle::Black);
        EXPECT_EQ(bar->barTintColor, std::optional<ui::Color>(ui::Color(0.3, 0.7, 0.8)));
        auto title = titleShown(c.title);
        ASSERT_TRUE(title) << "no title " << c.title;
        EXPECT_EQ(title->textColor, ui::Color::white()) << "the page's black title stayed";
        nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
        settle();
    }
}

TEST_F(TripPageScreen, TheMapOpensFullScreenOnlyWithALocatedPoint) {
    // A track that cannot be read: a tap asks for it again, and opens nothing.
    api.on("GET", tripPath(), Reply::json(tripJson(screenDays())));
    api.on("GET", trackPath(), Reply::withStatus(500));
    auto page = open(false);
    // The failure heard first.
    ASSERT_TRUE(rltest::runUntil([&] {
        return api.requestCount(trackPath()) == 1 && http::Transport::shared().activeTransfers() == 0;
    }));
    settle();
    ASSERT_TRUE(ui::sim::tap(page->mapLocationButton));
    // Its failure heard too: an answer still on its way would meet the reply
    // swapped in below, and the kept tap would act on it.
    ASSERT_TRUE(rltest::runUntil([&] {
        return api.requestCount(trackPath()) == 2 && http::Transport::shared().activeTransfers() == 0;
    }));
    settle();
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    // A track of no located point: the alert.
    Json nowhere = {{"trackpoints", Json::array({Json::array({1, -180, -180, -180, -180, "", "", day(0), 0})})}};
    api.on("GET", trackPath(), Reply::json(nowhere));
    page->loadTrackPoints();
    ASSERT_TRUE(rltest::runUntil([&] { return page->trackpointsLoaded(); }));
    ASSERT_TRUE(ui::sim::tap(page->mapLocationButton));
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::visibleAlerts().front()->title.value_or(""), core::localized("ERROR_NO_TRACKPOINTS"));
    ui::AlertView::visibleAlerts().front()->dismissWithClickedButtonIndex(0, false);

    // A real track: the full-screen map with the page's points.
    api.on("GET", trackPath(), Reply::json(trackJson(4)));
    page->loadTrackPoints();
    ASSERT_TRUE(rltest::runUntil([&] { return page->trackpoints().size() == 4; }));
    ASSERT_TRUE(ui::sim::tap(page->mapLocationButton));
    rltest::advance(1);
    auto full = std::dynamic_pointer_cast<OstraFullScreenController>(nav->topViewController());
    ASSERT_TRUE(full);
    auto map = std::dynamic_pointer_cast<KeptScreen>(full->controller());
    ASSERT_TRUE(map) << "the full-screen map, by name";
    EXPECT_TRUE(map->has("waypoints"));
    EXPECT_EQ(map->object<OstraTrip>("tripInfo"), page->trip());
    EXPECT_FALSE(map->has("showEndpoint")) << "an ended trip keeps its end point";
}

// A tap on the map while the track is still on its way is kept: the spinner
// shows over the map, and the full-screen map opens once the track is read.
// A page left meanwhile opens nothing.
TEST_F(TripPageScreen, ATapOnTheMapWhileTheTrackLoadsOpensItWhenItComes) {
    rltest::ReplyGate gate;
    api.on("GET", tripPath(), Reply::json(tripJson(screenDays())));
    api.on("GET", trackPath(), gate.holding(Reply::json(trackJson(4))));
    auto page = open(false);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(trackPath()) == 1; }));
    ASSERT_TRUE(ui::sim::tap(page->mapLocationButton));
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_FALSE(page->mapLoading->isHidden()) << "the spinner shows where the tap was";
    const auto spinner = page->mapLoading->convertRectToView(page->mapLoading->bounds(), window);
    EXPECT_TRUE(spinner.intersects(window->bounds())) << "on screen, over the map";
    gate.open();
    ASSERT_TRUE(rltest::runUntil([&] { return page->trackpointsLoaded(); }));
    settle();
    rltest::advance(1);
    auto full = std::dynamic_pointer_cast<OstraFullScreenController>(nav->topViewController());
    ASSERT_TRUE(full) << "the kept tap opened the map";
    EXPECT_EQ(api.requestCount(trackPath()), 1u) << "the tap asked for no second track";
    popTop();
    EXPECT_EQ(nav->topViewController(), page);

    // Left before the track came: nothing opens over the screen shown then.
    rltest::ReplyGate second;
    api.on("GET", trackPath(), second.holding(Reply::json(trackJson(4))));
    auto other = open(false);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(trackPath()) == 2; }));
    ASSERT_TRUE(ui::sim::tap(other->mapLocationButton));
    std::weak_ptr<OstraTripViewController> left = other;
    other.reset();
    popTop();
    second.open();
    settle();
    rltest::advance(1);
    settle();
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "nothing opened over the page shown";
    if (auto still = left.lock()) {
        EXPECT_FALSE(still->parentViewController());
    }
}

// A trip's rows never wait for its track: with the track's answer held at
// the server, the page shows its days and scrolls under a finger. The track
// is read on the app's worker queue, never on the main loop: held there, the
// page still scrolls and shows the same rows; let go, the map gets the track
// and the rows stay as they were (the track never makes them again).
TEST_F(TripPageScreen, TheRowsShowAndScrollWhileTheTrackIsOnItsWayAndRead) {
    std::vector<std::vector<Point>> days(4);
    for (uint64_t id = 1; id <= 40; ++id)
        days[(id - 1) / 10].push_back({id, day(static_cast<int>((id - 1) / 10), 1 + (id % 10)), "Moment " + std::to_string(id)});
    rltest::ReplyGate gate;
    api.on("GET", tripPath(), Reply::json(tripJson(days)));
    api.on("GET", trackPath(), gate.holding(Reply::json(trackJson(2000))));
    auto page = open(false);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(trackPath()) == 1; }));
    settle();
    // The first rows of the first day, before any track.
    auto shownRows = [&] {
        std::vector<uint64_t> ids;
        for (const auto& cell : page->table->visibleCells())
            if (auto row = std::dynamic_pointer_cast<OstraWaypointCell>(cell); row && row->waypoint())
                ids.push_back(row->waypoint()->remoteId);
        return ids;
    };
    ASSERT_FALSE(page->trackpointsLoaded());
    ASSERT_EQ(page->table->numberOfSections(), 5) << "the days are in while the track is on its way";
    EXPECT_EQ(page->table->numberOfRowsInSection(1), 10);

    // A finger scrolls them: the first day's rows come on screen.
    auto swipeUp = [&] {
        const double before = page->table->contentOffset().y;
        const auto frame = page->table->bounds();
        EXPECT_TRUE(ui::sim::pan(page->table, {frame.midX(), frame.maxY() - 60}, {frame.midX(), frame.maxY() - 260}));
        rltest::advance(ui::ScrollView::kDecelerationTime);
        rltest::drain();
        window->layoutIfNeeded();
        return page->table->contentOffset().y > before;
    };
    EXPECT_TRUE(swipeUp()) << "the rows scroll while the track is on its way";
    const auto first = shownRows();
    ASSERT_FALSE(first.empty()) << "the rows show while the track is on its way";
    EXPECT_EQ(first.front(), 1u);

    // The worker queue held: the track's answer comes, and waits there.
    auto worker = OstraModel::sharedInstance()->operationQueue;
    std::mutex mutex;
    std::condition_variable released;
    bool letGo = false;
    worker->async([&] {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return letGo; });
    });
    auto release = [&] {
        {
            std::lock_guard lock(mutex);
            letGo = true;
        }
        released.notify_all();
    };
    gate.open();
    const bool queued = rltest::runUntil([&] { return worker->pending() > 0; });
    if (!queued) release();
    ASSERT_TRUE(queued) << "the track is read on the worker queue";
    const auto beforeRead = shownRows();
    EXPECT_TRUE(swipeUp()) << "the main loop is free while the track is read";
    EXPECT_FALSE(page->trackpointsLoaded());
    EXPECT_NE(shownRows(), beforeRead);
    const auto scrolled = shownRows();
    const double offset = page->table->contentOffset().y;
    release();
    ASSERT_TRUE(rltest::runUntil([&] { return page->trackpointsLoaded(); }));
    settle();
    EXPECT_EQ(page->trackpoints().size(), 2000u);
    EXPECT_TRUE(page->mapLoading->isHidden());
    EXPECT_GE(page->map->waypoints().size(), 2000u) << "the header map has the track";
    EXPECT_EQ(page->table->contentOffset().y, offset) << "the track leaves the rows where they were";
    EXPECT_EQ(shownRows(), scrolled);
    EXPECT_EQ(api.requestCount(tripPath()), 1u) << "the track asks for no trip again";
}

TEST_F(TripPageScreen, ThePageDrawsItsHeaderRowsAndMap) {
    serve(tripJson(screenDays(), {{"poi_infos_count", {{"sights", 3}, {"restaurant", 1}}}}), trackJson(30));
    auto page = open();
    const auto png = home.root() / "trip_page.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    EXPECT_GT(std::filesystem::file_size(png), 1000u);

    EXPECT_EQ(page->tripNameLabel->text(), "Three days in Kyoto");
    EXPECT_NE(page->dateLabel->text().find("3 days"), std::string::npos) << page->dateLabel->text();
    EXPECT_NE(page->dateLabel->text().find("  |  "), std::string::npos) << "favourites follow the days";
    // The start as the trip's start date is written everywhere, the counts in their forms.
    EXPECT_TRUE(std::regex_match(page->dateLabel->text(), std::regex(R"([0-9]{4}\.[0-9]{2}\.[0-9]{2} 3 days  \|  (1 favourite|[0-9]+ favourites))")))
        << page->dateLabel->text();
    EXPECT_EQ(page->bookmarkCountLabel->text(), "3");
    EXPECT_EQ(page->locationLabel->text(), "Kyoto \u2022 Nara");
    EXPECT_FALSE(page->timeLineView->isHidden());
    // The map is above the table, and drawn.
    EXPECT_LE(page->map->frame().maxY(), page->table->frame().y());
    EXPECT_FALSE(page->mapPlay->isHidden());
    EXPECT_TRUE(page->mapLoading->isHidden());
    // The first rows: the card, then the counts under it.
    auto card = page->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    auto counts = page->table->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    EXPECT_DOUBLE_EQ(counts.y(), card.maxY());
    EXPECT_DOUBLE_EQ(counts.height(), 102 + 39) << "two lines of counts and the places line";
    auto firstDay = page->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 1));
    EXPECT_DOUBLE_EQ(firstDay.y(), counts.maxY() + 19 + 34) << "after the footer and the day header";
    EXPECT_DOUBLE_EQ(firstDay.width(), 320);
}

}  // namespace
