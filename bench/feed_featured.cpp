// The editors' photos, each row beside its baseline from the same
// iterations (`ratio` = work / baseline):
//   reading: a "featured/photos/" answer of 1,000 items into waypoints
//     against parsing the same text as JSON alone;
//   laying out: the photos grid with 1,000 tiles reloaded and scrolled end
//     to end in 400-point strokes, against a bare collection view of as many
//     fixed-size plain items reloaded and scrolled the same way.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/feed/FeedClasses.h"
#include "app/feed/RLFeaturedList.h"
#include "app/feed/RLFeaturedPhotosViewController.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Builds a page of photos as JSON text and times two jobs on it: turning the text into waypoints,
// and laying out and scrolling the grid that shows them. Each benchmark loop times the real work
// first and a barer version of it straight after, adding both to one Sides object, which reports
// them at the end. Only the work is given to the library as the iteration time. The two timed
// scrolls share one helper, so both views are driven by the same strokes.
constexpr int kPhotos = 1000;

// Repeats values as a real page might: 20 photos in a row share a trip, so items 0 to 19 get 5000
// and item 999 gets 5049, while five user ids, 7 to 11, take turns. Every third text is empty,
// starting with the first.
std::string photosText() {
    Json items = Json::array();
    for (int i = 0; i < kPhotos; ++i)
        items.push_back({{"id", i + 1},
                         {"trip_id", 5000 + i / 20},
                         {"trip_name", "Along the coast"},
                         {"text", i % 3 ? "Harbour at dawn." : ""},
                         {"photo", "http://127.0.0.1:9/p" + std::to_string(i) + ".jpg"},
                         {"w", 1600},
                         {"h", 1200},
                         {"user", {{"id", 7 + i % 5}, {"name", "Mia"}, {"avatar_m", "http://127.0.0.1:9/a.png"}}}});
    return core::toCompactJson(Json{{"items", items}, {"next_start", nullptr}});
}

void BM_FeaturedPhotosRead1000Items(benchmark::State& state) {
    rltest::TempHome home;
    const std::string text = photosText();
    rlbench::Sides sides;
    size_t made = 0;
    for (auto _ : state) {
        auto start = rlbench::Clock::now();
        auto parsed = core::parseJson(text);
        // Text that fails to parse is read as a null Json, and the items counter then shows how
        // many waypoints came out.
        auto page = RLFeaturedList::readPhotos({}, parsed.ok() ? *parsed : Json());
        const double work = rlbench::secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
        made = page.waypoints.size();
        start = rlbench::Clock::now();
        // The same text is parsed again, so a ratio of 1.25 means that building the waypoints adds
        // about a quarter of the parsing time. Both results live until the iteration ends, which
        // keeps freeing them out of either timing.
        auto bare = core::parseJson(text);
        benchmark::DoNotOptimize(bare);
        sides.baseline += rlbench::secondsSince(start);
    }
    sides.report(state);
    state.counters["items"] = double(made);
}
BENCHMARK(BM_FeaturedPhotosRead1000Items)->Apply(rlbench::ratioRow);

// Overrides no sizing method, so the item size comes from the layout. The reuse identifier must
// match the one registered on the bare view.
class FixedItems : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    int numberOfItemsInSection(ui::CollectionView&, int) override { return kPhotos; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& p) override {
        return view.dequeueReusableCellWithReuseIdentifier("item", p);
    }
};

// Starts and ends at the top, so each pass covers the same distance. The limit is read again
// before each stroke, as layout may change the content size, and finishing the glide lets the next
// stroke start from rest. Content no taller than the view gets no strokes.
void scrollThrough(ui::ScrollView& list) {
    list.setContentOffset({0, 0});
    while (list.contentOffset().y < list.maximumContentOffset().y) {
        list.drag({0, -400});
        list.finishDecelerating();
    }
    list.setContentOffset({0, 0});
}

void BM_FeaturedPhotosLayout1000Tiles(benchmark::State& state) {
    // Declared first, so it is destroyed last, after the windows and controllers below.
    rltest::TempHome home;
    ui::Screen::mainScreen().usePhone();
    ui::Application::sharedApplication()->launch();
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    registerFeedClasses();
    auto grid = std::dynamic_pointer_cast<RLFeaturedPhotosViewController>(
        shell::makeScreen(RLFeaturedPhotosViewController::kClassName));
    // Photos given and no further page: the grid asks for nothing.
    auto parsed = core::parseJson(photosText());
    grid->waypoints = RLFeaturedList::readPhotos({}, *parsed).waypoints;
    auto nav = RLNavigationController::create(grid);
    window->setRootViewController(nav);
    // Queued work and the first layout are finished here, outside the timed loop. The list's frame
    // is read only afterwards, when it has its final size to give to the bare view.
    rltest::drain();
    window->layoutIfNeeded();
    auto list = grid->collection();

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    // If two items fit across, 1,000 of them make 500 lines: 500 x 150 plus 499 gaps of 6, or
    // 77,994 points to scroll.
    layout->setItemSize({150, 150});
    layout->setMinimumInteritemSpacing(6);
    layout->setMinimumLineSpacing(6);
    auto items = std::make_shared<FixedItems>();
    auto bare = ui::CollectionView::create(list->frame(), layout);
    bare->registerClass<ui::CollectionViewCell>("item");
    bare->setDataSource(items);
    bare->setDelegate(items);
    auto stage = ui::Window::create();
    stage->addSubview(bare);
    stage->layoutIfNeeded();

    rlbench::Sides sides;
    for (auto _ : state) {
        auto start = rlbench::Clock::now();
        list->reloadData();
        // Layout comes before the scroll because the scroll's end depends on the content size.
        list->layoutIfNeeded();
        scrollThrough(*list);
        const double work = rlbench::secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
        start = rlbench::Clock::now();
        bare->reloadData();
        bare->layoutIfNeeded();
        scrollThrough(*bare);
        sides.baseline += rlbench::secondsSince(start);
    }
    sides.report(state);
    state.counters["content_height"] = list->contentSize().height;
}
BENCHMARK(BM_FeaturedPhotosLayout1000Tiles)->Apply(rlbench::ratioRow);

}  // namespace
