#pragma once
// The two full lists of places, grids of RLDestinationPlaceCell:
//
// RLDestinationPlacesViewController: every place of one destination-home
// section (destinationPlaces with `placesIdentifier`, "0" when there is
// none). An answer without places keeps the places shown. A tap opens the
// place (DestinationOpening) and records "目的地页面点击量" with the title and
// {"_placeName"}. Keys "placesTitle", "placesIdentifier".
//
// RLDestinationCitysViewController: the cities of `parentPlace`, page by
// page (destinationCitys; the paging footer while "next_start" says more).
// Each answer replaces the list with the held cities plus its page. A tap
// opens the city's place page ("RLDestinationPlaceViewController", key
// "data") and records an event with an empty name, the title and
// {"_placeName"}. Keys "citiesTitle", "parentPlace".
//
// Both: as many columns as fit at least 8 points apart (two on a phone), the
// gaps even. A failure keeps the list and shows the message as a toast. Scenes of
// "RLDestinationStoryboard" made by name; main loop only.
#include <memory>
#include <string>
#include <vector>

#include "app/shell/RLCollectionViewController.h"
#include "app/shell/RLLoadMoreCollectionViewController.h"

class OstraPlace;

class RLDestinationPlacesViewController : public RLCollectionViewController {
public:
    static constexpr const char* kClassName = "RLDestinationPlacesViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static void registerClass();

    std::string placesTitle;
    std::string placesIdentifier;
    std::vector<std::shared_ptr<OstraPlace>> places;

    void viewDidLoad() override;
    void configUI() override;
    void loadData() override;
    void updateUI() override;
    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                   const ui::IndexPath& indexPath) override;
    std::optional<ui::EdgeInsets> insetForSectionAtIndex(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                         int section) override;
    std::optional<double> minimumInteritemSpacingForSectionAtIndex(ui::CollectionView& view,
                                                                   ui::CollectionViewLayout& layout,
                                                                   int section) override;
};

class RLDestinationCitysViewController : public RLLoadMoreCollectionViewController {
public:
    static constexpr const char* kClassName = "RLDestinationCitysViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static void registerClass();

    std::string citiesTitle;
    std::shared_ptr<OstraPlace> parentPlace;
    std::vector<std::shared_ptr<OstraPlace>> cities;
    bool moreCities = false;

    bool hasMoreData() override { return moreCities; }
    void viewDidLoad() override;
    void configUI() override;
    void loadData() override;
    void updateUI() override;
    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                   const ui::IndexPath& indexPath) override;
    std::optional<ui::EdgeInsets> insetForSectionAtIndex(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                         int section) override;
    std::optional<double> minimumInteritemSpacingForSectionAtIndex(ui::CollectionView& view,
                                                                   ui::CollectionViewLayout& layout,
                                                                   int section) override;
};
