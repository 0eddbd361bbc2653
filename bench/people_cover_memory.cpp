// The memory a profile's long trip list keeps: a page of 300 trip rows, each
// cover a 1024 x 768 JPEG at an address of its own (15 pictures), fetched
// from the loopback test server through the app's image loader, scrolled
// screen by screen to the end and then left; beside the same rows whose
// covers point where nothing answers (the rows without photos), from the
// same iterations. Counters, in MiB of resident memory over the process's
// before the page opened:
//   kept_mb / baseline_kept_mb   - at the end of the scroll, with photos /
//                                  without;
//   left_mb / baseline_left_mb   - once the page has gone;
//   covers_mb                    - kept_mb - baseline_kept_mb: what the
//                                  decoded covers hold (the time shown is
//                                  the scroll's).
// The decoded covers are held by the rows that show them and by the image
// cache, whose bound is what the difference shows.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/people/ProfileClasses.h"
#include "app/people/RLUserViewController.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "platform/core/Queues.h"
#include "platform/http/Reachability.h"
#include "platform/http/Transport.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/ImageSamples.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rlbench::Clock;
using rlbench::secondsSince;
using Reply = rltest::ApiFixture::Reply;

constexpr int kTrips = 300;
constexpr int kPictures = 15;

// Resident memory in MiB, after the allocator has given back what it can.
double residentMb() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Stage {
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<ui::Window> window = ui::Window::create();

    Stage() {
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        (void)ui::Application::sharedApplication()->launch(Json::object());
        registerProfileClasses();
        window->makeKeyAndVisible();
        for (int p = 0; p < kPictures; ++p) {
            const std::string jpeg = rltest::sampleJpeg(1024, 768 - p, 0.85);
            for (int i = p; i < kTrips; i += kPictures)
                api.on("GET", "/covers/" + std::to_string(i) + ".jpg", Reply::text(jpeg, "image/jpeg"));
        }
    }
    ~Stage() { http::Reachability::setForcedStatus(std::nullopt); }

    Json answer(bool photos, int round) const {
        Json trips = Json::array();
        for (int i = 0; i < kTrips; ++i) {
            // A new query each round: the covers are fetched and decoded again.
            const std::string cover = photos ? api.url("/covers/" + std::to_string(i) + ".jpg?r=" + std::to_string(round))
                                             : std::string(rltest::kNoServer) + "/c" + std::to_string(i) + ".jpg";
            trips.push_back({{"id", 1 + i},
                             {"name", "Trip number " + std::to_string(i)},
                             {"date_added", 1401710400 + i * 86400},
                             {"date_complete", 1401710400 + i * 86400 + 3 * 86400},
                             {"day_count", 3},
                             {"view_count", 100 + i},
                             {"cover_image", cover}});
        }
        Json user = {{"id", 2}, {"name", "Mika"}, {"relationship", 2}, {"trips", kTrips}};
        return {{"user_info", user}, {"trips", trips}};
    }

    static void settleImages() {
        (void)core::RunLoop::main().runUntil([] { return http::Transport::shared().activeTransfers() == 0; }, 60);
        core::waitGlobalIdle();
        rltest::drain();
    }

    struct Scrolled {
        double kept = 0, left = 0, seconds = 0;
    };

    Scrolled scroll(bool photos, int round) {
        Scrolled out;
        const double before = residentMb();
        auto page = RLUserViewController::create();
        page->userInfo = std::make_shared<OstraUserInfo>();
        page->userInfo->userId = 2;
        (void)page->view();
        window->addSubview(page->view());
        RLUserViewController::takeAnswer(answer(photos, round), *page->userInfo, page->travelList);
        page->modelDidLoad();
        window->layoutIfNeeded();
        const auto start = Clock::now();
        auto& table = *page->table;
        const double screen = table.bounds().height();
        for (double y = 0;; y += screen) {
            const double end = table.contentSize().height - screen;
            table.setContentOffset({0, std::min(y, std::max(0.0, end))});
            window->layoutIfNeeded();
            settleImages();
            if (y >= end) break;
        }
        out.seconds = secondsSince(start);
        out.kept = residentMb() - before;
        page->view()->removeFromSuperview();
        page.reset();
        settleImages();
        out.left = residentMb() - before;
        return out;
    }
};

void BM_ProfileCoversMemoryKeptBesideNoCovers(benchmark::State& state) {
    Stage stage;
    double kept = 0, left = 0, bareKept = 0, bareLeft = 0;
    int round = 0;
    for (auto _ : state) {
        const auto bare = stage.scroll(false, round);
        const auto covers = stage.scroll(true, round);
        ++round;
        bareKept = std::max(bareKept, bare.kept), bareLeft = std::max(bareLeft, bare.left);
        kept = std::max(kept, covers.kept), left = std::max(left, covers.left);
        state.SetIterationTime(covers.seconds);
    }
    state.counters["kept_mb"] = kept;
    state.counters["left_mb"] = left;
    state.counters["baseline_kept_mb"] = bareKept;
    state.counters["baseline_left_mb"] = bareLeft;
    state.counters["covers_mb"] = kept - bareKept;
}
BENCHMARK(BM_ProfileCoversMemoryKeptBesideNoCovers)->Apply(rlbench::ratioRow);

}  // namespace
