#pragma once
// Bundle pictures by name, as screens ask for them: through the shared
// named-image cache (decoded once per process, kept until the process state
// is reset) or read from the file on every call. Names follow
// core::Bundle::imageNamed ("icon", "icon.png", "images/icon", the screen's
// scale picking "@2x" files). A missing or undecodable file answers nullptr;
// callers treat that as "no picture". A name the bundle lacks is logged and
// kept as missed (core::Bundle::missedImages), unless it was only probed.
//
// Main thread only (the cache is not locked).
#include <string_view>

#include "platform/ui/Layer.h"

namespace ui {

// Cached: the same picture object for the same name.
ImagePtr imageNamed(std::string_view name);
// Uncached: a new picture decoded from the file each time.
ImagePtr imageNamedUncached(std::string_view name);
// Cached, for a caller that probes for a picture it may well lack (a
// variant before its fallback): a miss is expected, so not kept as missed.
ImagePtr probeImageNamed(std::string_view name);

}  // namespace ui
