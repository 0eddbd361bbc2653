#pragma once
// An older screen that shows another controller's view (or a view of its
// own) full screen, without navigation bar or status bar, with a back
// button on top. The trip page and the remote trip editor show their map
// this way.
//
// The hosted controller is not a child controller: the container passes its
// appearance transitions on by hand, after its own, so the hosted one is
// visible (isVisible) exactly while the container is. Set it before the
// container's view loads: its view is placed in viewDidLoad.
//
// The nib "OstraFullScreenView" (registerNib) holds a screen-sized view and
// the back button (top left, vBack), hidden over a hosted controller that
// has its own (OstraFullScreenHosted). The status bar hides (fading) when the
// screen appears; before system 7.0 it comes back when the screen goes.
//
// With neither a hosted controller nor a full-size view (opened by name
// without a key) it shows a line saying there is nothing to show, and logs
// it; by name the key "tripId" hosts that trip's full-screen map.
//
// Main thread only.
#include <memory>

#include "app/shell/OstraViewControllerBase.h"

namespace ui {
class Button;
}

// A hosted controller that brings its own back button (the full-screen
// trip map's toolbar): the container then shows none of its own, so the
// screen has one way back.
class OstraFullScreenHosted {
public:
    virtual ~OstraFullScreenHosted() = default;
    virtual bool hasOwnBackButton() const = 0;
};

class OstraFullScreenController : public OstraViewControllerBase {
public:
    static constexpr const char* kNibName = "OstraFullScreenView";

    static std::shared_ptr<OstraFullScreenController> initWithDefaultView();
    std::string className() const override { return "OstraFullScreenController"; }
    // The nib's loader: the view, fullsizeView left empty, the back button.
    static void registerNib();

    std::shared_ptr<ui::ViewController> controller() const { return controller_; }
    // Another controller replaces the hosted one (the old one's view leaves
    // its superview); the same one changes nothing.
    void setController(const std::shared_ptr<ui::ViewController>& controller);
    // Shown when there is no controller (a nib outlet).
    std::shared_ptr<ui::View> fullsizeView;
    // Kept above the hosted view (a nib outlet).
    std::shared_ptr<ui::Button> backButton;

    void viewDidLoad() override;
    bool prefersStatusBarHidden() const override { return true; }
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void unload_and_dealoc() override;

private:
    // What shows with neither a controller nor a full-size view: a line
    // saying there is nothing to show.
    std::shared_ptr<ui::View> emptyNote();
    std::shared_ptr<ui::ViewController> controller_;
};
