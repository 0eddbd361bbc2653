#pragma once
// The full-size picture of a photo-library photo with the edits made in the
// system's photo editor applied. Edits travel in the photo's metadata as
// "AdjustmentXMP": a serialized chain of image filters.
#include <functional>
#include <optional>

#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"

namespace EditedImage {

// Runs the filter chain serialized in `adjustments` over `image` (its
// orientation set) and renders the result over its extent. The app installs
// the photo library's own at launch (media::renderAdjustments); none is
// installed before, and a process reset forgets it.
using AdjustmentRenderer = std::function<core::Result<gfx::Image>(const gfx::Image& image, const core::Data& adjustments)>;
void setAdjustmentRenderer(AdjustmentRenderer renderer);

// The representation's full-resolution picture with its scale and
// orientation; with adjustments (not read on 5.x systems) and a renderer
// installed, the picture through their filter chain; with adjustments and
// no renderer, the plain picture. nullopt when the picture cannot be read
// or an installed renderer fails.
std::optional<gfx::Image> fullEditedImage(const media::AssetRepresentation& representation);

}  // namespace EditedImage
