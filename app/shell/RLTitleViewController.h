#pragma once
// A drop-down title for the navigation bar: a text and an arrow in one
// button (titleView). Tapping it tells the delegate; the app then sets
// `selected`, which flips the arrow by half a turn (0.3 s) and moves its
// shadow from above to below.
//
// Main loop only. The delegate is not kept.
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class Control;
class ImageView;
class Label;
}  // namespace ui
class RLTitleViewController;

class RLTitleViewControllerDelegate {
public:
    virtual ~RLTitleViewControllerDelegate() = default;
    virtual void didClickedTitleView(RLTitleViewController& controller) = 0;
};

class RLTitleViewController : public ui::ViewController {
public:
    static constexpr double kFlipSeconds = 0.3;
    std::string className() const override { return "RLTitleViewController"; }

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::ImageView> titleImageView;
    void setDelegate(const std::shared_ptr<RLTitleViewControllerDelegate>& delegate) { delegate_ = delegate; }
    // The controller's view (made on first use).
    std::shared_ptr<ui::View> titleView() { return view(); }

    bool selected() const { return selected_; }
    void setSelected(bool selected);
    void onTitleViewClicked(const std::shared_ptr<ui::Control>& sender);
    // The arrow's shadow in the bar's shadow colour, one point above / below.
    void addUpperShadow();
    void addDropShadow();
    void removeShadow();

    void loadView() override;
    void viewDidLoad() override;

private:
    void setArrowShadow(double offsetY);
    std::weak_ptr<RLTitleViewControllerDelegate> delegate_;
    bool selected_ = false;
};
