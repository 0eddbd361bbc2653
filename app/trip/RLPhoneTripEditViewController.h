#pragma once
// The phone screen on which the signed-in user records the current trip: a
// header (cover photo under its blurred copy, the owner's avatar, the trip
// name with an inline editor, the start date, a small map with the start pin
// and the recorded points), one table section per day with the day's
// waypoints and tips, and a toolbar over the top of the cover (back, the
// tracking switch, add a text, add a photo, upload now, settings) whose
// background shows once the cover has scrolled away. While the trip's name
// is typed the list still scrolls its last rows above the keyboard.
//
// Opening: the root screen makes one by class name ("RLPhoneTripEditViewController",
// key "trip"), wraps it in an RLNavigationController with an opaque bar and
// presents it; vBack dismisses that presentation. Made with create() (the
// scene of "RLPhoneTripEditStoryboard") or initWithDefaultView() (the nib of
// the class name, built in code); both end in initWithCustom.
//
// The screen becomes the sync service's presenter whenever it appears (so an
// editor shown over it and gone again does not keep the role) and gives the
// role up only while it still holds it: every upload step of the current
// trip is reported to it (rows turn, progress shows, the trip's end closes it). It refreshes (modelDidLoad) whenever it
// appears, on V_NEW_ITEM_ADDED and VNOTIFICATION_FLIGHT_INFO_AVAILABLE, and
// after the presenter's updateView and tripStatusChanged.
//
// Tracking (walk: filter 50 m, accuracy 10 m; car: 300 m, 100 m) goes
// through the shared track recorder; a trip not yet confirmed for upload
// first opens the naming sheet "RLTripEditCreateViewController" (made by
// class name with "trip" and "delegate", an RLTripEditCreateViewControllerDelegate)
// and tracks only once the user confirmed it. A cancelled sheet forgets the
// pending tracking mode, so a later confirmation of the same sheet (for a
// photo import) never starts tracking the user did not ask for.
//
// Adding texts and photos belongs to the adding flow (RLPhoneTripEditAdding,
// made through addingFlowFactory with the editor as its host), which also
// opens the cover chooser with the editor as the chooser's delegate.
//
// Subclasses (the editor of an uploaded trip) replace the virtual operations
// below; the tutorial runs only on an object of exactly this class.
//
// Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/map/IOstraMap.h"
#include "app/model/OstraDay.h"
#include "app/model/OstraEditorLinks.h"
#include "app/model/OstraSyncService.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/trip/OstraWaypointEditingPickers.h"
#include "app/trip/OstraTripCoverViewController.h"
#include "app/trip/RLPhoneTripEditAdding.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace core {
class Timer;
struct Notification;
}  // namespace core
namespace ui {
class ActivityIndicator;
class Button;
class ImageView;
class Label;
}  // namespace ui
class OstraGMap;
class OstraTrip;
class OstraTripSmartDays;
class OstraWaypoint;
class RLPhoneTripEditViewController;
class RLReview;

// One row of a trip without days: where the user starts.
class RLTripEditTutorViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "RLTripEditTutorViewCell";
    static constexpr double kHeight = 130;
    explicit RLTripEditTutorViewCell(std::string reuseIdentifier);
    static std::shared_ptr<RLTripEditTutorViewCell> create();
    std::string className() const override { return kIdentifier; }
    std::shared_ptr<ui::Label> textLabel_;
};

class RLPhoneTripEditViewController : public OstraViewControllerBase,
                                      public OstraSyncServicePresentViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public ui::TextFieldDelegate,
                                      public ui::GestureRecognizerDelegate,
                                      public ui::ActionSheetDelegate,
                                      public ui::AlertViewDelegate,
                                      public RLTripEditCreateViewControllerDelegate,
                                      public OstraMapDelegate,
                                      public RLPhoneTripEditAddingHost,
                                      public OstraTripCoverViewControllerDelegate,
                                      public ui::UndefinedKeyReceiver {
public:
    static constexpr const char* kClassName = "RLPhoneTripEditViewController";
    static constexpr const char* kStoryboardName = "RLPhoneTripEditStoryboard";
    static constexpr const char* kCreateSheetClass = "RLTripEditCreateViewController";
    // The tip editor, made by class name with the keys "review" (RLReview,
    // absent for a new tip), "poi" (OstraPOI), "trip" (OstraTrip) and
    // "action" (a ReviewEditAction it calls with "add", "edit", "remove" or
    // "cancel" and the tip).
    static constexpr const char* kReviewEditClass = "RLReviewEditViewController";
    using ReviewEditAction = ::ReviewEditAction;

    // Layout of the header and rows.
    static constexpr double kCoverHeight = 218;
    static constexpr double kMapHeight = 100;
    static constexpr double kHeaderHeight = kCoverHeight + kMapHeight;
    static constexpr double kToolbarHeight = 64;
    // How far above the toolbar a cover item starts to fade out.
    static constexpr double kCoverItemFade = 30;
    static constexpr double kTrackSwitchWidth = 118;
    static constexpr double kDayHeaderHeight = 34;
    static constexpr double kFooterHeight = 0.01;
    static constexpr double kMapSpan = 500;
    // Around the pins the small map fits: a pin stands 30 above its point
    // and 12 either side, the device's marker 11 around it; a margin beyond.
    static constexpr gfx::EdgeInsets kMapPinPadding{40, 20, 16, 20};
    // The trip's name: centred between 29 and 291, so its pencil (5 + 14
    // after the text) stays 10 clear of the edge; shrinks to 0.7 of its
    // face before it is cut.
    static constexpr double kNameLeft = 29;
    static constexpr double kNameMinimumScale = 0.7;
    // Blur of the cover copy.
    static constexpr double kBlurRadius = 8;
    static constexpr double kBlurSaturation = 1.8;
    // Trip names: 1 is too short, more than 50 too long.
    static constexpr size_t kNameMaxLength = 50;
    // Tracking modes (the mode sheet's index + 1).
    enum TrackMode : int { kTrackNone = 0, kTrackWalk = 1, kTrackCar = 2 };
    static constexpr int kWalkFilter = 50, kWalkAccuracy = 10;
    static constexpr int kCarFilter = 300, kCarAccuracy = 100;
    // Sheet tags.
    enum SheetTag : int {
        kSheetTrackMode = 0,
        kSheetPhotoSource = 1,
        kSheetStarted = 2,
        kSheetEmpty = 20,
        kSheetNamed = 21,
    };
    // Alert tags.
    enum AlertTag : int { kAlertEnd = 3, kAlertRemove = 4, kAlertUploadAndFinish = 7 };
    // The tutorial: a tick every 0.5 s, started 1 s after the screen appears.
    static constexpr double kTutorialTick = 0.5;
    static constexpr double kTutorialDelay = 1.0;
    static constexpr int kTutorialPages = 3;

    // ---- Making ----
    RLPhoneTripEditViewController() = default;
    ~RLPhoneTripEditViewController() override;
    static std::shared_ptr<RLPhoneTripEditViewController> create();
    static std::shared_ptr<RLPhoneTripEditViewController> initWithDefaultView();
    // Selected assets and days emptied, title TRIP_EDIT, pending mode 0, the
    // current trip, the import flag cleared.
    virtual void initWithCustom();
    // The nib, the scene and the class.
    static void registerClasses();
    // "trip" (an OstraTrip) sets the trip; other keys are refused. Taken
    // here rather than declared in the registry, so a stand-in registered
    // under this class name takes the key its own way.
    bool setValueForUndefinedKey(const std::string& key, const ui::Value& value) override;
    std::string className() const override { return kClassName; }

    // The adding flow's maker (by default RLPhoneTripEditAddingFlow with this
    // editor as its host); tests put their own.
    using AddingFlowFactory =
        std::function<std::shared_ptr<RLPhoneTripEditAdding>(const std::shared_ptr<RLPhoneTripEditViewController>&)>;
    static AddingFlowFactory& addingFlowFactory();
    // The screen's flow, made on first use by makeAddingFlow (nullptr without one).
    std::shared_ptr<RLPhoneTripEditAdding> addingFlow();
    // By default through addingFlowFactory; a subclass makes its own flow.
    virtual std::shared_ptr<RLPhoneTripEditAdding> makeAddingFlow();
    // Set while a many-photo import runs (shared by every editor): no blurred
    // cover is computed from a local cover photo meanwhile.
    static bool importFlag();
    static void setImportFlag(bool running);

    // ---- The trip ----
    const std::shared_ptr<OstraTrip>& trip() const { return trip_; }
    void setTrip(std::shared_ptr<OstraTrip> trip) { trip_ = std::move(trip); }
    const std::shared_ptr<OstraTripSmartDays>& smartObj() const { return smartObj_; }
    bool isModelLoaded() override;
    virtual void loadTargetTrip();
    void modelDidLoad() override;
    // The trip's points without track points.
    std::vector<std::shared_ptr<OstraWaypoint>> waypointsOnly() const;
    // What the map shows: a text start point first when the first located
    // point is a track point, then the trip's points (empty when nothing is
    // located). Every other point loses isStartPoint.
    std::vector<std::shared_ptr<OstraWaypoint>> mapPoints();
    // The start date as "yyyy.MM.dd": a first check-in or departure day as
    // that calendar day, whatever the device's zone; a waypoint's time in
    // the trip's start zone (the device's without one).
    void updateStartDate();
    void adjustTripNameEditBtnFrame();
    void configCoverButton();

    // ---- Sync-service presenter ----
    void waypoint(std::shared_ptr<OstraWaypoint> waypoint, double uploadInProgress) override;
    void waypointStatusChanged(std::shared_ptr<OstraWaypoint> waypoint) override;
    void tipStatusChanged(std::shared_ptr<RLReview> tip) override;
    void updateView() override;
    void tripStatusChanged() override;
    // Says it (OstraSyncNoticeDialog) and shows the trip as it is now.
    void syncNotice(const OstraSyncNotice& notice) override;

    // ---- Table ----
    // Row (in day) and section (day position) of the object; nullopt when absent.
    std::optional<ui::IndexPath> indexForWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint);
    std::optional<ui::IndexPath> indexForRLReview(const std::shared_ptr<RLReview>& tip);
    // The row at the top, animated; nullopt does nothing.
    void scrollTo(const std::optional<ui::IndexPath>& indexPath);
    bool hasDays();
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // Opens the tip editor for a tip (nullptr: a new one), as the segue does.
    void performReviewEdit(const std::shared_ptr<RLReview>& tip, int senderTag);

    // ---- Name editing ----
    void doEditTripName();
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    // Typing ended by something else (a link's page comes over the editor):
    // the name is kept as return keeps it, a refused one gives way to the old
    // name without a question, and the header shows the name again.
    void textFieldDidEndEditing(ui::TextField& field) override;
    // The error key for a trimmed name, or nullopt when it passes (0 or 2..50).
    static std::optional<std::string> validateTripName(const std::string& trimmed);
    void dismissKeyboard();
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

    // ---- Map ----
    virtual void startLocateUser();
    // A fix fits the map again, the device's marker now with the pins.
    void updateMapWithLocation(const std::shared_ptr<OstraGMapUserLocation>& userLocation) override;
    // The trip's route and pins, and the device once located, inside the
    // small map with room for a pin's full height (at least kMapSpan
    // across); without a pin, kMapSpan around the device.
    void fitMap();
    // No position (or none allowed): the spinner stops and the map says so;
    // a later fix still centres it.
    void updateMapFailed() override;

    // ---- Tracking and trip actions ----
    virtual void doSwitchTrackStatus();
    void trackIsOn();
    void trackIsOff();
    // The tracking buttons' widths: 63 and 39 in the Chinese interface, 118
    // and 67 otherwise, grown to a title that would be cut (at most the
    // switch's width).
    void updateMapTrackBtnUI();
    void fitTrackButtons();
    // Applies the mode's filter and accuracy and starts tracking.
    void startTracking(int mode);
    void geoSkip();
    void geoDismiss();
    void mgrPopupOK() override;
    void mgrPopupCancel() override;
    // The naming sheet over the editor.
    void showCreateSheet();
    void doUpload();
    virtual void onSettings();
    void showActionSheetWith(const std::shared_ptr<ui::ActionSheet>& sheet);
    // The sheets of the editor and its adding flow still up go as if
    // cancelled (the editor closes).
    void dismissSheets();
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    virtual void currentTripRemoved();
    void currentTripRemoveFailed();
    virtual void currentTripCompleted();
    void vBack() override;
    void statusBarClicked();

    // ---- Adding (handed to the adding flow) ----
    std::shared_ptr<OstraViewControllerBase> addingViewController() override { return self(); }
    std::shared_ptr<OstraTrip> addingTrip() override { return trip_; }
    void addingScrollToWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) override;
    void addingTrackEvent(int code, const Json& parameters) override { trackEvent(code, parameters); }
    virtual void doAddPost();
    virtual void doAddPhoto();
    // The map's tap: the trip's full map with the track switch.
    virtual void doClickMap();
    virtual void onChoosePhotos();
    void onChangeCover();
    // The cover chooser's answer: a cover on the server (its address) or on the device.
    void tripCoverSelectedURL(const std::string& url) override;
    void tripCoverSelectedImage(const gfx::Image& image) override;

    // ---- Tutorial ----
    // Three one-time pages (0: add a photo, 1: the trip is kept on the
    // phone, 2: the settings), one at a time: a tick shows the next one only
    // while no page or hint is up and nothing covers the editor (a sheet, an
    // alert, a picker, a pushed screen, the name being typed). The app
    // state's questions wait while the tutorial plays; it stops playing once
    // page 1 is answered or nothing is left to show.
    void startTutorial();
    void stopTutorial();
    void displayTutorial();
    // Shows page N when allowed and the screen is topmost.
    bool displayTutorialPage(int page);
    bool isTopMost();
    // A page or the geotag hint is up (fading out included).
    bool tutorialPageOnScreen() const;
    // Some page may still be shown to this user on this screen.
    bool hasTutorialPageLeft();
    void onTutorialConfirm(int page);
    void onTutorialCancel(int page);

    // Analytics by code (1 to 11).
    void trackEvent(int code, const Json& data = Json::object());
    using OstraViewControllerBase::trackEvent;

    // ---- Platform steps ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void unload_and_dealoc() override;
    // The sync service reports to this screen now.
    bool isSyncPresenter() const;

    // ---- Outlets (built by the nib) ----
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::View> headerView;
    std::shared_ptr<ui::View> coverVIew;
    std::shared_ptr<ui::ImageView> imgCoverView, imgBlurCoverView;
    std::shared_ptr<ui::Button> btnChangeCover;
    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> tripNameLabel;
    std::shared_ptr<ui::TextField> tripNameTextField;
    std::shared_ptr<ui::Button> tripNameEditBtn;
    std::shared_ptr<ui::ImageView> tripNameEditBg;
    std::shared_ptr<ui::Button> editTtitleButton;
    std::shared_ptr<ui::Label> tripStartDateLabel;
    std::shared_ptr<OstraGMap> map;
    std::shared_ptr<ui::Button> mapCoverButton;
    // The progress over the map while the user is located, and the line
    // that takes its place once the device has no position to give.
    std::shared_ptr<ui::ActivityIndicator> mapProgress;
    std::shared_ptr<ui::Label> mapStatusLabel;
    std::shared_ptr<ui::View> toolbarView, bgToolbar;
    std::shared_ptr<ui::Button> trackButton, trackOffBtn, trackOnBtn;
    std::shared_ptr<ui::Button> addTextBtn, addPhotoBtn, syncButton, settingsButton, backButton;
    std::shared_ptr<ui::View> geoview;
    std::shared_ptr<ui::Button> geoSkipButton;
    std::shared_ptr<ui::View> tutorialView0, tutorialView1, tutorialView2;
    std::vector<std::shared_ptr<ui::View>> tutorialViews;
    std::shared_ptr<core::Timer> tutorialTimer;
    std::shared_ptr<ui::View> summaryView, overviewUIView;
    // The cover's top and height (they follow a pull of the list).
    double coverViewYConstraint = 0;
    double coverViewHeightConstraint = kCoverHeight;
    // Widths of the two tracking buttons.
    double trackOffBtnWidthConstraint = 118, trackOnBtnWidthConstraint = 67;
    // Where the date label sits when the name is not being edited.
    double tripStartDateLabelY = 0;

    // ---- State ----
    bool sharingNow = false;
    // The tracking mode waiting for the trip to be named (TrackMode).
    int trackButtonClickedTag = kTrackNone;
    std::shared_ptr<ui::TapGestureRecognizer> dismissKeyboardRecognizer;
    // Whether the tutorial still plays (page 1's answers end it).
    bool tutorialPlaying = false;
    // The page the next tick shows first (page 0's "later" asks for page 1).
    std::optional<int> tutorialNextPage;
    // The first 1-s delay after an appearance (cancelled on leaving).
    std::shared_ptr<core::Timer> tutorialStartTimer;
    std::shared_ptr<ui::View> dayHeaderFor(int section);

protected:
    // Lays the cover out from its two constraints.
    void applyCoverConstraints();
    // Dismisses the modal presentation.
    void dismissEditor();
    std::shared_ptr<RLPhoneTripEditViewController> self();

private:
    void onTrackButtonChosen(int mode);
    void endTrip();
    void removeTrip();
    void registerListeners();
    void endTutorial();

    std::shared_ptr<OstraTrip> trip_;
    std::shared_ptr<OstraTripSmartDays> smartObj_;
    std::shared_ptr<RLPhoneTripEditAdding> addingFlow_;
    std::vector<std::weak_ptr<ui::ActionSheet>> shownSheets_;
    // What the blurred cover was made from ("url:..." or "local:<fingerprint>").
    std::string blurredCoverKey_;
    // The rows of each day, made once per reload.
    std::vector<std::vector<OstraDay::Item>> rows_;
    void rebuildRows();
    const std::vector<OstraDay::Item>& rowsOf(int section) const;
};
