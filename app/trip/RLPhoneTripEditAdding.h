#pragma once
// Adding texts and photos to the current trip from its phone editor: what
// the editor's buttons and the naming sheet's answers hand to the adding
// flow, and what the flow needs of the editor (its host). The flow itself
// is made through RLPhoneTripEditViewController::addingFlowFactory().
#include <memory>

#include "platform/core/Json.h"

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
};

// What the flow needs of the editor.
class RLPhoneTripEditAddingHost {
public:
    virtual ~RLPhoneTripEditAddingHost() = default;
    // The editor's screen: presents the pickers and the sheet, pushes the
    // editors, shows the counting overlay and refreshes (modelDidLoad).
    virtual std::shared_ptr<OstraViewControllerBase> addingViewController() = 0;
    // The trip being edited.
    virtual std::shared_ptr<OstraTrip> addingTrip() = 0;
    // A waypoint was imported: bring its row into view when it has one.
    virtual void addingScrollToWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) = 0;
    // Analytics of the editor: 1 add text, 2 choose photos, 10 camera photo
    // accepted (with "image_size" and "image_date"), 11 camera opened.
    virtual void addingTrackEvent(int code, const Json& parameters) = 0;
};
