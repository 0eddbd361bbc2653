#include "app/pad/PadLayout.h"

namespace padlayout {

std::shared_ptr<ui::View> addLeftPanelContainer(const std::shared_ptr<ui::View>& root, double edgeX, double width) {
    const auto bounds = root->bounds();
    auto container = ui::View::create(ui::Rect(edgeX - width, 0, width, bounds.height()));
    container->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
    container->setBackgroundColor(kPanelBackground);
    container->accessibilityIdentifier = "leftPanel";
    root->addSubview(container);
    return container;
}

}  // namespace padlayout
