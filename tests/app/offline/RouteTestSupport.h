/*
 * Gives the offline route tests a fake server side, a receiver that records progress, and a
 * fixture that shows the route screens in a window. One ServedRoute describes what the server
 * offers, and RouteServer turns it into the JSON answers, the files and the matching route object,
 * so that sizes and stamps agree across them. A test sets up the ServedRoute, calls serve(),
 * starts a download through store() and waits with runDownload(). The API base must point at the
 * fixture server before the app asks for anything. RouteScreenFixture does this in SetUp(), while
 * other tests do it themselves.
 */
#pragma once
// A route map served by the fixture server: its info, summary, points and
// last-modified answers, its pictures and its map file (a real MBTiles file
// written with SQLite), and a route object as the route list gives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraPlaceRoute.h"
#include "app/net/OstraAPIBase.h"
#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RLRouteDownloader.h"
#include "app/offline/RLRouteReceivers.h"
#include "app/offline/RouteScreens.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "tests/platform/geo/MBTilesFixture.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/ImageSamples.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace routetest {

using Reply = rltest::ApiFixture::Reply;

// The bytes of a small real map file (one tile per zoom 7 to 9 and padding
// rows, so the file is large enough to be cut in the middle); `extraTiles`
// more tiles of `extraBytes` bytes each make another file or a larger one.
inline std::string mapFileBytes(const std::filesystem::path& scratch, int extraTiles = 0, size_t extraBytes = 0) {
    auto path = scratch / "fixture.mbtiles";
    std::vector<rltest::FixtureTile> tiles;
    // x is 2^(z-1) and y is 2^(z-2), so the tiles are 64/32 at zoom 7, 128/64 at zoom 8 and
    // 256/128 at zoom 9, all inside the grid of their zoom.
    for (int z = 7; z <= 9; ++z) tiles.push_back({z, 1 << (z - 1), 1 << (z - 2), rltest::solidTilePng(0.2, 0.6, 0.3)});
    // A fixed seed keeps the extra tiles the same from run to run, so two calls with equal
    // arguments give the same tile bytes.
    uint32_t noise = 12345;
    for (int i = 0; i < extraTiles; ++i) {
        std::vector<uint8_t> blob(extraBytes);
        // The unsigned product wraps at 32 bits by definition. The top byte is taken, as the low
        // bits of such a generator repeat after short periods.
        for (auto& byte : blob) byte = uint8_t((noise = noise * 1103515245u + 12345u) >> 24);
        // Zoom 10 lies above the three fixed tiles, so none of them is repeated. It has 1024
        // columns, which is the limit for `extraTiles` if x is to stay in the grid.
        tiles.push_back({10, i, 0, std::move(blob)});
    }
    rltest::writeMBTiles(path, tiles, {{"name", "fixture"}, {"format", "png"}});
    auto data = core::readData(path);
    // ASSERT cannot be used in a function that returns a value. A failed read is recorded here,
    // and the caller gets an empty string.
    EXPECT_TRUE(data);
    core::removeItem(path).ignore();  // scratch only
    return data ? std::string(data->begin(), data->end()) : std::string();
}

// The defaults describe a complete route. Tests change single fields and pass the same object to
// the route, its answers and its paths, which keeps them consistent.
struct ServedRoute {
    std::string id = "42";
    int summaryImages = 3;
    int pointImages = 2;
    bool withCover = true;
    double stamp = 1000;  // every part's server stamp
};

class RouteServer {
public:
    // The map file is built once here, and its size goes into the JSON. `server` is kept as a
    // reference and has to outlive this object.
    RouteServer(rltest::ApiFixture& server, const std::filesystem::path& scratch) : server_(server) {
        map = mapFileBytes(scratch);
        picture = rltest::sampleJpeg(4, 4);
    }

    nlohmann::json routeDict(const ServedRoute& r) const {
        // The id is text in ServedRoute but a number in JSON. std::stoull throws on text that does
        // not start with a number, so odd ids cannot be made through this class.
        nlohmann::json dict = {{"type", 800},
                               {"id", std::stoull(r.id)},
                               {"name", "Lakes and Hills"},
                               {"subtitle", "Three days"},
                               {"map_url", server_.url("/maps/" + r.id + ".mbtiles")},
                               {"downloads_count", 7},
                               {"covered_places", "A, B"},
                               {"size", 5200000},
                               {"size_basic_info", 1000},
                               {"size_summary", 2000},
                               {"size_map_file", int64_t(map.size())},
                               {"size_points", 3000}};
        for (const char* key : {"last_modified_basic_info", "last_modified_summary", "last_modified_map_file",
                                "last_modified_points"})
            dict[key] = r.stamp;
        // Without a cover the key is absent, not null or empty.
        if (r.withCover) dict["cover"] = server_.url("/img/cover.jpg");
        return dict;
    }

    std::shared_ptr<OstraPlaceRoute> route(const ServedRoute& r) const {
        // The cast gives null if the dictionary does not produce a route.
        return std::dynamic_pointer_cast<OstraPlaceRoute>(OstraPlace::placeFromDict(routeDict(r)));
    }

    nlohmann::json summary(const ServedRoute& r) const {
        nlohmann::json images = nlohmann::json::array();
        for (int i = 0; i < r.summaryImages; ++i)
            images.push_back({{"url", server_.url("/img/s" + std::to_string(i) + ".jpg")}, {"name", "photo"}});
        return {{"summary",
                 {{{"model", "dividing"}, {"text", "Day 1"}},
                  {{"model", "text"}, {"text", "Walk along the lake."}},
                  {{"model", "image"}, {"images", images}}}}};
    }

    nlohmann::json points(const ServedRoute& r) const {
        nlohmann::json line = nlohmann::json::array();
        // Rows have seven slots, the last one holding the place with its picture. With the default
        // of two pictures the places get the ids 900 and 901.
        for (int i = 0; i < r.pointImages; ++i)
            line.push_back({120.1 + i * 0.01, 30.2, 120.1, 30.2, "",  nullptr,
                            {{"type", 5}, {"id", 900 + i}, {"name", "Tea house"}, {"category", 5},
                             {"cover", server_.url("/img/p" + std::to_string(i) + ".jpg")}}});
        // The closing row has no place, so the line is one row longer than its pictures and
        // readers meet a null in the last slot.
        line.push_back({120.3, 30.3, 120.3, 30.3, "end", nullptr, nullptr});
        return {{"line", line}, {"isolated", nlohmann::json::array()}};
    }

    // Serves every answer of `r`; the map honours ranges and "If-Range".
    void serve(const ServedRoute& r) {
        // The JSON is built at this moment. A later change to `r` or `map` reaches the info,
        // summary, points and stamp answers with another call of serve().
        std::string base = "/route_maps/" + r.id;
        server_.on("GET", base + "/info/", Reply::json(routeDict(r)));
        server_.on("GET", base + "/summary/", Reply::json(summary(r)));
        server_.on("GET", base + "/", Reply::json(points(r)));
        server_.on("GET", base + "/last_modified/", Reply::json(lastModified(r)));
        servePictures();
        server_.on("GET", "/maps/" + r.id + ".mbtiles", mapReply());
    }

    // The map file as the server gives it: with its validator, in ranges.
    Reply mapReply() const {
        // The inner quotes belong to the ETag's value. A client that resumes sends them back
        // unchanged in "If-Range".
        return Reply::text(map, "application/octet-stream").header("ETag", "\"map-1\"").ranges();
    }

    void servePictures() {
        // The names set the limits for ServedRoute: up to five summary pictures (s0 to s4) and
        // three point pictures (p0 to p2). Beyond that the JSON would name pictures that are not
        // served here.
        for (std::string name : {"cover", "s0", "s1", "s2", "s3", "s4", "p0", "p1", "p2"})
            server_.on("GET", "/img/" + name + ".jpg", Reply::text(picture, "image/jpeg"));
    }

    nlohmann::json lastModified(const ServedRoute& r) const {
        // Copied out of routeDict() so that this answer cannot disagree with the route's own
        // stamps and sizes.
        auto dict = routeDict(r);
        nlohmann::json answer;
        for (const char* key : {"last_modified_basic_info", "last_modified_summary", "last_modified_map_file",
                                "last_modified_points", "size", "size_basic_info", "size_summary", "size_map_file",
                                "size_points"})
            answer[key] = dict[key];
        return answer;
    }

    std::string map;
    std::string picture;

private:
    rltest::ApiFixture& server_;
};

// Records what a download tells its receivers.
class RecordingReceiver : public RLRouteProgressReceiver {
public:
    void setReceivedSize(int64_t received, int64_t total) override {
        this->received = received;
        this->total = total;
        // The hook runs inside the progress call, after the values are stored, so a test can act
        // in the middle of a transfer, for example stop it at a certain size.
        if (onReceived) onReceived(received);
    }
    void setProgress(float progress) override { this->progress = progress; }
    void updateStatus() override { ++statusCalls; }
    // -1 means that nothing was reported yet, which a reported 0 could not express.
    int64_t received = -1, total = -1;
    float progress = -1;
    int statusCalls = 0;
    std::function<void(int64_t)> onReceived;
};

inline RLOfflineRouteManager& store() { return *RLOfflineRouteManager::sharedOfflineRouteManager(); }

// Runs until the route's download is no longer running.
inline ::testing::AssertionResult runDownload(const std::shared_ptr<OstraPlaceRoute>& route) {
    return rltest::runUntil(
        [&] {
            // The downloader is looked up again on each turn. A missing one counts as not ended,
            // so without a downloader the wait runs out and fails. Success here says that the run
            // ended, not that it went well; callers check the status.
            auto downloader = store().downloaderOfRoute(*route);
            return downloader && !downloader->downloading();
        },
        20, "the download to end");
}

// The route screens in a phone window over a navigation stack, the route
// of `served` on the fixture server and read as the route list gives it.
class RouteScreenFixture : public ::testing::Test {
protected:
    static void registerRouteScreensOnce() {
        // SetUp() runs for each test, but the initializer of a function-local static runs once per
        // process, so the classes are registered a single time.
        static bool registered = [] {
            shell::registerShellClasses();
            offline::registerRouteScreens();
            return true;
        }();
        (void)registered;
    }
    void SetUp() override {
        registerRouteScreensOnce();
        ui::Screen::mainScreen().usePhone();
        // The address and the answers are in place before the app launches, so a request made
        // during launch already goes to the fixture server.
        setOstraAPIBase(server.baseUrl());
        routes.serve(served);
        route = routes.route(served);
        app->launch();
        nav = RLNavigationController::create(std::make_shared<ui::ViewController>());
        window = ui::Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        OstraModel::sharedInstance()->rootNavigationController = nav;
        // Lets work queued by the launch and the first display finish, so that a test starts from
        // a settled screen.
        rltest::drain();
    }

    rltest::TempHome home;
    rltest::ApiFixture server;
    ServedRoute served;
    // Must stay below `home` and `server`, which its constructor uses.
    RouteServer routes{server, home.root()};
    std::shared_ptr<OstraPlaceRoute> route;
    std::shared_ptr<ui::Application> app = ui::Application::sharedApplication();
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<ui::Window> window;
};

inline size_t toastsWith(const char* key) {
    size_t n = 0;
    // A match adds 1, as bool converts to a number. The history is compared by localized text, so
    // two keys with the same translation would be counted together.
    for (const auto& toast : ui::Toast::history()) n += toast->text() == core::localized(key);
    return n;
}

}  // namespace routetest
