#pragma once
// The editor of a trip already on the server, on the layout of the phone
// current-trip editor: the same header, day list, name editing and cover,
// but every change goes to the web API at once and there is no tracking.
//
// Opening: the trip page makes it by class name ("OstraRemoteTripEditingViewController",
// key "editTrip", the trip) and pushes it; or create() then editTrip(trip),
// which pushes it on the stack the user sees. Back pops it.
//
// Loading: at its first appearance it fetches the trip's hotel stays (GET
// "trips/<id>/hotels/", tag 12, a failure shows the server's prompt under
// ALERT_DEFAULT_TITLE) and flights (GET "trips/<id>/flights/", tag 11, no
// alert); it counts as loaded once both lists arrived, so a failure of
// either sends both again at the next appearance. Then the last cover
// waypoint's medium picture becomes the trip's cover address and the map
// centres on the latest waypoint (500 m).
//
// Renaming: the inline name editor's checks, then POST "trips/update/" at
// once; a newer rename cancels one still under way; a failed one puts the
// previous name back unless the user is editing the name again.
//
// Ending: one request ("trips/end/") for a trip that is not the app's
// current trip. When it is the current trip, it is ended the way the
// current-trip editor ends it (an end date, and the sync service uploads
// what is pending and then ends it on the server), so nothing recorded and
// not yet uploaded is deleted. Removing goes through the services hub; its
// success, or V_COMPLETE_TRIP, pops back to the screen the trip page was
// opened from.
//
// Adding: a text or a tapped row opens the remote waypoint editor
// ("OstraRemoteWaypointEditingViewController"). The photo sheet (tag 14:
// camera or library) and the add-photo button run the phone editor's adding
// flow, whose routes end here instead: one photo (from the camera, or one
// picked and refined) goes into a new remote waypoint editor, which uploads
// it on Done; two or more picked photos go, after the flow's guards, to the
// photo batch (OstraRemotePhotoBatch), which posts them one after the other
// under the overlay "<accepted>/<picked>" and redraws after each. Photos
// picked while a batch runs join its end. A photo that cannot be read is
// left out, and a toast says how many were. A failed post ends the batch;
// what was accepted stays in the trip, and a prompt offers to send the
// photos not posted again (RETRY) or to let them go (CANCEL).
//
// The map opens the trip's preview map (RLRemotePreviewMapController) full
// screen.
//
// The toolbar: back (an arrow, it pops), add a text, add a photo and the
// settings sheet. The tracking switch and "upload now" are hidden: both
// work on the app's current trip, not on this one.
//
// By name: "editTrip" (an OstraTrip), or "tripId" (an uploaded trip, read
// from the server; for the runner). While a trip opened by id is read, the
// screen shows the loading overlay and nothing of the trip (no default name,
// no starting row, no adding or settings); it is loaded once the trip and
// both lists arrived. A failed read hides the overlay and toasts the
// server's prompt (or ERROR_NETWORK_FAIL_1); the next appearance reads again.
//
// Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/net/OstraAPICallDelegate.h"
#include "app/net/OstraCompleteTripBusiness.h"
#include "app/trip/OstraRemotePhotoBatch.h"
#include "app/trip/RLPhoneTripEditViewController.h"

class OstraFlyInfo;
class OstraSleepInfo;
class OstraUpdateTripOperationAPICall;
class RLPhoneTripEditAddingFlow;

class OstraRemoteTripEditingViewController : public RLPhoneTripEditViewController,
                                             public OstraCompleteTripBusinessDelegate,
                                             public OstraAPICallDelegate,
                                             public OstraRemotePhotoBatchDelegate {
public:
    static constexpr const char* kClassName = "OstraRemoteTripEditingViewController";
    static constexpr const char* kRemoteWaypointEditorClass = "OstraRemoteWaypointEditingViewController";
    // The toolbar's back button: an arrow (the phone editor's closes with a cross).
    static constexpr const char* kBackImage = "trip_edit_back_arrow.png";
    // Request tags.
    enum RequestTag : int { kTagFlights = 11, kTagHotels = 12 };
    // Sheet and alert tags.
    static constexpr int kSheetPhoto = 14;
    enum RemoteAlertTag : int { kAlertRemoveTrip = 0, kAlertEndTrip = 1 };

    static std::shared_ptr<OstraRemoteTripEditingViewController> create();
    static std::shared_ptr<OstraRemoteTripEditingViewController> initWithDefaultView();
    // The scene and the class.
    static void registerClasses();
    // "editTrip" (an OstraTrip) sets the trip, as "trip" does; "tripId" (a
    // number) edits the uploaded trip with that id, read from the server
    // (the screen redraws once it arrived). The keys are taken here rather
    // than declared in the registry, so a stand-in registered under this
    // name takes them its own way.
    bool setValueForUndefinedKey(const std::string& key, const ui::Value& value) override;
    // Why "tripId" or "editTrip" was refused (no id, id 0, not a trip).
    std::optional<std::string> refusalForUndefinedKey(const std::string& key, const ui::Value& value) const override;
    std::string className() const override { return kClassName; }

    // Edits `trip` and pushes the screen, animated.
    void editTrip(std::shared_ptr<OstraTrip> trip);

    // The trip opened by id: Arrived (or not read by id at all), Reading, Failed.
    enum class TripRead { Arrived, Reading, Failed };
    TripRead tripRead() const { return tripRead_; }

    // nullopt until the answer arrived.
    std::optional<std::vector<std::shared_ptr<OstraFlyInfo>>> flights;
    std::optional<std::vector<std::shared_ptr<OstraSleepInfo>>> sleeps;
    std::optional<std::string> previousTripName;
    std::shared_ptr<OstraUpdateTripOperationAPICall> apiCall;

    // ---- The base's operations, as they differ here ----
    void viewDidLoad() override;
    void vBack() override;
    bool isModelLoaded() override;
    void loadModel() override;
    void loadTargetTrip() override {}
    void startLocateUser() override {}
    void doSwitchTrackStatus() override {}
    void modelDidLoad() override;
    void doAddPost() override;
    // The photo sheet (tag 14): TAKE_PHOTO, CHOOSE_PHOTO_FROM_LIBRARY.
    void doAddPhoto() override;
    // The adding flow with this screen's routes for photos.
    std::shared_ptr<RLPhoneTripEditAdding> makeAddingFlow() override;
    void onSettings() override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    // No rows while the trip opened by id is not there.
    int numberOfSectionsInTableView(ui::TableView& table) override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void currentTripRemoved() override;
    void currentTripCompleted() override;

    // ---- Added ----
    // The trip's preview map, full screen, without the track switch: an
    // uploaded trip records no track.
    void doClickMap() override;
    // The library picker.
    void add();
    // The last picked photo, unrefined, into a new remote waypoint editor.
    void addSinglePhoto();
    // A refined camera photo into a new remote waypoint editor, which saves
    // it to the album on Done.
    void singlePhotoTakenAndRefined(const gfx::Image& image);
    // The last picked photo with its refined image into a new remote waypoint editor.
    void singlePhotoChosenAndRefined(const gfx::Image& image);
    // The picked photos to the photo batch (joining a batch that runs).
    void addMultiplePhotosAdding();
    // The batch under way or last run, if any.
    std::shared_ptr<OstraRemotePhotoBatch> photoBatch;

    // ---- The photo batch's delegate ----
    // Replaces the untagged overlays with one showing `text`; the screen
    // behind stays usable.
    void showWVProgressHUDWithText(const std::string& text) override;
    void hideWVProgressHUD() override;
    void scrollDayListToEnd() override;
    // The adding ended: the picked photos are dropped.
    void finalizeAddingPhotos() override;
    // A toast: PHOTOS_SKIPPED_UNREADABLE with the count.
    void photosSkipped(int count) override;
    // The retry prompt: PHOTOS_NOT_POSTED (and the photos left out, if any),
    // CANCEL (the adding ends) or RETRY (the batch sends them again).
    void photosNotPosted(size_t count, int skipped) override;

    // Pops to the screen two below this one (the one the trip page was opened from).
    void popToListViewController();
    // A waypoint, flight or stay of the trip is not on the server yet.
    bool shouldShowRemoveButton();
    void promptEnd(ui::ActionSheet& sheet);
    void promptRemove(ui::ActionSheet& sheet);
    void endTrip();
    void tripEndSucceed();
    void tripEndFailed();
    void completeTripRequestFinished(std::shared_ptr<OstraCompleteTripBusiness> request, bool succeed) override;
    // The rename's answers.
    void apiCallSucceed(std::shared_ptr<OstraAPICall> call) override;
    void apiCallFailed(std::shared_ptr<OstraAPICall> call, int errorCode) override;

    ~OstraRemoteTripEditingViewController() override;

private:
    std::shared_ptr<OstraRemoteTripEditingViewController> remoteSelf();
    // Reads the trip by its id into `trip` (a shell with only the id).
    void readTrip();
    void tripDidArrive();
    // `prompt`: the server's text for the user, if it sent one.
    void tripReadFailed(const std::optional<std::string>& prompt);
    // The adding and settings buttons only once the trip is there.
    void showTripControls();
    TripRead tripRead_ = TripRead::Arrived;
    std::shared_ptr<RLPhoneTripEditAddingFlow> photoFlow();
    // The last picked photo into a new remote waypoint editor.
    void addPickedPhoto(std::optional<gfx::Image> refinedImage);
};
