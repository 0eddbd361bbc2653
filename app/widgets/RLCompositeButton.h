#pragma once
// A control assembled from ordinary subviews (labels, image views) that
// passes its highlight, selection and enabled state on to them, swaps its
// background colour while highlighted or selected, and sizes itself through
// a layout strategy. The normal background is the background colour the
// button had at set-up: awakeFromNib takes it at once, create() on the next
// turn of the main loop (so a colour set right after creation is the one
// kept).
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class RLCompositeButton;

// sizeToFit of a composite button; the base leaves it as it is.
class RLCompositeButtonLayout {
public:
    virtual ~RLCompositeButtonLayout() = default;
    virtual void sizeToFit(RLCompositeButton& button) { (void)button; }
};

// The last label grows or shrinks to its text; the button's width follows.
class RLCompositeButtonLayoutSimple : public RLCompositeButtonLayout {
public:
    void sizeToFit(RLCompositeButton& button) override;
};

// The last label is sized to its text; then the last image view and that
// label are centred in the button as a group, their gap kept.
class RLCompositeButtonLayoutCenterAlign : public RLCompositeButtonLayout {
public:
    void sizeToFit(RLCompositeButton& button) override;
};

class RLCompositeButton : public ui::Control {
public:
    // A label's disabled text colour or an image view's disabled picture.
    using DisabledLook = std::variant<gfx::Color, ui::ImagePtr>;

    using ui::Control::Control;
    // Takes the normal background on the next turn of the main loop.
    static std::shared_ptr<RLCompositeButton> create(const ui::Rect& frame = {});
    std::string className() const override { return "RLCompositeButton"; }

    // After the subviews are in place (interface files): takes the normal
    // background at once.
    virtual void awakeFromNib();
    void initialize();

    std::optional<gfx::Color> highlightedBackgroundColor;
    std::optional<gfx::Color> normalBackgroundColor;
    std::shared_ptr<RLCompositeButtonLayout> layoutStrategy;
    // 1: simple, 2: centre-aligned; other values change nothing.
    void setLayoutType(int type);
    // One entry per subview, in subview order: colours go to labels, pictures
    // to image views (an entry of the other kind, or none, is skipped).
    const std::vector<DisabledLook>& disabledColorsImages() const { return disabledColorsImages_; }
    void setDisabledColorsImages(std::vector<DisabledLook> looks);

    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    void setEnabled(bool enabled) override;
    // The strategy decides.
    void sizeToFit();

protected:
    // initialize() on the next turn of the main loop, while the button lives.
    static void scheduleInitialize(const std::shared_ptr<RLCompositeButton>& button);

private:
    std::vector<DisabledLook> disabledColorsImages_;
};

// A settings row: a composite button with an information text and a
// new-content badge (both weak outlets).
class RLSettingsButton : public RLCompositeButton {
public:
    using RLCompositeButton::RLCompositeButton;
    static std::shared_ptr<RLSettingsButton> create(const ui::Rect& frame = {}) {
        auto button = std::make_shared<RLSettingsButton>(frame);
        scheduleInitialize(button);
        return button;
    }
    std::string className() const override { return "RLSettingsButton"; }
    std::weak_ptr<ui::Label> infoLabel;
    std::weak_ptr<ui::ImageView> imgNewBadge;
};
