#pragma once
// Image files made in memory for the decoder, downloader and image-cache
// tests: JPEGs of any size and GIFs (giflib's encoder). Header-only: include
// it only from test programs that link the graphics library.
#include <gif_lib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace rltest {

// A JPEG of w x h pixels: a colour ramp with some grain, so that its size
// grows like a photo's. Empty when encoding fails.
inline std::string sampleJpeg(int w, int h, double quality = 0.85) {
    gfx::Image img(w, h);
    auto& p = img.rgba();
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            std::uint8_t* q = &p[(size_t(y) * w + x) * 4];
            q[0] = std::uint8_t((x * 255 / (w > 1 ? w - 1 : 1) + (seed >> 28)) & 0xff);
            q[1] = std::uint8_t((y * 255 / (h > 1 ? h - 1 : 1) + (seed >> 26 & 7)) & 0xff);
            q[2] = std::uint8_t(96 + (seed >> 29));
            q[3] = 255;
        }
    auto data = img.jpegData(quality);
    return data ? std::string(data->begin(), data->end()) : std::string();
}

// Palette indices of gifFile().
enum GifColor { kGifRed = 0, kGifGreen = 1, kGifBlue = 2, kGifWhite = 3 };

struct GifTestFrame {
    int left = 0, top = 0, width = 0, height = 0;  // 0 x 0: the whole screen
    int color = kGifRed;                           // every pixel of the frame
    int delayCentiseconds = 10;
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparentColor = NO_TRANSPARENT_COLOR;
    bool interlace = false;
    // When set, the colour of each pixel (frame coordinates) instead of `color`.
    std::function<int(int x, int y)> colorAt = nullptr;
};

inline int appendGifBytes(GifFileType* gif, const GifByteType* bytes, int n) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), size_t(n));
    return n;
}

// An animated (or, with one frame, still) GIF of width x height.
inline std::string gifFile(int width, int height, const std::vector<GifTestFrame>& frames) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendGifBytes, &error);
    if (!gif) return {};
    const GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 2, 0, map);
    for (const auto& f : frames) {
        GraphicsControlBlock gcb{f.disposal, false, f.delayCentiseconds, f.transparentColor};
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext);
        const int w = f.width ? f.width : width, h = f.height ? f.height : height;
        EGifPutImageDesc(gif, f.left, f.top, w, h, f.interlace, nullptr);
        std::vector<GifPixelType> line(size_t(w), GifPixelType(f.color));
        // Interlaced frames are written in the order of the four passes.
        std::vector<int> rows;
        if (f.interlace) {
            const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = start[p]; y < h; y += step[p]) rows.push_back(y);
        } else {
            for (int y = 0; y < h; ++y) rows.push_back(y);
        }
        for (int y : rows) {
            if (f.colorAt)
                for (int x = 0; x < w; ++x) line[size_t(x)] = GifPixelType(f.colorAt(x, y));
            EGifPutLine(gif, line.data(), w);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// A small two-frame animation: red for 0.2 s, then blue for 0.3 s.
inline std::string twoFrameGif(int width = 8, int height = 6) {
    return gifFile(width, height, {{.color = kGifRed, .delayCentiseconds = 20}, {.color = kGifBlue, .delayCentiseconds = 30}});
}

}  // namespace rltest
