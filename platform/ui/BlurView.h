#pragma once
// A blur view: shows a blurred picture of what lies under it in its
// underlying view (its superview unless set), tinted with its tint colour.
// The picture is a snapshot, taken when the view is first laid out with a
// size, when that size changes, and when updateSnapshot is called; what
// changes underneath later is not followed. The view and its own subviews
// are left out of the picture. Main thread only.
#include <memory>

#include "platform/ui/View.h"

namespace ui {

class BlurView : public View {
public:
    BlurView();
    explicit BlurView(const Rect& frame);
    static std::shared_ptr<BlurView> create(const Rect& frame = {}) { return std::make_shared<BlurView>(frame); }
    std::string className() const override { return "BlurView"; }

    // In points; 0 or less takes the picture unblurred.
    double blurRadius = 40;
    // Colour factor of the blurred picture (1 keeps it).
    double saturation = 1;
    // The view whose picture is blurred (nullptr: the superview).
    std::weak_ptr<View> underlyingView;

    // Takes the picture now; false when there is nothing under the view or no size.
    bool updateSnapshot();
    // The blurred picture shown (nullptr before the first one).
    ImagePtr snapshot() const { return layer()->contents; }

    void layoutSubviews() override;

private:
    Size snappedSize_;
};

}  // namespace ui
