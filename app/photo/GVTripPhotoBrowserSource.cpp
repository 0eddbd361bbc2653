/*
 * Feeds a photo browser with the pictures of a trip, taken from a trip or list handed in or
 * fetched on demand. While loaded_ is false the browser is told that more photos exist, and its
 * load request fetches the known tripId or, without one, the user's trip list, whose trips are
 * tried in turn until one has photos. Each fetch ends in finished, which tells the browser to
 * carry on with the new state. The titles and captions are then read from photos_ by index.
 */
#include "app/photo/GVTripPhotoBrowserSource.h"

#include <algorithm>

#include "app/category/AttachedValues.h"
#include "app/model/OstraDay.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/RLInterfaceManager.h"
#include "app/photo/GVCaptionViews.h"
#include "app/photo/GVPhoto.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Image.h"

namespace {

// The sources of browsers made here live as long as their browser.
AttachedValues<std::shared_ptr<GVTripPhotoBrowserSource>>& keptSources() {
    static AttachedValues<std::shared_ptr<GVTripPhotoBrowserSource>> sources;
    return sources;
}

// The number a day shows, whatever JSON type carried it.
int dayNumber(const Json& value) {
    if (value.is_number()) return value.get<int>();
    // Text such as "12" gives 12; text that does not start with a number gives 0, the same as any
    // other JSON type.
    if (value.is_string()) return std::atoi(value.get<std::string>().c_str());
    return 0;
}

}  // namespace

std::vector<std::shared_ptr<RLPhoto>> GVTripPhotoBrowserSource::photosOfTrip(const OstraTrip& trip) {
    std::vector<std::shared_ptr<RLPhoto>> photos;
    for (const auto& tripDay : trip.days) {
        // One day object is shared by all the photos of that day.
        auto day = std::make_shared<OstraDay>();
        day->dayIndex = dayNumber(tripDay.dayIndex);
        day->date = tripDay.date;
        for (const auto& waypoint : tripDay.waypoints) {
            if (!waypoint || !waypoint->hasPhoto()) continue;
            // hasPhoto does not settle it: photoOfWaypoint still returns null when there is
            // neither a device image nor an address.
            if (auto photo = photoOfWaypoint(waypoint, day)) photos.push_back(std::move(photo));
        }
    }
    // A stable sort keeps photos that compare equal in the trip's own order of days and waypoints.
    std::stable_sort(photos.begin(), photos.end(),
                     [](const auto& a, const auto& b) { return a->compareDateWith(*b) < 0; });
    return photos;
}

std::shared_ptr<GVPhotoBrowser> GVTripPhotoBrowserSource::browserForTrip(std::shared_ptr<OstraTrip> trip,
                                                                         std::optional<uint64_t> tripId) {
    RL_ASSERT_MAIN_THREAD();
    auto source = std::make_shared<GVTripPhotoBrowserSource>();
    source->tripId = tripId;
    // A trip given here marks the source as loaded, so tripId leads to no fetch.
    if (trip) source->setTrip(std::move(trip));
    auto browser = GVPhotoBrowser::initWithDelegate(source);
    // finished has to lock this pointer, so the source does not keep its browser alive although it
    // is itself kept for that browser.
    source->browser = browser;
    keptSources().set(browser, source);
    return browser;
}

std::shared_ptr<RLPhoto> GVTripPhotoBrowserSource::photoOfWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint,
                                                                  std::shared_ptr<OstraDay> day) {
    // The image on the device wins over the address, which is used only when there is no such
    // image.
    if (!waypoint) return nullptr;
    std::shared_ptr<RLPhoto> photo;
    if (auto onDevice = waypoint->bigImage())
        photo = RLPhoto::photoWithImage(std::make_shared<const gfx::Image>(std::move(*onDevice)));
    else if (waypoint->image_m)
        photo = RLPhoto::photoWithURL(waypoint->image_m->absoluteString());
    if (!photo) return nullptr;
    photo->waypoint = waypoint;
    photo->day = std::move(day);
    return photo;
}

void GVTripPhotoBrowserSource::setPhotos(std::vector<std::shared_ptr<RLPhoto>> photos) {
    trip_.reset();
    photos_ = std::move(photos);
    // Even an empty list counts as loaded, so nothing is fetched in its place.
    loaded_ = true;
}

void GVTripPhotoBrowserSource::setTrip(std::shared_ptr<OstraTrip> trip) {
    trip_ = std::move(trip);
    photos_ = trip_ ? photosOfTrip(*trip_) : std::vector<std::shared_ptr<RLPhoto>>{};
    // A trip without photos is still loaded; only a null trip makes hasMorePhotosInPhotoBrowser
    // answer true again.
    loaded_ = trip_ != nullptr;
}

// ---- Fetching ----

void GVTripPhotoBrowserSource::fetchTripId() {
    auto model = OstraModel::existingInstance();
    auto user = model ? model->currentUserInfo() : nullptr;
    // With no model, no user or a user id of 0, the trips of user 1 are asked for.
    const uint64_t userId = user && user->userId ? user->userId : 1;
    // The request holds the source weakly, so an answer that comes after the source is gone is
    // dropped.
    std::weak_ptr<GVTripPhotoBrowserSource> weak = weak_from_this();
    RLInterfaceManager::shared()->get(
        core::format("users/%llu/trips/", static_cast<unsigned long long>(userId)), Json::object(), false,
        [weak](const auto&, Json& answer) {
            auto self = weak.lock();
            if (!self) return;
            // Each new list replaces what an earlier search left over. Entries that do not parse
            // or have id 0 are skipped.
            self->candidates_.clear();
            self->searching_ = true;
            for (const auto& entry : core::arrayValue(answer, "trips"))
                if (auto trip = OstraTrip::travelInfoFromDict(entry); trip && trip->travelId)
                    self->candidates_.push_back(trip->travelId);
            self->fetchNextCandidate();
        },
        [weak](const std::optional<std::string>&, const std::optional<core::Error>&) {
            // loaded_ is untouched on failure, so the browser can ask again.
            if (auto self = weak.lock()) self->finished(false);
        });
}

void GVTripPhotoBrowserSource::fetchNextCandidate() {
    if (candidates_.empty()) {
        core::logWarning("GVTripPhotoBrowserSource", "the user has no trip with photos to show");
        searching_ = false;
        tripId.reset();
        // setTrip(nullptr) clears loaded_, so the flag must be set after it; otherwise the browser
        // would be told there is more and the search could start over.
        setTrip(nullptr);
        loaded_ = true;
        finished(true);
        return;
    }
    // Candidates are taken in list order and removed before the fetch. With 7 and 9, where 7 has
    // no photos, its answer leads back here, 9 is fetched and tripId ends as 9.
    tripId = candidates_.front();
    candidates_.erase(candidates_.begin());
    fetchTrip(*tripId);
}

void GVTripPhotoBrowserSource::fetchTrip(uint64_t id) {
    std::weak_ptr<GVTripPhotoBrowserSource> weak = weak_from_this();
    RLInterfaceManager::shared()->get(
        core::format("trips/%llu/waypoints/", static_cast<unsigned long long>(id)), Json::object(), false,
        [weak](const auto&, Json& answer) {
            auto self = weak.lock();
            if (!self) return;
            auto trip = std::make_shared<OstraTrip>();
            trip->setWithDict(answer);
            // A trip of the user's list without photos: the next one.
            if (self->searching_ && photosOfTrip(*trip).empty()) {
                self->fetchNextCandidate();
                return;
            }
            // Outside a search, a trip without photos is accepted as it is and the browser shows
            // the empty title.
            self->searching_ = false;
            self->setTrip(std::move(trip));
            self->finished(true);
        },
        [weak](const std::optional<std::string>&, const std::optional<core::Error>&) {
            // A failure during a search leaves tripId and searching_ set, so the next load request
            // retries the same candidate and then goes on with the rest.
            if (auto self = weak.lock()) self->finished(false);
        });
}

void GVTripPhotoBrowserSource::finished(bool success) {
    // Callers change photos_ and loaded_ before this call, so the browser finds the final state
    // when it reads them back.
    if (auto b = browser.lock()) b->morePhotosLoadFinishedWithSuccess(success);
}

// ---- Data source ----

unsigned GVTripPhotoBrowserSource::numberOfPhotosInPhotoBrowser(GVPhotoBrowser&) {
    return static_cast<unsigned>(photos_.size());
}

std::shared_ptr<GVPhotoProtocol> GVTripPhotoBrowserSource::photoBrowserPhotoAtIndex(GVPhotoBrowser&, unsigned index) {
    return index < photos_.size() ? photos_[index] : nullptr;
}

bool GVTripPhotoBrowserSource::hasMorePhotosInPhotoBrowser(GVPhotoBrowser&) { return !loaded_; }

void GVTripPhotoBrowserSource::loadMorePhotosInPhotoBrowser(GVPhotoBrowser&) {
    if (loaded_) return;
    if (tripId)
        fetchTrip(*tripId);
    else
        fetchTripId();
}

std::string GVTripPhotoBrowserSource::dayHeader(unsigned index) const {
    // Photos handed in through setPhotos may have no day; they and an index past the end give an
    // empty header.
    if (index >= photos_.size() || !photos_[index]->day) return "";
    return core::format(core::localized("PhotoDateHeader"), photos_[index]->day->dayIndex);
}

std::optional<std::string> GVTripPhotoBrowserSource::photoBrowserSingleTitleForPhotoAtIndex(GVPhotoBrowser&,
                                                                                            unsigned index) {
    // The empty message waits for loaded_, so it does not appear while a fetch is still under way.
    if (photos_.empty() && loaded_) return core::localized("PHOTO_BROWSER_EMPTY");
    return core::format("%@ %i/%i", dayHeader(index), static_cast<int>(index) + 1, static_cast<int>(photos_.size()));
}

std::optional<std::string> GVTripPhotoBrowserSource::photoBrowserFirstTitleForPhotoAtIndex(GVPhotoBrowser&,
                                                                                           unsigned index) {
    return dayHeader(index);
}

std::optional<std::string> GVTripPhotoBrowserSource::photoBrowserSecondTitleForPhotoAtIndex(GVPhotoBrowser&,
                                                                                            unsigned index) {
    if (index >= photos_.size()) return std::string();
    // Indexes start at 0 but the title counts from 1: index 4 of 12 photos reads "5/12".
    return core::format("%i/%i", static_cast<int>(index) + 1, static_cast<int>(photos_.size()));
}

std::shared_ptr<GVFullCaptionView> GVTripPhotoBrowserSource::photoBrowserFullCaptionViewForPhotoAtIndex(
    GVPhotoBrowser&, unsigned index) {
    return index < photos_.size() ? GVFullCaptionView::initWithPhoto(photos_[index]) : nullptr;
}

std::shared_ptr<GVLeastCaptionView> GVTripPhotoBrowserSource::photoBrowserLeastCaptionViewForPhotoAtIndex(
    GVPhotoBrowser&, unsigned index) {
    return index < photos_.size() ? GVLeastCaptionView::initWithPhoto(photos_[index]) : nullptr;
}

void GVTripPhotoBrowserSource::photoBrowserWillDismissWithPhotoAtIndex(GVPhotoBrowser& closing, unsigned) {
    // The closing browser stops asking this source for photos and titles. A fetch still running
    // reaches the browser through the weak pointer, not through the delegate.
    closing.setDelegate(nullptr);
}
