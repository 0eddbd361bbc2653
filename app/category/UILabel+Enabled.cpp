/*
 * Keeps an enabled and a disabled text colour for a label in a side table and copies one of them
 * into the label's textColor on each switch. After load(), the label hook leads to setEnabled,
 * which only reads the table; the two colour setters are what create entries.
 */
#include "app/category/UILabel+Enabled.h"

#include "app/category/AttachedValues.h"

namespace Enabled {

namespace {

struct Colors {
    std::optional<gfx::Color> enabled;
    std::optional<gfx::Color> disabled;
};

AttachedValues<Colors>& colors() {
    static AttachedValues<Colors> table;
    return table;
}

Colors& colorsOf(const std::shared_ptr<ui::Label>& label) {
    if (Colors* c = colors().get(label.get())) return *c;
    // A label's first colour creates an entry with both fields unset, so the one not being set
    // stays nullopt.
    colors().set(label, Colors{});
    return *colors().get(label.get());
}

const Colors* find(const ui::Label& label) { return colors().get(&label); }

}  // namespace

void load() {
    ui::Label::enabledLookHook = [](ui::Label& label, bool enabled) { setEnabled(label, enabled); };
}

void setEnabledTextColor(const std::shared_ptr<ui::Label>& label, const gfx::Color& color) {
    if (label) colorsOf(label).enabled = color;
}

std::optional<gfx::Color> enabledTextColor(const std::shared_ptr<ui::Label>& label) {
    const Colors* c = label ? find(*label) : nullptr;
    return c ? c->enabled : std::nullopt;
}

void setDisabledTextColor(const std::shared_ptr<ui::Label>& label, const gfx::Color& color) {
    if (!label) return;
    Colors& c = colorsOf(label);
    // This overwrites an enabled colour stored earlier, so a different one has to be set after
    // this call.
    c.enabled = label->textColor;
    c.disabled = color;
}

std::optional<gfx::Color> disabledTextColor(const std::shared_ptr<ui::Label>& label) {
    const Colors* c = label ? find(*label) : nullptr;
    return c ? c->disabled : std::nullopt;
}

void setEnabled(ui::Label& label, bool enabled) {
    const Colors* c = find(label);
    // A missing entry and an unset field both end as nullopt, which value_or below turns into
    // black.
    const std::optional<gfx::Color> color = c ? (enabled ? c->enabled : c->disabled) : std::nullopt;
    label.textColor = color.value_or(gfx::Color::black());
    label.setNeedsDisplay();
}

}  // namespace Enabled
