#pragma once
// An image and a text side by side (image first, `paddingWidth` between),
// sized to them by layout: with a positive maxWidth the text wraps in what
// the image and padding leave of it (no room: no text); otherwise it is
// measured on one line. The view keeps its origin.
//
// Main loop only.
#include <memory>

#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class RLIconLabel : public ui::View {
public:
    RLIconLabel();
    static std::shared_ptr<RLIconLabel> create();
    std::string className() const override { return "RLIconLabel"; }

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
    double maxWidth = 320;
    double paddingWidth = 5;

    // Lays the two out and answers the view's new size (`size` is not used).
    ui::Size doLayout(ui::Size size);
    ui::Size layout(ui::Size size) { return doLayout(size); }

private:
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> textLabel_;
};
