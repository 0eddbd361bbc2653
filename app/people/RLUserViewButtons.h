#pragma once
// The counter buttons of the second profile layout's banner and its two
// layout views. Each button makes its background image view (tag 100000)
// and its label (tag 100001, above it) on first use, highlights while
// touched, never darkens its image, and sizes the background to itself.
// Main loop only.
#include <memory>
#include <string>

#include "platform/ui/Button.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class RLUserViewCounterButton : public ui::Button {
public:
    static constexpr int kBackgroundTag = 100000;
    static constexpr int kLabelTag = 100001;
    using ui::Button::Button;
    std::shared_ptr<ui::ImageView> backgroundView();
    std::shared_ptr<ui::Label> label();
    void setFrame(const ui::Rect& frame) override;
    virtual void highlight();
    virtual void cancelHighlight();
    // The width the label's text takes in its font.
    double textWidth();

protected:
    // Set once from the constructor of the class (images, caps, font).
    virtual void configure() {}
    bool configured_ = false;
    void ensureConfigured();
};

// The trips count: a white number on its badge.
class RLUserViewTripButton : public RLUserViewCounterButton {
public:
    static constexpr const char* kClassName = "RLUserViewTripButton";
    using RLUserViewCounterButton::RLUserViewCounterButton;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLUserViewTripButton> create(const ui::Rect& frame);
    int tripCount = 0;
    // Under 10: label (3, 0) 37 x 37, width 72; else label (8, 0) text-wide,
    // width text + 45.
    void showTripsCount(int count);

protected:
    void configure() override;
};

// The mileage: teal text, darker while highlighted.
class RLUserViewMileagesButton : public RLUserViewCounterButton {
public:
    static constexpr const char* kClassName = "RLUserViewMileagesButton";
    using RLUserViewCounterButton::RLUserViewCounterButton;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLUserViewMileagesButton> create(const ui::Rect& frame);
    // The figure, then its unit in a smaller font; label (18, 1) text-wide
    // and 25 high; width text + 33.
    void showMileages(const std::string& figure, const std::string& unit);
    void highlight() override;
    void cancelHighlight() override;

protected:
    void configure() override;
};

// The unread notifications: a bubble with the count, or the zero look.
class RLUserViewNotificationButton : public RLUserViewCounterButton {
public:
    static constexpr const char* kClassName = "RLUserViewNotificationButton";
    using RLUserViewCounterButton::RLUserViewCounterButton;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLUserViewNotificationButton> create(const ui::Rect& frame);
    int count = 0;
    // Below 1 shows the zero-message look without bubble and label.
    void showCount(int n);
    bool showsZeroLook() const { return zeroLook_; }
    void highlight() override {}
    void cancelHighlight() override {}

protected:
    void configure() override;

private:
    bool zeroLook_ = true;
};

// A view whose subview tagged 1000 takes touches beyond its bounds.
class RLUserView : public ui::View {
public:
    static constexpr const char* kClassName = "RLUserView";
    static constexpr int kOverhangTag = 1000;
    using ui::View::View;
    std::string className() const override { return kClassName; }
    bool pointInside(ui::Point point, const ui::Event* event) const override;
};

// The header area and the map area.
class RLCenterLayoutView : public ui::View {
public:
    static constexpr const char* kClassName = "RLCenterLayoutView";
    using ui::View::View;
    std::string className() const override { return kClassName; }
};
