/*
 * Lays the row out once in build, then refills and re-measures it on each setTrip. The trip shown
 * (trip_) and the trip the row is registered for in the offline store (attachedTrip_) are kept
 * apart, so setTrip can unregister the old one before it registers the new one. Download state is
 * not stored here: the button changes it in the store, updateStatus reads it back, and showStatus
 * turns it into an icon. Each call on the store's slot is made only after its installed flag was
 * tested.
 */
#include "app/feed/OstraUserInfoTravelCell.h"

#include <algorithm>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+Rotation.h"
#include "app/model/OstraTrip.h"
#include "app/model/TripDates.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/widgets/OstraImageLabel.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

const gfx::Color kGrey = gfx::RGB(153, 153, 153);
const ui::Rect kNameFrame{118, 20, 160, 25};
// The name moves right to make room for the flag, which ends at 118 + 14 = 132, and is 18
// narrower, so both name frames end at 278.
const ui::Rect kOfflineNameFrame{136, 20, 142, 25};
const ui::Rect kFlagFrame{118, 27, 14, 12};
const ui::Rect kStatusFrame{2, 47, 26, 26};
// Added on all four sides of the 26-point icon, giving an 86-point square touch area from (-28,
// 17) to (58, 103). While the button shows, it therefore lies over the left part of the cover too.
constexpr double kStatusTouchMargin = 30;
// The gap wanted between two texts on a line. Before the distance it may shrink to the least gap
// below; before the favourites it is used as it is.
constexpr double kTravelCellCountGap = 17;
constexpr double kTravelCellLeastCountGap = 8;
// Where the accessory begins in the row: the counts stop short of it.
constexpr double kTravelCellCountsRight = 297;

std::shared_ptr<ui::Label> greyLabel(const ui::Rect& frame, gfx::FontPtr font) {
    auto label = ui::Label::create(frame);
    label->setFont(std::move(font));
    label->textColor = kGrey;
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

RLOfflineTripSlot& offlineSlot() { return RLOfflineTripSlot::shared(); }

}  // namespace

// Building is a step of its own because build takes a shared pointer to the row for the button
// targets, which a constructor cannot do yet.
std::shared_ptr<OstraUserInfoTravelCell> OstraUserInfoTravelCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<OstraUserInfoTravelCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->build();
    return cell;
}

ui::Color OstraUserInfoTravelCell::deleteButtonCoverColor() const { return gfx::Color::clear(); }

// Runs once for each row. The frames of the counts, the favourites and the distance are only
// starting values: setTrip moves or widens them to fit the texts.
void OstraUserInfoTravelCell::build() {
    setFrame(ui::Rect(0, 0, 320, kHeight));
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    // The background carries the footprint dot beside the counts line: drawn at its own size from the top, never
    // squeezed into a shorter row, where the dot would slide up over the trip's length.
    auto background = ui::ImageView::withImage(NoCache::imageNamedWithoutCache("userinfo_trip_cell.png"));
    background->setContentMode(ui::ContentMode::Top);
    background->setClipsToBounds(true);
    setBackgroundView(background);
    auto content = contentView();

    cover = ui::ImageView::create(ui::Rect(15, 15, 91, 91));
    cover->setContentMode(ui::ContentMode::ScaleAspectFill);
    cover->setClipsToBounds(true);
    tripName = ui::Label::create(kNameFrame);
    tripName->setFont(Gotham::gothamBoldWithSize(18, true));
    tripName->textColor = gfx::RGB(74, 189, 204);
    tripName->setBackgroundColor(gfx::Color::clear());
    // A trip's name in a row of fixed height: a long one ends in an ellipsis.
    tripName->fit = ui::LabelFit::MayShortenContent;
    tripIcon = ui::ImageView::withImage(ui::imageNamed("trip_cell_flag"));
    tripIcon->setBackgroundColor(gfx::Color::clear());
    tripIcon->setHidden(true);
    day = greyLabel(ui::Rect(118, 50, 160, 15), Gotham::gothamBookWithSize(12, false));
    duration = greyLabel(ui::Rect(118, 63, 160, 15), Gotham::gothamBookWithSize(12, false));
    footprintLabel = greyLabel(ui::Rect(128.5, 80.9, 60, 16),
                               Gotham::gothamBookWithSize(Gotham::chineseInterface() ? 11 : 10, false));
    bookmarkLabel = OstraImageLabel::create<OstraBookmarkLabel>(ui::Rect(200, 80.9, 60, 15));
    bookmarkLabel->setBackgroundColor(gfx::Color::clear());
    // The x of 0 is a placeholder, since the place depends on how wide the waypoints text turns
    // out.
    mileageLabel = OstraImageLabel::create<OstraMileageLabel>(ui::Rect(0, 81, 60, 15));
    mileageLabel->setBackgroundColor(gfx::Color::clear());
    // Counts to read, not to tap: a finger on them opens the trip like the rest of the row.
    bookmarkLabel->userInteractionEnabled = false;
    mileageLabel->userInteractionEnabled = false;
    statusImageView = ui::ImageView::create(kStatusFrame);
    statusImageView->setHidden(true);
    statusButton = ui::Control::create(kStatusFrame.inset(
        ui::EdgeInsets{-kStatusTouchMargin, -kStatusTouchMargin, -kStatusTouchMargin, -kStatusTouchMargin}));
    statusButton->setHidden(true);
    statusButton->accessibilityLabel = "download";
    auto line = ui::ImageView::withImage(ui::imageNamed("route_shadow_line"));
    line->setFrame(ui::Rect(106, 104, 199, 2));
    // Later views lie above earlier ones, so the status icon and its button must come after the
    // cover they overlap.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{cover, tripName, tripIcon, day, duration,
                                                                  footprintLabel, bookmarkLabel, mileageLabel,
                                                                  statusImageView, statusButton, line})
        content->addSubview(view);

    auto accessory = ui::ImageView::withImage(ui::imageNamed("accessory.png"));
    setAccessoryView(accessory);
    savedAccessoryView = accessory;
    deleteButton = ui::Button::create(ui::Rect(0, 0, 50, 50));
    // Centred in the 50-pt button by itself: insets would shrink the picture.
    deleteButton->setImage(ui::imageNamed("delete.png"));
    deleteButton->accessibilityLabel = "delete";

    auto self = sharedAs<OstraUserInfoTravelCell>();
    statusButton->addTarget(self, &OstraUserInfoTravelCell::statusButtonAction, ui::ControlEventTouchUpInside);
    deleteButton->addTarget(self, &OstraUserInfoTravelCell::remove, ui::ControlEventTouchUpInside);
}

// ---- Showing a trip ----

void OstraUserInfoTravelCell::attach() {
    // Does nothing when the row is already registered for this trip, so calling it again does not
    // register it twice. A null trip or a store not yet installed leaves attachedTrip_ as it was.
    if (!offlineSlot().installed || !trip_ || attachedTrip_ == trip_) return;
    detach();
    offlineSlot().addProgressView(std::static_pointer_cast<RLOfflineProgressView>(sharedAs<OstraUserInfoTravelCell>()), trip_);
    attachedTrip_ = trip_;
}

// Clears attachedTrip_ before calling the store, so the row already counts as unregistered during
// that call. With no store installed the trip is just forgotten.
void OstraUserInfoTravelCell::detach() {
    if (!attachedTrip_) return;
    auto previous = std::move(attachedTrip_);
    attachedTrip_.reset();
    if (offlineSlot().installed)
        offlineSlot().removeProgressView(std::static_pointer_cast<RLOfflineProgressView>(sharedAs<OstraUserInfoTravelCell>()),
                                   previous);
}

// The old trip is detached first, while attachedTrip_ still names it. A null trip stops after
// that: the row is unregistered, but its texts and pictures stay as they were.
void OstraUserInfoTravelCell::setTrip(const std::shared_ptr<OstraTrip>& trip) {
    RL_ASSERT_MAIN_THREAD();
    detach();
    trip_ = trip;
    attach();
    if (!trip_) return;

    tripName->setText(trip_->name().value_or(""));
    tripIcon->setHidden(!offlineMode);
    if (offlineMode) tripIcon->setFrame(kFlagFrame);
    // Set on every call and not only offline, because a reused row may still have the other mode's
    // frame.
    tripName->setFrame(offlineMode ? kOfflineNameFrame : kNameFrame);

    day->setText(TripDates::rowStartText(*trip_));
    // Both 0 and 1 take the singular word, 2 and more the plural. Number and word are joined
    // without a space, so any space has to come from the localized text.
    const int days = trip_->daysShown();
    duration->setText(core::format("%d%@", days, core::localized(days < 2 ? "DAY" : "DAYS")));

    // Counts with their words: a bare "66" beside a dot says nothing.
    footprintLabel->setText(Ostra::localizedCount("N_WAYPOINTS_PLURAL", trip_->waypointsCount));
    // A negative count is shown as 0.
    bookmarkLabel->setCountText(Ostra::localizedCount("N_BOOKMARKS_PLURAL", std::max(0, trip_->recommenCount())));
    mileageLabel->setCount(trip_->mileage);
    // The favourites, the longest words, follow the trip's length, where the
    // line is shortest; the distance follows the moments on the counts line.
    ui::Rect footprint = footprintLabel->frame();
    // Measured against a width of a million points, so the result is the text's own width and not
    // the 60 points it started with. The text must be set before this.
    footprint.size.width = footprintLabel->sizeThatFits(ui::Size(1e6, footprint.height())).width;
    footprintLabel->setFrame(footprint);
    ui::Rect mileage = mileageLabel->frame();
    // At the longest counts the gap before the distance gives way, never its text.
    const double mileageRight = mileageLabel->numberLabel()->frame().maxX();
    // What is left before 297, held between 8 and 17. If the waypoints end at 188.5 and the
    // distance needs 80, 28.5 is left and the gap is 17; ending at 208.5 with 75 needed, 13.5 is
    // left and used whole; with 90 needed, -1.5 is left and the gap stays 8, so the text runs a
    // little past 297.
    const double gap = std::clamp(kTravelCellCountsRight - footprint.maxX() - mileageRight, kTravelCellLeastCountGap,
                                  kTravelCellCountGap);
    mileage.origin = {footprint.maxX() + gap, footprint.y()};
    mileageLabel->setFrame(mileage);
    ui::Rect bookmark = bookmarkLabel->frame();
    const ui::Rect length = duration->frame();
    // Starts after the text of the length, not after its 160-point frame: a text 40 wide puts the
    // favourites at 118 + 40 + 17 = 175.
    bookmark.origin = {length.x() + duration->sizeThatFits(ui::Size(1e6, length.height())).width + kTravelCellCountGap,
                       length.y()};
    bookmarkLabel->setFrame(bookmark);

    auto placeholder = NoCache::imageNamedWithoutCache("photo_placeholder.png");
    // Both loaders are cancelled, since the row's previous trip may have used either one, and a
    // late answer would put that trip's cover on this row.
    ZQNetworking::cancelImageRequestOperation(cover);
    ImageCache::cancelSelf(cover);
    if (trip_->coverUrl && offlineMode)
        // A stored trip's cover lies in its offline folder, which the image
        // cache reads before it asks the network.
        ImageCache::setImageWithUrlFromImageCache(cover, trip_->coverUrl->absoluteString(), placeholder);
    else if (trip_->coverUrl)
        ZQNetworking::setImageWithURL(cover, trip_->coverUrl->absoluteString(), placeholder);
    else
        cover->setImage(placeholder);

    const auto status = offlineSlot().installed ? offlineSlot().downloadStatusOfTrip(trip_) : RLTripDownloadStatus::None;
    if (offlineSlot().installed && (offlineMode || status != RLTripDownloadStatus::None)) {
        statusImageView->setHidden(false);
        statusButton->setHidden(false);
        updateStatus();
        // Covers Finished and Settled, which relies on these two having the highest values of the
        // enum. Only a trip already downloaded is checked for an update.
        if (static_cast<int>(status) >= static_cast<int>(RLTripDownloadStatus::Finished)) offlineSlot().checkUpdateOfTrip(trip_);
    } else {
        // A reused row may still be spinning from its previous trip.
        Rotation::stopRotate(statusImageView);
        statusImageView->setHidden(true);
        statusButton->setHidden(true);
    }
}

// ---- The status icon ----

void OstraUserInfoTravelCell::updateStatus() {
    if (!core::isMainThread()) {
        std::weak_ptr<OstraUserInfoTravelCell> weak = sharedAs<OstraUserInfoTravelCell>();
        core::dispatchMain([weak] {
            if (auto self = weak.lock()) self->updateStatus();
        });
        return;
    }
    if (!trip_ || !offlineSlot().installed) return;
    showStatus(offlineSlot().downloadStatusOfTrip(trip_));
}

// Sets icon, spin and button together, so nothing is left over from the status before. Stopped
// shares the picture of Downloading but stands still; Finished and Settled disable the button.
void OstraUserInfoTravelCell::showStatus(RLTripDownloadStatus status) {
    struct Look {
        RLTripDownloadStatus status;
        const char* image;
        bool spins, enabled;
    };
    static const Look kLooks[] = {
        {RLTripDownloadStatus::Downloading, "status_downloading", true, true},
        {RLTripDownloadStatus::Stopped, "status_downloading", false, true},
        {RLTripDownloadStatus::Finished, "status_finished", false, false},
        {RLTripDownloadStatus::Settled, "status_already_finished", false, false},
    };
    Look look{status, "status_online", false, true};  // none, and any other value
    for (const auto& l : kLooks)
        if (l.status == status) look = l;
    statusImageView->setImage(ui::imageNamed(look.image));
    statusImageView->accessibilityLabel = look.image;
    if (look.spins)
        Rotation::startRotate(statusImageView);
    else
        Rotation::stopRotate(statusImageView);
    statusButton->setEnabled(look.enabled);
    if (status == RLTripDownloadStatus::Finished) scheduleSettle();
}

// The store is moved on even if the row is gone by then; only the redraw needs the row, still
// showing the same trip. Several steps may be pending for one trip: the first settles it, and the
// others find it no longer Finished and return.
void OstraUserInfoTravelCell::scheduleSettle() {
    std::weak_ptr<OstraUserInfoTravelCell> weak = sharedAs<OstraUserInfoTravelCell>();
    auto trip = trip_;
    core::dispatchAfter(kFinishedIconSeconds, [weak, trip] {
        auto& slot = offlineSlot();
        if (!slot.installed || slot.downloadStatusOfTrip(trip) != RLTripDownloadStatus::Finished) return;
        slot.setDownloadStatus(RLTripDownloadStatus::Settled, trip);
        auto self = weak.lock();
        if (self && self->trip_ == trip) self->updateStatus();
    });
}

// Acts on the status the store holds at the tap, not on the icon. It does not redraw the icon
// itself; that happens when updateStatus next runs.
void OstraUserInfoTravelCell::statusButtonAction() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip_ || !offlineSlot().installed) return;
    auto& slot = offlineSlot();
    switch (slot.downloadStatusOfTrip(trip_)) {
    case RLTripDownloadStatus::Downloading:
        slot.stopDownloadTrip(trip_);
        slot.setLastOfflineDownloadEntity(trip_);
        slot.removeProgressAndTotalCountOfTrip(trip_);
        slot.updateAcculativeProgressOnStatusBar();
        outside::Analytics::event(kPauseEvent, kEventLabel);
        return;
    case RLTripDownloadStatus::None:
        // Only a first start sets the date and the entry type. Resuming a stopped download enters
        // below and keeps them.
        slot.setDownloadDate(core::Date::now(), trip_);
        slot.setCurrentDownloadEntryType(0, trip_);
        [[fallthrough]];
    case RLTripDownloadStatus::Stopped:
        slot.setLastOfflineDownloadEntity(trip_);
        slot.addProgressCount(0, 0, trip_);
        slot.updateAcculativeProgressOnStatusBar();
        // Forgetting the registration makes attach register the row again, as it would otherwise
        // return early for the same trip. This comes before the start, so the row is registered
        // when the download begins.
        attachedTrip_.reset();
        attach();
        slot.startDownloadTrip(trip_);
        outside::Analytics::event(kStartEvent, kEventLabel);
        return;
    default:
        return;
    }
}

// Deletes nothing by itself: the list decides through its delegate, and without one the tap has no
// effect.
void OstraUserInfoTravelCell::remove() {
    if (auto d = delegate.lock()) d->tableViewCellAction(*this);
}

// Unregisters the row at once, so the store does not report to it while it waits for reuse. trip_
// stays until the next setTrip.
void OstraUserInfoTravelCell::prepareForReuse() {
    OstraSwipeCell::prepareForReuse();
    Rotation::stopRotate(statusImageView);
    detach();
}
