/*
 * Shows a trip's photos in a grid and makes the tapped one the cover. prepareWithWaypoints filters
 * the points into waypointHasPhotos, and a position in that list is also the cell: the row is the
 * index divided by numberOfColumns, the column the remainder. imagesOrUrlsForRow and doDone read
 * the same list, so its order must not change while the grid shows. A tap runs through
 * setImageSelected into doDone, which tells the delegate and the services hook and pops the
 * screen.
 */
#include "app/trip/OstraTripCoverViewController.h"

#include <algorithm>

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraServicesHooks.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

std::shared_ptr<OstraTripCoverViewController> OstraTripCoverViewController::initWithDefaultView() {
    auto screen = initWithNibName<OstraTripCoverViewController>(kNibName);
    // Set before any points arrive, since prepareWithWaypoints divides by it.
    screen->numberOfColumns = 2;
    screen->maxPhotos = 1;
    return screen;
}

void OstraTripCoverViewController::viewDidLoad() {
    OstraSelectPhotoViewController::viewDidLoad();
    setOstraTitle(core::localized("CHANGE_COVER"));
    // The tap alone chooses.
    navigationItem()->setRightBarButtonItem(nullptr);
}

void OstraTripCoverViewController::modelDidLoad() {
    OstraSelectPhotoViewController::modelDidLoad();
    if (table) table->reloadData();
}

void OstraTripCoverViewController::prepareWithWaypoints(const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints,
                                                        const std::shared_ptr<OstraTrip>& fromTrip) {
    RL_ASSERT_MAIN_THREAD();
    trip = fromTrip;
    std::vector<std::shared_ptr<OstraWaypoint>> shown;
    for (const auto& w : waypoints) {
        if (!w) continue;
        // A point without a photo on the device still gets a cell if it has the address of a small
        // image.
        if (w->hasPhoto() || (w->image_s && !w->image_s->absoluteString().empty())) shown.push_back(w);
    }
    // An empty address stands for no cover, and byAddress then stays false, so points with an
    // empty address are not marked by mistake.
    const std::string cover = trip && trip->coverUrl ? trip->coverUrl->absoluteString() : std::string();
    // Old marks refer to cells of the previous list, so they go before the new ones are set.
    selectedStatus.clear();
    for (size_t i = 0; i < shown.size(); ++i) {
        // With two columns, index 3 is marked at row 1, column 1.
        const auto& w = shown[i];
        const bool byAddress = !cover.empty() && w->image_m && w->image_m->absoluteString() == cover;
        // The base's selection: marking applies nothing.
        if (w->cover || byAddress)
            OstraSelectPhotoViewController::setImageSelected(true, int(i) / numberOfColumns, int(i) % numberOfColumns);
    }
    waypointHasPhotos = std::move(shown);
    if (table) table->reloadData();
}

void OstraTripCoverViewController::showWithWaypoints(const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints,
                                                     const std::shared_ptr<OstraTrip>& fromTrip) {
    // The list and the marks are ready before the screen is pushed.
    prepareWithWaypoints(waypoints, fromTrip);
    showInNavigationStackAnimated(true);
}

std::vector<OstraGridPhoto> OstraTripCoverViewController::imagesOrUrlsForRow(int row) {
    std::vector<OstraGridPhoto> photos;
    const int first = row * numberOfColumns;
    // The last row may be short: with 5 photos in 2 columns, row 2 runs from 4 to min(5, 4) = 4
    // and gives one photo. A row past the end gives an empty list.
    const int last = std::min(first + numberOfColumns - 1, int(waypointHasPhotos.size()) - 1);
    for (int i = first; i <= last; ++i) {
        const auto& w = waypointHasPhotos[size_t(i)];
        if (auto small = w->smallImage()) {
            photos.emplace_back(ui::ImagePtr(std::make_shared<gfx::Image>(*small)));
        } else if (w->image_m && !w->image_m->absoluteString().empty()) {
            photos.emplace_back(w->image_m->absoluteString());
        } else if (auto big = w->bigImage()) {
            photos.emplace_back(ui::ImagePtr(std::make_shared<gfx::Image>(*big)));
        } else if (auto full = w->image()) {
            photos.emplace_back(ui::ImagePtr(std::make_shared<gfx::Image>(*full)));
        } else {
            // The empty entry holds the place, so the photos after it keep the column that matches
            // their index.
            photos.emplace_back(std::monostate{});
        }
    }
    return photos;
}

void OstraTripCoverViewController::setImageSelected(bool selected, int row, int column) {
    // The base records the tap first, because doDone reads it back through selectedIndex. Taking a
    // mark away ends here and chooses nothing.
    OstraSelectPhotoViewController::setImageSelected(selected, row, column);
    if (selected) doDone();
}

void OstraTripCoverViewController::doDone() {
    RL_ASSERT_MAIN_THREAD();
    // The flags are cleared first, so at most one point of the list carries the cover afterwards.
    for (const auto& w : waypointHasPhotos) w->cover = false;
    const auto chosen = selectedIndex();
    // The last selected index counts, and it is checked against the list before use.
    if (!waypointHasPhotos.empty() && !chosen.empty() && chosen.back() < int(waypointHasPhotos.size())) {
        const auto& waypoint = waypointHasPhotos[size_t(chosen.back())];
        if (auto listener = delegate.lock()) {
            waypoint->cover = true;
            // A small image on the device decides for sending a picture, the big one if there is
            // one. Otherwise the address goes out, empty when the point has none.
            if (auto small = waypoint->smallImage()) {
                auto big = waypoint->bigImage();
                listener->tripCoverSelectedImage(big ? *big : *small);
            } else {
                listener->tripCoverSelectedURL(waypoint->image_m ? waypoint->image_m->absoluteString() : "");
            }
        }
        // Filled in before the hook runs, so the hook sees the trip's id on a point that had 0.
        if (waypoint->travelId == 0 && trip) waypoint->travelId = trip->travelId;
        if (auto& mark = OstraServicesHooks::shared().markPhotoAsCover) mark(waypoint);
    }
    // Pops even when no valid choice was found.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
