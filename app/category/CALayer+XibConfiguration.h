#pragma once
// The border colour of a layer as a colour object: interface files set a
// view's border colour through the key path "layer.borderUIColor".
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/ui/Layer.h"

namespace XibConfiguration {

inline void setBorderUIColor(const std::shared_ptr<ui::Layer>& layer, const gfx::Color& color) {
    if (layer) layer->borderColor = color;
}
inline gfx::Color borderUIColor(const std::shared_ptr<ui::Layer>& layer) {
    return layer ? layer->borderColor : gfx::Color::black();
}

}  // namespace XibConfiguration
