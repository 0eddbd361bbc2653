// Build-time step of the stand-in web API: makes the seed photos from the
// photographs of a Debian wallpaper package (listed in
// resources/standin/photos.json) in the sizes the seed uses: photo-NN.jpg
// at most 800 px on the longer side, avatar-NN.png, 200 x 200 from the
// centre, and animated-00.gif, a looping slideshow of the first three
// photos at 320 x 240 (so the app meets every picture format it reads).
// The stand-in adds EXIF per waypoint when it seeds.
//
// Usage: gen_standin_photos <photos.json> <output folder>
#include <gif_lib.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"

namespace {

int appendBytes(GifFileType* gif, const GifByteType* bytes, int n) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), size_t(n));
    return n;
}

// A looping GIF of the frames (all of one size), each shown `centiseconds`,
// each with its own 256-colour palette.
std::string slideshowGif(const std::vector<gfx::Image>& frames, int centiseconds) {
    std::string out;
    if (frames.empty()) return out;
    const int w = frames[0].pixelWidth(), h = frames[0].pixelHeight();
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendBytes, &error);
    if (!gif) return {};
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, nullptr) == GIF_OK;
    EGifSetGifVersion(gif, true);
    // Loop for ever (the application extension browsers and viewers read).
    const GifByteType loop[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
    const size_t n = size_t(w) * size_t(h);
    for (const auto& frame : frames) {
        if (!ok) break;
        std::vector<GifByteType> r(n), g(n), b(n), indices(n);
        const auto& rgba = frame.rgba();
        for (size_t i = 0; i < n; ++i) r[i] = rgba[i * 4], g[i] = rgba[i * 4 + 1], b[i] = rgba[i * 4 + 2];
        GifColorType palette[256];
        int colours = 256;
        ok = GifQuantizeBuffer(unsigned(w), unsigned(h), &colours, r.data(), g.data(), b.data(), indices.data(),
                               palette) == GIF_OK;
        ColorMapObject* map = ok ? GifMakeMapObject(256, palette) : nullptr;
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, centiseconds, NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        const size_t extLength = EGifGCBToExtension(&gcb, ext);
        ok = map && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(extLength), ext) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, w, h, false, map) == GIF_OK;
        for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(gif, &indices[size_t(y) * w], w) == GIF_OK;
        if (map) GifFreeMapObject(map);
    }
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    return ok ? out : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_standin_photos <photos.json> <output folder>\n");
        return 2;
    }
    auto list = core::readText(argv[1]);
    auto parsed = core::parseJson(list.value_or(""));
    if (!parsed.ok() || !parsed->is_object()) {
        std::fprintf(stderr, "gen_standin_photos: cannot read %s\n", argv[1]);
        return 1;
    }
    std::filesystem::path folder = core::stringValue(*parsed, "folder");
    std::filesystem::path out = argv[2];
    if (!core::createDirectories(out).ok()) return 1;
    int index = 0;
    std::vector<gfx::Image> slides;
    for (const auto& entry : core::arrayValue(*parsed, "photos")) {
        auto source = folder / core::stringValue(entry, "file");
        gfx::DecodeOptions options;
        options.maxPixelSize = 800;
        auto image = gfx::Image::load(source, options);
        if (!image.ok()) {
            std::fprintf(stderr, "gen_standin_photos: %s: %s (is %s installed? scripts/deps installs it)\n",
                         source.c_str(), image.error().message.c_str(), core::stringValue(*parsed, "package").c_str());
            return 1;
        }
        gfx::Image upright = image->rotatedToUp();
        auto photo = upright.jpegData(0.85);
        auto avatar = upright.aspectFilled(200, 200).pngData();
        if (!photo.ok() || !avatar.ok() ||
            !core::writeAtomically(out / core::format("photo-%02d.jpg", index), *photo).ok() ||
            !core::writeAtomically(out / core::format("avatar-%02d.png", index), *avatar).ok()) {
            std::fprintf(stderr, "gen_standin_photos: cannot write photo %d\n", index);
            return 1;
        }
        if (slides.size() < 3) slides.push_back(upright.aspectFilled(320, 240, gfx::Interpolation::High));
        ++index;
    }
    const std::string gif = slideshowGif(slides, 100);
    if (gif.empty() || !core::writeAtomically(out / "animated-00.gif", gif).ok()) {
        std::fprintf(stderr, "gen_standin_photos: cannot write the animated GIF\n");
        return 1;
    }
    return 0;
}
