/*
 * Gives a form field its background from two named sublayers, which are looked up first and
 * created only when absent.
 */
#include "app/account/DecorateFormField.h"

#include "platform/graphics/Color.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace {

// The first sublayer with that name, made and put on top when there is none.
std::shared_ptr<ui::Layer> namedLayer(const std::shared_ptr<ui::Layer>& parent, const char* name) {
    for (const auto& layer : parent->sublayers())
        if (layer && layer->name == name) return layer;
    auto layer = ui::Layer::layer();
    layer->name = name;
    parent->addSublayer(layer);
    return layer;
}

}  // namespace

void DecorateFormField(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    view->setClipsToBounds(false);
    view->layer()->masksToBounds = false;
    const double w = view->frame().width(), h = view->frame().height();
    // The plate is made before the strip so that the strip is added above it. A field of 200 by 30
    // gets a plate from y -3 to 27, 215 wide, and a strip from 27 to 30, so the two meet without
    // overlapping.
    auto plate = namedLayer(view->layer(), kFormFieldPlateLayerName);
    plate->backgroundColor = gfx::Color::white();
    plate->setFrame({-15, -3, w + 15, h});
    auto strip = namedLayer(view->layer(), kFormFieldStripLayerName);
    strip->backgroundColor = gfx::Color::fromBytes(231, 231, 231);
    strip->setFrame({-15, h - 3, w + 15, 3});
}
