#pragma once
// The view that draws one annotation on a map view: its image, centred on
// the annotation's point plus `centerOffset`, and its selected state. Map
// views keep one for each annotation in sight and put the views of
// annotations that leave the map or the screen in a queue by reuse
// identifier (MapView::dequeueReusableAnnotationView).
//
// The map places a view by setting its centre; its bounds and transform are
// the view's own (setImage sizes the bounds to the image). There is no
// standard callout: `canShowCallout` is kept for callers, who draw their
// own (it is off unless set).
//
// Main thread only; the view keeps its annotation.
#include <memory>
#include <string>

#include "platform/geo/Annotation.h"
#include "platform/ui/View.h"

namespace geo {

class AnnotationView : public ui::View {
public:
    AnnotationView(AnnotationPtr annotation, std::string reuseIdentifier);
    ~AnnotationView() override;
    static std::shared_ptr<AnnotationView> create(AnnotationPtr annotation, std::string reuseIdentifier) {
        return std::make_shared<AnnotationView>(std::move(annotation), std::move(reuseIdentifier));
    }
    std::string className() const override { return "AnnotationView"; }

    AnnotationPtr annotation() const { return annotation_; }
    virtual void setAnnotation(AnnotationPtr annotation);
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    ui::ImagePtr image() const { return image_; }
    // Sets the image and sizes the bounds to it (the centre stays).
    void setImage(ui::ImagePtr image);
    // Points from the annotation's point to the view's centre (negative y lifts it).
    gfx::Point centerOffset() const { return centerOffset_; }
    void setCenterOffset(gfx::Point offset);

    bool canShowCallout = false;
    bool enabled = true;
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);

    // Called when the map hands the view out again from its reuse queue.
    virtual void prepareForReuse() {}

    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

private:
    void askMapToPlace();

    AnnotationPtr annotation_;
    std::string reuseIdentifier_;
    ui::ImagePtr image_;
    gfx::Point centerOffset_;
    bool selected_ = false;
};

// Images the map uses when its delegate gives no view: a red pin whose tip
// is the point (use with pinCenterOffset()) and the blue dot of the user's
// location. Made once.
ui::ImagePtr defaultPinImage();
gfx::Point pinCenterOffset();
ui::ImagePtr userLocationDotImage();
// The map provider's small logo, 44 x 16 points, its name in the interface's
// language ("MAP_PROVIDER_LOGO").
ui::ImagePtr mapLogoImage();

}  // namespace geo
