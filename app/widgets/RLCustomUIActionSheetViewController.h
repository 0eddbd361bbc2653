#pragma once
// The base of the app's own slide-up sheets (the share sheet is one): the
// controller's view covers the screen and its panel, actionSheetView,
// slides up from below when the view appears and back down when the sheet
// is closed, after which the view leaves its superview.
// Main thread only.
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

class RLCustomUIActionSheetViewController : public ui::ViewController {
public:
    static constexpr const char* kSlideInAnimation = "presentWithSuperview";
    static constexpr const char* kSlideOutAnimation = "removeFromSuperviewWithAnimation";

    std::string className() const override { return "RLCustomUIActionSheetViewController"; }
    // Each subclass makes itself with its panel; the base has none (nullptr).
    static std::shared_ptr<RLCustomUIActionSheetViewController> create() { return nullptr; }

    // The panel that slides (owned).
    std::shared_ptr<ui::View> actionSheetView;

    void viewWillAppear(bool animated) override;
    // Shows the sheet over `host`: a child of it covering its view, the
    // panel sliding up.
    virtual void showInViewController(const std::shared_ptr<ui::ViewController>& host);
    // The view as high as the screen; the panel from just below its bottom
    // edge up to rest on it.
    void slideIn();
    // The panel back below the bottom edge; then the view is removed.
    void slideOut();
    void animationDidStop(const std::string& animationName, bool finished);
};
