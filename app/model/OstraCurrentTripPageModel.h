#pragma once
// The pending-item entry of the current trip: the one place through which a
// waypoint or track point is appended to it (kept in date order), tips are
// added, the saved points are loaded, and the item being edited is held.
// Owned by the app state (OstraModel::currentTripModel). Main loop only.
#include <memory>

class OstraWaypoint;
class RLReview;

// Posted on the system centre, no object, after a point was added.
inline constexpr const char* V_NEW_ITEM_ADDED = "V_NEW_ITEM_ADDED";
// Posted on the system centre, no object, after the saved points were loaded.
inline constexpr const char* V_TRIP_LOADED = "V_TRIP_LOADED";

class OstraCurrentTripPageModel {
public:
    OstraCurrentTripPageModel() = default;

    std::shared_ptr<OstraWaypoint> currentEditItem() const { return currentEditItem_; }
    // Same object: nothing. Otherwise stores it (nullptr forgets) and gives it
    // the current user, the current trip's travelId and name.
    void setCurrentEditItem(std::shared_ptr<OstraWaypoint> item);

    // The current trip's points become the store's saved points (none
    // without a file), then V_TRIP_LOADED.
    void loadPendingItems();

    // Dates the point now when it has none, gives it the current trip's
    // travelId, inserts it in date order; the first point of a trip saves
    // the app state at once; shouldUpdateDisk saves the points file and
    // photos in the background. Posts V_NEW_ITEM_ADDED. Without a current
    // trip nothing is added.
    void addNewPoint(std::shared_ptr<OstraWaypoint> point, bool shouldUpdateDisk);

    // Dates the tip now when it has none, adds it unless an equal tip is
    // held, keeps the tips in date order, asks the sync service to check and
    // saves the trip archive.
    void addNewTip(std::shared_ptr<RLReview> tip);

private:
    std::shared_ptr<OstraWaypoint> currentEditItem_;
};
