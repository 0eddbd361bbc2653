/*
 * A button that keeps its ticked state and swaps its picture on each tap. create() must build the
 * object before setup() runs, because shared_from_this() needs a shared owner and so cannot work
 * in a constructor.
 */
#include "app/widgets/OstraCheckbox.h"

#include "platform/core/Bundle.h"
#include "platform/graphics/Canvas.h"

namespace {
// A bundle image by name; a missing one is drawn as a labelled placeholder.
ui::ImagePtr bundleImage(const char* name) {
    if (auto file = core::Bundle::imageNamed(name)) {
        gfx::DecodeOptions options;
        options.scale = file->scale;
        auto image = gfx::Image::load(file->path, options);
        if (image.ok()) return std::make_shared<gfx::Image>(std::move(*image));
    }
    // Reached both when the name is not found and when the file fails to decode.
    return gfx::placeholderImage(name);
}
}  // namespace

std::shared_ptr<OstraCheckbox> OstraCheckbox::create(const ui::Rect& frame) {
    auto box = std::make_shared<OstraCheckbox>(frame);
    box->setup();
    return box;
}

void OstraCheckbox::setup() {
    contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
    titleEdgeInsets = {0, 5, 0, 0};
    setImage(bundleImage(kNotTickedImage), ui::ControlStateNormal);
    // The button holds this action, so a strong pointer here would keep the box alive for ever.
    std::weak_ptr<OstraCheckbox> weak = std::static_pointer_cast<OstraCheckbox>(shared_from_this());
    addAction(
        [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
            if (auto self = weak.lock()) self->toggle();
        },
        ui::ControlEventTouchUpInside);
}

void OstraCheckbox::toggle() {
    isChecked = !isChecked;
    setImage(bundleImage(isChecked ? kTickedImage : kNotTickedImage), ui::ControlStateNormal);
}
