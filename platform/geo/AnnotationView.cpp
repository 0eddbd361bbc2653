/*
 * Holds the state of one annotation's view, draws its image and builds the stock pictures a map
 * can show. setAnnotation and setCenterOffset do not move the view themselves; they ask the
 * superview for a layout, which places it. setImage resizes the bounds in place and asks for a
 * redraw, not a layout. The picture functions draw on a canvas at scale 2 on first use and then
 * hand out the same shared, immutable image; the logo has one per text.
 */
#include "platform/geo/AnnotationView.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/core/Bundle.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/ImageView.h"

namespace geo {

AnnotationView::AnnotationView(AnnotationPtr annotation, std::string reuseIdentifier)
    : annotation_(std::move(annotation)), reuseIdentifier_(std::move(reuseIdentifier)) {}

AnnotationView::~AnnotationView() = default;

void AnnotationView::setAnnotation(AnnotationPtr annotation) {
    annotation_ = std::move(annotation);
    askMapToPlace();
}

void AnnotationView::setImage(ui::ImagePtr image) {
    image_ = std::move(image);
    // The centre is read before the bounds change and put back afterwards, so a new size grows or
    // shrinks the view around the same spot.
    gfx::Point c = center();
    gfx::Size size = ui::imageSize(image_);
    setBounds({bounds().origin, size});
    setCenter(c);
    setNeedsDisplay();
}

void AnnotationView::setCenterOffset(gfx::Point offset) {
    if (offset == centerOffset_) return;
    centerOffset_ = offset;
    askMapToPlace();
}

// Stores the flag without a redraw or layout; a subclass that looks different when selected
// overrides this and asks for its own.
void AnnotationView::setSelected(bool selected, bool animated) {
    (void)animated;
    selected_ = selected;
}

void AnnotationView::askMapToPlace() {
    if (auto map = superview()) map->setNeedsLayout();
}

void AnnotationView::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    if (image_) canvas.drawImage(*image_, bounds());
}

ui::ImagePtr defaultPinImage() {
    static ui::ImagePtr image = [] {
        // The height of 30 is tied to pinCenterOffset(): half of it, 15, lifts the centre so that
        // the bottom edge lands on the point. Change both together.
        gfx::Canvas canvas({18, 30}, 2.0);
        // The head's outline stays inside the picture (a stroke on the edge is cut in half).
        canvas.fillRect({8, 13, 2, 17}, gfx::Color::fromBytes(120, 120, 120));
        canvas.fillOval({1, 1, 16, 16}, gfx::Color::fromBytes(214, 48, 49));
        canvas.strokeOval({1, 1, 16, 16}, gfx::Color::fromBytes(150, 20, 20));
        canvas.fillOval({5, 4, 5, 5}, gfx::Color(1, 1, 1, 0.6));
        return std::make_shared<const gfx::Image>(canvas.image());
    }();
    return image;
}

// The pin's tip (bottom centre) sits on the point.
gfx::Point pinCenterOffset() { return {0, -15}; }

ui::ImagePtr userLocationDotImage() {
    static ui::ImagePtr image = [] {
        gfx::Canvas canvas({22, 22}, 2.0);
        canvas.fillOval({0, 0, 22, 22}, gfx::Color::fromBytes(0, 122, 255, 0.2));
        canvas.fillOval({4, 4, 14, 14}, gfx::Color::white());
        canvas.fillOval({6, 6, 10, 10}, gfx::Color::fromBytes(0, 122, 255));
        return std::make_shared<const gfx::Image>(canvas.image());
    }();
    return image;
}

ui::ImagePtr mapLogoImage() {
    // Drawn once per language: the provider's name is a localised text.
    static std::mutex mutex;
    static std::map<std::string, ui::ImagePtr> drawn;
    const std::string name = core::localized("MAP_PROVIDER_LOGO");
    std::lock_guard lock(mutex);
    // A name seen for the first time gets a null entry here, which the block below fills while the
    // lock is still held.
    auto& image = drawn[name];
    if (!image) {
        gfx::Canvas canvas({44, 16}, 2.0);
        canvas.fillRoundedRect({0, 0, 44, 16}, 4, gfx::Color(1, 1, 1, 0.7));
        canvas.drawText(name, gfx::Point{7, 1}, gfx::Font::boldSystemFontOfSize(11), gfx::Color::fromBytes(60, 60, 60));
        image = std::make_shared<const gfx::Image>(canvas.image());
    }
    return image;
}

}  // namespace geo
