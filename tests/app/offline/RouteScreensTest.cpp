// The route pages as view trees: the download bar's states, texts and
// taps, the summary page's rows (stored or loaded) and photo taps, and the
// map page's update button, markers and line, drawn to PNG.
#include <functional>

#include <gtest/gtest.h>

#include <cmath>

#include "app/model/OstraModel.h"
#include "app/offline/RLRouteActionBarView.h"
#include "app/offline/RLRouteMapViewController.h"
#include "app/offline/RLRouteSummaryViewController.h"
#include "app/offline/RouteScreens.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/RLUserTrackingView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Locale.h"
#include "platform/core/Settings.h"
#include "platform/geo/TileMapLayers.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/app/offline/RouteTestSupport.h"
#include "tests/app/shell/FakeScreens.h"

namespace {

using namespace routetest;
using fakescreens::FakeScreen;

// Fixture for the tests below. The inherited fixture supplies the route, the store, the local
// server and the navigation stack; this class adds the steps the tests share: pushing a screen
// until it is laid out, naming PNG files, and putting a whole finished route on disk.
class RouteScreensTest : public RouteScreenFixture {
protected:
    void SetUp() override {
        registerRouteScreensOnce();
        fakescreens::registerStandIn<FakeScreen<71>>("OstraTripViewController");
        fakescreens::registerStandIn<FakeScreen<72>>("RLDestinationPlaceViewController");
        fakescreens::registerStandIn<FakeScreen<73>>("RLDestinationPOIViewController");
        RouteScreenFixture::SetUp();
    }
    // Pushes without animation and settles the screen. Work is drained both before and after
    // layout, because layout can itself queue more work. A failed assertion in here leaves this
    // helper but not the calling test, which goes on to its next line.
    void push(const std::shared_ptr<ui::ViewController>& screen) {
        ASSERT_TRUE(nav->pushViewController(screen, false));
        rltest::drain();
        window->layoutIfNeeded();
        rltest::drain();
    }
    // PNGs go to the directory named by RL_ROUTE_PNG_DIR when it is set, so that they can be
    // looked at after the run; otherwise they land in the test's own home directory.
    std::string pngPath(const std::string& name) const {
        const char* dir = std::getenv("RL_ROUTE_PNG_DIR");
        return dir ? std::string(dir) + "/" + name : (home.root() / name).string();
    }
    // Needs a non-empty stack, since the top controller is dereferenced unchecked.
    std::string topClass() const { return nav->topViewController()->className(); }
    // A stored, finished route: entry, model, summary, points and map file.
    void storeRoute(RLRouteStatus status) {
        store().setDownloadDate(core::Date::now(), *route);
        EXPECT_TRUE(store().saveBasicInfoDictOfRoute(*route).ok());
        // The save call takes just the route and reads the summary from it, so the array has to
        // sit on the model first.
        route->summaryArray = routes.summary(served)["summary"];
        EXPECT_TRUE(store().saveSummaryArrayOfRoute(*route).ok());
        // Cleared again so that a page given this route has no summary in memory and must find the
        // stored one.
        route->summaryArray = nullptr;
        // Unlike the summary, the points stay on the model after saving. A test that wants other
        // points sets poiDict and saves again, which keeps the memory and the file in step.
        route->poiDict = routes.points(served);
        EXPECT_TRUE(store().savePOIDictOfRoute(*route).ok());
        ASSERT_TRUE(core::writeAtomically(*store().destMapPathOfRoute(*route), routes.map).ok());
        // The status passed in goes in last, once all the files are written. If the map file
        // cannot be written, the assertion above returns first and this status is not set.
        store().setDownloadStatus(status, *route);
    }
};

TEST_F(RouteScreensTest, TheBarShowsEachStatus) {
    // With 5234567 bytes the button title shows 5.23 (two decimals) and the ring's label shows
    // 5.2M (one decimal), so the two formats can be told apart.
    route->size = 5234567;
    auto bar = RLRouteActionBarView::create({0, 0, 320, RLRouteActionBarView::kHeight});
    // A nullopt title means the button carries no text, because the ring and its label take its
    // place. The label is compared just in the cases where the ring shows.
    struct Case {
        RLRouteStatus status;
        std::optional<std::string> title;
        bool ring;
        std::string label;
    };
    // None has to stay first: it is tested on a route the store has not been told about, and each
    // later case leaves its status in the store.
    const Case cases[] = {
        {RLRouteStatus::None, core::localizedFormat("DOWNLOAD_OFFLINE_MAP", 5.234567), false, ""},
        {RLRouteStatus::Downloading, std::nullopt, true, "1.5/5.2M"},
        {RLRouteStatus::Stopped, std::nullopt, true, "1.5/5.2M"},
        {RLRouteStatus::Finished, std::nullopt, true, core::localized("DOWNLOAD_FINISHED")},
        {RLRouteStatus::Settled, core::localized("VIEW_OFFLINE_MAP"), false, ""},
        {RLRouteStatus::Updating, core::localized("VIEW_OFFLINE_MAP"), false, ""},
        {RLRouteStatus::UpdateReady, core::localized("VIEW_OFFLINE_MAP"), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        // The sizes go in after the status and before setRoute, which is when the bar reads them:
        // 1500000 of 5234567 bytes becomes "1.5/5.2M".
        if (c.status != RLRouteStatus::None) {
            store().setDownloadStatus(c.status, *route);
            store().setReceivedTotalSize(1500000, *route);
        }
        bar->setRoute(route);
        EXPECT_EQ(bar->bgButton->titleForState(ui::ControlStateNormal), c.title);
        // Ring and label are shown or hidden as a pair; a case with one but not the other fails
        // here.
        EXPECT_EQ(bar->leftProgressView->isHidden(), !c.ring);
        EXPECT_EQ(bar->rightTitleLabel->isHidden(), !c.ring);
        if (c.ring) {
            EXPECT_EQ(bar->rightTitleLabel->text(), c.label);
        }
    }
    EXPECT_NE(core::localizedFormat("DOWNLOAD_OFFLINE_MAP", 5.234567).find("5.23"), std::string::npos);
    // The same label comes from a total of 5200000 as from 5234567, since the text keeps one
    // decimal.
    EXPECT_EQ(routeSizeText(1500000, 5200000), "1.5/5.2M");
}

TEST_F(RouteScreensTest, AFinishedDownloadOnTheBarSettlesHalfASecondLater) {
    store().setDownloadStatus(RLRouteStatus::Finished, *route);
    auto bar = RLRouteActionBarView::create({0, 0, 320, RLRouteActionBarView::kHeight});
    // Handing a Finished route to the bar is what starts the wait; nothing is tapped in this test.
    bar->setRoute(route);
    EXPECT_EQ(bar->leftProgressView->progress(), 1.0);
    // The two steps bracket the half second: at 0.4 s the status must still be Finished, and at
    // 0.4 + 0.2 = 0.6 s it must have become Settled, with the bar's title following by itself.
    rltest::advance(0.4);
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Finished);
    rltest::advance(0.2);
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Settled);
    EXPECT_EQ(bar->bgButton->titleForState(ui::ControlStateNormal), core::localized("VIEW_OFFLINE_MAP"));
}

TEST_F(RouteScreensTest, ARouteWithoutASizeShowsNoProgress) {
    // A total of zero would make the share 300000 / 0, so the bar has to show 0 rather than
    // divide.
    route->size = 0;
    store().setDownloadStatus(RLRouteStatus::Stopped, *route);
    store().setReceivedTotalSize(300000, *route);
    auto bar = RLRouteActionBarView::create({0, 0, 320, RLRouteActionBarView::kHeight});
    bar->setRoute(route);
    EXPECT_EQ(bar->leftProgressView->progress(), 0.0);
}

// Taps the bar on the summary page, checks what the tap stored at once, then lets the download run
// to its end.
TEST_F(RouteScreensTest, TappingANewRouteStoresItsEntryAndModelAndStartsAtTheCover) {
    auto page = RLRouteSummaryViewController::init();
    page->route = route;
    push(page);
    ASSERT_TRUE(ui::sim::tap(page->actionBarView->bgButton));
    EXPECT_NE(store().mutableDictOfRoute(*route), nullptr);
    EXPECT_TRUE(store().modelDictOfRoute(*route).is_object());
    ASSERT_TRUE(runDownload(route));
    // The page already holds the route's basic information, so the download skips that stage and
    // the info address is not asked.
    EXPECT_EQ(server.requestCount("/route_maps/42/info/"), 0u);
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Finished);
    // The bar heard the download as a receiver.
    EXPECT_EQ(page->actionBarView->rightTitleLabel->text(), core::localized("DOWNLOAD_FINISHED"));
    ASSERT_TRUE(app->renderScreenToPng(pngPath("route-summary-finished.png")).ok());
}

TEST_F(RouteScreensTest, TapsOnADownloadedRouteOpenTheMapPage) {
    // Each pass builds a fresh bar over the same route, whose status in the store is replaced by
    // the next one. These four statuses have in common that a map file has been downloaded.
    for (auto status : {RLRouteStatus::Finished, RLRouteStatus::Settled, RLRouteStatus::Updating,
                        RLRouteStatus::UpdateReady}) {
        SCOPED_TRACE(int(status));
        store().setDownloadStatus(status, *route);
        auto bar = RLRouteActionBarView::create({0, 0, 320, RLRouteActionBarView::kHeight});
        bar->setRoute(route);
        ASSERT_TRUE(ui::sim::tap(bar->bgButton));
        rltest::drain();
        EXPECT_EQ(topClass(), "RLRouteMapViewController");
        EXPECT_EQ(store().downloadStatusOfRoute(*route), status == RLRouteStatus::Finished ? status : status);
        // Back to the root screen, so that the next pass finds the map page on top just when its
        // own tap has opened it.
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
    EXPECT_EQ(server.requestCount(), 0u);  // opening the map neither pauses nor starts
}

// Opens the page twice from disk, in English and then in Chinese, and checks the row heights and
// the bar's place along the way.
TEST_F(RouteScreensTest, TheStoredSummaryShowsOfflineWithoutARequest) {
    storeRoute(RLRouteStatus::Settled);
    auto page = RLRouteSummaryViewController::init();
    page->route = route;
    page->offlineMode = true;
    push(page);
    EXPECT_EQ(server.requestCount("/route_maps/42/summary/"), 0u);
    ASSERT_EQ(page->tableView->numberOfRowsInSection(0), 3);
    // A row without a height of its own gives -1, which fails each of the comparisons below
    // instead of passing for a small height.
    auto height = [&](int row) {
        return page->heightForRowAtIndexPath(*page->tableView, ui::IndexPath::forRow(row, 0)).value_or(-1);
    };
    EXPECT_EQ(height(0), RLRouteSummaryViewController::kTitleRowHeight);
    // The text row's height depends on its words, so it gets a lower bound, while the title and
    // photo rows have fixed heights.
    EXPECT_GT(height(1), 10);
    EXPECT_EQ(height(2), RLRouteSummaryViewController::kPhotoRowHeight);
    // An item of a kind the page does not draw takes no room: its height is 0.
    EXPECT_EQ(RLRouteSummaryViewController::heightOfItem({{"model", "video"}}), 0);
    auto bar = page->actionBarView->frame();
    EXPECT_EQ(bar.height(), RLRouteActionBarView::kHeight);
    // The bar's lower edge meets the lower edge of the page.
    EXPECT_EQ(bar.maxY(), page->view()->bounds().height());
    EXPECT_EQ(page->actionBarView->bgButton->titleForState(ui::ControlStateNormal),
              core::localized("VIEW_OFFLINE_MAP"));
    ASSERT_TRUE(app->renderScreenToPng(pngPath("route-summary-offline-en.png")).ok());
    // A second page is built after the switch, because the first already holds its English texts.
    // The language is set back to English at the end so that later tests start from it.
    core::setPreferredLanguages({"zh-Hans"});
    auto zh = RLRouteSummaryViewController::init();
    zh->route = route;
    zh->offlineMode = true;
    push(zh);
    ASSERT_TRUE(app->renderScreenToPng(pngPath("route-summary-offline-zh.png")).ok());
    EXPECT_EQ(zh->actionBarView->bgButton->titleForState(ui::ControlStateNormal), "查看离线地图");
    core::setPreferredLanguages({"en"});
}

TEST_F(RouteScreensTest, LongSectionTitlesAndPhotoNamesShowWholeWithinTheMargins) {
    storeRoute(RLRouteStatus::Settled);
    // Set on the model after storeRoute, which stored three rows. The two rows expected below show
    // that the page takes the array in memory before the file.
    route->summaryArray = Json::array(
        {Json{{"model", "dividing"}, {"text", "Days 3 to 5: over the Brünig to the Bernese Oberland"}},
         Json{{"model", "image"},
              {"images", Json::array({Json{{"url", ""}, {"name", "Zürich HB on a June morning"}}})}}});
    auto page = RLRouteSummaryViewController::init();
    page->route = route;
    push(page);
    auto table = page->tableView;
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell);
        std::vector<std::shared_ptr<ui::Label>> labels;
        // A std::function, because a lambda kept in an auto variable cannot call itself by name.
        // It walks the cell's view tree and gathers the labels that have text.
        std::function<void(const std::shared_ptr<ui::View>&)> collect = [&](const std::shared_ptr<ui::View>& v) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v); label && !label->text().empty())
                labels.push_back(label);
            for (const auto& sub : v->subviews()) collect(sub);
        };
        collect(cell);
        // Without this the loop below would pass on a cell that shows no text at all.
        ASSERT_FALSE(labels.empty());
        for (const auto& label : labels) {
            SCOPED_TRACE(label->text());
            const ui::Rect frame = label->convertRectToView(label->bounds(), cell);
            // The text is measured at the width the label really has. If it then needs more height
            // than the frame offers, its last lines are cut.
            const ui::Size needed = label->sizeThatFits({frame.width(), 0});
            EXPECT_LE(needed.width, frame.width()) << "cut at its end";
            EXPECT_LE(needed.height, frame.height()) << "cut below";
            // Label frames are in the cell's coordinates, so 10 is the least left margin, and the
            // bottom edge is held against the cell's own height.
            EXPECT_GE(frame.minX(), 10);
            EXPECT_LE(frame.maxY(), cell->bounds().height());
        }
    }
}

// Loads the summary from the server for two routes, 43 unknown to the store and 42 with an entry
// there, and checks that viewing a route online leaves no files or entry behind for 43.
TEST_F(RouteScreensTest, AnOnlineSummaryIsWrittenOnlyForARouteInTheStore) {
    ServedRoute other;
    other.id = "43";
    routes.serve(other);
    struct Case {
        const char* what;
        std::shared_ptr<OstraPlaceRoute> route;
        bool stored;
    };
    const Case cases[] = {{"not downloaded", routes.route(other), false}, {"downloaded", route, true}};
    store().setDownloadStatus(RLRouteStatus::Settled, *route);
    // An empty array is written beforehand, so three rows in the file afterwards can only have
    // come from the server's answer.
    ASSERT_TRUE(core::writeAtomically(*store().summaryPathOfRoute(*route), std::string("[]")).ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = RLRouteSummaryViewController::init();
        page->route = c.route;
        push(page);
        ASSERT_TRUE(rltest::runUntil([&] { return page->tableView->numberOfRowsInSection(0) == 3; }));
        auto id = *c.route->mapId();
        auto file = home.documents() / "Offline/Routes" / id / (id + ".summary");
        // For route 43 there is no file: the read falls back to an empty text, which does not
        // parse, and that counts as not stored. The ok() test below must come before value().
        auto stored = core::parseJson(core::readText(file).value_or(""));
        EXPECT_EQ(stored.ok() && stored.value().size() == 3, c.stored);
        EXPECT_EQ(store().mutableDictOfRoute(*c.route) != nullptr, c.stored);
    }
}

// Three kinds of bad answer: an array where an object is due, an object without a summary, and an
// error status. Each must set loadFailed and leave the page with no rows.
TEST_F(RouteScreensTest, BadSummaryAnswersLeaveAnEmptyTable) {
    for (auto reply : {Reply::json(nlohmann::json::array()), Reply::json({{"items", 1}}), Reply::withStatus(404, "{}")}) {
        server.on("GET", "/route_maps/42/summary/", reply);
        // A new model for each pass, so that nothing an earlier page put on the route is carried
        // over.
        route = routes.route(served);
        auto page = RLRouteSummaryViewController::init();
        page->route = route;
        push(page);
        ASSERT_TRUE(rltest::runUntil([&] { return page->loadFailed; }));
        EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 0);
        EXPECT_FALSE(page->isModelLoaded());
    }
}

// Photo dictionaries are handed straight to toPhotoDetailPage, so no row needs to exist. Of the
// content types tried, 1 opens nothing, 3 opens the place and 2 opens the trip.
TEST_F(RouteScreensTest, PhotoTapsOpenThePlaceOrTheTripOrNothing) {
    auto page = RLRouteSummaryViewController::init();
    page->route = route;
    route->summaryArray = nlohmann::json::array();
    push(page);
    // Time is advanced as for a real push, so that a screen opened by mistake would have arrived
    // by the check.
    page->toPhotoDetailPage({{"content_type", 1}, {"url", "x"}});
    rltest::advance(1);
    rltest::drain();
    EXPECT_EQ(topClass(), "RLRouteSummaryViewController");

    page->toPhotoDetailPage({{"content_type", 3}, {"place", {{"type", 5}, {"id", 77}, {"name", "Gate"}}}});
    rltest::advance(1);  // the animated push ends
    rltest::drain();
    auto place = std::dynamic_pointer_cast<fakescreens::FakeScreenBase>(nav->topViewController());
    ASSERT_TRUE(place);
    ASSERT_TRUE(place->object<OstraPlace>("place"));
    EXPECT_EQ(place->object<OstraPlace>("place")->name, "Gate");
    // The place screen has to be gone before the next photo, as the trip is expected on top of the
    // summary page.
    nav->popViewControllerAnimated(false);
    rltest::advance(1);
    rltest::drain();
    ASSERT_EQ(topClass(), "RLRouteSummaryViewController");

    // The trip id is 2^33 + 8, so a path that squeezed it into 32 bits would deliver 8 and fail
    // the check. The waypoint arrives as an object carrying id 31, not as a bare number.
    page->toPhotoDetailPage({{"content_type", 2}, {"trip_id", 8589934600ull}, {"waypoint_id", 31}});
    rltest::advance(1);
    rltest::drain();
    auto trip = std::dynamic_pointer_cast<fakescreens::FakeScreenBase>(nav->topViewController());
    ASSERT_TRUE(trip);
    EXPECT_EQ(trip->number<uint64_t>("tripId"), 8589934600ull);
    ASSERT_TRUE(trip->object<OstraWaypoint>("waypointScrollTo"));
    EXPECT_EQ(trip->object<OstraWaypoint>("waypointScrollTo")->remoteId, 31u);
}

TEST_F(RouteScreensTest, TheMapPageDrawsTheRouteFileWithItsLineAndMarkers) {
    storeRoute(RLRouteStatus::Settled);
    auto page = RLRouteMapViewController::init();
    page->setRoute(route);
    push(page);
    ASSERT_TRUE(page->mapView);
    // One source is the world map and the other is the route's own file.
    EXPECT_EQ(page->mapView->tileSources().size(), 2u);
    auto annotations = page->mapView->annotations();
    int lines = 0, points = 0;
    for (const auto& a : annotations) {
        auto tile = std::dynamic_pointer_cast<geo::TileAnnotation>(a);
        if (!tile) continue;
        // Adds a bool, so each matching annotation counts one. The tag is what tells the line from
        // the points; both are tile annotations.
        lines += tile->annotationType == RLRouteMapViewController::kLineTag;
        points += tile->annotationType == RLRouteMapViewController::kPointTag;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(points, served.pointImages);  // the end point has no place
    // The line is expected first among the annotations, ahead of the points; any other order gives
    // no LineShape here.
    auto line = page->mapViewLayerForAnnotation(*page->mapView, annotations.front());
    auto shape = std::dynamic_pointer_cast<geo::LineShape>(line);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->lineWidth, 5);
    EXPECT_TRUE(page->updateBgButton->isHidden());
    ASSERT_TRUE(app->renderScreenToPng(pngPath("route-map-en.png")).ok());

    // Each set-up replaces the route's tiles.
    ASSERT_TRUE(ui::sim::tap(page->resetButton));
    // Called directly, as at the end of an update. After the set-up by Reset and this one there
    // must still be two sources, not more with each round.
    page->routeMapUpdateFinished();
    EXPECT_EQ(page->mapView->tileSources().size(), 2u);
}

// A finger on a point's marker opens its callout: the card of the place
// (cover, name, text) on the popover picture whose anchor sits under the
// arrow at the marker; a tap on the card opens the place's page, read offline.
TEST_F(RouteScreensTest, AMarkersCalloutShowsThePlaceAndATapOnItOpensItsPage) {
    storeRoute(RLRouteStatus::Settled);
    const std::string text =
        "Green tea by the water, in a wooden house on stilts. Sit upstairs for the view of the lake and the hills.";
    // A single isolated place and no line, so the page has exactly one marker to find. The empty
    // line is spelled as an array because an empty brace list would not give one.
    route->poiDict = nlohmann::json{
        {"line", nlohmann::json::array()},
        {"isolated",
         {{120.2, 30.25, 120.2, 30.25, "", nullptr,
           {{"type", 5}, {"id", 950}, {"name", "Tea house"}, {"category", 5}, {"description", text}}}}}};
    // Overwrites the points storeRoute saved, so the file and the model agree whichever the page
    // reads.
    ASSERT_TRUE(store().savePOIDictOfRoute(*route).ok());
    auto page = RLRouteMapViewController::init();
    page->setRoute(route);
    push(page);
    ASSERT_TRUE(page->mapView);
    auto map = page->mapView;
    // The page opens on its point, low enough for the tall card above it.
    map->layoutIfNeeded();
    std::shared_ptr<geo::Annotation> marker;
    for (const auto& a : map->annotations())
        if (auto tile = std::dynamic_pointer_cast<geo::TileAnnotation>(a);
            tile && tile->annotationType == RLRouteMapViewController::kPointTag)
            marker = a;
    ASSERT_TRUE(marker);
    auto layer = map->layerForAnnotation(marker);
    ASSERT_TRUE(layer && layer->canShowCallout);

    // The layer's frame is in the map's coordinates, which is what the tap on the map expects.
    ASSERT_TRUE(ui::sim::tap(map, layer->frame().center()));
    rltest::drain();
    window->layoutIfNeeded();
    EXPECT_EQ(map->selectedAnnotation(), marker);
    auto callout = map->calloutView();
    ASSERT_TRUE(callout);
    auto card = std::dynamic_pointer_cast<RLCalloutContentView>(callout->contentView());
    ASSERT_TRUE(card) << "the page's card, not the plain title";
    auto background = std::dynamic_pointer_cast<RLCalloutBackgroundView>(callout->backgroundView());
    ASSERT_TRUE(background) << "the page's popover picture";

    // The card: 208 x 230, the cover above the name, the separator and up to four lines of text.
    EXPECT_EQ(card->frame(), ui::Rect(9.5, 0, 208, 230));
    EXPECT_EQ(card->coverView->frame(), ui::Rect(0, 0, 208, 128));
    EXPECT_TRUE(card->coverView->image()) << "the placeholder until the cover loads";
    EXPECT_EQ(card->nameLabel->text(), "Tea house");
    // The name starts 9 below the cover: 128 + 9 = 137.
    EXPECT_DOUBLE_EQ(card->nameLabel->frame().y(), 137);
    // Measured with practically unlimited room, the label gives the width of the whole name on one
    // line; the frame must be at least that wide.
    EXPECT_GE(card->nameLabel->frame().width(), card->nameLabel->sizeThatFits({1e6, 1e6}).width) << "the name is cut";
    EXPECT_EQ(card->descriptionLabel->text(), text);
    EXPECT_EQ(card->descriptionLabel->numberOfLines, 4);
    EXPECT_LE(card->descriptionLabel->frame().maxY(), card->bounds().height());

    // The popover picture fills the callout; its anchor hangs under the arrow, which points at the marker.
    EXPECT_EQ(background->frame(), callout->bounds());
    ASSERT_TRUE(background->backgroundImageView->image());
    EXPECT_EQ(background->backgroundImageView->frame(), background->bounds());
    ASSERT_TRUE(background->bottomAnchorView->image());
    // The card ends at 230, so the anchor picture begins 12 below it.
    EXPECT_DOUBLE_EQ(background->bottomAnchorView->frame().y(), 242);
    // The anchor is centred on the arrow's position rounded to a whole point, hence the comparison
    // with the rounded value.
    EXPECT_DOUBLE_EQ(background->bottomAnchorView->frame().midX(), std::round(background->arrowPoint().x));
    // The picture fills the callout, so adding the callout's origin carries the arrow's point into
    // the map's coordinates, where the marker's anchor is given.
    const gfx::Point tip = {callout->frame().x() + background->arrowPoint().x,
                            callout->frame().y() + background->arrowPoint().y};
    EXPECT_NEAR(tip.x, layer->calloutAnchor().x, 0.5);
    EXPECT_NEAR(tip.y, layer->calloutAnchor().y, 0.5);
    const ui::Rect shown = card->convertRectToView(card->bounds(), nullptr);
    // A rectangle equals its intersection with another exactly when it lies wholly inside it.
    EXPECT_EQ(shown.intersection(window->bounds()), shown) << "the card lies on the screen";
    ASSERT_TRUE(app->renderScreenToPng(pngPath("route-map-callout.png")).ok());

    // A finger on the card: the callout closes and the place's page opens, offline.
    ASSERT_TRUE(ui::sim::isHittable(card));
    ASSERT_TRUE(ui::sim::tap(card));
    rltest::advance(1);  // the animated push ends
    rltest::drain();
    EXPECT_FALSE(map->selectedAnnotation());
    EXPECT_FALSE(map->calloutView());
    EXPECT_TRUE(card->delegate.expired()) << "the hidden card tells nobody";
    auto placePage = std::dynamic_pointer_cast<fakescreens::FakeScreenBase>(nav->topViewController());
    ASSERT_TRUE(placePage);
    // The callout hands the place over under the key "poi", whereas a photo tap uses "place". The
    // offline flag checked below is what makes the place's page read from disk.
    auto place = placePage->object<OstraPlace>("poi");
    ASSERT_TRUE(place);
    EXPECT_EQ(place->name, "Tea house");
    EXPECT_TRUE(place->offlineViewMode);
}

// Routes as the stand-in has them: one place alone, two places at one end
// of a line, a long route with pins at both ends.
struct FramedRoute {
    const char* name;
    nlohmann::json points;
    // Markers expected on the map: one for each row with a place, on the line or isolated. The
    // long route has three places on its line and two isolated ones, which makes 5.
    int pins;
};

nlohmann::json routePlace(int id, const std::string& name, int category) {
    return {{"type", 5}, {"id", id}, {"name", name}, {"category", category}, {"description", "On the way."}};
}

// A row as the points file has it: longitude comes before latitude although the parameters run the
// other way round, and the place is a seventh element, left out when the point has none.
nlohmann::json pointRow(double lat, double lng, const nlohmann::json& place = nullptr) {
    nlohmann::json row{lng, lat, lng, lat, "", nullptr};
    if (!place.is_null()) row.push_back(place);
    return row;
}

// The three shapes strain the framing differently: a single point has no extent to fit, two places
// about 250 metres apart crowd one end of a line, and the long route spreads its pins from end to
// end.
std::vector<FramedRoute> framedRoutes() {
    return {
        {"one place", {{"line", nlohmann::json::array()}, {"isolated", {pointRow(47.3697, 8.5436, routePlace(1, "Zeughauskeller", 5))}}}, 1},
        {"two places at one end",
         {{"line",
           {pointRow(47.051, 8.31, routePlace(2, "Luzern", 11)), pointRow(47.033, 8.43), pointRow(47.009, 8.434),
            pointRow(46.999, 8.608), pointRow(46.9, 8.623)}},
          {"isolated", {pointRow(47.049, 8.312, routePlace(3, "Hotel Central", 10))}}},
         2},
        {"long route",
         {{"line",
           {pointRow(47.3779, 8.5403, routePlace(4, "Zürich HB", 11)), pointRow(47.0502, 8.3093),
            pointRow(46.6863, 7.8632, routePlace(5, "Interlaken", 10)), pointRow(46.948, 7.4474),
            pointRow(46.5197, 6.6323), pointRow(46.2074, 6.1556, routePlace(6, "Jet d'Eau", 11))}},
          {"isolated", {pointRow(47.0504, 8.3059, routePlace(7, "Kapellbrücke", 11)), pointRow(46.948, 7.4474, routePlace(8, "Zytglogge", 11))}}},
         5},
    };
}

// On opening and after Reset (the finger having moved the map away), the
// whole line and every pin lie inside the map, clear of the bar above it
// and of the page's buttons.
TEST_F(RouteScreensTest, EachRouteOpensAndResetsWithItsLineAndPinsWholeInTheVisibleMap) {
    for (const auto& c : framedRoutes()) {
        SCOPED_TRACE(c.name);
        // UpdateReady makes the update button visible, which adds one more thing that the line and
        // the pins must keep clear of.
        storeRoute(RLRouteStatus::UpdateReady);
        route->poiDict = c.points;
        ASSERT_TRUE(store().savePOIDictOfRoute(*route).ok());
        auto page = RLRouteMapViewController::init();
        page->setRoute(route);
        push(page);
        ASSERT_TRUE(page->mapView);
        auto map = page->mapView;
        // Everything is compared in window coordinates, since the bar, the buttons and the map
        // have different parents.
        auto inWindow = [](const std::shared_ptr<ui::View>& v) { return v->convertRectToView(v->bounds(), nullptr); };
        // Lays out first, so that layers and frames are current. A failed assertion inside leaves
        // this check but not the test.
        auto framed = [&](const std::string& when) {
            window->layoutIfNeeded();
            map->layoutIfNeeded();
            const ui::Rect mapRect = inWindow(map);
            std::vector<std::pair<std::string, ui::Rect>> over{{"the bar", inWindow(nav->navigationBar())},
                                                               {"Reset", inWindow(page->resetButton)},
                                                               {"tracking", inWindow(page->trackingView)}};
            // A hidden button covers nothing, so it joins the list only when shown.
            if (!page->updateBgButton->isHidden()) over.emplace_back("update", inWindow(page->updateBgButton));
            auto clear = [&](const ui::Rect& r, const std::string& what) {
                // A negative inset widens the map's rectangle by a millionth of a point, so that
                // rounding alone does not count as cut.
                const ui::Rect in = mapRect.insetBy(-1e-6, -1e-6);
                EXPECT_TRUE(r.minX() >= in.minX() && r.maxX() <= in.maxX() && r.minY() >= in.minY() && r.maxY() <= in.maxY())
                    << when << ": " << what << " is cut by the map's edge at " << r.x() << "," << r.y();
                for (const auto& [name, o] : over) EXPECT_FALSE(r.intersects(o)) << when << ": " << what << " under " << name;
            };
            int pins = 0;
            // The annotations include the line, so they are filtered by tag. A pin whose layer has
            // no superlayer is not on screen and fails at once.
            for (const auto& a : map->annotations()) {
                auto tile = std::dynamic_pointer_cast<geo::TileAnnotation>(a);
                if (!tile || tile->annotationType != RLRouteMapViewController::kPointTag) continue;
                auto layer = map->layerForAnnotation(a);
                ASSERT_TRUE(layer && layer->superlayer()) << when << ": " << tile->title() << " not drawn";
                ++pins;
                // The pin's frame is relative to the map, so it is shifted by the map's origin
                // before it is compared with the bar and the buttons.
                clear(layer->frame().offsetBy(mapRect.x(), mapRect.y()), "pin " + tile->title());
            }
            EXPECT_EQ(pins, c.pins) << when;
            for (const auto& row : c.points["line"]) {
                // The row holds longitude at 0 and latitude at 1, and the map wants latitude
                // first. The line is checked at its points, each as a 5 by 5 square, to match the
                // drawn width of 5.
                const gfx::Point p = map->coordinateToPixel({row[1].get<double>(), row[0].get<double>()});
                clear({mapRect.x() + p.x - 2.5, mapRect.y() + p.y - 2.5, 5, 5}, "the line");
            }
        };
        framed("on opening");
        // Moves and enlarges the map first, so that Reset has something to undo; otherwise the
        // second check would just repeat the first.
        ASSERT_TRUE(ui::sim::pan(map, {160, 300}, {20, 120}));
        ASSERT_TRUE(ui::sim::pinch(map, 4.0));
        rltest::drain();
        ASSERT_TRUE(ui::sim::tap(page->resetButton));
        framed("after Reset");
        nav->popViewControllerAnimated(false);
        rltest::advance(1);  // the stack takes the next push once this move is over
        rltest::drain();
    }
}

// A pin's card opens whole inside the map wherever the pin lies, the map
// moving to bring it in; nothing of the page lies over it, and the buttons
// are back once it closes.
TEST_F(RouteScreensTest, APinsCardOpensWholeOnScreenWithNothingOverIt) {
    // The last of the framed routes, the long one with five pins at its ends and between them, so
    // that cards open near different edges of the map.
    const auto longRoute = framedRoutes().back();
    storeRoute(RLRouteStatus::UpdateReady);
    route->poiDict = longRoute.points;
    ASSERT_TRUE(store().savePOIDictOfRoute(*route).ok());
    auto page = RLRouteMapViewController::init();
    page->setRoute(route);
    push(page);
    ASSERT_TRUE(page->mapView);
    auto map = page->mapView;
    auto inWindow = [](const std::shared_ptr<ui::View>& v) { return v->convertRectToView(v->bounds(), nullptr); };
    // Reset makes the annotations anew: the pins are looked up after it.
    auto pinsNow = [&] {
        std::vector<geo::AnnotationPtr> pins;
        for (const auto& a : map->annotations())
            if (auto tile = std::dynamic_pointer_cast<geo::TileAnnotation>(a);
                tile && tile->annotationType == RLRouteMapViewController::kPointTag)
                pins.push_back(a);
        return pins;
    };
    ASSERT_EQ(pinsNow().size(), 5u);
    const std::vector<std::shared_ptr<ui::View>> buttons{page->resetButton, page->trackingView, page->updateBgButton};
    // One pass for each pin. Reset comes first, so that every card opens from the same framing and
    // not from where the previous card moved the map.
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(ui::sim::tap(page->resetButton));
        window->layoutIfNeeded();
        // Looked up by position, because the annotations from before the Reset are no longer those
        // on the map.
        const auto pin = pinsNow().at(i);
        SCOPED_TRACE(pin->title());
        auto layer = map->layerForAnnotation(pin);
        ASSERT_TRUE(layer);
        ASSERT_TRUE(ui::sim::tap(map, layer->frame().center()));
        rltest::drain();
        window->layoutIfNeeded();
        ASSERT_EQ(map->selectedAnnotation(), pin);
        ASSERT_TRUE(map->calloutView());
        auto card = std::dynamic_pointer_cast<RLCalloutContentView>(map->calloutView()->contentView());
        ASSERT_TRUE(card);
        const ui::Rect shown = inWindow(card);
        EXPECT_EQ(shown.intersection(inWindow(map)), shown) << "the card is cut by the map's edge";
        EXPECT_FALSE(shown.intersects(inWindow(nav->navigationBar()))) << "the card runs under the bar";
        // A button may either be hidden while the card is open or lie clear of it; both are
        // accepted.
        for (const auto& b : buttons)
            EXPECT_TRUE(b->isHidden() || !inWindow(b).intersects(shown)) << b->accessibilityLabel << " lies over the card";
        EXPECT_TRUE(ui::sim::isHittable(card, card->bounds().center())) << "the card takes a finger";
        // A tap on the bare map closes the card; the buttons are back.
        ASSERT_TRUE(ui::sim::tap(map, gfx::Point{3, map->bounds().height() - 3}));
        rltest::drain();
        EXPECT_FALSE(map->calloutView());
        EXPECT_FALSE(page->resetButton->isHidden());
        EXPECT_FALSE(page->trackingView->isHidden());
        EXPECT_FALSE(page->updateBgButton->isHidden()) << "status 6 shows the update button";
    }
}

// First the page without a map file, then the same page once the file has arrived. Reset serves as
// the way to build the map late.
TEST_F(RouteScreensTest, TheMapPageWithoutItsFileShowsOnlyTheButtonsAndANamelessPlaceGetsASpace) {
    store().setDownloadStatus(RLRouteStatus::UpdateReady, *route);
    // The place has no name, and its annotation is expected to carry a single space as title
    // rather than an empty text.
    route->poiDict = nlohmann::json::parse(R"({"line": [], "isolated": [[1, 2, 1, 2, "", 0, {"type": 5, "id": 3, "category": 5}]]})");
    EXPECT_TRUE(store().savePOIDictOfRoute(*route).ok());
    auto page = RLRouteMapViewController::init();
    page->setRoute(route);
    push(page);
    EXPECT_FALSE(page->mapView);
    EXPECT_FALSE(page->trackingView);
    EXPECT_FALSE(page->updateBgButton->isHidden());
    EXPECT_FALSE(page->resetButton->isHidden());
    ASSERT_TRUE(core::writeAtomically(*store().destMapPathOfRoute(*route), routes.map).ok());
    // With the file now in place, Reset creates the map view that opening the page could not.
    ASSERT_TRUE(ui::sim::tap(page->resetButton));
    ASSERT_TRUE(page->mapView);
    auto annotations = page->mapView->annotations();
    ASSERT_FALSE(annotations.empty());
    // The route has no line, so the first annotation is the point.
    EXPECT_EQ(annotations.front()->title(), " ");
}

TEST_F(RouteScreensTest, TheUpdateButtonFollowsTheStatusAndStartsAtTheLowestMaskBit) {
    storeRoute(RLRouteStatus::Updating);
    auto page = RLRouteMapViewController::init();
    page->setRoute(route);
    push(page);
    EXPECT_FALSE(page->updateBgButton->isHidden());
    EXPECT_TRUE(page->updateBgButton->isEnabled());

    // Finished is a passing state: the button is still shown but takes no taps, and 0.6 s later
    // the status has become Settled and the button is gone.
    store().setDownloadStatus(RLRouteStatus::Finished, *route);
    page->updateStatus();
    EXPECT_FALSE(page->updateBgButton->isEnabled());
    rltest::advance(0.6);
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Settled);
    EXPECT_TRUE(page->updateBgButton->isHidden());

    store().setDownloadStatus(RLRouteStatus::UpdateReady, *route);
    // Two parts are marked for update. The tap has to begin at the map file, the first of them, as
    // the entry type checked below shows.
    store().setUpdateMask(RLRouteParts::kMapFile | RLRouteParts::kPoints, *route);
    page->updateStatus();
    // A request that stays open holds the download in mid-course, so the Updating status can be
    // seen and the second tap has something to stop.
    server.on("GET", "/maps/42.mbtiles", Reply::neverAnswers());
    ASSERT_TRUE(ui::sim::tap(page->updateBgButton));
    EXPECT_EQ(store().currentDownloadEntryTypeOfRoute(*route), int(RLRouteStage::MapFile));
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Updating);
    // The same button stops a running update: the status goes back to UpdateReady, not to Stopped.
    ASSERT_TRUE(ui::sim::tap(page->updateBgButton));
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::UpdateReady);
}

// A route file with tiles of its own around the route at zooms 7 to 15,
// as the stand-in's route maps have them: the page opens on the route and
// a finger's pinch goes down the zooms, each drawn from the route's own
// tiles rather than an enlarged coarser one or the world map alone.
TEST_F(RouteScreensTest, APinchIntoTheRouteDrawsItsOwnTilesAtEveryZoom) {
    storeRoute(RLRouteStatus::Settled);
    std::vector<rltest::FixtureTile> tiles;
    const auto green = rltest::solidTilePng(0.2, 0.6, 0.3);
    for (int z = 7; z <= 15; ++z) {
        // A zoom level has 2^z tiles along each side, 128 at zoom 7.
        const double n = double(1 << z);
        // Longitude to tile column: at zoom 7, (120.1 + 180) / 360 * 128 = 106.7, so column 106.
        auto column = [n](double lng) { return int(std::floor((lng + 180) / 360 * n)); };
        // Latitude to tile row in the Web Mercator projection, counted from the north: at zoom 7,
        // 30.3 degrees gives 52.7, so row 52.
        auto row = [n](double lat) {
            const double r = lat * M_PI / 180;
            return int(std::floor((1 - std::log(std::tan(r) + 1 / std::cos(r)) / M_PI) / 2 * n));
        };
        // Extra columns and rows surround the route, so that the screen is covered beyond its
        // edges too. At zoom 7 these are columns 103 to 109. Rows grow southwards, which is why
        // the loop starts from the northern latitude, 30.3.
        for (int x = column(120.1) - 3; x <= column(120.3) + 3; ++x)
            for (int y = row(30.3) - 4; y <= row(30.2) + 4; ++y) tiles.push_back({z, x, y, green});
    }
    const auto file = home.root() / "route.mbtiles";
    rltest::writeMBTiles(file, tiles, {{"name", "route"}, {"format", "png"}, {"minzoom", "7"}, {"maxzoom", "15"}});
    // The file is built aside and then moved over the map file that storeRoute wrote.
    ASSERT_TRUE(core::moveItem(file, *store().destMapPathOfRoute(*route)).ok());

    auto page = RLRouteMapViewController::init();
    page->setRoute(route);
    push(page);
    ASSERT_TRUE(page->mapView);
    ASSERT_EQ(page->mapView->tileSources().size(), 2u);
    // Rendering comes first, since it is the drawing that fills the list of drawn tiles. The list
    // has one entry for each source, and the second is the route's. If the count is wrong, an
    // empty result keeps the index in range.
    auto routeTilesDrawn = [&](const std::string& shot) {
        EXPECT_TRUE(app->renderScreenToPng(pngPath(shot)).ok());
        const auto& drawn = page->mapView->drawnTiles();
        EXPECT_EQ(drawn.size(), 2u);
        if (drawn.size() != 2u) return std::vector<geo::DrawnTile>{};
        EXPECT_FALSE(drawn[1].empty()) << "no tile of the route at zoom " << page->mapView->zoom();
        return drawn[1];
    };
    EXPECT_GE(page->mapView->zoom(), 7) << "the page opens on the route";
    const auto centre = page->mapView->centerCoordinate();
    EXPECT_NEAR(centre.latitude, 30.25, 0.05);
    EXPECT_NEAR(centre.longitude, 120.2, 0.05);
    int deepest = 0;
    // Stops once a tile of zoom 15 has been drawn. The limit of 12 pinches ends the loop even if
    // the map stops zooming in, and the check after it then fails.
    for (int pinch = 0; pinch < 12 && deepest < 15; ++pinch) {
        for (const auto& tile : routeTilesDrawn("route-map-zoom-" + std::to_string(pinch) + ".png")) {
            // The two zooms differ when a coarser tile has been stretched to fill in for a missing
            // one.
            EXPECT_EQ(tile.fromZoom, tile.zoom) << "an enlarged tile at zoom " << tile.zoom;
            EXPECT_GE(tile.zoom, 7);
            EXPECT_LE(tile.zoom, 15);
            deepest = std::max(deepest, tile.zoom);
        }
        const double before = page->mapView->zoom();
        EXPECT_TRUE(ui::sim::pinch(page->mapView, 2.0));
        rltest::drain();
        EXPECT_GT(page->mapView->zoom(), before);
    }
    EXPECT_EQ(deepest, 15);
}

TEST_F(RouteScreensTest, TheZoomLeavesAMapWhoseRouteHoldsTheUser) {
    storeRoute(RLRouteStatus::Settled);
    auto page = RLRouteMapViewController::init();
    page->setRoute(route);
    push(page);
    ASSERT_TRUE(page->mapView);
    auto locations = page->allPOILocations();
    ASSERT_EQ(locations.size(), 3u);
    // The map is framed on a box chosen here, so the comparison below is with this zoom and not
    // with the one the page opened at.
    page->mapView->zoomWithBounds({30.2, 120.1}, {30.3, 120.3}, false);
    double zoom = page->mapView->zoom();
    page->zoomToFitMapAnnotationsAndUserLocation();  // no user location: nothing
    EXPECT_EQ(page->mapView->zoom(), zoom);
}

// Both pages are made by class name from nothing but a map id. The summary page comes first, while
// the store knows nothing of route 42.
TEST_F(RouteScreensTest, TheRunnerOpensBothPagesByIdAndTheSummaryAsksTheServerForAnUnknownRoute) {
    auto summary = shell::makeScreen("RLRouteSummaryViewController", {{"mapId", ui::Value(uint64_t(42))}});
    ASSERT_TRUE(summary);
    push(summary);
    auto page = std::dynamic_pointer_cast<RLRouteSummaryViewController>(summary);
    ASSERT_TRUE(rltest::runUntil([&] { return page->tableView->numberOfRowsInSection(0) == 3; }));
    // With an id alone the page has to fetch the basic information, exactly once; the name below
    // comes from that answer.
    EXPECT_EQ(server.requestCount("/route_maps/42/info/"), 1u);
    EXPECT_EQ(page->route->name, "Lakes and Hills");

    // Stored only now, so that the summary page above could not find it. The map page then needs
    // the stored entry and the map file to build its map from the id.
    storeRoute(RLRouteStatus::Settled);
    auto map = shell::makeScreen("RLRouteMapViewController", {{"mapId", ui::Value(uint64_t(42))}});
    ASSERT_TRUE(map);
    push(map);
    EXPECT_TRUE(std::dynamic_pointer_cast<RLRouteMapViewController>(map)->mapView);
}

}  // namespace
