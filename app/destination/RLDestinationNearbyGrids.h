#pragma once
// Grids of the points of interest of one category, and the around tab's
// "see all" footer:
//
// RLPhoneDestPOINearbyCollectionViewController: around a point of interest
// (RLPOIsNearby), sorted by distance first; a page of the point-of-interest
// tab collection. Its first request waits for the first location fix (or
// the failure, then without a position), whatever its sort. Empty: the note
// of its category, the grid hidden (a category outside 0, 5, 6, 10, 11, 21
// keeps the note as it is). Re-sorting empties the grid and asks from 0. A
// failed page keeps the rows, hides the indicator and shows the network
// toast. Keys "parentPoi", "currentType".
//
// RLPhoneDestinationMyNearbyCollectionViewController: the near-me screen's
// grid of one category around the position its parent gives ("centerCoord",
// "type"), paged by the point-of-interest search; every cell shows the
// distance. Empty: the note of its category. It never waits for a position
// of its own: without a valid centre it stays empty behind the indicator.
//
// RLDestNearbyReuseableFooterView: the around tab's section footer, "see all
// <count> <category>", leading to the tab of its category: the tab
// collection's index of the category (segue "RLNearbyPOI") around a point
// of interest, else the place's sub-list of that kind ("RLNearbyNotPOI").
// Keys "place", "poiKey", "poiCount" (in that order), "controller".
//
// Cells are dequeued as "DestNearByCell" and given "poi" and "filterBy"; a
// plain name cell stands in while the point-of-interest cell is not
// registered. Main loop only.
#include <memory>
#include <string>
#include <utility>

#include "app/destination/RLPhoneDestFilterProcotol.h"
#include "app/itineraryscreen/OstraSearchPOIViewController.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLCollectionViewCell.h"
#include "app/shell/RLTabBarController.h"
#include "app/widgets/RLPaginator.h"
#include "platform/geo/Coordinate.h"
#include "platform/ui/CollectionViewFlowLayout.h"

class OstraPlace;
class RLPOIsNearby;
class RLPlaceSubitem;
namespace destination {
class FirstFix;
}
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

namespace destination {
// The empty note of a category: image and text key; nullopt outside
// 0, 5, 6, 10, 11, 21.
std::optional<std::pair<const char*, const char*>> emptyNoteForCategory(int category);
// The tab of the point-of-interest tab collection that shows `category`:
// 0 all, 1 sights, 2 hotels, 3 restaurants, 4 experiences, 5 shopping.
int tabIndexForCategory(int category);
// The category of a tab of the tab collection (a larger index: sights).
int categoryForTabIndex(int index);
// The empty note, grid and note views of a page of points of interest.
struct EmptyNote {
    std::shared_ptr<ui::View> viewNote;
    std::shared_ptr<ui::ImageView> imageNote;
    std::shared_ptr<ui::Label> labNote;
    // Made in `root`, hidden.
    static EmptyNote make(const std::shared_ptr<ui::View>& root);
    // Shows the note of `category` (unchanged for an unknown one).
    void setCategory(int category);
};
}  // namespace destination

class RLPhoneDestPOINearbyCollectionViewController : public OstraViewControllerBase,
                                                     public ui::CollectionViewDataSource,
                                                     public ui::CollectionViewDelegateFlowLayout,
                                                     public RLTabBarStatusBarProtocol,
                                                     public RLPhoneDestFilterProcotol,
                                                     public RLPaginatorDelegate {
public:
    static constexpr const char* kClassName = "RLPhoneDestPOINearbyCollectionViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLPhoneDestPOINearbyCollectionViewController> create();
    static void registerClass();

    std::shared_ptr<OstraPlace> parentPoi;
    int currentType = 0;
    std::string filterBy = "distance";
    std::shared_ptr<RLPOIsNearby> poisNearby;
    geo::Coordinate coord = geo::kCoordinateInvalid;
    std::shared_ptr<ui::CollectionView> colView;
    destination::EmptyNote note;
    std::weak_ptr<RLPaginator> paginator;
    bool waitingForLocation() const { return firstFix_ != nullptr; }

    // The model, made on first use.
    const std::shared_ptr<RLPOIsNearby>& model();
    bool isModelLoaded() override;
    void loadModel() override;
    void modelDidLoad() override;
    void paginatorTriggeredLoadNext() override { loadModel(); }

    std::string sortStr() const override { return filterBy.empty() ? "default" : filterBy; }
    void sortByDistance() override;
    void sortByPopular() override;
    void sort() override;
    void scrollViewSrollToTop() override;

    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView& view,
                                                                                  const std::string& kind,
                                                                                  const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                   const ui::IndexPath& indexPath) override;
    std::optional<ui::EdgeInsets> insetForSectionAtIndex(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                         int section) override;
    std::optional<ui::Size> referenceSizeForFooterInSection(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                            int section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    void viewDidLoad() override;

protected:
    void loadView() override;

private:
    void load();
    void pageFailed();
    std::shared_ptr<destination::FirstFix> firstFix_;
};

class RLPhoneDestinationMyNearbyCollectionViewController : public OstraSearchPOIViewController,
                                                           public ui::CollectionViewDataSource,
                                                           public ui::CollectionViewDelegateFlowLayout,
                                                           public RLTabBarStatusBarProtocol,
                                                           public RLPaginatorDelegate {
public:
    static constexpr const char* kClassName = "RLPhoneDestinationMyNearbyCollectionViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLPhoneDestinationMyNearbyCollectionViewController> create();
    static void registerClass();

    std::shared_ptr<ui::CollectionView> colView;
    destination::EmptyNote note;
    std::weak_ptr<RLPaginator> paginator;

    void modelDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;
    void paginatorTriggeredLoadNext() override { loadMore(); }
    void scrollViewSrollToTop() override;

    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView& view,
                                                                                  const std::string& kind,
                                                                                  const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                   const ui::IndexPath& indexPath) override;
    std::optional<ui::EdgeInsets> insetForSectionAtIndex(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                         int section) override;
    std::optional<ui::Size> referenceSizeForFooterInSection(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                            int section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

protected:
    void loadView() override;

private:
    int resultCount() const { return result() ? static_cast<int>(result()->size()) : 0; }
};

class RLDestNearbyReuseableFooterView : public RLCollectionReusableView {
public:
    static constexpr const char* kClassName = "RLDestNearbyReuseableFooterView";
    using RLCollectionReusableView::RLCollectionReusableView;
    std::string className() const override { return kClassName; }
    static void registerClass();

    std::shared_ptr<OstraPlace> place;
    std::string poiKey;
    int poiType = 0;
    int poiCount = 0;
    std::shared_ptr<ui::Button> btnDetail;
    std::weak_ptr<ui::ViewController> controller;

    void setPoiKey(const std::string& key);
    void setPoiCount(int count);
    // The category's name ("DEST_CITYS" for any other).
    static std::string categoryName(int type);
    // The sub-list of the place that shows the footer's category; nullptr
    // when the place has none of that kind.
    std::shared_ptr<RLPlaceSubitem> subitemForCategory() const;
    void onMoreButton();
    void layoutSubviews() override;

private:
    void build();
};
