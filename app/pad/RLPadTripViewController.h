#pragma once
// The tablet trip page: the trip header with its small map (the replay,
// RLPadMapReplayViewController, embedded by "RLPadEmbedSegueTableHeaderMapView"),
// then one table section per day (a date row, then a row per waypoint). A
// side bar at the left carries the trip's like, comment and share buttons;
// comments and share open in the left panel, a waypoint's comments and
// share in popovers. Only the owner sees the edit button; editing needs the
// network.
//
// Loading: the trip's waypoints and its track points, each a cached GET
// that may answer twice; every answer refreshes what it feeds. A long trip's
// rows show once its first days are read, the rest read on later turns of the
// main loop and shown in one step (tripreading::loadWaypointsInSteps); its
// track is read off the main loop and lands in one step. A waypoints
// failure before any waypoints showed puts a note below the header instead
// of the days (RLLoadFailureView): without the network, that the trip was
// not downloaded and cannot be read offline; else the server's word or that
// it could not be loaded; its button loads both again. A later failure
// toasts and keeps what is shown; a track failure before the waypoints
// answered says nothing (their answer says what there is to say). Direct access (a waypoint to scroll to,
// the trip's or the waypoint's comments to open) runs after the first
// successful waypoints answer only, once all its days are read. The waypoint's comments open 1 s later
// on the row, which is scrolled to first; a row gone by then opens nothing.
//
// Leaving: a process-wide count of trip pages left; the second left signed
// out asks for sign-up, every tenth for a rating.
//
// Main loop only. Made from its scene (pad::makeScreen); keys "trip",
// "tripId", "waypoint", "showTripComment", "showWaypointComment",
// "notification".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/OstraTrip.h"
#include "app/pad/RLPadAuthHost.h"
#include "app/shell/RLTableViewController.h"
#include "platform/ui/PopoverController.h"

class OstraNotificationInfo;
class OstraWaypoint;
class RLLoadFailureView;
class RLPadMapReplayViewController;
class RLPadTripInfoHeader;
class RLPadTripWaypointCell;
namespace ui {
class Button;
}

class RLPadTripViewController : public RLTableViewController,
                                public RLPadAuthHost,
                                public ui::PopoverControllerDelegate {
public:
    static constexpr const char* kClassName = "RLPadTripViewController";
    static constexpr const char* kSegueEmbedMap = "RLPadEmbedSegueTableHeaderMapView";
    static constexpr const char* kSegueTripComment = "RLLeftPanel.EmbedSegueTripComment";
    static constexpr const char* kSegueWaypointShare = "RLPadPopoverSegueWaypointShare";
    static constexpr const char* kSegueToUser = "RLPadSegueTripToUser";
    static constexpr const char* kWaypointCommentsScene = "RLPadWaypointCommentsViewController";
    static constexpr const char* kOfflineEditKey = "没有网络连接，无法编辑在线旅程";
    static constexpr double kSideBarWidth = 80;
    static constexpr double kArrowBase = 18;
    static constexpr double kArrowHeight = 10;
    // A row's popover keeps this much from the window's right edge (its
    // left margin, from its anchor, gives way where the box would not fit).
    static constexpr double kPopoverEdge = 10;
    static constexpr double kShareWidth = 315;
    static constexpr double kShareHeight = 349;
    std::string className() const override { return kClassName; }
    static std::string storyboardName();

    // What to open once the trip has loaded.
    struct DirectAccess {
        std::shared_ptr<OstraWaypoint> waypoint;
        bool showTripComment = false;
        bool showWaypointComment = false;
    };

    std::shared_ptr<OstraTrip> trip;
    std::optional<DirectAccess> directAccessInfo;
    std::shared_ptr<ui::PopoverController> popoverController;
    ui::Rect waypointPopoverRect;
    std::weak_ptr<ui::View> sideBar;
    std::weak_ptr<ui::Button> likeButton, commentButton, shareButton, backButton;
    std::shared_ptr<ui::Button> cellPopOverAnchorButton;
    std::shared_ptr<RLPadTripInfoHeader> header;
    // Below the header while the trip could not be loaded.
    std::shared_ptr<RLLoadFailureView> loadFailureView;

    // Trip pages left in this process.
    static int leftCount();
    static void resetLeftCountForTesting();

    void setTrip(const std::shared_ptr<OstraTrip>& value) { trip = value; }
    void setTrip(const std::shared_ptr<OstraTrip>& value, const std::shared_ptr<OstraWaypoint>& waypoint,
                 bool showTripComment, bool showWaypointComment);
    void setNotification(const std::shared_ptr<OstraNotificationInfo>& notification);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didMoveToParentViewController(const std::shared_ptr<ui::ViewController>& parent) override;
    void loadData() override;
    void updateUI() override;
    void updateUIHeader();
    void updateUIActionButtons();
    // The trip's counts where the page shows them: the header's and the side
    // bar's, which move together.
    void updateUICounts();
    void updateUIMap();
    void updateUIDirectAccess();
    std::shared_ptr<RLPadMapReplayViewController> replay() const;

    // ---- Table model ----
    int sectionCount() const;
    int rowCountInSection(int section) const;
    double heightForIndexPath(const ui::IndexPath& indexPath) const;
    std::string reuseIdentifierForIndexPath(const ui::IndexPath& indexPath) const;
    ui::Value dataForIndexPath(const ui::IndexPath& indexPath) const;
    std::optional<ui::IndexPath> indexPathForData(const std::shared_ptr<OstraWaypoint>& waypoint) const;

    // ---- Actions ----
    void onBack();
    void onUser();
    void onLike();
    void onComment();
    void onShare();
    void onEdit();
    void onExpandMap();
    void onFoldMap();
    void onLikeWaypoint(const std::shared_ptr<ui::View>& sender);
    void onCommentWaypoint(const std::shared_ptr<ui::View>& sender);
    void onShareWaypoint(const std::shared_ptr<ui::View>& sender);
    void showAuthView() override;
    void hideAuthView() override;
    void onDismissCoverView() override;
    void likeTrip();
    void showWaypointComment(const std::shared_ptr<RLPadTripWaypointCell>& cell);
    void onDisplayMapWaypoint(const core::Notification& notification);
    // The editor's end: "removed" pops the page, anything else reloads.
    void editorDidExit(const std::string& result);

    // The new content offset that lets a popover of height `C` (capped to
    // the visible height) sit above a row spanning `top`..`bottom`, or
    // nullopt when no scroll is needed. `visible` is the table's visible
    // height and `offset` its content offset.
    static std::optional<double> popoverScrollOffset(double visible, double offset, double top, double bottom,
                                                     double popoverHeight);
    void scrollCellToVisible(const std::shared_ptr<RLPadTripWaypointCell>& cell, std::optional<double> contentHeight);
    // The comments popover's height with its frame: content + 55 + 10 + 40, or 105 without content.
    static double heightOfCommentsView(std::optional<double> contentHeight);

    // ---- Segues ----
    bool shouldPerformSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;
    void leftPanelWillShow() override;
    void leftPanelDidHide() override;

    // ---- Popovers ----
    bool popoverControllerShouldDismissPopover(ui::PopoverController& popover) override;
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;

    // ---- Table ----
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    // Signed in or out: the trip read again for the reader now.
    void accountChanged();
    void waypointsFailed(const std::optional<std::string>& message, const std::optional<core::Error>& error);
    void hideLoadFailure();
    bool waypointsLoaded_ = false;
    std::optional<double> readerOffset_;  // where the reader was when the account changed
    std::shared_ptr<RLPadTripWaypointCell> cellForSender(const std::shared_ptr<ui::View>& sender) const;
    void presentHeldPopover(bool animated);
    bool directAccessApplied_ = false;
    // While the map fills the page the list holds no rows: they would lie
    // below it, out of reach of a list that does not scroll.
    bool mapExpanded_ = false;
};
