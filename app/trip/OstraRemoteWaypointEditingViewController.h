#pragma once
// The waypoint editor for a trip already on the server. It keeps the whole
// editor and changes Done: the waypoint goes to the web API at once with
// the waypoint upload command (added, or edited when the server knows it),
// not into the current trip for the uploader; the screen stays until the
// server accepts it, then the waypoint joins the trip's points (once,
// sorted by date) and the screen pops. A failed upload leaves the form as
// it was, for Done again.
//
// While an upload runs the progress overlay shows and Done is disabled, so
// one Done posts one waypoint (and saves a camera photo to the album once).
//
// The photo of an uploaded waypoint may exist only on the server: without
// its small image or its full image on the device, its medium image is
// downloaded (one download at a time; a new one, or the screen going away,
// cancels the last). A failed download leaves the photo view empty.
//
// Done, compared with the current trip's editor: no wait for a first
// position, no naming sheet, no link to a hotel stay; a pin moved by 0.001
// degree or more takes the map's coordinate and clears the place names
// (the upload looks them up again); a smaller move keeps both.
//
// By name: "OstraRemoteWaypointEditingViewController" with the key
// "editWaypointWithTrip" (an OstraWaypointEditing value).
//
// Main loop only. The screen detaches itself from a running upload when it
// goes (the upload still ends on its own).
#include <functional>
#include <memory>
#include <optional>

#include "app/net/OstraAPICallDelegate.h"
#include "app/trip/OstraWaypointEditingViewController.h"

class ostraUploadWaypointAPICall;
namespace http {
class ImageDownloadOperation;
}

class OstraRemoteWaypointEditingViewController : public OstraWaypointEditingViewController,
                                                 public OstraAPICallDelegate {
public:
    static constexpr const char* kClassName = "OstraRemoteWaypointEditingViewController";

    static std::shared_ptr<OstraRemoteWaypointEditingViewController> initWithDefaultView();
    ~OstraRemoteWaypointEditingViewController() override;
    std::string className() const override { return kClassName; }

    // A new text post of `trip`, dated by datePost.
    static std::shared_ptr<OstraWaypoint> newTextPost(const OstraTrip& trip);
    // Dates a new post within the trip: now while it runs, else at its
    // latest point in that point's zone (OstraTrip::timeForNewPoint), so a
    // post on an ended trip joins its last day.
    static void datePost(OstraWaypoint& post, const OstraTrip& trip);

    // The base's loading, then the photo: the small image, else the full
    // image, else the medium image downloaded.
    void editWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint, const std::shared_ptr<OstraTrip>& trip) override;
    // A photo waypoint made from the asset on a global queue (dated now when
    // the photo has no date), then loaded, drawn and `completion` run.
    void setWaypointWithAsset(const std::shared_ptr<media::Asset>& asset, std::optional<gfx::Image> refinedImage,
                              const std::shared_ptr<OstraTrip>& trip, std::function<void()> completion) override;
    // An already made waypoint, loaded and drawn on a later turn of the loop.
    void addWayPointToTrip(const std::shared_ptr<OstraTrip>& trip, const std::shared_ptr<OstraWaypoint>& waypoint,
                           std::function<void()> completion);

    // Checks the text, copies the form into the waypoint and uploads it;
    // does nothing while an upload runs.
    void doDone() override;
    bool isUploading() const { return uploading_; }

    void apiCallSucceed(std::shared_ptr<OstraAPICall> call) override;
    void apiCallFailed(std::shared_ptr<OstraAPICall> call, int errorCode) override;
    void didFinishWithImage(const gfx::Image& image);
    void didFailWithError();

    std::shared_ptr<ostraUploadWaypointAPICall> uploadOp;
    std::shared_ptr<http::ImageDownloadOperation> currentImageOperation;

private:
    // On the main loop: loads a made waypoint, draws it, hides the tagged
    // indicator and runs `completion`.
    void loadMadeWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint, const std::shared_ptr<OstraTrip>& trip,
                          std::function<void()> completion);
    void uploadEnded();
    void setDoneEnabled(bool enabled);
    bool uploading_ = false;
};
