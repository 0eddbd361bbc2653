// Reading page addresses as commands: parsing each address of a mixed set
// (every one of the nineteen commands, commands with wrong part counts, plain
// web addresses) against its baseline from the same run, splitting the same
// addresses on ":" alone. The gap is what the command table costs per
// navigation on top of the split every navigation needs anyway.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/shell/RLWebCommand.h"

namespace {

const std::vector<std::string>& addresses() {
    static const std::vector<std::string> list = {
        "app:jump:adduser",
        "app:jump:user:5",
        "app:jump:trip:42",
        "app:jump:trip:42:waypoint:7",
        "app:follow:9",
        "app:jump:trip:42:waypoint:7:comment",
        "safari:https://example.com:8443/a?b=c",
        "app:jump:place:destination/places/3/:overview",
        "app:jump:place:destination/places/3/:tips:88",
        "app:login",
        "app:edit:trip",
        "app:share_product_via_weixin:rlAppSchema.product",
        "app:share",
        "app:notification:ORDER_PAID",
        "app:transaction:alipay:20260712001",
        "app:alert:%7B%22en%22%3A%7B%22title%22%3A%22Pay%22%7D%7D",
        "app:bookmark:state:1",
        "app:jump:webview:http://www.roamlight.com/pages/tours/",
        "x:load:finish",
        "app:open:x",
        "app:jump:trip:42:stop:7",
        "http://www.roamlight.com/pages/campaign/",
        "https://www.roamlight.com/trips/42/#wp7",
    };
    return list;
}

void BM_ParseCommands(benchmark::State& state) {
    const auto& list = addresses();
    for (auto _ : state) {
        for (const auto& url : list) {
            auto command = RLWebCommand::parse(url);
            benchmark::DoNotOptimize(command.kind);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_ParseCommands);

// Baseline: only the split.
void BM_SplitOnly(benchmark::State& state) {
    const auto& list = addresses();
    for (auto _ : state) {
        for (const auto& url : list) {
            auto parts = RLWebCommand::split(url);
            benchmark::DoNotOptimize(parts.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_SplitOnly);

}  // namespace
