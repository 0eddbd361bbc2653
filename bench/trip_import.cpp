// Importing 20 library photos into the current trip as the trip editor does
// (the background loop, one hand-over to the main loop per photo, the trip,
// the sync check, the store's saves, until every file is on disk), against
// the bare work per photo: waypointFromAsset and its three photo files,
// one photo after the other on one thread. `ratio` = import / bare (medians
// of 5 repetitions).
#include <filesystem>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/RLPhoneTripEditAdding.h"
#include "app/trip/TripClasses.h"
#include "bench/RatioRows.h"
#include "platform/core/Files.h"
#include "platform/core/Queues.h"
#include "platform/http/Reachability.h"
#include "platform/media/Asset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/app/trip/TripAddingTestSupport.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rlbench::Clock;
using rlbench::ratioRow;
using rlbench::secondsSince;
using rlbench::Sides;

constexpr int kPhotos = 20;
// Before encoding, each picture holds 2048 x 1536 x 4 = 12,582,912 bytes of RGBA.
constexpr int kWidth = 2048, kHeight = 1536;

// Everything both timed sides share. Members are destroyed in reverse order, so the temporary
// home, declared first, outlives the window, the host and the flow. The model is the shared
// instance, so the user and trip set on it are not undone when a Stage goes away.
struct Stage {
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<addingtest::HostScreen> host = std::make_shared<addingtest::HostScreen>();
    std::shared_ptr<RLPhoneTripEditAddingFlow> flow;
    std::shared_ptr<OstraModel> model = OstraModel::sharedInstance();
    PIKAssetList assets;

    Stage() {
        core::RunLoop::main().useVirtualClock(1400000000);
        // Nothing leaves the device: the sync checks find no network.
        http::Reachability::setForcedStatus(http::NetworkStatus::NotReachable);
        shell::registerShellClasses();
        registerTripClasses();
        ui::Screen::mainScreen().usePhone();
        ui::Application::sharedApplication()->launch();
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = 9;
        model->setCurrentUserInfo(user);
        auto trip = std::make_shared<OstraTrip>();
        trip->setName(std::string("Benchmark trip"));
        trip->shouldUpload = true;
        model->setCurrentTripInfo(trip);
        // This is the trip that reset() empties, the baseline makes its waypoints for and the
        // final count is read from.
        host->trip = trip;
        window->setRootViewController(RLNavigationController::create(host));
        window->makeKeyAndVisible();
        flow = RLPhoneTripEditAddingFlow::create(host);
        const auto folder = media::PhotoLibrary::folder();
        (void)core::createDirectories(folder);
        for (int i = 0; i < kPhotos; ++i) {
            gfx::Image img(kWidth, kHeight);
            auto& p = img.rgba();
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    // Four bytes per pixel, rows one after the other: pixel (1, 1) starts at (2048
                    // + 1) * 4 = 8196.
                    std::uint8_t* q = &p[(size_t(y) * kWidth + x) * 4];
                    // The photo number i shifts red and blue, so no two photos have the same
                    // pixels. For x = 10, y = 2, i = 1 the bytes are 83, 11 and 9; the masks wrap
                    // larger sums into 0 to 255.
                    q[0] = std::uint8_t((x * 7 + i * 13) & 0xff);
                    q[1] = std::uint8_t((y * 5 + x / 9) & 0xff);
                    q[2] = std::uint8_t(((x ^ y) + i) & 0xff);
                    q[3] = 255;
                }
            const std::string name = "IMG_" + std::to_string(2000 + i) + ".JPG";
            (void)core::writeAtomically(folder / name, *img.jpegData(0.9));
            assets.push_back(std::make_shared<media::Asset>(folder / name, name));
        }
        rltest::drain();
    }
    ~Stage() {
        flow.reset();
        http::Reachability::setForcedStatus(std::nullopt);
    }
    // The trip empty again and its photo files gone (not timed).
    void reset() {
        // Pending saves must finish before the folder goes, or a late one could still write into
        // it after the removal.
        model->localCache->waitForBackgroundSaves();
        host->trip->points.clear();
        std::error_code ec;
        // With an error code passed in, a failed removal does not throw, and a folder that does
        // not exist yet counts as nothing removed.
        std::filesystem::remove_all(model->localCache->imageRoot(), ec);
        // The timed wait ends once this is above zero, so a count left from the previous pass
        // would end it at once.
        host->reloads = 0;
    }
};

void BM_ImportTwentyLibraryPhotos(benchmark::State& state) {
    Stage stage;
    Sides sides;
    for (auto _ : state) {
        stage.reset();
        auto start = Clock::now();
        for (const auto& asset : stage.assets) {
            auto w = OstraWaypoint::waypointFromAsset(asset, stage.host->trip.get());
            stage.model->localCache->saveCurrentTripWaypointImage(w);
            benchmark::DoNotOptimize(w->localId);
        }
        sides.baseline += secondsSince(start);

        // Clears away the baseline's files, so the import starts from the same empty state. The
        // clock is read again only afterwards, which keeps the clean-up out of both sums.
        stage.reset();
        start = Clock::now();
        stage.flow->selectedAssets = stage.assets;
        stage.flow->addMultiplePhotosAdding();
        rltest::runUntil([&] { return stage.host->reloads > 0; }, 600);
        // A reload does not mean the files are written, so the remaining saves are waited for
        // inside the measured time, as the baseline's save calls are in its own.
        stage.model->localCache->waitForBackgroundSaves();
        const double work = secondsSince(start);
        sides.work += work;
        // Only the import becomes the iteration's time; the baseline's seconds reach the results
        // through sides alone.
        state.SetIterationTime(work);
        // Also catches a wait that ran into its limit of 600, since the result of runUntil is not
        // looked at.
        if (stage.host->trip->points.size() != size_t(kPhotos)) state.SkipWithError("not every photo was imported");
    }
    sides.report(state);
}
BENCHMARK(BM_ImportTwentyLibraryPhotos)->Apply(ratioRow);

}  // namespace
