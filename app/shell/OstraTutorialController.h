#pragma once
// The older four-page tutorial (nib "OstraTutorialView"). It stays in the
// app, but nothing opens it today. Its pages scroll sideways under a page
// control; the status bar hides while it shows; "skip" pops it, "start"
// closes it like the first-run tutorial.
//
// Main loop only.
#include <memory>

#include "app/shell/OstraViewControllerBase.h"
#include "platform/ui/ScrollView.h"

namespace ui {
class PageControl;
}

class OstraTutorialController : public OstraViewControllerBase, public ui::ScrollViewDelegate {
public:
    static constexpr const char* kNibName = "OstraTutorialView";
    static constexpr int kPageCount = 4;
    static std::shared_ptr<OstraTutorialController> initWithDefaultView() {
        return initWithNibName<OstraTutorialController>(kNibName);
    }
    static void registerNib();
    std::string className() const override { return "OstraTutorialController"; }

    std::shared_ptr<ui::ScrollView> sv;
    std::shared_ptr<ui::PageControl> pageControl;

    void skip();
    void start();

    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void followScroll();
};
