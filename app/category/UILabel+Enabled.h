#pragma once
// Labels that show one text colour while enabled and another while
// disabled ("key_enabledTextColor", "key_disabledTextColor"). Once load()
// ran, this replaces the enabled setter of every label (through
// ui::Label::enabledLookHook): setEnabled only switches the colour, and the
// label's own enabled state and dimming stay as they were. A colour that
// was never stored gives the platform's default text colour (black).
//
// load() belongs to the launch sequence; a process reset empties the hook.
// Main thread only.
#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/Label.h"

namespace Enabled {

void load();

void setEnabledTextColor(const std::shared_ptr<ui::Label>& label, const gfx::Color& color);
std::optional<gfx::Color> enabledTextColor(const std::shared_ptr<ui::Label>& label);
// Also keeps the label's current text colour as its enabled colour.
void setDisabledTextColor(const std::shared_ptr<ui::Label>& label, const gfx::Color& color);
std::optional<gfx::Color> disabledTextColor(const std::shared_ptr<ui::Label>& label);
// The text colour becomes the enabled colour (true) or the disabled one.
void setEnabled(ui::Label& label, bool enabled);

}  // namespace Enabled
