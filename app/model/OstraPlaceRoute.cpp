#include "app/model/OstraPlaceRoute.h"

#include "app/model/RLModelValues.h"
#include "platform/core/Format.h"

RL_ARCHIVABLE_CLASS(OstraPlaceRoute);

std::shared_ptr<OstraPlaceRoute> OstraPlaceRoute::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<OstraPlaceRoute>(coder);
}

std::shared_ptr<OstraPlaceRoute> OstraPlaceRoute::_placeFromDict(const Json& dict) {
    auto route = std::make_shared<OstraPlaceRoute>();
    route->code = RLModelValues::textFromValue(core::field(dict, "id"));
    route->map_url = RLModelValues::textOrEmpty(dict, "map_url");
    return route;
}

void OstraPlaceRoute::_setWithDict(const Json& dict) {
    modelDict = dict;
    OstraPlace::_setWithDict(dict);
    map_url = RLModelValues::textOrEmpty(dict, "map_url");
    subtitle = RLModelValues::textOrEmpty(dict, "subtitle");
    covered_places = RLModelValues::textOrEmpty(dict, "covered_places");
    downloads_count = RLModelValues::intOf(dict, "downloads_count");
    size = RLModelValues::intOf(dict, "size");
    size_basic_info = RLModelValues::intOf(dict, "size_basic_info");
    size_summary = RLModelValues::intOf(dict, "size_summary");
    size_map_file = RLModelValues::intOf(dict, "size_map_file");
    size_points = RLModelValues::intOf(dict, "size_points");
    last_modified_basic_info = core::doubleValue(dict, "last_modified_basic_info");
    last_modified_summary = core::doubleValue(dict, "last_modified_summary");
    last_modified_map_file = core::doubleValue(dict, "last_modified_map_file");
    last_modified_points = core::doubleValue(dict, "last_modified_points");
}

std::string OstraPlaceRoute::description() const { return core::format("<OstraPlaceRoute:%@ %@>", name, code); }
