#pragma once
// What the two map views with a locate button share (OstraGMap and
// OstraMapView): the button itself, its spinner, and the drop-in of new pins.
//
// Main thread only.
#include <memory>
#include <vector>

namespace geo {
class AnnotationView;
}
namespace ui {
class Button;
}
class OstraCustomAnnotationMapWithCallout;

namespace OstraLocateButton {

// Pictures of the button: normal and pressed, the newer look, a failure.
inline constexpr const char* kNormalImage = "locateUser.png";
inline constexpr const char* kHighlightedImage = "locateUser_highlight.png";
inline constexpr const char* kNewUIImage = "trip_edit_map_local_btn_normal.png";
inline constexpr const char* kFailedImage = "mapFail.png";
// How far a new pin falls, how long, and how far apart pins fall.
inline constexpr double kDropHeight = 230;
inline constexpr double kDropDuration = 0.2;

// A custom button at (12, 12, 30, 30) with the normal and pressed pictures.
std::shared_ptr<ui::Button> make();
// The normal and pressed pictures (or the newer look in both states).
void setImages(ui::Button& button, bool newMapUI);
// A spinner over the button's picture while `show`.
void showActivity(ui::Button& button, bool show);
bool isShowingActivity(const ui::Button& button);

// The pins among `views` whose waypoint asked for an animation fall into
// place one after another, 0.3 s apart, the map centred on each in turn;
// the callout among them pops up. The own position's view and the avatar's
// are passed over.
void dropInPinViews(OstraCustomAnnotationMapWithCallout& map,
                    const std::vector<std::shared_ptr<geo::AnnotationView>>& views);

}  // namespace OstraLocateButton
