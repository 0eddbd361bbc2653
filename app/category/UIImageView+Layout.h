#pragma once
// The natural size of every image view of the app: its image's size, or
// zero without an image (where the platform answers "no natural size").
#include "platform/ui/ImageView.h"

namespace Layout {

gfx::Size intrinsicContentSize(const ui::ImageView& imageView);

// Installs intrinsicContentSize for every image view
// (ui::ImageView::intrinsicContentSizeHook). The app runs it at launch; a
// process reset removes it.
void load();

}  // namespace Layout
