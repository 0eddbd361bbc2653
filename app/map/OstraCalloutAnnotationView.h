#pragma once
// The callout of the trip maps: a bubble over a selected photo or text pin
// with the waypoint's photo (downloaded from its small-photo URL, else its
// local small photo) or its note.
// - OstraCalloutAnnotation: where the bubble stands and the pin it belongs
//   to (not kept).
// - OstraCalloutAnnotationView: the bubble, 162 x 118 on the phone and
//   398 x 266 on the tablet (an unknown idiom counts as the phone). It pops
//   up from nothing past its size and settles (0.2 s). A note's bubble is
//   no taller than its text (at most that size): its tip stays on the pin. Its delegate hears
//   calloutFilled once the photo is in place (at once for a local photo),
//   and calloutFailed when a photo waypoint's photo cannot be shown: its
//   download failed (the placeholder stays) or it has neither a URL nor a
//   local photo (its note shows). A new popup, cancelCurrentImageLoad and
//   the view's end cancel the download; a cancelled one tells nobody.
//
// Main thread only; the delegate is not kept.
#include <memory>
#include <optional>

#include "platform/core/Error.h"
#include "platform/geo/AnnotationView.h"

namespace http {
class ImageDownloadOperation;
}
namespace ui {
class ImageView;
class TextView;
}  // namespace ui
class OstraWaypoint;

class OstraCalloutAnnotation : public geo::Annotation {
public:
    OstraCalloutAnnotation() = default;
    // The pin annotation the callout belongs to, or nullptr.
    geo::AnnotationPtr selectedAnnotation() const { return selectedAnnotation_.lock(); }
    void setSelectedAnnotation(const geo::AnnotationPtr& annotation) { selectedAnnotation_ = annotation; }
    // The waypoint of that pin, or nullptr.
    std::shared_ptr<OstraWaypoint> selectedWaypoint() const;

private:
    std::weak_ptr<geo::Annotation> selectedAnnotation_;
};

class OstraCalloutAnnotationViewDelegate {
public:
    virtual ~OstraCalloutAnnotationViewDelegate() = default;
    // The callout's photo is in place.
    virtual void calloutFilled() = 0;
    // The callout's photo will not show.
    virtual void calloutFailed() {}
};

class OstraCalloutAnnotationView : public geo::AnnotationView {
public:
    static constexpr double kPopDuration = 0.2;

    OstraCalloutAnnotationView(geo::AnnotationPtr annotation, std::string reuseIdentifier);
    ~OstraCalloutAnnotationView() override;
    // Laid out for the device's idiom.
    static std::shared_ptr<OstraCalloutAnnotationView> initWithAnnotation(geo::AnnotationPtr annotation,
                                                                          std::string reuseIdentifier);
    std::string className() const override { return "OstraCalloutAnnotationView"; }

    std::weak_ptr<OstraCalloutAnnotationViewDelegate> delegate;

    void configViewiPhone();
    void configViewiPad();
    // Fills the bubble for the pin's waypoint and pops it up.
    void popupCallout();
    // The download's end: an image goes into the bubble (and the delegate
    // hears calloutFilled); without one the placeholder stays and the
    // delegate hears calloutFailed.
    void didFinishedWithImage(std::shared_ptr<const gfx::Image> image, const std::optional<core::Error>& error);
    void cancelCurrentImageLoad();

    const std::shared_ptr<ui::ImageView>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<ui::ImageView>& photoView() const { return photoView_; }
    const std::shared_ptr<ui::TextView>& textField() const { return textField_; }
    const std::shared_ptr<http::ImageDownloadOperation>& currentImageOperation() const {
        return currentImageOperation_;
    }

private:
    void build();
    // The bubble `height` points tall, its tip where it was.
    void setBubbleHeight(double height);
    std::shared_ptr<ui::ImageView> backgroundView_;
    // The picture's lower edge and tip, kept whole when the bubble is shorter.
    std::shared_ptr<ui::ImageView> backgroundFoot_;
    std::shared_ptr<ui::ImageView> photoView_;
    std::shared_ptr<ui::TextView> textField_;
    std::shared_ptr<http::ImageDownloadOperation> currentImageOperation_;
};
