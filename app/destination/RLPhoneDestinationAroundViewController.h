#pragma once
// The around tab of a place: every category of points of interest at once
// from one cached GET of the newer client,
// "destination/place/poi/<type>/<id>/?v=1" (a country, province or city:
// its cities and points of interest) or
// "destination/place/nearbypoi/<type>/<id>/?v=1" (a sight or point of
// interest: the points around it). One grid section per category with
// entries, in the order "cities", "11", "5", "10", "6", "21"; under each key
// the answer holds the entries ("places", or "pois" for a point of
// interest) and the total ("places_count" / "poi_count").
//
// Each answer (stored, then fresh) replaces the sections: the keys are the
// six pruned of those without entries in that answer, and the sections are
// that answer's, so sections and keys always agree. A failure keeps the
// sections and shows the message as a toast; the next appearance asks
// again while nothing is shown. The first request goes 0.5 s after the
// appearance, behind the progress overlay.
//
// Cells are dequeued by identifier: "DestNearByBannerCell" (290 x 140) for
// the first entry of an odd-sized section, "DestNearByCell" (140 x 140)
// otherwise, and given the entry ("poi") and the sort key ("filterBy":
// "distance" around a point of interest, else "default"). While the
// point-of-interest cells ("RLDestNearByCell", "RLDestNearByBannerCell")
// are not registered, a plain name cell stands in. Footers ("FooterView",
// "RLDestNearbyReuseableFooterView" when registered, else a plain count
// line) get "place", "poiKey" and "poiCount", in that order, and lead to
// the point-of-interest tabs through "RLNearbyPOI" (a sub-list number) or
// "RLNearbyNotPOI" (an RLPlaceSubitem).
//
// A tap opens the entry's page (DestinationOpening) and records
// "POI CELL点击" with its name. Key "place". A scene of
// "RLDestinationStoryboard"; main loop only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLCollectionViewCell.h"
#include "app/shell/RLTabBarController.h"
#include "platform/ui/CollectionViewFlowLayout.h"

class OstraPlace;
class RLPlaceSubitem;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The section header: a title line.
class UICollectionReusableHeaderView : public RLCollectionReusableView {
public:
    static constexpr const char* kClassName = "UICollectionReusableHeaderView";
    using RLCollectionReusableView::RLCollectionReusableView;
    std::string className() const override { return kClassName; }
    std::shared_ptr<ui::Label> titleLabel;
    void awakeFromNib();
};

class RLPhoneDestinationAroundViewController : public OstraViewControllerBase,
                                               public ui::CollectionViewDataSource,
                                               public ui::CollectionViewDelegateFlowLayout,
                                               public RLTabBarStatusBarProtocol {
public:
    static constexpr const char* kClassName = "RLPhoneDestinationAroundViewController";
    static constexpr double kRequestDelay = 0.5;
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLPhoneDestinationAroundViewController> create();
    static void registerClass();
    // The section keys before any answer.
    static std::vector<std::string> allKeys();

    enum class ViewType { Header, Footer };

    // ---- State ----
    std::shared_ptr<OstraPlace> place;
    std::vector<std::string> poikeysArray = allKeys();
    // Section key -> the answer's object for it; none before a first answer.
    std::optional<Json> resultDict;
    int64_t allPOIsCount = 0;
    int sectionCount = 0;
    bool hasActivity = false;
    std::shared_ptr<RLPlaceSubitem> selectedSubItem;
    std::shared_ptr<ui::CollectionView> colView;
    std::shared_ptr<ui::Label> lblNotice;
    std::shared_ptr<ui::ImageView> imageTravelNotice;
    std::shared_ptr<ui::ImageView> imageNearbyNotice;

    void setPlace(const std::shared_ptr<OstraPlace>& value) { place = value; }

    // ---- Reading ----
    // "pois" for a point of interest, else "places".
    std::string keyStr() const;
    // The request's path; nullopt for a place without a usable identifier.
    std::optional<std::string> requestPath() const;
    void requestData();
    // One answer: the keys pruned afresh and the sections replaced.
    void readAnswer(const Json& answer);
    Json getDatasource(const Json& answer);
    int64_t nearbyPlaceRealCount(const Json& result);
    void updateUI();

    // ---- Sections ----
    std::string getPOIKeyWithSection(int section) const;
    static std::string getPOIName(const std::string& key);
    Json getPOIArrWithDatasource(const ui::IndexPath& indexPath) const;
    std::shared_ptr<OstraPlace> getPOIFromPOIArr(const ui::IndexPath& indexPath) const;
    int64_t getPOICountWithDatasource(int section) const;
    ui::Size CGSizeWithViewSection(int section, ViewType type) const;
    // Whether the cell of `indexPath` is the wide one.
    bool isBannerItem(const ui::IndexPath& indexPath) const;

    // ---- Segues ----
    void performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;
    void scrollViewSrollToTop() override;

    // ---- Hooks ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInCollectionView(ui::CollectionView& view) override;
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
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                            int section) override;
    std::optional<ui::Size> referenceSizeForFooterInSection(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                            int section) override;

protected:
    void loadView() override;

private:
    bool requestPending_ = false;
};
