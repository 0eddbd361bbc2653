/*
 * Restores provinces and cities from archives, starts them from the "id" of an answer object and
 * turns that id into their API path key.
 */
#include "app/model/OstraPlaceProvinceCity.h"

#include <string>

#include "app/category/NSNumber+idValue.h"

RL_ARCHIVABLE_CLASS(OstraPlaceProvinceCity);

std::shared_ptr<OstraPlaceProvinceCity> OstraPlaceProvinceCity::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<OstraPlaceProvinceCity>(coder);
}

std::shared_ptr<OstraPlaceProvinceCity> OstraPlaceProvinceCity::_placeFromDict(const Json& dict) {
    auto place = std::make_shared<OstraPlaceProvinceCity>();
    place->placeId = idValue::idValue(core::field(dict, "id"));
    return place;
}

// Gives a text in every case: a place still without an id yields "0", not nullopt.
std::optional<std::string> OstraPlaceProvinceCity::identifier() const { return std::to_string(placeId); }
