/*
 * Stacks a background picture, an inner image view, an indicator and an optional tap button, and
 * keeps them in step as the frame, photo or tap setting changes. prepareViews must run before an
 * image or URL is given, since it makes content_ and indicator_. setImageWithURL hands content_ to
 * the image loader. InternalImageView::setImage keeps the loaded flag, which photoClicked reads
 * when neither a tap action nor gallery mode takes the tap.
 */
#include "app/photo/OstraPhotoView.h"

#include <algorithm>

#include "app/category/UIImage+NoCache.h"
#include "app/photo/OstraWindowPhoto.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/NamedImages.h"

void InternalImageView::setImage(ui::ImagePtr image) {
    // Read before the move, which leaves image empty.
    const bool real = image != nullptr;
    ui::ImageView::setImage(std::move(image));
    // Hidden even when the image is null, so a caller that wants the backdrop must clear the image
    // first and start the loader afterwards, as setImageWithURL does.
    ImageCache::showLoadingView(sharedAs<ui::ImageView>(), false);
    setBackgroundColor(ui::Color::clear());
    loaded = real;
}

// Builds no subviews: prepareViews calls virtuals such as photoSize(), which in a base constructor
// would give the base sizes. make() calls it once the whole object exists.
OstraPhotoView::OstraPhotoView(const ui::Rect& frame) : ui::View(frame) {}

void OstraPhotoView::prepareViews() {
    showProgressBar = false;
    photoUrl.reset();
    photoBtn_ = nullptr;
    setIsClickable(false);
    waypoint = nullptr;
    onPhotoClicked = nullptr;

    indicator_ = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::Gray);
    indicator_->setHidesWhenStopped(true);
    indicator_->sizeToFit();
    indicator_->stopAnimating();

    backgroundImageView_ = ui::ImageView::withImage(backgroundImage());

    ui::Rect f = frame();
    // On the first build content_ is still null, so setFrame returns early; the bounds it sets are
    // used for the background's frame below.
    setFrame({f.origin, photoSize()});

    const ui::Point p = padding();
    const ui::Size inner = contentSize();
    content_ = InternalImageView::create({p.x, p.y, inner.width, inner.height});
    content_->setContentMode(ui::ContentMode::ScaleAspectFill);
    content_->setClipsToBounds(true);

    backgroundImageView_->setFrame({0, 0, bounds().size.width, bounds().size.height});

    addSubview(backgroundImageView_);
    addSubview(content_);
    addSubview(indicator_);
}

// Margins are the difference between photoSize and contentSize, not twice the padding.
// OstraUserinfoCoverView has 113 - 94 = 19 across and 77 - 71 = 6 down, so at 213 x 177 its inner
// view is 194 x 171 at (5, 5). A frame smaller than the margins gives size 0, not a negative one.
ui::Rect OstraPhotoView::innerFrame() const {
    // The inner view keeps the margins its variant gives it at photoSize.
    const ui::Point p = padding();
    const ui::Size full = photoSize(), inner = contentSize(), now = bounds().size;
    return {p.x, p.y, std::max(0.0, now.width - (full.width - inner.width)),
            std::max(0.0, now.height - (full.height - inner.height))};
}

void OstraPhotoView::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    if (!content_) return;  // still being built
    content_->setFrame(innerFrame());
    // The button holds a copy of the inner frame, so it has to follow each change.
    if (photoBtn_) photoBtn_->setFrame(content_->frame());
    if (showProgressBar) ImageCache::setupProgressBar(content_);
}

void OstraPhotoView::setIsClickable(bool clickable) {
    // The old button goes first, so switching on twice doesn't stack two buttons.
    if (photoBtn_) {
        photoBtn_->removeFromSuperview();
        photoBtn_ = nullptr;
    }
    if (clickable) {
        photoBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        photoBtn_->accessibilityLabel = "photo";
        photoBtn_->setFrame(content_ ? content_->frame() : ui::Rect{});
        photoBtn_->addTarget(sharedAs<OstraPhotoView>(), &OstraPhotoView::photoClicked, ui::ControlEventTouchUpInside);
        addSubview(photoBtn_);
    }
    isClickable_ = clickable;
}

void OstraPhotoView::setImage(ui::ImagePtr image) {
    indicator_->stopAnimating();
    content_->setContentMode(ui::ContentMode::ScaleAspectFill);
    content_->setImage(std::move(image));
    if (auto bar = viewWithTag(ImageCache::kProgressBarTag)) bar->setHidden(true);
}

void OstraPhotoView::setImageWithURL(const std::optional<std::string>& url, ui::ImagePtr placeholder) {
    if (showProgressBar) ImageCache::setupProgressBar(content_);
    if (!placeholder) placeholder = ui::imageNamed("place_holder_big.png");
    const ui::Point c = content_->center();
    indicator_->setCenter({c.x, c.y + 35});
    // A missing or empty URL stops here, before the current picture and loaded are touched.
    if (!url || url->empty()) return;
    content_->setImage(showProgressBar ? nullptr : placeholder);
    // Setting a placeholder has just made loaded true. It is reset before the loader starts, or a
    // tap during the download would open the zoom viewer on the placeholder.
    content_->loaded = false;
    // Loaded without a placeholder: the backdrop shows until the photo comes.
    ImageCache::setImageWithUrlFromImageCache(content_, url, nullptr);
}

void OstraPhotoView::photoClicked() {
    if (onPhotoClicked) {
        auto block = onPhotoClicked;  // the block may replace itself
        block();
        return;
    }
    if (clickedGoToGalleryMode) {
        core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_TRIP_PHOTO_GALLERY_START,
                                                        core::AnyObject(sharedAs<OstraPhotoView>()));
        return;
    }
    if (content_->loaded) OstraWindowPhoto::showImageView(content_);
}

// Background pictures are read afresh for each view, outside the shared picture cache.
ui::ImagePtr OstraAvatarPhotoView::backgroundImage() const {
    return NoCache::imageNamedWithoutCache("photo_background.png");
}
ui::ImagePtr OstraThumbailPhotoView::backgroundImage() const {
    return NoCache::imageNamedWithoutCache("photo_background.png");
}
ui::ImagePtr OstraCoverPhotoView::backgroundImage() const {
    return NoCache::imageNamedWithoutCache("cover_photo_background.png");
}
ui::ImagePtr OstraFeedPhotoView::backgroundImage() const {
    return NoCache::imageNamedWithoutCache("feed_waypoint_shadow.png");
}
ui::ImagePtr OstraUserinfoCoverView::backgroundImage() const {
    return NoCache::imageNamedWithoutCache("userinfo_travelcell_photo_shadow.png");
}
