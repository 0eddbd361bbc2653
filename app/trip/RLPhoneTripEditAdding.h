#pragma once
// Adding texts and photos to the current trip from its phone editor.
//
// The editor (the host) owns one flow and wires its buttons to it:
//   doAddPost        add a text: a new text waypoint in the waypoint editor,
//                    pushed in fast mode on the user's location;
//   doAddPhoto       the photo sheet (take a photo, choose from the library);
//   onChoosePhotos   the multi-photo picker over the editor;
//   takePhoto        the camera (over the picker when it shows, else over
//                    the editor); without a camera an alert. Either way the
//                    image memory caches are emptied first.
// One photo (from the camera or picked) goes through the photo editor
// ("effects" first) and then the waypoint editor; the camera's photo is also
// saved to the album, a library photo is not. Two or more picked photos go
// through two guards and are then imported in the background:
//   sharing guard    when the trip shares to Sina or Tencent Weibo an alert
//                    asks whether the photos keep their share switches
//                    (cancel turns both off for every imported photo);
//   settings guard   a trip not confirmed for upload first opens the naming
//                    sheet: confirming it confirms the trip and imports,
//                    cancelling drops the picked photos.
// The import appends one photo waypoint per picked photo, in pick order, to
// the current trip (one sync check and one store save per photo, one save
// of the points and photo files at the end), with the overlay "%d/%d"
// counting from "0/n" to "n/n". A photo that cannot be read is skipped and
// the rest are imported; photos without an address were already left out
// when they were picked.
//
// Threads: everything here is main loop only, except the import loop, which
// runs on the global queue over its own copy of the picked photos and of
// the trip's points (never the flow's list or the trip itself) and hands
// every waypoint to the main loop one at a time, waiting for it there. The
// import stops between two photos once cancelImport is called or the flow
// is gone; the photos added so far stay.
//
// The flow keeps the host weakly. It opens the waypoint editor, the naming
// sheet ("RLTripEditCreateViewController") and the cover chooser
// ("OstraTripCoverViewController") through the class registry.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/photo/PIKImagePickerController.h"
#include "app/trip/OstraWaypointEditingPickers.h"
#include "platform/core/Json.h"
#include "platform/outside/PhotoEditor.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImagePickerController.h"

namespace media {
class PhotoLibrary;
}
class OstraTrip;
class OstraViewControllerBase;
class OstraWaypoint;

// What the editor's buttons and the naming sheet's answers hand to the
// adding flow.
class RLPhoneTripEditAdding {
public:
    virtual ~RLPhoneTripEditAdding() = default;
    // The add-text button.
    virtual void doAddPost() = 0;
    // The photo sheet (tutorial page 0).
    virtual void doAddPhoto() = 0;
    // The add-photo button.
    virtual void onChoosePhotos() = 0;
    // Picked photos wait for the naming sheet.
    virtual bool hasWaitingPhotos() const = 0;
    // The sheet was confirmed: import the waiting photos.
    virtual void addMultiplePhotosAdding() = 0;
    // The sheet was cancelled (or a photo route ended): drop the waiting photos.
    virtual void finalizeAddingPhotos() = 0;
    // The editor closes: a sheet of the flow still up goes as if cancelled.
    virtual void dismissSheets() {}
};

// What the flow needs of the editor.
class RLPhoneTripEditAddingHost {
public:
    virtual ~RLPhoneTripEditAddingHost() = default;
    // The editor's screen: presents the pickers and the sheet, pushes the
    // editors on its navigation stack.
    virtual std::shared_ptr<OstraViewControllerBase> addingViewController() = 0;
    // The trip being edited.
    virtual std::shared_ptr<OstraTrip> addingTrip() = 0;
    // The import's progress overlay with a text ("0/5"), replacing the last
    // one, and hiding it; by default the screen's own overlay.
    virtual void addingShowOverlay(const std::string& text);
    virtual void addingHideOverlay();
    // The import ended: refresh the screen (by default its modelDidLoad).
    virtual void addingReload();
    // A waypoint was imported: bring its row into view when it has one.
    virtual void addingScrollToWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) = 0;
    // Analytics of the editor: 1 add text, 2 choose photos, 10 camera photo
    // accepted (with "image_size" and "image_date"), 11 camera opened.
    virtual void addingTrackEvent(int code, const Json& parameters) = 0;
};

class RLPhoneTripEditAddingFlow : public RLPhoneTripEditAdding,
                                  public PIKImagePickerControllerDelegate,
                                  public ui::ImagePickerControllerDelegate,
                                  public outside::PhotoEditorDelegate,
                                  public ui::ActionSheetDelegate,
                                  public RLTripEditCreateViewControllerDelegate,
                                  public std::enable_shared_from_this<RLPhoneTripEditAddingFlow> {
public:
    static constexpr int kPhotoSheetTag = 1;
    static constexpr const char* kStartingTool = "effects";
    // Seconds after an import step before its row is brought into view.
    static constexpr double kScrollDelay = 0.3;

    explicit RLPhoneTripEditAddingFlow(std::weak_ptr<RLPhoneTripEditAddingHost> host);
    ~RLPhoneTripEditAddingFlow() override;
    static std::shared_ptr<RLPhoneTripEditAddingFlow> create(const std::shared_ptr<RLPhoneTripEditAddingHost>& host);

    // ---- The editor's operations ----
    void doAddPost() override;
    void doAddPhoto() override;
    void onTakePhoto() { takePhoto(); }
    void onChoosePhotos() override;
    void choosePhotos();
    void takePhoto() override;
    bool hasWaitingPhotos() const override { return !selectedAssets.empty(); }

    // ---- Picked photos ----
    void pikImagePickerController(PIKImagePickerController& picker, const PIKAssetList& info) override;
    void pikImagePickerControllerDidCancel(PIKImagePickerController& picker) override;
    // ---- The camera ----
    void didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                       const ui::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    // ---- The photo editor ----
    void photoEditorFinishedWithImage(outside::PhotoEditor& editor, const gfx::Image& image) override;
    void photoEditorCanceled(outside::PhotoEditor& editor) override;
    // Where one refined photo goes next; a subclass may open another waypoint editor.
    virtual void singlePhotoTakenAndRefined(const gfx::Image& image);
    virtual void singlePhotoChosenAndRefined(const gfx::Image& image);
    // A new photo waypoint of the camera's photo: its metadata, camera name
    // and imageUpdate set.
    std::shared_ptr<OstraWaypoint> cameraWaypoint(const gfx::Image& image) const;
    // The analytics parameters of an accepted camera photo ("image_size", "image_date").
    static Json cameraPhotoParameters(const gfx::Image& image);
    // ---- Many photos ----
    void addMultiplePhotos();
    void addMultiplePhotosSharingGuard();
    void addMultiplePhotosSettingsGuard();
    void addMultiplePhotosAdding() override;
    void finalizeAddingPhotos() override;
    // Stops a running import before its next photo.
    void cancelImport();
    // Whether any import runs in the process.
    static bool importRunning();

    // ---- The cover ----
    // Pushes the cover chooser on the editor's stack with `delegate` (an
    // object of the chooser's delegate protocol) and the trip.
    void onChangeCover(const ui::Value& delegate);

    // ---- Sheets ----
    // The photo sheet's tag.
    virtual int photoSheetTag() const { return kPhotoSheetTag; }
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;
    void dismissSheets() override;
    void mgrPopupOK() override;
    void mgrPopupCancel() override;

    // ---- State ----
    // Library photos waiting for an import (main loop only).
    PIKAssetList selectedAssets;
    std::shared_ptr<media::PhotoLibrary> assetsLibrary;
    // The last camera photo's metadata.
    Json metadata;
    std::shared_ptr<ui::ImagePickerController> uiImagePickerController;
    // The multi-photo picker while it shows.
    std::shared_ptr<PIKImagePickerController> pikImagePicker;
    // Whether imported photo waypoints keep their share switches.
    bool sharingNow = true;

protected:
    std::shared_ptr<RLPhoneTripEditAddingHost> host() const { return host_.lock(); }
    std::shared_ptr<OstraViewControllerBase> controller() const;
    void pushEditor(const std::shared_ptr<ui::ViewController>& editor, bool animated);

private:
    // The controller whose presented stack is dismissed at the end of a
    // photo route (the editor's navigation controller, else the editor).
    std::shared_ptr<ui::ViewController> properController() const;

    std::weak_ptr<RLPhoneTripEditAddingHost> host_;
    std::shared_ptr<outside::PhotoEditor> photoEditor_;
    std::weak_ptr<ui::ActionSheet> photoSheet_;
    bool photoEditorOverCamera_ = false;
    std::shared_ptr<std::atomic<bool>> importCancel_;
};
