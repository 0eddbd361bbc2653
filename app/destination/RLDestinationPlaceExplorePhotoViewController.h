#pragma once
// The travellers' photos of a place or point of interest, three to a row
// (OstraPhotoWallCell2, 108 high), paged by the server's cursor with the
// paging footer while there is a next page:
//   first  destination/place/<type>/<id>/photos/?gallery_mode=1&count=18
//   next   ...&start=<the last answer's "next_start">
// "next_start" missing, null, "<null>" or no number ends paging. Every
// photo of every page is kept, in server order; entries that are not
// objects are skipped, and an answer that is no object adds nothing. A
// failed page keeps the photos held (and tells an open browser).
//
// A tapped photo (VNOTIFICATION_USER_LIKE_PHOTO_GALLERY_START with this
// screen as filter key) opens the photo browser at that photo: the last
// position of the waypoint held (by object or remote id), counted among
// the browser's photos (waypoints with a picture or image URL), so a
// waypoint without a picture before it moves nothing. The browser pages on
// through the same list; a page loaded while it is open joins it at once.
// Closing it scrolls the wall to the row of the photo shown.
//
// Pushed or presented (onBack dismisses or pops accordingly). Keys "place",
// "data". Scene of "RLDestinationStoryboard"; main loop only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/photo/GVPhotoBrowser.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLTabBarController.h"
#include "app/widgets/RLPaginator.h"
#include "platform/ui/TableView.h"

class OstraPlace;
class OstraUserInfo;
class OstraWaypoint;
class RLPhoto;

class RLDestinationPlaceExplorePhotoViewController : public OstraViewControllerBase,
                                                     public ui::TableViewDataSource,
                                                     public ui::TableViewDelegate,
                                                     public RLPaginatorDelegate,
                                                     public RLTabBarStatusBarProtocol,
                                                     public GVPhotoBrowserDelegate {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceExplorePhotoViewController";
    static constexpr size_t kPhotosPerRow = 3;
    static constexpr double kRowHeight = 108;
    static constexpr int kPageCount = 18;
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLDestinationPlaceExplorePhotoViewController> create();
    static void registerClass();
    ~RLDestinationPlaceExplorePhotoViewController() override;

    std::shared_ptr<OstraPlace> place;
    std::optional<std::vector<std::shared_ptr<OstraWaypoint>>> waypoints;
    std::vector<std::shared_ptr<RLPhoto>> photos;
    uint64_t moreDataIndex = 0;
    double lastmodified = 0;
    std::shared_ptr<OstraUserInfo> userinfo;
    std::shared_ptr<ui::TableView> tableview;
    std::shared_ptr<RLPaginator> paginator;
    std::shared_ptr<GVPhotoBrowser> browser;

    void setData(const std::shared_ptr<OstraPlace>& value) { place = value; }
    bool isModelLoaded() override { return waypoints.has_value(); }
    bool hasMoreData() const { return moreDataIndex != 0; }
    // Paths after the API base; nullopt without a usable place.
    std::optional<std::string> loadModelURL() const;
    std::optional<std::string> loadModelMoreURL() const;
    static const char* emptyContentImageName() { return "destination_place_explore_photo_empty"; }
    void loadModel() override;
    void loadModelMore();
    void handleResponse(const Json* answer);
    void updateUI();
    size_t waypointCount() const { return waypoints ? waypoints->size() : 0; }

    // ---- The browser ----
    void userLikePhotoGalleryStart(const core::Notification& notification);
    void showPhotoGalleryWithInitialWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint);
    // The last position holding `waypoint` (object or remote id).
    std::optional<size_t> indexOfWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) const;
    void prepareDataForPhotoGallery();
    // The index among `photos` of the waypoint at `position`, or of the
    // first photo after it.
    std::optional<size_t> photoIndexForWaypointAt(size_t position) const;
    void showPhotoGalleryWithInitialIndex(unsigned index);
    void scrollWaypointToVisible(const std::shared_ptr<OstraWaypoint>& waypoint);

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
    void onBack();
    bool isModal() const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void unload_and_dealoc() override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

protected:
    void loadView() override;

private:
    void listen();
    enum class Page { First, Next };
    void requestPage(const std::string& path, Page page);
    std::shared_ptr<RLPhoto> photoAt(unsigned index) const;
};
