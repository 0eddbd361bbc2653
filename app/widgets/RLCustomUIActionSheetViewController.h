#pragma once
// The base of the app's own slide-up sheets (the share sheet is one): the
// controller's view covers the screen and its panel, actionSheetView,
// slides up from below when the view appears and back down when the sheet
// is closed, after which the view leaves its superview.
//
// A sheet belongs to the screen it is shown for: shown over a navigation
// stack it covers the stack's view (its bar too) but is a child of the
// stack's top screen, never a screen of the stack itself, and it goes at
// once when that screen's view leaves the window (another screen pushed
// over it, or the screen closed). While it is up the stack's back swipe is
// off. Shown sheets are listed (shownSheets) until they close; a shown sheet
// keeps itself alive until then.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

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
    // Shows the sheet over `host` (a screen, or a stack: then for its top
    // screen), covering its view, the panel sliding up.
    virtual void showInViewController(const std::shared_ptr<ui::ViewController>& host);
    // The view as high as the screen; the panel from just below its bottom
    // edge up to rest on it.
    void slideIn();
    // The panel back below the bottom edge; then the view is removed.
    void slideOut();
    // Gone at once, without the slide.
    void closeAtOnce();
    void animationDidStop(const std::string& animationName, bool finished);

    // Shown and not yet closing, oldest first.
    static std::vector<std::shared_ptr<RLCustomUIActionSheetViewController>> shownSheets();

protected:
    // What the sheet was shown over (a screen or a stack), while it lives.
    std::shared_ptr<ui::ViewController> host() const { return host_.lock(); }

private:
    void setBackSwipeEnabled(bool enabled);
    void leave();
    std::weak_ptr<ui::ViewController> host_;
    std::shared_ptr<ui::View> anchor_;
};
