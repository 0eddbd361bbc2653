#pragma once
// The settings of a trip already on the server: its name, whether it is
// public, and its cover, in a table of three rows. Name and visibility go
// together in one POST of "trips/update/" ("id", "name", "privacy") when the
// user taps OK; the cover is chosen with the cover chooser, which tells the
// server itself.
//
// Name: trimmed of white space and line ends; 2 to 50 units pass, 1 is
// ERROR_TRIP_NAME_SHORT, 51 or more ERROR_TRIP_NAME_LONG, nothing or only
// blanks ERROR_TRIP_NAME_EMPTY (a toast at the top; nothing is sent).
//
// Visibility: the switch is on for a public trip (privacy 0). The privacy
// sent is the trip's own unless the switch now stands otherwise than it
// did when the screen opened: then 0 for on and 1 for off. So a private
// trip (2) renamed keeps its privacy.
//
// Answer: on success the trip takes the trimmed name and the privacy that
// were sent and is marked dirty; the screen pops and the toast INFO_SETTING
// shows. A failure (the server's prompt under ERROR_UPDATE_TRIP_FAIL) or a
// cancel leaves the trip and the form as they were. While the save runs
// the navigation bar takes no touches.
//
// Back: with the name unchanged and the switch on exactly when the trip's
// privacy is not 1, the screen pops; otherwise the editors' question
// (leavequestion::askSaveOrDiscard) offers GIVEUP (pop) and SAVE (done). A
// back swipe asks the same.
//
// By name: "OstraRemoteTripManagementViewController" with the key
// "editTrip" (OstraTrip); the opener pushes it.
//
// Main loop only.
#include <memory>
#include <string>

#include "app/shell/OstraViewControllerBase.h"
#include "app/trip/OstraTripCoverViewController.h"
#include "app/widgets/RLLeaveQuestion.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class OstraTrip;
namespace ui {
class Button;
class ImageView;
class Label;
class Switch;
}  // namespace ui

class OstraRemoteTripManagementViewController : public OstraViewControllerBase,
                                                public ui::TextFieldDelegate,
                                                public ui::TableViewDataSource,
                                                public ui::TableViewDelegate,
                                                public RLLeaveQuestion,
                                                public OstraTripCoverViewControllerDelegate {
public:
    static constexpr const char* kClassName = "OstraRemoteTripManagementViewController";
    static constexpr const char* kNibName = "OstraRemoteTripManagementView";
    static constexpr const char* kPlaceholderImage = "place_holder_big.png";
    static constexpr int kUpdateRequest = 1;
    static constexpr size_t kMaxNameLength = 50;
    static constexpr double kRowHeights[3] = {51, 170, 65};

    static std::shared_ptr<OstraRemoteTripManagementViewController> initWithDefaultView();
    // Builds the nib (the view tree and its outlets).
    static void registerNib();
    std::string className() const override { return kClassName; }

    // Pushes the screen; a trip not held yet fills the name and the switch.
    void editTrip(const std::shared_ptr<OstraTrip>& trip);
    // editTrip without the push.
    void setTrip(const std::shared_ptr<OstraTrip>& trip);
    // Validates the name and sends name and privacy.
    void done();
    void vBack() override;
    [[nodiscard]] bool hasUnsavedInput() const override;
    void leaveAsking() override { vBack(); }
    // Opens the cover chooser on the trip's points.
    void changeCover();
    void hideKeyboard();
    // Shows the name check's toast when it fails.
    bool validateTripName(const std::string& name);
    // The privacy a save sends now (see the header comment).
    int privacyToSend() const;
    bool hasCover() const;

    void tripCoverSelectedURL(const std::string& url) override;
    void tripCoverSelectedImage(const gfx::Image& image) override;

    bool textFieldShouldReturn(ui::TextField& field) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    std::shared_ptr<OstraTrip> trip;
    // The switch as editTrip set it (the user's change is measured from it).
    bool privacySwitchInitiallyOn = true;
    // What the running save sent.
    std::string sentName;
    int sentPrivacy = 0;

    // ---- Outlets ----
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::View> nameView;
    std::shared_ptr<ui::TextField> nameField;
    std::shared_ptr<ui::View> privacyView;
    std::shared_ptr<ui::Switch> privacySwitch;
    std::shared_ptr<ui::View> photoCoverView;
    std::shared_ptr<ui::ImageView> cover;
    std::shared_ptr<ui::Label> changeCoverLabel;
    std::shared_ptr<ui::Button> changeCoverButton;
    std::shared_ptr<ui::Button> backgroundButton;

private:
    // The trip's cover in the cover row, or the placeholder.
    void showCover();
    void saveEnded();
    void leave();
};
