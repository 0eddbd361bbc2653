#pragma once
// The edits kept with a photo of the library: a chain of filters in the
// photo's XMP packet (the "AdjustmentXMP" of its metadata), as the library's
// own tools write it, applied when the edited picture is asked for. The
// chain is an attribute of the packet's description:
//
//   rledit:Filters="crop 0.1 0.05 0.8 0.9; rotate 90; exposure 0.2; contrast 1.1; saturation 0.6"
//
// in the namespace kAdjustmentNamespace. Steps run in order on the upright
// picture: crop (x, y, width, height as fractions of the picture), rotate
// (clockwise, a multiple of 90 degrees), exposure (-1..1, added to every
// channel), contrast (0..4, about the middle grey), saturation (0..4, 0 is
// grey). A packet without the attribute holds no edits of ours and leaves the
// picture as it is; a chain that cannot be read (an unknown step, a number
// out of its range, more than kMaxAdjustmentSteps steps) is an error, never
// a guess.
//
// Pure functions: any thread.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/graphics/Image.h"

namespace media {

inline constexpr const char* kAdjustmentNamespace = "http://ns.roamlight.app/edits/1.0/";
inline constexpr const char* kAdjustmentErrorDomain = "media.Adjustments";
inline constexpr size_t kMaxAdjustmentSteps = 32;

struct Adjustment {
    enum class Kind { Crop, Rotate, Exposure, Contrast, Saturation };
    Kind kind = Kind::Exposure;
    // Crop: x, y, width, height; the others use values[0].
    double values[4] = {0, 0, 0, 0};
};
using AdjustmentChain = std::vector<Adjustment>;

// The XMP packet that keeps `chain`.
[[nodiscard]] std::string adjustmentPacket(const AdjustmentChain& chain);
// The chain kept in `packet` (empty when it keeps none of ours).
[[nodiscard]] core::Result<AdjustmentChain> readAdjustmentPacket(std::string_view packet);
// `image` upright, through the chain: an upright picture of scale 1.
[[nodiscard]] core::Result<gfx::Image> applyAdjustments(const gfx::Image& image, const AdjustmentChain& chain);
// Both at once, in the shape of the edited-picture renderer the app installs.
[[nodiscard]] core::Result<gfx::Image> renderAdjustments(const gfx::Image& image, const core::Data& packet);
// The JPEG with `packet` as its XMP packet (in front of its other segments).
[[nodiscard]] core::Result<core::Data> jpegWithPacket(const core::Data& jpeg, const std::string& packet);

}  // namespace media
