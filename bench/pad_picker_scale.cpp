// The tablet's photo picking over a large library: an album of 5,000 photos
// beside one of 500 from the same iterations, per screen the user sees
// (`ratio` = 5,000 / 500; 1 when a screen costs the same however large the
// album). Every photo is a 640 x 480 JPEG file.
//   swipe - the album's photo grid, opened and read (untimed), moved up one
//           screen at a time, ten times: the cells of each new screen made
//           and their thumbnails drawn;
//   bind  - the binder handed every photo of the album (the picker's select
//           all), opened with ten places (untimed), then one screen of
//           photos (25) bound to a place by the binder, each drawn and its
//           move's animation ended.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/model/OstraPOI.h"
#include "app/pad/RLPadImagePOIBinder.h"
#include "app/pad/RLPadImagePicker.h"
#include "bench/PadBench.h"
#include "bench/RatioRows.h"
#include "platform/core/Files.h"
#include "platform/media/AssetsGroup.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Storyboard.h"
#include "tests/support/ImageSamples.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

constexpr int kLargeAlbum = 5000;
constexpr int kSmallAlbum = 500;
constexpr int kSwipes = 10;
constexpr int kScreenOfPhotos = 25;

struct Stage {
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = rlbench::padWindow();
    std::shared_ptr<media::AssetsGroup> large = album("Large", kLargeAlbum);
    std::shared_ptr<media::AssetsGroup> small = album("Small", kSmallAlbum);

    static std::shared_ptr<media::AssetsGroup> album(const std::string& name, int photos) {
        const auto folder = media::PhotoLibrary::folder() / name;
        (void)core::createDirectories(folder);
        static const std::string jpeg = rltest::sampleJpeg(640, 480, 0.85);
        for (int i = 0; i < photos; ++i)
            (void)core::writeAtomically(folder / ("IMG_" + std::to_string(10000 + i) + ".JPG"), jpeg);
        auto group = std::make_shared<media::AssetsGroup>(name, media::kAssetsGroupAlbum, folder, true);
        group->setAssetsFilter(media::AssetsFilter::AllPhotos);
        return group;
    }

    // The album's grid in the picker's stack, its photos read.
    std::shared_ptr<RLPadPhotoPickerViewController> openGrid(const std::shared_ptr<media::AssetsGroup>& group) {
        auto board = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
        auto grid = std::dynamic_pointer_cast<RLPadPhotoPickerViewController>(
            board->instantiateViewControllerWithIdentifier(RLPadPhotoPickerViewController::kClassName));
        grid->assetGroup = group;
        auto stack = std::make_shared<RLPadImagePickerViewController>();
        stack->setViewControllers({grid}, false);
        window->setRootViewController(stack);
        window->layoutIfNeeded();
        const size_t count = static_cast<size_t>(group->numberOfAssets());
        (void)core::RunLoop::main().runUntil([&] { return grid->assets.size() == count; }, 120);
        window->layoutIfNeeded();
        rltest::drain();
        return grid;
    }

    // Seconds of ten one-screen moves up the grid (it opens at its end).
    double swipe(const std::shared_ptr<media::AssetsGroup>& group) {
        auto grid = openGrid(group);
        auto& view = *grid->collectionView;
        const double screen = view.bounds().height();
        const auto start = rlbench::Clock::now();
        for (int i = 0; i < kSwipes; ++i) {
            view.setContentOffset({0, std::max(0.0, view.contentOffset().y - screen)});
            window->layoutIfNeeded();
        }
        return rlbench::secondsSince(start);
    }

    // Seconds of binding one screen of photos in a binder handed the album.
    double bind(const std::shared_ptr<media::AssetsGroup>& group) {
        RLPadAssetList photos;
        group->enumerateAssets([&](std::shared_ptr<media::Asset> asset, int, bool&) {
            if (asset) photos.push_back(std::move(asset));
        });
        auto board = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
        auto binder = std::dynamic_pointer_cast<RLPadImagePOIBinderViewController>(
            board->instantiateViewControllerWithIdentifier(RLPadImagePOIBinderViewController::kClassName));
        auto stack = std::make_shared<RLPadImagePickerViewController>();
        binder->assets = photos;
        stack->setViewControllers({binder}, false);
        window->setRootViewController(stack);
        window->layoutIfNeeded();
        rltest::drain();
        std::vector<std::shared_ptr<OstraPOI>> places;
        for (int i = 0; i < 10; ++i) {
            places.push_back(OstraPOI::poiFromDict(
                {{"id", 1000 + i}, {"name", "Place " + std::to_string(i)}, {"category", 11}, {"type", 5}}));
            binder->addPlace(places.back(), false);
        }
        binder->selectPlace(places.front());
        window->layoutIfNeeded();
        rltest::drain();
        const auto start = rlbench::Clock::now();
        for (int i = 0; i < kScreenOfPhotos; ++i) {
            binder->bindAsset(binder->unbindedAssets.front(), places.front());
            window->layoutIfNeeded();
            rltest::advance(ui::CollectionView::kUpdateDuration);
            rltest::drain();
        }
        const double seconds = rlbench::secondsSince(start);
        window->setRootViewController(RLNavigationController::create(ui::ViewController::create()));
        rltest::drain();
        return seconds;
    }
};

// The large album's `step` beside the small one's, in the same iterations.
rlbench::Sides largeBesideSmall(benchmark::State& state, double (Stage::*step)(const std::shared_ptr<media::AssetsGroup>&)) {
    Stage stage;
    rlbench::Sides sides;
    for (auto _ : state) {
        sides.baseline += (stage.*step)(stage.small);
        const double work = (stage.*step)(stage.large);
        sides.work += work;
        state.SetIterationTime(work);
    }
    sides.report(state);
    return sides;
}

void BM_PadPickerSwipe5000Beside500(benchmark::State& state) {
    const auto sides = largeBesideSmall(state, &Stage::swipe);
    state.counters["per_swipe_ms"] = state.iterations() ? sides.work * 1000 / kSwipes / double(state.iterations()) : 0;
}
BENCHMARK(BM_PadPickerSwipe5000Beside500)->Apply(rlbench::ratioRow);

void BM_PadBinderScreen5000Beside500(benchmark::State& state) { (void)largeBesideSmall(state, &Stage::bind); }
BENCHMARK(BM_PadBinderScreen5000Beside500)->Apply(rlbench::ratioRow);

}  // namespace
