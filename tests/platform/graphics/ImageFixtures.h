#pragma once
// Small pictures made in memory for the image and metadata tests.
#include <cstdint>
#include <cstdlib>

#include <string_view>

#include "platform/core/Digest.h"
#include "platform/graphics/Image.h"

namespace rltest {

// A smooth colour ramp: red grows to the right, green downwards, blue fixed.
inline gfx::Image gradientImage(int w, int h) {
    gfx::Image img(w, h);
    auto& p = img.rgba();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* q = &p[(size_t(y) * w + x) * 4];
            q[0] = std::uint8_t(w > 1 ? x * 255 / (w - 1) : 0);
            q[1] = std::uint8_t(h > 1 ? y * 255 / (h - 1) : 0);
            q[2] = 96;
            q[3] = 255;
        }
    return img;
}

inline void setPixel(gfx::Image& img, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    std::uint8_t* q = &img.rgba()[(size_t(y) * img.pixelWidth() + x) * 4];
    q[0] = r;
    q[1] = g;
    q[2] = b;
    q[3] = a;
}

inline const std::uint8_t* pixelAt(const gfx::Image& img, int x, int y) {
    return &img.rgba()[(size_t(y) * img.pixelWidth() + x) * 4];
}

// Mean absolute difference of two images of the same size, per channel.
inline double meanDifference(const gfx::Image& a, const gfx::Image& b) {
    if (a.rgba().size() != b.rgba().size() || a.rgba().empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.rgba().size(); ++i) sum += std::abs(int(a.rgba()[i]) - int(b.rgba()[i]));
    return sum / double(a.rgba().size());
}

// The checksum of a PNG chunk over `n` bytes at `p` (type and data), for tests
// that forge headers.
inline std::uint32_t pngChunkCrc(const std::uint8_t* p, size_t n) {
    return core::crc32(std::string_view(reinterpret_cast<const char*>(p), n));
}

}  // namespace rltest
