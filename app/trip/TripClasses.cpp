#include "app/trip/TripClasses.h"

#include "app/trip/OstraTripViewController.h"
#include "app/trip/OstraWaypointCell.h"
#include "app/trip/RLTripTipCell.h"
#include "app/trip/RLWaypointReviewCell.h"
#include "platform/ui/ClassRegistry.h"

void registerTripClasses() {
    OstraTripViewController::registerNib();
    RLWaypointReviewCell::registerNib();
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<OstraWaypointCell, ui::TableViewCell>(
        "OstraWaypointCell", [] { return OstraWaypointCell::create("waypointcell"); });
    registry.registerClass<RLTripTipCell, ui::TableViewCell>(
        "RLTripTipCell", [] { return RLTripTipCell::create(RLTripTipCell::kClassName); });
}
