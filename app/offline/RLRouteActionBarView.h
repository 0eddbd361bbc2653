#pragma once
// The bar at the bottom of the route summary page. Before a download it
// offers the download with the route's size; while the route downloads it
// shows a ring with a pause or start symbol and "received/totalM", and a tap
// pauses or resumes; a completed download shows the done symbol, and half a
// second later the bar opens the route map page. It is a progress receiver
// of its route while registered with the store (the page registers it, or
// its own first tap does).
//
// Main loop only. Make it with create() (shared_ptr; the store holds it
// weakly as a receiver).
#include <memory>

#include "app/offline/RLRouteReceivers.h"
#include "platform/ui/View.h"

class OstraPlaceRoute;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// A ring that fills clockwise from the top: the track, then the progress
// over it; the ring is `thickness` of the radius.
class RLRouteProgressRing : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "RLRouteProgressRing"; }
    double progress() const { return progress_; }
    void setProgress(double progress);
    gfx::Color trackColor = gfx::Color::fromBytes(37, 157, 172);
    gfx::Color progressColor = gfx::Color::colorWithWhite(1);
    double thickness = 0.2;
    void drawRect(gfx::Canvas& canvas, const ui::Rect& rect) override;

private:
    double progress_ = 0;
};

class RLRouteActionBarView : public ui::View, public RLRouteProgressReceiver {
public:
    static constexpr double kHeight = 47;
    explicit RLRouteActionBarView(const ui::Rect& frame);
    static std::shared_ptr<RLRouteActionBarView> create(const ui::Rect& frame);
    std::string className() const override { return "RLRouteActionBarView"; }

    const std::shared_ptr<OstraPlaceRoute>& route() const { return route_; }
    // Keeps the route and shows its stored state.
    void setRoute(const std::shared_ptr<OstraPlaceRoute>& route);

    void setReceivedSize(int64_t received, int64_t total) override;
    void setProgress(float progress) override;
    void updateStatus() override;
    void actionButtonClicked();
    void layoutSubviews() override;

    std::shared_ptr<ui::Button> bgButton;
    std::shared_ptr<RLRouteProgressRing> leftProgressView;
    std::shared_ptr<ui::ImageView> statusImageView;
    std::shared_ptr<ui::Label> rightTitleLabel;

private:
    void build();
    std::shared_ptr<OstraPlaceRoute> route_;
};

// "1.5/5.2M": both sizes in millions of bytes, one decimal.
std::string routeSizeText(int64_t received, int64_t total);
