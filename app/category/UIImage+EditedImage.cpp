#include "app/category/UIImage+EditedImage.h"

#include <mutex>

#include "platform/core/Device.h"
#include "platform/core/Reset.h"

namespace EditedImage {

namespace {
std::mutex& rendererMutex() {
    static std::mutex m;
    return m;
}
AdjustmentRenderer& rendererSlot() {
    static AdjustmentRenderer r;
    static std::once_flag once;
    std::call_once(once, [] {
        core::registerResetHook([] {
            std::lock_guard lock(rendererMutex());
            rendererSlot() = nullptr;
        });
    });
    return r;
}
}  // namespace

void setAdjustmentRenderer(AdjustmentRenderer renderer) {
    std::lock_guard lock(rendererMutex());
    rendererSlot() = std::move(renderer);
}

std::optional<gfx::Image> fullEditedImage(const media::AssetRepresentation& representation) {
    std::optional<core::Data> adjustments;
    bool system5 = core::Device::compareSystemVersion("5.0") >= 0 && core::Device::compareSystemVersion("6.0") < 0;
    if (!system5) {
        Json metadata = representation.metadata();
        if (auto xmp = core::optionalString(metadata, "AdjustmentXMP"))
            adjustments = core::Data(xmp->begin(), xmp->end());
    }
    auto full = representation.fullResolutionImage();
    if (!full.ok()) return std::nullopt;
    gfx::Image picture = std::move(*full);
    picture.setScale(representation.scale());
    picture.setOrientation(representation.orientation());
    if (adjustments) {
        AdjustmentRenderer renderer;
        {
            std::lock_guard lock(rendererMutex());
            renderer = rendererSlot();
        }
        // Without a filter service the edits cannot be applied: the plain
        // picture is still the photo, where nothing would lose it. The
        // renderer sees the picture as it is seen (its orientation set),
        // as the edits were made on it.
        if (renderer) {
            auto edited = renderer(picture, *adjustments);
            if (!edited.ok()) return std::nullopt;
            picture = std::move(*edited);
            picture.setScale(representation.scale());
        }
    }
    return picture;
}

}  // namespace EditedImage
