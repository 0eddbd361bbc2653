#pragma once
// A popover (tablet): a controller's view in a box pointing at a rectangle
// of another view, above everything else in that view's window. The box
// casts a shadow and an arrow ("PopoverArrow", in the box's colour) fills
// the gap between it and the rectangle, its tip at the rectangle's middle
// where the box's side allows. A tap
// outside the box (not on a pass-through view) asks the delegate whether to
// dismiss, dismisses and tells the delegate; dismissing from code tells the
// delegate nothing (as on the platform). A shown popover keeps itself alive
// until it is dismissed. While the keyboard is up a box it would cover moves
// up above it (shorter if the window leaves no room), its arrow hidden; it
// goes back to its anchor when the keyboard goes. Layout margins too wide
// for the box keep its right one: the left one gives way.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

class BarButtonItem;
class PopoverController;

enum PopoverArrowDirection : unsigned {
    PopoverArrowDirectionUp = 1,
    PopoverArrowDirectionDown = 2,
    PopoverArrowDirectionLeft = 4,
    PopoverArrowDirectionRight = 8,
    PopoverArrowDirectionAny = 15,
    PopoverArrowDirectionUnknown = ~0u,
};

class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(PopoverController& popover) {
        (void)popover;
        return true;
    }
    virtual void popoverControllerDidDismissPopover(PopoverController& popover) { (void)popover; }
};

class PopoverController : public std::enable_shared_from_this<PopoverController> {
public:
    static constexpr double kArrowLength = 13;

    explicit PopoverController(std::shared_ptr<ViewController> content);
    static std::shared_ptr<PopoverController> create(std::shared_ptr<ViewController> content) {
        return std::make_shared<PopoverController>(std::move(content));
    }
    ~PopoverController();

    std::shared_ptr<ViewController> contentViewController() const { return content_; }
    void setContentViewController(const std::shared_ptr<ViewController>& content, bool animated = false);
    // The content's preferred size when set, else 320 x 480.
    Size popoverContentSize() const;
    void setPopoverContentSize(Size size, bool animated = false);

    std::weak_ptr<PopoverControllerDelegate> delegate;
    std::vector<std::shared_ptr<View>> passthroughViews;
    EdgeInsets popoverLayoutMargins{10, 10, 10, 10};
    std::optional<Color> backgroundColor;
    // For content that scrolls (a long list): a box taller than the room on
    // its side shortens there and keeps pointing, instead of moving over
    // what it points at.
    bool shortensToFit = false;
    // Makes the box's background view (a custom background class); nullptr: plain.
    std::function<std::shared_ptr<View>()> backgroundViewFactory;

    // Shows (or moves) the popover. Refused (false) when `view` is in no
    // window or the rect is not finite.
    bool presentPopoverFromRect(const Rect& rect, const std::shared_ptr<View>& view, unsigned arrowDirections,
                                bool animated);
    // Points at the item's view on a navigation bar of the key window.
    bool presentPopoverFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, unsigned arrowDirections,
                                         bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return visible_; }
    PopoverArrowDirection popoverArrowDirection() const { return arrow_; }
    // The box, in its window's coordinates (empty while hidden).
    Rect presentedFrame() const;
    // While visible: the box's view, and the view it points from (the box
    // belongs in front of it).
    std::shared_ptr<View> boxView() const { return visible_ ? box_ : nullptr; }
    std::shared_ptr<View> presentingView() const { return visible_ ? presentingView_.lock() : nullptr; }
    // While visible: the arrow, beside the box in its window (no size when
    // the box has left its anchor).
    std::shared_ptr<View> arrowView() const { return visible_ ? arrowView_ : nullptr; }
    // What a tap outside the box does (see the class comment).
    bool tapOutside();

    // Every visible popover (front last).
    static std::vector<std::shared_ptr<PopoverController>> visiblePopovers();

private:
    void layout(const Rect& anchorInWindow, const Rect& windowBounds, unsigned arrows);
    void placeArrow(const Rect& anchorInWindow);
    void finishDismiss(bool tellDelegate);

    std::shared_ptr<ViewController> content_;
    std::optional<Size> size_;
    bool visible_ = false;
    PopoverArrowDirection arrow_ = PopoverArrowDirectionUnknown;
    std::shared_ptr<View> overlay_;
    std::shared_ptr<View> box_;
    std::shared_ptr<View> arrowView_;
    Rect anchor_;  // in window coordinates
    std::weak_ptr<View> presentingView_;
};

}  // namespace ui
