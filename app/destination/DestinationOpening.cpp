/*
 * Turns a place into a pushed screen, choosing the class by isPOI(); the push comes after every
 * check, so a false result leaves the navigation stack as it was.
 */
#include "app/destination/DestinationOpening.h"

#include "app/model/OstraPlace.h"
#include "app/shell/ScreenOpening.h"
#include "platform/ui/NavigationController.h"

bool destination::showPlace(const std::shared_ptr<OstraPlace>& place, const std::shared_ptr<ui::ViewController>& from) {
    if (!place || !from) return false;
    auto nav = from->navigationController();
    if (!nav) return false;
    // The place's name goes along as the title for a placeholder.
    auto screen = place->isPOI()
                      ? shell::screenOrPlaceholder("RLDestinationPOIViewController", {{"poi", ui::Value(place)}}, place->name)
                      : shell::screenOrPlaceholder("RLDestinationPlaceViewController", {{"place", ui::Value(place)}},
                                                   place->name);
    if (!screen) return false;
    nav->pushViewController(screen, true);
    return true;
}
