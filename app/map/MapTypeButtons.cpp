/*
 * Sets the image and accessibility label of two map-type buttons from the map type passed in,
 * keeping no state of its own.
 */
#include "app/map/MapTypeButtons.h"

#include "platform/core/Bundle.h"
#include "platform/geo/MapView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NamedImages.h"

namespace MapTypeButtons {

void show(const std::shared_ptr<ui::Button>& street, const std::shared_ptr<ui::Button>& satellite,
          geo::MapType onScreen) {
    // A type other than Standard lights the satellite button. Either button may be null and is
    // then skipped.
    const bool isStreet = onScreen == geo::MapType::Standard;
    if (street) {
        street->setImage(ui::imageNamed(isStreet ? "map_street_highlight.png" : "map_street.png"));
        street->accessibilityLabel = core::localized("MAP_TYPE_STREET");
    }
    if (satellite) {
        satellite->setImage(ui::imageNamed(isStreet ? "map_satellite.png" : "map_satellite_highlight.png"));
        satellite->accessibilityLabel = core::localized("MAP_TYPE_SATELLITE");
    }
}

}  // namespace MapTypeButtons
