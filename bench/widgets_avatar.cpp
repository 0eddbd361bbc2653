// A round avatar of a 640 x 640 photo (drawn clipped to a circle at the
// screen's scale, 2), against its baseline from the same run: a plain
// scale of the same photo to the same 1280 x 1280 pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "app/category/UIImage+Avatar.h"
#include "platform/core/Device.h"
#include "platform/graphics/Image.h"

namespace {

std::shared_ptr<gfx::Image> photo640() {
    static const auto image = [] {
        auto img = std::make_shared<gfx::Image>(640, 640);
        auto& p = img->rgba();
        for (int y = 0; y < 640; ++y)
            for (int x = 0; x < 640; ++x) {
                std::uint8_t* q = &p[(size_t(y) * 640 + x) * 4];
                q[0] = std::uint8_t(x * 255 / 640);
                q[1] = std::uint8_t(y * 255 / 640);
                q[2] = std::uint8_t((x ^ y) & 255);
                q[3] = 255;
            }
        return img;
    }();
    return image;
}

void BM_RoundedAvatar640(benchmark::State& state) {
    core::Device::setScreenScale(2);
    auto photo = photo640();
    for (auto _ : state) {
        auto round = Avatar::roundedImageWithBounds(photo, {0, 0, 640, 640});
        benchmark::DoNotOptimize(round->rgba().data());
    }
}
BENCHMARK(BM_RoundedAvatar640)->Unit(benchmark::kMillisecond);

void BM_RoundedAvatar640_Baseline_PlainScale(benchmark::State& state) {
    auto photo = photo640();
    for (auto _ : state) {
        auto scaled = photo->scaledTo(1280, 1280);
        benchmark::DoNotOptimize(scaled.rgba().data());
    }
}
BENCHMARK(BM_RoundedAvatar640_Baseline_PlainScale)->Unit(benchmark::kMillisecond);

}  // namespace
