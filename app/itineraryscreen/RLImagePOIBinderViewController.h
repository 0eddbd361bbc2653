#pragma once
// Binds two or more picked photos to places before they become waypoints.
// The unbound photos fill a grid; candidate places fill a row above it. The
// row starts with the places near the photos' locations
// (GET "trips/pois/nearby/?locations=[[lat,lng],...]", offset datum, through
// the newer client's plain GET), each added at the front (so the answer's
// last stands first); without located photos, on failure, an empty answer
// or one that is not a list, with the places of the trip's latest waypoints
// (at most 4 points with a place looked at, at most 20 points walked).
//
// A tap marks a photo; a long press drags the marked photos (and the pressed
// one) as a snapshot with a count badge ("..." from 100); released over a
// place it binds them (each photo's place association is set), elsewhere
// nothing. A place with photos opens RLImagePOISelectedViewController; one
// without offers to be removed (its photos, if any, go back). Done hands
// every photo (bound ones first, place by place in index order, then the
// unbound) to the multi-photo picker's finishImagePicker; answers arriving
// afterwards are dropped.
//
// Invariants: each photo is unbound or listed under exactly one place;
// the keys of bindeResult are indexes into selectedPOIArr (moved when places
// are inserted at the front or removed); no two places share an id.
//
// Keys by name: "imagePicker" (PIKImagePickerController, kept weakly),
// "assets" (PIKAssetList). The context's entry 1 holds the earliest photo
// date once the locations are known. Main thread only; the locations text
// is built on a background queue and handed over on the main loop.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/itineraryscreen/ImagePOICells.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/trip/OstraWaypointEditingPickers.h"
#include "platform/core/Date.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/GestureRecognizer.h"

class OstraPOI;
class OstraTrip;
class PIKImagePickerController;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class RLImagePOIBinderViewController : public OstraViewControllerBase,
                                       public OstraSearchPOIDelegate,
                                       public ui::CollectionViewDataSource,
                                       public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kClassName = "RLImagePOIBinderViewController";
    static constexpr const char* kEvent = "多张照片绑定POI";
    static constexpr int kMaxTripPlaces = 4;
    static constexpr int kMaxTripPointsWalked = 20;

    static std::shared_ptr<RLImagePOIBinderViewController> create();
    static void registerClasses();
    std::string className() const override { return kClassName; }

    using AssetList = ImagePOIAssetList;
    using SharedAssets = std::shared_ptr<AssetList>;

    std::weak_ptr<PIKImagePickerController> imagePicker;
    void setAssets(const AssetList& picked) { assets = picked; }
    AssetList assets;
    std::vector<std::shared_ptr<OstraPOI>> selectedPOIArr;
    AssetList selectedAssets;
    // Place index -> its photos (a list the bound-photos screen shares).
    std::map<int, SharedAssets> bindeResult;
    std::string locations;
    int resultLength = 0;
    bool cancelRequest = false;

    // ---- Outlets ----
    std::shared_ptr<ui::Button> btnAddLocation;
    std::shared_ptr<ui::Label> lblLeft, lblPressDrag, lblBindAll;
    std::shared_ptr<ui::CollectionView> poiColView, assetColView;
    std::shared_ptr<ui::LongPressGestureRecognizer> longPressGesRegr, poiLongPressGesRegr;
    std::shared_ptr<ui::ImageView> mockCell;
    std::shared_ptr<ui::View> selectedCountView;
    std::shared_ptr<ui::Label> mockCellLabel;

    // The locations text of `photos` ("" when none is located) and the
    // earliest photo date (now when none is earlier).
    struct LocationsText {
        std::string text;
        core::Date earliest;
    };
    static LocationsText getLocations(const AssetList& photos);
    // The badge text of a drag of `count` photos.
    static std::string badgeText(int count);

    // ---- Operations ----
    void didSelectPOI(const std::shared_ptr<OstraPOI>& poi) override;
    void didLinkTo(const std::shared_ptr<OstraSleepInfo>&) override {}
    void onShowPOIPIcker();
    void done();
    void delPOI(const std::shared_ptr<OstraPOI>& poi);
    // Removes key `index` and moves higher keys down by one.
    void removeFromBindeResult(int index);
    // Removes the photo at `assetIndex` from the list of `poi`.
    void removeFromBindeResult(const std::shared_ptr<OstraPOI>& poi, int assetIndex);
    void addAssetBackWithAsset(const std::shared_ptr<media::Asset>& asset);
    void addTOSelectedPOIArr(const std::shared_ptr<OstraPOI>& poi);
    void fillAssetsToPOI(const AssetList& photos, const ui::IndexPath& placePath);
    void resetAllAssetsPOI();
    void requestPOIAround(const std::string& text);
    void configPoiFromPicker();
    void updateUI();
    // The place at `path` of the place row was tapped.
    void didTapPOI(const ui::IndexPath& path);
    // "TRIP_EDIT_IMAGES_REMOVE_POI" chosen for the place at `path`.
    void onDelPOI(const ui::IndexPath& path);
    // The photo at `path` was tapped (its mark flips).
    void didTapAsset(const ui::IndexPath& path);

    // ---- Drag ----
    void beginDrag(const ui::IndexPath& path);
    void dragCellWithPoint(ui::Point point);
    // The press ended at `point` (the screen view's coordinates).
    void endDrag(ui::Point point);
    void showDragableCell(const std::shared_ptr<ui::CollectionViewCell>& cell, int count);
    void hideDragableCell();

    // ---- Hooks ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& path) override;
    void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override;
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                                   const ui::IndexPath& path) override;

private:
    void configBindResult();
    void onAssetPress(ui::GestureRecognizer& recognizer);
    void onPOIPress(ui::GestureRecognizer& recognizer);
    void showPlaceSheet(int index);
    std::shared_ptr<OstraTrip> pickerTrip() const;
    void reloadCollections();

    std::optional<ui::IndexPath> currentIndex_;
    ui::Point mockCenter_;
    std::vector<std::shared_ptr<ui::CollectionViewCell>> movedCells_;
};
