#include "platform/ui/NamedImages.h"

#include <map>
#include <string>

#include "platform/core/Bundle.h"
#include "platform/core/Reset.h"
#include "platform/graphics/Image.h"

namespace ui {

namespace {

std::map<std::string, ImagePtr, std::less<>>& cache() {
    static auto& c = *[] {
        auto* m = new std::map<std::string, ImagePtr, std::less<>>();
        core::registerResetHook([m] { m->clear(); });
        return m;
    }();
    return c;
}

}  // namespace

namespace {

ImagePtr decode(const core::Bundle::ImageFile& file) {
    gfx::DecodeOptions options;
    options.scale = file.scale;
    auto image = gfx::Image::load(file.path, options);
    if (!image.ok()) return nullptr;
    return std::make_shared<const gfx::Image>(std::move(*image));
}

}  // namespace

ImagePtr imageNamedUncached(std::string_view name) {
    auto file = core::Bundle::imageNamed(name);
    return file ? decode(*file) : nullptr;
}

namespace {

ImagePtr cachedImageNamed(std::string_view name, core::Bundle::ImageMiss miss) {
    auto file = core::Bundle::imageNamed(name, miss);
    if (!file) return nullptr;
    // Keyed by the file found: "dot" and "dot.png" share a picture, and a
    // bundle pointed elsewhere has its own.
    auto& c = cache();
    std::string key = file->path.string();
    if (auto it = c.find(key); it != c.end()) return it->second;
    auto image = decode(*file);
    // Misses are not remembered: a picture fixed later is read then.
    if (image) c.emplace(std::move(key), image);
    return image;
}

}  // namespace

ImagePtr imageNamed(std::string_view name) { return cachedImageNamed(name, core::Bundle::ImageMiss::Reported); }

ImagePtr probeImageNamed(std::string_view name) { return cachedImageNamed(name, core::Bundle::ImageMiss::Expected); }

}  // namespace ui
