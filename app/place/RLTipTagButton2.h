#pragma once
// The small buttons of a tags view, 19 points high in the system font of
// size 11, each holding its tag. RLTipTagButton2 is the plain grey one; the
// header and flag looks derive from it.
#include <memory>
#include <optional>
#include <string>

#include "app/model/RLTipTag.h"
#include "platform/ui/Button.h"

class RLTipTagButton2 : public ui::Button {
public:
    // Frame (0, 0, 0, 19), the font and the grey look.
    RLTipTagButton2();
    std::string className() const override { return "RLTipTagButton2"; }

    // Sets the normal title, then updateUI; returns the frame size.
    ui::Size setTagName(const std::optional<std::string>& name);
    // Keeps the origin; width = the title's width in the title font, rounded
    // up, + 20 (20 without a title); height 19.
    void updateUI();

    // The width a button needs for `name` (what updateUI sets).
    static double widthForName(const std::optional<std::string>& name);

    std::shared_ptr<RLTipTag> tipTag;

    static constexpr double kHeight = 19;
};

// The tag filter header's button: white titles, grey backgrounds, the accent
// colour when selected, rounded corners.
class RLTipTagHeaderButton : public RLTipTagButton2 {
public:
    RLTipTagHeaderButton();
    std::string className() const override { return "RLTipTagHeaderButton"; }
};

// A tip row's tag: grey title on the stretched bundle image "tip_tag_flag_bg".
class RLTipTagFlagButton : public RLTipTagButton2 {
public:
    RLTipTagFlagButton();
    std::string className() const override { return "RLTipTagFlagButton"; }
};
