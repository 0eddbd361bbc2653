#pragma once
// The tablet trip editor: the current trip (recorded on this device) or an
// uploaded trip of the signed-in user. The waypoints show in one section per
// day and place (OstraTrip::waypointsGroupedByDatePlaceAndOrderedByTime,
// keys "<day>_<place id>"), the places in a list beside them.
//
// Every edit is one of five operations (updateTrip, addTextWaypoint,
// addImageWaypoints, deleteWaypointAtIndexPath, updateWaypoint), each in two
// variants chosen on every call by OstraTrip::isCurrentTrip: the current
// trip changes in memory, is saved to the current-trip store and left to the
// sync service; any other trip sends each change to the web API at once and
// shows a running upload in its row. A failed remote change puts the old
// values back (the model calls do that) and shows them again.
//
// The trip's point list is changed on the main loop only (the sync service
// and the store read it there); sections are computed from a copy.
//
// Closing: onBack dismisses the editor's presentation, then calls exitAction
// with "finished", "removed" or the back button, and posts
// VNOTIFICATION_LOCAL_TRIP_UPDATED. V_COMPLETE_TRIP and
// V_REMOVE_TRAVEL_SUCCEED close it only when they concern its own trip.
//
// Made from the scene "RLPadTripEditViewController" of
// "TripEditStoryboard~iPad" inside its navigation controller; keys "trip",
// "tripId" (an uploaded trip, fetched) and "exitAction". Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/pad/RLPadTripEditLinks.h"
#include "app/pad/RLPadTripEditTypes.h"
#include "app/shell/RLViewController.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TableView.h"

namespace media {
class Asset;
class PhotoLibrary;
}  // namespace media
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class OstraPOI;
class OstraWaypoint;
class RLPadTripEditWaypointCell;

class RLPadTripEditViewController : public RLViewController,
                                    public OstraSyncServicePresentViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::PopoverControllerDelegate,
                                    public RLPadTripEditDelegate,
                                    public RLPadTripEditHost {
public:
    static constexpr const char* kClassName = "RLPadTripEditViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();
    // Registers the class (keys "trip", "tripId", "exitAction") and its segues.
    static void registerClass();

    // Segues.
    static constexpr const char* kSegueSetting = "RLPadPopoverSegueToSetting";
    static constexpr const char* kSegueSettingFinished = "RLPadPopoverSegueToSettingFinished";
    static constexpr const char* kSegueCoverPicker = "RLPadModalSegueToCoverPicker";
    static constexpr const char* kSegueImagePicker = "RLPadModalSegueToImagePicker";
    static constexpr const char* kSeguePOIPicker = "RLPadModalSegueToPOIPicker";
    static constexpr const char* kSegueDatePicker = "RLPadPopoverSegueToDatePicker";
    // Trip change keys, in the order they are tested.
    static constexpr const char* kKeyCover = "cover_waypoint";
    static constexpr const char* kKeyPrivacy = "privacy";
    static constexpr const char* kKeyName = "name";
    static constexpr const char* kKeyFinish = "finish";
    static constexpr const char* kKeyRemove = "remove";
    static constexpr const char* kExitFinished = "finished";
    static constexpr const char* kExitRemoved = "removed";
    static constexpr double kRemovalDelay = 0.25;
    static constexpr double kEditTextDelay = 0.5;
    static constexpr int kTripToastMilliseconds = 2000;

    // A trip change: the first field set (cover, privacy, name, finish,
    // remove) is applied; none changes nothing.
    using TripChange = RLPadTripUpdate;
    using WaypointChange = OstraTrip::WaypointData;

    // ---- Model ----
    const std::shared_ptr<OstraTrip>& trip() const { return trip_; }
    // The current trip is held as the app state's own object.
    void setTrip(const std::shared_ptr<OstraTrip>& trip);
    // An uploaded trip by id: fetched, then shown.
    void setTripId(uint64_t tripId);
    const OstraTrip::SectionedWaypoints& sectionedPoints() const { return sectionedPoints_; }
    // nullopt until first computed.
    const std::optional<std::vector<OstraTrip::SectionPlace>>& places() const { return places_; }
    // Sections from a copy of the points, on a worker; the screen on the main loop.
    void loadData() override;
    void reloadDataSync();
    std::function<void(const ui::Value&)> exitAction_;

    // ---- Edits ----
    void updateTrip(const TripChange& change) override;
    void addTextWaypoint();
    void addImageWaypoints(const std::vector<std::shared_ptr<media::Asset>>& assets);
    void deleteWaypointAtIndexPath(const ui::IndexPath& indexPath);
    void deleteWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint);
    void updateWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint, const WaypointChange& change) override;
    std::optional<ui::IndexPath> indexPathForWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) const;
    std::shared_ptr<OstraWaypoint> waypointAtIndexPath(const ui::IndexPath& indexPath) const;
    std::optional<ui::IndexPath> scrollToWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint);
    void editWaypointAtIndexPath(const std::optional<ui::IndexPath>& indexPath);
    // The row shown for the waypoint (nullptr off screen).
    std::shared_ptr<ui::TableViewCell> cellForWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) const;
    std::shared_ptr<media::PhotoLibrary> assetsLibrary();
    bool hasAssetsLibrary() const { return assetsLibrary_ != nullptr; }
    void finalizeAssetsLibrary() override;

    // ---- Sync presenter ----
    void waypoint(std::shared_ptr<OstraWaypoint> waypoint, double uploadInProgress) override;
    void waypointStatusChanged(std::shared_ptr<OstraWaypoint> waypoint) override;
    void tipStatusChanged(std::shared_ptr<RLReview> tip) override;
    void updateView() override {}
    void tripStatusChanged() override {}
    // Says it (OstraSyncNoticeDialog) and shows the trip as it is now.
    void syncNotice(const OstraSyncNotice& notice) override;

    // ---- Closing ----
    // V_COMPLETE_TRIP / V_REMOVE_TRAVEL_SUCCEED with the trip's id in
    // "filterkey" (none: the current trip's).
    void currentTripCompleted(const core::Notification& notification);
    void currentTripRemoved(const core::Notification& notification);
    // reason: "finished", "removed" or the back button.
    void onBack(const ui::Value& reason);
    void onBack() override { onBack(ui::Value(std::string("back"))); }

    // ---- Screen ----
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The sync service's notices told while no editor showed are said now.
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void configUI() override;
    void updateUI() override;
    void updateUIHeader();
    void updateUIEmptyContent();
    void updateUIWaypoints();
    void updateUIPlaces();
    void onSettings();
    void onTextWP();
    void onImageWP();
    void onWaypointDate(const std::shared_ptr<ui::View>& sender);
    void onWaypointPlace(const std::shared_ptr<ui::View>& sender);
    void onWaypointPrivacy(const std::shared_ptr<ui::View>& sender);
    // The row's buttons and the header's cover button.
    void onWaypointPrivacy(RLPadTripEditWaypointCell& cell) override;
    void onWaypointDate(RLPadTripEditWaypointCell& cell) override;
    void onWaypointLocation(RLPadTripEditWaypointCell& cell) override;
    void onTripCover() override;
    // The privacy sheet's choices for a trip of privacy p: values p..2.
    static std::vector<int> privacyChoices(int tripPrivacy);
    void startTutorial() override;
    void stopTutorial();
    bool isTutorialShown() const;
    std::optional<ui::IndexPath> indexPathForView(const std::shared_ptr<ui::View>& view) const;
    std::shared_ptr<OstraWaypoint> waypointForView(const std::shared_ptr<ui::View>& view) const;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;
    void keyboardWillShow(const core::Notification& notification) override;
    void keyboardWillHide(const core::Notification& notification) override;
    void dismissKeyboard() override;
    bool shouldDismissKeyboard(const ui::Touch& touch) override;
    // Whether a text of the screen is being edited.
    bool isEditingText();
    // Ends the typing before a bar button acts (its text is committed as
    // any ending commits it); false while a text refuses to end, whose own
    // message then tells why, and the button does nothing.
    [[nodiscard]] bool endTyping();
    // endTyping before a row's button acts; false also when the ending took
    // the row's waypoint away (a new text left empty).
    [[nodiscard]] bool endTypingFor(RLPadTripEditWaypointCell& cell);
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;
    bool popoverControllerShouldDismissPopover(ui::PopoverController& popover) override;

    // ---- Tables ----
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView& table,
                                                                const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // ---- Views ----
    std::weak_ptr<ui::TableView> placeTableView, waypointTableView;
    std::weak_ptr<ui::View> tripHeaderView, emptyContentView, tableSeparator;
    // Says where places come from while the trip has waypoints but none has a place.
    std::weak_ptr<ui::Label> noPlaceLabel;
    std::weak_ptr<ui::ImageView> tutorialImageView;
    std::weak_ptr<ui::Button> popoverAnchorButton, addTextButton, addImageButton, settingsButton, backButton;
    std::shared_ptr<ui::PopoverController> popoverController;

    // Layout.
    static constexpr double kPlaceListWidth = 260;
    static constexpr double kPlaceHeaderHeight = 9;
    static constexpr double kToolbarHeight = 56;
    static constexpr double kWaypointTableWidth = 1024 - kPlaceListWidth - 1;
    // The height of a row whose waypoint is gone.
    static constexpr double kTextRowHeight = 96;

private:
    bool isCurrent() const;
    void applySections(OstraTrip::SectionedWaypoints sections);
    void refreshRow(const std::shared_ptr<OstraWaypoint>& waypoint);
    void removeFromScreen(const std::shared_ptr<OstraWaypoint>& waypoint, const ui::IndexPath& indexPath);
    void uploadNewPhoto(const std::shared_ptr<OstraWaypoint>& waypoint);
    void setRowTouchable(const std::shared_ptr<ui::TableViewCell>& cell, bool touchable);
    void saveStore();
    void checkSync();
    void addImageWaypoint(std::vector<std::shared_ptr<media::Asset>> assets, size_t next);
    void registerListeners();
    // The editor's owning presentation.
    std::shared_ptr<RLPadTripEditViewController> self();

    std::shared_ptr<OstraTrip> trip_;
    // The trip was the current one when handed over (its end or removal
    // then arrives without an id once it is cleared).
    bool wasCurrent_ = false;
    // The place column's offset at the last scroll of either table.
    double placesOffsetBefore_ = 0;
    OstraTrip::SectionedWaypoints sectionedPoints_;
    std::optional<std::vector<OstraTrip::SectionPlace>> places_;
    std::shared_ptr<media::PhotoLibrary> assetsLibrary_;
    uint64_t loadGeneration_ = 0;
    // The running photo import scrolls to its last photo (not for a trip's first).
    bool followsImport_ = true;
};
