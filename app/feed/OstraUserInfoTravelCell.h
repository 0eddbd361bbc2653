#pragma once
// The trip row of the older trip lists (a user's trips, the destination
// search's trips, the offline list): cover, name, start date, length with
// the distance after it, and the waypoints and likes as counts with their
// words, fixed frames on a 320-point row, and the trip's offline download:
// a status icon that starts, pauses or resumes it and spins while it runs.
// It derives from the swipe-to-delete cell, so a list may let the user
// delete a row (tableViewCellAction with this row).
//
// The download state comes from the offline store's slot
// (RLOfflineTripSlot). Until an offline store is installed the row shows no
// status at all; with one, a row outside offline mode shows the icon only
// for a trip the store knows (status not 0), a row in offline mode always.
// While the row shows a trip it is one of that trip's progress views (held
// weakly by the store); setTrip and reuse detach it from the previous trip.
//
// The store may report from any thread: updateStatus carries the call to
// the main loop first. A finished download (3) shows its finish icon and is
// marked settled (4) half a second later; that step acts on the trip the
// row showed when it was scheduled, and only while that trip is still at 3,
// so a reused row never marks another trip.
//
// Main loop only (but updateStatus, any thread). Make rows with create().
#include <memory>
#include <string>

#include "app/model/RLOfflineTripSlot.h"
#include "app/widgets/OstraSwipeCell.h"

namespace ui {
class Control;
class ImageView;
class Label;
}  // namespace ui
class OstraBookmarkLabel;
class OstraMileageLabel;
class OstraTrip;

class OstraUserInfoTravelCell : public OstraSwipeCell, public RLOfflineProgressView {
public:
    // The row height the lists use (the background picture is taller and
    // is cut at the row's end).
    static constexpr double kHeight = 106;
    // How long a finished download shows its finish icon.
    static constexpr double kFinishedIconSeconds = 0.5;
    static constexpr const char* kPauseEvent = "离线下载暂停";
    static constexpr const char* kStartEvent = "离线下载开始";
    static constexpr const char* kEventLabel = "旅程";

    using OstraSwipeCell::OstraSwipeCell;
    // A built row.
    static std::shared_ptr<OstraUserInfoTravelCell> create(const std::string& reuseIdentifier);
    std::string className() const override { return "OstraUserInfoTravelCell"; }

    // ---- What the list hands in (before setTrip) ----
    bool offlineMode = false;
    // Set by callers; the row does not read it.
    bool needsDisplayOfflineMark = true;
    // Shows the trip and its download state (see the file comment).
    void setTrip(const std::shared_ptr<OstraTrip>& trip);
    const std::shared_ptr<OstraTrip>& trip() const { return trip_; }

    // ---- Subviews ----
    std::shared_ptr<ui::ImageView> cover;
    std::shared_ptr<ui::Label> tripName;
    std::shared_ptr<ui::ImageView> tripIcon;
    std::shared_ptr<ui::Label> day;
    std::shared_ptr<ui::Label> duration;
    std::shared_ptr<ui::Label> footprintLabel;
    std::shared_ptr<OstraBookmarkLabel> bookmarkLabel;
    std::shared_ptr<OstraMileageLabel> mileageLabel;
    std::shared_ptr<ui::ImageView> statusImageView;
    std::shared_ptr<ui::Control> statusButton;

    // ---- Download ----
    // The icon for the trip's status; from any thread.
    void updateStatus() override;
    // Starts, pauses or resumes by the trip's status.
    void statusButtonAction();
    // The delete button's action.
    void remove();

    void prepareForReuse() override;
    ui::Point accessoryViewOffset() const override { return {-3, 8}; }
    ui::Color deleteButtonCoverColor() const override;

private:
    void build();
    void attach();
    void detach();
    void showStatus(RLTripDownloadStatus status);
    // The 3 -> 4 step for the trip shown now.
    void scheduleSettle();

    std::shared_ptr<OstraTrip> trip_;
    // The trip whose downloader holds this row as a progress view.
    std::shared_ptr<OstraTrip> attachedTrip_;
};
