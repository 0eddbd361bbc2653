/*
 * Gives the tag buttons their looks and derives their width from the title. The base constructor
 * sets font, colours and height, and the two derived constructors then write their own colours and
 * backgrounds over it. Sizing runs from setTagName through updateUI to widthForName, which needs
 * no button, so a layout can be measured before its views exist.
 */
#include "app/place/RLTipTagButton2.h"

#include <cmath>

#include "app/category/UIImage+Color.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"

namespace {

// Shared by the title label and widthForName; if the two used different fonts, the computed widths
// would no longer fit the titles.
gfx::FontPtr tagFont() { return gfx::Font::systemFontOfSize(11); }

gfx::Color grey(int value) { return gfx::Color::fromBytes(value, value, value); }

// A bundle image, or none when the bundle lacks it.
ui::ImagePtr bundleImage(const std::string& name) {
    auto file = core::Bundle::imageNamed(name);
    if (!file) return nullptr;
    auto image = gfx::Image::load(file->path);
    if (!image) return nullptr;
    return std::make_shared<gfx::Image>(std::move(*image));
}

}  // namespace

RLTipTagButton2::RLTipTagButton2() : ui::Button(ui::Rect(0, 0, 0, kHeight)) {
    titleLabel()->setFont(tagFont());
    setTitleColor(grey(153), ui::ControlStateNormal);
    setTitleColor(grey(92), ui::ControlStateHighlighted);
    setTitleColor(gfx::Color::white(), ui::ControlStateSelected);
    setBackgroundImage(Color::imageWithColor(grey(242)), ui::ControlStateNormal);
    setBackgroundImage(Color::imageWithColor(grey(231)), ui::ControlStateHighlighted);
    setBackgroundImage(Color::imageWithColor(grey(231)), ui::ControlStateSelected);
}

double RLTipTagButton2::widthForName(const std::optional<std::string>& name) {
    if (!name || name->empty()) return 20;
    return std::ceil(gfx::TextMeasurer::current().lineWidth(*name, *tagFont())) + 20;
}

ui::Size RLTipTagButton2::setTagName(const std::optional<std::string>& name) {
    // The title must be set first, because updateUI reads it back to find the width.
    setTitle(name, ui::ControlStateNormal);
    updateUI();
    return frame().size;
}

void RLTipTagButton2::updateUI() {
    ui::Rect f = frame();
    setFrame(ui::Rect(f.origin, {widthForName(titleForState(ui::ControlStateNormal)), kHeight}));
}

RLTipTagHeaderButton::RLTipTagHeaderButton() {
    for (unsigned state : {ui::ControlStateNormal, ui::ControlStateHighlighted, ui::ControlStateSelected})
        setTitleColor(gfx::Color::white(), state);
    setBackgroundImage(Color::imageWithColor(grey(201)), ui::ControlStateNormal);
    setBackgroundImage(Color::imageWithColor(grey(92)), ui::ControlStateHighlighted);
    setBackgroundImage(Color::imageWithColor(gfx::Color::fromBytes(74, 189, 204)), ui::ControlStateSelected);
    // Equal and opposite insets move the title down one point without changing the height left for
    // it.
    titleEdgeInsets = {1, 0, -1, 0};
    setCornerRadius(2);
    // Without clipping, the square background pictures would cover the rounded corners.
    setClipsToBounds(true);
}

RLTipTagFlagButton::RLTipTagFlagButton() {
    for (unsigned state : {ui::ControlStateNormal, ui::ControlStateHighlighted, ui::ControlStateSelected})
        setTitleColor(grey(153), state);
    // Stays null when the picture cannot be loaded; the loop below then still replaces the grey
    // backgrounds set by the base constructor.
    ui::ImagePtr flag;
    if (auto image = bundleImage("tip_tag_flag_bg"))
        flag = std::make_shared<gfx::Image>(image->resizableWithCapInsets({2, 2, 2, 7}));
    for (unsigned state : {ui::ControlStateNormal, ui::ControlStateHighlighted, ui::ControlStateSelected})
        setBackgroundImage(flag, state);
    titleEdgeInsets = {1, 0, -1, 0};
}
