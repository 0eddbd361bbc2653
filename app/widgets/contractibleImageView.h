#pragma once
// An image view with a small "x" button in its top-left corner (for a
// removable thumbnail). Touches are on so the button can be tapped.
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

class contractibleImageView : public ui::ImageView {
public:
    using ui::ImageView::ImageView;
    // Built with its button.
    static std::shared_ptr<contractibleImageView> create(const ui::Rect& frame = {});
    std::string className() const override { return "contractibleImageView"; }

    std::shared_ptr<ui::Button> deledateBtn;
};
