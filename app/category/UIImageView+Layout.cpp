/*
 * Answers an image view's natural size from its image, through one process-wide hook.
 */
#include "app/category/UIImageView+Layout.h"

namespace Layout {

gfx::Size intrinsicContentSize(const ui::ImageView& imageView) { return ui::imageSize(imageView.image()); }

void load() { ui::ImageView::intrinsicContentSizeHook = intrinsicContentSize; }

}  // namespace Layout
