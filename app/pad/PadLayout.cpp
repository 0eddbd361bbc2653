#include "app/pad/PadLayout.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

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

std::shared_ptr<ui::Label> addLabel(ui::View& parent, const ui::Rect& frame, double size, bool bold, gfx::Color colour) {
    auto label = ui::Label::create(frame);
    label->setFont(bold ? gfx::Font::boldSystemFontOfSize(size) : gfx::Font::systemFontOfSize(size));
    label->textColor = colour;
    parent.addSubview(label);
    return label;
}

}  // namespace padlayout
