/*
 * Checks or completes a file name, then leaves the loading to ui::imageNamedUncached.
 */
#include "app/category/UIImage+NoCache.h"

#include <string>

#include "platform/ui/NamedImages.h"

namespace NoCache {

ui::ImagePtr imageNamedWithoutCache(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    const size_t slash = fileName.rfind('/');
    // The dot must belong to the last path component and have something after it: "icons.d/star"
    // and "star." are both refused.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) || dot + 1 == fileName.size())
        return nullptr;
    return ui::imageNamedUncached(fileName);
}

ui::ImagePtr imageWithFileName(std::string_view name) {
    if (name.empty()) return nullptr;
    return ui::imageNamedUncached(std::string(name) + ".png");
}

}  // namespace NoCache
