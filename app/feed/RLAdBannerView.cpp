/*
 * Stacks the picture, a button over all of it and the close button, and passes taps on to a weakly
 * held delegate; a strip has to come from create(), as the constructor adds no subviews.
 */
#include "app/feed/RLAdBannerView.h"

#include "app/category/UIImage+NoCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

RLAdBannerView::RLAdBannerView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<RLAdBannerView> RLAdBannerView::create() {
    auto view = std::make_shared<RLAdBannerView>(ui::Rect{0, 0, 320, kHeight});
    view->build();
    return view;
}

void RLAdBannerView::build() {
    autoresizingMask = ui::ViewAutoresizingNone;
    setBackgroundColor(gfx::RGB(242, 242, 242));
    bannerImageView_ = ui::ImageView::create(bounds());
    bannerImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    bannerImageView_->setClipsToBounds(true);
    addSubview(bannerImageView_);
    bannerButton_ = ui::Button::create(bounds());
    bannerButton_->accessibilityLabel = "banner";
    // The view owns the buttons and they own these actions, so a strong pointer here would form a
    // cycle and the strip would never be freed.
    std::weak_ptr<RLAdBannerView> weak = std::static_pointer_cast<RLAdBannerView>(shared_from_this());
    bannerButton_->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->onBannerTap();
        },
        ui::ControlEventTouchUpInside);
    addSubview(bannerButton_);
    // Sits at x 290 and y (49 - 30) / 2 = 9.5. It is added last, above the banner button, so a tap
    // there closes the strip and does not open the banner.
    closeButton_ = ui::Button::create({320 - 30, (kHeight - 30) / 2, 30, 30});
    closeButton_->setImage(NoCache::imageNamedWithoutCache("ad_banner_close.png"));
    closeButton_->accessibilityLabel = "close banner";
    closeButton_->addAction(
        [weak](auto&&...) {
            if (auto self = weak.lock()) self->onBannerClose();
        },
        ui::ControlEventTouchUpInside);
    addSubview(closeButton_);
}

void RLAdBannerView::onBannerTap() {
    if (auto d = delegate.lock()) d->onBannerClick();
}

void RLAdBannerView::onBannerClose() {
    if (auto d = delegate.lock()) d->onBannerClose();
}
