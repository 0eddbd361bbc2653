#pragma once
// One trip. The same class serves two roles: the signed-in user's current
// trip (made on the device, filled by the editors, saved by the current-trip
// store and uploaded item by item by the sync service), and any trip read
// from the web API for display (lists, trip pages, notifications, offline
// copies). The flags tell the roles apart: isCreatedInServer, shouldUpload,
// dirty, completingInServer.
//
// Make trips with std::make_shared (or travelInfoFromDict / initWithCoder /
// syncedTripFromJson); the sleep pool refers back to its trip through a weak
// reference, set on first use of sleepPool().
//
// Threads: no lock of its own; the main loop. Its readers post notices (a
// user's relation) and read the device's state (Wi-Fi, the signed-in user),
// so a trip is built there too: a resumed trip a slice at a time, from an
// answer parsed off the main loop (OstraResumedTripReader). The photo
// download of a resumed trip runs its callbacks, and changes the trip, on
// the main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/OstraPointList.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLSleepPool.h"
#include "platform/core/Date.h"
#include "platform/core/Json.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/TimeZone.h"
#include "platform/core/Url.h"
#include "platform/geo/Coordinate.h"
#include "platform/graphics/Image.h"

class OstraCommentInfo;
class OstraFlyInfo;
class OstraJourneyDay;
class OstraPOI;
class OstraPlace;
class OstraSleepInfo;
class OstraTrip;
class OstraTripPhotoQueue;
class OstraUserInfo;
class RLOrderedDictionary;
class RLReview;

// A table position: section and row. kOstraNotFound (2147483647) in either
// means "not found" or, for a row, "the whole section".
inline constexpr long kOstraNotFound = 2147483647;
// Posted (object the trip) when a trip's comment count changed.
inline constexpr const char* VNOTIFICATION_TRIP_COMMENTS_COUNT_CHANGED = "VNOTIFICATION_TRIP_COMMENTS_COUNT_CHANGED";
struct OstraIndexPath {
    long section = 0;
    long row = 0;
    bool operator==(const OstraIndexPath&) const = default;
};

// One element of a trip's `days`: the day's "day" value as the JSON gave it,
// its date ("yyyy-MM-dd", device zone) and its kept waypoints in JSON order.
// Table rows of a day: row 0 is the day header, row r (r >= 1) is
// waypoints[r - 1].
struct OstraTripDay {
    Json dayIndex;
    std::optional<core::Date> date;
    std::vector<std::shared_ptr<OstraWaypoint>> waypoints;

    size_t rowCount() const { return waypoints.size() + 1; }
    // nullptr for the header row and past the end.
    std::shared_ptr<OstraWaypoint> waypointAtRow(size_t row) const {
        return row >= 1 && row <= waypoints.size() ? waypoints[row - 1] : nullptr;
    }
};

// What the trip needs of the app state and the current-trip store. The app
// state wires these slots when it is built; the defaults keep the trip usable
// alone (and in tests). Called on the main loop. Reset with the process state.
struct OstraTripHooks {
    // The app state's current trip (currentTripInfo). Default: nullptr.
    std::function<std::shared_ptr<OstraTrip>()> currentTrip;
    // The end of a resumed trip's download (the app state's
    // currentTripDidSync). Default: nothing.
    std::function<void()> currentTripDidSync;
    // Progress of the download (the app state's setProgress:forData:): the
    // photo phase calls it with forData false. Default: nothing.
    std::function<void(float progress, bool forData)> setProgressForData;
    // Writes the missing photo files of one waypoint (the store's
    // saveCurrentTripWaypointImage:). Default: writes them directly through
    // the waypoint.
    std::function<void(const std::shared_ptr<OstraWaypoint>&)> saveCurrentTripWaypointImage;

    static OstraTripHooks& shared();
    static OstraTripHooks defaults();
};

class OstraTrip : public core::Archivable,
                  public RLSleepPoolTrip,
                  public OstraWaypointTrip,
                  public std::enable_shared_from_this<OstraTrip> {
public:
    using Block = std::function<void()>;
    using PrepareBlock = std::function<void(bool mayHaveMoved)>;
    using ProgressBlock = std::function<void(float progress)>;
    using SectionedWaypoints = std::shared_ptr<RLOrderedDictionary>;

    // The most points (waypoints and track points together) a trip holds: a
    // track recorded at the recorder's 30 m filter over some 3,000 km, with
    // its photos and notes. The current-trip store, the trip pages and the
    // upload are sized for it; a resumed trip of more is not taken.
    static constexpr size_t kMaxPoints = 100'000;

    // The change setWaypoint(waypoint, data, ...) applies: the first field
    // set, in this order, is applied. "image" only travels with the waypoint.
    struct WaypointData {
        std::optional<int> privacy;
        std::optional<core::Date> date;
        std::shared_ptr<OstraPOI> location;
        std::optional<std::string> text;
        std::optional<gfx::Image> image;
    };
    // One entry of placesForSectionedWaypoints.
    struct SectionPlace {
        std::shared_ptr<OstraPOI> place;
        int dateIndex = 0;
        int count = 0;   // every moment of the section
        int photos = 0;  // those with a photo
        int texts = 0;   // those with only a text
    };

    // --- Making and reading the API's trip dictionary -------------------------
    // A new trip: localId = the current whole second, the default name,
    // duration -1, showTipAddBanner YES, empty lists, a new sleep pool.
    OstraTrip();
    // Restores from the keyed archive (see encodeWithCoder): starts from empty
    // values, not the creation defaults, and never holds points.
    explicit OstraTrip(core::KeyedUnarchiver& coder);
    // As above; nullptr (a read failure) when "id" or "localid" holds no
    // id, or the local id comes out 0 ("localid" nil, or missing without a
    // server id to fall back to).
    static std::shared_ptr<OstraTrip> initWithCoder(core::KeyedUnarchiver& coder);
    // The photo download is cancelled first: none of its callbacks reaches
    // the trip afterwards.
    ~OstraTrip() override;
    OstraTrip(const OstraTrip&) = delete;
    OstraTrip& operator=(const OstraTrip&) = delete;

    // nullptr for none (or a value that is not an object is read as an empty
    // dictionary); otherwise a new trip filled by setWithDict.
    static std::shared_ptr<OstraTrip> travelInfoFromDict(const Json* dict);
    static std::shared_ptr<OstraTrip> travelInfoFromDict(const Json& dict) { return travelInfoFromDict(&dict); }
    // Reads the API's trip dictionary (also refreshes an existing trip). Never
    // fails: missing values leave the fields as they are, or as documented.
    // The waypoints it makes (here and in the readers below) get local ids
    // of this trip ("<localId>-..."), whatever trip is current.
    void setWithDict(const Json& dict);
    // One element of the dictionary's "days" as setWithDict reads it: the
    // day's header (its "day" and "date"), then each of its "waypoints"
    // added with addDayWaypoint; a day that shows none is not kept.
    static OstraTripDay dayOf(const Json& element);
    // Reads one waypoint of a day for this trip (its local id, ids, name and
    // owner) and appends it to `day` and `points` when it shows (a photo or
    // a text; bare track points are not listed).
    void addDayWaypoint(OstraTripDay& day, const Json& item);
    // Copies name, wifiOnly, privacy, connectToSina and connectToTencent (not
    // connectToQQ).
    void setWithTrip(const OstraTrip& other);

    // The localised "TRIP_NAME_DEFAULT".
    static std::string defaultName();
    bool isDefaultName() const;
    // "旅程名称" and "Trip Name" become defaultName; any other name stays.
    void resetDefaultName();
    // "<OstraTrip %@>" with the name.
    std::string description() const;

    // --- Keyed archive (without points, days, track points, itinerary, owner) --
    // Keys: "id", "localid", "dirty", "name", "enddate", "last_modified",
    // "trivial_last_modified", "cities", "replycount", "recommentcount",
    // "wifi_sync", "privacy", "isCreatedInServer", "sina", "tencent", "qq",
    // "flies", "sleeps", "countries", "tips", "shouldupload",
    // "defaultcurrency", "latestAddedPOI", "summary", "mainLocationString",
    // "showTipAddBanner", "newtipCloseTime", "renamed" (only once renamed).
    // Missing keys: "localid" the decoded id, both modification dates now,
    // "isCreatedInServer" and "showTipAddBanner" YES, the item lists empty,
    // everything else 0 / NO / none. A restored trip reads duration 0.
    void encodeWithCoder(core::KeyedArchiver& coder) const override;

    // --- Track-point rows, itinerary, start point -----------------------------
    // `trackpoints` becomes one waypoint per nine-value row ([id, lng, lat,
    // real lng, real lat, text, photo URL, seconds, POI category]), in order,
    // synced as of their date. Rows that are not arrays are skipped.
    void setTrackpointsWithJSON(const Json& rows);
    // Appends the point of one such row to `trackpoints` (a row that is not
    // an array is skipped); `tripName` is the trip's name, shared by the rows.
    void addTrackpointRow(const Json& row, const core::SharedText& tripName);
    // One point of such a row (a row that is not an array, or is short,
    // reads its missing values as 0 or none), for a trip of these ids and
    // name. Any thread: it touches no trip.
    // The same as a compact row (see OstraTrackRow.h) for a bare track point
    // (no text, photo or category); nullopt for the others. Its point equals
    // trackpointFromRow's in every value but the fresh ids.
    static std::optional<OstraTrackRow> trackRowFromRow(const Json& row, uint64_t travelId, uint64_t tripLocalId,
                                                        const core::SharedText& tripName);
    static std::shared_ptr<OstraWaypoint> trackpointFromRow(const Json& row, uint64_t travelId, uint64_t tripLocalId,
                                                            const std::optional<std::string>& tripName);
    // `itineraries` becomes one OstraJourneyDay per day dictionary;
    // `journeyJsonString` the JSON text of `days`.
    void setItineraryWithJSON(const Json& days);
    // Marks the first located row of `trackpoints` as the start point when it
    // is a photo or text, or inserts a text start point before it when it is
    // a bare track point; nothing when it already is a start point or no row
    // is located. `trip` gives the owner and name (callers pass the trip).
    void addStartPointForTrip(const OstraTrip& trip);
    // The same over any list of track points: marks a located photo or text
    // and answers nullptr, or answers the new start point to put in front
    // (nullptr also without a located point, or when it already is a start).
    static std::shared_ptr<OstraWaypoint> startPointForTrack(const std::vector<std::shared_ptr<OstraWaypoint>>& points,
                                                             const OstraTrip& trip);
    // The same over a trip's list, making only the located point an object.
    static std::shared_ptr<OstraWaypoint> startPointForTrack(const OstraPointList& points, const OstraTrip& trip);

    // --- The resumed trip (downloaded unfinished trip) -------------------------
    // Builds the trip from the download answer ("waypoints" the trip
    // dictionary, "flights" > "items", "hotels" > "items", "trackpoints" >
    // "trackpoints"), merges the track points, sets the share switches, cover
    // and stay links, and starts the photo download (on the main loop's next
    // turn), all at once (OstraResumedTripReader reads it a slice at a time).
    // Main loop. nullptr when the answer holds no trip dictionary, or more
    // points than a trip holds (kMaxPoints).
    static std::shared_ptr<OstraTrip> syncedTripFromJson(const Json& answer);
    // Drops a first track point with remoteId 0, appends the track points whose
    // remoteId is not among the points', sorts the points by date.
    void mergePoints();
    // The share switches from the signed-in user's links ("sina", "tencent", "qq").
    void setLocalFieldsToDefaultValues();
    // The first photo point whose image_m equals coverUrl becomes the cover
    // waypoint, and coverUrl none; no match changes nothing.
    void setCoverWaypoint();
    // Points linked to a stay are linked to the trip's own stay of that remoteId.
    void setHotelWaypoint();
    // Fetches, one at a time, the photo of every point whose original file is
    // not stored; each arrives as the waypoint's image and is written at once.
    // Reports progress (forData NO) and then completion through the hooks;
    // with nothing to fetch, completion at once. A photo that cannot be
    // fetched keeps its URL and does not stop completion (so the download is
    // not repeated over what was recorded meanwhile). Starts on the next turn
    // of the main loop (so the caller can make the trip current first); a
    // second call cancels the first download.
    void downloadAllImagesForCurrentTrip();
    // Callbacks of the photo download (main loop). A photo arrives decoded
    // (off the main loop, at most the size a waypoint keeps); one that did
    // not decode is a failure and nothing is stored.
    void setProgress(float progress);
    void requestFinished(const std::shared_ptr<OstraWaypoint>& waypoint, core::Result<gfx::Image> picture);
    void requestFailed(const std::shared_ptr<OstraWaypoint>& waypoint, const core::Error& error);
    void queueFinished(const std::shared_ptr<OstraTripPhotoQueue>& queue);

    // --- Queries (derived from the content) ------------------------------------
    // The earliest of the stored start (or now), the first point, the first
    // check-in and the first departure; sorts the points and may set
    // startDateTimeZone. The stored value is not changed.
    core::Date startDate();
    // The zone the trip's dates show in (its start, its days): its start's
    // zone (startDateTimeZone), else the zone of its first point that has
    // one, else the device's.
    core::TimeZone datesTimeZone() const;
    // The same without the device's: none when the trip has no zone of its own.
    std::optional<core::TimeZone> ownDatesTimeZone() const;
    // The time a new point takes when it brings none of its own (a text
    // post): `now`, in no zone (the device's), while the trip runs; on a
    // trip that ended before `now`, the time of its latest point in that
    // point's zone (else its end, in datesTimeZone), so the point joins the
    // trip's last day rather than a day years after it.
    struct NewPointTime {
        core::Date date;
        std::optional<core::TimeZone> zone;
    };
    NewPointTime timeForNewPoint(core::Date now) const;
    std::optional<core::Date> storedStartDate() const { return startDate_; }
    void setStartDate(std::optional<core::Date> date) { startDate_ = date; }
    // Clears the stored start, then computes startDate once.
    void updateStartDate();
    // The displayed coordinate of the first located point; invalid when none.
    geo::Coordinate startCoordinate() const;
    void setStartCoordinate(geo::Coordinate coordinate) { startCoordinate_ = coordinate; }
    // None with a server cover; else the first cover point's big image, else
    // the first big image (that point becomes the cover); none without one.
    std::optional<gfx::Image> coverImage();
    // The waypoint becomes a cover waypoint; with a coverUrl, coverUrl becomes
    // the waypoint's image_m.
    void setCoverWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint);
    // This object is the app state's current trip.
    bool isCurrentTrip() const;
    // The current trip, or a trip with its travelId; with no current trip, a
    // trip whose travelId is 0.
    bool isLocal() const;
    bool hasStarted() const;   // points, flies, sleeps or tips not empty
    bool hasCreated() const;   // hasStarted, or a name other than the default
    // Ended, and a flight, stay or point is still pending (tips do not count).
    bool isFinishing();
    // What the user wrote that the server never got: pending points other
    // than track points, flights, stays and tips.
    size_t unsentItemCount();
    // The server lost the trip (it was deleted on another device): the
    // pending items become new items of a trip the server has not created
    // yet, and what the server had leaves the trip too. Name, privacy and
    // settings stay.
    void keepUnsentAsNewTrip();
    std::vector<std::shared_ptr<OstraFlyInfo>> pendingFlies();
    std::vector<std::shared_ptr<OstraSleepInfo>> pendingSleeps();
    std::vector<std::shared_ptr<OstraWaypoint>> pendingPoints();
    // The position in `points` of the first point that needSyncToServer
    // (points.size() when none). It remembers how far it found the points
    // uploaded and starts there next time, as long as the points before are
    // the same points and no write may have made an item pending again
    // (pendingChangeCount, OstraSyncDate.h); texts, which an emptied note
    // can make bare place points, and points without a last change (compared
    // by their date) are asked again each time. The sync service asks after
    // every step, and a step then costs the points it moves over, not the
    // trip. Track points kept as rows stay rows. The thread that owns the
    // trip's points, like the points themselves.
    size_t firstPendingPointIndex();
    // Whether point i needSyncToServer, read from its row while it is one.
    bool pointNeedsSync(size_t i);
    std::vector<std::shared_ptr<RLReview>> pendingTips();
    std::vector<std::shared_ptr<OstraWaypoint>> photoPoints() const;
    // Points with a photo and a non-empty image_m.
    int totalImageCount() const;
    // A point flagged needAnimation (the flag is cleared), else the located
    // photo or text point nearest to now (whole seconds; the earlier in the
    // list on a tie); nullptr when none qualifies.
    std::shared_ptr<OstraWaypoint> latestWaypoint();
    // The coordinate of the located point nearest in time to `date` (the
    // later of two equally near), never the waypoint's own; invalid when none.
    geo::Coordinate defaultLocationForWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint, core::Date date) const;
    // The first located point dated strictly less than `seconds` from `date`.
    std::shared_ptr<OstraWaypoint> locatedPointNear(core::Date date, double seconds) const;
    std::shared_ptr<OstraWaypoint> locatedPointNear(core::Date date) const override { return locatedPointNear(date, 600); }
    // Section = the position in `days` of the first day holding the waypoint,
    // row = its table row there (1 or more); nullopt when none holds it.
    std::optional<OstraIndexPath> indexPathForDateWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) const;
    // "comment_count" and "recommendations", then each element of
    // "waypoints" to the last point with its "id" as remoteId.
    void setCountWithDict(const Json& dict);
    // Name and privacy from a trip with the same travelId.
    void syncImportantDataFrom(const OstraTrip& other);
    // Drops points, days and track points (memory warning on trip lists).
    // Does nothing for the current trip, whose points the store saves.
    void onMemoryWarningClearPoints();

    // --- Fields with effects ----------------------------------------------------
    // Setters below also write the value into dictionayValue when there is one.
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name);
    // The user renamed the trip now: the name, `dirty` (the rename waits for
    // its upload) and `renamedAt`.
    void rename(const std::string& name);
    bool isRecommended() const { return isRecommended_; }
    void setIsRecommended(bool value);
    int viewCount() const { return viewCount_; }
    void setViewCount(int value);
    int recommenCount() const { return recommenCount_; }
    void setRecommenCount(int value);
    int replyCount() const { return replyCount_; }
    void setReplyCount(int value);

    // Days; -1 (creation) computes once: the calendar days from the stored
    // start to endDate; 0 while there is no endDate (then not kept, so a trip
    // that ends gets its real duration).
    int duration();
    void setDuration(int days) { duration_ = days; }
    // The length in days a page or a share shows: duration, a day at least
    // (a running trip, a trip of one calendar day and a trip without dates
    // have lasted one).
    int daysShown();
    // NO whenever travelId is 0.
    bool isCreatedInServer() const { return travelId != 0 && isCreatedInServer_; }
    bool storedIsCreatedInServer() const { return isCreatedInServer_; }
    void setIsCreatedInServer(bool value) { isCreatedInServer_ = value; }
    // None while showTipAddBanner is NO.
    std::shared_ptr<OstraPOI> latestAddedPOI() const;
    void setLatestAddedPOI(std::shared_ptr<OstraPOI> poi) { latestAddedPOI_ = std::move(poi); }
    bool connectToSina() const override { return connectToSina_; }
    void setConnectToSina(bool value) { connectToSina_ = value; }
    bool connectToTencent() const override { return connectToTencent_; }
    void setConnectToTencent(bool value) { connectToTencent_ = value; }
    bool connectToQQ() const { return connectToQQ_; }
    void setConnectToQQ(bool value) { connectToQQ_ = value; }
    // The trip's pool; its trip is this trip.
    std::shared_ptr<RLSleepPool> sleepPool();

    // RLSleepPoolTrip and OstraWaypointTrip.
    std::vector<std::shared_ptr<OstraSleepInfo>>& sleepsOfTrip() override { return sleeps; }
    std::vector<std::shared_ptr<OstraWaypoint>>& pointsOfTrip() override { return points; }
    void setDefaultCurrencyOfTrip(const std::optional<std::string>& currency) override { defaultCurrency = currency; }
    std::optional<core::Date> startDateOfTrip() override { return startDate(); }
    std::optional<core::Date> endDateOfTrip() override { return endDate; }
    std::vector<std::shared_ptr<OstraWaypoint>> waypointPoints() const override { return points; }
    const OstraPointList* waypointPointList() const override { return &points; }
    std::vector<std::shared_ptr<OstraSleepInfo>> waypointSleeps() const override { return sleeps; }

    // --- Plain fields -----------------------------------------------------------
    uint64_t travelId = 0;
    uint64_t localId = 0;
    std::shared_ptr<OstraUserInfo> userInfo;

    std::optional<std::string> summary;
    std::optional<std::string> mainLocationString;
    std::optional<std::string> countryCode, province, city;
    std::optional<std::string> defaultCurrency;

    std::optional<core::TimeZone> startDateTimeZone;
    std::optional<core::Date> endDate;
    std::optional<core::Date> lastUpdated;
    std::optional<core::Date> trivialLastUpdated;
    // When the user last renamed the trip on this device (archived as
    // "renamed"; none before a rename): the rename's upload sends it, so a
    // rename made earlier on another device does not replace it.
    std::optional<core::Date> renamedAt;

    int mileage = 0;  // whole kilometres, the answer's rounded half up
    int waypointsCount = 0;
    int flightsCount = 0, hotelsCount = 0, attractionsCount = 0, resturantsCount = 0, shopCount = 0;
    int likeTripCount = 0, viewTripCount = 0, commentTripCount = 0;
    int newtipCloseTime = 0;

    bool dirty = false;
    bool changedInServer = false;
    bool wifiOnly = false;
    bool completingInServer = false;
    bool shouldUpload = false;
    bool isHotTrip = false, isFeaturedTrip = false;
    bool showTipAddBanner = true;
    int privacy = 0;

    // Track points read from answers and archives are kept as compact rows
    // until someone asks for the point itself (see OstraPointList.h).
    OstraPointList points;
    std::vector<OstraTripDay> days;
    OstraPointList trackpoints;
    std::vector<std::shared_ptr<RLReview>> tips;
    std::vector<std::shared_ptr<OstraFlyInfo>> flies;
    std::vector<std::shared_ptr<OstraSleepInfo>> sleeps;
    Json flights = Json::array(), hotels = Json::array();  // kept empty
    Json attractions, resturants;                          // never filled
    std::vector<std::shared_ptr<OstraJourneyDay>> itineraries;
    std::vector<std::shared_ptr<OstraPlace>> countries;
    std::vector<std::string> cities;
    std::optional<core::Url> coverUrl;
    std::optional<std::string> pointsJsonString, journeyJsonString;
    std::optional<Json> dictionayValue;
    std::shared_ptr<OstraTripPhotoQueue> networkQueue;

    // --- Requests of the newer client (defined in OstraTrip+Remote.cpp) -----
    // Success blocks run on the main loop; a two-step GET (cached page, then
    // fresh) can run its success block twice, each time with a result built
    // anew from the arguments. Failure gets the client's (message, error).
    using FailureBlock = OstraWaypoint::FailureBlock;
    using TripsBlock = std::function<void(std::vector<std::shared_ptr<OstraTrip>> trips)>;
    using TripBlock = std::function<void(std::shared_ptr<OstraTrip> trip)>;
    using CommentBlock = std::function<void(std::shared_ptr<OstraCommentInfo> comment)>;
    // GET "trips/hot/" (two-step) with "start" = shown.size(), "count" 19 for
    // the first page and 18 after it, "is_ipad": `shown` followed by the
    // answer's "trips".
    static void loadTrips(const std::vector<std::shared_ptr<OstraTrip>>& shown, TripsBlock success,
                          FailureBlock failure);
    // GET "trips/<id>/waypoints/" (two-step): the trip, set from the answer.
    static void loadTripWaypoints(const std::shared_ptr<OstraTrip>& trip, TripBlock success, FailureBlock failure);
    // GET "trips/<id>/trackpoints/" (two-step): the trip with its track points
    // and its start point.
    static void loadTripTrackpoints(const std::shared_ptr<OstraTrip>& trip, TripBlock success, FailureBlock failure);
    // Likes or unlikes at once (success runs before the request), then POSTs
    // "recommendations/add/" or ".../delete/" with type 0; a failure puts the
    // old state and count back. A tap while that trip's like is under way is
    // ignored; the count never goes below 0.
    static void like(const std::shared_ptr<OstraTrip>& trip, TripBlock success, FailureBlock failure);
    // POST "comments/add/" ("to" only with a replied user): the comment gets
    // the answer's "id", the trip one more reply and
    // VNOTIFICATION_TRIP_COMMENTS_COUNT_CHANGED is posted (object the trip).
    static void postComment(const std::shared_ptr<OstraTrip>& trip, const std::shared_ptr<OstraCommentInfo>& comment,
                            const std::shared_ptr<OstraUserInfo>& replyTo, CommentBlock success, FailureBlock failure);
    // One reply less and the notification at once, then POST
    // "comments/delete/"; a failure puts the reply back and posts again.
    static void deleteComment(const std::shared_ptr<OstraTrip>& trip, const std::shared_ptr<OstraCommentInfo>& comment,
                              CommentBlock success, FailureBlock failure);

    // --- Class operations of the trip editors (defined in OstraTrip+Editing.cpp)
    // Set the privacy (or name) at once, run success, and send it when the
    // trip is on the server; a failed request restores the old value and runs
    // failure.
    static void updateTrip(const std::shared_ptr<OstraTrip>& trip, int privacy, Block success, Block failure);
    static void updateTrip(const std::shared_ptr<OstraTrip>& trip, const std::string& name, Block success,
                           Block failure);
    static void endTrip(const std::shared_ptr<OstraTrip>& trip, Block success, Block failure);
    // The parts of the waypoint `data` would change (the first field given,
    // as setWaypoint applies it): none when it holds what the waypoint
    // holds. A date in the same minute is the same date (pickers show
    // minutes); a place is the same with the same point of interest and
    // coordinate; an image always changes the photo.
    static OstraWaypointFields waypointDataChanges(OstraWaypoint& waypoint, const WaypointData& data);
    // Applies one change (data may be null) and uploads the waypoint. A
    // change of nothing (waypointDataChanges empty) sends nothing: prepare
    // and success run, on the next turn of the loop.
    static void setWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint, const WaypointData* data,
                            const std::shared_ptr<OstraTrip>& trip, PrepareBlock prepare, ProgressBlock progress,
                            Block success, Block failure);
    // Deletes the waypoint on the server when it is there (else success 0.25 s later).
    static void removeWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint, const std::shared_ptr<OstraTrip>& trip,
                               Block success, Block failure);
    static bool isCurrentTrip(const std::shared_ptr<OstraTrip>& trip);
    static std::shared_ptr<OstraTrip> createWithName(const std::string& name, int privacy);
    // nullopt name counts as empty. On an invalid name the localised error
    // text goes into *errorMessage (when given).
    static bool isTripNameValid(const std::optional<std::string>& name, std::string* errorMessage);
    static SectionedWaypoints waypointsGroupedByDatePlaceAndOrderedByTime(const std::shared_ptr<OstraTrip>& trip);
    static void removeWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint,
                               const std::optional<OstraIndexPath>& indexPath, const SectionedWaypoints& sections);
    static std::shared_ptr<OstraWaypoint> waypointForIndexPath(const OstraIndexPath& indexPath,
                                                               const SectionedWaypoints& sections);
    static std::optional<OstraIndexPath> indexPathForWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint,
                                                              const SectionedWaypoints& sections);
    static std::vector<SectionPlace> placesForSectionedWaypoints(const SectionedWaypoints& sections);
    static OstraIndexPath indexPathForPlace(const SectionPlace& place, const SectionedWaypoints& sections);
    static std::shared_ptr<OstraWaypoint> addWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint,
                                                      const SectionedWaypoints& sections);
    static void setWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint, const std::shared_ptr<OstraPOI>& place,
                            const SectionedWaypoints& sections);
    static void tripAddWaypoint(const std::shared_ptr<OstraTrip>& trip, const std::shared_ptr<OstraWaypoint>& waypoint);
    static void tripRemoveWaypoint(const std::shared_ptr<OstraTrip>& trip,
                                   const std::shared_ptr<OstraWaypoint>& waypoint);
    // --- end of the block defined in OstraTrip+Editing.cpp

private:
    struct FromArchive {};
    // startPointForTrack once the first located point is found.
    static std::shared_ptr<OstraWaypoint> startPointBefore(const std::shared_ptr<OstraWaypoint>& located,
                                                           const OstraTrip& trip);
    explicit OstraTrip(FromArchive);
    void writeJson(const char* key, Json value);

    std::optional<std::string> name_;
    bool isRecommended_ = false;
    int viewCount_ = 0, recommenCount_ = 0, replyCount_ = 0;
    int duration_ = -1;
    bool isCreatedInServer_ = false;
    std::shared_ptr<OstraPOI> latestAddedPOI_;
    bool connectToSina_ = false, connectToTencent_ = false, connectToQQ_ = false;
    std::optional<core::Date> startDate_;
    geo::Coordinate startCoordinate_ = kOstraInvalidCoordinate;
    std::shared_ptr<RLSleepPool> sleepPool_;
    // What firstPendingPointIndex found uploaded, and the count of pending
    // changes it was found at.
    struct UploadedPoints {
        uint64_t changes = 0;
        std::vector<uint64_t> points;  // their OstraPointList::keyAt
        std::vector<size_t> askedAgain;  // positions among them whose pending state uncounted writes may change
    };
    UploadedPoints uploadedPoints_;
};
