#pragma once
// What the tablet trip editor gives the screens it presents by class name
// (the image picker, the place search), and what it
// takes back. Kept apart from the editor so those screens include only this.
//
// Image picker ("RLPadModalSegueToImagePicker", a navigation controller):
//   its first screen (RLPadImagePickerViewController, in the navigation
//   controller the segue makes) gets "finishBlock" (PickedAssetsBlock),
//   "library" (the editor's media::PhotoLibrary) and "editor"
//   (std::weak_ptr<RLPadTripEditHost>). The picker calls the block
//   with the picked assets, in order; when it is left without picking it
//   calls host->finalizeAssetsLibrary() and then host->startTutorial().
// Place search ("RLPadModalSegueToPOIPicker", a navigation controller):
//   its first screen gets "trip" (OstraTrip) and, when the waypoint's
//   coordinate is valid, "coordinate" (geo::Coordinate); the navigation
//   controller gets "finishBlock" (ChosenPlaceBlock), called with the place.
//
// Main loop only.
#include <functional>
#include <memory>
#include <vector>

namespace media {
class Asset;
}
class OstraPOI;

namespace padedit {

inline constexpr const char* kKeyFinishBlock = "finishBlock";
inline constexpr const char* kKeyLibrary = "library";
inline constexpr const char* kKeyEditor = "editor";
inline constexpr const char* kKeyTrip = "trip";
inline constexpr const char* kKeyCoordinate = "coordinate";

using PickedAssetsBlock = std::function<void(std::vector<std::shared_ptr<media::Asset>> assets)>;
using ChosenPlaceBlock = std::function<void(std::shared_ptr<OstraPOI> place)>;

}  // namespace padedit

// The editor as the image picker sees it.
class RLPadTripEditHost {
public:
    virtual ~RLPadTripEditHost() = default;
    // Drops the photo library unless the image picker is still shown.
    virtual void finalizeAssetsLibrary() = 0;
    // Shows the one-time tutorial picture when the trip has no waypoints.
    virtual void startTutorial() = 0;
};
