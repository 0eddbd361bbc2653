// The photo browser paging, beside its baseline in the same run:
// - paging one page at a time through N photos (the scroll step, tiling,
//   recycling, the current page's bookkeeping, the neighbours' loading from
//   the shared image cache's memory) against N bare ui::ScrollView offset
//   changes with three subviews moved along;
// - the counters say how many decoded images the browser's photos held at
//   most during the walk (three pages' worth, whatever N) and how many the
//   memory cache kept (its count limit of the launch, 20).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/photo/GVPhoto.h"
#include "app/photo/GVPhotoBrowser.h"
#include "app/photo/GVTitleView.h"
#include "app/photo/XJImageCache.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

constexpr int kCacheCountLimit = 20;

// Photos of URLs whose images wait in the shared cache's memory.
class CachedSource : public GVPhotoBrowserDelegate {
public:
    explicit CachedSource(int count) {
        auto cache = XJImageCache::sharedImageCache();
        cache->setMemCacheCountLimit(kCacheCountLimit);
        auto picture = std::make_shared<const gfx::Image>(gfx::Image::fromColor({0.3, 0.5, 0.2, 1}, 64, 48));
        for (int i = 0; i < count; ++i) {
            const std::string url = "http://photos.example/browser/" + std::to_string(i) + ".jpg";
            photos.push_back(RLPhoto::photoWithURL(url));
            urls.push_back(url);
        }
        this->picture = picture;
    }
    // Puts the images of pages near `index` back in memory (the cache keeps only 20).
    void warm(size_t index) {
        auto cache = XJImageCache::sharedImageCache();
        for (size_t i = index; i < std::min(urls.size(), index + 3); ++i) cache->storeImage(picture, urls[i], false);
    }
    unsigned numberOfPhotosInPhotoBrowser(GVPhotoBrowser&) override { return static_cast<unsigned>(photos.size()); }
    std::shared_ptr<GVPhotoProtocol> photoBrowserPhotoAtIndex(GVPhotoBrowser&, unsigned index) override {
        return index < photos.size() ? photos[index] : nullptr;
    }
    std::vector<std::shared_ptr<GVPhotoProtocol>> photos;
    std::vector<std::string> urls;
    std::shared_ptr<const gfx::Image> picture;
};

size_t imagesHeld(const CachedSource& source) {
    return static_cast<size_t>(std::count_if(source.photos.begin(), source.photos.end(),
                                             [](const auto& p) { return p->underlyingImage() != nullptr; }));
}

void BM_BrowserPaging(benchmark::State& state) {
    rltest::TempHome home;
    const int count = static_cast<int>(state.range(0));
    ui::Screen::mainScreen().usePhone(true);
    auto window = ui::Window::create();
    auto root = ui::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto source = std::make_shared<CachedSource>(count);
    auto browser = GVPhotoBrowser::initWithDelegate(source);
    auto stack = GVNavigationController::initWithRootViewController(browser);
    root->presentViewController(stack, false);
    rltest::drain();
    rltest::advance(1);
    auto paged = browser->pagingScrollView();
    const double width = paged->bounds().width();
    size_t heldMax = 0;
    for (auto _ : state) {
        paged->setContentOffset({0, 0});
        for (int i = 1; i < count; ++i) {
            source->warm(static_cast<size_t>(i));
            paged->setContentOffset({width * i, 0});
            rltest::drain();  // loading ends arrive a turn later
            state.PauseTiming();
            heldMax = std::max(heldMax, imagesHeld(*source));
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * (count - 1));
    state.counters["images_held_max"] = static_cast<double>(heldMax);
    state.counters["memory_cache_kept"] = static_cast<double>(XJImageCache::sharedImageCache()->memCache->count());
    browser->closeBrowser();
    rltest::advance(1);
    XJImageCache::sharedImageCache()->ioQueue->waitIdle();
}
BENCHMARK(BM_BrowserPaging)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_BrowserPaging_Baseline_BareScrollView(benchmark::State& state) {
    rltest::TempHome home;
    const int count = static_cast<int>(state.range(0));
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    auto paged = ui::ScrollView::create({-10, 0, 340, 568});
    paged->pagingEnabled = true;
    paged->setContentSize({340.0 * count, 568});
    window->addSubview(paged);
    std::vector<std::shared_ptr<ui::View>> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(ui::View::create({340.0 * i + 10, 0, 320, 568}));
        paged->addSubview(pages.back());
    }
    for (auto _ : state) {
        paged->setContentOffset({0, 0});
        for (int i = 1; i < count; ++i) {
            paged->setContentOffset({340.0 * i, 0});
            // The three pages follow the offset, as a pager's would.
            for (int k = 0; k < 3; ++k) pages[k]->setFrame({340.0 * (i - 1 + k) + 10, 0, 320, 568});
            rltest::drain();
        }
    }
    state.SetItemsProcessed(state.iterations() * (count - 1));
}
BENCHMARK(BM_BrowserPaging_Baseline_BareScrollView)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
