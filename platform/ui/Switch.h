#pragma once
// An on/off switch (51 x 31). A tap toggles it and sends ValueChanged;
// setOn in code sends nothing.
#include "platform/ui/Control.h"

namespace ui {

class Switch : public Control {
public:
    Switch();
    explicit Switch(const Rect& frame);
    static std::shared_ptr<Switch> create(const Rect& frame = {}) { return std::make_shared<Switch>(frame); }
    std::string className() const override { return "Switch"; }

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    std::optional<Color> onTintColor;
    std::optional<Color> thumbTintColor;

    Size sizeThatFits(Size size) const override { (void)size; return {51, 31}; }
    void setFrame(const Rect& frame) override;  // the size stays 51 x 31
    void endTracking(const Touch& touch, const Event* event) override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    bool on_ = false;
};

}  // namespace ui
