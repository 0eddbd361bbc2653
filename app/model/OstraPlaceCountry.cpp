/*
 * Restores countries from archives and starts them from answer objects, taking "id" as the code
 * that later serves as the API path key.
 */
#include "app/model/OstraPlaceCountry.h"

#include "app/model/RLModelValues.h"






RL_ARCHIVABLE_CLASS(OstraPlaceCountry);

std::shared_ptr<OstraPlaceCountry> OstraPlaceCountry::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<OstraPlaceCountry>(coder);
}

std::shared_ptr<OstraPlaceCountry> OstraPlaceCountry::_placeFromDict(const Json& dict) {
    auto country = std::make_shared<OstraPlaceCountry>();
    country->code = RLModelValues::keyTextFromValue(core::field(dict, "id"));
    return country;
}
