/*
 * Lets the user bind chosen photos to places by dragging them from a grid onto a row of places,
 * and hands the photos back to the image picker. Unbound photos sit in assets, bound ones in the
 * lists of bindeResult, whose keys are positions in selectedPOIArr; inserting or removing a place
 * must therefore shift those keys too. The row is filled from a request around the photos'
 * coordinates, with the trip's own places as fallback, and by the user's choice. done() joins the
 * lists and ends the screen's work.
 */
#include "app/itineraryscreen/RLImagePOIBinderViewController.h"

#include <algorithm>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIFont+Gotham.h"
#include "app/itinerary/ALAsset+POI.h"
#include "app/itineraryscreen/RLImagePOIPickerViewController.h"
#include "app/itineraryscreen/RLImagePOISelectedViewController.h"
#include "app/map/MarsCoordinate.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/RLInterfaceManager.h"
#include "app/photo/PIKImagePickerController.h"
#include "app/shell/RLContext.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/RLActionSheet.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/media/Asset.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kBinderDragFade = 0.3;

void registerBinderNib() {
    using Binder = RLImagePOIBinderViewController;
    // The parts are stacked by fixed numbers: button 10 to 46, place row 56 to 166, hint 172 to
    // 192, count 194 to 214, grid from 218 to the bottom. Changing one height means moving what
    // lies below it.
    ui::Nib::registerNib(Binder::kClassName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const auto size = ui::Screen::mainScreen().bounds().size;
        auto view = ui::View::create({0, 0, size.width, size.height - 64});
        view->setBackgroundColor(gfx::Color::fromBytes(251, 247, 237));
        auto addLocation = ui::Button::create({10, 10, size.width - 20, 36});
        addLocation->setBackgroundColor(gfx::Color::fromBytes(74, 189, 204));
        addLocation->setTitleColor(gfx::Color::white());
        auto poiLayout = ui::CollectionViewFlowLayout::create();
        poiLayout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
        poiLayout->setItemSize(RLPOICollectionViewCell::size());
        poiLayout->setMinimumLineSpacing(8);
        poiLayout->setSectionInset({0, 10, 0, 10});
        auto pois = ui::CollectionView::create({0, 56, size.width, 110}, poiLayout);
        pois->setBackgroundColor(gfx::Color::clear());
        auto pressDrag = ui::Label::create({10, 172, size.width - 20, 20});
        pressDrag->setFont(Gotham::defaultWithSize(12));
        pressDrag->textColor = gfx::Color::fromBytes(130, 130, 130);
        auto left = ui::Label::create({10, 194, size.width - 20, 20});
        left->setFont(Gotham::defaultBoldWithSize(14));
        left->textColor = gfx::Color::fromBytes(80, 80, 80);
        auto assetLayout = RLPhotoGridLayout::create();
        assetLayout->setItemSize(RLAssetCollectionViewCell::size());
        assetLayout->setMinimumLineSpacing(4);
        assetLayout->setMinimumInteritemSpacing(4);
        assetLayout->setSectionInset({0, 4, 4, 4});
        auto assetsView = ui::CollectionView::create({0, 218, size.width, view->bounds().height() - 218}, assetLayout);
        assetsView->setBackgroundColor(gfx::Color::clear());
        assetsView->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
        auto bindAll = ui::Label::create({10, 240, size.width - 20, 40});
        bindAll->textAlignment = gfx::TextAlignment::Center;
        bindAll->setFont(Gotham::defaultWithSize(15));
        bindAll->textColor = gfx::Color::fromBytes(80, 80, 80);
        bindAll->numberOfLines = 2;
        // This label lies over the grid's area. updateUI() shows one of the two and hides the
        // other, depending on whether unbound photos are left.
        bindAll->setHidden(true);
        // The drag badge: a round count over the snapshot's corner.
        auto badge = ui::View::create({0, 0, 26, 26});
        badge->setBackgroundColor(gfx::Color::fromBytes(230, 70, 60));
        // Half of the 26 point side, which makes the square a circle.
        badge->layer()->cornerRadius = 13;
        auto badgeLabel = ui::Label::create({0, 0, 26, 26});
        badgeLabel->textAlignment = gfx::TextAlignment::Center;
        badgeLabel->textColor = gfx::Color::white();
        badgeLabel->setFont(Gotham::defaultBoldWithSize(11));
        badge->addSubview(badgeLabel);
        // The badge is not among these views: showDragableCell() puts it on the snapshot, and
        // selectedCountView keeps it alive between drags.
        for (const auto& v : std::vector<std::shared_ptr<ui::View>>{addLocation, pois, pressDrag, left, assetsView, bindAll})
            view->addSubview(v);
        // With an owner of another class the view is still built but no outlet is set, which is
        // why the methods below test their views for null.
        if (auto screen = OstraViewControllerBase::nibOwner<Binder>(owner)) {
            screen->btnAddLocation = addLocation;
            screen->poiColView = pois;
            screen->lblPressDrag = pressDrag;
            screen->lblLeft = left;
            screen->assetColView = assetsView;
            screen->lblBindAll = bindAll;
            screen->selectedCountView = badge;
            screen->mockCellLabel = badgeLabel;
            addLocation->addTarget(screen, &Binder::onShowPOIPIcker, ui::ControlEventTouchUpInside);
        }
        return {ui::Value(view)};
    });
}

}  // namespace

std::shared_ptr<RLImagePOIBinderViewController> RLImagePOIBinderViewController::create() {
    return initWithNibName<RLImagePOIBinderViewController>(kClassName);
}

// The nibs are registered together with the class because its creator loads the screen by nib
// name. The picker is held weakly, so each use has to lock it and cope with its being gone.
void RLImagePOIBinderViewController::registerClasses() {
    imagepoi::registerNibs();
    registerBinderNib();
    using S = RLImagePOIBinderViewController;
    ui::ClassRegistry::shared()
        .registerClass<S, OstraViewControllerBase>(kClassName, [] { return S::create(); })
        .receive<std::shared_ptr<PIKImagePickerController>>(
            "imagePicker", [](S& s, std::shared_ptr<PIKImagePickerController> v) { s.imagePicker = v; })
        .receive<AssetList>("assets", [](S& s, AssetList v) { s.setAssets(v); });
}

// ---- Locations ----

RLImagePOIBinderViewController::LocationsText RLImagePOIBinderViewController::getLocations(const AssetList& photos) {
    // Collects the text for the nearby request and the earliest date. The date starts at the
    // present moment, so undated photos leave it there. Converted coordinates (1.5, 2.5) and (3,
    // 4) give "[[1.500000,2.500000],[3.000000,4.000000]]".
    LocationsText out{"[", core::Date::now()};
    bool any = false;
    for (const auto& photo : photos) {
        if (!photo) continue;
        // The date is read before the location is tested, so a photo without a location still
        // counts towards the earliest date.
        if (auto date = photo->date(); date && *date < out.earliest) out.earliest = *date;
        auto location = photo->location();
        if (!location) continue;
        const geo::Coordinate c = MarsCoordinateFromWGS84({location->latitude, location->longitude});
        // The check is made on the converted pair, since that is what goes into the text.
        if (!geo::CoordinateIsValid(c)) continue;
        out.text += core::format("[%f,%f],", c.latitude, c.longitude);
        any = true;
    }
    if (any) {
        // Takes off the comma after the last pair before the list is closed.
        out.text.pop_back();
        out.text += "]";
    } else {
        // Without a usable coordinate the opening bracket goes as well. requestPOIAround() takes
        // the empty text as the sign to skip the request.
        out.text.clear();
    }
    return out;
}

// Two digits are the most the round badge is given: 99 shows as "99", 100 as "...".
std::string RLImagePOIBinderViewController::badgeText(int count) {
    return count < 100 ? core::format("%d", count) : "...";
}

// ---- Opening ----

void RLImagePOIBinderViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    auto self = sharedAs<RLImagePOIBinderViewController>();
    setOstraTitle(core::localized("TRIP_EDIT_IMAGES_ADD_LOCATION"));
    if (btnAddLocation) {
        btnAddLocation->setTitle(core::localized("TRIP_EDIT_IMAGES_ADD_LOCATION_BTN"), ui::ControlStateNormal);
        btnAddLocation->setTitle(core::localized("TRIP_EDIT_IMAGES_ADD_LOCATION_BTN"), ui::ControlStateHighlighted);
    }
    if (lblPressDrag) lblPressDrag->setText(core::localized("TRIP_EDIT_IMAGES_PRESS_DRAG"));
    if (lblBindAll) lblBindAll->setText(core::localized("TRIP_EDIT_IMAGES_BIND_ALL"));
    for (const auto& collection : {poiColView, assetColView}) {
        if (!collection) continue;
        collection->setDataSource(self);
        collection->setDelegate(self);
    }
    if (poiColView) {
        RLCollectionViewCell::registerCollectionView<RLPOICollectionViewCell>(poiColView);
        // The controller owns the recognizer and the recognizer its handler; a weak pointer keeps
        // the two from holding each other alive. The grid's recognizer below does the same.
        std::weak_ptr<RLImagePOIBinderViewController> weak = self;
        poiLongPressGesRegr = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& r) {
            if (auto s = weak.lock()) s->onPOIPress(r);
        });
        poiColView->addGestureRecognizer(poiLongPressGesRegr);
    }
    if (assetColView) {
        RLCollectionViewCell::registerCollectionView<RLAssetCollectionViewCell>(assetColView);
        std::weak_ptr<RLImagePOIBinderViewController> weak = self;
        longPressGesRegr = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& r) {
            if (auto s = weak.lock()) s->onAssetPress(r);
        });
        assetColView->addGestureRecognizer(longPressGesRegr);
    }
    // The app's back arrow instead of the picker's titled back button, which
    // left the title too little room.
    auto back = OstraViewFactory::backButton();
    back->addTarget(self, &RLImagePOIBinderViewController::vBack, ui::ControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(back));
    auto ok = OstraViewFactory::okButton();
    ok->accessibilityLabel = "OK";
    ok->addTarget(self, &RLImagePOIBinderViewController::done, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(ok));
    // Counted before anything is bound, because binding takes photos out of assets. done() uses it
    // to reserve room for the joined list.
    resultLength = static_cast<int>(assets.size());
    // No photo is bound when the screen opens, so places still attached to the photos are removed
    // to match the empty bindeResult.
    resetAllAssetsPOI();
    updateUI();
    // The locations are read off the main loop (photo metadata); what they
    // give is handed back to it before anyone reads it.
    std::weak_ptr<RLImagePOIBinderViewController> weak = self;
    // The worker gets its own copy of the list, since the main loop may change assets while the
    // metadata is being read.
    core::dispatchGlobal([weak, photos = AssetList(assets)] {
        auto found = std::make_shared<LocationsText>(getLocations(photos));
        core::RunLoop::main().post([weak, found] {
            // The screen may have closed while the photos were read; then the result is dropped.
            auto binder = weak.lock();
            if (!binder) return;
            binder->locations = found->text;
            binder->prepareSetting();
            binder->context->setObejct(ui::Value(found->earliest), 1);
            binder->requestPOIAround(found->text);
        });
    });
    trackEvent(kEvent, "启动", Json::object());
}

// Also runs on the way back from a place's photos or from the place picker. The photo list is
// shared with the former and may have changed there, so labels and both collections are read anew.
void RLImagePOIBinderViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->navigationBar()->translucent = false;
    updateUI();
    reloadCollections();
}

void RLImagePOIBinderViewController::reloadCollections() {
    if (poiColView) poiColView->reloadData();
    if (assetColView) assetColView->reloadData();
}

// ---- Places of the row ----

std::shared_ptr<OstraTrip> RLImagePOIBinderViewController::pickerTrip() const {
    auto picker = imagePicker.lock();
    return picker ? picker->trip : nullptr;
}

// Fills the row from the places near the given coordinates. An empty text, an empty answer and a
// failed request all end the same way, with the places of the picker's trip.
void RLImagePOIBinderViewController::requestPOIAround(const std::string& text) {
    RL_ASSERT_MAIN_THREAD();
    // done() sets this flag. The answer handlers test it again, because a request already under
    // way can still come back afterwards.
    if (cancelRequest) return;
    if (text.empty()) {
        configPoiFromPicker();
        if (poiColView) poiColView->reloadData();
        return;
    }
    std::weak_ptr<RLImagePOIBinderViewController> weak = sharedAs<RLImagePOIBinderViewController>();
    (void)RLInterfaceManager::shared()->getPath(
        "trips/pois/nearby/", Json{{"locations", text}},
        [weak](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
            auto binder = weak.lock();
            if (!binder || binder->cancelRequest) return;
            // An answer that is not a list is read as none: the trip's places, as after a failure.
            if (!json.is_array() || json.empty()) {
                binder->configPoiFromPicker();
            } else {
                for (const auto& item : json) {
                    if (!item.is_object()) continue;
                    // Places go in at the front, so an answer of A, B, C with different ids shows
                    // as C, B, A. Entries that are not objects or give no place are passed over.
                    if (auto poi = OstraPOI::poiFromDict(item)) binder->addTOSelectedPOIArr(poi);
                }
            }
            if (binder->poiColView) binder->poiColView->reloadData();
        },
        [weak](const std::shared_ptr<RLJSONRequestOperation>&, const std::optional<core::Error>&) {
            auto binder = weak.lock();
            if (!binder || binder->cancelRequest) return;
            binder->configPoiFromPicker();
            if (binder->poiColView) binder->poiColView->reloadData();
        });
}

// Walks the trip from its last point backwards. As places go in at the front of the row, three
// points A, B, C are added as C, B, A and end up in trip order. Nothing happens when the picker or
// its trip is gone.
void RLImagePOIBinderViewController::configPoiFromPicker() {
    auto trip = pickerTrip();
    if (!trip) return;
    int withPlace = 0, walked = 0;
    // The test comes before the decrement: an empty trip skips the loop, and the unsigned index
    // does not wrap round inside it.
    for (size_t i = trip->points.size(); i-- > 0;) {
        ++walked;
        const auto& point = trip->points[i];
        if (auto poi = point ? point->poi() : nullptr) {
            addTOSelectedPOIArr(poi);
            ++withPlace;
        }
        // Two limits end the walk: places met and points looked at. A place already in the row
        // still counts towards the first, although it is not added again.
        if (withPlace >= kMaxTripPlaces || walked >= kMaxTripPointsWalked) break;
    }
}

// Makes room for a new place at position 0 by moving each list one key up: keys 0 and 2 become 1
// and 3. Building a second map keeps a moved list from landing on one that has yet to move.
void RLImagePOIBinderViewController::configBindResult() {
    std::map<int, SharedAssets> moved;
    for (auto& [index, list] : bindeResult) moved[index + 1] = std::move(list);
    bindeResult = std::move(moved);
}

void RLImagePOIBinderViewController::addTOSelectedPOIArr(const std::shared_ptr<OstraPOI>& poi) {
    if (!poi) return;
    // Places are compared by id here, so a second object for the same place is not added to the
    // row.
    const bool known = std::any_of(selectedPOIArr.begin(), selectedPOIArr.end(),
                                   [&poi](const std::shared_ptr<OstraPOI>& p) { return p && p->id == poi->id; });
    if (known) return;
    selectedPOIArr.insert(selectedPOIArr.begin(), poi);
    // Has to follow the insertion directly. Until the keys are shifted, each list belongs to the
    // place before its own.
    configBindResult();
    updateUI();
    if (poiColView) poiColView->reloadData();
}

// A null place or one already in the row changes nothing, but the event is sent all the same, with
// an empty name for null.
void RLImagePOIBinderViewController::didSelectPOI(const std::shared_ptr<OstraPOI>& poi) {
    addTOSelectedPOIArr(poi);
    trackEvent(kEvent, "添加拍摄地点POI-选中POI", Json{{"name", poi ? poi->name : ""}});
}

// Drops the list at this position and closes the gap: with keys 0, 1, 2 and index 1, key 0 stays,
// list 1 goes and list 2 moves to key 1. The dropped photos do not return to assets here;
// onDelPOI() sees to that.
void RLImagePOIBinderViewController::removeFromBindeResult(int index) {
    std::map<int, SharedAssets> kept;
    for (auto& [key, list] : bindeResult) {
        if (key < index) kept[key] = std::move(list);
        else if (key > index) kept[key - 1] = std::move(list);
    }
    bindeResult = std::move(kept);
}

// Takes one photo out of a place's list and leaves everything else alone: the photo keeps its
// place and is not put back into assets, which is what addAssetBackWithAsset() does. An unknown
// place, a place without a list and an index out of range change nothing.
void RLImagePOIBinderViewController::removeFromBindeResult(const std::shared_ptr<OstraPOI>& poi, int assetIndex) {
    auto at = std::find_if(selectedPOIArr.begin(), selectedPOIArr.end(),
                           [&poi](const std::shared_ptr<OstraPOI>& p) { return p && p->isEqual(poi); });
    if (at == selectedPOIArr.end()) return;
    auto entry = bindeResult.find(static_cast<int>(at - selectedPOIArr.begin()));
    if (entry == bindeResult.end() || !entry->second) return;
    // The list is changed in place and not replaced, because the screen opened by didTapPOI()
    // holds the same one.
    auto& list = *entry->second;
    if (assetIndex < 0 || assetIndex >= static_cast<int>(list.size())) return;
    list.erase(list.begin() + assetIndex);
}

void RLImagePOIBinderViewController::delPOI(const std::shared_ptr<OstraPOI>& poi) {
    auto at = std::find_if(selectedPOIArr.begin(), selectedPOIArr.end(),
                           [&poi](const std::shared_ptr<OstraPOI>& p) { return p && p->isEqual(poi); });
    if (at == selectedPOIArr.end()) return;
    // The lists are shifted while the position can still be worked out from the array. Shifting
    // does not touch selectedPOIArr, so the iterator is still good for the erase that follows.
    removeFromBindeResult(static_cast<int>(at - selectedPOIArr.begin()));
    selectedPOIArr.erase(at);
}

// Makes a photo unbound again and puts it first in the grid. A photo already in assets is left as
// it is, so it cannot appear twice. The views are not refreshed; that is left to the caller.
void RLImagePOIBinderViewController::addAssetBackWithAsset(const std::shared_ptr<media::Asset>& asset) {
    if (!asset || std::find(assets.begin(), assets.end(), asset) != assets.end()) return;
    POI::setPOI(*asset, nullptr);
    assets.insert(assets.begin(), asset);
}

void RLImagePOIBinderViewController::resetAllAssetsPOI() {
    for (const auto& asset : assets)
        if (asset) POI::setPOI(*asset, nullptr);
}

// ---- Binding ----

void RLImagePOIBinderViewController::fillAssetsToPOI(const AssetList& photos, const ui::IndexPath& placePath) {
    // Moves the photos from the grid to the place at placePath. The loop below erases from assets
    // while it walks photos, so the caller must not pass assets itself.
    if (selectedPOIArr.empty() || assets.empty() || photos.empty()) return;
    if (placePath.row < 0 || placePath.row >= static_cast<int>(selectedPOIArr.size())) return;
    const auto& place = selectedPOIArr[static_cast<size_t>(placePath.row)];
    auto cell = poiColView ? std::dynamic_pointer_cast<RLPOICollectionViewCell>(poiColView->cellForItemAtIndexPath(placePath))
                           : nullptr;
    // A visible cell that still shows another place means the row has changed since it was drawn;
    // the drop is then ignored. A place without a visible cell is still bound.
    if (cell && !(cell->selectedPOI() && cell->selectedPOI()->isEqual(place))) return;
    // The lookup creates an empty entry for a place with no photos yet, and the next line gives it
    // a list.
    auto& list = bindeResult[placePath.row];
    if (!list) list = std::make_shared<AssetList>();
    for (const auto& photo : photos) {
        if (!photo) continue;
        // A photo joins a place once, however it came to be dragged.
        if (std::find(list->begin(), list->end(), photo) != list->end()) continue;
        POI::setPOI(*photo, place);
        list->push_back(photo);
        std::erase(assets, photo);
    }
    if (cell) cell->addAsset(photos);
    // The marks end with the drop, as the dragged photos have left the grid. updateUI() then swaps
    // the grid for the label if none is left.
    selectedAssets.clear();
    updateUI();
    if (assetColView) assetColView->reloadData();
}

// ---- Labels and cells ----

void RLImagePOIBinderViewController::updateUI() {
    // Also true when the screen was opened without photos.
    const bool allBound = assets.empty();
    if (lblLeft) {
        lblLeft->setText(Ostra::localizedCount("TRIP_EDIT_IMAGES_LEFT_PLURAL", static_cast<int64_t>(assets.size())));
        lblLeft->setHidden(allBound);
    }
    if (lblBindAll) lblBindAll->setHidden(!allBound);
    if (assetColView) assetColView->setHidden(allBound);
}

int RLImagePOIBinderViewController::numberOfItemsInSection(ui::CollectionView& view, int) {
    if (&view == poiColView.get()) return static_cast<int>(selectedPOIArr.size());
    return static_cast<int>(assets.size());
}

std::shared_ptr<ui::CollectionViewCell> RLImagePOIBinderViewController::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& path) {
    const auto at = static_cast<size_t>(path.row);
    if (&view == poiColView.get()) {
        auto cell = RLCollectionViewCell::createWithCollection<RLPOICollectionViewCell>(
            poiColView, RLPOICollectionViewCell::kClassName, path);
        // A position past the end returns the cell unfilled, so that a path older than the array
        // cannot read beyond it.
        if (!cell || at >= selectedPOIArr.size()) return cell;
        cell->setSelectedPOI(selectedPOIArr[at]);
        auto entry = bindeResult.find(path.row);
        // A place without photos gets an empty list, which clears what a reused cell showed for
        // another place.
        cell->setAssets(entry != bindeResult.end() && entry->second ? *entry->second : AssetList{});
        return cell;
    }
    auto cell = RLCollectionViewCell::createWithCollection<RLAssetCollectionViewCell>(
        assetColView, RLAssetCollectionViewCell::kClassName, path);
    if (!cell || at >= assets.size()) return cell;
    cell->setAsset(assets[at]);
    cell->setPhotoSelected(std::find(selectedAssets.begin(), selectedAssets.end(), assets[at]) != selectedAssets.end());
    // A drag hides the pressed cell and fades the other marked ones. A cell reused after that has
    // to be made visible again.
    cell->setHidden(false);
    cell->setAlpha(1);
    return cell;
}

std::optional<ui::Size> RLImagePOIBinderViewController::sizeForItemAtIndexPath(ui::CollectionView& view,
                                                                               ui::CollectionViewLayout&,
                                                                               const ui::IndexPath&) {
    return &view == poiColView.get() ? RLPOICollectionViewCell::size() : RLAssetCollectionViewCell::size();
}

void RLImagePOIBinderViewController::didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) {
    if (&view == poiColView.get()) didTapPOI(path);
    else didTapAsset(path);
}

// Turns a photo's mark on or off. The marks hold the photos and not their positions, so they stay
// right when the grid shifts, and changing the one cell saves a reload.
void RLImagePOIBinderViewController::didTapAsset(const ui::IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int>(assets.size())) return;
    const auto& asset = assets[static_cast<size_t>(path.row)];
    auto at = std::find(selectedAssets.begin(), selectedAssets.end(), asset);
    const bool nowSelected = at == selectedAssets.end();
    if (nowSelected) selectedAssets.push_back(asset);
    else selectedAssets.erase(at);
    if (assetColView)
        if (auto cell = std::dynamic_pointer_cast<RLAssetCollectionViewCell>(assetColView->cellForItemAtIndexPath(path)))
            cell->setPhotoSelected(nowSelected);
}

// A place with photos opens them in their own screen; one without offers its removal.
void RLImagePOIBinderViewController::didTapPOI(const ui::IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int>(selectedPOIArr.size())) return;
    auto entry = bindeResult.find(path.row);
    if (entry != bindeResult.end() && entry->second && !entry->second->empty()) {
        auto bound = RLImagePOISelectedViewController::create();
        // Passes the shared list itself, so photos taken out over there are gone from bindeResult
        // too.
        bound->assets = entry->second;
        bound->targetPOI = selectedPOIArr[static_cast<size_t>(path.row)];
        if (auto nav = navigationController()) nav->pushViewController(bound, true);
        return;
    }
    showPlaceSheet(path.row);
}

void RLImagePOIBinderViewController::showPlaceSheet(int index) {
    std::weak_ptr<RLImagePOIBinderViewController> weak = sharedAs<RLImagePOIBinderViewController>();
    auto sheet = RLActionSheet::showWithTitle(
        std::nullopt, view(), core::localized("CANCEL"), std::nullopt, {core::localized("TRIP_EDIT_IMAGES_REMOVE_POI")},
        [weak, index](int button, RLActionSheet&) {
            if (button != 0) return;
            // The removal waits for a later turn of the main loop, so the row is not rebuilt from
            // inside the sheet's own callback. By then the screen may be gone, hence the weak
            // pointer.
            core::RunLoop::main().post([weak, index] {
                if (auto binder = weak.lock()) binder->onDelPOI({0, index});
            });
        },
        nullptr);
    if (sheet) sheet->tag = index;
}

void RLImagePOIBinderViewController::onDelPOI(const ui::IndexPath& path) {
    if (selectedPOIArr.empty()) return;
    if (path.row < 0 || path.row >= static_cast<int>(selectedPOIArr.size())) return;
    // Holds its own pointer, because delPOI() erases the array's element while the place is still
    // in use.
    auto place = selectedPOIArr[static_cast<size_t>(path.row)];
    auto entry = bindeResult.find(path.row);
    // Copied before delPOI() drops the list; the copy is what brings the photos back to the grid.
    // As they go in at the front one by one, a, b come back as b, a.
    AssetList photos = entry != bindeResult.end() && entry->second ? *entry->second : AssetList{};
    delPOI(place);
    for (const auto& photo : photos) addAssetBackWithAsset(photo);
    updateUI();
    reloadCollections();
}

// ---- Drag ----

void RLImagePOIBinderViewController::onAssetPress(ui::GestureRecognizer& recognizer) {
    // The start of a press is measured in the grid to find the photo. The later points are
    // measured in the screen's view, because the snapshot is a child of that view.
    if (!assetColView) return;
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began: {
        auto path = assetColView->indexPathForItemAtPoint(recognizer.locationInView(assetColView));
        if (path) beginDrag(*path);
        break;
    }
    case ui::GestureRecognizerState::Changed:
        dragCellWithPoint(recognizer.locationInView(view()));
        break;
    case ui::GestureRecognizerState::Ended:
    // A cancelled press must end the drag too, or the snapshot would stay on screen and the
    // pressed cell hidden.
    case ui::GestureRecognizerState::Cancelled:
        endDrag(recognizer.locationInView(view()));
        break;
    default:
        break;
    }
}

// Offers to remove the place whether or not it has photos. A tap does so only for a place without
// photos.
void RLImagePOIBinderViewController::onPOIPress(ui::GestureRecognizer& recognizer) {
    if (!poiColView || recognizer.state() != ui::GestureRecognizerState::Began) return;
    auto path = poiColView->indexPathForItemAtPoint(recognizer.locationInView(poiColView));
    if (path && path->row < static_cast<int>(selectedPOIArr.size())) showPlaceSheet(path->row);
}

void RLImagePOIBinderViewController::beginDrag(const ui::IndexPath& path) {
    if (!assetColView || path.row < 0 || path.row >= static_cast<int>(assets.size())) return;
    // Remembered before the cell is looked up, so endDrag() can undo the marking below even when
    // no cell is found and no snapshot appears.
    currentIndex_ = path;
    const auto& pressed = assets[static_cast<size_t>(path.row)];
    // A photo already marked is in the list once, not twice.
    if (std::find(selectedAssets.begin(), selectedAssets.end(), pressed) == selectedAssets.end())
        selectedAssets.push_back(pressed);
    auto cell = assetColView->cellForItemAtIndexPath(path);
    if (!cell) return;
    showDragableCell(cell, static_cast<int>(selectedAssets.size()));
    // The other marked photos gather under the snapshot and fade.
    movedCells_.clear();
    for (const auto& other : assetColView->visibleCells()) {
        auto asset = std::dynamic_pointer_cast<RLAssetCollectionViewCell>(other);
        if (!asset || asset == cell || !asset->isPhotoSelected()) continue;
        auto otherPath = assetColView->indexPathForCell(asset);
        if (!otherPath) continue;
        // Cells before the pressed one slide right and later ones left, each by its own width.
        // With photo 5 pressed, photo 3 moves right and photo 8 moves left.
        const double dx = otherPath->row < path.row ? asset->frame().width() : -asset->frame().width();
        movedCells_.push_back(asset);
        ui::View::animate(kBinderDragFade, [asset, dx] {
            asset->setTransform(gfx::AffineTransform::translation(dx, 0));
            asset->setAlpha(0);
        });
    }
}

// Puts a picture of the cell above the screen and hides the cell itself. The picture has to be
// taken first, while the cell can still be seen, so hiding comes last.
void RLImagePOIBinderViewController::showDragableCell(const std::shared_ptr<ui::CollectionViewCell>& cell, int count) {
    if (mockCell) mockCell->removeFromSuperview();
    const double scale = ui::Screen::mainScreen().scale();
    auto snapshot = std::make_shared<const gfx::Image>(ui::renderToImage(cell, scale));
    mockCell = ui::ImageView::withImage(snapshot);
    // The snapshot belongs to the screen's view, not to the grid, so the cell's bounds are
    // converted to make it start exactly over the cell.
    mockCell->setFrame(cell->convertRectToView(cell->bounds(), view()));
    mockCenter_ = mockCell->center();
    if (selectedCountView) {
        const auto badge = selectedCountView->frame();
        // The badge sits 8 points above the snapshot and begins 15 points before its right edge.
        // On a snapshot 75 wide it spans 60 to 86, which is 11 points past the edge.
        selectedCountView->setFrame({mockCell->frame().width() - 15, -8, badge.width(), badge.height()});
        mockCell->addSubview(selectedCountView);
    }
    if (mockCellLabel) mockCellLabel->setText(badgeText(count));
    view()->addSubview(mockCell);
    auto shown = mockCell;
    ui::View::animate(kBinderDragFade, [shown] { shown->setTransform(gfx::AffineTransform::scale(1.05, 1.05)); });
    cell->setHidden(true);
}

void RLImagePOIBinderViewController::dragCellWithPoint(ui::Point point) {
    if (mockCell) mockCell->setCenter(point);
}

void RLImagePOIBinderViewController::hideDragableCell() {
    if (mockCell) mockCell->removeFromSuperview();
    mockCell = nullptr;
    // Finds the hidden cell through currentIndex_, so this must run before endDrag() clears that
    // value.
    if (assetColView && currentIndex_)
        if (auto cell = assetColView->cellForItemAtIndexPath(*currentIndex_)) cell->setHidden(false);
    // The member is emptied while its cells are being walked back to their place, so a later drag
    // starts with a list of its own.
    for (const auto& moved : std::exchange(movedCells_, {})) {
        ui::View::animate(kBinderDragFade, [moved] {
            moved->setTransform(gfx::AffineTransform::identity());
            moved->setAlpha(1);
        });
    }
}

void RLImagePOIBinderViewController::endDrag(ui::Point point) {
    hideDragableCell();
    if (!currentIndex_) return;
    // Taken and cleared in one step: a further end without a new press stops at the test above.
    const auto pressedPath = *std::exchange(currentIndex_, std::nullopt);
    std::optional<ui::IndexPath> target;
    if (poiColView && !poiColView->isHidden()) {
        // The row has its own coordinates, so the finger's point is converted before it is tested.
        // A hidden row, a point outside it or one between two places gives no target.
        const ui::Point inRow = view()->convertPointToView(point, poiColView);
        if (poiColView->pointInside(inRow, nullptr)) target = poiColView->indexPathForItemAtPoint(inRow);
    }
    if (target) {
        // Passed as a copy, since fillAssetsToPOI() clears selectedAssets before it returns.
        fillAssetsToPOI(AssetList(selectedAssets), *target);
        return;
    }
    // Not dropped on a place: the pressed photo stays only if it was marked.
    if (pressedPath.row < 0 || pressedPath.row >= static_cast<int>(assets.size())) return;
    const auto& pressed = assets[static_cast<size_t>(pressedPath.row)];
    auto cell = assetColView ? std::dynamic_pointer_cast<RLAssetCollectionViewCell>(
                                   assetColView->cellForItemAtIndexPath(pressedPath))
                             : nullptr;
    // beginDrag() adds the pressed photo to the list without marking its cell, and that difference
    // decides here. With a marked and b dragged to an empty spot, b leaves the list and a stays. A
    // photo whose cell cannot be found leaves it as well.
    if (!cell || !cell->isPhotoSelected()) std::erase(selectedAssets, pressed);
}

// ---- Picker and done ----

void RLImagePOIBinderViewController::onShowPOIPIcker() {
    // The coordinates are passed as they stand, so a picker opened before the photos have been
    // read gets an empty text.
    auto picker = RLImagePOIPickerViewController::create();
    picker->locations = locations;
    picker->trip = pickerTrip();
    picker->context = context;
    if (auto nav = navigationController()) nav->pushViewController(picker, true);
    trackEvent(kEvent, "添加拍摄地点POI-启动", Json::object());
}

// Returns the bound photos first, in the order of the places, then the unbound ones. Which photo
// belongs where is not lost in the flat list, as fillAssetsToPOI() has set the place on the photo
// itself.
void RLImagePOIBinderViewController::done() {
    AssetList all;
    all.reserve(static_cast<size_t>(std::max(resultLength, 0)));
    for (const auto& [index, list] : bindeResult)
        if (list) all.insert(all.end(), list->begin(), list->end());
    all.insert(all.end(), assets.begin(), assets.end());
    // From here on, late answers of the nearby request leave the row alone.
    cancelRequest = true;
    Json counts = Json::object();
    for (size_t i = 0; i < selectedPOIArr.size(); ++i) {
        auto entry = bindeResult.find(static_cast<int>(i));
        // Places that never got a list are left out of the event; one whose list has become empty
        // is reported with "0".
        if (entry == bindeResult.end()) continue;
        const auto& place = selectedPOIArr[i];
        const std::string name = place && !place->name.empty() ? place->name : "[UnNamed]";
        // The identifier keeps places of the same name apart. A place named "Cafe" with identifier
        // "12" and three photos is sent as "Cafe12" with "3".
        counts[name + (place ? place->identifier().value_or("") : "")] =
            core::format("%d", static_cast<int>(entry->second ? entry->second->size() : 0));
    }
    trackEvent(kEvent, "完成", counts);
    // If the picker no longer exists, the joined list goes nowhere.
    if (auto picker = imagePicker.lock()) picker->finishImagePicker(all);
}
