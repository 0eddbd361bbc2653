/*
 * Two grids of points of interest, the empty note they share, the mapping between categories and
 * tabs, and a footer button that leads to a full list. The nearby grid obtains a position, then
 * loads pages through its RLPOIsNearby model; the near-me grid receives its coordinate from
 * outside and gets its results through the search callbacks it inherits. Both then reload the
 * grid, swap it with the note when there is nothing to show, and update the paging footer. That
 * footer is created by the grid itself, so each controller picks up its paginator when the footer
 * is dequeued and forwards scrolling to it.
 */
#include "app/destination/RLDestinationNearbyGrids.h"

#include <algorithm>

#include "app/destination/DestinationFirstFix.h"
#include "app/destination/DestinationOpening.h"
#include "app/destination/DestinationScenes.h"
#include "app/destination/RLPOIsNearby.h"
#include "app/destination/RLPhoneDestinationAroundViewController.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/RLPlaceSubitem.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {
// The reuse identifier both grids dequeue by. Either the real cell class or the name cell is
// registered under it, so the code that fills cells need not know which one it has.
constexpr const char* kNearbyGridCell = "DestNearByCell";
constexpr const char* kNearbyGridCellClass = "RLDestNearByCell";
// The around tab's stand-in while the point-of-interest cell is not registered.
constexpr const char* kNearbyGridNameCell = "RLDestinationAroundNameCell";
constexpr const char* kNearbyGridFooter = "PageFooterView";
const gfx::Color kNearbyGridBackground = gfx::RGB(251, 247, 237);

// Values go in by key because the cell's class is chosen at run time. A key that cannot be set is
// logged, not passed on to the caller; the near-me grid's failures are also logged under the
// nearby grid's class name.
void nearbyGridHand(const std::shared_ptr<ui::View>& view, const char* key, const ui::Value& value) {
    core::logIfFailed(ui::ClassRegistry::shared().setValueForKey(view, key, value),
                      RLPhoneDestPOINearbyCollectionViewController::kClassName, std::string("handing over ") + key);
}

// Both grids' root: the empty note under a bouncing grid with 10-point gaps,
// the screen's height less the bars and tabs above it.
std::shared_ptr<ui::View> makeNearbyGridRoot(destination::EmptyNote& note, std::shared_ptr<ui::CollectionView>& grid) {
    const auto size = ui::Screen::mainScreen().bounds().size;
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height - 104));
    root->setBackgroundColor(kNearbyGridBackground);
    // The note goes into the root before the grid, whose background would cover it. Showing the
    // note therefore takes two steps: unhide it and hide the grid.
    note = destination::EmptyNote::make(root);
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setMinimumLineSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    grid = ui::CollectionView::create(root->bounds(), layout);
    grid->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    grid->setBackgroundColor(kNearbyGridBackground);
    // Lets the grid be dragged even when its items do not fill the height.
    grid->alwaysBounceVertical = true;
    root->addSubview(grid);
    return root;
}
}  // namespace

// ---- Categories ----

namespace destination {

// Image name and text key for a category's empty note; nullopt for a category without one of its
// own, which setCategory() takes as leave the note alone.
std::optional<std::pair<const char*, const char*>> emptyNoteForCategory(int category) {
    switch (category) {
        case 0: return std::pair{"place_holder_cell.png", "DESTIATION_TRAVEL_NO"};
        case 5: return std::pair{"poi_search_no_5.png", "DESTIATION_POI_SEARCH_NO_5"};
        case 6: return std::pair{"poi_search_no_6.png", "DESTIATION_POI_SEARCH_NO_6"};
        case 10: return std::pair{"poi_search_no_10.png", "DESTIATION_POI_SEARCH_NO_10"};
        case 11: return std::pair{"poi_search_no_11.png", "DESTIATION_POI_SEARCH_NO_11"};
        case 21: return std::pair{"poi_search_no_21.png", "DESTIATION_POI_SEARCH_NO_21"};
        default: return std::nullopt;
    }
}

// The array's order is the tab order, which tabIndexForCategory() searches in reverse. Index 1
// gives 11 and index 4 gives 21; an index outside 0 to 5 falls back to 11, not to the first tab's
// 0.
int categoryForTabIndex(int index) {
    static constexpr int kCategories[] = {0, 11, 10, 5, 21, 6};
    if (index >= 0 && index < 6) return kCategories[index];
    return 11;
}

// The inverse of categoryForTabIndex() for the six known categories: 21 gives 4, 6 gives 5. An
// unknown category such as 7 gives 0, the same answer as category 0, so the result is always a
// usable tab index.
int tabIndexForCategory(int category) {
    for (int i = 0; i < 6; ++i)
        if (categoryForTabIndex(i) == category) return i;
    return 0;
}

EmptyNote EmptyNote::make(const std::shared_ptr<ui::View>& root) {
    EmptyNote note;
    const double width = root->bounds().width();
    note.viewNote = ui::View::create(ui::Rect(0, 60, width, 200));
    note.viewNote->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    // On a root 320 points wide the image starts at (320 - 120) / 2 = 100 and ends at 110 down, 10
    // points above the label.
    note.imageNote = ui::ImageView::create(ui::Rect((width - 120) / 2, 0, 120, 110));
    note.imageNote->setContentMode(ui::ContentMode::Center);
    note.labNote = ui::Label::create(ui::Rect(20, 120, width - 40, 40));
    note.labNote->numberOfLines = 2;
    note.labNote->textAlignment = gfx::TextAlignment::Center;
    note.labNote->textColor = gfx::RGB(153, 153, 153);
    note.labNote->setFont(gfx::Font::systemFontOfSize(14));
    note.labNote->setBackgroundColor(gfx::Color::clear());
    // A text is in place from the start, but no image; this is what a category without its own
    // note will show.
    note.labNote->setText(core::localized("DESTIATION_TRAVEL_NO"));
    note.viewNote->addSubview(note.imageNote);
    note.viewNote->addSubview(note.labNote);
    // Hidden until a finished load turns out empty, so the note does not flash up while the first
    // request is running.
    note.viewNote->setHidden(true);
    root->addSubview(note.viewNote);
    return note;
}

// An unknown category keeps the current image and text, and a note that make() has not filled yet
// is left untouched.
void EmptyNote::setCategory(int category) {
    auto found = emptyNoteForCategory(category);
    if (!found || !imageNote) return;
    imageNote->setImage(ui::imageNamed(found->first));
    labNote->setText(core::localized(found->second));
}

}  // namespace destination

// ---- The nearby grid ----

std::shared_ptr<RLPhoneDestPOINearbyCollectionViewController> RLPhoneDestPOINearbyCollectionViewController::create() {
    registerClass();
    return destination::makeScene<RLPhoneDestPOINearbyCollectionViewController>();
}

void RLPhoneDestPOINearbyCollectionViewController::registerClass() {
    // Its stand-in cell is the around tab's.
    RLPhoneDestinationAroundViewController::registerClass();
    // Both values are copied into the model when it is first made and currentType also picks the
    // empty note, so they must be set before the view loads or the model is asked for anything.
    destination::registerOwnScene<RLPhoneDestPOINearbyCollectionViewController>()
        .property("parentPoi", &RLPhoneDestPOINearbyCollectionViewController::parentPoi)
        .property("currentType", &RLPhoneDestPOINearbyCollectionViewController::currentType);
}

void RLPhoneDestPOINearbyCollectionViewController::loadView() {
    setView(makeNearbyGridRoot(note, colView));
}

void RLPhoneDestPOINearbyCollectionViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // Loading the view starts from distance order and an invalid coordinate, whatever was set on
    // these two fields before.
    filterBy = "distance";
    coord = geo::kCoordinateInvalid;
    note.setCategory(currentType);
    // Decided once, when the view loads: a cell class registered later does not change this grid.
    const bool real = ui::ClassRegistry::shared().isRegistered(kNearbyGridCellClass);
    colView->registerClassNamed(real ? kNearbyGridCellClass : kNearbyGridNameCell, kNearbyGridCell);
    colView->registerSupplementaryFactory(ui::CollectionElementKindSectionFooter, kNearbyGridFooter,
                                          []() -> std::shared_ptr<ui::CollectionReusableView> {
                                              return RLCollectionReusableFooterView::create();
                                          });
    auto self = sharedAs<RLPhoneDestPOINearbyCollectionViewController>();
    colView->setDataSource(self);
    colView->setDelegate(self);
}

// Made on first use, with parentPoi and currentType as they are at that moment. Changing either
// field afterwards does not reach the existing model.
const std::shared_ptr<RLPOIsNearby>& RLPhoneDestPOINearbyCollectionViewController::model() {
    if (!poisNearby) {
        poisNearby = RLPOIsNearby::nearby(parentPoi);
        poisNearby->currentType = currentType;
    }
    return poisNearby;
}

// Asking this is enough to create the model, so parentPoi must already be set.
bool RLPhoneDestPOINearbyCollectionViewController::isModelLoaded() { return model()->loaded; }

void RLPhoneDestPOINearbyCollectionViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    using Self = RLPhoneDestPOINearbyCollectionViewController;
    // Passes on where the coordinate and the pending first fix are stored, and load() as the step
    // that follows; load() itself just reads coord.
    destination::loadAtPosition(sharedAs<Self>(), &Self::coord, &Self::firstFix_, &Self::load);
}

void RLPhoneDestPOINearbyCollectionViewController::load() {
    // The request can outlast the screen. With a weak pointer it does not keep the screen alive,
    // and an answer that comes after the screen has gone is dropped.
    std::weak_ptr<RLPhoneDestPOINearbyCollectionViewController> weak =
        sharedAs<RLPhoneDestPOINearbyCollectionViewController>();
    model()->loadListWithCoord(
        coord, filterBy,
        [weak] {
            if (auto self = weak.lock()) self->modelDidLoad();
        },
        [weak] {
            if (auto self = weak.lock()) self->pageFailed();
        });
}

void RLPhoneDestPOINearbyCollectionViewController::pageFailed() {
    // The paginator is null when no footer has been dequeued yet. Otherwise the temporary from
    // lock() keeps it alive until the call returns.
    destination::showPageFailure(*this, paginator.lock().get());
}

void RLPhoneDestPOINearbyCollectionViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    // Grid and note are always switched as a pair, so that exactly one of them is visible, also
    // when a later load brings items after an empty one.
    const bool empty = model()->list.empty();
    colView->setHidden(empty);
    note.viewNote->setHidden(!empty);
    colView->reloadData();
    // There may be no footer yet, as the grid asks for one during layout. It then gets its hidden
    // state in viewForSupplementaryElementOfKind instead.
    if (auto footer = paginator.lock()) {
        footer->setHidden(!model()->hasMore());
        footer->endLoading();
    }
}

// filterBy serves twice: it is sent with the request and handed to the cells, so it is changed
// before sort() starts the new load.
void RLPhoneDestPOINearbyCollectionViewController::sortByDistance() {
    filterBy = "distance";
    sort();
}

void RLPhoneDestPOINearbyCollectionViewController::sortByPopular() {
    filterBy = "default";
    sort();
}

void RLPhoneDestPOINearbyCollectionViewController::sort() {
    RL_ASSERT_MAIN_THREAD();
    showWVProgressHUD();
    // The list is emptied and the grid reloaded before the new request, so the grid's item count
    // agrees with the list while the answer is awaited and no items in the old order stay on show.
    model()->clearList();
    colView->reloadData();
    loadModel();
}

void RLPhoneDestPOINearbyCollectionViewController::scrollViewSrollToTop() {
    if (colView) colView->setContentOffset(ui::Point(0, 0), true);
}

int RLPhoneDestPOINearbyCollectionViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(model()->list.size());
}

std::shared_ptr<ui::CollectionViewCell> RLPhoneDestPOINearbyCollectionViewController::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
    auto cell = view.dequeueReusableCellWithReuseIdentifier(kNearbyGridCell, indexPath);
    // A negative index is raised to 0 before the cast, which would otherwise turn -1 into a huge
    // number. An index past the end hands over a null poi, so a reused cell does not keep its
    // former one.
    const auto item = static_cast<size_t>(std::max(indexPath.item(), 0));
    const auto& list = model()->list;
    nearbyGridHand(cell, "poi", ui::Value(item < list.size() ? list[item] : nullptr));
    nearbyGridHand(cell, "filterBy", ui::Value(filterBy));
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> RLPhoneDestPOINearbyCollectionViewController::viewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, const ui::IndexPath& indexPath) {
    auto footer = std::dynamic_pointer_cast<RLCollectionReusableFooterView>(
        view.dequeueReusableSupplementaryViewOfKind(kind, kNearbyGridFooter, indexPath));
    if (!footer) return nullptr;
    // The grid creates the footer, so this is where the controller gets hold of its paginator. It
    // keeps a weak pointer, becomes the paginator's delegate and sets the hidden state at once,
    // since modelDidLoad() may have run before this footer existed.
    if (auto taken = footer->paginator.lock()) {
        paginator = taken;
        taken->delegate = std::static_pointer_cast<RLPaginatorDelegate>(
            sharedAs<RLPhoneDestPOINearbyCollectionViewController>());
        taken->setHidden(!model()->hasMore());
    }
    return footer;
}

void RLPhoneDestPOINearbyCollectionViewController::didSelectItemAtIndexPath(ui::CollectionView&,
                                                                            const ui::IndexPath& indexPath) {
    const auto item = static_cast<size_t>(std::max(indexPath.item(), 0));
    const auto& list = model()->list;
    if (item >= list.size()) return;
    // Holds its own reference, so the name is still there for the event even if opening the screen
    // changes the list.
    auto poi = list[item];
    destination::showPlace(poi, sharedAs<ui::ViewController>());
    trackEvent("POI CELL点击", poi ? poi->name : std::string(), Json());
}

// With the 15-point insets and 10-point gap, two cells fill a 320-point width exactly: 15 + 140 +
// 10 + 140 + 15 = 320. A larger cell, gap or inset would drop that width to one column.
std::optional<ui::Size> RLPhoneDestPOINearbyCollectionViewController::sizeForItemAtIndexPath(ui::CollectionView&,
                                                                                             ui::CollectionViewLayout&,
                                                                                             const ui::IndexPath&) {
    return ui::Size(140, 140);
}

std::optional<ui::EdgeInsets> RLPhoneDestPOINearbyCollectionViewController::insetForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return ui::EdgeInsets(15, 15, 15, 15);
}

// Without further pages the footer takes no room at all. An existing footer is hidden in the same
// step, which also stops the scroll handlers below from forwarding to it.
std::optional<ui::Size> RLPhoneDestPOINearbyCollectionViewController::referenceSizeForFooterInSection(
    ui::CollectionView&, ui::CollectionViewLayout&, int) {
    const bool more = model()->hasMore();
    if (auto footer = paginator.lock()) footer->setHidden(!more);
    return more ? ui::Size(320, 40) : ui::Size(0, 0);
}

void RLPhoneDestPOINearbyCollectionViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // A hidden footer means there are no more pages, so it is not told about scrolling and cannot
    // react to it.
    if (auto footer = paginator.lock(); footer && !footer->isHidden()) footer->didScroll(scrollView);
}

void RLPhoneDestPOINearbyCollectionViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    // The same condition as in scrollViewDidScroll, so the paginator hears of both the movement
    // and its end, or of neither.
    if (auto footer = paginator.lock(); footer && !footer->isHidden()) footer->didEndDragging(scrollView);
}

// ---- The near-me grid ----

std::shared_ptr<RLPhoneDestinationMyNearbyCollectionViewController>
RLPhoneDestinationMyNearbyCollectionViewController::create() {
    registerClass();
    return destination::makeScene<RLPhoneDestinationMyNearbyCollectionViewController>();
}

void RLPhoneDestinationMyNearbyCollectionViewController::registerClass() {
    RLPhoneDestinationAroundViewController::registerClass();
    using Self = RLPhoneDestinationMyNearbyCollectionViewController;
    // The coordinate goes through setCenterCoord() rather than straight into a field, so whatever
    // that setter does also happens when the value is set by name. The type is stored plainly and
    // has to be there before viewDidLoad() picks the note.
    destination::registerOwnScene<Self>()
        .receive<geo::Coordinate>("centerCoord", [](Self& self, geo::Coordinate c) { self.setCenterCoord(c); })
        .receive<int>("type", [](Self& self, int category) { self.type = category; });
}

void RLPhoneDestinationMyNearbyCollectionViewController::loadView() {
    setView(makeNearbyGridRoot(note, colView));
}

void RLPhoneDestinationMyNearbyCollectionViewController::viewDidLoad() {
    OstraSearchPOIViewController::viewDidLoad();
    note.setCategory(type);
    const bool real = ui::ClassRegistry::shared().isRegistered(kNearbyGridCellClass);
    colView->registerClassNamed(real ? kNearbyGridCellClass : kNearbyGridNameCell, kNearbyGridCell);
    colView->registerSupplementaryFactory(ui::CollectionElementKindSectionFooter, kNearbyGridFooter,
                                          []() -> std::shared_ptr<ui::CollectionReusableView> {
                                              return RLCollectionReusableFooterView::create();
                                          });
    auto self = sharedAs<RLPhoneDestinationMyNearbyCollectionViewController>();
    // The casts name which of this object's interfaces the setter is to receive.
    colView->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    colView->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self));
}

void RLPhoneDestinationMyNearbyCollectionViewController::viewWillAppear(bool animated) {
    OstraSearchPOIViewController::viewWillAppear(animated);
    // The parent gives the position: this grid never waits for one itself.
    RoamlightLocationManager::sharedInstance()->removeListener(sharedAs<OstraSearchPOIViewController>());
    // Shown only until there is a first result, so coming back to a filled grid raises no
    // indicator. The success, failure and cancel callbacks each take it down again.
    if (!result()) showWVProgressHUD();
}

// The base class handles the answer before resultCount() is read, so that the choice between grid
// and note is made on the new result. Request and response are moved into that call and must not
// be used after it.
void RLPhoneDestinationMyNearbyCollectionViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                                         std::shared_ptr<OstraResponse> response) {
    hideWVProgressHUD();
    OstraSearchPOIViewController::succeedCallback(std::move(request), std::move(response));
    const bool empty = resultCount() == 0;
    colView->setHidden(empty);
    note.viewNote->setHidden(!empty);
    modelDidLoad();
}

void RLPhoneDestinationMyNearbyCollectionViewController::failCallback(std::shared_ptr<OstraRequest> request,
                                                                      const core::Error* error,
                                                                      std::shared_ptr<OstraResponse> response) {
    hideWVProgressHUD();
    // A failed page has to end the footer's loading state too. Grid and note stay as they were, so
    // items already shown remain.
    if (auto footer = paginator.lock()) footer->endLoading();
    OstraSearchPOIViewController::failCallback(std::move(request), error, std::move(response));
}

// A cancelled request brings neither success nor failure here, so the indicator has to be taken
// down in this callback as well.
void RLPhoneDestinationMyNearbyCollectionViewController::cancelCallback(std::shared_ptr<OstraRequest> request) {
    hideWVProgressHUD();
    OstraSearchPOIViewController::cancelCallback(std::move(request));
}

void RLPhoneDestinationMyNearbyCollectionViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    // The grid does not exist before the view is loaded; a call that early has nothing to refresh.
    if (!colView) return;
    colView->reloadData();
    if (auto footer = paginator.lock()) {
        footer->setHidden(!more());
        footer->endLoading();
    }
}

void RLPhoneDestinationMyNearbyCollectionViewController::scrollViewSrollToTop() {
    if (colView) colView->setContentOffset(ui::Point(0, 0), true);
}

int RLPhoneDestinationMyNearbyCollectionViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return resultCount();
}

std::shared_ptr<ui::CollectionViewCell> RLPhoneDestinationMyNearbyCollectionViewController::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
    auto cell = view.dequeueReusableCellWithReuseIdentifier(kNearbyGridCell, indexPath);
    const int item = indexPath.item();
    std::shared_ptr<OstraPlace> poi;
    // result() can be null before the first answer, so it is dereferenced only once the index has
    // passed the resultCount() check. An index out of range, negative ones included, leaves poi
    // null.
    if (item >= 0 && item < resultCount()) poi = (*result())[static_cast<size_t>(item)];
    nearbyGridHand(cell, "poi", ui::Value(poi));
    // This grid has no choice of order, so its cells are always told "distance".
    nearbyGridHand(cell, "filterBy", ui::Value(std::string("distance")));
    return cell;
}

std::shared_ptr<ui::CollectionReusableView>
RLPhoneDestinationMyNearbyCollectionViewController::viewForSupplementaryElementOfKind(ui::CollectionView& view,
                                                                                     const std::string& kind,
                                                                                     const ui::IndexPath& indexPath) {
    auto footer = std::dynamic_pointer_cast<RLCollectionReusableFooterView>(
        view.dequeueReusableSupplementaryViewOfKind(kind, kNearbyGridFooter, indexPath));
    if (!footer) return nullptr;
    // As in the nearby grid, the paginator is reachable only through the dequeued footer; from
    // here on scrolling and load results act on this one.
    if (auto taken = footer->paginator.lock()) {
        paginator = taken;
        taken->delegate = std::static_pointer_cast<RLPaginatorDelegate>(
            sharedAs<RLPhoneDestinationMyNearbyCollectionViewController>());
        taken->setHidden(!more());
    }
    return footer;
}

void RLPhoneDestinationMyNearbyCollectionViewController::didSelectItemAtIndexPath(ui::CollectionView&,
                                                                                  const ui::IndexPath& indexPath) {
    const int item = indexPath.item();
    // Unlike the nearby grid, a negative index is ignored here rather than taken as the first
    // item.
    if (item < 0 || item >= resultCount()) return;
    auto poi = (*result())[static_cast<size_t>(item)];
    // The value is cast to OstraPlace, so it is stored under that pointer type. The point's name
    // goes along as the text for a placeholder screen.
    auto page = shell::screenOrPlaceholder("RLDestinationPOIViewController", {{"poi", ui::Value(std::static_pointer_cast<OstraPlace>(poi))}},
                                           poi ? poi->name : std::string());
    // Without a navigation controller or a page nothing is pushed, yet the tap is still recorded
    // below.
    if (auto nav = navigationController(); nav && page) nav->pushViewController(page, true);
    trackEvent("POI CELL点击", poi ? poi->name : std::string(), Json());
}

// The same size and insets as the nearby grid, so both show two columns on a 320-point width.
std::optional<ui::Size> RLPhoneDestinationMyNearbyCollectionViewController::sizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout&, const ui::IndexPath&) {
    return ui::Size(140, 140);
}

std::optional<ui::EdgeInsets> RLPhoneDestinationMyNearbyCollectionViewController::insetForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return ui::EdgeInsets(15, 15, 15, 15);
}

std::optional<ui::Size> RLPhoneDestinationMyNearbyCollectionViewController::referenceSizeForFooterInSection(
    ui::CollectionView&, ui::CollectionViewLayout&, int) {
    // Hidden state and size follow the same more() answer, so a footer without room is not left
    // visible.
    if (auto footer = paginator.lock()) footer->setHidden(!more());
    return more() ? ui::Size(320, 40) : ui::Size(0, 0);
}

void RLPhoneDestinationMyNearbyCollectionViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto footer = paginator.lock(); footer && !footer->isHidden()) footer->didScroll(scrollView);
}

void RLPhoneDestinationMyNearbyCollectionViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (auto footer = paginator.lock(); footer && !footer->isHidden()) footer->didEndDragging(scrollView);
}

// ---- The "see all" footer ----

void RLDestNearbyReuseableFooterView::registerClass() {
    // Clears an earlier registration first, so calling this again replaces the class instead of
    // registering it twice.
    ui::ClassRegistry::shared().unregisterClass(kClassName);
    ui::ClassRegistry::shared()
        .registerClass<RLDestNearbyReuseableFooterView>(kClassName,
                                                        [] { return std::make_shared<RLDestNearbyReuseableFooterView>(); })
        .property("place", &RLDestNearbyReuseableFooterView::place)
        .receive<std::string>("poiKey",
                              [](RLDestNearbyReuseableFooterView& self, std::string key) { self.setPoiKey(key); })
        .receive<int64_t>("poiCount", [](RLDestNearbyReuseableFooterView& self, int64_t count) {
            // The count arrives as 64 bits and is limited before it is narrowed: -3 becomes 0 and
            // 5000000000 becomes 2147483647, where a plain cast would give an unrelated number.
            self.setPoiCount(static_cast<int>(std::clamp<int64_t>(count, 0, INT32_MAX)));
        })
        .receive<std::shared_ptr<ui::ViewController>>(
            "controller",
            [](RLDestNearbyReuseableFooterView& self, std::shared_ptr<ui::ViewController> to) { self.controller = to; });
}

// Can be called any number of times; the button is made once. It needs shared_from_this(), so the
// view must already be held by a shared pointer, which rules out calling it from the constructor.
void RLDestNearbyReuseableFooterView::build() {
    if (btnDetail) return;
    // Laid out by layoutSubviews: the view is often made 0 wide and sized later.
    btnDetail = ui::Button::create(ui::Rect(15, 0, std::max(0.0, bounds().width() - 30), 30));
    btnDetail->titleLabel()->setFont(gfx::Font::systemFontOfSize(13));
    btnDetail->setTitleColor(gfx::RGB(74, 189, 204), ui::ControlStateNormal);
    // The view owns the button and the button owns this action, so a strong pointer here would
    // keep the view alive for good.
    std::weak_ptr<RLDestNearbyReuseableFooterView> weak =
        std::static_pointer_cast<RLDestNearbyReuseableFooterView>(shared_from_this());
    btnDetail->addAction(
        [weak](const auto&, const auto*) {
            if (auto self = weak.lock()) self->onMoreButton();
        },
        ui::ControlEventTouchUpInside);
    addSubview(btnDetail);
}

void RLDestNearbyReuseableFooterView::layoutSubviews() {
    RLCollectionReusableView::layoutSubviews();
    // The same formula as in build(): a width of 320 gives a button of 290, and a width of 0 gives
    // 0 instead of -30.
    if (btnDetail) btnDetail->setFrame(ui::Rect(15, 0, std::max(0.0, bounds().width() - 30), 30));
}

// Keeps the key as text and also as a number, which the category switches use: "11" becomes 11.
// The text is wrapped in a Json because toInt() reads one; 0 is passed as the fallback and ends in
// the default cases below.
void RLDestNearbyReuseableFooterView::setPoiKey(const std::string& key) {
    poiKey = key;
    Json text = key;
    poiType = static_cast<int>(core::toInt(&text, 0));
}

// Must cover the same numbers as subitemForCategory(), or the button would name one category and
// open another. Other numbers, 0 included, read as cities in both.
std::string RLDestNearbyReuseableFooterView::categoryName(int type) {
    switch (type) {
        case 5: return core::localized("DESTINATION_FILTER_RESTAURANTS");
        case 6: return core::localized("DESTINATION_FILTER_SHOPPINGS");
        case 10: return core::localized("DESTINATION_FILTER_HOTELS");
        case 11: return core::localized("DESTINATION_FILTER_ATTRACTIONS");
        case 21: return core::localized("DESTINATION_FILTER_ACTIVITIES");
        default: return core::localized("DEST_CITYS");
    }
}

// Writes the title from the place and poiType as they are now, so "place" and "poiKey" have to be
// set before "poiCount"; setting them later does not rewrite it. With 12 and key "5", the format
// receives 12 and the restaurants name. A missing place uses the format for places that are not
// points of interest.
void RLDestNearbyReuseableFooterView::setPoiCount(int count) {
    build();
    poiCount = count;
    const char* format = place && place->isPOI() ? "DESTINATION_PLACE_AROUND_SUF" : "DESTINATION_PLACE_POI_SUF";
    const std::string title = core::format(core::localized(format), count, categoryName(poiType));
    btnDetail->setTitle(title, ui::ControlStateNormal);
    btnDetail->setTitle(title, ui::ControlStateHighlighted);
}

// Returns the first sub-list of the wanted kind in list order, skipping null entries. It is null
// when there is no place, no list or no match, and onMoreButton() has to cope with that.
std::shared_ptr<RLPlaceSubitem> RLDestNearbyReuseableFooterView::subitemForCategory() const {
    if (!place || !place->subItemList) return nullptr;
    RLPlaceSubitemKind wanted = RLPlaceSubitemKind::Unknown;
    switch (poiType) {
        case 5: wanted = RLPlaceSubitemKind::Restaurant; break;
        case 6: wanted = RLPlaceSubitemKind::Mall; break;
        case 10: wanted = RLPlaceSubitemKind::Hotel; break;
        case 11: wanted = RLPlaceSubitemKind::Sights; break;
        case 21: wanted = RLPlaceSubitemKind::Experience; break;
        default: wanted = RLPlaceSubitemKind::City; break;
    }
    for (const auto& item : *place->subItemList)
        if (item && item->kind() == wanted) return item;
    return nullptr;
}

void RLDestNearbyReuseableFooterView::onMoreButton() {
    // The footer does not own the screen it acts for; once that screen is gone, a tap does
    // nothing.
    auto to = controller.lock();
    if (!to) return;
    const std::string placeName = place ? place->name : std::string();
    // A point of interest opens the tabs around it, and the category is turned into a tab
    // position: poiType 10 selects tab 2, and an unknown type tab 0.
    if (place && place->isPOI()) {
        // The tab that shows this category, in the tab collection's order.
        to->performSegueWithIdentifier("RLNearbyPOI", ui::Value(destination::tabIndexForCategory(poiType)));
        outside::Analytics::event("POI附近的POI列表显示", placeName);
        return;
    }
    // A place without a matching sub-list still performs the segue, with a null item, so the
    // receiving side must accept null; the event then carries an empty name.
    auto item = subitemForCategory();
    to->performSegueWithIdentifier("RLNearbyNotPOI", ui::Value(item));
    outside::Analytics::event("POI列表显示", item ? item->name : std::string());
}
