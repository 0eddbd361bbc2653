#pragma once
// Pill-shaped buttons with a one-point border whose colours change while
// pressed. The colours come from interface-file attributes or code before
// awakeFromNib; awakeFromNib fills those not set (pressed background = the
// background, border clear, pressed border = the border) and rounds the ends.
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"

class RLBorderedButton : public ui::Button {
public:
    using ui::Button::Button;
    static std::shared_ptr<RLBorderedButton> create(const ui::Rect& frame = {}) {
        return std::make_shared<RLBorderedButton>(frame);
    }
    std::string className() const override { return "RLBorderedButton"; }

    std::optional<gfx::Color> borderColor() const { return borderColor_; }
    // Kept and shown on the layer.
    void setBorderColor(const gfx::Color& color);
    std::optional<gfx::Color> highlightedBorderColor;
    std::optional<gfx::Color> normalBackgroundColor;
    std::optional<gfx::Color> highlightedBackgroundColor;

    virtual void awakeFromNib();
    void setHighlighted(bool highlighted) override;

protected:
    std::optional<gfx::Color> borderColor_;
};

// The tablet's: light grey border, cream at rest, teal with a dark teal
// border while pressed.
class RLPadBorderedButton : public RLBorderedButton {
public:
    using RLBorderedButton::RLBorderedButton;
    std::string className() const override { return "RLPadBorderedButton"; }
    void awakeFromNib() override;
    void setHighlighted(bool highlighted) override;
};

// The tablet's toggle: teal border, cream at rest, teal while pressed or
// selected.
class RLPadBorderedButton3 : public RLBorderedButton {
public:
    using RLBorderedButton::RLBorderedButton;
    std::string className() const override { return "RLPadBorderedButton3"; }
    void awakeFromNib() override;
    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
};
