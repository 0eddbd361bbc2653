#include "app/model/OstraPlaceRoute.h"

#include "app/model/RLModelValues.h"
#include "platform/core/Format.h"

RL_ARCHIVABLE_CLASS(OstraPlaceRoute);

namespace {

std::string routeTextOf(const Json& dict, const char* key) {
    return RLModelValues::textFromValue(core::field(dict, key)).value_or("");
}

int routeIntOf(const Json& dict, const char* key) { return static_cast<int>(core::intValue(dict, key)); }

}  // namespace

std::shared_ptr<OstraPlaceRoute> OstraPlaceRoute::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<OstraPlaceRoute>(coder);
}

std::shared_ptr<OstraPlaceRoute> OstraPlaceRoute::_placeFromDict(const Json& dict) {
    auto route = std::make_shared<OstraPlaceRoute>();
    route->code = RLModelValues::textFromValue(core::field(dict, "id"));
    route->map_url = routeTextOf(dict, "map_url");
    return route;
}

void OstraPlaceRoute::_setWithDict(const Json& dict) {
    modelDict = dict;
    OstraPlace::_setWithDict(dict);
    map_url = routeTextOf(dict, "map_url");
    subtitle = routeTextOf(dict, "subtitle");
    covered_places = routeTextOf(dict, "covered_places");
    downloads_count = routeIntOf(dict, "downloads_count");
    size = routeIntOf(dict, "size");
    size_basic_info = routeIntOf(dict, "size_basic_info");
    size_summary = routeIntOf(dict, "size_summary");
    size_map_file = routeIntOf(dict, "size_map_file");
    size_points = routeIntOf(dict, "size_points");
    last_modified_basic_info = core::doubleValue(dict, "last_modified_basic_info");
    last_modified_summary = core::doubleValue(dict, "last_modified_summary");
    last_modified_map_file = core::doubleValue(dict, "last_modified_map_file");
    last_modified_points = core::doubleValue(dict, "last_modified_points");
}

std::string OstraPlaceRoute::description() const { return core::format("<OstraPlaceRoute:%@ %@>", name, code); }
