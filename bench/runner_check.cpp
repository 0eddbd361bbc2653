// The runner's screen check on a busy phone screen (a list of 60 cards of a
// picture, two captions and a button under a bar: some 330 views) after a
// long tour (20,000 texts of the service's answers recorded), beside drawing
// the same screen as a `shot` does, from the same run.
#include <benchmark/benchmark.h>

#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tools/roamlight/ScreenCheck.h"
#include "tools/roamlight/ScreenLanguage.h"

namespace {

using namespace ui;

std::shared_ptr<Window> busyScreen() {
    Screen::mainScreen().usePhone();
    auto window = Window::create();
    window->setBackgroundColor(gfx::Color::white());
    auto controller = std::make_shared<ViewController>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    auto root = controller->view();
    auto list = ScrollView::create({0, 64, 320, 455});
    list->setContentSize({320, 60 * 64.0});
    root->addSubview(list);
    auto thumb = std::make_shared<gfx::Image>(gfx::Image::fromColor({0.3, 0.7, 0.8, 1}, 88, 88));
    for (int row = 0; row < 60; ++row) {
        auto card = View::create({8, 4 + row * 64.0, 304, 56});
        card->setBackgroundColor(gfx::Color::white());
        auto picture = ImageView::withImage(thumb);
        picture->setFrame({6, 6, 44, 44});
        card->addSubview(picture);
        auto title = Label::create({58, 6, 180, 20});
        title->setText("旅行日记 Trip " + std::to_string(row));
        title->setFont(gfx::Font::boldSystemFontOfSize(14));
        card->addSubview(title);
        auto sub = Label::create({58, 28, 180, 18});
        sub->setText("3 days · 12 photos");
        sub->setFont(gfx::Font::systemFontOfSize(11));
        sub->textColor = gfx::RGB(153, 153, 153);
        card->addSubview(sub);
        auto button = Button::create({244, 14, 52, 28});
        button->setTitle("View");
        button->setTitleColor(gfx::RGB(74, 189, 204));
        card->addSubview(button);
        list->addSubview(card);
    }
    auto bar = View::create({0, 20, 320, 44});
    bar->setBackgroundColor(gfx::RGB(250, 250, 250));
    auto heading = Label::create({100, 10, 120, 24});
    heading->setText("Featured");
    bar->addSubview(heading);
    root->addSubview(bar);
    window->layoutIfNeeded();
    return window;
}

void BM_CheckABusyScreen(benchmark::State& state) {
    auto window = busyScreen();
    runner::ScreenCheck check;
    for (int i = 0; i < 20000; ++i) check.content().add("旅行日记 Trip " + std::to_string(i));
    size_t findings = 0;
    for (auto _ : state) findings = check.examine().size();
    state.counters["findings"] = static_cast<double>(findings);
    window->setHidden(true);
}
BENCHMARK(BM_CheckABusyScreen)->Unit(benchmark::kMillisecond);

// The baseline: the screen drawn as a `shot` draws it (at scale 2).
void BM_DrawTheSameScreen(benchmark::State& state) {
    auto window = busyScreen();
    for (auto _ : state) benchmark::DoNotOptimize(Application::sharedApplication()->renderScreen(2));
    window->setHidden(true);
}
BENCHMARK(BM_DrawTheSameScreen)->Unit(benchmark::kMillisecond);

}  // namespace
