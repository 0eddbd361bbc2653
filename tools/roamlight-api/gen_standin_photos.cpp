// Build-time step of the stand-in web API: makes the seed photos from the
// photographs of a Debian wallpaper package (listed in
// resources/standin/photos.json) in the sizes the seed uses: photo-NN.jpg
// at most 800 px on the longer side and avatar-NN.jpg, 200 x 200 from the
// centre. The stand-in adds EXIF per waypoint when it seeds.
//
// Usage: gen_standin_photos <photos.json> <output folder>
#include <cstdio>
#include <filesystem>

#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"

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
        auto avatar = upright.aspectFilled(200, 200).jpegData(0.85);
        if (!photo.ok() || !avatar.ok() ||
            !core::writeAtomically(out / core::format("photo-%02d.jpg", index), *photo).ok() ||
            !core::writeAtomically(out / core::format("avatar-%02d.jpg", index), *avatar).ok()) {
            std::fprintf(stderr, "gen_standin_photos: cannot write photo %d\n", index);
            return 1;
        }
        ++index;
    }
    return 0;
}
