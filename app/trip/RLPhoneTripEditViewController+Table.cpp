// The trip editor's day list: one section per day holding waypoints or
// tips, the tutorial row of a trip without days, the day headers, row taps
// and the tip editor.
#include <algorithm>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/NSDate+RLDate.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLReview.h"
#include "app/trip/OstraTripSmartDays.h"
#include "app/trip/OstraWaypointEditingCell.h"
#include "app/trip/OstraWaypointEditingViewController.h"
#include "app/trip/RLPhoneTripEditViewController.h"
#include "app/trip/RLWaypointEditingReviewCell.h"
#include "app/trip/TripDayHeader.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr const char* kEditWaypointCell = "rl_waypointeditcell";
const ui::Color kDayBackground = ui::Color::fromBytes(251, 247, 237);
const ui::Color kHeaderBackground = ui::Color::fromBytes(250, 245, 233);

}  // namespace

// ---- The tutorial row ----

RLTripEditTutorViewCell::RLTripEditTutorViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// Laid out for a row 320 wide. The text starts at 112 and is 188 wide, so it ends at 300 and
// leaves the same margin of 20 that the picture has on the left.
std::shared_ptr<RLTripEditTutorViewCell> RLTripEditTutorViewCell::create() {
    auto cell = std::make_shared<RLTripEditTutorViewCell>(kIdentifier);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(kDayBackground);
    cell->setFrame({0, 0, 320, kHeight});
    auto picture = ui::ImageView::create({20, 25, 80, 80});
    picture->setImage(NoCache::imageNamedWithoutCache("trip_edit_tutor.png"));
    cell->contentView()->addSubview(picture);
    auto text = ui::Label::create({112, 25, 188, 80});
    text->setBackgroundColor(ui::Color::clear());
    // Zero lifts the limit on lines, so the text wraps within its 80 points of height.
    text->numberOfLines = 0;
    text->textColor = ui::Color::fromBytes(153, 153, 153);
    text->setFont(Gotham::defaultWithSize(14));
    text->setText(core::localized("TRIP_EDIT_TUTOR_TEXT"));
    cell->contentView()->addSubview(text);
    cell->textLabel_ = text;
    return cell;
}

// ---- Rows ----

void RLPhoneTripEditViewController::rebuildRows() {
    // Takes a snapshot of the days, where the position in rows_ is the section number. Headers are
    // read from the same day list in dayHeaderFor, so this must run again whenever that list
    // changes, or rows and headers would belong to different days. Without a smart object rows_
    // stays empty and the tutorial row is shown.
    rows_.clear();
    if (!smartObj_) return;
    for (const auto& day : smartObj_->daysContainsTipsAndWaypoints()) rows_.push_back(day->waypointsAndTips());
}

// Returns an empty list for a section out of range, so callers need to check only the row. The
// reference points into rows_ and must not be kept across rebuildRows.
const std::vector<OstraDay::Item>& RLPhoneTripEditViewController::rowsOf(int section) const {
    static const std::vector<OstraDay::Item> kNone;
    if (section < 0 || static_cast<size_t>(section) >= rows_.size()) return kNone;
    return rows_[static_cast<size_t>(section)];
}

// Switches the whole table between its two forms. Every data source method asks it first, so that
// counts, cells and heights agree on whether the tutorial row is shown.
bool RLPhoneTripEditViewController::hasDays() { return !rows_.empty(); }

std::optional<ui::IndexPath> RLPhoneTripEditViewController::indexForWaypoint(
    const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (!waypoint) return std::nullopt;
    for (size_t section = 0; section < rows_.size(); ++section) {
        const auto& rows = rows_[section];
        for (size_t row = 0; row < rows.size(); ++row) {
            // Matches the same object and not equal contents. Tips are skipped but still counted,
            // so a waypoint after two tips on the second day is found at section 1, row 2.
            const auto* item = std::get_if<std::shared_ptr<OstraWaypoint>>(&rows[row]);
            if (item && *item == waypoint) return ui::IndexPath{static_cast<int>(section), static_cast<int>(row)};
        }
    }
    return std::nullopt;
}

// The counterpart of indexForWaypoint for tips, also comparing by object. A null tip gives no
// index, which scrollTo takes as nothing to do.
std::optional<ui::IndexPath> RLPhoneTripEditViewController::indexForRLReview(const std::shared_ptr<RLReview>& tip) {
    if (!tip) return std::nullopt;
    for (size_t section = 0; section < rows_.size(); ++section) {
        const auto& rows = rows_[section];
        for (size_t row = 0; row < rows.size(); ++row) {
            const auto* item = std::get_if<std::shared_ptr<RLReview>>(&rows[row]);
            if (item && *item == tip) return ui::IndexPath{static_cast<int>(section), static_cast<int>(row)};
        }
    }
    return std::nullopt;
}

void RLPhoneTripEditViewController::scrollTo(const std::optional<ui::IndexPath>& indexPath) {
    if (!indexPath || !table) return;
    table->scrollToRowAtIndexPath(*indexPath, ui::TableViewScrollPosition::Top, true);
}

// ---- Data source ----

int RLPhoneTripEditViewController::numberOfSectionsInTableView(ui::TableView&) {
    // The tutorial row needs a section of its own, even while the model is still loading. Once
    // there are days, they are held back until the model is loaded.
    if (!hasDays()) return 1;
    return isModelLoaded() ? static_cast<int>(rows_.size()) : 0;
}

int RLPhoneTripEditViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (!hasDays()) return 1;
    return static_cast<int>(rowsOf(section).size());
}

std::shared_ptr<ui::TableViewCell> RLPhoneTripEditViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    if (!hasDays()) {
        auto cell = table.dequeueReusableCellWithIdentifier(RLTripEditTutorViewCell::kIdentifier);
        if (!cell) cell = RLTripEditTutorViewCell::create();
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        return cell;
    }
    const auto& rows = rowsOf(indexPath.section);
    const size_t row = static_cast<size_t>(indexPath.row);
    // A row that rows_ doesn't have gets a blank cell, and heightForRowAtIndexPath gives it a
    // height of 0.
    if (row >= rows.size()) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    // True only for the very last row of the table: with 3 days and 4 rows on the last one, that
    // is section 2, row 3. The last row of an earlier day doesn't count. heightForRowAtIndexPath
    // uses the same test and must keep doing so, or height and bottom bar would disagree.
    const bool last = indexPath.section + 1 == static_cast<int>(rows_.size()) && row + 1 == rows.size();
    if (const auto* waypoint = std::get_if<std::shared_ptr<OstraWaypoint>>(&rows[row])) {
        auto cell =
            std::dynamic_pointer_cast<OstraWaypointEditingCell>(table.dequeueReusableCellWithIdentifier(kEditWaypointCell));
        // What is the same for all waypoints is set up once, when the cell is made. A reused cell
        // already has its arrow and background, and adding them again would pile up views.
        if (!cell) {
            cell = OstraWaypointEditingCell::create(kEditWaypointCell);
            auto accessory = ui::ImageView::create({0, 0, 5, 9});
            accessory->setImage(NoCache::imageNamedWithoutCache("accessory.png"));
            cell->showView(accessory);
            cell->setBackgroundColor(kDayBackground);
            // Systems before 7 also get a background view in the day colour.
            if (core::Device::compareSystemVersion("7") < 0) {
                auto background = ui::View::create({0, 0, 320, cell->frame().height()});
                background->setBackgroundColor(kDayBackground);
                cell->setBackgroundView(background);
            }
        }
        // Set for new and reused cells alike, since a reused one still holds the waypoint of
        // another row.
        cell->setWaypoint(*waypoint);
        return cell;
    }
    if (const auto* tip = std::get_if<std::shared_ptr<RLReview>>(&rows[row])) {
        auto cell = std::dynamic_pointer_cast<RLWaypointEditingReviewCell>(
            table.dequeueReusableCellWithIdentifier(RLWaypointEditingReviewCell::kIdentifier));
        if (!cell) cell = RLWaypointEditingReviewCell::create(RLWaypointEditingReviewCell::kIdentifier);
        cell->updateUI(*tip);
        // The bar is set both ways each time, because a reused cell may come from the last row,
        // where it is off.
        cell->updateBottombar(!last);
        return cell;
    }
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
}

std::optional<double> RLPhoneTripEditViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath& indexPath) {
    if (!hasDays()) return RLTripEditTutorViewCell::kHeight;
    const auto& rows = rowsOf(indexPath.section);
    const size_t row = static_cast<size_t>(indexPath.row);
    if (row >= rows.size()) return 0.0;
    const bool last = indexPath.section + 1 == static_cast<int>(rows_.size()) && row + 1 == rows.size();
    // A waypoint row leaves out the height of the bottom bar on the last row, while a tip's height
    // is worked out from the tip alone.
    if (std::holds_alternative<std::shared_ptr<OstraWaypoint>>(rows[row]))
        return OstraWaypointEditingCell::heightWithBottombar(!last);
    return RLWaypointEditingReviewCell::heightWithDate(std::get<std::shared_ptr<RLReview>>(rows[row]));
}

// Builds the header from the day at the section's position in the smart object's list, the one
// rebuildRows copies. Dates use the trip's time zone, or the device default without a trip, and
// the start date is passed only if there is a trip. Returns null when the section has no day.
std::shared_ptr<ui::View> RLPhoneTripEditViewController::dayHeaderFor(int section) {
    if (!smartObj_) return nullptr;
    const auto& days = smartObj_->daysContainsTipsAndWaypoints();
    if (section < 0 || static_cast<size_t>(section) >= days.size()) return nullptr;
    return TripDayHeader::make(*days[static_cast<size_t>(section)], kHeaderBackground,
                               trip_ ? trip_->datesTimeZone() : core::TimeZone::defaultTimeZone(),
                               trip_ ? std::optional<core::Date>(trip_->startDate()) : std::nullopt);
}

std::shared_ptr<ui::View> RLPhoneTripEditViewController::viewForHeaderInSection(ui::TableView&, int section) {
    // The tutorial section gets an empty view of no height, in line with the 0 from
    // heightForHeaderInSection.
    if (!hasDays()) return ui::View::create({0, 0, 320, 0});
    return dayHeaderFor(section);
}

std::optional<double> RLPhoneTripEditViewController::heightForHeaderInSection(ui::TableView&, int) {
    return hasDays() ? kDayHeaderHeight : 0.0;
}

std::shared_ptr<ui::View> RLPhoneTripEditViewController::viewForFooterInSection(ui::TableView&, int) {
    auto footer = ui::View::create({0, 0, 320, kFooterHeight});
    footer->setBackgroundColor(kDayBackground);
    return footer;
}

std::optional<double> RLPhoneTripEditViewController::heightForFooterInSection(ui::TableView&, int) {
    return kFooterHeight;
}

// ---- Row taps and the tip editor ----

void RLPhoneTripEditViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // The tutorial row doesn't react to taps.
    if (!hasDays()) return;
    const auto& rows = rowsOf(indexPath.section);
    const size_t row = static_cast<size_t>(indexPath.row);
    if (row >= rows.size()) return;
    if (const auto* waypoint = std::get_if<std::shared_ptr<OstraWaypoint>>(&rows[row])) {
        // Its "photo needs upload" mark stays: only an upload clears it.
        auto editor = OstraWaypointEditingViewController::initWithDefaultView();
        editor->editWaypoint(*waypoint, trip());
        switchToController(editor, true);
    } else if (const auto* tip = std::get_if<std::shared_ptr<RLReview>>(&rows[row])) {
        // The -1 says that no button was used, so only the general edit event is reported.
        performReviewEdit(*tip, -1);
    }
}

// Opens the tip editor, for an existing tip or, when tip is null, for a new one. The editor
// reports back through the action, which updates the trip and scrolls to the tip. A senderTag of 0
// or more names the button used and adds a second event: 100 reports 4, other tags report 5.
void RLPhoneTripEditViewController::performReviewEdit(const std::shared_ptr<RLReview>& tip, int senderTag) {
    trackEvent(3);
    if (senderTag >= 0) trackEvent(senderTag == 100 ? 4 : 5);
    auto target = trip();
    if (!target) return;
    // The editor holds the action, so it captures this screen and the trip weakly. It then keeps
    // neither alive, and an answer that comes after either is gone does nothing.
    std::weak_ptr<RLPhoneTripEditViewController> weak = self();
    std::weak_ptr<OstraTrip> weakTrip = target;
    ReviewEditAction action = [weak, weakTrip](const std::string& what, const std::shared_ptr<RLReview>& review) {
        auto self = weak.lock();
        auto trip = weakTrip.lock();
        if (!self || !trip) return;
        trip->changedInServer = true;
        if (what == "add") {
            trip->setLatestAddedPOI(nullptr);
            // Only a trip other than the current one gets the new tip appended here. For the
            // current trip the list is left alone.
            if (!trip->isCurrentTrip() && review) trip->tips.push_back(review);
        } else if (what == "edit") {
            trip->setLatestAddedPOI(nullptr);
        } else if (what == "remove") {
            trip->setLatestAddedPOI(nullptr);
            // If this tip is just being uploaded, the sync is stopped before the tip leaves the
            // list.
            if (review && review->syncing) OstraSyncService::sharedInstance()->stop();
            // A tip that isn't in the list changes nothing, and duplicates of the same object
            // would all go.
            trip->tips.erase(std::remove(trip->tips.begin(), trip->tips.end(), review), trip->tips.end());
            if (trip->isCurrentTrip())
                if (auto model = OstraModel::existingInstance()) model->saveTripToDisk();
        } else if (what == "cancel") {
            // On cancel the place is kept, so that the next new tip starts with it again through
            // latestAddedPOI below. The other answers clear it.
            trip->setLatestAddedPOI(review ? review->poi : nullptr);
        }
        // Looks the tip up in rows_ as last rebuilt. If it isn't there, or the review is null, the
        // table stays where it is.
        self->scrollTo(self->indexForRLReview(review));
    };
    ScreenByName::Keys keys;
    // The review key is left out for a new tip. The place then comes from the one last added to
    // the trip instead of from the tip.
    if (tip) keys.emplace_back("review", ui::Value(tip));
    keys.emplace_back("poi", ui::Value(tip ? tip->poi : target->latestAddedPOI()));
    keys.emplace_back("trip", ui::Value(target));
    keys.emplace_back("action", ui::Value(action));
    if (auto editor = ScreenByName::make(kReviewEditClass, keys, kClassName)) switchToController(editor, true);
}
