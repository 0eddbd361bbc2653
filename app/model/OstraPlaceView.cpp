/*
 * Restores sights from archives, starts them from the "id" of an answer object and supplies the
 * path key used in requests.
 */
#include "app/model/OstraPlaceView.h"

#include <string>

#include "app/category/NSNumber+idValue.h"

RL_ARCHIVABLE_CLASS(OstraPlaceView);

std::shared_ptr<OstraPlaceView> OstraPlaceView::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<OstraPlaceView>(coder);
}

std::shared_ptr<OstraPlaceView> OstraPlaceView::_placeFromDict(const Json& dict) {
    auto sight = std::make_shared<OstraPlaceView>();
    sight->placeId = idValue::idValue(core::field(dict, "id"));
    return sight;
}

// A sight whose id was not set yet gives "0", never nullopt.
std::optional<std::string> OstraPlaceView::identifier() const { return std::to_string(placeId); }
