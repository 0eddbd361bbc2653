#pragma once
// A scroll view in which a drag that starts on a button scrolls, while other
// content keeps its touches.
#include <memory>
#include <string>

#include "platform/ui/ScrollView.h"

class OstraScrollView : public ui::ScrollView {
public:
    using ui::ScrollView::ScrollView;
    static std::shared_ptr<OstraScrollView> create(const ui::Rect& frame = {}) {
        return std::make_shared<OstraScrollView>(frame);
    }
    std::string className() const override { return "OstraScrollView"; }

    // True only when `view` is a button.
    bool touchesShouldCancelInContentView(const std::shared_ptr<ui::View>& view) const override;
};
