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

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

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

struct Err {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};
void fail(j_common_ptr c) { longjmp(reinterpret_cast<Err*>(c->err)->jump, 1); }

// One plain decode to RGB and encode back, straight on libjpeg-turbo.
size_t plainRoundTrip(const core::Data& in, int quality) {
    jpeg_decompress_struct d;
    Err err;
    d.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = fail;
    if (setjmp(err.jump)) std::abort();
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, in.data(), in.size());
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    const int w = int(d.output_width), h = int(d.output_height);
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = rgb.data() + size_t(d.output_scanline) * w * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);

    jpeg_compress_struct c;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = fail;
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = rgb.data() + size_t(c.next_scanline) * w * 3;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::free(out);
    return outSize;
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
