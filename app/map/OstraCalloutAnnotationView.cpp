/*
 * Lays out a callout bubble and fills it each time it pops up. initWithAnnotation builds the
 * subviews once for the device's idiom; popupCallout then picks the photo or the note of the
 * selected pin's waypoint, sizes the bubble and animates it. A download ends in
 * didFinishedWithImage, and until then its operation stays in currentImageOperation_ so that a
 * later popup can cancel it. The delegate is held weakly and locked for each call.
 */
#include "app/map/OstraCalloutAnnotationView.h"

#include <algorithm>
#include <cmath>

#include "app/map/OstraMapAnnotationBase.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Device.h"
#include "platform/core/ThreadCheck.h"
#include "platform/http/ImageDownloader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/TextView.h"

namespace {

// The bubble of each idiom: its full size, where its photo or text goes, and
// the height of its lower edge with the tip (kept whole when it is shorter).
struct BubbleLayout {
    gfx::Size full;
    gfx::Rect content;
    double foot;
};
// Below the content the phone bubble keeps 118 - (4 + 102) = 12 points and the tablet one 266 - (5
// + 241) = 20; setBubbleHeight and popupCallout derive that margin from these numbers.
const BubbleLayout kPhoneBubble{{162, 118}, {4, 4, 150, 102}, 16};
const BubbleLayout kPadBubble{{398, 266}, {10, 5, 379, 241}, 28};

const BubbleLayout& bubbleLayout() {
    return core::Device::idiom() == core::Idiom::Pad ? kPadBubble : kPhoneBubble;
}

}  // namespace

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
    // Both background views show the same picture, this one from its top and the foot from its
    // bottom, each clipped to its frame. A shorter bubble so loses rows from the middle of the
    // picture while the tip stays undistorted.
    backgroundView_->setContentMode(ui::ContentMode::Top);
    backgroundView_->setClipsToBounds(true);
    backgroundFoot_ = ui::ImageView::create();
    backgroundFoot_->setContentMode(ui::ContentMode::Bottom);
    backgroundFoot_->setClipsToBounds(true);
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
    // Added from back to front: the photo and the text must lie over both background parts.
    addSubview(backgroundView_);
    addSubview(backgroundFoot_);
    addSubview(photoView_);
    addSubview(textField_);
}

void OstraCalloutAnnotationView::configViewiPhone() {
    setFrame({{0, 0}, kPhoneBubble.full});
    layer()->zPosition = 1.0;
    setBackgroundColor(gfx::Color::clear());
    backgroundView_->setImage(ui::imageNamedUncached("map_popup.png"));
    backgroundFoot_->setImage(backgroundView_->image());
    // The frame set above already has this height, so the call places the subviews and leaves the
    // centre offset alone.
    setBubbleHeight(kPhoneBubble.full.height);
    photoView_->setFrame(kPhoneBubble.content);
    textField_->setFont(gfx::Font::systemFontOfSize(12));
}

void OstraCalloutAnnotationView::configViewiPad() {
    setFrame({{0, 0}, kPadBubble.full});
    layer()->zPosition = 1.0;
    setBackgroundColor(gfx::Color::clear());
    backgroundView_->setImage(ui::imageNamed("trip_map_callout_bg"));
    backgroundFoot_->setImage(backgroundView_->image());
    setBubbleHeight(kPadBubble.full.height);
    photoView_->setFrame(kPadBubble.content);
    textField_->setFont(gfx::Font::systemFontOfSize(24));
}

void OstraCalloutAnnotationView::setBubbleHeight(double height) {
    const BubbleLayout& layout = bubbleLayout();
    // Read before the bounds change, since the offset correction at the end needs the old height.
    const double was = bounds().height();
    setBounds({0, 0, layout.full.width, height});
    backgroundView_->setFrame({0, 0, layout.full.width, height - layout.foot});
    backgroundFoot_->setFrame({0, height - layout.foot, layout.full.width, layout.foot});
    const double below = layout.full.height - layout.content.maxY();
    textField_->setFrame({layout.content.x(), layout.content.y(), layout.content.width(),
                          height - layout.content.y() - below});
    // The map places the bubble by its centre: the tip stays on the pin.
    const gfx::Point offset = centerOffset();
    // Going from 118 to 60 points adds 29 to the offset: the centre moves down by half the lost
    // height, so the lower edge stays put. A view that had no height yet has no tip position to
    // keep.
    if (was > 0 && was != height) setCenterOffset({offset.x, offset.y - (height - was) / 2});
}

void OstraCalloutAnnotationView::popupCallout() {
    RL_ASSERT_MAIN_THREAD();
    cancelCurrentImageLoad();
    // A popup cut short may have left a scale behind; the bubble is laid out untransformed and
    // shrunk only afterwards.
    setTransform(gfx::AffineTransform::identity());
    setAlpha(0);
    setHidden(false);

    auto callout = std::dynamic_pointer_cast<OstraCalloutAnnotation>(annotation());
    auto waypoint = callout ? callout->selectedWaypoint() : nullptr;
    std::optional<gfx::Image> localPhoto;
    // The local photo is asked for only when there is no URL, which takes precedence.
    if (waypoint && !waypoint->image_s) localPhoto = waypoint->smallImage();
    const BubbleLayout& layout = bubbleLayout();
    const bool note = !(waypoint && waypoint->image_s) && !localPhoto;
    if (note) {
        textField_->setText(waypoint && waypoint->note ? *waypoint->note : std::string());
        const double below = layout.full.height - layout.content.maxY();
        const double text = textField_->sizeThatFits({layout.content.width(), layout.full.height}).height;
        // On the phone a text 20 points high gives 4 + 20 + 12 = 36. The lower bound of two feet
        // (32) leaves the upper part as tall as the foot; a text of 200 points is held at the full
        // 118.
        setBubbleHeight(std::clamp(std::ceil(layout.content.y() + text + below), layout.foot * 2, layout.full.height));
    } else {
        setBubbleHeight(layout.full.height);
    }
    // Close to zero but not zero, which keeps the transform invertible.
    setTransform(gfx::AffineTransform::scale(0.001, 0.001));
    if (waypoint && waypoint->image_s) {
        photoView_->setHidden(false);
        textField_->setHidden(true);
        photoView_->setImage(ui::imageNamedUncached("place_holder_big.png"));
        // Weak, so that a slow download does not keep a discarded bubble alive.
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
        textField_->setHidden(false);
        photoView_->setHidden(true);
        // Playback waits at a photo for its picture: there is none to wait for.
        if (waypoint && waypoint->hasPhoto())
            if (auto d = delegate.lock()) d->calloutFailed();
    }

    // The bubble grows to 1.1 and the completion sets it back to its true size, whether or not the
    // animation ran to its end.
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
    // The operation is let go before the delegate is told: if the delegate starts a new popup from
    // its callback, a later reset would drop the new download instead.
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
