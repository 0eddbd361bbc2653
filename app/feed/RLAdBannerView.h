#pragma once
// The closable advertisement strip a trip page shows under its bar: the
// banner's picture over the whole strip (320 x 49) and a close button at its
// right end. It reports a tap and a close to its delegate and does nothing
// else: the host loads the picture into bannerImageView, opens the link and
// removes the strip. Main loop only.
#include <memory>

#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui

class RLAdBannerDelegate {
public:
    virtual ~RLAdBannerDelegate() = default;
    virtual void onBannerClick() = 0;
    virtual void onBannerClose() = 0;
};

class RLAdBannerView : public ui::View {
public:
    static constexpr double kHeight = 49;

    explicit RLAdBannerView(const ui::Rect& frame);
    // A new strip, built, with no autoresizing.
    static std::shared_ptr<RLAdBannerView> create();
    std::string className() const override { return "RLAdBannerView"; }

    std::weak_ptr<RLAdBannerDelegate> delegate;
    const std::shared_ptr<ui::ImageView>& bannerImageView() const { return bannerImageView_; }
    const std::shared_ptr<ui::Button>& bannerButton() const { return bannerButton_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }

    // The actions of the strip's two buttons; without a delegate nothing.
    void onBannerTap();
    void onBannerClose();

private:
    void build();
    std::shared_ptr<ui::ImageView> bannerImageView_;
    std::shared_ptr<ui::Button> bannerButton_;
    std::shared_ptr<ui::Button> closeButton_;
};
