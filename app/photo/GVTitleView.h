#pragma once
// The photo browser's title and the navigation stack it is shown in.
//
// GVTitleView: one label (single-label mode, centred) or two halves with a
// 10-point gap (the first right-aligned, the second left-aligned), white
// system font 20, each line-height high and 3 points below the middle. It
// takes its superview's bounds when moved into one.
//
// GVNavigationBar re-centres every GVTitleView on it after its own layout
// (keeping the title's right edge), and keeps one background picture per
// bar height: the default one for 44-point bars and the landscape one for
// the 32-point bars of a phone on its side.
//
// GVNavigationController: the stack every opening screen presents the
// browser in (cross-dissolve, modal). Making it pushes the root without
// animation and records the event "相册模式打开" with the class name of the
// app's visible screen. It allows every rotation its top screen allows and
// presents in the orientation the top screen prefers. While the browser
// hides its controls it pins the bar above the screen (navigationBarTop),
// so the stack's own layout does not bring the bar back.
//
// Main loop only.
#include <map>
#include <memory>
#include <optional>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Toolbar.h"

namespace ui {
class Label;
}

class GVTitleView : public ui::View {
public:
    static constexpr double kGap = 10;
    static constexpr double kBaselineShift = 3;

    static std::shared_ptr<GVTitleView> initWithFrame(const ui::Rect& frame);
    // Use initWithFrame (the labels join the view there).
    explicit GVTitleView(const ui::Rect& frame = {});
    std::string className() const override { return "GVTitleView"; }

    bool singleLabelMode() const { return singleLabelMode_; }
    // Marks the layout only when the mode changes.
    void setSingleLabelMode(bool single);
    const std::shared_ptr<ui::Label>& mainLabel() const { return mainLabel_; }
    const std::shared_ptr<ui::Label>& subLabel() const { return subLabel_; }

    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    bool singleLabelMode_ = true;
    std::shared_ptr<ui::Label> mainLabel_, subLabel_;
};

class GVNavigationBar : public ui::NavigationBar {
public:
    static std::shared_ptr<GVNavigationBar> create() { return std::make_shared<GVNavigationBar>(); }
    std::string className() const override { return "GVNavigationBar"; }

    // The picture for bars of these metrics (the one shown follows the bar's height).
    void setBackgroundImage(ui::ImagePtr image, ui::BarMetrics metrics);
    ui::ImagePtr backgroundImage(ui::BarMetrics metrics) const;
    using ui::NavigationBar::backgroundImage;

    void layoutSubviews() override;

private:
    std::map<ui::BarMetrics, ui::ImagePtr> images_;
};

// The browser's bottom bar (a toolbar class that adds nothing).
class GVToolbar : public ui::Toolbar {
public:
    using ui::Toolbar::Toolbar;
    std::string className() const override { return "GVToolbar"; }
};

class GVNavigationController : public ui::NavigationController {
public:
    static std::shared_ptr<GVNavigationController> initWithRootViewController(
        const std::shared_ptr<ui::ViewController>& root);
    GVNavigationController();
    std::string className() const override { return "GVNavigationController"; }

    // Where the bar's top stays on every layout of the stack; nullopt: where
    // the stack puts it.
    std::optional<double> navigationBarTop;

    void viewDidLayoutSubviews() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const { return true; }
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
};
