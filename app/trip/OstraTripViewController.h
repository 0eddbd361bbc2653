#pragma once
// The trip page: any published trip as a header card (owner, name, dates,
// counts, places, mileage) under a route map, then one table section per
// day with a row for each waypoint and tip, and the actions on the trip
// (like or, for its owner, edit; comments, share, itinerary, offline
// download, settings, end, remove; the photo browser). Every list, link,
// notification and map callout opens a trip here by id.
//
// Opening: initWithDefaultView (nib "OstraTripView", built in code), then
// setTripId (and optionally setWaypointScrollTo, setTrip_Dest_Place), then a
// push; or showTripWithId / showTripWithIdJumpToWaypointWithId. By class
// name ("OstraTripViewController") the keys "tripId" (a number) and
// "waypointScrollTo" (an OstraWaypoint) are accepted.
//
// Loading (the older base's cycle at every appearance): the trip request
// (tag 0) answers the whole trip; it becomes the trip (a reload refills the
// same object), its owner, its banner, its days (OstraTripSmartDays) and
// tips, and the page renders. A trip of many moments renders once its first
// days are read (a screen of rows); the rest are read a slice per turn of the
// main loop and come in one step (the rows, the day count, then the tips, a
// jump to a waypoint and the reading position), or at once when the user
// asks for something of the whole trip (its photos, itinerary, editor,
// download or sheet). Then the track request (tag 3) answers the
// track rows, which are read on the app state's parse queue; the points are
// handed back to the main loop and the header map draws them (the rows are
// not made again for it). A tap on the map before the track is in is kept,
// with the spinner over the map, and opens the full-screen map once the
// track is read, while the page is still on screen; a track request that
// fails drops it. The likes are tags 1 and 2. A trip request that fails (a toast for a network failure)
// or answers something other than a trip, while no trip shows yet, puts a
// note over the page: without a network, that the trip was not downloaded
// and cannot be read offline; otherwise that it could not be loaded; its
// button asks again. A trip already shown stays. The server's refusal is
// an alert titled with the trip (its name when the opener gave it, else its
// number), raised once: shown again over the note, the page asks again
// quietly. Until a trip shows, the bar holds only the back button.
// Unreadable track rows are skipped.
//
// The reading position is kept per trip in the user defaults
// ("trip_<id>_history") when the page is left half-way, and restored once.
// The page draws the shared bar in its own style (dark title and buttons);
// the bar's look it found when it came is given back whenever it goes, so
// the screen under it (or pushed over it) keeps its own bar.
//
// Leaving a trip page counts process-wide exits: the 2nd (signed out) asks
// to sign up, every 3rd offers sharing the app, every 10th asks for a rating.
//
// Screens of other folders (profile, comments, itinerary, share sheet, trip
// editors, full-screen map, photo browser, web page, sign-in) are made by
// class name; a class that is not registered is logged and nothing opens.
//
// Main loop only, except the track parse (the parse queue), which touches
// only its own list until it is handed back.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/feed/RLAdBannerView.h"
#include "app/model/OstraDay.h"
#include "app/net/OstraCompleteTripBusiness.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/model/RLOfflineTripSlot.h"
#include "platform/core/Date.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"

namespace ui {
class ActivityIndicator;
class Button;
class ImageView;
class Label;
class NavigationController;
}  // namespace ui
namespace shell {
struct BarLook;
}  // namespace shell
class OstraComponentsView;
class OstraCustomAnnotationMap;
class OstraPlace;
class OstraTrip;
class OstraTripSmartDays;
class OstraWaypoint;
class GVPhotoBrowser;
class RLLoadFailureView;
class GVTripPhotoBrowserSource;
class RLBanner;
class RLPhoto;
class RLReview;

class OstraTripViewController : public OstraViewControllerBase,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::ActionSheetDelegate,
                                public ui::AlertViewDelegate,
                                public OstraCompleteTripBusinessDelegate,
                                public RLAdBannerDelegate,
                                public RLOfflineProgressView {
public:
    static constexpr const char* kNibName = "OstraTripView";
    static constexpr const char* kClassName = "OstraTripViewController";

    // Request tags.
    enum Tag : int { kTagTrip = 0, kTagBookmark = 1, kTagCancelBookmark = 2, kTagTrackPoints = 3 };
    // Sheet and alert tags.
    enum SheetTag : int { kSheetWithEnd = 0, kSheetWithoutEnd = 1 };
    enum AlertTag : int { kAlertRemove = 0, kAlertEnd = 1 };

    // Sizes of the header and rows.
    static constexpr double kSectionHeaderHeight = 34;
    static constexpr double kHeaderFooterHeight = 19;
    static constexpr double kScrollMargin = 25;
    static constexpr double kBannerInset = 49;

    // ---- Making and opening ----
    static std::shared_ptr<OstraTripViewController> initWithDefaultView();
    static std::shared_ptr<OstraTripViewController> create() { return initWithDefaultView(); }
    // A new page for the trip, pushed (animated) on the stack the user sees.
    static std::shared_ptr<OstraTripViewController> showTripWithId(uint64_t tripId);
    // As above; the page then scrolls to the waypoint with that id.
    static std::shared_ptr<OstraTripViewController> showTripWithIdJumpToWaypointWithId(uint64_t tripId,
                                                                                       uint64_t waypointId);
    // Puts the page alone in a new navigation controller (opaque bar) that
    // `controller` presents, animated.
    void presentModalByViewController(const std::shared_ptr<ui::ViewController>& controller);
    // Registers the nib and the class with its keys (see the top).
    static void registerNib();
    std::string className() const override { return kClassName; }

    // ---- State ----
    uint64_t tripId() const { return tripId_; }
    void setTripId(uint64_t tripId) { tripId_ = tripId; }
    const std::shared_ptr<OstraTrip>& trip() const { return trip_; }
    // Moves the page's download-progress registration to the new trip, keeps
    // it, and asks the store to check a downloaded trip for updates.
    void setTrip(std::shared_ptr<OstraTrip> trip);
    // The base's data; an OstraTrip also sets tripId.
    void setData(const ui::Value& value);
    const std::shared_ptr<OstraWaypoint>& waypointScrollTo() const { return waypointScrollTo_; }
    void setWaypointScrollTo(std::shared_ptr<OstraWaypoint> waypoint) { waypointScrollTo_ = std::move(waypoint); }
    const std::shared_ptr<OstraPlace>& tripDestPlace() const { return tripDestPlace_; }
    void setTrip_Dest_Place(std::shared_ptr<OstraPlace> place) { tripDestPlace_ = std::move(place); }
    const std::shared_ptr<OstraTripSmartDays>& smartDaysObj() const { return smartDaysObj_; }
    const std::shared_ptr<RLBanner>& banner() const { return banner_; }
    bool trackpointsLoaded() const { return trackpointsLoaded_; }
    // For pages that supply their own points (the offline page).
    void setTrackpointsLoaded(bool loaded) { trackpointsLoaded_ = loaded; }
    const std::vector<std::shared_ptr<OstraWaypoint>>& trackpoints() const { return trackpoints_; }
    void setTrackpoints(std::vector<std::shared_ptr<OstraWaypoint>> points);
    bool isModal() const { return isModal_; }
    // The WeChat scene of sendViaWeixin: 0 a chat, anything else moments.
    int weixinScene = 0;
    // The key of the toast a failed trip request shows.
    std::string networkErrorMessage = "ERROR_NETWORK_FAIL_1";
    // "yyyy年MM月dd日" in the Chinese interface, else "yyyy MMM d"; nullopt for none.
    static std::optional<std::string> stringFromDate(std::optional<core::Date> date);

    // ---- The loading cycle ----
    bool isModelLoaded() override;
    void loadModel() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    // The track's answer is read without rendering the page again (its rows
    // and header do not change with the track); every other answer as the base.
    void requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    // Days and tips from a trip answer, all at once.
    void parseWaypoints(const Json& answer);
    // The answer's days are still being read (see the top).
    bool isReadingDays() const { return daysReading_ != nullptr; }
    // Reads the days left at once, for a step that needs the whole trip.
    void finishReadingDays();
    // Days from the trip's own points and tips (pages without a trip answer).
    void generateModelData();
    // Renders the header card, the table, the map, the banner and the
    // reading position.
    void modelDidLoad() override;
    // Starts the track request.
    void loadTrackPoints();
    // The points of both maps: the track with a start point in front (or
    // its first located waypoint marked as the start); kept until the next
    // track parse or the settings entry of the sheet.
    std::shared_ptr<const std::vector<std::shared_ptr<OstraWaypoint>>> allPoints();
    void clearAllPointsCache() { allPointsCache_.reset(); }
    // Scrolls the waypoint's row (matched by remote id or identity) 25
    // points below the top; none found: the first row. nullptr does nothing.
    void scrollWaypointToVisible(const std::shared_ptr<OstraWaypoint>& waypoint);

    // ---- Table, header, map (OstraTripViewController+Table.cpp) ----
    // The counts of the header card: the trip's own, unless a page works
    // them out itself.
    struct HeaderCounts {
        int flights = 0, hotels = 0, attractions = 0, restaurants = 0, shops = 0;
    };
    virtual HeaderCounts headerCounts() const;
    void renderPOIs();
    void renderMap();
    std::shared_ptr<ui::ViewController> fullMapController();
    void doClickMap();
    void setNavItems();
    // The rows of day section `section` (1 and up).
    const std::vector<OstraDay::Item>& rowsOfSection(int section);
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& table, int section) override;

    // ---- Actions (OstraTripViewController+Actions.cpp) ----
    void doClickBookmarkButton();
    void doClickAvatar();
    void doClickReply();
    void doClickShare();
    virtual void doClickJourney();
    void doClickOffline();
    void onBannerClick() override;
    void onBannerClose() override;
    virtual void showActionSheet();
    void onEditTrip();
    void bookmark();
    void cancelBookmark();
    void bookmarkSucceed();
    void bookmarkFailed();
    void cancelBookmarkSucceed();
    void cancelBookmarkFailed();
    void promptRemove();
    void promptEnd();
    void remove();
    void tripRemovedSucceed(const core::Notification& notification);
    void tripRemovedFailed(const core::Notification& notification);
    // The app's current trip is ended through the sync service (see
    // OstraSyncService::endCurrentTrip), any other trip by one request.
    void endTrip();
    void completeTripRequestFinished(std::shared_ptr<OstraCompleteTripBusiness> request, bool succeed) override;
    void tripEndSucceed();
    void tripEndFailed();
    // Whether the trip has pending points, flights or stays (then no END_TRIP).
    bool shouldShowRemoveButton();
    // The page's trip is the app's current trip (the same server id).
    bool isCurrentTrip() const;
    // Ends the current trip through the sync service; the page shows its end date.
    void endCurrentTrip();
    void updateOfflineButton();
    void updateStatus() override { updateOfflineButton(); }
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    // WeChat: the trip's web page with `thumbnail`, to weixinScene.
    void sendViaWeixin(const std::optional<gfx::Image>& thumbnail);
    // The description of the WeChat message (cut to 1,023 characters when
    // longer than 1,024, never inside a character).
    std::string weixinDescription();
    // The analytics page-enter event.
    void trackEnterEvent();
    static std::shared_ptr<ui::ViewController> selectedChildViewController(
        const std::shared_ptr<ui::ViewController>& controller);

    // ---- Photo browser and WeChat (OstraTripViewController+Photos.cpp) ----
    // A photo view in gallery mode was tapped (its waypoint's photo).
    void photoGalleryStart(const core::Notification& notification);
    // Opens the browser at the waypoint's photo; nothing for nullptr, a
    // waypoint without a photo or one whose photo the browser cannot show.
    void showPhotoGalleryWithInitialWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint);
    // The browser's list: a photo per waypoint with a picture on the device
    // or an image URL, with its day, by date.
    void prepareDataForPhotoGallery();
    const std::vector<std::shared_ptr<RLPhoto>>& photos() const { return photos_; }
    // Presents the browser over `photos` (cross-dissolve) at `index`.
    virtual void showPhotoGalleryWithInitialIndex(unsigned index);
    // The browser last presented.
    std::shared_ptr<GVPhotoBrowser> presentedPhotoBrowser() const { return photoBrowser_.lock(); }
    static constexpr size_t kWeixinDescriptionLimit = 1024;

    // ---- Leaving ----
    void vBack() override;
    void didMoveToParentViewController(const std::shared_ptr<ui::ViewController>& parent) override;
    // Exits of trip pages in this process (the prompts count them).
    static int exitCount();

    // ---- Platform steps ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    ui::StatusBarStyle preferredStatusBarStyle() const override;
    void unload_and_dealoc() override;
    ~OstraTripViewController() override;

    // ---- Outlets (built by the nib) ----
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::View> tripInfo;
    std::shared_ptr<ui::View> timeLineView;
    std::shared_ptr<ui::ImageView> avatarImage;
    std::shared_ptr<ui::Button> avatarButton;
    std::shared_ptr<ui::Label> tripNameLabel;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<ui::Button> summaryButton;
    std::shared_ptr<ui::Label> bookmarkCountLabel;
    std::shared_ptr<ui::View> ongoingTag;
    std::shared_ptr<OstraCustomAnnotationMap> map;
    std::shared_ptr<ui::ImageView> mapPlay;
    std::shared_ptr<ui::View> mapLoading;
    std::shared_ptr<ui::View> mapContainerView;
    std::shared_ptr<ui::ImageView> mapCoverView;
    std::shared_ptr<ui::View> poiInfoView;
    std::shared_ptr<ui::Label> locationLabel;
    std::shared_ptr<ui::View> locationCover;
    std::shared_ptr<ui::Button> mapLocationButton;
    std::shared_ptr<ui::Button> bookmarkButton;
    std::shared_ptr<ui::View> tripbarView;
    std::shared_ptr<ui::Button> tripbarDownloadBtn;
    std::shared_ptr<ui::Button> tripbarBookmarkBtn;
    std::shared_ptr<ui::Button> tripbarReplyBtn;
    std::shared_ptr<ui::Button> tripbarShareBtn;
    std::shared_ptr<ui::Label> tripbarReplyCountLabel;
    std::shared_ptr<ui::Button> tripbarBackButton;
    std::shared_ptr<ui::Button> tripbarMoreButton;
    std::shared_ptr<ui::Button> downloadButton;
    std::shared_ptr<ui::ImageView> statusImageView;
    // Made by the page itself.
    std::shared_ptr<ui::ActivityIndicator> processIndicator;
    std::shared_ptr<OstraComponentsView> mileageLabel;
    std::shared_ptr<RLAdBannerView> bannerView;
    std::shared_ptr<ui::View> mileageRule;
    // Over the page while its trip could not be loaded (nullptr before).
    std::shared_ptr<RLLoadFailureView> loadFailureView;

protected:
    // The table was made afresh (rows and heights asked again).
    void reloadTable();
    // Presents the browser at `index`; in local preview mode it offers no
    // likes or comments.
    void presentPhotoGallery(unsigned index, bool localPreviewMode);

private:
    friend class OstraTripViewControllerTest;
    void styleViews();
    void parseTrackPoints(std::shared_ptr<OstraResponse> response);
    // The note over a page without a trip; `offline`: the request found no network.
    void showLoadFailure(bool offline);
    void hideLoadFailure();
    // The title of the alert a refused trip request raises: which trip.
    std::string failedTripTitle() const;
    void publishTrackPoints(std::vector<std::shared_ptr<OstraWaypoint>> points, uint64_t forTrip,
                            std::optional<std::string> json);
    // The answer's days still to read: the answer, the next day, the days read.
    struct DaysReading;
    // Reads the first days of `response`'s answer now (and all of a small
    // trip), the rest a slice per turn.
    void startReadingDays(std::shared_ptr<OstraResponse> response);
    // Reads days until `moments` were read or none is left: true when none is.
    bool readDays(DaysReading& reading, size_t moments);
    void readDaysSlice(const std::shared_ptr<DaysReading>& reading);
    // Every day of `reading` read: the tips placed, the trip's points; on
    // screen, the rows and header again and what waited for the whole trip.
    void daysDidLoad(std::shared_ptr<DaysReading> reading);
    // Places the answer's tips among the days and gives the trip its points.
    void placeTips(const Json& answer);
    void renderHeader();
    void restoreReadingPosition();
    void saveReadingPosition();
    std::string historyKey() const;
    void registerAsProgressView();
    void unregisterAsProgressView(const std::shared_ptr<OstraTrip>& trip);
    void listenForRemoval();
    void stopListeningForRemoval();
    void replaceRow(int section, size_t row, std::shared_ptr<OstraWaypoint> waypoint);
    // The page as the shared pointers the delegates and registrations take.
    std::shared_ptr<OstraTripViewController> self();
    std::shared_ptr<OstraWaypoint> waypointAt(const ui::IndexPath& indexPath);

    uint64_t tripId_ = 0;
    std::shared_ptr<OstraTrip> trip_;
    std::shared_ptr<OstraTripSmartDays> smartDaysObj_;
    std::shared_ptr<DaysReading> daysReading_;
    std::vector<std::shared_ptr<OstraWaypoint>> trackpoints_;
    bool trackpointsLoaded_ = false;
    std::shared_ptr<const std::vector<std::shared_ptr<OstraWaypoint>>> allPointsCache_;
    std::shared_ptr<OstraWaypoint> waypointScrollTo_;
    std::shared_ptr<OstraPlace> tripDestPlace_;
    std::map<std::string, double> cellHeightCache_;
    // The rows of each day section, made once per table load.
    std::vector<std::vector<OstraDay::Item>> sectionRows_;
    bool isModal_ = false;
    std::shared_ptr<RLBanner> banner_;
    // Counts track parses, so an answer for an earlier trip is dropped.
    uint64_t trackGeneration_ = 0;
    // The track request is out, or its answer is being read: no second one.
    bool trackRequested_ = false;
    // The map was tapped while the track was read: it opens when the track is in.
    bool mapTapPending_ = false;
    std::shared_ptr<OstraTrip> progressTrip_;
    bool enterEventPending_ = false;
    // The bar's look before the page restyled it.
    std::shared_ptr<shell::BarLook> barFound_;
    std::vector<std::shared_ptr<RLPhoto>> photos_;
    std::shared_ptr<GVTripPhotoBrowserSource> photoSource_;
    std::weak_ptr<GVPhotoBrowser> photoBrowser_;
};
