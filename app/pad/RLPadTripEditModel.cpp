// The tablet trip editor's model and its five edits (see the header).
#include <filesystem>

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSyncNoticeDialog.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLOrderedDictionary.h"
#include "app/net/OstraCompleteTripAPICall.h"
#include "app/net/OstraServicesHooks.h"
#include "app/net/RLInterfaceManager.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadTripEditCells.h"
#include "app/pad/RLPadTripEditViewController.h"
#include "app/pad/RLPadUserViewController.h"
#include "app/shell/OstraServices.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queues.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/media/Asset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"

namespace {

constexpr const char* kPadEditLog = "pad.edit";

// The model's path is built as section then row, while forRow takes the row first, so the two must
// not be swapped here.
ui::IndexPath toUi(const OstraIndexPath& path) {
    return ui::IndexPath::forRow(static_cast<int>(path.row), static_cast<int>(path.section));
}

void editToast(const char* key) {
    ui::Toast::show(core::localized(key), ui::ToastPosition::Center, RLPadTripEditViewController::kTripToastMilliseconds);
}

// A copy of the trip holding only its waypoints (no track points, which the
// sections skip), sorted as the trip: the sections are computed from it off
// the main loop while the trip's own list stays with the main loop.
std::shared_ptr<OstraTrip> sectionCopy(const std::shared_ptr<OstraTrip>& trip) {
    // Only travelId and points are filled in; the other fields keep a new trip's defaults, so code
    // that computes sections must not count on them.
    auto copy = std::make_shared<OstraTrip>();
    copy->travelId = trip->travelId;
    OstraPointList::Objects points;
    // A reference, so the sort below reorders the trip's own list as well as the copy's. That is
    // why the copy has to be made on the main loop, before any work is handed to another queue.
    auto& source = trip->points;
    source.stableSortByDate();
    for (size_t i = 0; i < source.size(); ++i) {
        const auto type = source.typeAt(i);
        // A point without a type is dropped together with the track points.
        if (!type || *type == OstraWaypointType::Trackpoint) continue;
        points.push_back(source[i]);
    }
    copy->points = std::move(points);
    return copy;
}

// The trip a V_COMPLETE_TRIP or V_REMOVE_TRAVEL_SUCCEED concerns (0: the current one).
uint64_t notifiedTripId(const core::Notification& notification) {
    // Callers take a result of 0 to mean that no trip was named, and then decide by wasCurrent_.
    const Json* key = notification.userInfo.value("filterkey");
    return core::toId(key);
}

}  // namespace

// --- Model ---------------------------------------------------------------------------------

std::shared_ptr<RLPadTripEditViewController> RLPadTripEditViewController::self() {
    return sharedAs<RLPadTripEditViewController>();
}

// Asked anew on each call and false without a trip. wasCurrent_ instead keeps the answer from the
// last setTrip, so it can still be read after the current trip has ended or been replaced.
bool RLPadTripEditViewController::isCurrent() const { return trip_ && OstraTrip::isCurrentTrip(trip_); }

// When the trip is the current one, the model's own object replaces the one passed in, so edits
// made here land on the object the rest of the app uses. Sections and places are cleared first
// because they belong to the previous trip. Before the view is loaded nothing is computed.
void RLPadTripEditViewController::setTrip(const std::shared_ptr<OstraTrip>& trip) {
    RL_ASSERT_MAIN_THREAD();
    wasCurrent_ = OstraTrip::isCurrentTrip(trip);
    auto current = OstraModel::sharedInstance()->currentTripInfo();
    trip_ = wasCurrent_ && current ? current : trip;
    sectionedPoints_.reset();
    places_.reset();
    if (isViewLoaded()) loadData();
}

// The current trip is taken from the model without a request. For any other id a bare trip
// carrying only the id is set at once, and the loaded one takes its place when it arrives.
void RLPadTripEditViewController::setTripId(uint64_t tripId) {
    auto current = OstraModel::sharedInstance()->currentTripInfo();
    if (current && current->travelId == tripId) {
        setTrip(current);
        return;
    }
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = tripId;
    setTrip(trip);
    std::weak_ptr<RLPadTripEditViewController> weak = self();
    OstraTrip::loadTripWaypoints(
        trip,
        [weak, trip](std::shared_ptr<OstraTrip> loaded) {
            auto me = weak.lock();
            // Compares objects, not ids: if another trip was set during the load, the late answer
            // is dropped. The callback holds the bare trip, so its address cannot be reused by a
            // newer one while the answer is pending.
            if (!me || !loaded || me->trip_ != trip) return;
            me->setTrip(loaded);
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            if (auto me = weak.lock()) me->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}

// Places are derived from the sections, so the two are replaced together. Code that changes the
// sections in place, as removeFromScreen does, has to compute the places again itself.
void RLPadTripEditViewController::applySections(OstraTrip::SectionedWaypoints sections) {
    sectionedPoints_ = std::move(sections);
    places_ = OstraTrip::placesForSectionedWaypoints(sectionedPoints_);
}

// Groups the waypoints off the main loop and shows them later, so the old sections stay in use
// after this returns. Code that needs the new rows at once calls reloadDataSync.
void RLPadTripEditViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip_) return;
    // Each load takes the next number and its result counts only while that number is the latest.
    // If this load takes 5 and an edit then calls reloadDataSync, the counter stands at 6 and the
    // result for 5 is thrown away instead of covering the edit.
    const uint64_t generation = ++loadGeneration_;
    auto copy = sectionCopy(trip_);
    std::weak_ptr<RLPadTripEditViewController> weak = self();
    core::dispatchGlobal([weak, copy, generation] {
        auto sections = OstraTrip::waypointsGroupedByDatePlaceAndOrderedByTime(copy);
        // Back to the main loop before the editor is locked or its fields are touched; the worker
        // handles only the copy and the computed sections.
        core::dispatchMain([weak, sections, generation] {
            auto me = weak.lock();
            // A later load (or an edit's synchronous reload) replaced this one.
            if (!me || me->loadGeneration_ != generation) return;
            me->applySections(sections);
            me->updateUI();
        });
    });
}

// Groups on the main loop, so on return the sections already contain an edit's result and a row
// can be looked up right away.
void RLPadTripEditViewController::reloadDataSync() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip_) return;
    // Cancels the result of a load still running, since it was computed from the points as they
    // were before this edit.
    ++loadGeneration_;
    applySections(OstraTrip::waypointsGroupedByDatePlaceAndOrderedByTime(sectionCopy(trip_)));
    updateUI();
}

// The position comes from the sections, not from the table, and is empty for a waypoint that is
// not in them. It holds only until the next reload or removal, so delayed work keeps the waypoint
// and asks again.
std::optional<ui::IndexPath> RLPadTripEditViewController::indexPathForWaypoint(
    const std::shared_ptr<OstraWaypoint>& waypoint) const {
    auto path = OstraTrip::indexPathForWaypoint(waypoint, sectionedPoints_);
    if (!path) return std::nullopt;
    return toUi(*path);
}

std::shared_ptr<OstraWaypoint> RLPadTripEditViewController::waypointAtIndexPath(const ui::IndexPath& indexPath) const {
    return OstraTrip::waypointForIndexPath(OstraIndexPath{indexPath.section, indexPath.row}, sectionedPoints_);
}

// Null when the table is gone or the waypoint has no place in the sections; callers have to check.
std::shared_ptr<ui::TableViewCell> RLPadTripEditViewController::cellForWaypoint(
    const std::shared_ptr<OstraWaypoint>& waypoint) const {
    auto table = waypointTableView.lock();
    auto path = indexPathForWaypoint(waypoint);
    return table && path ? table->cellForRowAtIndexPath(*path) : nullptr;
}

std::optional<ui::IndexPath> RLPadTripEditViewController::scrollToWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) {
    auto path = indexPathForWaypoint(waypoint);
    auto table = waypointTableView.lock();
    if (path && table) {
        // This is called straight after reloads, so the table lays out its new rows before the
        // scroll position is worked out from them.
        table->layoutIfNeeded();
        table->scrollToRowAtIndexPath(*path, ui::TableViewScrollPosition::Middle, true);
    }
    // Returned even when there is no table to scroll: it tells where the waypoint stands, not that
    // a scroll took place.
    return path;
}

void RLPadTripEditViewController::editWaypointAtIndexPath(const std::optional<ui::IndexPath>& indexPath) {
    auto table = waypointTableView.lock();
    if (!indexPath || !table) return;
    auto row = std::dynamic_pointer_cast<RLPadTripEditWaypointCell>(table->cellForRowAtIndexPath(*indexPath));
    if (!row) return;
    row->editText(true);
}

// Redraws one row where it stands. It cannot move a row, so a change of date or place needs
// reloadDataSync instead.
void RLPadTripEditViewController::refreshRow(const std::shared_ptr<OstraWaypoint>& waypoint) {
    auto row = std::dynamic_pointer_cast<RLPadTripEditWaypointCell>(cellForWaypoint(waypoint));
    if (!row) return;
    row->updateUI();
    row->updateUIPrivacy(trip_ ? trip_->privacy : 0);
}

// Takes null because callers pass a weakly held cell that may be gone. They keep the cell they
// locked, so the unlock reaches the same one even if the rows have moved since.
void RLPadTripEditViewController::setRowTouchable(const std::shared_ptr<ui::TableViewCell>& cell, bool touchable) {
    if (cell) cell->userInteractionEnabled = touchable;
}

// Writes the current trip's waypoints only, so call it for edits of the current trip and not for
// an older one.
void RLPadTripEditViewController::saveStore() {
    if (auto cache = OstraModel::sharedInstance()->localCache) cache->saveCurrentTripWaypoints();
}

void RLPadTripEditViewController::checkSync() { OstraSyncService::sharedInstance()->timeToCheck(); }

// Created on first use and again after finalizeAssetsLibrary has dropped it, so two calls may
// return different libraries.
std::shared_ptr<media::PhotoLibrary> RLPadTripEditViewController::assetsLibrary() {
    if (!assetsLibrary_) assetsLibrary_ = media::PhotoLibrary::create();
    return assetsLibrary_;
}

// Both the picker and the end of an import call this, so it may run while the picker is still on
// screen or when no library is held.
void RLPadTripEditViewController::finalizeAssetsLibrary() {
    auto shown = presentedViewController();
    auto top = shown ? pad::topOf(shown) : nullptr;
    // The image picker still reads its assets.
    if (top && top->className() == "RLPadImagePickerViewController") return;
    assetsLibrary_.reset();
}

// --- updateTrip ----------------------------------------------------------------------

void RLPadTripEditViewController::updateTrip(const TripChange& change) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip_) return;
    auto trip = trip_;
    std::weak_ptr<RLPadTripEditViewController> weak = self();
    const bool local = isCurrent();
    if (change.coverWaypoint) {
        if (!local) trip->setCoverWaypoint(change.coverWaypoint);
        OstraServices::sharedInstance()->markPhotoAsCover(change.coverWaypoint);
        return;
    }
    if (change.privacy) {
        OstraTrip::updateTrip(
            trip, *change.privacy,
            [weak] {
                if (auto me = weak.lock()) me->updateUI();
            },
            [weak] {
                if (auto me = weak.lock()) me->updateUI();
                editToast("ERROR_UPDATE_TRIP_PRIVACY_FAILED");
            });
        if (local) saveStore();
        return;
    }
    if (change.name) {
        // A missing name counts as empty, so giving an unnamed trip the name "" ends here.
        if (trip->name().value_or("") == *change.name) return;  // the same name: nothing to send
        // The current trip is renamed on the object at once and the sync service is prompted to
        // check. Another trip goes out as its own request, and only a failure needs a redraw,
        // which brings back the name the trip holds.
        if (local) {
            trip->rename(*change.name);
            checkSync();
            return;
        }
        OstraTrip::updateTrip(trip, *change.name, nullptr, [weak] {
            if (auto me = weak.lock()) me->updateUI();
            editToast("ERROR_UPDATE_TRIP_NAME_FAILED");
        });
        return;
    }
    if (change.finish) {
        RLAlertView::showWithTitle(
            std::nullopt, core::localized("END_TRIP_PROMPT"),
            [weak, trip, local](int, int) {
                auto me = weak.lock();
                // The prompt can stay open while the editor is given another trip; the answer then
                // concerns a trip no longer shown and is ignored.
                if (!me || me->trip_ != trip) return;
                me->trackEvent("结束旅程", "", Json::object());
                if (local) {
                    // The sync service uploads what is left and ends it; the
                    // editor closes on its V_COMPLETE_TRIP.
                    if (!OstraSyncService::sharedInstance()->endCurrentTrip()) trip->endDate = core::Date::now();
                    return;
                }
                // Both callbacks hide the indicator. Only success closes the editor; after a
                // failure it stays open on the same trip.
                me->showLoadingIndicator();
                OstraTrip::endTrip(
                    trip,
                    [weak] {
                        if (auto m = weak.lock()) {
                            m->hideLoadingIndicator();
                            m->onBack(ui::Value(std::string(kExitFinished)));
                        }
                    },
                    [weak] {
                        if (auto m = weak.lock()) m->hideLoadingIndicator();
                    });
            },
            nullptr);
        return;
    }
    if (change.remove) {
        RLAlertView::showWithTitle(std::nullopt, core::localized("REMOVE_TRIP_PROMPT"),
                                   [weak, trip](int, int) {
                                       auto me = weak.lock();
                                       if (!me || me->trip_ != trip) return;
                                       // The editor does not close here: currentTripRemoved does
                                       // that when the removal is announced.
                                       OstraServices::sharedInstance()->removeTrip(trip);
                                       me->trackEvent("删除旅程", "", Json::object());
                                   },
                                   nullptr);
    }
}

// --- addTextWaypoint -----------------------------------------------------------------

void RLPadTripEditViewController::addTextWaypoint() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip_) return;
    auto waypoint = OstraWaypoint::waypointWithTrip(trip_.get());
    if (!waypoint) return;
    const bool local = isCurrent();
    // The current trip takes new points through its page model, any other trip directly into its
    // own list. The same split is used for photos.
    if (local)
        OstraModel::sharedInstance()->currentTripModel->addNewPoint(waypoint, false);
    else
        OstraTrip::tripAddWaypoint(trip_, waypoint);
    // The reload has to come before the scroll, which finds the row through the sections.
    reloadDataSync();
    auto path = scrollToWaypoint(waypoint);
    std::weak_ptr<RLPadTripEditViewController> weak = self();
    core::dispatchAfter(kEditTextDelay, [weak, waypoint] {
        // Found again: the rows may have moved meanwhile.
        if (auto me = weak.lock()) me->editWaypointAtIndexPath(me->indexPathForWaypoint(waypoint));
    });
    (void)path;
    // Only the current trip is stored here. For another trip nothing is sent yet: updateWaypoint
    // sends the text once it is edited, or deletes the waypoint if it is left blank and has no
    // place.
    if (local) {
        if (auto cache = OstraModel::sharedInstance()->localCache) cache->doSaveWork();
        saveStore();
    }
}

// --- addImageWaypoints ---------------------------------------------------------------

void RLPadTripEditViewController::addImageWaypoints(const std::vector<std::shared_ptr<media::Asset>>& assets) {
    RL_ASSERT_MAIN_THREAD();
    std::vector<std::shared_ptr<media::Asset>> present;
    for (const auto& asset : assets) {
        std::error_code error;
        // The overload with an error code makes a failed lookup count as no file instead of
        // throwing. A null asset takes the same path and is skipped.
        if (asset && std::filesystem::is_regular_file(asset->path(), error)) present.push_back(asset);
        else core::logInfo(kPadEditLog, "a picked photo has no file any more; skipped");
    }
    // Stays off for the whole import. The closing branch of addImageWaypoint turns it on again,
    // and that branch also runs when no photo is left to add.
    if (auto nav = navigationController()) nav->navigationBar()->userInteractionEnabled = false;
    // A trip's first photos leave the list at its top, on the trip's name
    // and first day; photos added later are followed to the last of them.
    followsImport_ = sectionedPoints_ && !sectionedPoints_->empty();
    addImageWaypoint(std::move(present), 0);
}

// One photo a turn of the main loop, so each shows before the next is read.
void RLPadTripEditViewController::addImageWaypoint(std::vector<std::shared_ptr<media::Asset>> assets, size_t next) {
    const bool local = isCurrent();
    // Three photos take four turns: next 0, 1 and 2 add them, and next 3 comes here to close the
    // import. A trip that has gone missing in between ends it here too.
    if (next >= assets.size() || !trip_) {
        if (auto nav = navigationController()) nav->navigationBar()->userInteractionEnabled = true;
        if (local) saveStore();
        finalizeAssetsLibrary();
        return;
    }
    auto waypoint = OstraWaypoint::waypointFromAsset(assets[next], trip_.get());
    if (waypoint) {
        // Set for a photo that has just been added; updateWaypoint sets it back to false for edits
        // of the other fields.
        waypoint->imageUpdate = true;
        if (local)
            OstraModel::sharedInstance()->currentTripModel->addNewPoint(waypoint, false);
        else
            OstraTrip::tripAddWaypoint(trip_, waypoint);
        reloadDataSync();
        if (next + 1 == assets.size() && followsImport_) scrollToWaypoint(waypoint);
        // The cache saves after every photo, so an import cut short keeps what was added so far;
        // saveStore runs once, at the end. Photos of another trip are uploaded one by one instead.
        if (local) {
            if (auto cache = OstraModel::sharedInstance()->localCache) cache->doSaveWork();
            checkSync();
        } else {
            uploadNewPhoto(waypoint);
        }
    }
    std::weak_ptr<RLPadTripEditViewController> weak = self();
    // The list is moved only here, after its last use above. The block holds the editor weakly, so
    // if the editor goes away the remaining photos are not added.
    core::dispatchMain([weak, assets = std::move(assets), next] {
        if (auto me = weak.lock()) me->addImageWaypoint(assets, next + 1);
    });
}

// Sends a photo added to a trip that is not the current one. The null change means that no field
// is edited. The four callbacks are, in order, start, progress, success and failure; the row
// cannot be touched between start and either ending.
void RLPadTripEditViewController::uploadNewPhoto(const std::shared_ptr<OstraWaypoint>& waypoint) {
    std::weak_ptr<RLPadTripEditViewController> weak = self();
    auto cell = std::make_shared<std::weak_ptr<ui::TableViewCell>>(cellForWaypoint(waypoint));
    auto trip = trip_;
    OstraTrip::setWaypoint(
        waypoint, nullptr, trip,
        [weak, waypoint, cell](bool) {
            if (auto me = weak.lock()) {
                me->waypointStatusChanged(waypoint);
                me->setRowTouchable(cell->lock(), false);
            }
        },
        [weak, waypoint](float progress) {
            if (auto me = weak.lock()) me->waypoint(waypoint, progress);
        },
        [weak, waypoint, cell] {
            if (auto me = weak.lock()) {
                me->waypointStatusChanged(waypoint);
                me->setRowTouchable(cell->lock(), true);
            }
        },
        [weak, waypoint, cell] {
            auto me = weak.lock();
            if (!me) return;
            me->waypointStatusChanged(waypoint);
            // Said, not silent: the photo the user just added goes away.
            editToast("ERROR_UPLOAD_PHOTO_FAILED");
            me->setRowTouchable(cell->lock(), true);
            // The delete locks the row again for its own request, so the unlock has to come before
            // it and not after.
            me->deleteWaypoint(waypoint);
        });
}

// --- deleteWaypoint ---------------------------------------------------------------------

void RLPadTripEditViewController::deleteWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) {
    // Does nothing for a waypoint that is not in the sections.
    if (auto path = indexPathForWaypoint(waypoint)) deleteWaypointAtIndexPath(*path);
}

void RLPadTripEditViewController::removeFromScreen(const std::shared_ptr<OstraWaypoint>& waypoint,
                                                   const ui::IndexPath&) {
    // Found again: an edit may have moved the row while the removal waited.
    auto path = indexPathForWaypoint(waypoint);
    // The waypoint leaves the trip's list even if it has no row, so the next reload cannot bring
    // it back.
    OstraTrip::tripRemoveWaypoint(trip_, waypoint);
    if (!path) return;
    // Counted before the removal, which changes the section. A section that held one row goes away
    // as a whole; from one that held three, only the row is deleted. The table's update has to
    // match the sections as they are afterwards.
    const size_t rowsBefore = sectionedPoints_->objectAtIndex(static_cast<size_t>(path->section)).waypoints.size();
    OstraTrip::removeWaypoint(waypoint, OstraIndexPath{path->section, path->row}, sectionedPoints_);
    places_ = OstraTrip::placesForSectionedWaypoints(sectionedPoints_);
    view()->endEditing(true);
    if (auto table = waypointTableView.lock()) {
        table->beginUpdates();
        if (rowsBefore == 1) table->deleteSections({path->section}, ui::TableViewRowAnimation::Automatic);
        else table->deleteRowsAtIndexPaths({*path}, ui::TableViewRowAnimation::Automatic);
        table->endUpdates();
    }
    // The table has already changed through the animated update, so only the parts around it are
    // refreshed, using the places computed above.
    updateUIPlaces();
    updateUIHeader();
    updateUIEmptyContent();
}

// Takes one of three routes. For a trip that is not the current one, the request goes out first
// and the row leaves on success. A synced waypoint of the current trip does the same through its
// own request. One that was never synced is removed locally after a short delay.
void RLPadTripEditViewController::deleteWaypointAtIndexPath(const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    auto waypoint = waypointAtIndexPath(indexPath);
    if (!waypoint || !trip_) return;
    std::weak_ptr<RLPadTripEditViewController> weak = self();
    if (!isCurrent()) {
        auto cell = cellForWaypoint(waypoint);
        // Locked while the request runs so that the row cannot be edited or deleted a second time;
        // both callbacks unlock it.
        setRowTouchable(cell, false);
        std::weak_ptr<ui::TableViewCell> weakCell = cell;
        OstraTrip::removeWaypoint(
            waypoint, trip_,
            [weak, waypoint, indexPath, weakCell] {
                auto me = weak.lock();
                if (!me) return;
                me->removeFromScreen(waypoint, indexPath);
                me->setRowTouchable(weakCell.lock(), true);
            },
            [weak, weakCell] {
                auto me = weak.lock();
                if (!me) return;
                me->setRowTouchable(weakCell.lock(), true);
                // The waypoint stays, so the table leaves its editing state and the row looks
                // normal again.
                if (auto table = me->waypointTableView.lock()) table->setEditing(false, true);
            });
        return;
    }
    // Its upload must not finish (and bring it back) after the delete.
    if (waypoint->syncing) OstraSyncService::sharedInstance()->stop();
    // A sync date means the server knows this waypoint and has to delete it first. For trip 42 the
    // path becomes "trips/42/delete_waypoint/", with the waypoint's remote id as the parameter.
    if (waypoint->syncDate.optional()) {
        RLInterfaceManager::shared()->post(
            "trips/" + std::to_string(trip_->travelId) + "/delete_waypoint/", {{"id", waypoint->remoteId}},
            [weak, waypoint, indexPath](const std::shared_ptr<RLJSONRequestOperation>&, Json&) {
                auto me = weak.lock();
                if (!me) return;
                me->removeFromScreen(waypoint, indexPath);
                me->saveStore();
            },
            [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
                auto me = weak.lock();
                if (!me) return;
                if (auto table = me->waypointTableView.lock()) table->setEditing(false, true);
                // The server's message is preferred; the error's own description is used only when
                // that message is missing or empty.
                std::string text = message.value_or("");
                if (text.empty() && error) text = error->description();
                me->updateUIWithError(error ? &*error : nullptr, text);
            });
        return;
    }
    core::dispatchAfter(kRemovalDelay, [weak, waypoint, indexPath] {
        auto me = weak.lock();
        if (!me) return;
        me->removeFromScreen(waypoint, indexPath);
        me->saveStore();
    });
}

// --- updateWaypoint ------------------------------------------------------------------------

void RLPadTripEditViewController::updateWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint,
                                                 const WaypointChange& given) {
    RL_ASSERT_MAIN_THREAD();
    if (!waypoint || !trip_) return;
    waypoint->imageUpdate = false;
    // Copied because the text may be replaced below before the change is applied.
    WaypointChange change = given;
    // Concerns changes of the text alone. With a photo, a blank text is a valid edit that clears
    // the caption. Without one, the waypoint is deleted if it has neither stored text nor a place;
    // otherwise it keeps its text. With "Lunch" stored and only spaces typed, the change becomes
    // "Lunch" again.
    if (change.text && !change.privacy && !change.date && !change.location) {
        const bool blank = core::trimWhitespace(*change.text).empty();
        if (!waypoint->hasPhoto() && blank) {
            const bool hasText = waypoint->note && !core::trimWhitespace(*waypoint->note).empty();
            if (!hasText && !waypoint->poi()) {
                deleteWaypoint(waypoint);
                return;
            }
            change.text = waypoint->note.value_or("");  // keeps its text
        }
    }
    // Sections are grouped by day and place, so only a new date or location can move a row.
    // Privacy rules this out because it is applied ahead of both.
    const bool moves = !change.privacy && (change.date || change.location);
    std::weak_ptr<RLPadTripEditViewController> weak = self();
    if (isCurrent()) {
        // An edit that changes nothing (a text tapped into and left, a date
        // picker opened and closed) is no edit: nothing is saved or sent.
        const OstraWaypointFields edited = OstraTrip::waypointDataChanges(*waypoint, change);
        if (edited.empty()) {
            refreshRow(waypoint);
            return;
        }
        // Writes one field per call, in the order privacy, date, location, text.
        if (change.privacy) waypoint->privacy = *change.privacy;
        else if (change.date) waypoint->date = change.date;
        else if (change.location) {
            waypoint->setPoi(change.location);
            // The coordinate is set before the time zone is updated, so that the zone follows the
            // new position.
            waypoint->setCoordinate(change.location->coord);
            waypoint->updateTimeZone();
        } else if (change.text) {
            waypoint->note = change.text;
        }
        // Marked before the sync check and the save, so both find the waypoint already flagged
        // with its changed fields.
        waypoint->markEdited(edited);
        checkSync();
        saveStore();
        if (moves) {
            reloadDataSync();
            scrollToWaypoint(waypoint);
        } else {
            refreshRow(waypoint);
        }
        return;
    }
    // Starts empty and is filled by the start callback, because the reload there may give the
    // waypoint another cell. The ending callbacks then unlock exactly the cell that was locked.
    auto cell = std::make_shared<std::weak_ptr<ui::TableViewCell>>();
    // The change is passed by the address of a local, which is valid only while this function
    // runs; the callbacks therefore capture only the moves flag by value.
    OstraTrip::setWaypoint(
        waypoint, &change, trip_,
        [weak, waypoint, cell](bool mayHaveMoved) {
            auto me = weak.lock();
            if (!me) return;
            if (mayHaveMoved) {
                me->reloadDataSync();
                me->scrollToWaypoint(waypoint);
                // Lays the table out after the scroll so that the row at its new place has a cell
                // to look up and lock below.
                if (auto table = me->waypointTableView.lock()) table->layoutIfNeeded();
            } else {
                me->refreshRow(waypoint);
            }
            *cell = me->cellForWaypoint(waypoint);
            me->waypointStatusChanged(waypoint);
            me->setRowTouchable(cell->lock(), false);
        },
        [weak, waypoint](float progress) {
            if (auto me = weak.lock()) me->waypoint(waypoint, progress);
        },
        [weak, waypoint, cell] {
            auto me = weak.lock();
            if (!me) return;
            me->waypointStatusChanged(waypoint);
            me->setRowTouchable(cell->lock(), true);
        },
        [weak, waypoint, cell, moves] {
            auto me = weak.lock();
            if (!me) return;
            me->waypointStatusChanged(waypoint);
            me->setRowTouchable(cell->lock(), true);
            // Without a sync date the waypoint never reached the server, so there are no earlier
            // values to return to and it is removed.
            if (!waypoint->syncDate.optional()) {
                me->deleteWaypoint(waypoint);
                return;
            }
            // The old values are back: a moved row goes back to its place.
            if (moves) me->reloadDataSync();
            else me->refreshRow(waypoint);
        });
}

// --- Presenter -------------------------------------------------------------------------------

void RLPadTripEditViewController::waypoint(std::shared_ptr<OstraWaypoint> waypoint, double uploadInProgress) {
    std::weak_ptr<RLPadTripEditViewController> weak = self();
    core::dispatchMain([weak, waypoint, uploadInProgress] {
        auto me = weak.lock();
        if (!me) return;
        auto row = std::dynamic_pointer_cast<RLPadTripEditWaypointCell>(me->cellForWaypoint(waypoint));
        if (row) row->setUploadProgress(static_cast<float>(uploadInProgress));
    });
}

void RLPadTripEditViewController::waypointStatusChanged(std::shared_ptr<OstraWaypoint> waypoint) {
    std::weak_ptr<RLPadTripEditViewController> weak = self();
    core::dispatchMain([weak, waypoint] {
        auto me = weak.lock();
        if (!me) return;
        if (auto row = std::dynamic_pointer_cast<RLPadTripEditWaypointCell>(me->cellForWaypoint(waypoint)))
            row->updateUIUploadStatus();
    });
}

void RLPadTripEditViewController::tipStatusChanged(std::shared_ptr<RLReview>) {}

void RLPadTripEditViewController::syncNotice(const OstraSyncNotice& notice) {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<RLPadTripEditViewController> weak = self();
    // Runs twice: once now and again as the dialog's callback, when the user's choice may have
    // changed the trip.
    auto showTrip = [weak] {
        auto me = weak.lock();
        if (!me || !me->isViewLoaded()) return;
        // A kept trip is the current one again, the same object.
        if (auto current = OstraModel::sharedInstance()->currentTripInfo(); current && me->wasCurrent_)
            me->trip_ = current;
        me->reloadDataSync();
    };
    // The waypoint already shows the server's copy, or left the trip.
    showTrip();
    OstraSyncNoticeDialog::show(notice, showTrip);
}

// --- Closing ----------------------------------------------------------------------------------

void RLPadTripEditViewController::registerListeners() {
    auto hub = OstraNotificationCenter::sharedInstance();
    auto me = self();
    hub->addListener(me, V_COMPLETE_TRIP, &RLPadTripEditViewController::currentTripCompleted);
    hub->addListener(me, V_REMOVE_TRAVEL_SUCCEED, &RLPadTripEditViewController::currentTripRemoved);
}

void RLPadTripEditViewController::currentTripCompleted(const core::Notification& notification) {
    const uint64_t id = notifiedTripId(notification);
    // Another trip's end (the sync service ending the current one while an
    // older trip is edited) leaves this editor open.
    if (id ? (!trip_ || id != trip_->travelId) : !wasCurrent_) return;
    onBack(ui::Value(std::string(kExitFinished)));
}

void RLPadTripEditViewController::currentTripRemoved(const core::Notification& notification) {
    const uint64_t id = notifiedTripId(notification);
    // The same test as for a completed trip; only the exit reason handed on differs.
    if (id ? (!trip_ || id != trip_->travelId) : !wasCurrent_) return;
    onBack(ui::Value(std::string(kExitRemoved)));
}

void RLPadTripEditViewController::onBack(const ui::Value& reason) {
    RL_ASSERT_MAIN_THREAD();
    stopTutorial();
    std::weak_ptr<RLPadTripEditViewController> weak = self();
    auto finish = [weak, reason] {
        auto me = weak.lock();
        if (!me) return;
        // exitAction_ takes precedence and only one of the two runs. The notification goes out
        // afterwards, so its listeners run once the exit action has returned.
        if (me->exitAction_) me->exitAction_(reason);
        else if (me->exitAction) me->exitAction(reason);
        core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_LOCAL_TRIP_UPDATED);
    };
    auto holder = navigationController();
    // If a navigation controller holds the editor, that controller is what was presented, so it is
    // the one to ask for a presenter.
    std::shared_ptr<ui::ViewController> presented = holder ? std::static_pointer_cast<ui::ViewController>(holder)
                                                           : std::static_pointer_cast<ui::ViewController>(self());
    auto presenter = presented->presentingViewController();
    if (!presenter) {
        // Pushed (the runner's --open): back pops it.
        if (holder && holder->topViewController().get() == this && holder->viewControllers().size() > 1)
            holder->popViewControllerAnimated(true);
        finish();
        return;
    }
    // The exit action waits for the dismissal, since it is passed along as the completion.
    presenter->dismissViewControllerAnimated(true, finish);
}
