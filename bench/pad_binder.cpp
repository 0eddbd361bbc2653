// The tablet photo-to-place binder with 500 photos and 100 places: every
// photo bound (the place selected, the photo moved from the unbound section
// to the place's, the place's row redrawn) and Done, beside a bare
// two-section ui::CollectionView of 500 plain items of the same size moving
// each item the same way, from the same iterations (`ratio` = work /
// baseline). The binder's opening and its places are set up untimed.
// photos_handed=500. One Debug run on a loaded machine: 2.87 s against a
// baseline of 0.18 s, ratio 14.9 (24.4 before the binder kept its
// thumbnails: every move redrew cells by decoding their photos again). What
// remains is mostly each photo's first thumbnail, which the bare grid does
// not draw.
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
#include "platform/media/Asset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Storyboard.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

constexpr int kBinderPhotos = 500;
constexpr int kBinderPlaces = 100;

// Two sections of plain cells: the bound ones and the unbound ones.
class BareTwoSections : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    int counts[2] = {0, kBinderPhotos};
    int numberOfSectionsInCollectionView(ui::CollectionView&) override { return 2; }
    int numberOfItemsInSection(ui::CollectionView&, int section) override { return counts[section]; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& path) override {
        return view.dequeueReusableCellWithReuseIdentifier("cell", path);
    }
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                   const ui::IndexPath&) override {
        return RLPadImagePOIBinderUnbindedImageCell::size();
    }
};

RLPadAssetList binderPhotos() {
    RLPadAssetList out;
    auto jpeg = gfx::Image::fromColor(gfx::RGBA{0.3, 0.5, 0.6, 1}, 16, 16).jpegData(0.8);
    for (int i = 0; i < kBinderPhotos && jpeg.ok(); ++i) {
        const std::string name = "IMG_" + std::to_string(1000 + i) + ".JPG";
        const auto file = media::PhotoLibrary::folder() / name;
        std::filesystem::create_directories(file.parent_path());
        if (!core::writeAtomically(file, *jpeg).ok()) break;
        out.push_back(std::make_shared<media::Asset>(file, name));
    }
    return out;
}

void BM_PadBinderBindAllAndDone(benchmark::State& state) {
    rltest::TempHome home;
    auto window = rlbench::padWindow();
    const auto photos = binderPhotos();
    if (photos.size() != static_cast<size_t>(kBinderPhotos)) {
        state.SkipWithError("the photo files could not be written");
        return;
    }
    std::vector<std::shared_ptr<OstraPOI>> places;
    for (int i = 0; i < kBinderPlaces; ++i)
        places.push_back(OstraPOI::poiFromDict(
            {{"id", 1000 + i}, {"name", "Place " + std::to_string(i)}, {"category", 11}, {"type", 5}}));
    auto board = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
    size_t handed = 0;
    rlbench::Sides sides;
    for (auto _ : state) {
        // Baseline: the same moves in a bare grid of the binder's frame.
        auto source = std::make_shared<BareTwoSections>();
        auto bare = ui::CollectionView::create(ui::Rect(300, 56, 724, 712), ui::CollectionViewFlowLayout::create());
        bare->registerClass<ui::CollectionViewCell>("cell");
        bare->setDataSource(source);
        bare->setDelegate(source);
        window->addSubview(bare);
        bare->layoutIfNeeded();
        auto start = rlbench::Clock::now();
        for (int i = 0; i < kBinderPhotos; ++i) {
            bare->performBatchUpdates([&] {
                source->counts[1]--;
                bare->moveItemAtIndexPath({1, 0}, {0, source->counts[0]++});
            });
            bare->layoutIfNeeded();
        }
        rltest::advance(ui::CollectionView::kUpdateDuration);
        rltest::drain();
        sides.baseline += rlbench::secondsSince(start);
        bare->removeFromSuperview();

        // The binder, opened in its stack with its places listed.
        auto binder = std::dynamic_pointer_cast<RLPadImagePOIBinderViewController>(
            board->instantiateViewControllerWithIdentifier(RLPadImagePOIBinderViewController::kClassName));
        auto stack = std::make_shared<RLPadImagePickerViewController>();
        stack->finishBlock = [&handed](const RLPadAssetList& assets) { handed += assets.size(); };
        binder->assets = photos;
        stack->setViewControllers({binder}, false);
        window->setRootViewController(stack);
        window->layoutIfNeeded();
        rltest::drain();
        for (const auto& place : places) binder->addPlace(place, false);
        window->layoutIfNeeded();
        start = rlbench::Clock::now();
        for (int i = 0; i < kBinderPhotos; ++i) {
            const auto& place = places[static_cast<size_t>(i % kBinderPlaces)];
            if (binder->selectedPlace != place) binder->selectPlace(place);
            binder->bindAsset(binder->unbindedAssets.front(), place);
            binder->view()->layoutIfNeeded();
        }
        rltest::advance(ui::CollectionView::kUpdateDuration);
        rltest::drain();
        binder->onDone();
        rltest::drain();
        sides.work += rlbench::secondsSince(start);
        state.SetIterationTime(rlbench::secondsSince(start));
    }
    sides.report(state);
    state.counters["photos_handed"] = state.iterations() ? double(handed) / double(state.iterations()) : 0;
}
BENCHMARK(BM_PadBinderBindAllAndDone)->Apply(rlbench::ratioRow);

}  // namespace
