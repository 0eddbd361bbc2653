// Requests per second of the stand-in web API on loopback, each beside a
// bare cpp-httplib route that answers a fixed body of the same size (the
// cost of HTTP alone): the hot-trips list, and the page and track of a trip
// of 2,000 waypoints.
#include <httplib.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Server.h"
#include "tools/roamlight-api/Store.h"

namespace {

struct Bench {
    std::filesystem::path folder;
    std::unique_ptr<standin::Server> server;
    uint64_t bigTrip = 0;

    Bench() {
        // mkdtemp replaces the XXXXXX in place and creates the folder, so it needs a writable
        // string and gives each run a folder of its own.
        std::string tmpl = (std::filesystem::temp_directory_path() / "roamlight-standin-bench-XXXXXX").string();
        folder = ::mkdtemp(tmpl.data());
        standin::ServerOptions options;
        options.dataDir = folder;
        options.seedDir = RL_STANDIN_SEED_DIR;
        options.photoDir = RL_STANDIN_PHOTO_DIR;
        options.routeMapDir = RL_STANDIN_ROUTE_MAP_DIR;
        server = std::make_unique<standin::Server>(options);
        // Without a running server no row would mean anything, so the whole program stops here.
        if (!server->start().ok()) std::abort();
        addBigTrip();
    }
    ~Bench() {
        // The server is destroyed first, so its data folder is not deleted from under it.
        server.reset();
        std::filesystem::remove_all(folder);
    }

    // 2,000 photo waypoints over ten days near Zürich, every one with a photo.
    void addBigTrip() {
        auto& store = server->store();
        const double start = 1400000000;
        // The trip and its waypoints are written in one transaction. The trip goes first because
        // its new id is the parent given to each waypoint.
        store.transaction([&] {
            bigTrip = store.insert("trip", 0, 1, start,
                                   {{"name", "Two thousand photos"}, {"time", start}, {"first_timezone", "Europe/Zurich"},
                                    {"privacy", 0}, {"mileage", 250}});
            for (int i = 0; i < 2000; ++i) {
                // Steps of 430 seconds put the last waypoint 1999 * 430 = 859,570 seconds after
                // the start, just under ten days. Its latitude is then about 48.17 and its
                // longitude about 9.14.
                double t = start + i * 430;
                double lat = 47.37 + i * 0.0004, lng = 8.54 + i * 0.0003;
                store.insert("waypoint", bigTrip, 1, t,
                             {{"time", t}, {"timezone", "Europe/Zurich"}, {"latitude", lat}, {"longitude", lng},
                              {"lat", lat}, {"lng", lng}, {"text", "Photo " + std::to_string(i)}, {"country", "CH"},
                              {"province", "Zürich"}, {"city", "Zürich"}, {"photo_key", "photo-00.jpg"},
                              {"photo_w", 800}, {"photo_h", 533}});
            }
        });
        // As a write through the API would leave it.
        standin::refreshTripContent(server->service(), bigTrip);
    }
};

// Built on the first call and shared by all the benchmarks, so the server is started and filled
// once. It lives until the program exits, when its destructor removes the folder.
Bench& bench() {
    static Bench b;
    return b;
}

// A bare server answering one fixed body.
struct Bare {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::string body;
    explicit Bare(std::string fixed) : body(std::move(fixed)) {
        server.set_tcp_nodelay(true);
        // The handler captures this, so a Bare has to stay at one address while its server runs.
        server.Get("/fixed", [this](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/json"); });
        // Binding before the thread starts makes the port known to the constructor; the system
        // picks a free one.
        port = server.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until stop is called, hence the thread. The constructor then
        // waits until the server is running, so no request can come too early.
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    ~Bare() {
        // Stopping ends the listening call; joining before that would wait forever.
        server.stop();
        thread.join();
    }
};

// Both sides of a comparison go through this same loop: one client sending one request at a time
// over a connection kept alive, so connecting is not paid for on each request.
void run(benchmark::State& state, int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    size_t bytes = 0;
    for (auto _ : state) {
        auto res = client.Get(path.c_str());
        // A failed request yields no response at all, so that is tested before the status is read.
        if (!res || res->status != 200) {
            state.SkipWithError("request failed");
            return;
        }
        bytes = res->body.size();
        benchmark::DoNotOptimize(res->body.data());
    }
    state.SetItemsProcessed(state.iterations());  // items/s = requests per second
    // The size of the last body, which lets a reader confirm that a row and its bare partner sent
    // equally much.
    state.counters["body_bytes"] = static_cast<double>(bytes);
}

std::string bodyOf(const std::string& path) {
    httplib::Client client("127.0.0.1", bench().server->port());
    auto res = client.Get(path.c_str());
    return res ? res->body : std::string();
}

// The port is asked for before the timed loop, so starting the server and filling its store are
// not measured.
void BM_StandIn_HotTrips(benchmark::State& state) { run(state, bench().server->port(), "/trips/hot/?start=0&count=19"); }
void BM_Bare_HotTripsSizedBody(benchmark::State& state) {
    // The body is fetched and the bare server started before timing, and the server is stopped
    // when the function returns.
    Bare bare(bodyOf("/trips/hot/?start=0&count=19"));
    run(state, bare.port, "/fixed");
}

// For a trip with id 5 and the end "/waypoints/" this gives "/trips/5/waypoints/".
std::string bigTripPath(const char* end) { return "/trips/" + std::to_string(bench().bigTrip) + end; }

void BM_StandIn_TripOf2000Waypoints(benchmark::State& state) { run(state, bench().server->port(), bigTripPath("/waypoints/")); }
void BM_Bare_TripOf2000WaypointsSizedBody(benchmark::State& state) {
    Bare bare(bodyOf(bigTripPath("/waypoints/")));
    run(state, bare.port, "/fixed");
}

void BM_StandIn_TrackOf2000Waypoints(benchmark::State& state) { run(state, bench().server->port(), bigTripPath("/trackpoints/")); }
void BM_Bare_TrackOf2000WaypointsSizedBody(benchmark::State& state) {
    Bare bare(bodyOf(bigTripPath("/trackpoints/")));
    run(state, bare.port, "/fixed");
}

BENCHMARK(BM_Bare_HotTripsSizedBody)->UseRealTime();
BENCHMARK(BM_StandIn_HotTrips)->UseRealTime();
BENCHMARK(BM_Bare_TripOf2000WaypointsSizedBody)->UseRealTime();
BENCHMARK(BM_StandIn_TripOf2000Waypoints)->UseRealTime();
BENCHMARK(BM_Bare_TrackOf2000WaypointsSizedBody)->UseRealTime();
BENCHMARK(BM_StandIn_TrackOf2000Waypoints)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
