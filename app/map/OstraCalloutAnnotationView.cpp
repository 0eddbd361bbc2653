#include "app/map/OstraCalloutAnnotationView.h"

#include "app/map/OstraMapAnnotationBase.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Device.h"
#include "platform/core/ThreadCheck.h"
#include "platform/http/ImageDownloader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/TextView.h"

std::shared_ptr<OstraWaypoint> OstraCalloutAnnotation::selectedWaypoint() const {
    auto pin = std::dynamic_pointer_cast<OstraMapAnnotationBase>(selectedAnnotation());
    return pin ? pin->waypoint() : nullptr;
}

OstraCalloutAnnotationView::OstraCalloutAnnotationView(geo::AnnotationPtr annotation, std::string reuseIdentifier)
    : geo::AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {}

OstraCalloutAnnotationView::~OstraCalloutAnnotationView() { cancelCurrentImageLoad(); }

std::shared_ptr<OstraCalloutAnnotationView> OstraCalloutAnnotationView::initWithAnnotation(
    geo::AnnotationPtr annotation, std::string reuseIdentifier) {
    auto view = std::make_shared<OstraCalloutAnnotationView>(std::move(annotation), std::move(reuseIdentifier));
    view->build();
    return view;
}

void OstraCalloutAnnotationView::build() {
    backgroundView_ = ui::ImageView::create();
    photoView_ = ui::ImageView::create();
    photoView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    photoView_->setClipsToBounds(true);
    textField_ = ui::TextView::create();
    textField_->editable = false;
    textField_->textAlignment = gfx::TextAlignment::Left;
    textField_->textColor = gfx::RGB(101, 101, 101);
    textField_->setBackgroundColor(gfx::Color::clear());
    if (core::Device::idiom() == core::Idiom::Pad)
        configViewiPad();
    else
        configViewiPhone();
    addSubview(backgroundView_);
    addSubview(photoView_);
    addSubview(textField_);
}

void OstraCalloutAnnotationView::configViewiPhone() {
    setFrame({0, 0, 162, 118});
    layer()->zPosition = 1.0;
    setBackgroundColor(gfx::Color::clear());
    backgroundView_->setImage(ui::imageNamedUncached("map_popup.png"));
    backgroundView_->setFrame({0, 0, 162, 118});
    photoView_->setFrame({4, 4, 150, 102});
    textField_->setFrame({4, 4, 150, 102});
    textField_->setFont(gfx::Font::systemFontOfSize(12));
}

void OstraCalloutAnnotationView::configViewiPad() {
    setFrame({0, 0, 398, 266});
    layer()->zPosition = 1.0;
    setBackgroundColor(gfx::Color::clear());
    backgroundView_->setImage(ui::imageNamed("trip_map_callout_bg"));
    backgroundView_->setFrame(bounds());
    photoView_->setFrame({10, 5, 379, 241});
    textField_->setFrame({10, 5, 379, 241});
    textField_->setFont(gfx::Font::systemFontOfSize(24));
}

void OstraCalloutAnnotationView::popupCallout() {
    RL_ASSERT_MAIN_THREAD();
    cancelCurrentImageLoad();
    setTransform(transform().scaled(0.001, 0.001));
    setAlpha(0);
    setHidden(false);

    auto callout = std::dynamic_pointer_cast<OstraCalloutAnnotation>(annotation());
    auto waypoint = callout ? callout->selectedWaypoint() : nullptr;
    std::optional<gfx::Image> localPhoto;
    if (waypoint && !waypoint->image_s) localPhoto = waypoint->smallImage();
    if (waypoint && waypoint->image_s) {
        photoView_->setHidden(false);
        textField_->setHidden(true);
        photoView_->setImage(ui::imageNamedUncached("place_holder_big.png"));
        std::weak_ptr<OstraCalloutAnnotationView> weak = sharedAs<OstraCalloutAnnotationView>();
        currentImageOperation_ = http::ImageDownloader::shared()->download(
            waypoint->image_s->absoluteString(), http::ImageDownloadNoOptions, nullptr,
            [weak](http::ImagePtr image, const std::optional<core::Error>& error, http::ImageCacheType) {
                // The downloader answers on the main loop.
                if (auto view = weak.lock()) view->didFinishedWithImage(std::move(image), error);
            });
    } else if (localPhoto) {
        photoView_->setImage(std::make_shared<const gfx::Image>(std::move(*localPhoto)));
        photoView_->setHidden(false);
        textField_->setHidden(true);
        if (auto d = delegate.lock()) d->calloutFilled();
    } else {
        textField_->setText(waypoint && waypoint->note ? *waypoint->note : std::string());
        textField_->setHidden(false);
        photoView_->setHidden(true);
        // Playback waits at a photo for its picture: there is none to wait for.
        if (waypoint && waypoint->hasPhoto())
            if (auto d = delegate.lock()) d->calloutFailed();
    }

    std::weak_ptr<OstraCalloutAnnotationView> weak = sharedAs<OstraCalloutAnnotationView>();
    ui::View::animate(
        kPopDuration, 0, ui::AnimationOptionNone,
        [this] {
            setTransform(gfx::AffineTransform::scale(1.1, 1.1));
            setAlpha(1);
        },
        [weak](bool) {
            if (auto view = weak.lock()) view->setTransform(gfx::AffineTransform::identity());
        });
}

void OstraCalloutAnnotationView::didFinishedWithImage(std::shared_ptr<const gfx::Image> image,
                                                      const std::optional<core::Error>&) {
    currentImageOperation_.reset();
    if (!image) {
        if (auto d = delegate.lock()) d->calloutFailed();
        return;
    }
    photoView_->setImage(std::move(image));
    if (auto d = delegate.lock()) d->calloutFilled();
}

void OstraCalloutAnnotationView::cancelCurrentImageLoad() {
    if (currentImageOperation_) currentImageOperation_->cancel();
    currentImageOperation_.reset();
}
