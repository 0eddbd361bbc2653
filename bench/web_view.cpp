// The web view over the real engine: the first view ready (the engine's
// start) beside a further view once it runs, and one page load from the HTTP
// fixture beside fetching the same page with the transport alone. Needs a
// display; a virtual one is started when the session has none. Build in
// Release.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/http/Transport.h"
#include "platform/ui/Display.h"
#include "platform/ui/WebView.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/TempHome.h"

namespace {

using Reply = rltest::ApiFixture::Reply;

struct Site {
    rltest::TempHome home;
    rltest::ApiFixture api;
    Site() {
        std::string body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Trip</title>"
                           "<style>body { font: 16px sans-serif; margin: 12px; } li { padding: 4px; }</style></head><body><h1>Trip</h1><ul>";
        for (int i = 0; i < 50; ++i) body += "<li>Day " + std::to_string(i + 1) + ": a walk along the river</li>";
        body += "</ul><script>document.title = 'Trip of ' + document.querySelectorAll('li').length + ' days';</script></body></html>";
        api.on("GET", "/trip", Reply::text(body, "text/html; charset=utf-8"));
    }
};

Site& site() {
    static Site s;
    return s;
}

class EndWatcher : public ui::WebViewDelegate {
public:
    int ended = 0;
    bool failed = false;
    void webViewDidFinishLoad(ui::WebView&) override { ++ended; }
    void webViewDidFailLoadWithError(ui::WebView&, const core::Error&) override {
        ++ended;
        failed = true;
    }
};

// A new view that has run a script: its page exists in the engine.
bool viewReady() {
    auto view = ui::WebView::create({0, 0, 320, 480});
    return view->stringByEvaluatingJavaScriptFromString("1 + 1") == "2";
}

void BM_WebViewFirstReady(benchmark::State& state) {
    if (!ui::ensureDisplay().ok()) {
        state.SkipWithError("no display");
        return;
    }
    if (ui::WebView::isEngineRunning()) {
        state.SkipWithError("the engine already runs; run this benchmark first");
        return;
    }
    for (auto _ : state)
        if (!viewReady()) state.SkipWithError("the engine did not start");
}
BENCHMARK(BM_WebViewFirstReady)->Iterations(1)->Unit(benchmark::kMillisecond);

// Baseline: the same once the engine runs.
void BM_WebViewNextReady(benchmark::State& state) {
    for (auto _ : state)
        if (!viewReady()) state.SkipWithError("the view did not become ready");
}
BENCHMARK(BM_WebViewNextReady)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_WebViewPageLoad(benchmark::State& state) {
    auto& s = site();
    auto view = ui::WebView::create({0, 0, 320, 480});
    auto watcher = std::make_shared<EndWatcher>();
    view->setDelegate(watcher);
    int n = 0;
    for (auto _ : state) {
        int before = watcher->ended;
        // A fresh address each time, so nothing comes from a cache.
        view->loadRequest(ui::WebRequest::requestWithURL(s.api.url("/trip?n=" + std::to_string(n++))));
        core::RunLoop::main().runUntil([&] { return watcher->ended > before; }, 30);
        if (watcher->failed || watcher->ended == before) state.SkipWithError("the page did not load");
    }
}
BENCHMARK(BM_WebViewPageLoad)->Unit(benchmark::kMillisecond);

// Baseline: the same page fetched by the transport, nothing drawn or run.
void BM_TransportPageFetch(benchmark::State& state) {
    auto& s = site();
    int n = 0;
    for (auto _ : state) {
        http::Request request;
        request.url = s.api.url("/trip?n=" + std::to_string(n++));
        bool done = false;
        int status = 0;
        http::TransferCallbacks callbacks;
        callbacks.completion = [&](http::Response r) {
            status = r.statusCode;
            done = true;
        };
        http::Transport::shared().start(request, std::move(callbacks));
        core::RunLoop::main().runUntil([&] { return done; }, 30);
        if (status != 200) state.SkipWithError("the fetch failed");
    }
}
BENCHMARK(BM_TransportPageFetch)->Unit(benchmark::kMillisecond);

}  // namespace
