// A components row of 20 items (icons and texts, one auto-fitting) rendered
// into its view, against its baseline from the same run: the same 20 views
// (image views and labels with the same frames) made and placed by hand.
// Both measure the real text faces, as screens do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/widgets/OstraComponentsView.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// Compares OstraComponentsView's rendering of a row with building equivalent views directly. Both
// benchmarks take their content from twentyItems, ten icons and ten texts in turn. The first hands
// the items to one view and renders them again on each pass. The second empties a plain view on
// each pass and walks the same items, making an image view or label for each and carrying the
// right edge forward as the next start.
std::vector<std::shared_ptr<OstraAttrItem>> twentyItems() {
    auto icon = std::make_shared<gfx::Image>(gfx::Image::fromColor({0.3, 0.7, 0.8, 1}, 32, 36));
    // At scale 2 the 32 x 36 pixels measure 16 x 18 points, the size the hand-placed image views
    // are given.
    icon->setScale(2);
    auto font = gfx::Font::fontWithName("RLGotham-Book", 12);
    std::vector<std::shared_ptr<OstraAttrItem>> items;
    for (int i = 0; i < 20; ++i) {
        auto item = std::make_shared<OstraAttrItem>();
        if (i % 2 == 0) {
            item->image = icon;
        } else {
            item->text = "Day " + std::to_string(i) + " · 京都";
            item->font = font;
            item->color = gfx::RGB(92, 92, 92);
        }
        item->margin = {4, 0};
        // Item 5 is odd, so the one auto-fitting item is a text.
        item->autoFitWidth = i == 5;
        items.push_back(item);
    }
    return items;
}

void BM_ComponentsRow20Items(benchmark::State& state) {
    auto row = OstraComponentsView::create();
    row->items = twentyItems();
    row->setMaxWidth(1200);
    for (auto _ : state) {
        row->renderWithLeft(0, 0, 20);
        benchmark::DoNotOptimize(row->subviews().data());
    }
}
BENCHMARK(BM_ComponentsRow20Items)->Unit(benchmark::kMicrosecond);

void BM_ComponentsRow20Items_Baseline_PlacedByHand(benchmark::State& state) {
    auto row = ui::View::create();
    const auto items = twentyItems();
    auto& measurer = gfx::TextMeasurer::current();
    for (auto _ : state) {
        // Loops over a copy, because removing a view changes the list of subviews being walked.
        for (const auto& v : std::vector<std::shared_ptr<ui::View>>(row->subviews())) v->removeFromSuperview();
        double x = 0;
        for (const auto& item : items) {
            std::shared_ptr<ui::View> v;
            if (item->image) {
                auto iv = ui::ImageView::withImage(item->image);
                iv->setFrame({x + item->margin.x, 0, 16, 18});
                v = iv;
            } else {
                auto label = ui::Label::create();
                label->setFont(item->font);
                label->textColor = item->color;
                label->setText(item->text);
                // The width is rounded up to a whole point so that the label is never narrower
                // than its measured line.
                label->setFrame({x + item->margin.x, 0, std::ceil(measurer.lineWidth(item->text, *item->font)), 20});
                v = label;
            }
            // The next item starts from this edge plus its own margin. The first icon spans 4 to
            // 20, so the first text begins at 24.
            x = v->frame().maxX();
            row->addSubview(v);
        }
        // The row's width is known only after the last item is placed.
        row->setFrame({0, 0, x, 20});
        benchmark::DoNotOptimize(row->subviews().data());
    }
}
BENCHMARK(BM_ComponentsRow20Items_Baseline_PlacedByHand)->Unit(benchmark::kMicrosecond);

}  // namespace
