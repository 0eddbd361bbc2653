#pragma once
// Appearance proxies of view classes: a global style table by class name
// (View::className()). A view whose class has an entry takes the entry's
// values when it joins a window, for the values not set on the view itself.
// Bars have richer tables of their own (NavigationBar::appearance,
// BarButtonItem::appearance, Toolbar::appearance and their "contained in"
// forms). Entries are forgotten by a process reset. Main thread only.
#include <optional>
#include <string>

#include "platform/graphics/Color.h"

namespace ui {

class View;

struct ViewAppearance {
    std::optional<gfx::Color> backgroundColor;
    std::optional<gfx::Color> tintColor;
};

// The entry of a class name (made empty on first use).
ViewAppearance& appearanceForClass(const std::string& className);
// Gives `view` what its class's entry says and the view leaves unset.
void applyClassAppearance(View& view);

}  // namespace ui
