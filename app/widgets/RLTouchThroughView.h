#pragma once
// A view whose own area lets touches through to the views behind it, while
// its subviews still take theirs (the base of the loading indicators, which
// cover a screen without blocking it). With blockInteraction it catches
// touches like any view. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/View.h"

class RLTouchThroughView : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "RLTouchThroughView"; }

    bool blockInteraction = false;

    // nullptr instead of this view itself unless blockInteraction.
    std::shared_ptr<ui::View> hitTest(ui::Point point, const ui::Event* event) override;
};
