#include "app/pad/PadLayout.h"

#include "platform/graphics/Image.h"
#include "platform/ui/NamedImages.h"

namespace padlayout {

std::shared_ptr<ui::View> addLeftPanelContainer(const std::shared_ptr<ui::View>& root, double edgeX) {
    const auto bounds = root->bounds();
    auto container = ui::View::create(ui::Rect(edgeX - kLeftPanelWidth, 0, kLeftPanelWidth, bounds.height()));
    container->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
    container->setBackgroundColor(kPanelBackground);
    container->accessibilityIdentifier = "leftPanel";
    root->addSubview(container);
    return container;
}

ui::ImagePtr panelCloseImage() {
    static const ui::ImagePtr image = []() -> ui::ImagePtr {
        auto white = ui::imageNamed("account_close");
        if (!white) return nullptr;
        return std::make_shared<const gfx::Image>(
            white->tinted(kPanelInk.rgba()));
    }();
    return image;
}

}  // namespace padlayout
