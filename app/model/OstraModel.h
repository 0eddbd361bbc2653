#pragma once
// The app-state singleton: the signed-in user, the current trip (the one the
// user is recording) with its page model, the current-trip store, the image
// loader, the parse queue of the older request stack, a reachability monitor
// of the API host and the Chinese-interface flag. It saves the signed-in state when the app
// leaves the foreground and restores it at start and on return, runs the
// fixed sign-in and sign-out steps, keeps the unread count in step with the
// badges, downloads an unfinished trip of the user after sign-in, and offers
// the formatting helpers and one-time flags screens use.
//
// Threads: everything runs on the main loop, except sharedInstance (any
// thread) and the store's background saves. The unfinished-trip download is
// parsed on the parse queue; the trip is built, switched and saved on the
// main loop, where the current trip is read.
//
// Files: Documents/app.data (keyed archive: user id -> that user's current
// OstraTrip, without its points) and Documents/trips.json (a readable list of
// app.data). An app.data that exists but cannot be read is never written
// over: it is kept aside (renamed) and the problem is reported.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/net/OstraProgressDelegate.h"
#include "app/net/OstraRequestDelegate.h"
#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/TimeZone.h"
#include "platform/geo/Coordinate.h"

class OstraCurrentTripPageModel;
class OstraHTTPAccessor;
class OstraImageCache;
class OstraLocalCache;
class OstraPassportInfo;
class OstraPlace;
class OstraResumedTripReader;
class OstraTrip;
class OstraUserInfo;
class OstraWaypoint;

namespace core {
class SerialQueue;
class Timer;
}  // namespace core
namespace http {
class Reachability;
}
namespace media {
class Asset;
}
namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

// Posted on the system centre, object the model, when the unread count is set.
inline constexpr const char* VNOTIFICATION_UNREAD_COUNT_CHANGED = "VNOTIFICATION_UNREAD_COUNT_CHANGED";
// Posted on the system centre, object the model, user info {"progress": 0..100},
// while an unfinished trip downloads.
inline constexpr const char* VNOTIFICATION_LOCAL_TRIP_DOWNLOAD_PROGRESS = "VNOTIFICATION_LOCAL_TRIP_DOWNLOAD_PROGRESS";

// The app state's view of the network, with its documented numbers.
enum class OstraNetworkStatus : int {
    WiFi = 0,
    Other = 1,  // reachable, not over Wi-Fi
    NotReachable = 2,
};

// Posted on the system centre, object the model, user info {"status":
// networkStatus() as its number}, when the API host's reachability changes.
inline constexpr const char* kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";
// Posted on the system centre, object the passport, when a been-here answer
// earned a passport stamp (listeners of the hub hear it).
inline constexpr const char* VNOTIFICATION_NEW_PASSPORT_EARNED = "VNOTIFICATION_NEW_PASSPORT_EARNED";

// Defaults keys of the app state.
inline constexpr const char* kOstraCurrentUserKey = "currentuser";
inline constexpr const char* kOstraSessionIdKey = "sessionid";
inline constexpr const char* kOstraGeoSkipKey = "geo_skip";
inline constexpr const char* kOstraTutorialReadKey = "ROAMLIGHT_4.0_TURORIAL_READ";
inline constexpr const char* kOstraHotUserTagFormat = "HOT_USER_TAG_IN_DEFAULTS1_%@";
// Defaults keys of the unfinished-trip download.
inline constexpr const char* DEFAULTS_SYNC_TRIP_ID = "DEFAULTS_SYNC_TRIP_ID";
inline constexpr const char* DEFAULTS_SYNC_TRIP_NAME = "DEFAULTS_SYNC_TRIP_NAME";
inline constexpr const char* DEFAULTS_SYNC_EXCLUDE_TRIP_ID_ARRAY = "DEFAULTS_SYNC_EXCLUDE_TRIP_ID_ARRAY";
// The user the pending download belongs to: another user's pending id is
// not resumed for the signed-in one.
inline constexpr const char* DEFAULTS_SYNC_TRIP_USER_ID = "DEFAULTS_SYNC_TRIP_USER_ID";

// Request tags of the model's own requests.
inline constexpr int kOstraResumableCheckTag = 1;
inline constexpr int kOstraResumableDownloadTag = 2;

// What the app state asks of parts built elsewhere (the services hub, the
// sync service, the track recorder, the root screen, the tutorials). Each
// slot has a harmless default; the owners install theirs. Reset with the
// process state. Main loop only.
struct OstraModelServices {
    // The services hub.
    std::function<void()> registerForDeviceToken;
    std::function<void()> checkNotificationAndSNSConnection;
    std::function<void()> checkSNSConnection;
    std::function<void()> logoutSelfForPushnotification;
    // A been-here answer earned a passport stamp. Default: nothing.
    std::function<void(std::shared_ptr<OstraPassportInfo>)> shareNewPassport;
    // The sync service's timeToCheck.
    std::function<void()> syncTimeToCheck;
    // The GPS track recorder's stopTrack.
    std::function<void()> stopTrack;
    // An overlay tutorial is playing (the unfinished-trip question waits).
    std::function<bool()> tutorialIsPlaying;
    // The root screen (the first controller of rootNavigationController):
    // badge, start the tutorial, select the first tab, the download progress
    // of its tab bar (0 shows, 100 hides) and its tab image.
    std::function<void(const std::shared_ptr<ui::ViewController>& root, unsigned count)> showBadgetWithCount;
    std::function<void(const std::shared_ptr<ui::ViewController>& root)> startTutorial;
    std::function<void(const std::shared_ptr<ui::ViewController>& root)> selectFirstTab;
    std::function<void(const std::shared_ptr<ui::ViewController>& root, unsigned percent)> setSyncingProgress;
    std::function<void(const std::shared_ptr<ui::ViewController>& root)> changeTabimage;

    static OstraModelServices& shared();
    static OstraModelServices defaults();
};

class OstraModel : public OstraRequestDelegate,
                   public OstraProgressDelegate,
                   public std::enable_shared_from_this<OstraModel> {
public:
    // The one app state. The first call builds it under a class lock (see
    // the .cpp for the order) and restores the saved state; a call made on
    // the building thread while the build runs gets the object being built.
    // Forgotten when the process state is reset (a simulated relaunch).
    static std::shared_ptr<OstraModel> sharedInstance();
    // The instance when it was built, without building it.
    static std::shared_ptr<OstraModel> existingInstance();
    // A user is signed in (false before the app state exists).
    static bool hasSignedInUser();
    // The signed-in user's id; 0 when nobody is signed in.
    static uint64_t signedInUserId();

    OstraModel();
    ~OstraModel() override;
    OstraModel(const OstraModel&) = delete;
    OstraModel& operator=(const OstraModel&) = delete;

    // --- Fields ----------------------------------------------------------------
    std::shared_ptr<OstraCurrentTripPageModel> currentTripModel;
    int feedType = 1;
    // Its first controller is the phone root screen; set by the app delegate.
    std::shared_ptr<ui::NavigationController> rootNavigationController;
    std::shared_ptr<http::Reachability> reachability;
    // "VMODEL.operationQueue": the older stack parses JSON on it, one at a time.
    std::shared_ptr<core::SerialQueue> operationQueue;
    std::shared_ptr<OstraLocalCache> localCache;
    // The image loader every older screen's remote image goes through.
    std::shared_ptr<OstraImageCache> imageCache;
    // Runs the model's own requests.
    std::shared_ptr<OstraHTTPAccessor> accessor;
    std::optional<std::string> deviceToken;
    bool addingWaypointAnimated = false;
    bool jumpToNotificationPageAfterLogin = false;
    std::shared_ptr<ui::ViewController> currentPendingController;
    // The first preferred language is "zh-Hans".
    bool chinese = false;

    std::shared_ptr<OstraUserInfo> currentUserInfo() const { return currentUserInfo_; }
    // Stores the user and tells the crash reporter its id ("%llu", 0 for
    // none), name and "current_user".
    void setCurrentUserInfo(std::shared_ptr<OstraUserInfo> user);
    std::shared_ptr<OstraTrip> currentTripInfo() const { return currentTripInfo_; }
    // Same object: nothing. Otherwise stores it and gives it the current user.
    void setCurrentTripInfo(std::shared_ptr<OstraTrip> trip);
    unsigned notification_count() const { return notificationCount_; }
    // Stores the count, sets the icon badge and the root screen's badge and
    // posts VNOTIFICATION_UNREAD_COUNT_CHANGED.
    void setNotification_count(unsigned count);
    // A UUID without "-", made on first read, kept for the process.
    std::string uuid();

    // --- Saving and restoring ------------------------------------------------------
    // With a user: archives it into "currentuser", saveTripToDisk, writes the
    // defaults and asks the store to save the points (in the background).
    // Without one: removes "currentuser".
    void saveForOfflineMode();
    // Restores the user while the session cookie has more than 4 days left
    // (then userDidLogin); otherwise signs out a user held in memory. A
    // stored user that cannot be decoded leaves nobody signed in and is kept
    // under "currentuser.broken-<n>", never erased.
    void loadDataForOfflineMode();
    // Puts the current trip (or nothing) under the user's id in app.data,
    // keeping other users' entries, then writes trips.json. An app.data that
    // cannot be read is kept aside first and reported (lastTripsArchiveError).
    void saveTripToDisk();
    // Saves `trip` where it belongs: the current trip as saveTripToDisk and a
    // background save of its points do; the trip of a user who signed out
    // meanwhile (a sync step's answer arriving late) into that user's entry
    // of app.data, while the entry is still that trip, with its points file
    // written now.
    void saveTrip(const std::shared_ptr<OstraTrip>& trip);
    // The same when only `changedPoints` of the trip's points changed (a sync
    // step's uploaded points): the background save of the points looks at those only.
    void saveTrip(const std::shared_ptr<OstraTrip>& trip,
                  const std::vector<std::shared_ptr<OstraWaypoint>>& changedPoints);
    // Makes the user's archived trip current (its points from the store), or
    // a new empty trip (phone) / none (tablet) when none is stored. When
    // app.data cannot be read, the user is told, and the trip trips.json
    // lists for the user is rebuilt (its ids, and its points from its points
    // file) in place of the lost one.
    void loadTripFromDisk();
    // Writes Documents/trips.json from app.data: per entry "UserID",
    // "TripID(Local|Remote)" and "Waypoints" (archives hold no points, so
    // only a save of the current trip lists its points in memory).
    void dumpTripsInfoToDisk();
    // The "sessionid" cookie of the API host expires later than 4 calendar
    // days from now.
    bool isLoginSessionValid() const;
    // User and trip nil, a new page model.
    void resetAppStatus();
    // The current trip was ended or removed: stops tracking, deletes its
    // files, and starts a new empty trip (phone) or none (tablet).
    void clearCurrentTrip();

    // The trips held in app.data by user id. A missing file gives an empty
    // map; a file that exists but cannot be read gives an error (it is left
    // where it is: callers must not delete anything on that answer).
    static core::Result<std::map<uint64_t, std::shared_ptr<OstraTrip>>> storedTrips();
    // The same, also giving the bytes read (empty for a missing file).
    static core::Result<std::map<uint64_t, std::shared_ptr<OstraTrip>>> storedTrips(core::Data& bytes);
    static core::fs::path tripsArchivePath();  // Documents/app.data
    // A damaged app.data kept aside ("app.data.broken-<n>"), if there is one:
    // while it is there the store deletes no trip's files.
    static std::optional<core::fs::path> keptAsideTripsArchive();
    static core::fs::path tripsInfoPath();     // Documents/trips.json
    // The last problem with app.data (unreadable, kept aside, not written).
    std::optional<core::Error> lastTripsArchiveError;
    // Why the preferences ("roamlight.json") could not be read at launch, if
    // they could not: the defaults kept the file aside and started empty, so
    // nobody is signed in. Logged, and the user is told once.
    std::optional<core::Error> lastPreferencesError;

    // --- Sign-in and sign-out ------------------------------------------------------
    void userDidLogin();
    void userDidLogout();

    // --- Unfinished trip on the server ----------------------------------------------
    // YES while a download is pending for the signed-in user.
    bool isSyncingCurrentTrip() const;
    // After sign-in: resumes a pending download, else asks the server,
    // unless the device's current trip has content of its own (a pending
    // download is then forgotten: it would never run).
    void syncCurrentTrip();
    void checkRemoteCurrentTrip();
    void downloadRemoteCurrentTrip();
    // A download whose answer is no trip (not an object, no "waypoints"
    // object) ends as a failed one.
    void requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    // Any failure of the download (refused, a server error, a dropped
    // connection, an unreadable answer) ends it: the pending id is forgotten,
    // the progress ends and a toast (SYNC_TRIP_FAILED with the trip's name)
    // says so. The trip is not excluded: the next check offers it again.
    void requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                        std::shared_ptr<OstraResponse> response) override;
    bool respondsToRequestDidFail() const override { return true; }
    // Download progress of the answer: setProgress(p, true).
    void setProgress(float progress) override;
    // Shows and posts the combined progress: the answer is the first 10 %,
    // the photos (forData false) the remaining 90 %.
    void setProgress(float progress, bool forData);
    // End of the download: forgets the pending id and shows the toast.
    void currentTripDidSync();
    // The question's buttons (0 never, 1 download, 2 cancel) for a trip.
    void answerResumeQuestion(int buttonIndex, uint64_t tripId, const std::string& name);

    // --- Screens and one-time flags ---------------------------------------------
    // The root stack's top, or the last page presented over it.
    std::shared_ptr<ui::ViewController> visibleViewController() const;
    std::shared_ptr<ui::ViewController> topViewController() const;
    // The sign-in screen, presented over visibleViewController; nullptr (and
    // a log line) while no such screen is registered.
    std::shared_ptr<ui::ViewController> showLoginPrompt();
    bool showHotTravellers();
    void showHotUsers(const std::vector<int>& types);
    bool shouldShowHotUsersForOldUsers();
    void showHotusersForOldUsers();
    bool showGeoTagReminder();
    void skipGeoTagReminderForever();
    bool showTutorial();
    void skipTutorial();
    // Stores now + seconds (Unix seconds) under the key.
    void setTag(const std::string& key, double expireIn);
    // Nothing stored, or the stored time has passed.
    bool tagValid(const std::string& key);

    // --- Helpers -----------------------------------------------------------------------
    // Seconds since 1970 as a number or numeric text within the years 1 to
    // 9999; nullopt for anything else.
    static std::optional<core::Date> dateFromNumber(const Json* number);
    std::optional<std::string> stringFromDate(std::optional<core::Date> date) const;
    std::optional<std::string> dayStringFromDate(std::optional<core::Date> date) const;
    // "latitude"/"longitude"; invalid (2147483647) for a missing dictionary
    // or a null, wrong or out-of-range value, 0 for a missing key.
    static geo::Coordinate coordinateFromDict(const Json* dict);
    // "lat"/"lng"; invalid for a null, wrong or out-of-range value, 0 for a
    // missing key or dictionary.
    static geo::Coordinate realCoordinateFromDict(const Json* dict);
    static bool hasCoordinateInDict(const Json* dict);
    static int indexForDay(core::Date date, core::Date from, const core::TimeZone& timezone);
    // Not reachable while nothing was measured.
    OstraNetworkStatus networkStatus() const;
    static std::string md5(const std::string& text);
    static std::string sha1(const std::string& text);
    static std::optional<core::Date> dateFromAsset(const std::shared_ptr<media::Asset>& asset);
    std::string parentAddressOfPlace(const std::shared_ptr<OstraPlace>& place) const;
    static std::string getIPv4Address();

private:
    void build();
    void installHooks();
    void saveTrip(const std::shared_ptr<OstraTrip>& trip,
                  const std::vector<std::shared_ptr<OstraWaypoint>>* changedPoints);
    void showResumeQuestion(uint64_t tripId, const std::string& name);
    bool currentTripHasOwnContent() const;
    std::optional<uint64_t> pendingDownloadId() const;
    void forgetPendingDownload();
    // Writes app.data with these trips, then trips.json. `onDisk`: the bytes
    // app.data was just read with; when the archive is the same bytes the
    // file is left as it is (a sync step that changed only the points saves
    // the trip after every call, and writing it whole costs a disk flush).
    void writeTripsArchive(const std::map<uint64_t, std::shared_ptr<OstraTrip>>& trips,
                           const core::Data* onDisk = nullptr);
    // The signed-in user's pending download will not run: forgets it and
    // ends the progress shown.
    void abandonPendingDownload();
    // The download failed: abandonPendingDownload, then the toast of
    // `messageKey` (formatted with the trip's name).
    void endFailedDownload(const char* messageKey = "SYNC_TRIP_FAILED");
    // Reads the answer of trip `tripId`'s download a slice at a time, then
    // makes the trip current (or ends the download) when the same user still
    // waits for it; a reading under way is cancelled first.
    void readResumedTrip(uint64_t tripId, Json answer);
    void cancelResumedTripReading();
    void switchToDownloadedTrip(std::shared_ptr<OstraTrip> trip);
    // The signed-in user's trip as trips.json lists it (ids only), or nullptr.
    std::shared_ptr<OstraTrip> recoveredTrip() const;
    void tellTripsArchiveDamaged();
    // Logs and tells the user when the defaults could not be read; the
    // installation is not new, so the first-run tutorial stays read.
    void reportDamagedPreferences();
    // trips.json for these trips; not rewritten when its text is the same.
    void writeTripsInfo(const std::map<uint64_t, std::shared_ptr<OstraTrip>>& trips);

    std::shared_ptr<OstraUserInfo> currentUserInfo_;
    std::shared_ptr<OstraTrip> currentTripInfo_;
    unsigned notificationCount_ = 0;
    std::optional<std::string> uuid_;
    std::shared_ptr<core::Timer> resumeTimer_;
    std::shared_ptr<OstraResumedTripReader> resumedTripReader_;
    // The current trip of each user at sign-out, while something else holds it.
    std::map<uint64_t, std::weak_ptr<OstraTrip>> signedOutTrips_;
};
