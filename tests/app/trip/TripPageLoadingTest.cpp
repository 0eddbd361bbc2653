// The trip page's loading: its requests, the trip answer (and bad ones), the
// track answer read off the main loop, the start point of the maps, jumping
// to a waypoint, the reading position, reloading and the prompts on leaving.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/category/UIImage+NoCache.h"
#include "app/feed/RLBanner.h"
#include "app/map/OstraCustomAnnotationMap.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraServicesHooks.h"
#include "app/photo/GVPhoto.h"
#include "app/photo/GVPhotoBrowser.h"
#include "app/photo/OstraPhotoView.h"
#include "app/trip/OstraTripSmartDays.h"
#include "app/trip/OstraWaypointCell.h"
#include "app/widgets/RLLoadFailureView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/app/trip/TripPageSupport.h"

using namespace trippage;

namespace {

// Three days: 2, 2 and 3 waypoints (ids 11.., 21.., 31..), photos of 290 x 218.
std::vector<std::vector<Point>> threeDays() {
    return {{{11, day(0, 1), "Station", 290, 218}, {12, day(0, 3), "Shrine gates"}},
            {{21, day(1, 1), "Temple", 290, 218}, {22, day(1, 2), "Market"}},
            {{31, day(2, 1), "Bamboo", 290, 218}, {32, day(2, 2), "Bridge"}, {33, day(2, 4), "Train home"}}};
}

using TripPageLoading = TripPageTest;

TEST_F(TripPageLoading, TheTripAnswerBecomesTheTripItsDaysAndSections) {
    Json trip = tripJson(threeDays());
    trip["tips"] = {tipJson(1, 999, "A tip at no waypoint's place")};
    trip["top_ad"] = {{"html_url", "http://ads.invalid/x"}, {"image_url", unreachableImage("ad.png")}};
    serve(trip);
    auto page = open();
    auto request = api.requestsTo(tripPath()).front();
    EXPECT_EQ(request.queryValue("gallery_mode"), "1");
    ASSERT_TRUE(page->trip());
    EXPECT_EQ(page->trip()->name(), "Three days in Kyoto");
    EXPECT_EQ(page->trip()->userInfo->userId, kOwnerId);
    EXPECT_EQ(page->trip()->points.size(), 7u);
    EXPECT_EQ(page->trip()->tips.size(), 1u);
    ASSERT_TRUE(page->banner());
    EXPECT_EQ(page->banner()->bannerURL->absoluteString(), "http://ads.invalid/x");
    EXPECT_EQ(page->table->numberOfSections(), 4);
    EXPECT_EQ(page->table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(page->table->numberOfRowsInSection(3), 4) << "the tip of no waypoint's place ends the last day";
    EXPECT_EQ(page->trackpoints().size(), 3u);
    EXPECT_TRUE(page->trip()->pointsJsonString) << "the answer's rows are kept with the trip";
}

TEST_F(TripPageLoading, BadAnswersGiveTheHeaderAloneOrTheEmptyPage) {
    struct Case {
        const char* name;
        Json answer;
        int sections;  // -1: no trip at all
    };
    const Case cases[] = {
        {"no days", {{"id", kTripId}, {"name", "Empty"}}, 1},
        {"days of the wrong type", {{"id", kTripId}, {"days", "three"}, {"tips", {{"x", 1}}}}, 1},
        {"tips of the wrong type", tripJson(threeDays(), {{"tips", "many"}}), 4},
        {"nulls everywhere",
         {{"id", kTripId}, {"days", nullptr}, {"tips", nullptr}, {"user", nullptr}, {"top_ad", nullptr}},
         1},
        {"a list, not a trip", Json::array({1, 2}), -1},
    };
    for (const auto& c : cases) {
        api.on("GET", tripPath(), Reply::json(c.answer));
        api.on("GET", trackPath(), Reply::json({{"trackpoints", Json::array()}}));
        // Counted before the page asks: its answer may already be read by the first drain.
        const size_t toasts = ui::Toast::history().size();
        auto page = OstraTripViewController::initWithDefaultView();
        page->setTripId(kTripId);
        nav->pushViewController(page, false);
        rltest::drain();
        ASSERT_TRUE(rltest::runUntil([&] { return page->isModelLoaded() || ui::Toast::history().size() > toasts; }))
            << c.name;
        rltest::drain();
        if (c.sections < 0) {
            EXPECT_FALSE(page->trip()) << c.name;
            EXPECT_EQ(page->table->numberOfSections(), 0) << c.name;
            ASSERT_FALSE(ui::Toast::history().empty()) << c.name;
            EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("ERROR_NETWORK_FAIL_1"));
        } else {
            EXPECT_EQ(page->table->numberOfSections(), c.sections) << c.name;
            EXPECT_FALSE(page->banner()) << c.name;
        }
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
        api.clearRequests();
    }
}

// The author's picture: one that does not come, or an author without one
// (a new user on their own trip), shows the placeholder other rows show.
TEST_F(TripPageLoading, AnAuthorWithoutAPictureShowsThePlaceholder) {
    const auto placeholder = NoCache::imageNamedWithoutCache("avatar_placeholder.png");
    ASSERT_TRUE(placeholder);
    const struct {
        const char* what;
        Json user;
    } cases[] = {
        {"a picture that never comes", owner()},
        {"no picture", {{"id", kOwnerId}, {"name", "Mia"}}},
        {"an empty address", {{"id", kOwnerId}, {"name", "Mia"}, {"avatar_m", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serve(tripJson(threeDays(), {{"user", c.user}}));
        auto page = open(false);
        settle();
        ASSERT_TRUE(page->avatarImage->image());
        EXPECT_EQ(page->avatarImage->image()->rgba(), placeholder->rgba());
        EXPECT_FALSE(page->avatarImage->isHidden());
        popTop();
    }
}

// A trip the page cannot load says why over the page (not a blank header
// and an empty map) and asks again from its button: without a network it
// was not downloaded, so it cannot be read offline.
TEST_F(TripPageLoading, AFailedTripRequestSaysWhyOverThePageAndItsButtonTriesAgain) {
    struct Case {
        const char* name;
        bool noNetwork;
        Reply reply;
        const char* message;
    };
    const Case cases[] = {
        {"no network", true, Reply::json(Json::object()), "TRIP_NOT_READABLE_OFFLINE"},
        {"a server error", false, Reply::json({{"error_code", 500}}, 500), "TRIP_LOAD_FAILED"},
        {"not a trip", false, Reply::json(Json::array({1, 2})), "TRIP_LOAD_FAILED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing listens on port 1: the connection is refused.
        setOstraAPIBase(c.noNetwork ? std::string("http://127.0.0.1:1") : api.baseUrl());
        api.on("GET", tripPath(), c.reply);
        const size_t toasts = ui::Toast::history().size();
        auto page = OstraTripViewController::initWithDefaultView();
        page->setTripId(kTripId);
        nav->pushViewController(page, false);
        ASSERT_TRUE(rltest::runUntil([&] { return page->loadFailureView && page->loadFailureView->superview(); }));
        rltest::drain();
        window->layoutIfNeeded();
        EXPECT_FALSE(page->trip());
        EXPECT_EQ(page->table->numberOfSections(), 0);
        // Nothing to like, comment on or share: the bar holds the way back only.
        EXPECT_TRUE(page->navigationItem()->rightBarButtonItems().empty());
        EXPECT_TRUE(page->navigationItem()->leftBarButtonItem());
        if (c.noNetwork) {
            ASSERT_GT(ui::Toast::history().size(), toasts);
            EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("ERROR_NETWORK_FAIL_1"));
        }
        // The note covers the page's map and list, under the bar.
        auto note = page->loadFailureView;
        EXPECT_EQ(note->messageLabel->text(), core::localized(c.message));
        const ui::Rect onScreen = note->convertRectToView(note->bounds(), nullptr);
        const ui::Rect map = page->mapContainerView->convertRectToView(page->mapContainerView->bounds(), nullptr);
        EXPECT_EQ(onScreen.intersection(map), map);
        auto hit = window->hitTest(map.center(), nullptr);
        EXPECT_TRUE(hit && (hit == note || hit->isDescendantOfView(note))) << "the empty map lies under the note";
        const ui::Rect text = note->messageLabel->convertRectToView(note->messageLabel->bounds(), nullptr);
        EXPECT_GE(text.height(), note->messageLabel->sizeThatFits({text.width(), 1e6}).height) << "the reason is cut";
        const ui::Rect button = note->retryButton->convertRectToView(note->retryButton->bounds(), nullptr);
        EXPECT_GE(button.y(), text.maxY());
        EXPECT_LE(button.maxY(), window->bounds().height() / 2 - 30) << "clear of the centred toast";
        const char* dir = std::getenv("RL_TRIP_PNG_DIR");
        const auto png = (dir ? std::filesystem::path(dir) : home.root()) / (std::string("trip-failed-") + c.message + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());

        // The network is back: the button asks again and the trip shows.
        setOstraAPIBase(api.baseUrl());
        serve(tripJson(threeDays()));
        ASSERT_TRUE(ui::sim::tap(note->retryButton));
        ASSERT_TRUE(rltest::runUntil([&] { return page->isModelLoaded(); }));
        rltest::drain();
        EXPECT_FALSE(note->superview());
        EXPECT_EQ(page->table->numberOfSections(), 4);
        EXPECT_EQ(page->tripNameLabel->text(), "Three days in Kyoto");
        EXPECT_FALSE(page->navigationItem()->rightBarButtonItems().empty()) << "the trip's buttons with the trip";
        nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
        rltest::drain();
        api.clearRequests();
    }
}

// The service's refusal is an alert that names the trip, once: the page shown
// again over its note (back from another page) asks again without a second
// alert; the note's button, the user's own asking, may raise it again.
TEST_F(TripPageLoading, ARefusedTripIsAnAlertNamingItOncePerFailure) {
    api.on("GET", tripPath(), Reply::json({{"prompt", "No such trip"}, {"error_code", 404}}, 404));
    auto page = OstraTripViewController::initWithDefaultView();
    page->setTripId(kTripId);
    nav->pushViewController(page, false);
    ASSERT_TRUE(rltest::runUntil([&] { return !ui::AlertView::visibleAlerts().empty(); }, 10, "the alert"));
    auto alert = ui::AlertView::visibleAlerts().back();
    EXPECT_EQ(alert->title.value_or(""), core::format(core::localized("TRIP_OPEN_FAILED_NUMBER"), std::to_string(kTripId)));
    EXPECT_EQ(alert->message.value_or(""), "No such trip");
    alert->tapButtonAtIndex(0);
    rltest::drain();
    ASSERT_TRUE(page->loadFailureView && page->loadFailureView->superview());

    const size_t asked = api.requestCount(tripPath());
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    rltest::drain();
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(tripPath()) > asked; }, 10, "the page asking again"));
    rltest::advance(1);
    rltest::drain();
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "no second alert for the same failure";
    EXPECT_TRUE(page->loadFailureView->superview()) << "the note still says it";

    ASSERT_TRUE(ui::sim::tap(page->loadFailureView->retryButton));
    ASSERT_TRUE(rltest::runUntil([&] { return !ui::AlertView::visibleAlerts().empty(); }, 10, "the alert of the retry"));
    ui::AlertView::visibleAlerts().back()->tapButtonAtIndex(0);
    rltest::drain();

    // A trip the opener handed over is named by its name.
    auto named = OstraTripViewController::initWithDefaultView();
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = kTripId;
    trip->setName("Autumn in Kyoto");
    named->setData(ui::Value(trip));
    nav->pushViewController(named, false);
    ASSERT_TRUE(rltest::runUntil([&] { return !ui::AlertView::visibleAlerts().empty(); }, 10, "the alert"));
    EXPECT_EQ(ui::AlertView::visibleAlerts().back()->title.value_or(""),
              core::format(core::localized("TRIP_OPEN_FAILED_NAMED"), "Autumn in Kyoto"));
    ui::AlertView::visibleAlerts().back()->tapButtonAtIndex(0);
    rltest::drain();
}

TEST_F(TripPageLoading, TrackPointsArePublishedOnTheMainLoopAndTheMapsTakeTheNewRoute) {
    serve(tripJson(threeDays()), trackJson(4));
    auto page = open(false);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(trackPath()) > 0; }));
    // The rows are read on the parse queue; the page sees nothing of them until the main loop runs.
    ASSERT_TRUE(rltest::runUntil([&] { return page->trackpointsLoaded(); }));
    auto points = page->allPoints();
    ASSERT_EQ(points->size(), 5u) << "the start point, then the four rows";
    EXPECT_TRUE((*points)[0]->isStartPoint);
    EXPECT_EQ((*points)[0]->note, core::localizedFormat("TRIP_START", std::string("Three days in Kyoto")));
    EXPECT_EQ((*points)[0]->coordinate(), (*points)[1]->coordinate());
    EXPECT_EQ(page->map->waypoints().size(), 6u) << "start, four rows and the end point after a last track point";
    EXPECT_EQ(api.requestCount(trackPath()), 1u) << "an answer being read asks for no second one";

    // An edited trip: a new track answer replaces the route on the maps.
    api.on("GET", trackPath(), Reply::json(trackJson(7, true)));
    page->loadTrackPoints();
    ASSERT_TRUE(rltest::runUntil([&] { return page->trackpoints().size() == 7; }));
    points = page->allPoints();
    ASSERT_EQ(points->size(), 7u) << "a photo first is itself the start";
    EXPECT_TRUE((*points)[0]->isStartPoint);
    EXPECT_TRUE((*points)[0]->hasPhoto());
    EXPECT_EQ(page->map->waypoints().size(), 8u);
}

TEST_F(TripPageLoading, BadTrackRowsAreSkipped) {
    Json track = trackJson(3);
    track["trackpoints"].push_back(Json::array({1, 2, 3}));
    track["trackpoints"].push_back("row");
    serve(tripJson(threeDays()), track);
    auto page = open();
    EXPECT_EQ(page->trackpoints().size(), 3u);
}

TEST_F(TripPageLoading, JumpingToAWaypointScrollsItsRowBelowTheTopAndTakesTheOpenersObject) {
    std::vector<std::vector<Point>> days = threeDays();
    for (int i = 0; i < 8; ++i) days[2].push_back({uint64_t(40 + i), day(2, 5 + i), "More", 290, 218});
    serve(tripJson(days));
    auto opener = std::make_shared<OstraWaypoint>();
    opener->remoteId = 22;
    auto page = OstraTripViewController::initWithDefaultView();
    page->setTripId(kTripId);
    page->setWaypointScrollTo(opener);
    show(page);
    auto rect = page->table->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 2));
    EXPECT_DOUBLE_EQ(page->table->contentOffset().y, rect.origin.y - 25);
    const auto& rows = page->rowsOfSection(2);
    ASSERT_GT(rows.size(), 1u);
    EXPECT_EQ(std::get<std::shared_ptr<OstraWaypoint>>(rows[1]), opener);
    EXPECT_EQ(opener->note, "Market") << "refilled from the row's answer";
    EXPECT_FALSE(page->waypointScrollTo()) << "the mark is cleared";

    // A waypoint in no day: the first row.
    auto stranger = std::make_shared<OstraWaypoint>();
    stranger->remoteId = 999;
    page->scrollWaypointToVisible(stranger);
    EXPECT_DOUBLE_EQ(page->table->contentOffset().y, 0);
}

TEST_F(TripPageLoading, DestinationModeAsksForThePlaceAndJumpsToTheNamedWaypoint) {
    serve(tripJson(threeDays(), {{"target_waypoint_id", 31}}));
    auto city = std::make_shared<OstraPOI>();
    city->id = 880;
    city->setPlaceType(5);
    auto page = OstraTripViewController::initWithDefaultView();
    page->setTripId(kTripId);
    page->setTrip_Dest_Place(city);
    show(page);
    auto request = api.requestsTo(tripPath()).front();
    EXPECT_FALSE(request.queryValue("gallery_mode")) << request.target;
    EXPECT_EQ(request.queryValue("target_type"), "5");
    EXPECT_EQ(request.queryValue("target_id"), "880");
    auto rect = page->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 3));
    EXPECT_DOUBLE_EQ(page->table->contentOffset().y, rect.origin.y - 25);
}

TEST_F(TripPageLoading, TheReadingPositionIsRestoredOnceAndForgottenAtTheEnd) {
    std::vector<std::vector<Point>> days = threeDays();
    for (int i = 0; i < 8; ++i) days[2].push_back({uint64_t(40 + i), day(2, 5 + i), "More", 290, 218});
    serve(tripJson(days));
    auto defaults = core::UserDefaults::standardUserDefaults();
    const std::string key = "trip_42_history";
    defaults->setFloat(300, key);
    auto page = open();
    EXPECT_DOUBLE_EQ(page->table->contentOffset().y, 300);
    EXPECT_EQ(defaults->floatForKey(key), 0) << "restored once";

    page->table->setContentOffset({0, 500});
    popTop();
    EXPECT_FLOAT_EQ(defaults->floatForKey(key), 500) << "left half-way";

    auto again = open();
    EXPECT_DOUBLE_EQ(again->table->contentOffset().y, 500);
    const double end = again->table->contentSize().height - again->table->frame().height();
    again->table->setContentOffset({0, end});
    popTop();
    EXPECT_EQ(defaults->floatForKey(key), 0) << "read to the end";
}

// The position is kept from the content's top: a page of the trip without
// the banner (the offline page) shows the same place, and a page left at its
// top under the banner opens at its top, with no band where the banner was.
TEST_F(TripPageLoading, TheReadingPositionIsTheContentsWhateverBannerLiesAboveIt) {
    std::vector<std::vector<Point>> days = threeDays();
    for (int i = 0; i < 8; ++i) days[2].push_back({uint64_t(40 + i), day(2, 5 + i), "More", 290, 218});
    Json withBanner = tripJson(days);
    withBanner["top_ad"] = {{"html_url", "http://ads.invalid/x"}, {"image_url", unreachableImage("ad.png")}};
    auto defaults = core::UserDefaults::standardUserDefaults();
    const std::string key = "trip_42_history";
    struct Case {
        const char* what;
        double readFromTop;  // how far into the content the bannered page is left
        double expected;     // the plain page's offset
    };
    for (const Case& c : {Case{"left at its top", 0, 0}, Case{"left half-way", 400, 400}}) {
        SCOPED_TRACE(c.what);
        serve(withBanner);
        auto bannered = open();
        ASSERT_TRUE(bannered->bannerView);
        const double inset = bannered->table->contentInset().top;
        ASSERT_GT(inset, 0);
        bannered->table->setContentOffset({0, c.readFromTop - inset});
        popTop();
        serve(tripJson(days));
        auto plain = open();
        ASSERT_FALSE(plain->bannerView);
        EXPECT_DOUBLE_EQ(plain->table->contentOffset().y, c.expected);
        EXPECT_EQ(defaults->floatForKey(key), 0);
        popTop();
        defaults->removeObjectForKey(key);
    }
}

TEST_F(TripPageLoading, AChangedTripIsFetchedAgainIntoTheSameObject) {
    serve(tripJson(threeDays()));
    auto page = open();
    auto trip = page->trip();
    trip->changedInServer = true;
    api.on("GET", tripPath(), Reply::json(tripJson(threeDays(), {{"name", "Kyoto, edited"}})));
    auto cover = std::make_shared<ui::ViewController>();
    nav->pushViewController(cover, false);
    rltest::drain();
    popTop();
    ASSERT_TRUE(rltest::runUntil([&] { return !trip->changedInServer && trip->name() == "Kyoto, edited"; }));
    EXPECT_EQ(page->trip(), trip);
    EXPECT_EQ(api.requestCount(tripPath()), 2u);
    EXPECT_EQ(page->tripNameLabel->text(), "Kyoto, edited");
}

// A trip of twelve days of twenty moments (ids 1..240; every fourth a photo,
// each day's first at place 700 + the day's number).
Json bigTrip() {
    std::vector<std::vector<Point>> days(12);
    uint64_t id = 1;
    for (int d = 0; d < 12; ++d)
        for (int i = 0; i < 20; ++i, ++id)
            days[d].push_back({id, day(d, 1 + i * 0.5), "Moment " + std::to_string(id), i % 4 == 0 ? 290 : 0, 218,
                               true, i == 0 ? uint64_t(700 + d) : 0});
    Json trip = tripJson(days);
    trip["tips"] = {tipJson(1, 711, "A tip at the last day's first place")};
    return trip;
}

// The ids of the moments whose rows are on screen.
std::vector<uint64_t> shownMoments(const OstraTripViewController& page) {
    std::vector<uint64_t> ids;
    for (const auto& cell : page.table->visibleCells())
        if (auto row = std::dynamic_pointer_cast<OstraWaypointCell>(cell); row && row->waypoint())
            ids.push_back(row->waypoint()->remoteId);
    return ids;
}

// A big trip's page renders once its first days are read: their rows show
// while the rest is read a slice per turn, then every day comes in one step
// with the tips, the rows on screen left where they were.
TEST_F(TripPageLoading, ABigTripShowsItsFirstDaysRowsBeforeTheRestIsRead) {
    serve(bigTrip());
    auto page = OstraTripViewController::initWithDefaultView();
    page->setTripId(kTripId);
    nav->pushViewController(page, false);
    ASSERT_TRUE(rltest::runUntil([&] { return page->isModelLoaded(); }));
    window->layoutIfNeeded();
    ASSERT_TRUE(page->isReadingDays()) << "the page rendered before every day was read";
    const int early = page->table->numberOfSections();
    EXPECT_GT(early, 1) << "the first day is there";
    EXPECT_LT(early, 13);
    EXPECT_EQ(page->table->numberOfRowsInSection(1), 20);
    const auto first = page->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 1));
    page->table->setContentOffset({0, first.origin.y});
    window->layoutIfNeeded();
    const auto shown = shownMoments(*page);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 1u) << "the first day's rows";

    ASSERT_TRUE(rltest::runUntil([&] { return !page->isReadingDays(); }));
    window->layoutIfNeeded();
    EXPECT_EQ(page->table->numberOfSections(), 13);
    EXPECT_EQ(page->trip()->points.size(), 240u);
    EXPECT_EQ(page->trip()->days.size(), 12u) << "the trip's own days too";
    EXPECT_EQ(page->table->numberOfRowsInSection(12), 21) << "the tip joins the last day, at its place";
    EXPECT_EQ(page->table->contentOffset().y, first.origin.y) << "the rows shown stay where they were";
    EXPECT_EQ(shownMoments(*page), shown);
    EXPECT_NE(page->dateLabel->text().find("12 days"), std::string::npos) << page->dateLabel->text();
    EXPECT_EQ(api.requestCount(tripPath()), 1u);
}

// What needs the whole trip waits for it or reads it at once: a jump to a
// waypoint of the last day scrolls there when every day is in; a photo
// tapped while the rest is read opens the browser over every photo.
TEST_F(TripPageLoading, WhatNeedsTheWholeBigTripWaitsForItOrReadsItAtOnce) {
    serve(bigTrip());
    auto target = std::make_shared<OstraWaypoint>();
    target->remoteId = 235;
    auto page = OstraTripViewController::initWithDefaultView();
    page->setTripId(kTripId);
    page->setWaypointScrollTo(target);
    nav->pushViewController(page, false);
    ASSERT_TRUE(rltest::runUntil([&] { return page->isModelLoaded(); }));
    ASSERT_TRUE(page->isReadingDays());
    EXPECT_EQ(page->waypointScrollTo(), target) << "the jump waits for its day";
    ASSERT_TRUE(rltest::runUntil([&] { return !page->isReadingDays(); }));
    window->layoutIfNeeded();
    const auto& rows = page->rowsOfSection(12);
    const auto at = std::find_if(rows.begin(), rows.end(), [](const auto& item) {
        const auto* w = std::get_if<std::shared_ptr<OstraWaypoint>>(&item);
        return w && (*w)->remoteId == 235;
    });
    ASSERT_NE(at, rows.end());
    const auto rect = page->table->rectForRowAtIndexPath(ui::IndexPath::forRow(int(at - rows.begin()), 12));
    EXPECT_DOUBLE_EQ(page->table->contentOffset().y, rect.origin.y - 25);
    EXPECT_FALSE(page->waypointScrollTo());
    popTop();

    // A photo of the first day tapped before the rest is read.
    auto other = OstraTripViewController::initWithDefaultView();
    other->setTripId(kTripId);
    api.on("GET", tripPath(), Reply::json(bigTrip()));
    nav->pushViewController(other, false);
    ASSERT_TRUE(rltest::runUntil([&] { return other->isModelLoaded(); }));
    ASSERT_TRUE(other->isReadingDays());
    const auto row = ui::IndexPath::forRow(0, 1);
    other->table->setContentOffset({0, other->table->rectForRowAtIndexPath(row).origin.y});
    window->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<OstraWaypointCell>(other->table->cellForRowAtIndexPath(row));
    ASSERT_TRUE(cell && cell->waypoint() && cell->waypoint()->hasPhoto());
    ASSERT_TRUE(ui::sim::tap(cell->photo()));
    EXPECT_FALSE(other->isReadingDays()) << "the tap read the rest";
    ASSERT_TRUE(rltest::runUntil([&] { return other->presentedPhotoBrowser() != nullptr; }));
    EXPECT_EQ(other->photos().size(), 60u) << "every photo of the trip";
    auto browser = other->presentedPhotoBrowser();
    auto opened = std::dynamic_pointer_cast<RLPhoto>(browser->photoAtIndex(browser->currentPageIndex()));
    ASSERT_TRUE(opened && opened->waypoint);
    EXPECT_EQ(opened->waypoint->remoteId, 1u) << "at the tapped photo";
    EXPECT_EQ(other->table->numberOfSections(), 13);
}

TEST_F(TripPageLoading, LeavingCountsExitsForThePrompts) {
    serve(tripJson(threeDays()));
    std::vector<std::string> asked;
    auto& hub = OstraServicesHooks::shared();
    hub.askForSignUp = [&] { asked.push_back("sign up " + std::to_string(OstraTripViewController::exitCount())); };
    hub.askForSharingWithFriends = [&] {
        asked.push_back("share " + std::to_string(OstraTripViewController::exitCount()));
    };
    hub.askForRating = [&] { asked.push_back("rate " + std::to_string(OstraTripViewController::exitCount())); };
    for (int i = 0; i < 10; ++i) {
        auto page = open(false);
        ASSERT_TRUE(ui::sim::tap(page->tripbarBackButton));
        rltest::advance(1);  // the pop's transition
        rltest::drain();
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"sign up 2", "share 3", "share 6", "share 9", "rate 10"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
