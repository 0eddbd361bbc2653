#pragma once
// A navigation controller embedded in a screen of the outer stack (a tab
// content, a side-panel content). Trip pages and user pages pushed on it go
// to the outer stack instead (its parent's navigation controller), with the
// same animation flag, so they cover the tab frame; everything else is
// pushed here. Main thread only.
#include <memory>

#include "app/shell/RLNavigationController.h"

class RLPadNavigationController : public RLNavigationController {
public:
    static constexpr const char* kClassName = "RLPadNavigationController";
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLPadNavigationController> create(const std::shared_ptr<ui::ViewController>& root);

    // Whether `controller` is a page the outer stack shows (the tablet trip
    // page or the user-page holder).
    static bool isOuterStackPage(const ui::ViewController& controller);
    bool pushViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated) override;
};
