#pragma once
// A check box: a button whose image shows whether it is ticked; each tap
// flips it. Title inset 5 points from the left, content aligned left.
#include <memory>

#include "platform/ui/Button.h"

class OstraCheckbox : public ui::Button {
public:
    using ui::Button::Button;
    // Built in code: the look set and the tap wired.
    static std::shared_ptr<OstraCheckbox> create(const ui::Rect& frame = {});
    std::string className() const override { return "OstraCheckbox"; }

    bool isChecked = false;
    // Flips isChecked and shows the matching image (the tap's action).
    void toggle();

    inline static constexpr const char* kTickedImage = "checkbox_ticked.png";
    inline static constexpr const char* kNotTickedImage = "checkbox_not_ticked.png";

protected:
    // The look and the tap action; run once when built.
    void setup();
};
