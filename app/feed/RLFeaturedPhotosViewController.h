#pragma once
// The editors' choice of photos: every photo of "featured/photos/", page
// after page as the user scrolls (each request's "start" is the number of
// photos shown), two tiles a line, each with the photo and its place. A tap
// opens the photo's screen (RLFeaturedWaypointViewController). A page ends
// the list when its "next_start" is null. A cached and then a fresh answer
// of one page each replace the list with the photos it was asked from plus
// that page; an answer to an earlier request than the latest is dropped, so
// a late page never shortens what is shown. A failed page shows the message
// and keeps the photos; the footer can ask again.
//
// The shared image memory cache is emptied when a tile of row 0, 100, 200,
// ... is filled, and when the screen goes away with more than 100 photos.
//
// A scene of "RLFeaturedStoryboard" made by create(); main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/feed/RLFeaturedCells.h"
#include "app/feed/RLFeaturedList.h"
#include "app/shell/RLLoadMoreCollectionViewController.h"

// A tile of the grid, filled through its two properties.
class RLFeaturedPhotoCell : public RLFeaturedWaypointCell {
public:
    static constexpr const char* kClassName = "RLFeaturedPhotoCell";
    // The grid dequeues it under the photo cell's identifier.
    static constexpr const char* kReuseIdentifier = "RLFeaturedWaypointCell";
    using RLFeaturedWaypointCell::RLFeaturedWaypointCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLFeaturedPhotoCell> create();

    void setPhotoUrl(const std::optional<std::string>& url);
    void setPhotoDescript(const std::string& text);
    const std::shared_ptr<ui::ImageView>& photoView() const { return photoImageView; }
    const std::shared_ptr<ui::Label>& descriptLabel() const { return photoText; }
};

class RLFeaturedPhotosViewController : public RLLoadMoreCollectionViewController {
public:
    static constexpr const char* kClassName = "RLFeaturedPhotosViewController";
    static constexpr int kCacheClearingInterval = 100;
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLFeaturedStoryboard"; }
    static void registerScene();

    // nullopt before the first load.
    std::optional<std::vector<std::shared_ptr<OstraWaypoint>>> waypoints;
    bool more = false;
    std::weak_ptr<ui::Button> backButton;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void loadData() override;
    void loadMoreData() override { loadData(); }
    bool hasMoreData() override { return more; }
    void updateUI() override;
    void back();
    void clearCacheWithIndexPath(const ui::IndexPath& indexPath);
    // Takes an answer asked from `base`; false (nothing changes) when a
    // later request was made from another list.
    bool applyPage(size_t base, RLFeaturedPhotosPage page);

    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;

private:
    size_t requestedBase_ = 0;
};
