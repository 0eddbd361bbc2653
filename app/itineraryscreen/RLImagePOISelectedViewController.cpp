/*
 * Builds the screen's view in code and runs its photo grid straight from the list in `assets`,
 * which the grid reads again on each updateUI. A cell's delete callback leads to
 * onPhotoDidRemoved, the remove button by way of an alert to removePOI. Both first let the binder
 * drop its record and then hand the photos back to it as unbound. `targetPOI` must be set before
 * the view loads, since the title is taken from it only once.
 */
#include "app/itineraryscreen/RLImagePOISelectedViewController.h"

#include <algorithm>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIFont+Gotham.h"
#include "app/itineraryscreen/RLImagePOIBinderViewController.h"
#include "app/model/OstraPOI.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/media/Asset.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

std::shared_ptr<RLImagePOISelectedViewController> RLImagePOISelectedViewController::create() {
    return initWithNibName<RLImagePOISelectedViewController>(kClassName);
}

void RLImagePOISelectedViewController::registerNib() {
    ui::Nib::registerNib(kClassName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const auto size = ui::Screen::mainScreen().bounds().size;
        auto view = ui::View::create({0, 0, size.width, size.height - 64});
        view->setBackgroundColor(gfx::Color::fromBytes(251, 247, 237));
        auto count = ui::Label::create({10, 10, size.width - 20, 24});
        count->setFont(Gotham::defaultBoldWithSize(14));
        count->textColor = gfx::Color::fromBytes(80, 80, 80);
        auto layout = RLPhotoGridLayout::create();
        layout->setItemSize(RLPOISelectedImgCell::size());
        layout->setMinimumLineSpacing(8);
        layout->setMinimumInteritemSpacing(4);
        layout->setSectionInset({0, 10, 10, 10});
        // The grid and the button are placed from the view's bottom edge: in a view 504 high the
        // grid covers 40 to 440 and the button 450 to 490.
        const double bottom = view->bounds().height();
        auto photos = ui::CollectionView::create({0, 40, size.width, bottom - 40 - 64}, layout);
        photos->setBackgroundColor(gfx::Color::clear());
        auto remove = ui::Button::create({15, bottom - 54, size.width - 30, 40});
        remove->setBackgroundColor(gfx::Color::fromBytes(230, 70, 60));
        remove->setTitleColor(gfx::Color::white());
        remove->layer()->cornerRadius = 4;
        for (const auto& v : std::vector<std::shared_ptr<ui::View>>{count, photos, remove}) view->addSubview(v);
        // Outlets and the button's target are set only when the owner resolves to this screen.
        // Otherwise the view comes back unwired, a case the null tests in viewDidLoad and updateUI
        // cover.
        if (auto screen = OstraViewControllerBase::nibOwner<RLImagePOISelectedViewController>(owner)) {
            screen->countLabel = count;
            screen->colView = photos;
            screen->delButton = remove;
            remove->addTarget(screen, &RLImagePOISelectedViewController::onDelPOI, ui::ControlEventTouchUpInside);
        }
        return {ui::Value(view)};
    });
}

// Looked up afresh at each use. Null when the parent is no binder, so callers must test it;
// changes then reach only `assets`.
std::shared_ptr<RLImagePOIBinderViewController> RLImagePOISelectedViewController::binder() const {
    return std::dynamic_pointer_cast<RLImagePOIBinderViewController>(parentController());
}

void RLImagePOISelectedViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    navigationItem()->setRightBarButtonItem(nullptr);
    setOstraTitle(targetPOI ? targetPOI->name : "");
    auto self = sharedAs<RLImagePOISelectedViewController>();
    auto ok = OstraViewFactory::okButton();
    ok->accessibilityLabel = "OK";
    ok->addTarget(self, &RLImagePOISelectedViewController::vBack, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(ok));
    // The cell class is registered before the data source is attached, so the grid cannot ask for
    // a cell of an unknown class.
    if (colView) {
        RLCollectionViewCell::registerCollectionView<RLPOISelectedImgCell>(colView);
        colView->setDataSource(self);
        colView->setDelegate(self);
    }
    updateUI();
}

// Must follow each change to `assets` while the screen is shown: the label and the grid do not
// watch the list. A null list counts as 0 photos.
void RLImagePOISelectedViewController::updateUI() {
    const int count = assets ? static_cast<int>(assets->size()) : 0;
    if (countLabel) countLabel->setText(Ostra::localizedCount("TRIP_EDIT_IMAGES_ADDED_PLURAL", count));
    if (delButton) {
        delButton->setTitle(core::localized("TRIP_EDIT_IMAGES_REMOVE_POI"), ui::ControlStateNormal);
        delButton->setTitle(core::localized("TRIP_EDIT_IMAGES_REMOVE_POI"), ui::ControlStateHighlighted);
    }
    if (colView) colView->reloadData();
}

int RLImagePOISelectedViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return assets ? static_cast<int>(assets->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> RLImagePOISelectedViewController::cellForItemAtIndexPath(
    ui::CollectionView&, const ui::IndexPath& path) {
    auto cell = RLCollectionViewCell::createWithCollection<RLPOISelectedImgCell>(
        colView, RLPOISelectedImgCell::kClassName, path);
    // A row outside the list gets the bare cell, without photo or callback; with three photos only
    // rows 0 to 2 are filled.
    if (!cell || !assets || path.row < 0 || path.row >= static_cast<int>(assets->size())) return cell;
    cell->setSelectedAsset((*assets)[static_cast<size_t>(path.row)]);
    // The callback holds the screen weakly: the screen owns the grid, which holds its cells, so a
    // strong pointer here would form a cycle.
    std::weak_ptr<RLImagePOISelectedViewController> weak = sharedAs<RLImagePOISelectedViewController>();
    cell->onAssetDeleted = [weak](const std::shared_ptr<media::Asset>& photo) {
        if (auto screen = weak.lock()) screen->onPhotoDidRemoved(photo);
    };
    return cell;
}

// The position is worked out before the binder is called, because the binder changes the same
// list: deleting B from A, B, C passes index 1. A photo no longer in the list, such as one from a
// second tap, is ignored.
void RLImagePOISelectedViewController::onPhotoDidRemoved(const std::shared_ptr<media::Asset>& photo) {
    if (!assets || !photo) return;
    auto at = std::find(assets->begin(), assets->end(), photo);
    if (at == assets->end()) return;
    const int index = static_cast<int>(at - assets->begin());
    auto below = binder();
    if (below) below->removeFromBindeResult(targetPOI, index);
    // Gone already when the binder took it out of the shared list.
    std::erase(*assets, photo);
    if (below) below->addAssetBackWithAsset(photo);
    updateUI();
    if (assets->empty()) vBack();
}

// Removes nothing itself: the screen is the alert's delegate, and the answer arrives in
// alertViewClickedButtonAtIndex.
void RLImagePOISelectedViewController::onDelPOI() {
    auto alert = ui::AlertView::create(core::localized("ALERT_DEFAULT_TITLE"),
                                       core::localized("TRIP_EDIT_IMAGES_REMOVE_POI_ALERT"),
                                       std::static_pointer_cast<ui::AlertViewDelegate>(
                                           sharedAs<RLImagePOISelectedViewController>()),
                                       core::localized("CANCEL"), {core::localized("CONFIRM")});
    alert->show();
}

// CANCEL is button 0 and CONFIRM button 1; an index other than 0 counts as consent. The screen
// closes only after removePOI has given the photos back.
void RLImagePOISelectedViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int index) {
    if (index == 0) return;  // CANCEL
    removePOI();
    vBack();
}

// The place is dropped before its photos are handed back one by one, and the local copy keeps them
// alive in between. Without a binder only the list is emptied.
void RLImagePOISelectedViewController::removePOI() {
    auto below = binder();
    // The photos first: delPOI drops the binder's list, which is this one.
    const ImagePOIAssetList photos = assets ? *assets : ImagePOIAssetList{};
    if (below) below->delPOI(targetPOI);
    if (below)
        for (const auto& photo : photos) below->addAssetBackWithAsset(photo);
    if (assets) assets->clear();
}
