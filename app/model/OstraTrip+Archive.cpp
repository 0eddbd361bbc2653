// The trip's forms other than the API's trip dictionary: the keyed archive,
// track-point rows, the itinerary, the start point of a loaded track, and
// the resumed trip with its photo download.
#include <algorithm>
#include <deque>
#include <unordered_set>

#include "app/category/NSString+DateFormat.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraJourneyDay.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraResumedTripReader.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraTripReading.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/model/RLReview.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/ImageDecoding.h"
#include "platform/http/Transport.h"

RL_ARCHIVABLE_CLASS(OstraTrip);

namespace {

// A row's coordinate from its positions of latitude and longitude: a short
// row reads 0; a wrong or out-of-range value makes the coordinate invalid.
geo::Coordinate rowCoordinate(const Json& row, size_t latitude, size_t longitude) {
    const Json* lat = core::element(row, latitude);
    const Json* lng = core::element(row, longitude);
    auto lt = lat ? RLModelValues::numberIn(lat, -90, 90) : std::optional<double>(0);
    auto lg = lng ? RLModelValues::numberIn(lng, -180, 180) : std::optional<double>(0);
    if (!lt || !lg) return kOstraInvalidCoordinate;
    return geo::CoordinateMake(*lt, *lg);
}

// A row's text of position 5; "" for none.
std::string rowText(const Json& row) { return RLModelValues::textFromValue(core::element(row, 5)).value_or(""); }

// A row's point-of-interest category (position 8); 0 for none.
int rowCategory(const Json& row) { return RLModelValues::codeIn(core::element(row, 8)).value_or(0); }

}  // namespace

// The photo download of a resumed trip: one GET at a time, in order, each
// photo decoded off the main loop and handed to the trip before the next is
// asked for. Runs on the main loop; the trip owns it and hears of it through
// a weak reference.
class OstraTripPhotoQueue : public std::enable_shared_from_this<OstraTripPhotoQueue> {
public:
    struct Item {
        std::string url;
        std::shared_ptr<OstraWaypoint> waypoint;
    };

    explicit OstraTripPhotoQueue(std::weak_ptr<OstraTrip> trip) : trip_(std::move(trip)) {}
    ~OstraTripPhotoQueue() { cancelAllOperations(); }

    void addOperation(Item item) {
        pending_.push_back(std::move(item));
        ++total_;
    }
    void go() { startNext(); }
    // No callback of this queue runs afterwards.
    void cancelAllOperations() {
        pending_.clear();
        if (current_) current_->cancel();
        current_.reset();
        cancelled_ = true;
    }
    size_t requestsCount() const { return pending_.size() + (current_ || decoding_ ? 1 : 0); }
    // The "QueueFailed" mark of the queue's user information.
    bool failed() const { return failed_; }

private:
    void startNext() {
        if (cancelled_) return;
        if (pending_.empty()) {
            if (auto trip = trip_.lock()) trip->queueFinished(shared_from_this());
            return;
        }
        Item item = std::move(pending_.front());
        pending_.pop_front();
        http::Request request;
        request.url = item.url;
        request.maxBodyBytes = http::kPhotoMaxBodyBytes;
        std::weak_ptr<OstraTripPhotoQueue> weakSelf = weak_from_this();
        http::TransferCallbacks callbacks;
        callbacks.downloadProgress = [weakSelf](const http::Progress& progress) {
            if (auto self = weakSelf.lock()) self->report(progress.fraction());
        };
        callbacks.completion = [weakSelf, item](http::Response response) {
            if (auto self = weakSelf.lock()) self->finished(item, std::move(response));
        };
        current_ = http::Transport::shared().start(std::move(request), std::move(callbacks));
    }

    void finished(const Item& item, http::Response response) {
        current_.reset();
        ++done_;
        auto trip = trip_.lock();
        if (!trip) return;
        bool ok = !response.failed() && response.statusCode >= 200 && response.statusCode < 300;
        if (ok) {
            gfx::DecodeOptions options;
            options.maxPixelSize = OstraWaypoint::kKeptPhotoPixelSize;
            decoding_ = true;
            std::weak_ptr<OstraTripPhotoQueue> weakSelf = weak_from_this();
            gfx::decodeInBackground(std::move(response.body), options,
                                    [weakSelf, item](core::Result<gfx::Image> picture) {
                                        if (auto self = weakSelf.lock()) self->decoded(item, std::move(picture));
                                    });
            return;
        }
        failed_ = true;
        trip->requestFailed(item.waypoint, response.error.value_or(core::Error("http", response.statusCode,
                                                                                "The photo could not be fetched.")));
        next();
    }

    void decoded(const Item& item, core::Result<gfx::Image> picture) {
        decoding_ = false;
        if (cancelled_) return;
        auto trip = trip_.lock();
        if (!trip) return;
        if (!picture.ok()) failed_ = true;
        trip->requestFinished(item.waypoint, std::move(picture));
        next();
    }

    void next() {
        if (cancelled_) return;
        report(0);
        startNext();
    }

    // The fraction over all requests, the running one counted by its bytes.
    void report(double currentFraction) {
        if (total_ == 0) return;
        auto trip = trip_.lock();
        if (!trip) return;
        double fraction = (static_cast<double>(done_) + std::clamp(currentFraction, 0.0, 1.0)) / total_;
        trip->setProgress(static_cast<float>(std::min(fraction, 1.0)));
    }

    std::weak_ptr<OstraTrip> trip_;
    std::deque<Item> pending_;
    std::shared_ptr<http::Transfer> current_;
    bool decoding_ = false;  // the last photo is being decoded
    size_t total_ = 0;
    size_t done_ = 0;
    bool failed_ = false;
    bool cancelled_ = false;
};

// --- Keyed archive --------------------------------------------------------------

OstraTrip::~OstraTrip() {
    if (networkQueue) networkQueue->cancelAllOperations();
}

OstraTrip::OstraTrip(core::KeyedUnarchiver& coder) : OstraTrip(FromArchive{}) {
    travelId = coder.decodeUInt64ForKey("id");
    localId = coder.containsValueForKey("localid") ? coder.decodeUInt64ForKey("localid") : travelId;
    dirty = coder.decodeBoolForKey("dirty");
    name_ = coder.decodeOptionalStringForKey("name");
    resetDefaultName();
    endDate = coder.decodeDateForKey("enddate");
    lastUpdated = coder.containsValueForKey("last_modified") ? coder.decodeDateForKey("last_modified")
                                                             : std::optional(core::Date::now());
    trivialLastUpdated = coder.containsValueForKey("trivial_last_modified")
                             ? coder.decodeDateForKey("trivial_last_modified")
                             : std::optional(core::Date::now());
    Json cityList = coder.decodeJsonForKey("cities");
    if (cityList.is_array())
        for (const Json& city : cityList)
            if (city.is_string()) cities.push_back(city.get<std::string>());
    replyCount_ = coder.decodeInt32ForKey("replycount");
    recommenCount_ = coder.decodeInt32ForKey("recommentcount");
    wifiOnly = coder.decodeBoolForKey("wifi_sync");
    privacy = coder.decodeInt32ForKey("privacy");
    isCreatedInServer_ = coder.containsValueForKey("isCreatedInServer") ? coder.decodeBoolForKey("isCreatedInServer")
                                                                        : true;
    connectToSina_ = coder.decodeBoolForKey("sina");
    connectToTencent_ = coder.decodeBoolForKey("tencent");
    connectToQQ_ = coder.decodeBoolForKey("qq");
    flies = coder.decodeArrayOfClass<OstraFlyInfo>("flies");
    sleeps = coder.decodeArrayOfClass<OstraSleepInfo>("sleeps");
    countries = coder.decodeArrayOfClass<OstraPlace>("countries");
    tips = coder.decodeArrayOfClass<RLReview>("tips");
    shouldUpload = coder.decodeBoolForKey("shouldupload");
    defaultCurrency = coder.decodeOptionalStringForKey("defaultcurrency");
    latestAddedPOI_ = coder.decodeObjectOfClass<OstraPOI>("latestAddedPOI");
    summary = coder.decodeOptionalStringForKey("summary");
    mainLocationString = coder.decodeOptionalStringForKey("mainLocationString");
    showTipAddBanner =
        coder.containsValueForKey("showTipAddBanner") ? coder.decodeBoolForKey("showTipAddBanner") : true;
    newtipCloseTime = coder.decodeInt32ForKey("newtipCloseTime");
    if (coder.containsValueForKey("renamed")) renamedAt = coder.decodeDateForKey("renamed");
}

std::shared_ptr<OstraTrip> OstraTrip::initWithCoder(core::KeyedUnarchiver& coder) {
    // The local id names the trip's points file and photo files: one that
    // cannot be read is a read failure, never guessed (the trip would come
    // back as trip 0, without its points). Only an archive older than the
    // key falls back to the server id, as long as there is one.
    const size_t problems = coder.problems().size();
    (void)coder.decodeUInt64ForKey("id");
    if (coder.containsValueForKey("localid")) (void)coder.decodeUInt64ForKey("localid");
    if (coder.problems().size() != problems) return nullptr;
    auto trip = std::make_shared<OstraTrip>(coder);
    if (trip->localId == 0) return nullptr;
    return trip;
}

void OstraTrip::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeUInt64(travelId, "id");
    coder.encodeUInt64(localId, "localid");
    coder.encodeBool(dirty, "dirty");
    coder.encodeString(name_, "name");
    coder.encodeDate(endDate, "enddate");
    coder.encodeDate(lastUpdated, "last_modified");
    coder.encodeDate(trivialLastUpdated, "trivial_last_modified");
    Json cityList = Json::array();
    for (const auto& city : cities) cityList.push_back(city);
    coder.encodeJson(cityList, "cities");
    coder.encodeInt32(replyCount_, "replycount");
    coder.encodeInt32(recommenCount_, "recommentcount");
    coder.encodeBool(wifiOnly, "wifi_sync");
    coder.encodeInt32(privacy, "privacy");
    coder.encodeBool(isCreatedInServer_, "isCreatedInServer");
    coder.encodeBool(connectToSina_, "sina");
    coder.encodeBool(connectToTencent_, "tencent");
    coder.encodeBool(connectToQQ_, "qq");
    coder.encodeArray(flies, "flies");
    coder.encodeArray(sleeps, "sleeps");
    coder.encodeArray(countries, "countries");
    coder.encodeArray(tips, "tips");
    coder.encodeBool(shouldUpload, "shouldupload");
    coder.encodeString(defaultCurrency, "defaultcurrency");
    // What the getter answers: nothing while the tip banner is off.
    coder.encodeObject(latestAddedPOI(), "latestAddedPOI");
    coder.encodeString(summary, "summary");
    coder.encodeString(mainLocationString, "mainLocationString");
    coder.encodeBool(showTipAddBanner, "showTipAddBanner");
    coder.encodeInt32(newtipCloseTime, "newtipCloseTime");
    if (renamedAt) coder.encodeDate(renamedAt, "renamed");
}

// --- Track-point rows -----------------------------------------------------------

void OstraTrip::setTrackpointsWithJSON(const Json& rows) {
    trackpoints = tripreading::readTrackRows(rows, travelId, localId, name_);
}

OstraPointList tripreading::readTrackRows(const Json& rows, uint64_t travelId, uint64_t tripLocalId,
                                         const std::optional<std::string>& name) {
    OstraPointList list;
    if (!rows.is_array()) return list;
    list.reserve(rows.size());
    const core::SharedText tripName = name;  // one buffer for every row
    for (const Json& row : rows) {
        if (!row.is_array()) continue;
        if (auto point = OstraTrip::trackRowFromRow(row, travelId, tripLocalId, tripName))
            list.pushRow(std::move(*point));
        else
            list.push_back(OstraTrip::trackpointFromRow(row, travelId, tripLocalId, name));
    }
    return list;
}

void OstraTrip::addTrackpointRow(const Json& row, const core::SharedText& tripName) {
    if (!row.is_array()) return;
    if (auto point = trackRowFromRow(row, travelId, localId, tripName))
        trackpoints.pushRow(std::move(*point));
    else
        trackpoints.push_back(trackpointFromRow(row, travelId, localId, name_));
}

std::optional<OstraTrackRow> OstraTrip::trackRowFromRow(const Json& row, uint64_t travelId, uint64_t tripLocalId,
                                                        const core::SharedText& tripName) {
    if (!rowText(row).empty() || RLModelValues::urlFromValue(core::element(row, 6)) || rowCategory(row) > 0)
        return std::nullopt;
    // The values trackpointFromRow sets, on the row of a new point.
    OstraTrackRow point = OstraWaypoint::newTrackRow(tripLocalId);
    point.remoteId = core::toId(core::element(row, 0));
    point.coordinate = rowCoordinate(row, 2, 1);
    point.realCoordinate = rowCoordinate(row, 4, 3);
    point.type = OstraWaypointType::Trackpoint;
    point.travelId = travelId;
    point.travelName = tripName;
    point.date = RLModelValues::dateFromNumber(core::element(row, 7));
    point.lastModified = point.date;
    point.syncDate = point.date;
    return point;
}

std::shared_ptr<OstraWaypoint> OstraTrip::trackpointFromRow(const Json& row, uint64_t travelId, uint64_t tripLocalId,
                                                            const std::optional<std::string>& tripName) {
    // This trip's local id, not the current one's; no author to show.
    auto waypoint = std::make_shared<OstraWaypoint>(tripLocalId, OstraWaypoint::Author::None);
    waypoint->remoteId = core::toId(core::element(row, 0));
    waypoint->setCoordinateOnly(rowCoordinate(row, 2, 1));
    waypoint->setRealCoordinate(rowCoordinate(row, 4, 3));
    waypoint->setType(OstraWaypointType::Trackpoint);
    std::string text = rowText(row);
    if (!text.empty()) {
        waypoint->note = text;
        waypoint->setType(OstraWaypointType::Text);
    }
    if (auto photo = RLModelValues::urlFromValue(core::element(row, 6))) {
        waypoint->image_m = photo;
        waypoint->image_s = photo;
        waypoint->setType(OstraWaypointType::Photo);
    }
    waypoint->travelId = travelId;
    waypoint->travelName = tripName;
    // Dated and synced as of the row's time.
    waypoint->date = RLModelValues::dateFromNumber(core::element(row, 7));
    waypoint->lastModified = waypoint->date;
    waypoint->syncDate = waypoint->date;
    if (const int category = rowCategory(row); category > 0) {
        auto poi = std::make_shared<OstraPOI>();
        poi->type = category;
        waypoint->setPoi(std::move(poi));
    }
    return waypoint;
}

// --- Itinerary ------------------------------------------------------------------

void OstraTrip::setItineraryWithJSON(const Json& dayList) {
    itineraries.clear();
    journeyJsonString = core::toCompactJson(dayList);
    if (!dayList.is_array()) return;
    for (const Json& dict : dayList) {
        if (!dict.is_object()) continue;
        auto day = std::make_shared<OstraJourneyDay>();
        day->date = DateFormat::dateWithDateFormat(RLModelValues::textOrEmpty(dict, "date"), "yyyy-MM-dd");
        day->dayIndex = RLModelValues::countOrZero(dict, "days");
        for (const Json& element : core::arrayValue(dict, "places")) {
            if (!element.is_object()) continue;
            // The three lists stay parallel: a place that yields nothing drops its whole element.
            auto place = OstraPlace::placeFromDict(core::field(element, "place"));
            if (!place) continue;
            std::vector<std::shared_ptr<OstraPOI>> pois;
            for (const Json& poi : core::arrayValue(element, "pois"))
                if (poi.is_object())
                    if (auto read = OstraPOI::poiFromDict(poi)) pois.push_back(std::move(read));
            std::vector<std::shared_ptr<OstraSleepInfo>> stays;
            for (const Json& stay : core::arrayValue(element, "hotels"))
                if (stay.is_object())
                    if (auto read = OstraSleepInfo::sleepFromDict(stay)) stays.push_back(std::move(read));
            day->places.push_back(std::move(place));
            day->pois.push_back(std::move(pois));
            day->sleeps.push_back(std::move(stays));
        }
        for (const Json& flight : core::arrayValue(dict, "flights"))
            if (flight.is_object())
                if (auto read = OstraFlyInfo::flyFromDict(flight)) day->flights.push_back(std::move(read));
        for (const Json& poi : core::arrayValue(dict, "noloc_pois"))
            if (poi.is_object())
                if (auto read = OstraPOI::poiFromDict(poi)) day->unlocatedPois.push_back(std::move(read));
        for (const Json& stay : core::arrayValue(dict, "noloc_hotels"))
            if (stay.is_object())
                if (auto read = OstraSleepInfo::sleepFromDict(stay)) day->unlocatedSleeps.push_back(std::move(read));
        itineraries.push_back(std::move(day));
    }
}

// --- Start point of a loaded track ------------------------------------------------

void OstraTrip::addStartPointForTrip(const OstraTrip& trip) {
    if (auto start = startPointForTrack(trackpoints, trip)) trackpoints.insertAt(0, std::move(start));
}

std::shared_ptr<OstraWaypoint> OstraTrip::startPointForTrack(const std::vector<std::shared_ptr<OstraWaypoint>>& points,
                                                             const OstraTrip& trip) {
    auto first = std::find_if(points.begin(), points.end(),
                              [](const auto& point) { return point && geo::CoordinateIsValid(point->coordinate()); });
    return first == points.end() ? nullptr : startPointBefore(*first, trip);
}

std::shared_ptr<OstraWaypoint> OstraTrip::startPointForTrack(const OstraPointList& points, const OstraTrip& trip) {
    for (size_t i = 0; i < points.size(); ++i)
        if (points.isLocatedAt(i)) return startPointBefore(points[i], trip);
    return nullptr;
}

std::shared_ptr<OstraWaypoint> OstraTrip::startPointBefore(const std::shared_ptr<OstraWaypoint>& located,
                                                           const OstraTrip& trip) {
    if (located->isStartPoint) return nullptr;
    if (!located->isTrackpoint()) {
        located->isStartPoint = true;
        return nullptr;
    }
    auto start = std::make_shared<OstraWaypoint>();
    start->localId = OstraSyncModel::nextId(trip.localId);
    start->isStartPoint = true;
    start->setType(OstraWaypointType::Text);
    start->userInfo = trip.userInfo;
    start->note = core::format(core::localized("TRIP_START"), trip.name());
    start->setCoordinateOnly(located->coordinate());
    start->setUseMarsCoordinate(true);
    start->date = located->date;
    return start;
}

// --- The resumed trip -------------------------------------------------------------

std::shared_ptr<OstraTrip> OstraTrip::syncedTripFromJson(const Json& answer) {
    return OstraResumedTripReader::readWhole(answer);
}

void OstraTrip::mergePoints() {
    // Rows stay rows: a merged track point is the same object in both lists
    // once made, or a copy of the same row in each until then.
    auto present = [](const OstraPointList& list, size_t i) { return list.isRow(i) || list.objectAt(i); };
    if (!trackpoints.empty() && present(trackpoints, 0) && trackpoints.remoteIdAt(0) == 0)
        trackpoints.eraseAt(0);
    std::unordered_set<uint64_t> known;
    for (size_t i = 0; i < points.size(); ++i)
        if (present(points, i)) known.insert(points.remoteIdAt(i));
    points.reserve(points.size() + trackpoints.size());
    for (size_t i = 0; i < trackpoints.size(); ++i)
        if (present(trackpoints, i) && known.insert(trackpoints.remoteIdAt(i)).second) points.appendFrom(trackpoints, i);
    points.stableSortByDate();
}

void OstraTrip::setLocalFieldsToDefaultValues() {
    auto& hooks = OstraModelHooks::shared();
    auto user = hooks.currentUserInfo ? hooks.currentUserInfo() : nullptr;
    connectToSina_ = user && user->connectedTo("sina");
    connectToTencent_ = user && user->connectedTo("tencent");
    connectToQQ_ = user && user->connectedTo("qq");
}

void OstraTrip::setCoverWaypoint() {
    if (!coverUrl) return;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& point = points.objectAt(i);  // a row holds no photo
        if (point && point->hasPhoto() && point->image_m && *point->image_m == *coverUrl) {
            // From now on the cover comes from this local photo.
            point->cover = true;
            coverUrl.reset();
            return;
        }
    }
}

void OstraTrip::setHotelWaypoint() {
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& point = points.objectAt(i);  // a row links no stay
        if (!point) continue;
        auto linked = point->sleep();
        if (!linked) continue;
        for (const auto& stay : sleeps) {
            if (stay && stay->remoteId == linked->remoteId) {
                if (stay != linked) point->setSleep(stay);
                break;
            }
        }
    }
}

void OstraTrip::downloadAllImagesForCurrentTrip() {
    // The trip may be built on a global queue; its download lives on the main loop.
    std::weak_ptr<OstraTrip> weakSelf = weak_from_this();
    auto start = [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        std::vector<OstraTripPhotoQueue::Item> items;
        for (size_t i = 0; i < self->points.size(); ++i) {
            if (self->points.isRow(i)) continue;  // a row holds no image address
            const auto& point = self->points.objectAt(i);
            if (point && point->hasPhoto() && point->image_m && !point->originalImageStored())
                items.push_back({point->image_m->absoluteString(), point});
        }
        if (self->networkQueue) {
            self->networkQueue->cancelAllOperations();
            self->networkQueue.reset();
        }
        if (items.empty()) {
            if (auto& done = OstraTripHooks::shared().currentTripDidSync) done();
            return;
        }
        auto queue = std::make_shared<OstraTripPhotoQueue>(weakSelf);
        for (auto& item : items) queue->addOperation(std::move(item));
        self->networkQueue = queue;
        queue->go();
    };
    if (weakSelf.expired()) return;  // not owned by a shared_ptr: nobody could hear the outcome
    // Always on a later turn, so the caller has made the trip current before
    // any completion is reported.
    core::dispatchMain(std::move(start));
}

void OstraTrip::setProgress(float progress) {
    if (auto& report = OstraTripHooks::shared().setProgressForData) report(progress, false);
}

void OstraTrip::requestFinished(const std::shared_ptr<OstraWaypoint>& waypoint, core::Result<gfx::Image> picture) {
    if (!waypoint) return;
    if (!picture.ok()) {
        // Not a photo (or one too large to hold): the waypoint keeps its URL,
        // as for a failed request, and nothing is stored.
        requestFailed(waypoint, picture.error());
        return;
    }
    waypoint->setImage(std::move(*picture));
    if (auto& save = OstraTripHooks::shared().saveCurrentTripWaypointImage) save(waypoint);
}

void OstraTrip::requestFailed(const std::shared_ptr<OstraWaypoint>&, const core::Error&) {
    // The waypoint keeps its photo URL; the trip pages load it from there.
}

void OstraTrip::queueFinished(const std::shared_ptr<OstraTripPhotoQueue>& queue) {
    if (queue && queue->requestsCount() > 0) return;
    if (networkQueue == queue) networkQueue.reset();
    // Completion is reported after failures too: running the whole download
    // again would replace what was recorded meanwhile.
    if (auto& done = OstraTripHooks::shared().currentTripDidSync) done();
}
