// The route list of a place and its rows: pages and the load-more footer,
// the status badge of every download status, its taps (pause, resume, an
// update from the stage of its mask), a reused row's receiver, and the
// list opened by name and drawn to PNG.
#include <cmath>
#include <iterator>

#include <gtest/gtest.h>

#include "app/category/UIView+Rotation.h"
#include "app/model/OstraModel.h"
#include "app/model/RLPlaceSubitem.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/offline/RLRouteCell.h"
#include "app/offline/RLRouteListViewController.h"
#include "app/offline/RLRouteSummaryViewController.h"
#include "app/offline/RouteScreens.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Locale.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Window.h"
#include "tests/app/offline/RouteTestSupport.h"

namespace {

using namespace routetest;

// A test first scripts the server with serveRouteList, then calls openList, which waits for the
// first page and so needs the answer to be in place. Rows are read through rowAt after that.
class RouteListTest : public RouteScreenFixture {
protected:
    // Pages of routes of place 1/CH: `total` routes, ten a page, the
    // cursor as `lastCursor` says after the last page.
    void serveRouteList(int total, const nlohmann::json& lastCursor) {
        server.on("GET", "/destination/place/1/CH/route_maps/", [this, total, lastCursor](const rltest::RecordedRequest& r) {
            // A request without "start" counts as the first page.
            const int start = std::stoi(r.queryValue("start").value_or("0"));
            nlohmann::json items = nlohmann::json::array();
            // With a total of 12, start 0 gives routes 0 to 9 and next_start 10. Start 10 gives
            // routes 10 and 11, and as 20 is not below 12, that answer carries the last cursor.
            for (int i = start; i < std::min(total, start + 10); ++i) {
                ServedRoute one;
                one.id = std::to_string(100 + i);
                auto dict = routes.routeDict(one);
                // The rows are sent without a type, so the list itself has to make routes of them.
                dict.erase("type");
                dict["name"] = "Route " + std::to_string(i);
                // Row 1 alone has an empty subtitle, which the row test expects to be replaced by
                // a "No subtitle" text.
                if (i == 1) dict["subtitle"] = "";
                items.push_back(dict);
            }
            nlohmann::json answer = {{"items", items}};
            if (start + 10 < total) answer["next_start"] = start + 10;
            else if (!lastCursor.is_discarded()) answer["next_start"] = lastCursor;
            return Reply::json(answer);
        });
    }

    // Opens the list by class name with its parameters, pushes it and runs the loop until the
    // first page is in. Returns null after recording a failure if no such screen could be made, so
    // callers assert on the result before using it.
    std::shared_ptr<RLRouteListViewController> openList() {
        // Type 1 and name CH are what the list builds its request path from, and they must match
        // the path served above.
        auto screen = std::dynamic_pointer_cast<RLRouteListViewController>(shell::makeScreen(
            RLRouteListViewController::kClassName, {{"placeType", uint64_t(1)}, {"placeName", std::string("CH")}}));
        EXPECT_TRUE(screen);
        if (!screen) return nullptr;
        EXPECT_TRUE(nav->pushViewController(screen, false));
        rltest::drain();
        EXPECT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }, 10, "the first page"));
        rltest::drain();
        // Layout is forced here because the tests read cells and their frames straight after this
        // returns.
        window->layoutIfNeeded();
        return screen;
    }

    // Gives null both when the table has no cell for the row and when the cell is of another
    // class.
    std::shared_ptr<RLRouteCell> rowAt(const std::shared_ptr<RLRouteListViewController>& screen, int row) {
        return std::dynamic_pointer_cast<RLRouteCell>(screen->tableView->cellForRowAtIndexPath({0, row}));
    }
};

// Twelve routes make one full page and one of two. The three cases are the ways an answer can say
// that nothing follows: 0, null, or no cursor at all.
TEST_F(RouteListTest, PagesEndWhereTheCursorDoes) {
    struct Case {
        const char* name;
        nlohmann::json lastCursor;  // discarded: no "next_start" at all
    };
    const Case cases[] = {
        {"cursor 0", 0},
        {"cursor null", nullptr},
        {"no cursor", nlohmann::json(nlohmann::json::value_t::discarded)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serveRouteList(12, c.lastCursor);
        auto screen = openList();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->ostraTitle(), core::localized("DEST_RECOMMENDED_TRIPS"));
        EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 10);
        EXPECT_EQ(screen->tableView->tableFooterView(), screen->paginator) << "more pages: the footer shows";
        // The paginator's callback is called directly, so the test does not depend on scrolling
        // the footer into view.
        screen->paginatorTriggeredLoadNext();
        ASSERT_TRUE(rltest::runUntil([&] { return screen->tableView->numberOfRowsInSection(0) == 12; }, 10, "page 2"));
        EXPECT_EQ(screen->tableView->tableFooterView(), nullptr);
        EXPECT_FALSE(screen->subitem->hasMore());
        // Going back to the root lets the next case push a new list that starts again from its
        // first page.
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
    // A failed page keeps the rows and the footer for another try.
    serveRouteList(12, 0);
    auto screen = openList();
    ASSERT_TRUE(screen);
    // Replaces the answer for the same path after the first page has loaded, so just the second
    // page fails.
    server.on("GET", "/destination/place/1/CH/route_maps/", Reply::withStatus(500, "{}"));
    const size_t asked = server.requestCount("/destination/place/1/CH/route_maps/");
    screen->paginatorTriggeredLoadNext();
    // The list's request stays listed until its failure was handed over
    // (the pages above were asked for on the same path).
    ASSERT_TRUE(rltest::runUntil([&] {
        return server.requestCount("/destination/place/1/CH/route_maps/") > asked &&
               screen->subitem->accessor()->transportRequests().empty();
    }));
    rltest::drain();
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 10);
    // The cursor still points at the page that failed, so another try asks for start 10 again and
    // skips nothing.
    EXPECT_EQ(screen->subitem->nextStart, 10);
    EXPECT_EQ(screen->tableView->tableFooterView(), screen->paginator);
}

TEST_F(RouteListTest, RowsShowTheRouteAndATapOpensItsSummary) {
    serveRouteList(3, nullptr);
    auto screen = openList();
    ASSERT_TRUE(screen);
    auto first = rowAt(screen, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->nameLabel->text(), "Route 0");
    EXPECT_EQ(first->subtitleLabel->text(), "Three days");
    EXPECT_EQ(first->downloadCountLabel->text(), "7 downloads");
    EXPECT_TRUE(first->routeIconView->isHidden()) << "online rows show no route icon";
    EXPECT_TRUE(first->statusButton->isHidden()) << "a route never downloaded has no badge";
    // Margins of 15 on both sides of 290 fill a row 320 wide, and 15 above a card of 91 gives the
    // row height of 106 checked below.
    EXPECT_EQ(first->cardView->frame(), (ui::Rect{15, 15, 290, 91}));
    EXPECT_EQ(rowAt(screen, 1)->subtitleLabel->text(), "No subtitle");
    EXPECT_EQ(screen->tableView->rectForRowAtIndexPath({0, 1}).height(), 106);

    // With this variable set the pictures are written to that folder; otherwise they go into the
    // test's temporary home.
    const char* dir = std::getenv("RL_ROUTE_PNG_DIR");
    auto png = [&](const char* name) { return dir ? std::string(dir) + "/" + name : (home.root() / name).string(); };
    ASSERT_TRUE(app->renderScreenToPng(png("route-list-en.png")).ok());
    // Row 2 carries id 102, since the server numbers its routes from 100; the summary's map id
    // below shows that the tapped row's route was passed on.
    ASSERT_TRUE(ui::sim::tap(screen->tableView->cellForRowAtIndexPath({0, 2})));
    ASSERT_TRUE(rltest::runUntil(
        [&] { return std::dynamic_pointer_cast<RLRouteSummaryViewController>(nav->topViewController()) != nullptr; }, 10,
        "the summary page"))
        << nav->topViewController()->className();
    auto summary = std::dynamic_pointer_cast<RLRouteSummaryViewController>(nav->topViewController());
    ASSERT_TRUE(summary->route);
    EXPECT_EQ(summary->route->mapId(), "102");
    EXPECT_FALSE(summary->offlineMode);

    // In Chinese.
    rltest::advance(1);
    nav->popToRootViewControllerAnimated(false);
    rltest::drain();
    // The language is changed before the list is opened again, so both the title and the rows of
    // the new screen are made in Chinese. It is set back to English at the end for the tests that
    // follow.
    core::setPreferredLanguages({"zh-Hans"});
    auto zh = openList();
    ASSERT_TRUE(zh);
    EXPECT_EQ(rowAt(zh, 0)->downloadCountLabel->text(), "7次下载");
    EXPECT_EQ(zh->ostraTitle(), "推荐线路");
    ASSERT_TRUE(app->renderScreenToPng(png("route-list-zh.png")).ok());
    core::setPreferredLanguages({"en"});
}

TEST_F(RouteListTest, TheBadgeFollowsEveryStatus) {
    auto row = RLRouteCell::create();
    struct Case {
        RLRouteStatus status;
        const char* image;
        bool spins, enabled, shown;
    };
    // Paused and running downloads share one picture and differ only in the rotation. The button
    // is disabled for the two finished states, and only a route without a download hides it. None
    // has to come first, because the later cases store a status for the same route.
    const Case cases[] = {
        {RLRouteStatus::None, "status_online", false, true, false},
        {RLRouteStatus::Downloading, "status_downloading", true, true, true},
        {RLRouteStatus::Stopped, "status_downloading", false, true, true},
        {RLRouteStatus::Finished, "status_finished", false, false, true},
        {RLRouteStatus::Settled, "status_already_finished", false, false, true},
        {RLRouteStatus::Updating, "status_downloading", true, true, true},
        {RLRouteStatus::UpdateReady, "status_downloading", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        if (c.status != RLRouteStatus::None) store().setDownloadStatus(c.status, *route);
        // One row and one route serve all the cases. Going through null makes each call a real
        // change of route, so the row has to read the status again.
        row->setRoute(nullptr);
        row->setRoute(route);
        EXPECT_EQ(row->statusImageView->image(), ui::imageNamed(c.image));
        EXPECT_EQ(Rotation::isRotating(row->statusImageView), c.spins);
        EXPECT_EQ(row->statusButton->isEnabled(), c.enabled);
        EXPECT_EQ(row->statusButton->isHidden(), !c.shown);
    }
    // Offline rows always show the badge and the route icon.
    store().deleteRouteFromDisk(*route);
    row->setOfflineMode(true);
    row->updateStatus();
    EXPECT_FALSE(row->statusButton->isHidden());
    EXPECT_FALSE(row->routeIconView->isHidden());
    EXPECT_EQ(row->nameLabel->frame().x(), 121);

    // 3 settles into 4 half a second after it shows.
    store().setDownloadStatus(RLRouteStatus::Finished, *route);
    row->updateStatus();
    rltest::advance(0.4);
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Finished);
    rltest::advance(0.2);
    EXPECT_EQ(store().downloadStatusOfRoute(*route), RLRouteStatus::Settled);
    EXPECT_EQ(row->statusImageView->image(), ui::imageNamed("status_already_finished"));
}

TEST_F(RouteListTest, TappingTheBadgePausesResumesOrUpdatesFromTheMasksStage) {
    using S = RLRouteStatus;
    struct Case {
        const char* name;
        S status;
        unsigned mask;
        bool starts, stops;
        int stage;  // the stored stage after the tap; 0: unchanged (4); -1: not checked
    };
    // A tap on an update starts at the stage of the lowest bit set in the mask: 1 gives stage 1, 2
    // gives 3, 4 gives 5 and 8 gives 6. Mask 6 is 2 and 4 together, so it starts at 3, the earlier
    // of the two stages. An empty mask falls back to stage 1.
    const Case cases[] = {
        {"downloading pauses", S::Downloading, 0, false, true, 0},
        {"updating pauses", S::Updating, 4, false, true, 0},
        {"stopped resumes where it stood", S::Stopped, 0, true, false, -1},
        {"update of the basic information", S::UpdateReady, 1, true, false, 1},
        {"update of the summary", S::UpdateReady, 2, true, false, 3},
        {"update of the map file", S::UpdateReady, 4, true, false, 5},
        {"update of the points", S::UpdateReady, 8, true, false, 6},
        {"summary and map file", S::UpdateReady, 6, true, false, 3},
        {"an update without parts", S::UpdateReady, 0, true, false, 1},
        {"never downloaded", S::None, 0, false, false, 0},
        {"just finished", S::Finished, 0, false, false, 0},
        {"downloaded", S::Settled, 0, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a record, so no status, mask or stage of the case before it can
        // leak in.
        store().deleteRouteFromDisk(*route);
        std::vector<std::string> events;
        // The slot is shared by the whole process and taken by reference. It is set to its
        // defaults first, then the two functions that tell of adding and removing a route are
        // replaced by recorders.
        auto& total = RLRouteDownloadTotalSlot::shared();
        total = RLRouteDownloadTotalSlot::defaults();
        total.addProgressCount = [&](int64_t, int64_t, auto) { events.push_back("add"); };
        total.removeProgressAndTotalCountOfRoute = [&](auto) { events.push_back("remove"); };
        if (c.status != S::None) {
            store().setDownloadStatus(c.status, *route);
            store().setUpdateMask(c.mask, *route);
            // Stage 4 is a value no update case expects, so a tap that failed to choose a stage
            // would be noticed.
            store().setCurrentDownloadEntryType(4, *route);
        }
        auto row = RLRouteCell::create();
        row->setFrame({0, 0, 320, RLRouteCell::kRowHeight});  // as the list sizes its rows
        row->setRoute(route);
        // The button gets its place from the row's size; without a layout the simulated tap would
        // have nothing to land on.
        row->layoutIfNeeded();
        auto downloader = store().downloaderOfRoute(*route);
        const bool wasRunning = downloader && downloader->downloading();
        // A stored status of Downloading does not mean that a downloader is running, so one is
        // started for the tap to stop. Its own "add" is cleared away, which leaves "remove" as the
        // first event expected.
        if (c.stops) {
            store().startDownloadRoute(route);  // a download to stop
            events.clear();
        }
        // Where the tap starts or stops a download, the finger must land on the button.
        const bool reached = ui::sim::tap(row->statusButton);
        // In the remaining cases the button is hidden or disabled, so whether the tap reached it
        // is left open and only the lack of an effect is checked.
        if (c.starts || c.stops) {
            EXPECT_TRUE(reached);
        }
        downloader = store().downloaderOfRoute(*route);
        if (c.starts) {
            ASSERT_TRUE(downloader);
            EXPECT_TRUE(downloader->downloading());
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.front(), "add") << "the total hears of the route first";
            store().stopDownloadRoute(route);
        } else if (c.stops) {
            ASSERT_TRUE(downloader);
            EXPECT_FALSE(downloader->downloading());
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.front(), "remove");
        } else {
            EXPECT_FALSE(downloader && downloader->downloading() && !wasRunning);
            EXPECT_TRUE(events.empty());
        }
        // The stage is checked where a record exists and no pause took place. "summary and map
        // file" expects 3, while "just finished" has 0 in the table and so expects the 4 stored
        // before the tap. The -1 of the resumed download leaves it out.
        if (c.status != S::None && !c.stops && c.stage >= 0) {
            EXPECT_EQ(store().currentDownloadEntryTypeOfRoute(*route), c.stage ? c.stage : 4);
        }
        total = RLRouteDownloadTotalSlot::defaults();  // the recorders go with `events`
        // Whatever the tap did, the route must be left in a state from which a download can still
        // run to its end.
        ASSERT_TRUE(runDownload(route));
    }
}

TEST_F(RouteListTest, AReusedRowFollowsOnlyItsNewRoute) {
    auto other = routes.route(ServedRoute{.id = "43"});
    // Both routes begin as stopped, a state that does not spin, so a rotation seen later can only
    // come from a download started below.
    store().setDownloadStatus(RLRouteStatus::Stopped, *route);
    store().setDownloadStatus(RLRouteStatus::Stopped, *other);
    auto row = RLRouteCell::create();
    row->setRoute(route);
    // The same order a table uses when it recycles a cell: the row lets go of its old route first,
    // then is given the new one.
    row->prepareForReuse();
    row->setRoute(other);
    // A status change of the first route no longer reaches the row.
    store().setDownloadStatus(RLRouteStatus::Downloading, *route);
    // A start reports to the receivers of this route. Had the row stayed registered for it, the
    // badge would begin to turn although the row now shows route 43.
    store().startDownloadRoute(route);
    EXPECT_FALSE(Rotation::isRotating(row->statusImageView));
    store().stopDownloadRoute(route);
    // The second route's does.
    store().startDownloadRoute(other);
    EXPECT_TRUE(Rotation::isRotating(row->statusImageView));
    store().stopDownloadRoute(other);
    EXPECT_FALSE(Rotation::isRotating(row->statusImageView));
    ASSERT_TRUE(runDownload(route));
    ASSERT_TRUE(runDownload(other));
}

// Checks how name and subtitle share a fixed height. The first name needs one line, the next two
// need two lines, and the fourth is too long even for two.
TEST_F(RouteListTest, ANameTooLongForOneLineTakesASecondAndTheSubtitleKeepsOneAboveTheShadow) {
    const char* names[] = {"Bern in a day", "Zürich old town walk", "Lake Lucerne by boat",
                           "From the lakes of the middle lands over the high passes to the southern valleys"};
    // The answer has no cursor, so the four routes form a single page and no footer takes part in
    // the layout.
    server.on("GET", "/destination/place/1/CH/route_maps/", [this, names](const rltest::RecordedRequest&) {
        nlohmann::json items = nlohmann::json::array();
        for (size_t i = 0; i < std::size(names); ++i) {
            ServedRoute one;
            one.id = std::to_string(200 + i);
            auto dict = routes.routeDict(one);
            dict.erase("type");
            dict["name"] = names[i];
            dict["subtitle"] = "Paddle steamers from Luzern to Flüelen and back by train";
            items.push_back(dict);
        }
        return Reply::json({{"items", items}});
    });
    for (const char* language : {"en", "zh-Hans"}) {
        core::setPreferredLanguages({language});
        // The language lives in two places, the preferred languages and the model's own flag, and
        // both are set before the list is opened so that they agree. Both are set back after the
        // loop.
        OstraModel::sharedInstance()->chinese = std::string(language) == "zh-Hans";
        auto screen = openList();
        ASSERT_TRUE(screen);
        // The mode is switched on the same rows, which must lay themselves out anew with the route
        // icon shown or hidden.
        for (bool offline : {false, true}) {
            for (int i = 0; i < static_cast<int>(std::size(names)); ++i) {
                SCOPED_TRACE(std::string(language) + (offline ? " offline " : " online ") + names[i]);
                auto row = rowAt(screen, i);
                ASSERT_TRUE(row);
                row->setOfflineMode(offline);
                const auto name = row->nameLabel->frame(), subtitle = row->subtitleLabel->frame();
                // The name's height on as many lines as it takes.
                auto measure = ui::Label::create(name);
                measure->setFont(row->nameLabel->font());
                measure->numberOfLines = 0;
                measure->setText(row->nameLabel->text());
                const double whole = measure->sizeThatFits({name.width(), 1000}).height;
                // The name reads whole up to two lines; the last one is longer and shortens.
                if (i < 3) {
                    // The measured height is rounded up before comparing: 47.4 would need a frame
                    // of at least 48, or the last line would lose its lower edge.
                    EXPECT_LE(std::ceil(whole), name.height()) << "the name is cut";
                } else {
                    EXPECT_GT(whole, name.height());
                }
                // One line may take up to 25 and two lines up to 50, so the short name must not
                // claim room for a second line.
                EXPECT_LE(name.height(), i == 0 ? 25.0 : 50.0);
                if (i > 0) {
                    EXPECT_GE(subtitle.y(), name.maxY()) << "the subtitle lies under the two lines";
                }
                EXPECT_LE(subtitle.maxY(), 66) << "and above the shadow line";
                const double line = row->subtitleLabel->font()->lineHeight();
                EXPECT_GE(subtitle.height(), line) << "at least one line of subtitle shows";
                // The subtitle gets the line that a short name leaves free: two lines under the
                // first name, one under each of the others.
                EXPECT_EQ(row->subtitleLabel->numberOfLines, i == 0 ? 2 : 1);
            }
        }
        if (std::string(language) == "en") {
            const char* dir = std::getenv("RL_ROUTE_PNG_DIR");
            const auto png = dir ? std::string(dir) + "/route-names.png" : (home.root() / "route-names.png").string();
            ASSERT_TRUE(app->renderScreenToPng(png).ok());
        }
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
    core::setPreferredLanguages({"en"});
    OstraModel::sharedInstance()->chinese = false;
}

}  // namespace
