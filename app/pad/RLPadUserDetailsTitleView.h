#pragma once
// The title bar of a detail pane of the tablet user page: a title on a
// plate that hugs it, centred in the bar's superview but never under the
// buttons, laid out again whenever the bar changes width, a back button (hidden
// on a pane's first page) and a close button, over a line that starts after
// the back button when it shows. An empty title shows neither label nor
// plate. The pane sets the actions. Main loop only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
}

class RLPadUserDetailsTitleView : public ui::View {
public:
    static constexpr double kHeight = 64;
    // Kept clear at each end for the back and close buttons.
    static constexpr double kButtonRoom = 56;
    // The plate's margin on each side of the title.
    static constexpr double kPlatePadding = 16;
    static std::shared_ptr<RLPadUserDetailsTitleView> create(double width);
    std::string className() const override { return "RLPadUserDetailsTitleView"; }

    std::string title;
    bool backButtonHidden = true;
    std::shared_ptr<ui::View> titleBGView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> backButton;
    std::shared_ptr<ui::Button> closeButton;
    std::shared_ptr<ui::View> lineView;
    std::function<void()> onBack;
    std::function<void()> onClose;

    void setTitle(const std::string& text) { title = text; }
    void setBackButtonHidden(bool hidden) { backButtonHidden = hidden; }
    // Shows the title and the back button as set, and lays them out.
    void updateUI();
    void layoutUI();
    void layoutSubviews() override;

    explicit RLPadUserDetailsTitleView(const ui::Rect& frame) : ui::View(frame) {}
};
