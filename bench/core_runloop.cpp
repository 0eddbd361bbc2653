// Main-loop throughput: tasks posted from the main thread and from other
// threads, drained by the loop.
#include <atomic>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/RunLoop.h"

namespace {

void BM_RunLoopPostedTasks(benchmark::State& state) {
    auto& loop = core::RunLoop::main();
    loop.reset();
    loop.useVirtualClock(0);
    const int64_t batch = state.range(0);
    int64_t ran = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < batch; ++i) loop.post([&ran] { ++ran; });
        while (loop.runOnce()) {
        }
    }
    if (ran != batch * static_cast<int64_t>(state.iterations())) state.SkipWithError("tasks lost");
    state.SetItemsProcessed(ran);
}
BENCHMARK(BM_RunLoopPostedTasks)->Arg(1)->Arg(100)->Arg(10000);

// Four threads post while the main thread pumps, as network and queue
// completions arrive in the app.
void BM_RunLoopTasksFromOtherThreads(benchmark::State& state) {
    auto& loop = core::RunLoop::main();
    loop.reset();
    loop.useVirtualClock(0);
    constexpr int kThreads = 4;
    const int perThread = static_cast<int>(state.range(0));
    int64_t total = 0;
    for (auto _ : state) {
        std::atomic<int> ran{0};
        std::vector<std::thread> posters;
        for (int t = 0; t < kThreads; ++t)
            posters.emplace_back([&] {
                for (int i = 0; i < perThread; ++i) loop.post([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
            });
        loop.runUntil([&] { return ran.load(std::memory_order_relaxed) == kThreads * perThread; }, 60.0);
        for (auto& p : posters) p.join();
        total += ran.load();
    }
    state.SetItemsProcessed(total);
}
BENCHMARK(BM_RunLoopTasksFromOtherThreads)->Arg(10000)->UseRealTime();

}  // namespace
