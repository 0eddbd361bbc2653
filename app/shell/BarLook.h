#pragma once
// What a screen may change of the navigation bar it shares with the screens
// below it: taken when the screen comes, given back when it goes, so the
// screen under it finds the bar as it left it (its title's colour with it).
// Main loop only.
#include <optional>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"

namespace shell {

struct BarLook {
    ui::BarStyle style = ui::BarStyle::Default;
    bool translucent = true;
    std::optional<ui::Color> tint;
    std::optional<ui::Color> barTint;
    ui::TextAttributes title;

    [[nodiscard]] static BarLook of(const ui::NavigationBar& bar);
    // Sets every part on `bar` and rebuilds it.
    void applyTo(ui::NavigationBar& bar) const;
};

}  // namespace shell
