#pragma once
// One recorded item of a trip: a photo (type 1), a text (2) or a GPS track
// point (3), with its time, time zone, place and two coordinates (the China
// offset one maps show, and the global one). It is read from API answers,
// made by the editors and from library photos, kept in the current trip's
// keyed archive, and uploaded as a sync item.
//
// A photo waypoint of the current trip owns three JPEG files in
// Documents/images: <localId>_originalImg.jpeg (at most 1600 px on the
// longer side), _bigImg.jpeg (580 px wide) and _smallImg.jpeg (250 px wide).
//
// Threads: JSON reading, editing and the getters run on the main loop; the
// store saves the photo files (saveThumbails, sliceImage, saveOriginalImage)
// on a global queue. The in-memory photos are guarded by a lock (one of a
// fixed set, chosen by the waypoint's address), so the main loop may replace
// a photo while a save runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/model/OstraLocalIdText.h"
#include "app/model/OstraSyncModel.h"
#include "platform/core/Error.h"
#include "platform/core/FileStamp.h"
#include "platform/core/HeapOptional.h"
#include "platform/core/HeapVector.h"
#include "platform/core/Json.h"
#include "platform/core/SharedText.h"
#include "platform/core/TimeZone.h"
#include "platform/core/Url.h"
#include "platform/geo/Coordinate.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// The kind of a waypoint, with the numbers archives and answers use. A
// stored value may be any number: NotSet and unknown ones are read through
// OstraWaypoint::type(), which derives the kind then.
enum class OstraWaypointType : int32_t {
    NotSet = 0,
    Photo = 1,
    Text = 2,
    Trackpoint = 3,
};

// What an edit of a waypoint changed, as its upload sends it (the fields of
// the post each part stands for in parentheses).
enum class OstraWaypointField : uint32_t {
    Text = 1u << 1,     // "text"
    Place = 1u << 2,    // "lon", "lat", "country", "province", "city", "poi_id", "poi_verified"
    Time = 1u << 3,     // "time", "timezone"
    Privacy = 1u << 4,  // "privacy"
    Photo = 1u << 5,    // the photo or its key, "exif", "del_photo"
    Cover = 1u << 6,    // "cover"
    Share = 1u << 7,    // "sync"
};

// A set of those parts; empty: nothing known (an edit made before the set
// was kept sends every field).
class OstraWaypointFields {
public:
    constexpr OstraWaypointFields() = default;
    constexpr OstraWaypointFields(OstraWaypointField field) : bits_(static_cast<uint32_t>(field)) {}
    static constexpr OstraWaypointFields fromBits(uint32_t bits) { return OstraWaypointFields(bits & kAll); }
    constexpr uint32_t bits() const { return bits_; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr bool has(OstraWaypointField field) const { return (bits_ & static_cast<uint32_t>(field)) != 0; }
    constexpr OstraWaypointFields operator|(OstraWaypointFields other) const {
        return OstraWaypointFields(bits_ | other.bits_);
    }
    constexpr OstraWaypointFields& operator|=(OstraWaypointFields other) {
        bits_ |= other.bits_;
        return *this;
    }
    constexpr bool operator==(const OstraWaypointFields&) const = default;
    static constexpr uint32_t kAll = 0xFEu;

private:
    constexpr explicit OstraWaypointFields(uint32_t bits) : bits_(bits) {}
    uint32_t bits_ = 0;
};
constexpr OstraWaypointFields operator|(OstraWaypointField a, OstraWaypointField b) {
    return OstraWaypointFields(a) | OstraWaypointFields(b);
}

class OstraCommentInfo;
class OstraMapAnnotationBase;
class OstraPOI;
class OstraPlace;
class OstraPointList;
class OstraSleepInfo;
class OstraUserInfo;
class OstraWaypoint;

namespace media {
class Asset;
}

// The app's invalid coordinate: both values 2147483647.
inline constexpr geo::Coordinate kOstraInvalidCoordinate{2147483647.0, 2147483647.0};

// What a waypoint needs of a trip; the trip model implements it.
class OstraWaypointTrip {
public:
    virtual ~OstraWaypointTrip() = default;
    // The share switches new waypoints copy.
    virtual bool connectToSina() const = 0;
    virtual bool connectToTencent() const = 0;
    // The trip's points, in date order.
    virtual std::vector<std::shared_ptr<OstraWaypoint>> waypointPoints() const = 0;
    // The same as the list the trip keeps, when it keeps one: read through
    // it, track points kept as rows stay rows. nullptr: read waypointPoints.
    virtual const OstraPointList* waypointPointList() const { return nullptr; }
    // The trip's hotel stays.
    virtual std::vector<std::shared_ptr<OstraSleepInfo>> waypointSleeps() const { return {}; }
    // The first point with a valid coordinate whose date lies less than 600
    // seconds from `date`; nullptr when none.
    virtual std::shared_ptr<OstraWaypoint> locatedPointNear(core::Date date) const;
};

class OstraWaypoint : public OstraSyncModel {
public:
    // Content modes of imageSizeThatFits.
    enum ContentMode { ScaleAspectFit = 1, ScaleAspectFill = 2 };
    // Width a photo is shown at; imageSize keeps it and scales the height.
    static constexpr float kImageDisplayWidth = 290;
    // The longer side, in pixels, of the photo setImage keeps: a larger one
    // is scaled down to it, so pictures can be decoded at this size.
    static constexpr int kKeptPhotoPixelSize = 1600;

    // A new waypoint: dated now, a fresh localId (OstraSyncModel::nextId),
    // display size 290 x 218, invalid coordinates, the offset coordinate in
    // use, an empty author.
    OstraWaypoint();
    // A new waypoint of the trip with this local id (its localId made from
    // that id, not the current trip's), with an empty author or with none:
    // track points read from a trip's rows, like restored points, have none.
    enum class Author { Empty, None };
    OstraWaypoint(uint64_t tripLocalId, Author author);
    // Restores from an archive, starting from empty values (see
    // encodeWithCoder for the fallbacks of older archives).
    explicit OstraWaypoint(core::KeyedUnarchiver& coder);
    static std::shared_ptr<OstraWaypoint> initWithCoder(core::KeyedUnarchiver& coder);
    // The point a compact row stands for: every value as trackRow() took it.
    explicit OstraWaypoint(const OstraTrackRow& row);
    // The point as a compact row, when it holds nothing a row leaves out
    // (see OstraTrackRow.h); nullopt otherwise. OstraWaypoint(row) then makes
    // a point equal to this one in every value.
    std::optional<OstraTrackRow> trackRow() const;
    // What OstraWaypoint(tripLocalId, Author::None).trackRow() gives (fresh
    // ids each time), made without the object: for readers of many points.
    static OstraTrackRow newTrackRow(uint64_t tripLocalId);
    // What type() answers for the point a row stands for (a row holds no
    // photo address and no text).
    static OstraWaypointType type(const OstraTrackRow& row) {
        return row.type == OstraWaypointType::NotSet ? OstraWaypointType::Trackpoint : row.type;
    }

    // One flat record under "record" (layout 2): 2, the booleans as bits
    // ("isactive", "isrecommended", "syncSNS", "syncTencent", "cover",
    // "imageUpdate", "exifdate", "isStartPoint", "isEndPoint"), the bits of
    // the values present, then those values in this order: "date",
    // "localTrackId", "lastmodified", "syncdate", "itemid", "localstamp",
    // "localid", "dirtymode", "type", "note", "privacy", "travelid",
    // "latitude", "longitude", "reallatitude", "reallongitude", "city",
    // "province", "country", "countryName", "linkedSleepId_uint64",
    // "cameraName", "image_m", "image_s", "timezone". Empty and default
    // values, a last change equal to the date, a sync date equal to the last
    // change, a global coordinate equal to the offset one and a country name
    // equal to its code are bits only (see the .cpp). Then the keys
    // "imagesize.width/height" (photos only), "poi" (a stored one only) and
    // "photoMetadata" (when there is some). A record of a later layout fails
    // to restore rather than being guessed at.
    // Older archives restore as they always did. Layout 1 holds every value
    // above (booleans too) in the order of the key-per-value form below,
    // with "version" (the app's, never read) after "type". Archives from
    // before records hold each value under its own key: size 320 x 320 when
    // absent; "status" 2 restores the sync date (100 s before the last
    // change when bit 0 of "dirtymode" is set), any other "status" none;
    // "linkedSleepIdentifier" when the 64-bit key is absent; "exifdate" YES;
    // zone the system zone.
    void encodeWithCoder(core::KeyedArchiver& coder) const override;

    // --- Making ---------------------------------------------------------------
    // A new waypoint with the current trip's share switches.
    static std::shared_ptr<OstraWaypoint> prepareNewWaypoint();
    // A text waypoint of `trip` (type 2, no EXIF date).
    static std::shared_ptr<OstraWaypoint> waypointWithTrip(const OstraWaypointTrip* trip);
    // A photo waypoint of a library photo: capture date, zone and coordinate
    // from the photo (or the trip's points around it), the place the
    // photo-to-place binding attached, camera, metadata and the photo itself.
    static std::shared_ptr<OstraWaypoint> waypointFromAsset(const std::shared_ptr<media::Asset>& asset,
                                                            const OstraWaypointTrip* trip);
    // A new waypoint filled from an API answer.
    static std::shared_ptr<OstraWaypoint> waypointFromDict(const Json& dict);
    // GET trips/<"tripid">/waypoints/<"waypointid">/ through the newer client,
    // fresh (never from its cache), with the two values of `ids` (numbers or
    // decimal texts). `success` gets waypointFromDict of the answer, `failure`
    // the client's (message, error); both run later on the main loop. Ids
    // that are not positive decimal numbers send nothing: `failure` runs on
    // the next turn, with an error and no message.
    using WaypointBlock = std::function<void(std::shared_ptr<OstraWaypoint> waypoint)>;
    using FailureBlock =
        std::function<void(const std::optional<std::string>& message, const std::optional<core::Error>& error)>;
    static void waypoint(const Json& ids, WaypointBlock success, FailureBlock failure);
    // Likes or unlikes at once (success runs before the request), then POSTs
    // "recommendations/add/" or ".../delete/" with "id" = remoteId, type 1; a
    // failure puts the old state and count back. A tap while that waypoint's
    // like is under way is ignored; the count never goes below 0.
    static void likeWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint, WaypointBlock success,
                             FailureBlock failure);
    // GET "trips/<trip>/waypoints/<id>/replies/?<query>&recommenders_count=14"
    // (two-step), a page of the replies (`RLCommentPages::query`; the
    // service sends at most RLCommentPages::kRepliesPageSize): sets
    // isRecommended, replyCount and likeCount from the answer and hands on
    // its comments, "comment_count" when it has it, and the users who like it.
    struct Replies {
        std::vector<std::shared_ptr<OstraCommentInfo>> comments;
        std::optional<int> count;
        std::vector<std::shared_ptr<OstraUserInfo>> userlist;
    };
    static void loadWaypointComments(const std::shared_ptr<OstraWaypoint>& waypoint, const std::string& query,
                                     std::function<void(Replies replies)> success, FailureBlock failure);
    // POST "comments/add/" with type 1, the send time and "to" only for a
    // replied user id other than 0: a new comment by the signed-in user.
    static void postComment(const std::string& text, uint64_t replyUserId,
                            const std::shared_ptr<OstraWaypoint>& waypoint,
                            std::function<void(std::shared_ptr<OstraCommentInfo> comment)> success,
                            FailureBlock failure);
    // POST "comments/delete/"; changes no count.
    static void deleteComment(const std::shared_ptr<OstraCommentInfo>& comment,
                              std::function<void(std::shared_ptr<OstraCommentInfo> comment)> success,
                              FailureBlock failure);
    // Fills the waypoint from an API answer, in a fixed order (later steps read what earlier ones set); it
    // then counts as uploaded (sync date = last change = now). "cover" (true: the trip's cover photo)
    // sets `cover`, false when absent. Never fails.
    void setWithData(const Json& dict);
    // "comments", "recommendations" and "shared" only.
    void setCountWithDict(const Json& dict);

    // --- Kind and sync --------------------------------------------------------
    // The stored type, else Photo with a photo URL, Text with a note, else
    // Trackpoint. A stored number of no known kind is returned as it is.
    OstraWaypointType type() const;
    // A change of kind may make a point pending (a bare place point without
    // a server id always is): it counts as a pending change.
    void setType(OstraWaypointType type) {
        if (type != type_) countPendingChange();
        type_ = type;
    }
    bool hasPhoto() const { return type() == OstraWaypointType::Photo; }
    bool hasText() const { return note && !note->empty(); }
    bool isTrackpoint() const { return type() == OstraWaypointType::Trackpoint; }
    // A bare place point: no photo, no text, not a track point.
    bool isWaypoint() const { return !hasPhoto() && !hasText() && !isTrackpoint(); }
    // A bare place point without a server id always needs the upload.
    bool needSyncToServer() override;
    // The same of the point a row stands for, read from the row; nullopt
    // when asking the point would change it (it fills in a missing last
    // change from its date): only its object can answer then.
    static std::optional<bool> needSyncToServer(const OstraTrackRow& row);
    // An edit by the user: `fields` changed now. They join the parts not yet
    // uploaded and the last change becomes now; no fields: nothing happens,
    // so an edit that changes nothing sends nothing.
    void markEdited(OstraWaypointFields fields);
    // Two times the editors show alike: the same minute (their pickers show
    // minutes), or both none.
    static bool sameShownTime(const std::optional<core::Date>& a, const std::optional<core::Date>& b);
    // The parts changed since the server last took the waypoint (kept in
    // dirtyMode's bits above bit 0, so archives keep them); empty when not
    // known.
    OstraWaypointFields editedFields() const { return OstraWaypointFields::fromBits(dirtyMode); }
    // The server has the waypoint as it is: no part waits.
    void clearEditedFields() { dirtyMode &= ~OstraWaypointFields::kAll; }
    // Takes the copy the server keeps (an answer's waypoint dictionary) in
    // place of this device's edit: text, privacy, time and zone, place and
    // cover; the waypoint is then uploaded as of the copy's "last_modified".
    void takeStoredCopy(const Json& dict);
    // Whether a write that is not counted as a pending change (an emptied
    // note, a cleared server id) could make this point need the upload: a
    // text or a point of unknown kind may become a bare place point.
    bool mayBecomeBarePoint() const { return mayBecomeBarePoint(type_); }
    static bool mayBecomeBarePoint(OstraWaypointType type) {
        return type != OstraWaypointType::NotSet && type != OstraWaypointType::Photo &&
               type != OstraWaypointType::Trackpoint;
    }
    // Phone: equal local ids unless exactly one was uploaded, or equal
    // remote ids when both were. Tablet: equal non-zero remote ids first.
    bool isEqual(const OstraWaypoint* other) const;
    bool isEqual(const std::shared_ptr<const OstraWaypoint>& other) const { return isEqual(other.get()); }
    // The same of the point a row stands for (never the same object).
    static bool isEqual(const OstraTrackRow& row, const OstraWaypoint& other);

    // --- Place and location --------------------------------------------------
    const geo::Coordinate& coordinate() const { return coordinate_; }
    const geo::Coordinate& realCoordinate() const { return realCoordinate_; }
    // Stores the offset coordinate and derives the global one (before
    // system 6 by conversion, else the same value); invalid stays invalid.
    void setCoordinate(geo::Coordinate coordinate);
    void setCoordinateOnly(geo::Coordinate coordinate) { coordinate_ = coordinate; }
    void setRealCoordinate(geo::Coordinate coordinate) { realCoordinate_ = coordinate; }
    bool useMarsCoordinate() const { return useMarsCoordinate_; }
    // YES on system 6.0 and later whatever is given (decided once).
    void setUseMarsCoordinate(bool use);
    // The coordinate maps use; may derive and store realCoordinate first.
    geo::Coordinate properCoordinate();
    // placeInfo from ids: a city, else a province (each under its country),
    // else the country alone; nothing without any.
    void setCityId(uint64_t cityId, const Json* countryId, uint64_t provinceId);
    // The place setCityId made; null until then.
    std::shared_ptr<OstraPlace> placeInfo() const;

    // Only points read from the server hold these (with the rare fields
    // below): the 640 px and 1600 px photo URLs, and the answer's
    // dictionary they were read from (its counts kept up to date).
    const core::HeapOptional<core::Url>& image_w320() const;
    void setImage_w320(core::HeapOptional<core::Url> url);
    const core::HeapOptional<core::Url>& image_pad() const;
    void setImage_pad(core::HeapOptional<core::Url> url);
    const core::HeapOptional<Json>& jsonDict() const;
    // "北京" and the other municipalities alone; "province, city" in China;
    // else "country, province, city"; empty parts skipped; none when empty.
    std::optional<std::string> formattedAddress() const;
    // The point of interest's name, else formattedAddress.
    std::optional<std::string> locationString();
    // The point of interest's name, else the last part of formattedAddress.
    std::optional<std::string> shortLocationString();
    // The stored point of interest, else the linked stay's hotel; with
    // neither, linkedSleepIdentifier is reset to 0.
    std::shared_ptr<OstraPOI> poi();
    void setPoi(std::shared_ptr<OstraPOI> poi) { setRare(&Rare::poi, std::move(poi)); }
    // The stored stay, else the current trip's stay of linkedSleepIdentifier
    // when this waypoint is one of the current trip's points.
    std::shared_ptr<OstraSleepInfo> sleep() const;
    // Also sets linkedSleepIdentifier to the stay's local track id.
    void setSleep(std::shared_ptr<OstraSleepInfo> sleep);

    // --- Map -----------------------------------------------------------------
    // None for a track point; else the pin maps show the waypoint with, made
    // on first use and answered again while anyone keeps it (the waypoint
    // does not own it; see OstraMapAnnotationBase).
    std::shared_ptr<OstraMapAnnotationBase> annotation();

    // --- Navigation from the place (OstraWaypoint+Navigation.cpp) ----------------
    // A verified point of interest: its page ("RLDestinationPOIViewController",
    // key "poi") pushed on the visible screen's stack; else a valid
    // coordinate: the one-location map ("OstraLocationViewController", keys
    // "coordinate" and "locationAsTitle" the formatted address); else nothing.
    // Screens are made by class name; one not registered is logged.
    void toDestination();
    // With both a verified point of interest and a valid coordinate, a sheet
    // over the visible screen (CANCEL, GO_VENUE_PAGE, GO_POSITION) chooses
    // between the two (and the event "旅程预览页点击" / "足迹下POI" is
    // reported); otherwise toDestination.
    void showLocation();

    // --- Time -----------------------------------------------------------------
    // "MM.dd HH:mm" from the server's local-time text, else of `date` in the
    // system zone.
    std::string localTime() const;
    std::string localTimeWithYear() const;
    const std::optional<std::string>& storedLocalTime() const;
    void setLocalTime(std::optional<std::string> text);
    // The zone of the point of interest's coordinate; nothing without a
    // point of interest.
    void updateTimeZone();
    // Keeps the wall-clock reading: moves `date` by the two zones' offsets
    // at the waypoint's own date (daylight saving included).
    void timeZoneDidChangeTo(const core::TimeZone& zone);
    // "%f,%@,%@": seconds since 1970, the date and the zone's name.
    std::string description() const;

    // --- Photo -----------------------------------------------------------------
    // The photo in memory, else read from its file each time (not kept).
    std::optional<gfx::Image> image() const;
    // What tells the photo image() answers now from one set or stored
    // later: the generation of the photo in memory, else its file's stamp.
    // Two equal versions read the same photo.
    struct PhotoVersion {
        uint64_t generation = 0;
        std::optional<core::FileStamp> file;
        bool operator==(const PhotoVersion&) const = default;
    };
    PhotoVersion photoVersion() const;
    // Scales the photo to at most 1600 px and sets the display size;
    // nullopt clears the photo and keeps the size.
    void setImage(std::optional<gfx::Image> image);
    // The thumbnail in memory, else read from its file once and kept, else image().
    std::optional<gfx::Image> smallImage();
    // The display image in memory, else read from its file each time, else image().
    std::optional<gfx::Image> bigImage() const;
    // The stored value for a photo; YES for any other waypoint.
    bool includesEXIFDate() const;
    void setIncludesEXIFDate(bool value) { includesEXIFDate_ = value; }
    // The stored name, else the metadata's "{TIFF}" "Model" (then stored).
    std::optional<std::string> cameraName();
    void setCameraName(std::optional<std::string> name) { setRare(&Rare::cameraName, std::move(name)); }
    // The display size scaled to fit (1) or fill (2) `size`, floored; the
    // size itself without a photo. Other modes are a programming error:
    // std::invalid_argument "Unsupported content mode: %d".
    gfx::Size imageSizeThatFits(gfx::Size size, int contentMode) const;

    bool originalImageStored() const;
    bool bigImageStored() const;
    bool smallImageStored() const;
    // The photo or its thumbnails are held in memory (any thread).
    bool photoInMemory() const;
    // Writes the full photo (JPEG quality 1, atomically), then drops it from
    // memory. Nothing without a photo in memory or when the write fails.
    void saveOriginalImage();
    // Makes the thumbnails, writes both, then drops them from memory.
    void saveThumbails();
    // Thumbnails of the photo (in memory, else its file): 250 px wide (high
    // quality) and 580 px wide (low quality); sets the display size.
    void sliceImage();
    // After the photo was replaced: drops the thumbnails from memory and
    // replaces the three files. With the new photo in memory its files are
    // written first, over the old ones, so a crash leaves either the old or
    // the new files whole; without one the old files are removed.
    void removeExpiredImages();
    // Memory warning: drops the photos from memory when the full photo is on disk.
    void clearImageNow();
    // Documents/images (made when missing) and the three file paths.
    static core::fs::path imageFolder();
    core::fs::path originalImagePath() const;
    core::fs::path bigImagePath() const;
    core::fs::path smallImagePath() const;

    // Image utilities: the part of `image` inside `rect`, and `image` scaled
    // to cover `size` keeping its aspect, centred and upright.
    static gfx::Image getSubImageFrom(const gfx::Image& image, const gfx::PixelRect& rect);
    static gfx::Image imageWithImage(const gfx::Image& image, gfx::Size scaledToSizeWithSameAspectRatio);

    // --- Counts (mirrored into jsonDict when there is one) ---------------------
    void setIsRecommended(bool value);
    void setLikeCount(int value);
    void setReplyCount(int value);
    void setSharedCount(int value);
    bool isRecommended() const { return isRecommended_; }
    int likeCount() const { return rare_ ? rare_->likeCount : 0; }
    int replyCount() const { return rare_ ? rare_->replyCount : 0; }
    int sharedCount() const { return rare_ ? rare_->sharedCount : 0; }

    // --- Wiring (the app state and the newer HTTP client) ---------------------
    // The current trip, for prepareNewWaypoint and the stay lookup. Default
    // none. Reset with the process state.
    static void setCurrentTripProvider(std::function<std::shared_ptr<OstraWaypointTrip>()> provider);
    // Whether the network is reachable through Wi-Fi (the 1600 px photo URL
    // is read only then). Default: a forced reachability status of Wi-Fi.
    static void setWiFiProvider(std::function<bool()> provider);

    // --- Fields ----------------------------------------------------------------
    // In an object made by the ten thousand, ordered to leave no padding: six
    // flags first, in the room after the base's own two; the other small
    // fields last, with the private ones after them filling the same 8 bytes.
    bool cover = false;
    bool syncSina = false;
    bool syncTencent = false;
    bool needAnimation = false;
    bool isStartPoint = false;
    bool isEndPoint = false;
    uint64_t travelId = 0;
    // The text fields share one buffer between equal values (SharedText):
    // the trip's name, and the place names that repeat from point to point.
    core::SharedText travelName;
    // Held compactly: the ids the app makes share their head (see OstraLocalIdText).
    OstraLocalIdText localId;
    std::shared_ptr<OstraUserInfo> userInfo;
    core::SharedText note = std::string();
    // The fields most points never set are kept on the heap: a trip holds
    // tens of thousands of points (a URL inline is some 300 bytes).
    core::HeapOptional<core::Url> image_s, image_m;
    core::SharedText countryCode = std::string(), countryName = std::string(), province = std::string(),
                     city = std::string();
    gfx::Size imageSize{kImageDisplayWidth, 218};
    uint64_t linkedSleepIdentifier = 0;
    core::HeapOptional<Json> photoMetadata;
    core::HeapVector<std::shared_ptr<OstraCommentInfo>> comments;
    uint32_t dirtyMode = 0;
    float uploadProgress = 0;
    int privacy = 0;
    core::CompactOptionalTimeZone timezone;  // 4 bytes
    bool imageUpdate = false;

protected:
    // The current-trip store compares the archived fields to re-archive only
    // changed points: a field added to encodeWithCoder goes there too.
    friend class OstraLocalCache;
    std::shared_ptr<OstraSyncModel> newInstance() const override;

private:
    void writeCount(const char* key, const Json& value);
    // The two archive forms (see encodeWithCoder).
    void readRecord(core::KeyedUnarchiver::RecordReader& record);
    void readRecordLayout2(core::KeyedUnarchiver::RecordReader& record);
    void readKeys(core::KeyedUnarchiver& coder);
    // Calls f(flag, member) for each flag of a compact row and the field it stands for.
    template <typename F>
    static void forEachRowFlag(F&& f);
    // The file writes of the two saves; true when the files were written.
    bool writeThumbnails();
    bool writeOriginal();
    static bool systemHasOffsetMaps();

    bool useMarsCoordinate_ = true;
    bool includesEXIFDate_ = true;
    bool isRecommended_ = false;
    OstraWaypointType type_ = OstraWaypointType::NotSet;
    geo::Coordinate coordinate_ = kOstraInvalidCoordinate;
    geo::Coordinate realCoordinate_ = kOstraInvalidCoordinate;
    // The point of interest and camera name as stored; none when not set.
    const std::shared_ptr<OstraPOI>& storedPoi() const;
    const core::SharedText& storedCameraName() const;
    // What only some points hold, in one record made on the first write of a
    // value: a trip holds tens of thousands of points that never set any.
    // Photos (their camera name) and track points with a category (their
    // point of interest); points read from the server or linked to a stay
    // (their stay, local time, place, larger photos, answer and counts).
    struct Rare {
        std::shared_ptr<OstraPOI> poi;
        core::SharedText cameraName;
        std::shared_ptr<OstraSleepInfo> sleep;
        std::optional<std::string> localTime;
        std::shared_ptr<OstraPlace> placeInfo;
        core::HeapOptional<core::Url> image_w320, image_pad;
        core::HeapOptional<Json> jsonDict;
        int likeCount = 0, replyCount = 0, sharedCount = 0;
    };
    Rare& rare();
    // Sets a field, making the record only for a value that is set.
    template <typename T, typename V>
    void setRare(T Rare::*field, V&& value) {
        T set(std::forward<V>(value));
        if (!set && !rare_) return;
        rare().*field = std::move(set);
    }
    // A count of 0 makes no record.
    void setRareCount(int Rare::*count, int value);
    core::HeapOptional<Rare> rare_;

    // The lock of the photos below: one of a fixed set, chosen by the
    // point's address, rather than a mutex in every point. Never held while
    // taking another.
    std::mutex& imageMutex() const;
    // The full photo and its two thumbnails in memory, in one record made on
    // the first photo kept and dropped with the last (most points never
    // hold one). Read and written under imageMutex only.
    struct Photos {
        std::optional<gfx::Image> image, small, big;
        // Of the last setImage: unique in the process, so a save can tell its
        // photo was replaced even when the record was dropped and made again.
        uint64_t generation = 0;
    };
    Photos& photos();
    // The thumbnails, and the full photo too when `full`.
    void dropPhotos(bool full);
    core::HeapOptional<Photos> photos_;
};
