#pragma once
// Image views with an enabled and a disabled picture (icons that grey out):
// both are attached to the image view (held strongly, dropped with it).
// Main thread only.
#include <memory>

#include "platform/ui/ImageView.h"

namespace RLAddition {

void setenabledImage(const std::shared_ptr<ui::ImageView>& imageView, ui::ImagePtr image);
ui::ImagePtr enabledImage(const std::shared_ptr<ui::ImageView>& imageView);
// Stores the disabled picture and takes the picture shown now as the enabled one.
void setdisabledImage(const std::shared_ptr<ui::ImageView>& imageView, ui::ImagePtr image);
ui::ImagePtr disabledImage(const std::shared_ptr<ui::ImageView>& imageView);
// Shows the enabled picture for true, the disabled one for false.
void setEnabled(const std::shared_ptr<ui::ImageView>& imageView, bool enabled);

}  // namespace RLAddition
