/*
 * Shows places as a grid of cells on two screens, the places of a home section and the cities of a
 * place. Each screen registers the cell and sets the grid layout in viewDidLoad, asks for its list
 * in loadData, stores the answer in its own vector and reloads the grid from updateUI. The grid's
 * callbacks read that vector, so it has to be set before the reload. Cells, bounds checks and
 * column arithmetic are shared by both screens, which differ in how they take an answer and open a
 * place.
 */
#include "app/destination/RLDestinationPlaceLists.h"

#include <algorithm>
#include <cmath>

#include "app/destination/DestinationOpening.h"
#include "app/destination/RLDestinationList.h"
#include "app/destination/RLDestinationPlaceCell.h"
#include "app/model/OstraPlace.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/RLCollectionViewFlowLayout.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

// One place cell of `places` for the grid.
std::shared_ptr<ui::CollectionViewCell> placeListCell(ui::CollectionView& view, const ui::IndexPath& indexPath,
                                                      const std::vector<std::shared_ptr<OstraPlace>>& places,
                                                      const std::shared_ptr<ui::ViewController>& owner) {
    // The cell class must have been registered on the view before, as both viewDidLoad methods do.
    // A cell of another type gives nullptr.
    auto cell = std::dynamic_pointer_cast<RLDestinationPlaceCell>(
        view.dequeueReusableCellWithReuseIdentifier(RLDestinationPlaceCell::kClassName, indexPath));
    if (!cell) return nullptr;
    const size_t item = static_cast<size_t>(std::max(indexPath.item(), 0));
    // Cells are reused, so an index past the end clears the data; otherwise the cell would go on
    // showing its former place. Data and owner are set before updateUI, which draws from the
    // cell's state.
    cell->data = item < places.size() ? ui::Value(places[item]) : ui::Value();
    cell->setViewController(owner);
    cell->updateUI();
    return cell;
}

// Gives nullptr for an index outside the list, so a tap on an item that is no longer held does
// nothing.
std::shared_ptr<OstraPlace> placeListAt(const std::vector<std::shared_ptr<OstraPlace>>& places, const ui::IndexPath& path) {
    if (path.item() < 0 || static_cast<size_t>(path.item()) >= places.size()) return nullptr;
    return places[static_cast<size_t>(path.item())];
}

// As many 147-wide columns as fit with gaps of at least 8 (two on a phone), the spare
// width shared out evenly: the gap between columns is whole, the sides take the rest.
constexpr double kPlaceListMinGap = 8;
// A row of n cells needs n cells and n + 1 gaps, which gives n = (width - 8) / (147 + 8) rounded
// down. A width of 320 gives 312 / 155, so 2 columns, and 768 gives 760 / 155, so 4. The lower
// bound of 1 covers a view that has no width yet and keeps the divisions below meaningful.
int placeListColumns(double width) {
    const double cell = RLDestinationPlaceCell::size().width;
    return std::max(1, static_cast<int>((width - kPlaceListMinGap) / (cell + kPlaceListMinGap)));
}
// Shares the spare width over the gaps between columns and the two sides. At 375 two cells leave
// 81, and 81 / 3 gives gaps of 27; at 320 they leave 26, which gives 8 after rounding down. A view
// narrower than one cell gets 0 instead of a negative gap.
double placeListSpacing(double width) {
    const int columns = placeListColumns(width);
    const double spare = width - columns * RLDestinationPlaceCell::size().width;
    return std::max(0.0, std::floor(spare / (columns + 1)));
}
// Must use the same column count and gap as the spacing callback, or the row would no longer fit
// the number of columns worked out. At 320 the row is 2 * 147 + 8 = 302 wide, which leaves 9 on
// each side. Rounding down keeps the row from growing wider than the view.
ui::EdgeInsets placeListInsets(double width) {
    const int columns = placeListColumns(width);
    const double rows = columns * RLDestinationPlaceCell::size().width + (columns - 1) * placeListSpacing(width);
    const double side = std::max(0.0, std::floor((width - rows) / 2));
    return {10, side, 10, side};
}

// A grid: an odd last place stays in the left column.
void placeListGrid(const std::shared_ptr<ui::CollectionView>& view) {
    if (!view) return;
    auto layout = RLCollectionViewFlowLayout::create();
    layout->alignsColumns = true;
    view->setCollectionViewLayout(layout);
}

}  // namespace

// ---- Places of a home section ----

void RLDestinationPlacesViewController::registerClass() {
    // Registers once per process, however often it is called. The named properties let an opener
    // set the title and identifier by key, and the scene entry lets the storyboard build the
    // screen by its class name.
    static const bool done = [] {
        ui::ClassRegistry::shared()
            .registerClass<RLDestinationPlacesViewController, RLViewController>(
                kClassName, [] { return RLViewController::create<RLDestinationPlacesViewController>(); })
            .property("placesTitle", &RLDestinationPlacesViewController::placesTitle)
            .property("placesIdentifier", &RLDestinationPlacesViewController::placesIdentifier);
        ui::Storyboard::define(storyboardName())->registerScene(kClassName, [] {
            return std::make_shared<RLDestinationPlacesViewController>();
        });
        return true;
    }();
    (void)done;
}

void RLDestinationPlacesViewController::viewDidLoad() {
    RLCollectionViewController::viewDidLoad();
    // The cell has to be known to the grid before the first reload asks for one; the base call
    // comes first because it sets up the screen this builds on.
    RLDestinationPlaceCell::registerOn(collection());
    placeListGrid(collection());
}

void RLDestinationPlacesViewController::configUI() {
    RLCollectionViewController::configUI();
    setTitle(placesTitle);
    configUINavBack();
}

void RLDestinationPlacesViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    RLCollectionViewController::loadData();
    // The callbacks hold the screen weakly, so a request still running does not keep a closed
    // screen alive, and a late answer is dropped.
    std::weak_ptr<RLDestinationPlacesViewController> weak = sharedAs<RLDestinationPlacesViewController>();
    RLDestinationList::destinationPlaces(
        placesIdentifier.empty() ? "0" : placesIdentifier,
        [weak](std::vector<std::shared_ptr<OstraPlace>> found) {
            auto self = weak.lock();
            if (!self) return;
            // An empty answer keeps the places already shown. The refresh below runs either way,
            // so the base class still gets its update after the load.
            if (!found.empty()) self->places = std::move(found);
            self->updateUI();
        },
        [weak](const std::string& message, const std::optional<core::Error>& error) {
            // The error is passed as a pointer into the callback's argument and is valid just for
            // the length of this call; nullptr means there is a message without an error.
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message);
        });
}

void RLDestinationPlacesViewController::updateUI() {
    RLCollectionViewController::updateUI();
    // The grid asks again for its count and cells, so a changed list shows up here and not at the
    // moment it is stored.
    if (auto grid = collection()) grid->reloadData();
}

int RLDestinationPlacesViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(places.size());
}

std::shared_ptr<ui::CollectionViewCell> RLDestinationPlacesViewController::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
    return placeListCell(view, indexPath, places, sharedAs<ui::ViewController>());
}

void RLDestinationPlacesViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    // The place is held by its own shared pointer, so it stays valid for the tracking below even
    // if the list is replaced while the place opens.
    auto place = placeListAt(places, indexPath);
    if (!place) return;
    destination::showPlace(place, sharedAs<ui::ViewController>());
    trackEvent("目的地页面点击量", placesTitle, Json{{"_placeName", place->name}});
}

std::optional<ui::Size> RLDestinationPlacesViewController::sizeForItemAtIndexPath(ui::CollectionView&,
                                                                                   ui::CollectionViewLayout&,
                                                                                   const ui::IndexPath&) {
    return RLDestinationPlaceCell::size();
}

std::optional<ui::EdgeInsets> RLDestinationPlacesViewController::insetForSectionAtIndex(ui::CollectionView& view,
                                                                       ui::CollectionViewLayout&, int) {
    // Worked out from the current width at each layout pass, so columns and margins follow a
    // change of the view's size.
    return placeListInsets(view.bounds().width());
}

std::optional<double> RLDestinationPlacesViewController::minimumInteritemSpacingForSectionAtIndex(ui::CollectionView& view,
                                                                        ui::CollectionViewLayout&, int) {
    return placeListSpacing(view.bounds().width());
}

// ---- Cities of a place ----

void RLDestinationCitysViewController::registerClass() {
    // Same registration as for the places screen, with the parent place as a property, since
    // loadData asks for the cities of that place.
    static const bool done = [] {
        ui::ClassRegistry::shared()
            .registerClass<RLDestinationCitysViewController, RLViewController>(
                kClassName, [] { return RLViewController::create<RLDestinationCitysViewController>(); })
            .property("citiesTitle", &RLDestinationCitysViewController::citiesTitle)
            .property("parentPlace", &RLDestinationCitysViewController::parentPlace);
        ui::Storyboard::define(storyboardName())->registerScene(kClassName, [] {
            return std::make_shared<RLDestinationCitysViewController>();
        });
        return true;
    }();
    (void)done;
}

void RLDestinationCitysViewController::viewDidLoad() {
    RLLoadMoreCollectionViewController::viewDidLoad();
    RLDestinationPlaceCell::registerOn(collection());
    placeListGrid(collection());
}

void RLDestinationCitysViewController::configUI() {
    RLLoadMoreCollectionViewController::configUI();
    setTitle(citiesTitle);
    configUINavBack();
}

// Hands the cities already held to the request along with the parent place, and takes back a list
// that replaces them.
void RLDestinationCitysViewController::loadData() {
    RL_ASSERT_MAIN_THREAD();
    RLLoadMoreCollectionViewController::loadData();
    std::weak_ptr<RLDestinationCitysViewController> weak = sharedAs<RLDestinationCitysViewController>();
    RLDestinationList::destinationCitys(
        parentPlace, cities,
        [weak](RLDestinationPage<OstraPlace> page) {
            auto self = weak.lock();
            if (!self) return;
            // The answer replaces the whole list; nothing is appended here, so page.items has to
            // contain each city that should stay visible. Unlike the places screen, an empty
            // answer empties the grid.
            self->cities = std::move(page.items);
            // Stored before updateUI, so the refresh finds the list and its next start from the
            // same page.
            self->moreCities = page.next_start;
            self->updateUI();
        },
        [weak](const std::string& message, const std::optional<core::Error>& error) {
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message);
        });
}

void RLDestinationCitysViewController::updateUI() {
    RLLoadMoreCollectionViewController::updateUI();
    if (auto grid = collection()) grid->reloadData();
}

int RLDestinationCitysViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(cities.size());
}

std::shared_ptr<ui::CollectionViewCell> RLDestinationCitysViewController::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
    return placeListCell(view, indexPath, cities, sharedAs<ui::ViewController>());
}

void RLDestinationCitysViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    auto city = placeListAt(cities, indexPath);
    if (!city) return;
    // The city travels under the key "data", and its name serves as the title if a placeholder has
    // to stand in for the screen.
    auto page = shell::screenOrPlaceholder("RLDestinationPlaceViewController", {{"data", ui::Value(city)}}, city->name);
    // Without a navigation controller there is nothing to push on, so the tap opens no page but is
    // still tracked.
    if (auto nav = navigationController(); nav && page) nav->pushViewController(page, true);
    trackEvent("", citiesTitle, Json{{"_placeName", city->name}});
}

std::optional<ui::Size> RLDestinationCitysViewController::sizeForItemAtIndexPath(ui::CollectionView&,
                                                                                  ui::CollectionViewLayout&,
                                                                                  const ui::IndexPath&) {
    return RLDestinationPlaceCell::size();
}

std::optional<ui::EdgeInsets> RLDestinationCitysViewController::insetForSectionAtIndex(ui::CollectionView& view,
                                                                       ui::CollectionViewLayout&, int) {
    return placeListInsets(view.bounds().width());
}

std::optional<double> RLDestinationCitysViewController::minimumInteritemSpacingForSectionAtIndex(ui::CollectionView& view,
                                                                        ui::CollectionViewLayout&, int) {
    // Takes the same width as the insets above, so gaps and sides come from one column count.
    return placeListSpacing(view.bounds().width());
}
