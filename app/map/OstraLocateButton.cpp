/*
 * Builds the locate button, runs the spinner on it and drops new pins onto a map, as free
 * functions that keep no state of their own. What has to be remembered lives in the objects passed
 * in: the spinner is a subview found again by its tag, and whether a pin still has to fall is kept
 * on the pin and its waypoint.
 */
#include "app/map/OstraLocateButton.h"

#include "app/map/OstraAvatarAnnotation.h"
#include "app/map/OstraCustomAnnotationMapWithCallout.h"
#include "app/map/OstraMapAnnotationBase.h"
#include "app/model/OstraWaypoint.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/NamedImages.h"

namespace OstraLocateButton {

namespace {

// The spinner is a tagged subview of the button.
constexpr int kSpinnerTag = 0x10CA7E;

std::shared_ptr<ui::ActivityIndicator> spinnerOf(const ui::Button& button) {
    for (const auto& v : button.subviews())
        if (v->tag == kSpinnerTag) return std::dynamic_pointer_cast<ui::ActivityIndicator>(v);
    return nullptr;
}

}  // namespace

std::shared_ptr<ui::Button> make() {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    setImages(*button, false);
    button->setFrame({12, 12, 30, 30});
    return button;
}

void setImages(ui::Button& button, bool newMapUI) {
    if (newMapUI) {
        button.setImage(ui::imageNamed(kNewUIImage), ui::ControlStateNormal);
        // The pressed state is set too, or a button that had the older look would keep its old
        // pressed picture.
        button.setImage(ui::imageNamed(kNewUIImage), ui::ControlStateHighlighted);
    } else {
        button.setImage(ui::imageNamed(kNormalImage), ui::ControlStateNormal);
        button.setImage(ui::imageNamed(kHighlightedImage), ui::ControlStateHighlighted);
    }
}

void showActivity(ui::Button& button, bool show) {
    auto spinner = spinnerOf(button);
    if (!show) {
        if (spinner) spinner->stopAnimating();
        return;
    }
    if (!spinner) {
        spinner = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::Gray);
        spinner->tag = kSpinnerTag;
        // Touches pass through the spinner, so the button under it can still be tapped.
        spinner->userInteractionEnabled = false;
        spinner->sizeToFit();
        button.addSubview(spinner);
    }
    // Centred on every show, because the button's size may have changed since the spinner was
    // made.
    const gfx::Rect bounds = button.bounds();
    spinner->setCenter({bounds.midX(), bounds.midY()});
    spinner->startAnimating();
}

// A stopped spinner stays in the button for the next show, so finding one is not enough.
bool isShowingActivity(const ui::Button& button) {
    auto spinner = spinnerOf(button);
    return spinner && spinner->isAnimating();
}

void dropInPinViews(OstraCustomAnnotationMapWithCallout& map,
                    const std::vector<std::shared_ptr<geo::AnnotationView>>& views) {
    double delay = 0;
    for (const auto& view : views) {
        const auto annotation = view->annotation();
        // Only the own position's view is passed over; the pins after it still fall.
        if (std::dynamic_pointer_cast<geo::UserLocation>(annotation)) continue;
        if (map.avatarAnnotation() && annotation == map.avatarAnnotation()) continue;
        if (annotation == map.calloutAnnotation()) {
            map.popupCalloutAnnotationView();
            continue;
        }
        auto pin = std::dynamic_pointer_cast<OstraMapAnnotationBase>(annotation);
        // A pin falls only while its waypoint asks for it and its own delay is above 0. Both are
        // cleared below, so a second call with the same views leaves it in place.
        if (!pin || !pin->waypoint() || !pin->waypoint()->needAnimation || pin->animationDelay <= 0) continue;
        const gfx::Rect end = view->frame();
        gfx::Rect start = end;
        start.origin.y -= kDropHeight;
        view->setFrame(start);
        // The pin's own point is valid: it is on the map.
        map.map()->setCenterCoordinate(pin->coordinate(), false).ignore();
        // Held weakly, since the view may be gone before its delay has passed.
        std::weak_ptr<geo::AnnotationView> weak = view;
        ui::View::animate(kDropDuration, delay, ui::AnimationOptionCurveEaseIn, [weak, end] {
            if (auto v = weak.lock()) v->setFrame(end);
        });
        // Each pin's delay is the gap to the pin after it: three pins carrying 0.3 start at 0, 0.3
        // and 0.6 seconds.
        const double had = pin->animationDelay;
        pin->animationDelay = 0;
        pin->waypoint()->needAnimation = false;
        delay += had;
    }
}

}  // namespace OstraLocateButton
