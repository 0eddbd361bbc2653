#pragma once
// Decoding pictures off the main loop. A photo from the network or the
// library can take hundreds of milliseconds to decode; the main loop never
// waits for one.
#include <functional>

#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/graphics/Image.h"

namespace gfx {

// Decodes `data` with `options` on a global queue, then runs `completion`
// on the main loop with the picture or the decoder's error (a picture over
// options.maxPixels, a broken or unknown file). Never calls `completion`
// from inside this call.
void decodeInBackground(core::Data data, DecodeOptions options, std::function<void(core::Result<Image>)> completion);

}  // namespace gfx
