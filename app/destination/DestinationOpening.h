#pragma once
// Opening a place from the destination screens: a sight or point of interest
// opens the point-of-interest page ("RLDestinationPOIViewController", key
// "poi"), any other place the place page ("RLDestinationPlaceViewController",
// key "place"), made by class name (a titled placeholder while the class is
// not registered) and pushed, animated, on `from`'s navigation controller.
// False when there is no place or no stack. Main loop only.
#include <memory>

class OstraPlace;
namespace ui {
class ViewController;
}

namespace destination {

bool showPlace(const std::shared_ptr<OstraPlace>& place, const std::shared_ptr<ui::ViewController>& from);

}  // namespace destination
