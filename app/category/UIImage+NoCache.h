#pragma once
// Bundle pictures read afresh on every call, outside the shared named-image
// cache (screens load many one-off pictures this way). nullptr when the
// bundle has no such picture or it does not decode. Main thread only.
#include <string_view>

#include "platform/ui/Layer.h"

namespace NoCache {

// The picture of exactly that file name, extension included
// ("navbar_ok.png"; the screen's scale picks an "@2x" file). A name
// without an extension names no picture file: nullptr.
ui::ImagePtr imageNamedWithoutCache(std::string_view fileName);
// The picture `name`.png.
ui::ImagePtr imageWithFileName(std::string_view name);

}  // namespace NoCache
