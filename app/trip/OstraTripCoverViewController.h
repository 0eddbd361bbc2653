#pragma once
// The trip cover chooser: the trip's photos in a grid of two columns with
// the current cover marked. One tap on another photo makes it the cover at
// once: every shown waypoint's cover flag is cleared and the chosen one's
// set, the delegate hears the new cover (the picture when the photo is on
// the device, else its medium image address), the services hub tells the
// server (only when the trip and the waypoint have server ids) and the
// screen pops itself. A tap on the photo already marked only takes the mark
// away. Opened by the current-trip editor and by the uploaded-trip settings.
//
// Shown: waypoints with a photo, or with a non-empty small image address,
// in the trip's order. Marked on opening: the last shown waypoint whose
// cover flag is set or whose medium image address is the trip's cover
// address.
//
// By name: "OstraTripCoverViewController" with the keys "delegate" (an
// object of OstraTripCoverViewControllerDelegate) and then "trip" (an
// OstraTrip: its points are shown); the opener pushes it.
//
// Main loop only. The delegate is not kept.
#include <memory>
#include <string>
#include <vector>

#include "app/photo/OstraSelectPhotoViewController.h"

namespace gfx {
class Image;
}
class OstraTrip;
class OstraWaypoint;

class OstraTripCoverViewControllerDelegate {
public:
    virtual ~OstraTripCoverViewControllerDelegate() = default;
    // The new cover exists only on the server: its medium image address.
    virtual void tripCoverSelectedURL(const std::string& url) = 0;
    // The new cover is on the device: its big display picture.
    virtual void tripCoverSelectedImage(const gfx::Image& image) = 0;
};

class OstraTripCoverViewController : public OstraSelectPhotoViewController {
public:
    static constexpr const char* kClassName = "OstraTripCoverViewController";

    static std::shared_ptr<OstraTripCoverViewController> initWithDefaultView();
    std::string className() const override { return kClassName; }

    std::weak_ptr<OstraTripCoverViewControllerDelegate> delegate;
    std::vector<std::shared_ptr<OstraWaypoint>> waypointHasPhotos;
    std::shared_ptr<OstraTrip> trip;

    // Picks the waypoints to show and marks the cover, without showing.
    void prepareWithWaypoints(const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints,
                              const std::shared_ptr<OstraTrip>& fromTrip);
    // prepareWithWaypoints, then pushes the screen (animated).
    void showWithWaypoints(const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints,
                           const std::shared_ptr<OstraTrip>& fromTrip);

    int imageCount() override { return int(waypointHasPhotos.size()); }
    std::vector<OstraGridPhoto> imagesOrUrlsForRow(int row) override;
    // The base's choice; a new choice is applied at once.
    void setImageSelected(bool selected, int row, int column) override;
    // Applies the chosen cover and pops the screen.
    void doDone() override;
    bool isModelLoaded() override { return true; }
    void modelDidLoad() override;
    void viewDidLoad() override;
};
