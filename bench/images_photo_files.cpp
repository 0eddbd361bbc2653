// The three JPEG files kept for a photo waypoint (full size, "big" with the
// long side 1600, a 290-wide thumbnail) made from one 4032 x 3024 camera
// JPEG, against a single plain libjpeg-turbo decode and encode of the same
// photo. Target: the three files within 1.5x of the plain round trip.
//
// Every run allocates ~48 MB of fresh pages; on virtual machines where page
// faults are slow that cost swamps the work. To compare the work itself run
// with GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=1073741824
// so freed buffers are reused.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BareJpeg.h"
#include "platform/graphics/Image.h"

namespace {

constexpr int kW = 4032, kH = 3024;

// A camera-like picture: smooth light, some edges and fine grain, so the
// encoder has realistic work (a flat image would flatter everyone).
const core::Data& cameraJpeg() {
    static const core::Data data = [] {
        gfx::Image img(kW, kH);
        auto& p = img.rgba();
        std::uint32_t seed = 12345;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = int(seed >> 28) - 8;
                std::uint8_t* q = &p[(size_t(y) * kW + x) * 4];
                const bool edge = ((x / 300) + (y / 220)) % 2;
                q[0] = std::uint8_t(std::clamp(60 + x * 150 / kW + grain + (edge ? 30 : 0), 0, 255));
                q[1] = std::uint8_t(std::clamp(90 + y * 120 / kH + grain, 0, 255));
                q[2] = std::uint8_t(std::clamp(170 - (x + y) * 90 / (kW + kH) + grain, 0, 255));
                q[3] = 255;
            }
        return *img.jpegData(0.92);
    }();
    return data;
}

// One plain decode to RGB and encode back, straight on libjpeg-turbo.
size_t plainRoundTrip(const core::Data& in, int quality) {
    return barejpeg::encode(barejpeg::decode(in.data(), in.size()), quality);
}

void BM_PlainTurboDecodeEncode(benchmark::State& state) {
    const core::Data& in = cameraJpeg();
    const int quality = int(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(plainRoundTrip(in, quality));
}

// Full size decoded once; "big" and the thumbnail scaled from it.
void BM_ThreePhotoFiles_FromOneDecode(benchmark::State& state) {
    const core::Data& in = cameraJpeg();
    const double quality = state.range(0) / 100.0;
    for (auto _ : state) {
        auto full = gfx::Image::decode(in);
        auto original = full->jpegData(quality);
        gfx::Image big = full->scaledToFit(1600, 1600, gfx::Interpolation::High);
        auto bigData = big.jpegData(quality);
        gfx::Image small = big.scaledTo(290, int(290.0 * big.pixelHeight() / big.pixelWidth()), gfx::Interpolation::High);
        auto smallData = small.jpegData(quality);
        benchmark::DoNotOptimize(original->size() + bigData->size() + smallData->size());
    }
}

// "big" and the thumbnail decoded again with the decoder's DCT scaling (n/8).
void BM_ThreePhotoFiles_DctScaledDecodes(benchmark::State& state) {
    const core::Data& in = cameraJpeg();
    const double quality = state.range(0) / 100.0;
    for (auto _ : state) {
        auto full = gfx::Image::decode(in);
        auto original = full->jpegData(quality);
        gfx::DecodeOptions bigOpt;
        bigOpt.maxPixelSize = 1600;
        auto big = gfx::Image::decode(in, bigOpt);
        auto bigData = big->jpegData(quality);
        gfx::DecodeOptions smallOpt;
        smallOpt.maxPixelSize = 387;  // 290 wide at 4:3
        auto small = gfx::Image::decode(in, smallOpt);
        auto smallData = small->jpegData(quality);
        benchmark::DoNotOptimize(original->size() + bigData->size() + smallData->size());
    }
}

// The pieces, to see where the time goes.
void BM_DecodeFull(benchmark::State& state) {
    const core::Data& in = cameraJpeg();
    for (auto _ : state) benchmark::DoNotOptimize(gfx::Image::decode(in)->pixelWidth());
}
void BM_DecodeScaled1600(benchmark::State& state) {
    gfx::DecodeOptions opt;
    opt.maxPixelSize = 1600;
    const core::Data& in = cameraJpeg();
    for (auto _ : state) benchmark::DoNotOptimize(gfx::Image::decode(in, opt)->pixelWidth());
}
void BM_ScaleFullTo1600(benchmark::State& state) {
    const gfx::Image full = *gfx::Image::decode(cameraJpeg());
    for (auto _ : state) benchmark::DoNotOptimize(full.scaledToFit(1600, 1600, gfx::Interpolation::High).pixelWidth());
}

}  // namespace

BENCHMARK(BM_PlainTurboDecodeEncode)->Arg(85)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreePhotoFiles_FromOneDecode)->Arg(85)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreePhotoFiles_DctScaledDecodes)->Arg(85)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeScaled1600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleFullTo1600)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
