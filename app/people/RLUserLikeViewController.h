#pragma once
// The photos a user liked, three to a row (OstraPhotoWallCell2, 108 high),
// paged by the "last_modified" value of the last answer with the paging
// footer (RLPaginator as the table's footer while there is a next page). A
// tapped photo opens the full-screen photo browser on that photo; the
// browser pages on through the same list.
//
// Requests (older stack, blocks, no tag, no alert):
//   first  users/<id>/photos/liked/?gallery_mode=1
//   next   ...&last_modified=<the last answer's value>
// An answer without "last_modified", or with null, "<null>" or anything that
// is no number other than 0, ends paging. Entries of "items" that are not
// objects are skipped. A failed page keeps the photos held (and tells an
// open browser that its page failed); a failed first page leaves none held,
// so the next appearance asks again.
//
// Taps: a photo row posts VNOTIFICATION_USER_LIKE_PHOTO_GALLERY_START with
// this screen as filter key; the screen listens while it is shown. The
// browser's photos are the waypoints held that have a picture on the device
// or an image URL, in order; it opens at the photo of the tapped waypoint
// (the last place that waypoint is held, by object or remote id), so a
// waypoint without a picture earlier in the list moves nothing. A waypoint
// not held, or one without a picture where no later photo follows, opens
// nothing.
//
// Opened by name with "userinfo" (or "userId"). Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/photo/GVPhotoBrowser.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLTabBarController.h"
#include "app/widgets/RLPaginator.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"

class OstraUserInfo;
class OstraWaypoint;
class RLPhoto;

class RLUserLikeViewController : public OstraViewControllerBase,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public RLPaginatorDelegate,
                                 public RLTabBarStatusBarProtocol,
                                 public GVPhotoBrowserDelegate {
public:
    static constexpr const char* kClassName = "RLUserLikeViewController";
    static constexpr const char* kNibName = "RLUserLikeViewController";
    static constexpr size_t kPhotosPerRow = 3;
    static constexpr double kRowHeight = 108;

    RLUserLikeViewController() = default;
    ~RLUserLikeViewController() override;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLUserLikeViewController> initWithDefaultView();
    static std::shared_ptr<RLUserLikeViewController> create() { return initWithDefaultView(); }
    static void registerClass();

    std::shared_ptr<OstraUserInfo> userinfo;
    // None until the first answer.
    std::optional<std::vector<std::shared_ptr<OstraWaypoint>>> waypoints;
    // The cursor of the next page; 0: none.
    double lastmodified = 0;
    std::vector<std::shared_ptr<RLPhoto>> photos;
    std::shared_ptr<GVPhotoBrowser> browser;
    std::shared_ptr<ui::TableView> tableview;
    std::shared_ptr<RLPaginator> paginator;

    bool isModelLoaded() override { return waypoints.has_value(); }
    bool hasMoreData() const { return lastmodified != 0; }
    std::string loadModelURL() const;
    std::string loadModelMoreURL() const;
    std::string emptyContentImageName() const;
    void loadModel() override;
    void loadModelMore();
    void handleResponse(const Json* answer);
    void updateUI();
    size_t waypointCount() const { return waypoints ? waypoints->size() : 0; }

    // ---- The browser ----
    void userLikePhotoGalleryStart(const core::Notification& notification);
    void showPhotoGalleryWithInitialWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint);
    // The last position holding `waypoint` (the object, or its remote id).
    std::optional<size_t> indexOfWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) const;
    // The browser's photos from the waypoints held.
    void prepareDataForPhotoGallery();
    // The index in `photos` of the photo made from the waypoint at
    // `position`, or of the first photo after it; none when there is none.
    std::optional<size_t> photoIndexForWaypointAt(size_t position) const;
    void showPhotoGalleryWithInitialIndex(unsigned index);

    unsigned numberOfPhotosInPhotoBrowser(GVPhotoBrowser& browser) override;
    std::shared_ptr<GVPhotoProtocol> photoBrowserPhotoAtIndex(GVPhotoBrowser& browser, unsigned index) override;
    bool hasMorePhotosInPhotoBrowser(GVPhotoBrowser& browser) override;
    void loadMorePhotosInPhotoBrowser(GVPhotoBrowser& browser) override;
    std::optional<std::string> photoBrowserSingleTitleForPhotoAtIndex(GVPhotoBrowser& browser, unsigned index) override;
    std::shared_ptr<GVFullCaptionView> photoBrowserFullCaptionViewForPhotoAtIndex(GVPhotoBrowser& browser,
                                                                                  unsigned index) override;
    std::shared_ptr<GVLeastCaptionView> photoBrowserLeastCaptionViewForPhotoAtIndex(GVPhotoBrowser& browser,
                                                                                    unsigned index) override;
    void photoBrowserWillDismissWithPhotoAtIndex(GVPhotoBrowser& browser, unsigned index) override;

    void paginatorTriggeredLoadNext() override { loadModelMore(); }
    void scrollViewSrollToTop() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void unload_and_dealoc() override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

private:
    void listen();
    // A like of the signed-in user's since this list was read: on their own
    // list it is read again when it shows again. Heard also while the list
    // is covered (the screen's own observers end with its appearance).
    core::ObserverToken likesToken_;
    bool likesChanged_ = false;
    // The first page, or the next one (an open browser hears of it).
    enum class Page { First, Next };
    void requestPage(const std::string& path, Page page);
    bool paginatorShown() const;
    std::shared_ptr<RLPhoto> photoAt(unsigned index) const;
};
