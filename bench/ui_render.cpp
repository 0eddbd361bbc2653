// Rendering a 320 x 568 phone screen of 200 views at scale 2 to a PNG file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

namespace {

using namespace ui;

// Rows of cells, each a card with a thumbnail, two labels and a button:
// 1 root + 39 rows x 5 views + 4 = 200 views.
std::shared_ptr<View> screenOf200Views() {
    auto root = View::create({0, 0, 320, 568});
    root->setBackgroundColor(gfx::RGB(251, 247, 237));
    // One image is shared by every thumbnail view, so building more rows adds views but no further
    // bitmaps.
    auto thumb = std::make_shared<gfx::Image>(gfx::Image::fromColor({0.3, 0.7, 0.8, 1}, 80, 80));
    // The count starts at 1 for the root and grows by 5 per card. Row 38 begins with 191 and
    // brings it to 196, where 196 + 5 fails the test, so 39 cards are made.
    int count = 1;
    for (int row = 0; count + 5 <= 196; ++row) {
        // Cards are 56 points high but only 14 apart, so each later card covers the lower 42
        // points of the one before it. The last, row 38, starts at 536 and runs past the screen's
        // bottom edge at 568.
        auto card = View::create({8, 4 + row * 14.0, 304, 56});
        card->setBackgroundColor(gfx::Color::white());
        card->setCornerRadius(6);
        card->layer()->borderWidth = 0.5;
        card->layer()->borderColor = gfx::RGB(201, 201, 201);
        auto iv = ImageView::withImage(thumb);
        iv->setFrame({6, 6, 44, 44});
        iv->setContentMode(ContentMode::ScaleAspectFill);
        iv->setClipsToBounds(true);
        card->addSubview(iv);
        auto title = Label::create({58, 6, 180, 20});
        title->setText("旅行日记 Trip " + std::to_string(row));
        title->setFont(gfx::Font::boldSystemFontOfSize(14));
        card->addSubview(title);
        auto sub = Label::create({58, 28, 180, 18});
        sub->setText("3 days · 12 photos · 京都");
        sub->setFont(gfx::Font::systemFontOfSize(11));
        sub->textColor = gfx::RGB(153, 153, 153);
        card->addSubview(sub);
        auto button = Button::create({244, 14, 52, 28});
        button->setTitle("View");
        button->setTitleColor(gfx::RGB(74, 189, 204));
        button->setCornerRadius(4);
        button->layer()->borderWidth = 1;
        button->layer()->borderColor = gfx::RGB(74, 189, 204);
        card->addSubview(button);
        root->addSubview(card);
        count += 5;
    }
    while (count < 200) {
        // Counts 196 to 199 leave remainders 4 to 7, so these one-point strips sit at 564 to 567,
        // the last four points of the screen.
        root->addSubview(View::create({0, 560.0 + count % 8, 320, 1}));
        ++count;
    }
    return root;
}

void BM_Render200ViewsAtScale2ToPng(benchmark::State& state) {
    auto root = screenOf200Views();
    auto path = std::filesystem::temp_directory_path() / "roamlight-bench-screen.png";
    // Laid out once before the loop, so the first layout is not part of the timing.
    root->layoutIfNeeded();
    for (auto _ : state) {
        auto status = renderToPng(root, path, 2);
        if (!status.ok()) state.SkipWithError(status.error().message.c_str());
    }
    // Every pass writes to the same path, so a single file is left to remove.
    std::filesystem::remove(path);
}
BENCHMARK(BM_Render200ViewsAtScale2ToPng)->Unit(benchmark::kMillisecond);

}  // namespace
