/*
 * Assembles the marker's layers and reloads its photo each time an annotation is set.
 * initWithAnnotation constructs the view, then calls build for the frame and the white disc, then
 * setAnnotation for the photo; that order puts the photo above the disc. download_ holds the load
 * under way, which a new annotation or the view's end cancels.
 */
#include "app/map/OstraAvatarAnnotation.h"

#include "app/category/UIView+shadow.h"
#include "platform/http/ImageDownloader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"

OstraAvatarAnnotationView::OstraAvatarAnnotationView(geo::AnnotationPtr annotation, std::string reuseIdentifier)
    : geo::AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {}

OstraAvatarAnnotationView::~OstraAvatarAnnotationView() {
    if (download_) download_->cancel();
}

std::shared_ptr<OstraAvatarAnnotationView> OstraAvatarAnnotationView::initWithAnnotation(geo::AnnotationPtr annotation,
                                                                                         std::string reuseIdentifier) {
    auto view = std::make_shared<OstraAvatarAnnotationView>(annotation, std::move(reuseIdentifier));
    view->build();
    view->setAnnotation(std::move(annotation));
    return view;
}

void OstraAvatarAnnotationView::build() {
    setFrame({0, 0, kSide, kSide});
    setBackgroundColor(gfx::Color::clear());
    layer()->zPosition = 1.0;
    setIsMoving(false);
    // The disc covers 1 to 43 and the photo 2 to 42 of the 44-point side, which leaves a white
    // ring one point wide.
    bg_ = ui::View::create({1, 1, 42, 42});
    bg_->setBackgroundColor(gfx::Color::white());
    Shadow::round(bg_);
    addSubview(bg_);
    layer()->shadowColor = gfx::Color::black();
    layer()->shadowOffset = {0.5, 0.5};
    layer()->shadowOpacity = 0.2;
}

void OstraAvatarAnnotationView::setAnnotation(geo::AnnotationPtr annotation) {
    geo::AnnotationView::setAnnotation(annotation);
    if (download_) download_->cancel();
    download_.reset();
    // Each annotation gets a fresh image view: the download's callback holds a weak pointer to the
    // view it was started for, so a late answer for the old annotation cannot land in the new
    // view.
    if (avatar_) avatar_->removeFromSuperview();
    avatar_ = ui::ImageView::create({2, 2, 40, 40});
    Shadow::round(avatar_);
    addSubview(avatar_);
    // The placeholder face until the photo comes, and when it cannot.
    avatar_->setImage(ui::imageNamed("avatar_placeholder.png"));
    auto avatar = std::dynamic_pointer_cast<OstraAvatarAnnotation>(annotation);
    if (!avatar || !avatar->avatarURL) return;
    std::weak_ptr<ui::ImageView> target = avatar_;
    download_ = http::ImageDownloader::shared()->download(
        avatar->avatarURL->absoluteString(), http::ImageDownloadNoOptions, nullptr,
        [target](http::ImagePtr image, const std::optional<core::Error>&, http::ImageCacheType) {
            if (auto view = target.lock(); view && image) view->setImage(std::move(image));
        });
}

void OstraAvatarAnnotationView::setIsMoving(bool moving) {
    setCenterOffset(moving ? kMovingOffset : kRestingOffset);
    // The map places the view again with the new offset.
    if (auto a = annotation()) a->setCoordinate(a->coordinate());
    isMoving_ = moving;
}
