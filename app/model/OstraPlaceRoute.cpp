/*
 * Builds a route in two steps: _placeFromDict gives it an identity and a map address, and
 * _setWithDict reads the remaining route keys on top of the common place fields.
 */
#include "app/model/OstraPlaceRoute.h"

#include "app/model/RLModelValues.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"

RL_ARCHIVABLE_CLASS(OstraPlaceRoute);

std::shared_ptr<OstraPlaceRoute> OstraPlaceRoute::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<OstraPlaceRoute>(coder);
}

std::shared_ptr<OstraPlaceRoute> OstraPlaceRoute::_placeFromDict(const Json& dict) {
    auto route = std::make_shared<OstraPlaceRoute>();
    route->code = RLModelValues::keyTextFromValue(core::field(dict, "id"));
    route->map_url = RLModelValues::textOrEmpty(dict, "map_url");
    return route;
}

// The route's own keys are assigned on every run, so a second object without "subtitle" empties
// the earlier one, while the base reading leaves absent fields alone.
void OstraPlaceRoute::_setWithDict(const Json& dict) {
    modelDict = dict;
    OstraPlace::_setWithDict(dict);
    map_url = RLModelValues::textOrEmpty(dict, "map_url");
    subtitle = RLModelValues::textOrEmpty(dict, "subtitle");
    covered_places = RLModelValues::textOrEmpty(dict, "covered_places");
    downloads_count = RLModelValues::countOrZero(dict, "downloads_count");
    // A key that yields no byte count is stored as 0, so a missing size and a real size of 0 look
    // the same afterwards.
    auto bytes = [&](const char* key) { return RLModelValues::byteCountIn(core::field(dict, key)).value_or(0); };
    size = bytes("size");
    size_basic_info = bytes("size_basic_info");
    size_summary = bytes("size_summary");
    size_map_file = bytes("size_map_file");
    size_points = bytes("size_points");
    // Time stamps are kept as seconds since 1970, with 0 for a key that yields no date.
    auto seconds = [&](const char* key) {
        auto stamp = RLModelValues::dateFromNumber(core::field(dict, key));
        return stamp ? stamp->timeIntervalSince1970() : 0.0;
    };
    last_modified_basic_info = seconds("last_modified_basic_info");
    last_modified_summary = seconds("last_modified_summary");
    last_modified_map_file = seconds("last_modified_map_file");
    last_modified_points = seconds("last_modified_points");
}

std::string OstraPlaceRoute::description() const { return core::format("<OstraPlaceRoute:%@ %@>", name, code); }
