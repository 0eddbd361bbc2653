#pragma once
// A soft blur of a picture: two passes (across, then down) of nine shifted
// copies added up with falling weights (0.22, then 0.19, 0.12, 0.05, 0.01
// at 1 to 4 points each side). The weights add up to 0.96, so the result
// is a little darker than the source. Any thread.
#include "platform/ui/Layer.h"

namespace ImageBlur {

// A blurred copy at scale 1 and the picture's size in points; nullptr for
// no picture, an empty one for an empty picture.
ui::ImagePtr imageWithGaussianBlur(const ui::ImagePtr& image);

}  // namespace ImageBlur
